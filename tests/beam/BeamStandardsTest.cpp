// Beam rules against the design codes: anchorage lengths at the supports (GB 50010 8.3.1 and
// 11.1.7 with 16G101-1's frame-beam ends), dense hoop zones (GB 50010 11.3.6), side bars of deep
// beams (GB 50010 9.2.13) and the capacity of lifting rings (GB 50010 9.7.6).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BeamFixture.h"
#include "RecordingConsole.h"
#include "catalogue/RingRebarProperty.h"
#include "column/Column2.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

using namespace zel;
using namespace zel::test::beam;

namespace {

// A beam 0..6 along x, 0.3 wide, with a 0.24 wall (kind 2) or a 0.5 column (kind 1) at its left end.
struct SupportedBeam {
    BeamFloor f;
    std::shared_ptr<Beam2> beam;
    std::shared_ptr<SearchResult> support;

    explicit SupportedBeam(int32_t kind, float depth)
    {
        defineBeamType("B-test");
        beam = f.beam(0, 0, 6, 0.3f);
        support = f.result(kind, -depth, -0.5f, 0, 0.8f);
        beam->getSearchResult()->addLink(support);
    }
};

}  // namespace

TEST(BeamStandardsTest, NonFrameBeamAnchorage)
{
    SupportedBeam s(2, 0.2f);
    Beam2& beam = *s.beam;
    beam.setting->mIsKL = 0;
    beam.setting->mRebarRadius_Bottom = 0.01f;  // d = 0.02
    EXPECT_NEAR(beam.endSupportMeasure(false), 0.2f, 1e-4f);
    EXPECT_NEAR(beam.endSupportMeasure(true), 0.0f, 1e-6f);  // nothing at the right end
    // 12 d = 0.24 > 0.2 - 0.02: 7.5 d.
    EXPECT_NEAR(beam.bottomBarExtensionLeft(), 0.15f, 1e-5f);
    // No support found: the measure is 0, so 7.5 d again.
    EXPECT_NEAR(beam.bottomBarExtensionRight(), 0.15f, 1e-5f);
    // Bent end length: 5 d for beams that are not frame beams.
    EXPECT_NEAR(beam.bottomBarEndLengthLeft(), 0.1f, 1e-6f);
    // Not extended: the bars stop at the cover, whatever else is set.
    beam.setting->mRebarExtendType_Bottom_left |= 0x100;
    beam.setting->mAutoExtendLength_bottom = 0;
    EXPECT_NEAR(beam.bottomBarExtensionLeft(), -0.02f, 1e-6f);
    beam.setting->mRebarExtendType_Bottom_left &= ~0x100;
    EXPECT_NEAR(beam.bottomBarExtensionLeft(), beam.setting->mRebarExtend_Bottom_left, 1e-6f);
}

TEST(BeamStandardsTest, FrameBeamEndsIntoAColumn)
{
    // 16G101-1: a straight end reaches max(laE, 0.5 hc + 5 d); a bent end 0.4 labE and a 15 d bend.
    SupportedBeam s(1, 1.2f);
    Beam2& beam = *s.beam;
    auto column = s.f.floor->makeColumnFromResult(s.support);
    ASSERT_TRUE(column);
    column->setDetailFlag(0);
    Column2* found = beam.findEndColumn(false);
    ASSERT_EQ(found, column.get());
    EXPECT_EQ(beam.findEndColumn(true), nullptr);
    const float d = 0.022f, hc = 1.2f;
    EXPECT_NEAR(beam.endSupportMeasure(false), hc, 1e-4f);
    const int32_t n = RebarData::anchorageLengthFactor(beam.setting->mConcrete_Intensity,
                                                        beam.resolveRebarIntensity_Bottom(),
                                                        beam.setting->mAnti_Earthquake_Level, d);
    // Room in a cast-in-place column: its far face less the margin and the support extension.
    const float room = hc - 0.055f - 0.01f;
    EXPECT_NEAR(beam.anchorageRoomInColumn(found, false, 0.0f), room, 1e-4f);
    beam.setting->mRebarExtendType_Bottom_left = 1;  // straight
    const float straight = std::max(float(n) * d, 0.5f * hc + 5 * d);
    EXPECT_NEAR(beam.bottomBarExtensionLeft(), std::min(straight, room), 1e-4f);
    beam.setting->mRebarExtendType_Bottom_left = 0x801;  // anchor end: bent
    EXPECT_NEAR(beam.bottomBarExtensionLeft(), std::min(0.4f * float(n) * d, room), 1e-4f);
    EXPECT_NEAR(beam.bottomBarEndLengthLeft(), 15 * d, 1e-5f);
    beam.setting->mForceAnchorToColumn = 1;
    EXPECT_NEAR(beam.bottomBarExtensionLeft(), room, 1e-4f);
}

TEST(BeamStandardsTest, FrameBeamWithoutAColumnStopsAtItsEndAndSaysSo)
{
    testsupport::RecordingConsole console;
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    ASSERT_TRUE(beam->setting->mIsKL);
    EXPECT_NEAR(beam->bottomBarExtensionRight(), 0.0f, 1e-6f);
    beam->setting->mRebarExtendType_Twist_left = 1;  // extended, straight
    EXPECT_NEAR(beam->sideBarExtensionLeft(), 0.0f, 1e-6f);
    EXPECT_FALSE(console.lines.empty());
}

TEST(BeamStandardsTest, SideBarExtensionAtBreaksAndHaunchBars)
{
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->setting->mIsTwistMatchTwist = 1;
    beam->setting->mRebarCount_Twist = 4;  // torsion side bars from the notation
    EXPECT_NEAR(beam->sideBarExtensionAtBreak(), 0.15f, 1e-6f);
    beam->setting->mIsTwistMatchTwist = 0;
    EXPECT_NEAR(beam->sideBarExtensionAtBreak(), 0.05f, 1e-6f);
    // Haunch bars take the larger of the anchorage and 5 d + 0.5 s, straight or bent.
    EXPECT_NEAR(beam->haunchBarRadius(0), 0.011f, 1e-6f);
    const float d = 0.022f;
    const int32_t n = RebarData::anchorageLengthFactor(beam->setting->mConcrete_Intensity,
                                                        beam->resolveRebarIntensity_Bottom(),
                                                        beam->setting->mAnti_Earthquake_Level, d);
    const float k = 0.4f;  // end type 3 is bent
    EXPECT_NEAR(beam->haunchBarExtension(0), std::max(k * float(n) * d, 5 * d), 1e-4f);
    EXPECT_NEAR(beam->haunchBarEndLength(0), 30 * 0.011f, 1e-6f);
}

TEST(BeamStandardsTest, DenseHoopZones)
{
    // GB 50010 11.3.6: first grade max(2 h, 500), other grades max(1.5 h, 500), at 100 mm here.
    struct Case {
        int32_t grade;
        float height, zone;
    };
    for (const Case& c : {Case{0, 0.6f, 1.2f}, Case{0, 0.2f, 0.5f}, Case{1, 0.6f, 0.9f}, Case{2, 0.8f, 1.2f}}) {
        SCOPED_TRACE(testing::Message() << c.grade << " " << c.height);
        defineBeamType("B-dense", 0.3f, c.height);
        BeamFloor f;
        auto beam = f.beam(0, 0, 6, 0.3f, "B-dense");
        ASSERT_TRUE(beam && beam->isPrecast());
        beam->setting->mAnti_Earthquake_Level = c.grade;
        beam->regenerate();
        ASSERT_TRUE(beam->hoops);
        std::vector<float> xs;
        for (const auto& hoop : beam->hoops->copyRebarList(true))
            xs.push_back(hoop->offset.x);
        std::sort(xs.begin(), xs.end());
        ASSERT_GT(xs.size(), 4u);
        // The dense spacing holds from the first hoop over at least the zone length.
        const float start = xs.front();
        for (size_t i = 1; i < xs.size() && xs[i] <= start + c.zone - 0.001f; ++i)
            EXPECT_LE(xs[i] - xs[i - 1], 0.1f + 1e-4f) << i;
        // And the middle runs at the normal spacing.
        const size_t mid = xs.size() / 2;
        EXPECT_GT(xs[mid + 1] - xs[mid], 0.1f + 1e-3f);
        EXPECT_LE(xs[mid + 1] - xs[mid], 0.2f + 1e-4f);
    }
}

TEST(BeamStandardsTest, DeepBeamsGetSideBarsAtMost200Apart)
{
    // GB 50010 9.2.13: from a web height of 450 mm, side bars on both faces at most 200 mm apart.
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->setting->mAutoRebarMarg_bottom = 0;
    beam->setting->mRebarMargin_bottom = 0.05f;
    beam->dirtyBottomBars = 1;
    beam->generateBottomBars();
    beam->precastHeight = 0.8f;
    EXPECT_EQ(beam->sideBarCount(), 8);
    beam->dirtySideBars = 1;
    beam->generateSideBars();
    const auto bars = beam->sideBars->copyBendRebarList();
    ASSERT_EQ(bars.size(), 8u);
    // Four rows of two, of the side-bar kind, each row above the last (not all left at zero).
    for (const auto& bar : bars)
        EXPECT_EQ(bar->kindFlag, RebarKind::BendStructural);
    EXPECT_GT(bars[0]->offset.y, beam->bottomBars->copyBendRebarList().back()->offset.y);
    for (size_t i = 2; i < bars.size(); i += 2) {
        EXPECT_GT(bars[i]->offset.y - bars[i - 2]->offset.y, 0.05f);
        EXPECT_LE(bars[i]->offset.y - bars[i - 2]->offset.y, 0.2f + 1e-4f);
    }
    EXPECT_FLOAT_EQ(bars[0]->offset.z, -bars[1]->offset.z);
    // A second pass reuses the same bars instead of adding new ones.
    const size_t held = beam->sideBars->rebars.size();
    beam->dirtySideBars = 1;
    beam->generateSideBars();
    EXPECT_EQ(beam->sideBars->rebars.size(), held);
    EXPECT_EQ(beam->sideBars->copyBendRebarList().size(), 8u);
    // A shallow beam needs none.
    beam->precastHeight = 0.4f;
    EXPECT_EQ(beam->sideBarCount(), 0);
    beam->setting->mUseHwThreshold = 0;
    beam->precastHeight = 0.8f;
    EXPECT_EQ(beam->sideBarCount(), 0);
}

TEST(BeamStandardsTest, SideBarCountOfAnAbsurdDepthStaysBounded)
{
    // A depth far beyond any beam (a damaged drawing value) asks for more side bars than an int
    // holds: the count stops at the most a row takes instead of turning over.
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->setting->mAutoRebarMarg_bottom = 0;
    beam->setting->mRebarMargin_bottom = 0.05f;
    beam->dirtyBottomBars = 1;
    beam->generateBottomBars();
    for (float depth : {1.0e9f, 1.0e12f, 3.0e38f}) {
        SCOPED_TRACE(depth);
        beam->precastHeight = depth;
        EXPECT_EQ(beam->sideBarCount(), 99);
    }
}

TEST(BeamStandardsTest, LiftingCapacities)
{
    // GB 50010 9.7.6: a ring of diameter d carries 0.785 d^2 x 13 kg (d in millimetres); an anchor
    // its rated load; a size outside the catalogue nothing, with a note.
    testsupport::RecordingConsole console;
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->setBarCount(BeamBarSlot::LiftingRings, 2, RebarKind::Ring2);
    auto ring = getOrCreateRingRebarProperty("ring-14");
    ring->type = 0;
    ring->rebarRadius = 0.007f;
    beam->setting->mRingTypeName = "ring-14";
    auto capacities = beam->getLiftingCapacities();
    ASSERT_EQ(capacities.size(), 2u);
    EXPECT_NEAR(capacities[0], 0.785f * 14 * 14 * 13, 0.5f);
    auto anchor = getOrCreateRingRebarProperty("anchor-4t");
    anchor->type = 3;
    anchor->anchorSize = 2;
    beam->setting->mRingTypeName = "anchor-4t";
    EXPECT_NEAR(beam->getLiftingCapacities()[0], 4000.0f, 0.5f);
    anchor->anchorSize = 20;
    EXPECT_EQ(beam->getLiftingCapacities()[0], 0.0f);
    EXPECT_FALSE(console.lines.empty());
}
