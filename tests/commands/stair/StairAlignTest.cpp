/*
 * Checks the alignment of a stair's platforms to two beam lines, first as a pure calculation and
 * then as an interactive command. stairBeamAlignSetting takes a setting and two lines and returns
 * whether a changed setting fits, with the result in its last argument. The command tests feed the
 * lines as captured edges through a fake host, then check the stair, its flights' supports, the
 * undo history and the printed messages. The last test covers the refusal of a selection that
 * spans two stairs.
 */
#include <cmath>
#include <string>

#include "StairFixture.h"
#include "commands/Command_Stair_BeamAlign.h"
#include "commands/Command_Stair_FlightAlignBase.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/UndoRecords.h"

using namespace zel;
using stairtest::StairCommandTest;
using V = VORN::Vector3;

namespace {

// A stair setting of length 5.4 m and width 3.0 m whose flights run 3.0 m of steps.
stairSetting threeMetreRun()
{
    // Two flights of 11 rises of 0.15 m give 2 * 1.65 = 3.3 m, which is why the height is set to
    // match. The 3.0 m run is ten treads of 0.3 m, one fewer than the rises.
    stairSetting s;
    s.steps = {{{0.3f, 0.15f, 11}}, {{0.3f, 0.15f, 11}}};
    s.height = 3.3f;
    return s;
}

// A line across the stair (z from -1 to width + 1) at x0 on z = 0 moving by skew over the width.
struct Line {
    V a, b;
};
Line across(float x0, float skew = 0, float width = 3.0f)
{
    // The ends lie 1 m outside the stair on both sides, so the slope is extended past them. For x0
    // = 0.5 and skew = 1.6 the line runs from x = -0.033 at z = -1 through 2.1 at z = 3 to 2.633
    // at z = 4.
    const float slope = skew / width;
    return {V(x0 - slope, 0, -1), V(x0 + slope * (width + 1), 0, width + 1)};
}

TEST_F(StairCommandTest, PlatformBeamLinesGiveThePlatformLengthsOfTheWorkedExample)
{
    const stairSetting s = threeMetreRun();
    ASSERT_NEAR(s.maxFlightLength(true) - s.topPlatformLength - s.bottomPlatformLength, 3.0f, 1e-5);
    const Line lower = across(0.5f), upper = across(4.7f);
    // The result must not depend on which line is passed first.
    for (bool upperFirst : {false, true}) {
        SCOPED_TRACE(upperFirst);
        stairSetting out;
        ASSERT_TRUE(upperFirst ? stairBeamAlignSetting(s, upper.a, upper.b, lower.a, lower.b, out)
                               : stairBeamAlignSetting(s, lower.a, lower.b, upper.a, upper.b, out));
        // The beams are 4.2 m apart; less the 3.0 m run, 1.2 m remains, or 0.6 m per platform, and
        // the X gap of 0.03 m brings that to 0.57 m. The start offset is the position of the lower
        // beam.
        EXPECT_NEAR(out.bottomPlatformLength, 0.57f, 1e-4);
        EXPECT_NEAR(out.topPlatformLength, 0.57f, 1e-4);
        EXPECT_NEAR(out.bottomPlatformLengthRevise, 0, 1e-4);
        EXPECT_NEAR(out.topPlatformLengthRevise, 0, 1e-4);
        EXPECT_NEAR(out.flightStartOffset, 0.5f, 1e-4);
    }
}

struct AlignCase {
    const char* name;
    Line lower, upper;
    bool fits;
};

TEST_F(StairCommandTest, PlatformBeamLinesThatDoNotFitChangeNothing)
{
    const stairSetting s = threeMetreRun();
    stairSetting once;
    // This accepted result becomes the input of the last check, where the same lines must be
    // refused.
    ASSERT_TRUE(stairBeamAlignSetting(s, across(0.5f).a, across(0.5f).b, across(4.7f).a, across(4.7f).b, once));
    // The crossing behind the origin keeps the 4.2 m spacing of the accepted example, so only its
    // position can refuse it. By the same sum, the close pair would leave platforms of 0.17 m and
    // the distant pair 0.92 m.
    const AlignCase cases[] = {
        {"a line along the stair", {V(0, 0, 1), V(5, 0, 1)}, across(4.7f), false},
        {"a crossing behind the origin", across(-0.2f), across(4.0f), false},
        {"beams too close", across(0.5f), across(3.9f), false},
        {"beams too far apart", across(0.2f), across(5.1f), false},
        {"a skew of 1.6 m", across(0.5f, 1.6f), across(4.7f), false},
    };
    for (const AlignCase& k : cases) {
        SCOPED_TRACE(k.name);
        stairSetting out;
        EXPECT_EQ(stairBeamAlignSetting(s, k.lower.a, k.lower.b, k.upper.a, k.upper.b, out), k.fits);
    }
    // The same lines a second time: nothing would change.
    stairSetting again;
    EXPECT_FALSE(stairBeamAlignSetting(once, across(0.5f).a, across(0.5f).b, across(4.7f).a, across(4.7f).b, again));
}

TEST_F(StairCommandTest, ASkewedOrNearLowerBeamKeepsItsOwnMeasures)
{
    const stairSetting s = threeMetreRun();
    stairSetting skewed;
    // Crossing the side z = g at about 0.5 and the side z = width - g at about 0.6.
    const V a(0.5f, 0, s.stairGapZ), b(0.6f, 0, s.width - s.stairGapZ);
    // The revise value is the crossing at z = g minus the one at z = width - g: 0.5 - 0.6 = -0.1.
    // Its sign therefore tells which side lies further along the stair.
    ASSERT_TRUE(stairBeamAlignSetting(s, a, b, across(4.7f).a, across(4.7f).b, skewed));
    EXPECT_NEAR(std::abs(skewed.bottomPlatformLengthRevise), 0.1f, 1e-4);
    EXPECT_NEAR(skewed.bottomPlatformLengthRevise, -0.1f, 1e-4);
    stairSetting near;
    // The spacing is again 4.2 m, so the platform is still 0.57 m, but a lower beam at only 0.15 m
    // leaves the start offset as it was.
    ASSERT_TRUE(stairBeamAlignSetting(s, across(0.15f).a, across(0.15f).b, across(4.35f).a, across(4.35f).b, near));
    EXPECT_NEAR(near.flightStartOffset, s.flightStartOffset, 1e-6);
    EXPECT_NEAR(near.bottomPlatformLength, 0.57f, 1e-4);
}

TEST_F(StairCommandTest, BeamAlignmentByPickedEdgesIsOneUndoStepWithTheSupports)
{
    auto stair = addStair();
    const auto flights = stair->collectFlights(false);
    ASSERT_FALSE(flights.empty());
    // Nonzero supports, different at the two ends, let the test see both the reset to 0 and the
    // return of each value on undo.
    for (auto* f : flights) {
        f->setSupportLengthA(0.05f);
        f->setSupportLengthB(0.04f);
    }
    const stairSetting before = stair->getSetting();
    const float run = before.maxFlightLength(true) - before.topPlatformLength - before.bottomPlatformLength;
    // Solves the platform sum for the upper line: the run plus a 0.6 m platform and one X gap at
    // each end, so that both platforms must come out at 0.6 m.
    const float x0 = 0.5f, x1 = x0 + run + 2 * (0.6f + before.stairGapX);
    select({stair});
    type("stb");
    ASSERT_EQ(activeKeyword(), "StairBeamAlign");
    ASSERT_EQ(manager->activeCommand()->stepPosition(), 1);
    EXPECT_EQ(host.mode, 0x200000u);
    // No captured edge: the click does nothing.
    click(0, 0, 0);
    EXPECT_EQ(manager->activeCommand()->stepPosition(), 1);
    host.hasEdge = true;
    // The upper line is picked first here. The clicks all stay at the origin, so it is the host's
    // captured edge that supplies the line.
    host.edge[0] = across(x1, 0, before.width).a, host.edge[1] = across(x1, 0, before.width).b;
    click(0, 0, 0);
    // "u" picks the first line again.
    ASSERT_TRUE(manager->activeCommand()->acceptsInput("u"));
    type("u");
    EXPECT_EQ(manager->activeCommand()->stepPosition(), 1);
    click(0, 0, 0);
    host.edge[0] = across(x0, 0, before.width).a, host.edge[1] = across(x0, 0, before.width).b;
    click(0, 0, 0);
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_NEAR(stair->getSetting().bottomPlatformLength, 0.6f, 1e-4);
    EXPECT_NEAR(stair->getSetting().topPlatformLength, 0.6f, 1e-4);
    EXPECT_NEAR(stair->getSetting().flightStartOffset, 0.5f, 1e-4);
    // The flights are collected again, so the check does not rely on the earlier pointers still
    // being the stair's flights.
    for (auto* f : stair->collectFlights(false)) {
        EXPECT_EQ(f->getSupportLengthA(), 0);
        EXPECT_EQ(f->getSupportLengthB(), 0);
    }
    // The setting and the supports of all flights have to share one closed record; otherwise the
    // single undo below would restore only part of them.
    ASSERT_EQ(undoCount(), 1u);
    EXPECT_FALSE(newestOpen());
    EXPECT_EQ(host.stairPanelRefreshes, 1);
    undo.undo();
    EXPECT_TRUE(stair->getSetting().equals(before));
    for (auto* f : stair->collectFlights(false)) {
        EXPECT_NEAR(f->getSupportLengthA(), 0.05f, 1e-6);
        EXPECT_NEAR(f->getSupportLengthB(), 0.04f, 1e-6);
    }
    // The same alignment again after redo changes nothing: the refusal and back to the first line.
    undo.redo();
    select({stair});
    type("stb");
    // The host still holds the edge at x0 from the last pick, so this time the lower line goes
    // first.
    click(0, 0, 0);
    host.edge[0] = across(x1, 0, before.width).a, host.edge[1] = across(x1, 0, before.width).b;
    click(0, 0, 0);
    EXPECT_TRUE(printed(" 支座尺寸过小，无法生成，请重新选择"));
    EXPECT_EQ(manager->activeCommand()->stepPosition(), 1);
    // The count is still the one redone step: a refused alignment must leave no record behind.
    EXPECT_EQ(undoCount(), 1u);
}

TEST_F(StairCommandTest, OnlyOneStairIsAlignedAtATime)
{
    auto first = addStair(), second = addStair(10, 0);
    for (const char* keyword : {"stb", "sts"}) {
        SCOPED_TRACE(keyword);
        // The second stair is represented only by one of its flights, which must still count as
        // another stair.
        select({first, second->collectFlights(false).front()->shared_from_this()});
        // Without this, the message printed for the previous keyword would satisfy the check for
        // the next one.
        console.lines.clear();
        type(keyword);
        EXPECT_TRUE(printed(" 一次只可以调整一个楼梯，请重新选择  "));
        ASSERT_TRUE(manager->hasActiveCommand());
        // The command stays active at its selection step, and the rejected objects are dropped so
        // that a new choice starts empty.
        EXPECT_EQ(manager->activeCommand()->stepPosition(), 0);
        EXPECT_TRUE(host.mainSelection.objects.empty());
        manager->cancelAll();
    }
}


}  // namespace
