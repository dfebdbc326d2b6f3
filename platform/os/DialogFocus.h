// Keyboard focus for the desktop's dialogs (zenity, a process of its own) on an X display without
// a window manager: nobody else hands a newly mapped window the keyboard there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace os {

// From construction to stop(): when the display has no window manager, a watcher thread gives
// the first zenity window mapped since construction the input focus (and raises it); zenity
// windows that were there before are left alone. At stop() the window that had the focus at
// construction (the program's window the dialog was opened from) takes it back, unless another
// window has taken it meanwhile: where the dialog leaves it, nobody hands it on. Does nothing
// with a window manager or without a display.
class DialogFocusKeeper {
public:
    DialogFocusKeeper();
    ~DialogFocusKeeper();
    DialogFocusKeeper(const DialogFocusKeeper&) = delete;
    DialogFocusKeeper& operator=(const DialogFocusKeeper&) = delete;
    // Ends the watch (waits for the watcher); safe to call twice.
    void stop();

private:
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread watcher_;
};

}  // namespace os
