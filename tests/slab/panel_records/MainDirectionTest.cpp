// Main direction of a panel and the settings presets: turning the frame, the edge flags and bar
// offsets on a quarter turn, picks that change nothing, and the values the presets write.
#include <gtest/gtest.h>

#include <cmath>

#include "PanelFixture.h"
#include "vorn/core/Quaternion.h"

using namespace paneltest;

namespace {

// Absolute tolerance, suited to the unit vectors and to the positions of a few units compared
// here.
bool near(const Vector3& a, const Vector3& b) { return (a - b).length() < 1e-4f; }

// Bounds of the outer loop in plan, in the order low X, high X, low Z, high Z. The start values
// lie far outside any test panel, so the first vertex replaces them all.
std::array<float, 4> extent(const subPlate& p)
{
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    for (const auto& v : p.baseOutline.lines[0].vertices) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
    }
    return {x0, x1, z0, z1};
}

}  // namespace

TEST(MainDirection, PicksAlongTheCurrentAxisOrTooShortChangeNothing)
{
    // The first two picks run along the current X axis in either sense. The third is steep, but
    // its plan part is almost X. The fourth has no plan part at all, and the last has a plan
    // length of only about 0.007.
    for (const Vector3& pick : {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(2, 5, 0.001f), Vector3(0, 1, 0),
                                Vector3(0.005f, 0, 0.005f)}) {
        // A panel with every bar group: a group the panel lacks is written as a stand-in that
        // takes a fresh object id at each write, so only a populated panel writes the same twice.
        PanelOnRegion f;
        subPlate& p = *f.panel;
        p.steps = RegenerationFlags{};
        std::fill(p.steps.bytes(), p.steps.bytes() + RegenerationFlags::kCount, uint8_t(0));
        // Taken after the flags are cleared, so both states start from the same point and any
        // later difference comes from the pick.
        const std::string before = stateOf(p);
        p.setWalkingDirection(pick);
        // Expected even though the pick is otherwise ignored.
        EXPECT_EQ(p.directionSetByUser, 1);
        EXPECT_EQ(stateOf(p), before);
        EXPECT_EQ(p.steps.xBarsDirty, 0);
        EXPECT_TRUE(near(p.getWorldXAxis(), Vector3(1, 0, 0)));
    }
}

TEST(MainDirection, QuarterTurnsMoveEdgeFlagsAndOffsetsOthersDoNot)
{
    struct Case {
        VORN::Quaternion start;
        Vector3 pick;
        Vector3 newX;
        // Result of starting from {1, 2, 3, 4}: {4, 3, 1, 2} means that the first slot now holds
        // what was in the fourth, the second what was in the third, and so on. A turn the other
        // way gives {3, 4, 2, 1}.
        std::array<uint8_t, 4> flags;
        bool swapped;
    };
    const VORN::Quaternion alongZ = Vector3(1, 0, 0).getRotationTo(Vector3(0, 0, 1));
    // Cosine and sine of 30 degrees, a turn too small to count as a quarter turn, so flags and
    // offsets keep their places.
    const float c30 = std::cos(0.5235988f), s30 = std::sin(0.5235988f);
    const Case cases[] = {
        // Turn to (0, 0, 1): the sense flips to -Z, a turn about +Y.
        {VORN::Quaternion::IDENTITY, Vector3(0, 0, 1), Vector3(0, 0, -1), {4, 3, 1, 2}, true},
        // From world Z to a pick of -X: the sense is made positive in X, again a turn about +Y.
        {alongZ, Vector3(-1, 0, 0), Vector3(1, 0, 0), {4, 3, 1, 2}, true},
        // From world X to (0.3, 0, 1): a turn about -Y (73 degrees counts as a quarter turn).
        {VORN::Quaternion::IDENTITY, Vector3(0.3f, 0, 1), Vector3(0.3f, 0, 1).normalisedCopy(), {3, 4, 2, 1}, true},
        {VORN::Quaternion::IDENTITY, Vector3(c30, 0, s30), Vector3(c30, 0, s30), {1, 2, 3, 4}, false},
    };
    for (const Case& c : cases) {
        PanelOnRegion f(0, false);
        subPlate& p = *f.panel;
        p.setOrientation(c.start, false);
        // Four different values, so that each slot shows where its flag came from.
        p.edgeSupportFlags = {1, 2, 3, 4};
        // The two offsets differ, otherwise a swap couldn't be seen.
        p.xBarsOffset = 1;
        p.zBarsOffset = 0;
        // Cleared after the set-up, so that the marks checked below come from the pick alone.
        std::fill(p.steps.bytes(), p.steps.bytes() + RegenerationFlags::kCount, uint8_t(0));
        p.clashPending = 0;
        p.setWalkingDirection(c.pick);
        SCOPED_TRACE(testing::PrintToString(c.flags));
        EXPECT_TRUE(near(p.getWorldXAxis(), c.newX));
        EXPECT_EQ(p.edgeSupportFlags, c.flags);
        EXPECT_EQ(p.xBarsOffset, c.swapped ? 0 : 1);
        EXPECT_EQ(p.zBarsOffset, c.swapped ? 1 : 0);
        // These marks are expected for the 30-degree turn too: any real change of direction
        // rebuilds the bars, whether or not the edge flags move.
        EXPECT_EQ(p.steps.xBarsDirty, 1);
        EXPECT_EQ(p.steps.trussesDirty, 1);
        EXPECT_EQ(p.steps.userEdited, 1);
        EXPECT_EQ(p.steps.liftingBarsDirty, 0) << "hand rings are off";
        EXPECT_EQ(p.clashPending, 1);
        EXPECT_EQ(p.regenerateRequested, 1);
    }
}

TEST(MainDirection, TurnCarriesOutlineAndOpeningBarsIntoTheNewFrame)
{
    PanelOnRegion f(0, false);
    subPlate& p = *f.panel;
    p.ensureBarGroup(p.cxBars);
    p.ensureBarGroup(p.czBars);
    // The pointers are kept from before the turn, because the turn exchanges the two fields and
    // only the group objects show which is which.
    RebarBatch* alongX = p.cxBars;
    RebarBatch* alongZ = p.czBars;
    auto bar = addBar(*alongX, Vector3(0.5f, 0, 0.3f), Vector3(2.5f, 0, 0.3f));
    bar->setOffset(Vector3(0, 0, 0.1f));
    // The start lies at (0.5, 0, 0.4) in the panel's frame, offset included. The panel's position
    // is left out here and in the final check, so both points are relative to its origin.
    const Vector3 worldStart = p.getOrientation() * (Vector3(0.5f, 0, 0.3f) + bar->offset);
    p.turnWalkingDirection90();
    // Either sense of the Z axis is accepted; the sense itself is checked in the quarter-turn
    // cases.
    EXPECT_TRUE(near(p.getWorldXAxis(), Vector3(0, 0, -1)) || near(p.getWorldXAxis(), Vector3(0, 0, 1)));
    const auto e = extent(p);
    EXPECT_NEAR(e[1] - e[0], 1.2f, 1e-4f) << "the long side now lies along Z";
    EXPECT_NEAR(e[3] - e[2], 3.0f, 1e-4f);
    EXPECT_EQ(p.cxBars, alongZ);
    EXPECT_EQ(p.czBars, alongX) << "the X opening bars now run along Z";
    // Vertex and offset are summed again, so the turn may share the position between them in any
    // way as long as the bar doesn't move.
    const Vector3 local = bar->shape.lines[0].vertices[0].position() + bar->offset;
    EXPECT_TRUE(near(p.getOrientation() * local, worldStart)) << "the bar stays where it was in the world";
}

TEST(MainDirection, SlabTypePresets)
{
    struct Case {
        int32_t preset;
        float span, width;
        float thickness, topping, cover, pipe;
        int32_t concrete, steel, jointMode, layering, prestressCount;
    };
    const Case cases[] = {
        {1, 5.0f, 1.2f, 0.035f, 0.105f, 0.02f, 0.028f, 4, 0, 0, 3, 13},
        {1, 4.0f, 0.6f, 0.035f, 0.075f, 0.02f, 0.02f, 4, 0, 0, 3, 7},
        {1, 7.0f, 1.2f, 0.04f, 0.16f, 0.02f, 0.028f, 6, 0, 0, 3, 13},
        {1, 9.5f, 1.2f, 0.04f, 0.18f, 0.02f, 0.028f, 6, 0, 0, 3, 13},
        {0, 5.0f, 1.2f, 0.06f, 0.07f, 0.015f, 0.028f, 2, 2, 1, 1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        PanelOnRegion f(c.preset, false);
        subPlate& p = *f.panel;
        // The size has to be set before the preset is applied, because the preset reads it: the
        // four rows of preset 1 differ only in span and width, yet expect different thicknesses,
        // pipes and bar counts.
        setRectangle(p, c.span, c.width);
        plateSetting& s = *p.ownSetting;
        // Starts at values that no row expects, so a preset that left these two fields alone would
        // fail.
        s.concreteGradeIndex = 8;
        s.groupIndex = 5;
        p.applySlabTypePreset(c.preset);
        // For preset 1 the panel and topping add up to 0.14 at a span of 5, 0.11 at 4, 0.2 at 7
        // and 0.22 at 9.5.
        EXPECT_NEAR(s.panelThickness, c.thickness, 1e-6f);
        EXPECT_NEAR(s.toppingThickness, c.topping, 1e-6f);
        EXPECT_NEAR(s.coverThickness, c.cover, 1e-6f);
        EXPECT_NEAR(s.pipeDiameter, c.pipe, 1e-6f);
        EXPECT_EQ(s.concreteGradeIndex, c.concrete);
        EXPECT_EQ(s.steelGradeIndex, c.steel);
        EXPECT_EQ(s.jointMode, c.jointMode);
        EXPECT_EQ(s.barLayering, c.layering);
        EXPECT_EQ(s.prestressBarCount, c.prestressCount);
        EXPECT_EQ(s.chamferBottom, c.preset == 1);
        EXPECT_EQ(s.barsAvoidHoles, c.preset == 0);
        EXPECT_NEAR(s.bottomBarDiameterZ2, c.preset == 1 ? 0.005f : 0.008f, 1e-6f);
        EXPECT_EQ(s.groupIndex, -1);
    }
    // Other presets change nothing.
    PanelOnRegion f(0, false);
    // Comparing the saved bytes covers every field that the settings write, not just those listed
    // above.
    ArchiveWriter before;
    f.panel->ownSetting->save(before);
    f.panel->applySlabTypePreset(2);
    f.panel->applySlabTypePreset(-1);
    ArchiveWriter after;
    f.panel->ownSetting->save(after);
    EXPECT_EQ(before.bytes(), after.bytes());
}

TEST(MainDirection, PrestressValuesGoToTheFieldsOfThePanelsOrientation)
{
    for (bool xAlongWorldX : {true, false}) {
        SCOPED_TRACE(xAlongWorldX);
        PanelOnRegion f(1, false);
        subPlate& p = *f.panel;
        if (!xAlongWorldX)
            p.setOrientation(Vector3(1, 0, 0).getRotationTo(Vector3(0, 0, 1)), false);
        plateSetting& s = *p.ownSetting;
        s.prestressBarDiameter = 0.007f;
        s.prestressBarSpacing = 0.12f;
        s.prestressBarMargin = 0.025f;
        s.crossBarDiameter = 0.006f;
        s.prestressByCount = true;
        p.applyPrestressValues();
        // The prestress bars follow the panel's own X axis. When that lies along world X they fill
        // the X fields and the cross bars go to Z2; when it lies along world Z they fill the Z
        // fields and the cross bars go to X2.
        const float along = xAlongWorldX ? s.bottomBarDiameterX : s.bottomBarDiameterZ;
        const float across = xAlongWorldX ? s.bottomBarDiameterZ2 : s.bottomBarDiameterX2;
        EXPECT_FLOAT_EQ(along, 0.007f);
        EXPECT_FLOAT_EQ(across, 0.006f);
        EXPECT_FLOAT_EQ(xAlongWorldX ? s.bottomBarSpacingX : s.bottomBarSpacingZ, 0.12f);
        EXPECT_FLOAT_EQ(xAlongWorldX ? s.bottomBarMarginX : s.bottomBarMarginZ, 0.025f);
    }
    // Out-of-range values are not taken: a spacing of 0.3 for slab type 0, a margin of 0.06.
    PanelOnRegion f(0, false);
    plateSetting& s = *f.panel->ownSetting;
    // Read before the bad values are set, since the check is that the old values stay in place.
    const float spacing = s.bottomBarSpacingX, margin = s.bottomBarMarginX;
    s.prestressBarSpacing = 0.3f;
    s.prestressBarMargin = 0.06f;
    f.panel->applyPrestressValues();
    EXPECT_FLOAT_EQ(s.bottomBarSpacingX, spacing);
    EXPECT_FLOAT_EQ(s.bottomBarMarginX, margin);
}
