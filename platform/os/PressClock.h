// When each mouse button press happened, by the window system's own time stamps, so that a
// double click does not depend on how quickly the program got round to the events.
#pragma once

#include <cstdint>

union SDL_Event;

namespace os {

// Watches the polled SDL events in their order and gives every button press a time in seconds on
// one steady timeline. Under X11 a press takes the X server's time of its ButtonPress (SDL sends
// the X event as SDL_SYSWMEVENT right before the press it becomes); a press without one (another
// video driver, a synthesized event) takes SDL's time stamp. Two presses stamped by different
// clocks lie an hour apart on the timeline, so they never make one multi-click.
class PressClock {
public:
    // Asks SDL for the window system's events; called once after the video subsystem started.
    static void enableWindowSystemEvents();

    // Every polled event goes through here, in the order polled.
    void observe(const SDL_Event& event);
    // The time of an SDL_MOUSEBUTTONDOWN event, seconds on the timeline.
    double pressSeconds(const SDL_Event& buttonDown);

private:
    enum class Source { Unset, WindowSystem, Sdl };
    uint32_t pendingTime_ = 0;  // the X time of the ButtonPress that was just seen
    int pendingButton_ = 0;     // its button in SDL's numbering, 0 for none
    Source lastSource_ = Source::Unset;
    uint32_t lastMs_ = 0;
    double seconds_ = 0;
};

}  // namespace os
