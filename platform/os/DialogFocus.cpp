#include "os/DialogFocus.h"

#include <chrono>
#include <string>

// Kept out of the unity batches (platform/CMakeLists.txt): Xlib's macros (Status, None, Bool)
// would rename the next files' own names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace os {

namespace {

// Whether a window manager runs on the display: it owns the selection WM_S<screen>.
bool hasWindowManager(Display* display)
{
    const std::string name = "WM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != 0;
}

// The mapped top-level window of zenity (its class name), 0 while there is none.
Window zenityWindow(Display* display)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        XClassHint hint{nullptr, nullptr};
        if (XGetClassHint(display, children[i], &hint)) {
            if (hint.res_name && std::string(hint.res_name) == "zenity")
                found = children[i];
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children)
        XFree(children);
    return found;
}

}  // namespace

DialogFocusKeeper::DialogFocusKeeper()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    if (hasWindowManager(display)) {
        XCloseDisplay(display);
        return;
    }
    // The connection is the watcher's alone from here on.
    watcher_ = std::thread([this, display] {
        while (!done_.load()) {
            if (const Window dialog = zenityWindow(display)) {
                XRaiseWindow(display, dialog);
                XSetInputFocus(display, dialog, RevertToPointerRoot, CurrentTime);
                XSync(display, False);
                break;
            }
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_.load(); });
        }
        XCloseDisplay(display);
    });
}

DialogFocusKeeper::~DialogFocusKeeper() { stop(); }

void DialogFocusKeeper::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable())
        watcher_.join();
}

}  // namespace os
