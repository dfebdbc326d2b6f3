#include "os/PressClock.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <X11/Xlib.h>

namespace os {

namespace {

// No multi-click time comes near this: a change of clock starts a new click sequence.
constexpr double kClockChangeGap = 3600.0;

}  // namespace

void PressClock::enableWindowSystemEvents() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

void PressClock::observe(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT)
        return;
    // Any other window-system event in between means the press it stamped never became an SDL
    // press (SDL drops the click that focuses a window, for one).
    pendingButton_ = 0;
    const SDL_SysWMmsg* message = event.syswm.msg;
    if (!message || message->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& x = message->msg.x11.event;
    if (x.type != ButtonPress)
        return;
    const unsigned button = x.xbutton.button;
    if (button >= 4 && button <= 7)  // wheel steps
        return;
    // SDL numbers the buttons past the wheel's from 4 (X1) on.
    pendingButton_ = static_cast<int>(button > 7 ? button - 4 : button);
    pendingTime_ = static_cast<uint32_t>(x.xbutton.time);
}

double PressClock::pressSeconds(const SDL_Event& buttonDown)
{
    Source source = Source::Sdl;
    uint32_t ms = buttonDown.button.timestamp;
    if (pendingButton_ != 0 && pendingButton_ == buttonDown.button.button) {
        source = Source::WindowSystem;
        ms = pendingTime_;
    }
    pendingButton_ = 0;
    if (source != lastSource_)
        seconds_ += kClockChangeGap;
    else
        seconds_ += static_cast<uint32_t>(ms - lastMs_) / 1000.0;  // both clocks wrap at 2^32 ms
    lastSource_ = source;
    lastMs_ = ms;
    return seconds_;
}

}  // namespace os
