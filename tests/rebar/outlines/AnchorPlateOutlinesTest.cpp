// The outline store in a program of its own: its test fills the store with a probe, which no
// anchor plate of another test may have filled before.
#include "rebar/AnchorPlateOutlines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "rebar/TrussConstants.h"

namespace zel {
namespace {

TEST(AnchorPlateOutlines, BarEndEntryByDiameter)
{
    struct Case {
        float diameterMm;
        bool variant;
        int32_t entry;
    };
    const Case cases[] = {
        {8.4f, true, 0},   {8.4f, false, 1}, {8.5f, true, 2},  {8.6f, false, 3}, {7.0f, true, 0},
        {0.0f, false, 1},  {40.0f, true, 64}, {40.0f, false, 65}, {50.0f, false, 65},
        {39.4f, true, 62}, {12.0f, true, 8},  {25.0f, false, 35},
    };
    for (const Case& c : cases)
        EXPECT_EQ(anchorPlateBarEndIndex(c.diameterMm / 2000.0f, c.variant), c.entry) << c.diameterMm;
    EXPECT_EQ(anchorPlateBarEndIndex(std::nanf(""), true), 0);
}

// All plates constructed at once: exactly one fills, and none sees the store before the fill ends.
TEST(AnchorPlateOutlines, FilledOnceAndCompleteForEveryThread)
{
    std::atomic<int> fills{0};
    std::atomic<int> incomplete{0};
    auto fill = [&fills](AnchorPlateOutlineStore& store) {
        ++fills;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (MultiLine& m : store.barEnd)
            m.addPoint(VORN::Vector3(1, 0, 0));
        store.fixed.addPoint(VORN::Vector3(2, 0, 0));
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            const AnchorPlateOutlineStore& store = anchorPlateOutlines(fill);
            if (store.fixed.lines.empty() || store.barEnd[65].lines.empty())
                ++incomplete;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(fills.load(), 1);
    EXPECT_EQ(incomplete.load(), 0);
    // Later plates never fill again.
    anchorPlateOutlines(fill);
    EXPECT_EQ(fills.load(), 1);
    EXPECT_TRUE(anchorPlateOutlines(fill).squarePlate[8].lines.empty());
}

TEST(TrussConstants, SqrtTwoInSinglePrecision)
{
    EXPECT_EQ(SqrtTwo, 1.4142135f);
    EXPECT_EQ(SqrtTwo, float(std::sqrt(2.0)));
}

}  // namespace
}  // namespace zel
