#include "app/FrameLoop.h"

#include <chrono>
#include <thread>

namespace zel {

uint64_t SteadyFrameClock::microseconds()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<std::chrono::microseconds>(steady_clock::now().time_since_epoch()).count());
}

void SteadyFrameClock::sleepMs(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint32_t throttleSleepMs(bool windowVisible, bool busy)
{
    if (!windowVisible)
        return busy ? 200 : 500;
    return busy ? 200 : 0;
}

uint32_t frameCapSleepMs(uint32_t elapsedUs)
{
    if (static_cast<double>(elapsedUs) >= kFrameBudgetUs)
        return 0;
    return static_cast<uint32_t>((kFrameBudgetUs - static_cast<double>(elapsedUs)) * 0.001);
}

uint64_t runFrameLoop(FrameWork& work, FrameClock& clock)
{
    uint32_t t0 = static_cast<uint32_t>(clock.microseconds());
    double dt = kFirstFrameStep;
    uint64_t frames = 0;
    while (!work.quitRequested()) {
        work.runFrame(static_cast<float>(dt));
        ++frames;
        if (const uint32_t sleep = throttleSleepMs(work.mainWindowVisible(), work.busy()))
            clock.sleepMs(sleep);
        uint32_t t = static_cast<uint32_t>(clock.microseconds());
        uint32_t elapsed = t - t0;
        if (const uint32_t sleep = frameCapSleepMs(elapsed)) {
            clock.sleepMs(sleep);
            t = static_cast<uint32_t>(clock.microseconds());
            elapsed = t - t0;
        }
        dt = static_cast<double>(elapsed) / 1000000.0;
        t0 = t;
    }
    return frames;
}

}  // namespace zel
