#include <gtest/gtest.h>

#include <vector>

#include "app/FrameLoop.h"

namespace zel {
namespace {

// Time moves only when a frame works or the loop sleeps.
struct FakeClock : FrameClock {
    uint64_t now = 0xFFFFFFFFull - 30000;  // starts just before the 32-bit wrap
    std::vector<uint32_t> sleeps;
    uint64_t microseconds() override { return now; }
    void sleepMs(uint32_t ms) override
    {
        sleeps.push_back(ms);
        now += uint64_t(ms) * 1000;
    }
};

struct ScriptedWork : FrameWork {
    FakeClock* clock = nullptr;
    std::vector<uint32_t> workUs;  // per frame; the loop ends after the last
    std::vector<float> steps;
    bool visible = true;
    bool isBusy = false;
    bool quitRequested() override { return steps.size() >= workUs.size(); }
    void runFrame(float seconds) override
    {
        clock->now += workUs[steps.size()];
        steps.push_back(seconds);
    }
    bool mainWindowVisible() override { return visible; }
    bool busy() override { return isBusy; }
};

TEST(FrameLoopTest, ShortFramesSleepTheRestOfTheBudgetLongOnesDoNot)
{
    FakeClock clock;
    ScriptedWork work;
    work.clock = &clock;
    work.workUs = {5000, 20000, 5000};
    EXPECT_EQ(runFrameLoop(work, clock), 3u);
    // 16,666.67 - 5,000 = 11,666.67 us -> 11 ms; 20 ms of work sleeps nothing.
    EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{11, 11}));
    ASSERT_EQ(work.steps.size(), 3u);
    EXPECT_FLOAT_EQ(work.steps[0], 1.0f / 60.0f);  // the first frame always
    EXPECT_FLOAT_EQ(work.steps[1], 0.016f);        // crossed the counter's wrap unharmed
    EXPECT_FLOAT_EQ(work.steps[2], 0.020f);
}

TEST(FrameLoopTest, HiddenWindowAndBusyStateThrottle)
{
    struct Case {
        bool visible, busy;
        uint32_t sleep;
    };
    for (const Case& c : {Case{true, false, 0}, Case{true, true, 200}, Case{false, false, 500}, Case{false, true, 200}}) {
        EXPECT_EQ(throttleSleepMs(c.visible, c.busy), c.sleep) << c.visible << c.busy;
        FakeClock clock;
        ScriptedWork work;
        work.clock = &clock;
        work.visible = c.visible;
        work.isBusy = c.busy;
        work.workUs = {1000, 1000};
        runFrameLoop(work, clock);
        if (c.sleep) {
            // The throttle replaces the frame cap; the step is the whole time between stamps.
            EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{c.sleep, c.sleep}));
            EXPECT_FLOAT_EQ(work.steps[1], (1000 + c.sleep * 1000) / 1e6f);
        }
    }
}

TEST(FrameLoopTest, QuitBeforeTheFirstFrameRunsNone)
{
    FakeClock clock;
    ScriptedWork work;
    work.clock = &clock;
    EXPECT_EQ(runFrameLoop(work, clock), 0u);
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST(FrameLoopTest, FrameCapTruncatesToWholeMilliseconds)
{
    EXPECT_EQ(frameCapSleepMs(0), 16u);
    EXPECT_EQ(frameCapSleepMs(666), 16u);
    EXPECT_EQ(frameCapSleepMs(667), 15u);
    EXPECT_EQ(frameCapSleepMs(16666), 0u);
    EXPECT_EQ(frameCapSleepMs(16667), 0u);
}

}  // namespace
}  // namespace zel
