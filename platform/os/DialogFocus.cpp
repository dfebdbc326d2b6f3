#include "os/DialogFocus.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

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

// The top-level windows of zenity (its class name), bottom first; only the mapped ones when
// mappedOnly.
std::vector<Window> zenityWindows(Display* display, bool mappedOnly)
{
    std::vector<Window> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            (mappedOnly && attributes.map_state != IsViewable))
            continue;
        XClassHint hint{nullptr, nullptr};
        if (XGetClassHint(display, children[i], &hint)) {
            if (hint.res_name && std::string(hint.res_name) == "zenity")
                found.push_back(children[i]);
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// The top-level windows of the display (the root's children), from the server's own list: no
// request here names a window that may be gone.
std::vector<Window> topLevelWindows(Display* display)
{
    std::vector<Window> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        found.assign(children, children + count);
    if (children)
        XFree(children);
    return found;
}

// After the dialog: the keyboard goes back to `owner` when it is still shown and the focus lies
// where the dialog left it: no window, the root, or a top-level window that came up since the
// dialog opened (the dialog's own, its question whether to overwrite), which may still be
// closing.
void handFocusBack(Display* display, Window owner, const std::vector<Window>& topLevelBefore)
{
    if (owner == 0)
        return;
    const std::vector<Window> windows = topLevelWindows(display);
    if (std::find(windows.begin(), windows.end(), owner) == windows.end())
        return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, owner, &attributes) || attributes.map_state != IsViewable)
        return;
    Window now = 0;
    int revert = 0;
    XGetInputFocus(display, &now, &revert);
    const bool left = now == None || now == PointerRoot || now == DefaultRootWindow(display) ||
                      std::find(topLevelBefore.begin(), topLevelBefore.end(), now) == topLevelBefore.end();
    if (!left)
        return;
    XSetInputFocus(display, owner, RevertToParent, CurrentTime);
    XSync(display, False);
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
    // zenity windows already there before the dialog starts belong to other dialogs (another
    // program's, or one left open by a program that ended): they stay where they are, and the
    // keyboard goes to the dialog's own window, the first new one mapped.
    std::vector<Window> before = zenityWindows(display, false);
    // A top-level window of ours that has the keyboard now takes it back at the end.
    Window owner = 0;
    int revert = 0;
    XGetInputFocus(display, &owner, &revert);
    if (owner == None || owner == PointerRoot || owner == DefaultRootWindow(display))
        owner = 0;
    std::vector<Window> topLevelBefore = topLevelWindows(display);
    // The connection is the watcher's alone from here on.
    watcher_ = std::thread([this, display, owner, before = std::move(before),
                            topLevelBefore = std::move(topLevelBefore)] {
        Window dialog = 0;
        while (!done_.load() && !dialog) {
            for (const Window w : zenityWindows(display, true))
                if (std::find(before.begin(), before.end(), w) == before.end()) {
                    dialog = w;
                    break;
                }
            if (dialog) {
                XRaiseWindow(display, dialog);
                XSetInputFocus(display, dialog, RevertToPointerRoot, CurrentTime);
                XSync(display, False);
                break;
            }
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_.load(); });
        }
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return done_.load(); });
        }
        handFocusBack(display, owner, topLevelBefore);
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
