/*
 * Checks how a picked point becomes a new support length or step shift of one stair flight. The
 * fixture adds a stair and keeps its first flight, and the tests derive their pick points from
 * that flight's profile vertices rather than from fixed coordinates. flightAlignTarget decides
 * whether a point is taken and fills the target, which applyFlightAlignTarget then writes to the
 * flight as one undo step. The last test goes through typed keywords and the command manager
 * instead.
 */
#include <cmath>
#include <string>

#include "StairFixture.h"
#include "commands/Command_Stair_FlightAlignBase.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"

using namespace zel;
using stairtest::StairCommandTest;
using V = VORN::Vector3;

namespace {

class FlightAlignTest : public StairCommandTest {
protected:
    // A failed ASSERT here returns at once and GoogleTest then skips the test body, so no test
    // runs with a null flight. The emptiness check has to come before front(), which is undefined
    // on an empty container.
    void SetUp() override
    {
        StairCommandTest::SetUp();
        stair = addStair();
        ASSERT_FALSE(stair->collectFlights(false).empty());
        flight = stair->collectFlights(false).front();
        ASSERT_TRUE(flight->profile && !flight->profile->lines.empty());
        // The tests read vertices 0, 1, 2 and 5 without a bounds check; this keeps those indexes
        // in range.
        ASSERT_GE(flight->profile->lines.front().vertices.size(), 8u);
    }
    float vx(size_t i) const { return flight->profile->lines.front().vertices[i].x; }
    float vy(size_t i) const { return flight->profile->lines.front().vertices[i].y; }
    float riserFoot() const { return flight->profile->lines.front().vertices.back().x; }
    // Half the flight width, negated when the start flight is flipped: a 1.2 m wide flight gives
    // 0.6 or -0.6.
    float midZ() const { return flight->flightWidth() / 2 * (stair->getSetting().flipStartFlight ? -1 : 1); }

    std::shared_ptr<Stair> stair;
    subStairStair* flight = nullptr;
};

TEST_F(FlightAlignTest, ALowEndSupportMustKeepOneDecimetre)
{
    // The support left by a pick is vx(0) + seat - x, so the first case keeps just over 0.1 m and
    // is taken, while 0.0999 m is refused. The window is measured from vertex 1 instead: 2.9 m
    // before it passes, 3.1 m does not.
    const float seat = vx(2) - vx(1);
    struct SupportCase {
        const char* name;
        float x;
        bool taken;
    };
    const SupportCase cases[] = {
        // 0.1 m within the rounding of single precision.
        {"support of 0.1 m", vx(0) + seat - 0.1f - 1e-6f, true},
        {"support of 0.0999 m", vx(0) + seat - 0.0999f, false},
        {"lengthened 2.9 m beyond the flight", vx(1) - 2.9f, true},
        {"beyond the 3 m window", vx(1) - 3.1f, false},
    };
    for (const SupportCase& k : cases) {
        SCOPED_TRACE(k.name);
        FlightAlignTarget target;
        EXPECT_EQ(flightAlignTarget(*flight, V(k.x, vy(1), midZ()), -1, false, target), k.taken);
        if (k.taken) {
            EXPECT_FLOAT_EQ(target.a, k.x);
        }
    }
}

TEST_F(FlightAlignTest, ThePlanBandIsTheFlightWidthWidenedByHalfTheGapAndTheElevationBandItsHeight)
{
    // Leaves 0.2 m of support, twice the minimum, so that only Z or Y decides the results below.
    const float x = vx(0) + (vx(2) - vx(1)) - 0.2f;
    const float w = flight->flightWidth(), halfGap = stair->getSetting().shaftWidth / 2;
    const float sign = stair->getSetting().flipStartFlight ? -1.0f : 1.0f;
    FlightAlignTarget target;
    // With a 1.2 m flight and a 0.2 m shaft the band would end at 1.3 m, and these two picks would
    // lie at 1.29 m and 1.31 m.
    EXPECT_TRUE(flightAlignTarget(*flight, V(x, 0, sign * (w + halfGap * 0.9f)), -1, false, target));
    EXPECT_FALSE(flightAlignTarget(*flight, V(x, 0, sign * (w + halfGap * 1.1f)), -1, false, target));
    // Looking along the stair's Z axis: the height between profile vertices 1 and 5 counts.
    EXPECT_TRUE(flightAlignTarget(*flight, V(x, (vy(1) + vy(5)) / 2, 50), -1, true, target));
    EXPECT_FALSE(flightAlignTarget(*flight, V(x, vy(5) + 0.1f, 0), -1, true, target));
}

TEST_F(FlightAlignTest, NoFlightTakesAPointWithoutAFlightCount)
{
    stairSetting s = stair->getSetting();
    const float x = vx(0) + (vx(2) - vx(1)) - 0.2f;
    FlightAlignTarget target;
    // Proves that the point is taken beforehand, so the refusal at the same point below comes from
    // the zero count alone.
    ASSERT_TRUE(flightAlignTarget(*flight, V(x, 0, midZ()), -1, false, target));
    stair->setting.cutFlightNum = 0;
    EXPECT_FALSE(flightAlignTarget(*flight, V(x, 0, midZ()), -1, false, target));
    EXPECT_FALSE(flightAlignTarget(*flight, V(x, 0, 0), 0, false, target));
    stair->setting = s;
}

TEST_F(FlightAlignTest, EachAlignmentChangesOneValueInOneUndoStep)
{
    struct ApplyCase {
        const char* name;
        int mode;
        float x;
    };
    // The positions are worked out once, before the loop, and stay right because each round undoes
    // its change.
    const ApplyCase cases[] = {
        {"low-end support", -1, vx(0) - 0.3f},
        {"high-end support", 1, vx(5) + 0.4f},
        {"steps from the first step edge", 0, riserFoot() + 0.05f},
    };
    for (const ApplyCase& k : cases) {
        SCOPED_TRACE(k.name);
        const float a0 = flight->getSupportLengthA(), b0 = flight->getSupportLengthB(), s0 = flight->getStepShift();
        FlightAlignTarget target;
        ASSERT_TRUE(flightAlignTarget(*flight, V(k.x, vy(1), midZ()), k.mode, false, target));
        applyFlightAlignTarget(*flight, k.mode, target);
        ASSERT_EQ(undoCount(), 1u);
        EXPECT_FALSE(newestOpen());
        // Length A falls as the pick moves to lower x and length B rises as it moves to higher x:
        // starting from 0, these picks would give -0.3 and 0.4. For the step shift only a change
        // is required, not its amount.
        if (k.mode == -1)
            EXPECT_NEAR(flight->getSupportLengthA(), a0 - 0.3f, 1e-5);
        else if (k.mode == 1)
            EXPECT_NEAR(flight->getSupportLengthB(), b0 + 0.4f, 1e-5);
        else
            EXPECT_GT(std::abs(flight->getStepShift() - s0), 1e-4);
        undo.undo();
        EXPECT_FLOAT_EQ(flight->getSupportLengthA(), a0);
        EXPECT_FLOAT_EQ(flight->getSupportLengthB(), b0);
        EXPECT_FLOAT_EQ(flight->getStepShift(), s0);
        // The next round expects exactly one undo step, so the history has to be emptied here.
        undo.clear();
    }
}

TEST_F(FlightAlignTest, TheCommandsTakeAStairFromItsFlightAndNoTypedText)
{
    for (const char* keyword : {"sts", "stsb", "stst"}) {
        SCOPED_TRACE(keyword);
        select({flight->shared_from_this()});
        type(keyword);
        ASSERT_TRUE(manager->hasActiveCommand());
        // The cast gives null for a command outside this base class, so the check also shows that
        // the three keywords share it.
        auto* command = dynamic_cast<Command_Stair_FlightAlignBase*>(manager->activeCommand());
        ASSERT_NE(command, nullptr);
        // Step 1 right after typing means the existing selection already served as the object
        // step. What is stored is the stair, although a flight was selected.
        EXPECT_EQ(command->stepPosition(), 1);
        ASSERT_EQ(command->plainObjects.size(), 1u);
        EXPECT_EQ(command->plainObjects.front(), stair);
        EXPECT_EQ(host.mode, 0x80000u);
        EXPECT_FALSE(command->acceptsInput(""));
        manager->cancelAll();
    }
}

}  // namespace
