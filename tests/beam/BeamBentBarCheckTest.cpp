// The bent-bar check of a beam: raised after a bar end was bent aside, consumed by the next
// regeneration, which lays the erection bars and dimensions out again from the bars as they are.
#include <gtest/gtest.h>

#include "BeamFixture.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

using namespace zel;
using namespace zel::test::beam;

namespace {

constexpr uint32_t kBentBarCheckStep = 1u << 14;
constexpr uint32_t kErectionStep = 1u << 7;
constexpr uint32_t kDimensionStep = 1u << 13;

size_t liveErectionBars(const Beam2& beam)
{
    return beam.erectionBars ? beam.erectionBars->copyRebarList(true).size() : 0;
}

}  // namespace

TEST(BeamBentBarCheckTest, ANewBarBendIsFollowedOnlyOnceTheCheckIsRaised)
{
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    ASSERT_TRUE(beam);
    beam->regenerate();
    EXPECT_EQ(beam->bentBarCheckPending, 0);
    EXPECT_EQ(beam->lastStepsRun & kBentBarCheckStep, 0u);
    const auto bottom = beam->bottomBars->copyBendRebarList();
    ASSERT_FALSE(bottom.empty());
    const size_t before = liveErectionBars(*beam);

    // The first bottom bar's start bent 100 mm sideways, as the bar end bender does it.
    ASSERT_TRUE(bottom.front()->bendEnd(VORN::Vector3(0, 0, 0.1f), true, true));
    beam->regenerate();
    EXPECT_EQ(liveErectionBars(*beam), before) << "without the check the erection bars stay as they were";

    beam->raiseBentBarCheckFlag();
    EXPECT_EQ(beam->bentBarCheckPending, 1);
    EXPECT_TRUE(beam->isRenderDataDirty());
    beam->regenerate();
    EXPECT_EQ(beam->bentBarCheckPending, 0);
    EXPECT_NE(beam->lastStepsRun & kBentBarCheckStep, 0u);
    EXPECT_NE(beam->lastStepsRun & kErectionStep, 0u);
    EXPECT_NE(beam->lastStepsRun & kDimensionStep, 0u);
    EXPECT_EQ(liveErectionBars(*beam), before + 1) << "the bent start gets its erection bar";
    // The bent bar itself keeps its bend through the check.
    EXPECT_NEAR(bottom.front()->startBend.z, 0.1f, 1e-6f);

    // Consumed: a second regeneration checks nothing.
    beam->regenerate();
    EXPECT_EQ(beam->lastStepsRun, 0u);
}

TEST(BeamBentBarCheckTest, ABeamWithoutBentBarsOnlyClearsTheFlag)
{
    auto beam = makeObject<Beam2>();
    beam->raiseBentBarCheckFlag();
    beam->checkBentBars();
    EXPECT_EQ(beam->bentBarCheckPending, 0);
    beam->dirtyErectionBars = 0;
    beam->dirtyDimensions = 0;
    beam->raiseBentBarCheckFlag();
    beam->checkBentBars();
    EXPECT_EQ(beam->dirtyErectionBars, 0);
    EXPECT_EQ(beam->dirtyDimensions, 0);
}

TEST(BeamBentBarCheckTest, TorsionChoiceAndHangingLineHeight)
{
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    ASSERT_TRUE(beam);
    beam->regenerate();
    const int32_t torsion = beam->hasTorsionSideBars();
    EXPECT_TRUE(torsion == 0 || torsion == 1) << torsion;
    // A through beam without steps: its height less 0.05 m.
    EXPECT_NEAR(beam->maxHangingLineHeight(), beam->precastHeight - 0.05f, 1e-6f);
    auto plain = makeObject<Beam2>();
    EXPECT_EQ(plain->hasTorsionSideBars(), beamSetting2::kAutomaticInt) << "no plan-notation record";
}
