// Layout of a slab region into panels: size limits, 5 mm snapping, joints, edge flags, turns and
// the alternating bar-shift side; panels and joints cover the region.
#include <gtest/gtest.h>

#include <cfloat>

#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

struct Region {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> plate = makeObject<Plate>();
    Region(const plateSetting& s = plateSetting())
    {
        floor->addChild(plate);
        plate->setOwnSetting(s);
    }
};

std::shared_ptr<plateSplitData> split(std::vector<Vector3> outline, std::vector<std::array<float, 4>> groups)
{
    auto d = std::make_shared<plateSplitData>();
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
    for (const Vector3& p : outline) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    d->extentX = maxX - minX;
    d->extentZ = maxZ - minZ;
    d->localOutline = std::move(outline);
    for (const auto& g : groups) {
        PanelGroup p;
        p.count = int32_t(g[0]);
        p.width = g[1];
        p.length = g[2];
        p.joint = g[3];
        p.updateSizeKey();
        d->panelGroups.push_back(p);
    }
    return d;
}

std::vector<Vector3> rect(float x, float z) { return {Vector3(0, 0, 0), Vector3(x, 0, 0), Vector3(x, 0, z), Vector3(0, 0, z)}; }

// Span of a panel's outline along X of the region (before its own transform).
float spanOf(const subPlate& p)
{
    VORN::Vector3 mx, mn;
    p.baseOutline.getBounds(mx, mn);
    return mx.x - mn.x;
}

}  // namespace

TEST(PlateLayout, NothingWhenNotSplitAndNoPanelsForHugeRegions)
{
    Region r;
    r.plate->setDetailFlag(0);
    EXPECT_TRUE(r.plate->layoutPanels(split(rect(6, 3), {{2, 3, 3, 0}}), true));
    EXPECT_TRUE(r.plate->panels().empty());
    EXPECT_FALSE(r.plate->splitData);

    Region huge;
    EXPECT_TRUE(huge.plate->layoutPanels(split(rect(10, 10), {{4, 2.4f, 10, 0.1f}}), false));
    EXPECT_TRUE(huge.plate->panels().empty());
    EXPECT_EQ(huge.plate->splitIntoPanels, 0);

    Region wide;
    EXPECT_TRUE(wide.plate->layoutPanels(split(rect(10, 8), {{4, 2.4f, 8, 0.1f}}), false));
    EXPECT_FALSE(wide.plate->panels().empty());

    Region empty;
    EXPECT_FALSE(empty.plate->layoutPanels(std::make_shared<plateSplitData>(), true));
}

TEST(PlateLayout, EdgeFlagsAndShiftSidesOfARow)
{
    plateSetting s;
    s.jointMode = 0;
    Region r(s);
    ASSERT_TRUE(r.plate->layoutPanels(split(rect(7.2f, 2.0f), {{3, 2.4f, 2.0f, 0}}), false));
    const auto panels = r.plate->panels();
    ASSERT_EQ(panels.size(), 3u);
    const std::array<uint8_t, 4> expected[] = {{1, 0, 1, 1}, {0, 0, 1, 1}, {0, 1, 1, 1}};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(panels[k]->edgeSupportFlags, expected[k]);
        EXPECT_EQ(panels[k]->barShiftSide, k % 2 == 0);
        EXPECT_NEAR(spanOf(*panels[k]), 2.4f, 1e-4f);
        // Every step flag set, then the first regeneration consumed the chain.
        EXPECT_FALSE(panels[k]->steps.xBarsDirty);
    }
    // Panels lie side by side in the region frame, each placed at its own smallest corner.
    EXPECT_NEAR(panels[1]->getPosition().x - panels[0]->getPosition().x, 2.4f, 1e-4f);

    Region single(s);
    ASSERT_TRUE(single.plate->layoutPanels(split(rect(2.4f, 2.0f), {{1, 2.4f, 2.0f, 0}}), false));
    ASSERT_EQ(single.plate->panels().size(), 1u);
    EXPECT_EQ(single.plate->panels()[0]->edgeSupportFlags, (std::array<uint8_t, 4>{1, 1, 1, 1}));
}

TEST(PlateLayout, LaterPourSnapMovesTheJointSides)
{
    Region r;  // later-pour joints, sizes on the 5 mm grid
    // Spans 2.3987 and 2.4013 with a 0.3 joint between them.
    ASSERT_TRUE(r.plate->layoutPanels(
        split(rect(2.3987f + 0.3f + 2.4013f, 2.0f), {{1, 2.3987f, 2.0f, 0.3f}, {1, 2.4013f, 2.0f, 0}}), false));
    const auto panels = r.plate->panels();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_NEAR(spanOf(*panels[0]), 2.4f, 1e-4f);
    EXPECT_NEAR(spanOf(*panels[1]), 2.4f, 1e-4f);
    // The first panel's right side moved by +0.0013 and the second's left side by +0.0013.
    EXPECT_NEAR(panels[1]->getPosition().x, 2.3987f + 0.3f + 0.0013f, 1e-4f);
}

TEST(PlateLayout, SnapsOfSingleSpans)
{
    struct Case {
        float span, expected;
    } cases[] = {{1.2024f, 1.2f}, {1.2026f, 1.205f}, {1.1996f, 1.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        plateSetting s;
        s.minPanelWidthLaterPour = 0.5f;
        Region r(s);  // later-pour joints; depth below the span, so no turn
        ASSERT_TRUE(r.plate->layoutPanels(split(rect(c.span, 1.0f), {{1, c.span, 1.0f, 0}}), false));
        ASSERT_EQ(r.plate->panels().size(), 1u);
        EXPECT_NEAR(spanOf(*r.plate->panels()[0]), c.expected, 1e-4f);
    }
}

TEST(PlateLayout, SmallPanelsAreLeftOutAndTheReferenceStays)
{
    plateSetting s;
    s.jointMode = 0;
    Region r(s);
    // 0.25 across is below the smallest length 0.3: not created.
    ASSERT_TRUE(r.plate->layoutPanels(split(rect(2.65f, 2.0f), {{1, 2.4f, 2.0f, 0}, {1, 0.25f, 2.0f, 0}}), false));
    EXPECT_EQ(r.plate->panels().size(), 1u);
}

TEST(PlateLayout, DeepPanelsAreTurnedAQuarter)
{
    plateSetting s;
    s.jointMode = 0;
    Region r(s);
    ASSERT_TRUE(r.plate->layoutPanels(split(rect(2.4f, 5.0f), {{1, 2.4f, 5.0f, 0}}), false));
    ASSERT_EQ(r.plate->panels().size(), 1u);
    const subPlate& p = *r.plate->panels()[0];
    VORN::Vector3 mx, mn;
    p.baseOutline.getBounds(mx, mn);
    // In its own frame the panel runs along X.
    EXPECT_NEAR(mx.x - mn.x, 5.0f, 1e-4f);
    EXPECT_NEAR(mx.z - mn.z, 2.4f, 1e-4f);
    // Its transform brings the outline back onto the region.
    const VORN::Matrix4 m = p.getLocalMatrix();
    for (const auto& v : p.baseOutline.lines.front().vertices) {
        const Vector3 q = m.transformAffine(Vector3(v.x, v.y, v.z));
        EXPECT_GT(q.x, -1e-3f);
        EXPECT_LT(q.x, 2.4f + 1e-3f);
        EXPECT_GT(q.z, -1e-3f);
        EXPECT_LT(q.z, 5.0f + 1e-3f);
    }
}
