// The frame loop of the application thread: at most 60 frames a second, the rest of each frame
// slept in whole milliseconds, slower while the main window is hidden or a long job runs. The
// clock and the work of a frame are interfaces so that tests drive the loop with a fake clock.
#pragma once

#include <cstdint>

namespace zel {

class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Microseconds since some start; only the low 32 bits are used, so wrap-around is harmless.
    virtual uint64_t microseconds() = 0;
    virtual void sleepMs(uint32_t milliseconds) = 0;
};

// The steady clock and a real sleep.
class SteadyFrameClock : public FrameClock {
public:
    uint64_t microseconds() override;
    void sleepMs(uint32_t milliseconds) override;
};

// What one frame does; the application thread gives the graphics system's work.
class FrameWork {
public:
    virtual ~FrameWork() = default;
    virtual bool quitRequested() = 0;
    // Messages from workers, the frame update, the queued outgoing messages, the animation.
    virtual void runFrame(float seconds) = 0;
    virtual bool mainWindowVisible() = 0;
    virtual bool busy() = 0;
};

inline constexpr double kFrameBudgetUs = 16666.666666666668;
inline constexpr double kFirstFrameStep = 1.0 / 60.0;

// The throttling sleep of a frame: 500 ms (200 ms when busy) while the window is hidden, 200 ms
// while it is visible and busy, else 0.
uint32_t throttleSleepMs(bool windowVisible, bool busy);
// The sleep that fills a frame of elapsedUs up to the budget, truncated to whole milliseconds.
uint32_t frameCapSleepMs(uint32_t elapsedUs);

// Runs frames until the quit flag is seen before a frame; returns the number of frames run.
uint64_t runFrameLoop(FrameWork& work, FrameClock& clock);

}  // namespace zel
