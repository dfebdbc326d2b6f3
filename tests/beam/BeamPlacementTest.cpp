// Placement of a beam from its recognised outline and drawing setting, and the step order of its
// regeneration: directions, setbacks, heights, degenerate outlines, a second regeneration that
// runs nothing, and bars kept through an edit that keeps their count.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BeamFixture.h"
#include "RecordingConsole.h"
#include "rebar/RebarBatch.h"
#include "vorn/core/Quaternion.h"

using namespace zel;
using namespace zel::test::beam;
using VORN::Vector3;

namespace {

// Places beams from rectangular, slanted and damaged outlines and checks the axis, length,
// position and heights that result, then the steps that regenerate their bars. A beam type must be
// defined before a beam is made from a result that names it. Placement is not repeated by itself:
// after changing a setting or an outline, the tests call placeFromSearchResult again before
// reading the new values. Regeneration works from dirty flags, so a test that edits a setting
// directly also marks the steps that depend on it.
Vector3 axisOf(const Beam2& beam) { return beam.getOrientation() * Vector3(1, 0, 0); }

}  // namespace

TEST(BeamPlacementTest, AxisLengthWidthAndPositionFromTheOutline)
{
    defineBeamType("B-test");
    struct Case {
        const char* name;
        float x0, z0, x1, z1;
        bool reversed;
        float length;
        Vector3 axis, centre;
    };
    // Each outline comes in both drawing directions with the same expected axis, so the order of
    // the points must not turn the beam round. The centre is the middle of the outline: for the z
    // cases (2 + 2.3) / 2 = 2.15 and (-1 + 4) / 2 = 1.5, with length 4 - (-1) = 5.
    const Case cases[] = {
        {"along +x", 0, 0, 6, 0.3f, false, 6, {1, 0, 0}, {3, 0, 0.15f}},
        {"along x, drawn right to left", 0, 0, 6, 0.3f, true, 6, {1, 0, 0}, {3, 0, 0.15f}},
        {"along +z", 2, -1, 2.3f, 4, false, 5, {0, 0, 1}, {2.15f, 0, 1.5f}},
        {"along z, drawn backwards", 2, -1, 2.3f, 4, true, 5, {0, 0, 1}, {2.15f, 0, 1.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeamFloor f;
        auto r = f.result(3, c.x0, c.z0, c.x1, c.z1, c.reversed);
        r->beamSettingName = "B-test";
        r->prefab = r->prefabEnabled = true;
        auto beam = f.floor->makeBeamFromResult(r);
        ASSERT_TRUE(beam);
        EXPECT_NEAR(beam->length, c.length, 1e-4f);
        EXPECT_NEAR(beam->width, 0.3f, 1e-5f);
        const Vector3 axis = axisOf(*beam);
        EXPECT_NEAR(axis.x, c.axis.x, 1e-4f);
        EXPECT_NEAR(axis.z, c.axis.z, 1e-4f);
        EXPECT_NEAR(beam->getPosition().x, c.centre.x, 1e-4f);
        EXPECT_NEAR(beam->getPosition().z, c.centre.z, 1e-4f);
        // The origin is at the bottom face: top offset 0 minus the height 0.6.
        EXPECT_NEAR(beam->getPosition().y, -0.6f, 1e-5f);
        EXPECT_TRUE(beam->isPrecast());
    }
}

TEST(BeamPlacementTest, SlantedEndIsSetBack)
{
    defineBeamType("B-test");
    BeamFloor f;
    auto r = f.floor->search->createResult(3);
    // The right end runs at 45 degrees: 0.3 longer along the far side.
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(6.3f, 0, 0), Vector3(6.0f, 0, 0.3f), Vector3(0, 0, 0.3f)})
        r->recognisedOutline.push_back(p);
    r->beamSettingName = "B-test";
    r->prefab = r->prefabEnabled = true;
    auto beam = f.floor->makeBeamFromResult(r);
    ASSERT_TRUE(beam);
    // The two long sides measure 6.3 and 6.0. The length must be clearly below the longer one and
    // no shorter than the other, with 0.001 of slack; the exact setback is left open.
    EXPECT_LT(beam->length, 6.3f - 1e-3f);
    EXPECT_GE(beam->length, 6.0f - 1e-3f);
}

TEST(BeamPlacementTest, HeightsAndPrecastHeight)
{
    BeamFloor f;
    defineBeamType("B-test");
    auto beam = f.beam(0, 0, 6, 0.3f);
    ASSERT_TRUE(beam);
    // Height 0.6, slab 0.13, top offset 0, automatic on-site height at the edge.
    EXPECT_NEAR(beam->precastHeight, 0.6f - 0.13f, 1e-5f);
    EXPECT_NEAR(beam->onsiteHeightAtEdge(), 0.13f, 1e-5f);
    // With the automatic value off, the fixed edge height counts: 0.6 - 0.15 = 0.45.
    beam->setting->mAutoOnsiteHeight_Edge = 0;
    beam->setting->mOnsite_Height_Edge = 0.15f;
    beam->placeFromSearchResult();
    EXPECT_NEAR(beam->precastHeight, 0.45f, 1e-5f);
    // A drawing setting's precast height wins.
    beam->setting->mHeightOnsite_0 = 0.42f;
    beam->placeFromSearchResult();
    EXPECT_NEAR(beam->precastHeight, 0.42f, 1e-5f);
    // One that is not a number counts as absent.
    beam->setting->mHeightOnsite_0 = std::numeric_limits<float>::quiet_NaN();
    beam->placeFromSearchResult();
    EXPECT_NEAR(beam->precastHeight, 0.45f, 1e-5f);
    // A missing precast height only falls back to the computed one, whereas a total height that is
    // not a number makes the beam plain.
    EXPECT_TRUE(beam->isPrecast());
}

TEST(BeamPlacementTest, HeightZeroOrNoDrawingSettingGivesAPlainBeam)
{
    defineBeamType("B-zero", 0.3f, 0.0f);
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f, "B-zero");
    ASSERT_TRUE(beam);
    EXPECT_FALSE(beam->isPrecast());
    // A drawing height of zero is replaced by 0.4, which puts the bottom face at 0 - 0.4.
    EXPECT_NEAR(beam->getPosition().y, -0.4f, 1e-5f);

    auto r = f.result(3, 0, 2, 6, 2.3f);
    r->beamSettingName = "no-such-type";
    auto plain = f.floor->makeBeamFromResult(r);
    ASSERT_TRUE(plain);
    // Marks the beam as precast beforehand, so that the placement itself has to turn it back into
    // a plain one.
    plain->setDetailFlag(1);
    plain->placeFromSearchResult();
    EXPECT_FALSE(plain->isPrecast());
}

TEST(BeamPlacementTest, DegenerateOutlineOrHeightKeepsThePreviousPlacement)
{
    defineBeamType("B-test");
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        // Created before the beam so that it catches the message the failed placement is expected
        // to write.
        testsupport::RecordingConsole console;
        BeamFloor f;
        auto beam = f.beam(0, 0, 6, 0.3f);
        ASSERT_TRUE(beam && beam->isPrecast());
        const Vector3 at = beam->getPosition();
        SearchResult* r = beam->getSearchResult();
        if (variant == 0)
            r->recognisedOutline.clear();  // empty outline
        else if (variant == 1)
            for (auto& p : r->recognisedOutline)
                p = Vector3(1, 0, 1);  // all points in one
        else
            beam->setting->mHeight = std::numeric_limits<float>::quiet_NaN();
        beam->placeFromSearchResult();
        // Compared exactly, because a refused placement must leave the old position untouched
        // rather than compute it again. Only the precast state is given up.
        EXPECT_EQ(beam->getPosition(), at);
        EXPECT_NEAR(beam->length, 6.0f, 1e-4f);
        EXPECT_FALSE(beam->isPrecast());
        EXPECT_FALSE(console.lines.empty());
    }
}

TEST(BeamPlacementTest, WithoutARecognitionResultNothingMoves)
{
    auto beam = makeObject<Beam2>();
    beam->length = 3.0f;
    beam->placeFromSearchResult();
    EXPECT_EQ(beam->length, 3.0f);
    beam->updateRenderData();
    EXPECT_EQ(beam->bodyMesh, nullptr);
}

TEST(BeamPlacementTest, SecondRegenerationRunsNoStep)
{
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    ASSERT_TRUE(beam);
    beam->regenerate();
    EXPECT_NE(beam->lastStepsRun, 0u);
    EXPECT_GT(beam->bottomBars->copyBendRebarList().size(), 0u);
    beam->regenerate();
    // The first run has cleared the dirty flags, and lastStepsRun describes the latest call only,
    // so it returns to zero instead of adding up.
    EXPECT_EQ(beam->lastStepsRun, 0u);
}

TEST(BeamPlacementTest, BarsSurviveAnEditThatKeepsTheirCount)
{
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    ASSERT_TRUE(beam);
    beam->regenerate();
    // These are pointers to the bars, so the comparison after the edit tests that the same objects
    // are still there, not just equal ones.
    const auto before = beam->bottomBars->copyBendRebarList();
    ASSERT_EQ(before.size(), 4u);
    const auto hoopsBefore = beam->hoops->copyRebarList(true);
    beam->setting->mProtection_Layer_Thickness = 0.025f;
    beam->dirtyBottomBars = beam->dirtyHoops = 1;
    beam->regenerate();
    EXPECT_EQ(beam->bottomBars->copyBendRebarList(), before);
    // Cover, hoop diameter and bar radius add up to the height of the bar's centre: 0.025 + 0.008
    // + 0.011 = 0.044. The old pointer shows the new offset because the bar was moved, not
    // replaced.
    EXPECT_NEAR(before.front()->offset.y, 0.025f + 2 * 0.004f + 0.011f, 1e-5f);
    EXPECT_EQ(beam->hoops->copyRebarList(true), hoopsBefore);
}
