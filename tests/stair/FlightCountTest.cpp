// The stair's flight count: limited to 1..4, refused when unchanged or when a flight would be
// lower than one step, and the step lists rebuilt with whole risers counted in full.
#include <gtest/gtest.h>

#include <cmath>

#include "stair/stairSetting.h"

namespace zel {
namespace {

stairSetting stairOf(float height, int32_t flights)
{
    stairSetting s;
    s.height = height;
    s.flightCount = flights;
    s.resetFlights();
    return s;
}

TEST(FlightCount, LimitsAndRefusals)
{
    struct Case {
        int32_t held, asked;
        bool stored;
        int32_t after;
    };
    const Case cases[] = {
        {2, 2, false, 2}, {4, 7, false, 4}, {2, 0, true, 1}, {2, -3, true, 1}, {1, 9, true, 4}, {3, 1, true, 1},
    };
    for (const Case& c : cases) {
        stairSetting s = stairOf(3.0f, c.held);
        const auto before = s.steps;
        EXPECT_EQ(s.setFlightCount(c.asked), c.stored) << c.held << " -> " << c.asked;
        EXPECT_EQ(s.flightCount, c.after);
        if (!c.stored)
            EXPECT_EQ(s.steps, before);
        EXPECT_EQ(s.steps.size(), size_t(s.flightCount));
    }
    // A flight lower than one riser is refused, the record unchanged.
    stairSetting low = stairOf(0.4f, 1);
    EXPECT_FALSE(low.setFlightCount(3));
    EXPECT_EQ(low.flightCount, 1);
}

TEST(FlightCount, StepsOverStoreyHeights)
{
    // Every storey height 1.8 .. 4.5 m in 0.1 m steps with 1..4 flights: as many risers of 150 mm as fit are
    // counted, a whole number of them in full, the riser is the flight height shared evenly, the going kept.
    for (int dm = 18; dm <= 45; ++dm) {
        const float height = float(dm) / 10.0f;
        for (int32_t flights = 1; flights <= 4; ++flights) {
            stairSetting s = stairOf(height, flights == 1 ? 2 : 1);
            s.steps.front().front().width = 0.28f;
            ASSERT_TRUE(s.setFlightCount(flights)) << height << " " << flights;
            const double share = double(height) / flights;
            const int expected = int(std::floor(share / 0.15 + 1e-4));
            ASSERT_EQ(s.steps.size(), size_t(flights));
            for (const StepCompList& flight : s.steps) {
                ASSERT_EQ(flight.size(), 1u);
                EXPECT_EQ(flight[0].count, expected) << height << " m, " << flights << " flights";
                EXPECT_NEAR(flight[0].height, share / expected, 1e-5);
                // As many 150 mm risers as fit: one more step would make them lower than 150 mm.
                EXPECT_GE(flight[0].height, 0.15f - 1e-4f);
                EXPECT_LT(share / (expected + 1), 0.15);
                EXPECT_FLOAT_EQ(flight[0].width, 0.28f);
            }
        }
    }
    // The cases worth naming: 3.0 m in three flights gives 6 steps of 1/6 m; 3.6 m in three
    // flights 8 steps of 150 mm (not 7 of 171 mm).
    stairSetting three = stairOf(3.0f, 1);
    ASSERT_TRUE(three.setFlightCount(3));
    EXPECT_EQ(three.steps[0][0].count, 6);
    EXPECT_NEAR(three.steps[0][0].height, 1.0 / 6.0, 1e-6);
    stairSetting tall = stairOf(3.6f, 1);
    ASSERT_TRUE(tall.setFlightCount(3));
    EXPECT_EQ(tall.steps[0][0].count, 8);
    EXPECT_NEAR(tall.steps[0][0].height, 0.15, 1e-6);
}

}  // namespace
}  // namespace zel
