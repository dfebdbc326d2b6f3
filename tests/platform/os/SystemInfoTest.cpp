/*
 * Checks the processor count, tick and sleep calls against outside measures: the number getconf
 * prints and the monotonic clock read directly. The time checks compare bounds, not exact times,
 * so a delay between two readings does not fail them.
 */
#include <charconv>
#include <string>

#include <time.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "os/SystemInfo.h"

namespace {

uint64_t monotonicMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Rounded down to whole milliseconds: 2 s and 999999 ns give 2000.
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace

TEST(SystemInfo, ProcessorCountIsTheOnlineCountGetconfReports)
{
    std::string out;
    ASSERT_EQ(testsupport::runProgram({"getconf", "_NPROCESSORS_ONLN"}, &out), 0);
    unsigned expected = 0;
    // Parsing stops at the newline after the digits.
    const auto [end, ec] = std::from_chars(out.data(), out.data() + out.size(), expected);
    ASSERT_EQ(ec, std::errc());
    EXPECT_GE(os::processorCount(), 1u);
    EXPECT_EQ(os::processorCount(), expected);
}

TEST(SystemInfo, TickCountIsMillisecondsOfTheMonotonicClock)
{
    const uint64_t before = monotonicMs();
    const uint64_t tick = os::tickCountMs();
    // Both bounds are inclusive, as all three readings may fall in one millisecond.
    const uint64_t after = monotonicMs();
    EXPECT_LE(before, tick);
    EXPECT_LE(tick, after);
}

TEST(SystemInfo, SleepLastsAtLeastTheGivenTimeAndTicksNeverGoBack)
{
    const uint64_t start = os::tickCountMs();
    os::sleepMs(30);
    const uint64_t end = os::tickCountMs();
    EXPECT_GE(end - start, 30u);
    uint64_t last = end;
    for (int i = 0; i < 1000; ++i) {
        const uint64_t now = os::tickCountMs();
        ASSERT_GE(now, last);
        last = now;
    }
    os::sleepMs(0);  // returns at once
}
