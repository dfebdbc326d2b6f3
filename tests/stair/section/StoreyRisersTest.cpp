// The uniform step rows a storey of the stair section dialog starts with (and gets again when its
// flight count changes): for storey heights of 2.8 to 3.3 m the risers of two or three flights lie
// between 150 and 175 mm, the range of the design code for residential stairs; four flights reach
// about 187 mm where a share of the height lies just below a whole number of 150 mm steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "stair/stairSetting.h"

namespace zel {
namespace {

TEST(StoreyRisers, UniformRowsOfTwoOrThreeFlightsStayWithin150And175AndFourReach187)
{
    struct Range {
        int flights;
        float lowest, highest;
    };
    for (const Range r : {Range{2, 0.15f, 0.175f}, Range{3, 0.15f, 0.175f}, Range{4, 0.15f, 0.1870f}}) {
        float lowest = 1, highest = 0;
        for (int mm = 2800; mm <= 3300; mm += 10) {
            stairSetting s;
            s.flightCount = r.flights;
            ASSERT_TRUE(s.setTotalHeight(float(mm) * 0.001f)) << mm;
            ASSERT_EQ(s.steps.size(), size_t(r.flights));
            float rise = 0;
            for (const StepCompList& flight : s.steps) {
                ASSERT_EQ(flight.size(), 1u);
                lowest = std::min(lowest, flight[0].height);
                highest = std::max(highest, flight[0].height);
                rise += float(flight[0].count) * flight[0].height;
            }
            EXPECT_NEAR(rise, float(mm) * 0.001f, 1e-4f) << mm << " mm in " << r.flights;
        }
        EXPECT_GE(lowest, r.lowest - 1e-5f) << r.flights;
        EXPECT_LE(highest, r.highest) << r.flights;
    }
    // The four-flight case that comes nearest: 2.99 m in shares of 0.7475 m, four steps each.
    stairSetting s;
    s.flightCount = 4;
    ASSERT_TRUE(s.setTotalHeight(2.99f));
    EXPECT_EQ(s.steps[0][0].count, 4);
    EXPECT_NEAR(s.steps[0][0].height, 0.186875f, 1e-5f);
}

}  // namespace
}  // namespace zel
