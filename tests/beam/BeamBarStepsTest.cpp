// Bar steps of a beam: rows of bottom bars, special ends (and their groups emptied on a plain
// beam), built-in bars, spacings of nothing, and the steel volume.
#include <gtest/gtest.h>

#include <cmath>

#include "BeamFixture.h"
#include "RecordingConsole.h"
#include "catalogue/BeamBuildInProperty.h"
#include "geometry/IntervalLists.h"
#include "geometry/MultiLine.h"
#include "model/ConsolidatePlateBatch.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarKinds.h"
#include "wall/WallBuildIn_base.h"

using namespace zel;
using namespace zel::test::beam;

namespace {

// Builds small beams on a test floor, changes their settings or flags, and compares the bars that
// regenerate() lays with counts, radii and positions worked out by hand. The beam type is defined
// before the beam that uses it, and settings are edited before the regeneration that should follow
// them. The helper counts a group's bars through copyRebarList(true) and reads a null group as
// zero, so a group never made and one emptied look alike; where that difference matters, the
// pointer is checked as well.
size_t live(const RebarBatch* group) { return group ? group->copyRebarList(true).size() : 0; }

}  // namespace

TEST(BeamBarStepsTest, BottomRowsAndTheirSecondSize)
{
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    // Row 1 gets 2 + 2 bars and row 2 gets 1, hence the five bars expected below, with row 1 at
    // indices 0 to 3 and row 2 at index 4.
    beam->setting->mRebarCount_Bottom = 2;
    beam->setting->mRebarCount_Bottom2 = 2;
    beam->setting->mRebarRadius_Bottom2 = 0.009f;
    beam->setting->mRebarCount2_Bottom = 1;
    beam->regenerate();
    const auto bars = beam->bottomBars->copyBendRebarList();
    ASSERT_EQ(bars.size(), 5u);
    // Row 1: the inner two take the second size; row 2's single bar sits at z = 0.
    EXPECT_FLOAT_EQ(bars[0]->radius, 0.011f);
    EXPECT_FLOAT_EQ(bars[1]->radius, 0.009f);
    EXPECT_FLOAT_EQ(bars[2]->radius, 0.009f);
    EXPECT_FLOAT_EQ(bars[3]->radius, 0.011f);
    EXPECT_NEAR(bars[4]->offset.z, 0.0f, 1e-6f);
    // Row 2 lies 0.1 above row 1, and the outer bars of row 1 mirror each other about z = 0.
    EXPECT_NEAR(bars[4]->offset.y - bars[0]->offset.y, 0.1f, 1e-5f);
    EXPECT_NEAR(bars[0]->offset.z, -bars[3]->offset.z, 1e-5f);
}

TEST(BeamBarStepsTest, SpecialEndsAndAPlainBeam)
{
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->setting->UseSpecialEnd = 1;
    // This radius puts the leg length past its cap: 92 x 0.014 + 0.2 = 1.488, which is cut to 1.4.
    beam->setting->EditBoxEndURebarRadius = 0.014f;
    beam->regenerate();
    RebarBatch* tongueU = beam->barSlot(BeamBarSlot::EndUBars);
    ASSERT_EQ(live(tongueU), 4u);
    // Leg length min(1.4, 92 x 0.014 + 0.2) = 1.4: the U's legs end 1.4 from its base.
    const auto u = tongueU->copyRebarList(true).front();
    EXPECT_NEAR(u->shape.lines.front().vertices.front().x, 1.4f, 1e-5f);
    // Bottom end hoops with I = 0.2, offset 0.04, span 0.08: at 0.04 and 0.06 from each end.
    const auto bottom = beam->barSlot(BeamBarSlot::EndBottomHoops)->copyRebarList(true);
    ASSERT_EQ(bottom.size(), 4u);
    // The left end for the bars: half the length of 6 plus 0.01, on the negative side.
    const float xl = -3.01f;
    // Indices 0 and 2 are both measured from the left end, so the list does not hold one end's
    // hoops and then the other's.
    EXPECT_NEAR(bottom[0]->offset.x - xl, 0.04f, 1e-4f);
    EXPECT_NEAR(bottom[2]->offset.x - xl, 0.06f, 1e-4f);
    EXPECT_EQ(live(beam->barSlot(BeamBarSlot::EndUHangers)), 6u);
    ASSERT_TRUE(beam->specialEndPlates);
    EXPECT_EQ(beam->specialEndPlates->records.size(), 10u);

    // Made plain, the beam keeps no special-end bars.
    beam->setDetailFlag(0);
    beam->regenerate();
    // A slot whose group was never made is null here and counts as zero too.
    for (RebarBatch* group : beam->specialEndGroups)
        EXPECT_EQ(live(group), 0u);
    // The plate batch itself is kept; only its records are emptied.
    EXPECT_TRUE(beam->specialEndPlates->records.empty());
}

TEST(BeamBarStepsTest, SwitchedOffSpecialEndsLeaveNoTongue)
{
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->setting->UseSpecialEnd = 1;
    beam->regenerate();
    beam->setting->UseSpecialEnd = 0;
    // The setting is a plain field, so writing it marks nothing. The step's flag is raised by
    // hand, otherwise the regeneration could skip the step and leave the first run's end bars in
    // place.
    beam->dirtySpecialEnds = 1;
    beam->regenerate();
    EXPECT_EQ(live(beam->barSlot(BeamBarSlot::EndHoops)), 0u);
    EXPECT_EQ(live(beam->barSlot(BeamBarSlot::EndUBars)), 0u);
}

TEST(BeamBarStepsTest, BuiltInBarsReachBeyondTheFaces)
{
    defineBeamType("B-test");
    // The item must be in the library under this name before tryAddBuiltIn refers to it, as an
    // unknown name is refused.
    auto hole = std::dynamic_pointer_cast<BeamBuildInProperty>(getPropertyLibrary(kPropertyBeamBuildIn).getOrCreate("bar-hole"));
    hole->type = 0;
    hole->halfSize_x = 0.03f;
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->setMarkedAndRefresh(false);  // a marked beam shows no markers
    EXPECT_TRUE(beam->tryAddBuiltIn(1.0f, 0.2f, "bar-hole", false));
    beam->regenerate();
    ASSERT_EQ(live(beam->builtInBars), 1u);
    const auto bar = beam->builtInBars->copyRebarList(true).front();
    // The beam is 0.3 wide, so its faces are at z = -0.15 and 0.15; the bar runs 0.0004 past each,
    // from -0.1504 to 0.1504.
    EXPECT_NEAR(bar->shape.lines.front().vertices.front().z, -(0.15f + 0.0004f), 1e-6f);
    EXPECT_NEAR(bar->shape.lines.front().vertices.back().z, 0.15f + 0.0004f, 1e-6f);
    EXPECT_EQ(beam->builtInMarkers.size(), 1u);
    // Plain again: the bars go, the objects stay.
    beam->setDetailFlag(0);
    beam->regenerate();
    EXPECT_EQ(live(beam->builtInBars), 0u);
    // A null group would also count as zero live bars, so the pointer is checked separately.
    EXPECT_NE(beam->builtInBars, nullptr);
}

TEST(BeamBarStepsTest, BuiltInFitAndOverlap)
{
    defineBeamType("B-test");
    auto hole = std::dynamic_pointer_cast<BeamBuildInProperty>(getPropertyLibrary(kPropertyBeamBuildIn).getOrCreate("fit-hole"));
    hole->type = 0;
    hole->halfSize_x = 0.05f;
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    // The centre is at 2.95 and the half size is 0.05, so the hole's edge would fall exactly on
    // the beam end at 3.0; that is already refused.
    EXPECT_FALSE(beam->tryAddBuiltIn(3.0f - 0.05f, 0.2f, "fit-hole", false));  // at the beam end
    EXPECT_TRUE(beam->tryAddBuiltIn(0.0f, 0.2f, "fit-hole", false));
    // Two holes of half size 0.05 touch at a centre distance of 0.1. A gap of 0.0099 is still too
    // small, while the gap of 0.02 at 0.12 passes. The hole accepted at 0 must already be there
    // for this to be refused.
    EXPECT_FALSE(beam->tryAddBuiltIn(0.1f + 0.0099f, 0.2f, "fit-hole", false));  // grown box touches
    EXPECT_TRUE(beam->tryAddBuiltIn(0.12f, 0.2f, "fit-hole", false));
    EXPECT_TRUE(beam->tryAddBuiltIn(1.0f, 0.08f, "fit-hole", true));  // across the width
    // Across the width the second coordinate counts against the half width of 0.15: 0.08 + 0.05 =
    // 0.13 fits, 0.12 + 0.05 = 0.17 does not. No other hole is near x = 2, so the overlap rule
    // plays no part.
    EXPECT_FALSE(beam->tryAddBuiltIn(2.0f, 0.12f, "fit-hole", true));
    EXPECT_FALSE(beam->tryAddBuiltIn(2.0f, 0.2f, "no-such-item", false));
}

TEST(BeamBarStepsTest, SpacingOfNothingLaysNoBars)
{
    EXPECT_TRUE(distributeBarPositions(0.0f, 5.0f, 0.0f, 0, 0.0f).empty());
    EXPECT_TRUE(distributeBarPositions(0.0f, 5.0f, 0.00005f, 0, 0.0f).empty());
    // NaN compares false with everything, so a bare "less than the minimum" test would let it
    // through.
    EXPECT_TRUE(distributeBarPositions(0.0f, 5.0f, std::nanf(""), 0, 0.0f).empty());
    // A span of millions of spacings (a damaged file) lays none either.
    EXPECT_TRUE(distributeBarPositions(0.0f, 3.6e25f, 1.0f, 0, 0.0f).empty());
    // 2e7 / 0.01 is about 2e9 spacings, which still fits a 32-bit int, so a check for integer
    // overflow alone would not stop it.
    EXPECT_TRUE(distributeBarPositions(-1e7f, 1e7f, 0.01f, -1, 0.0f).empty());
    // Ten spacings give eleven bars, as both ends of the span get one.
    EXPECT_EQ(distributeBarPositions(0.0f, 1.0f, 0.1f, -1, 0.0f).size(), 11u);
    defineBeamType("B-zero-spacing");
    auto type = defineBeamType("B-zero-spacing");
    // Normal, dense and additional hoop spacing are all set to zero, so that none of them can
    // still supply hoops.
    type->rebarSpace_Hoop = 0.0f;
    type->rebarSpaceDensty_Hoop = 0.0f;
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f, "B-zero-spacing");
    beam->setting->mAdditionalHoop_space = 0.0f;
    // The recorder must exist before the regeneration to catch the errors it reports.
    testsupport::RecordingConsole console;
    beam->regenerate();  // returns: no hoops at a spacing of nothing
    EXPECT_EQ(live(beam->hoops), 0u);
    EXPECT_GE(console.count(kConsoleError), 1);
}

TEST(BeamBarStepsTest, SteelVolumeOfTheBars)
{
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->regenerate();
    double expected = 0;
    for (RebarBatch* group : beam->barSlots) {
        if (!group)
            continue;
        for (const auto& bar : group->copyRebarList(true)) {
            // A radius below 1e-4 counts as not set, and the group's largest bar radius stands in
            // for it.
            const double r = bar->radius < 1e-4f ? group->maxBarRadius : bar->radius;
            double length = 0;
            for (SingleLine& line : bar->editShape().lines)
                length += line.getLength();
            expected += M_PI * r * r * length;
        }
    }
    // Without this, a beam with no bars would pass the next check, comparing 0 with 0 at a
    // tolerance of 0.
    ASSERT_GT(expected, 0.0);
    EXPECT_NEAR(beam->steelVolume(), expected, expected * 0.01);
}
