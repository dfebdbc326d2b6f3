// Slab panel geometry queries: bottom-bar diameters, spacings and layer heights by slab type and
// orientation, the size in millimetres and the outline without column footprints.
#include <gtest/gtest.h>

#include <cmath>

#include "model/ObjectFactory.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Quaternion;
using VORN::Vector3;

namespace {

std::shared_ptr<subPlate> panelWith(const plateSetting& s, float angleDegrees)
{
    auto panel = makeObject<subPlate>();
    panel->ownSetting = std::make_shared<plateSetting>(s);
    panel->setOrientation(Quaternion(VORN::Degree(angleDegrees), Vector3::UNIT_Y), false);
    return panel;
}

void setPanelRectangle(subPlate& panel, float length, float width)
{
    panel.baseOutline.clear();
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(length, 0, 0), Vector3(length, 0, width), Vector3(0, 0, width)})
        panel.baseOutline.addPoint(p);
    panel.baseOutline.closeCurrentLine(true);
}

}  // namespace

TEST(PanelGeometryQueries, DiametersAndSpacingsBySlabTypeAndOrientation)
{
    plateSetting s;
    s.bottomBarDiameterX = 0.010f;
    s.bottomBarDiameterX2 = 0.0f;
    s.bottomBarDiameterZ = 0.012f;
    s.bottomBarDiameterZ2 = 0.008f;
    s.bottomBarSpacingX = 0.15f;
    s.bottomBarSpacingZ = 0.25f;
    struct Case {
        int32_t slabType;
        float angle;  // degrees about Y
        std::pair<float, float> x, z;
        float spacingX, spacingZ;
    };
    const Case cases[] = {
        {0, 0, {0.010f, 0.010f}, {0.012f, 0.008f}, 0.15f, 0.25f},
        {0, 90, {0.012f, 0.008f}, {0.010f, 0.010f}, 0.25f, 0.15f},
        {0, 45, {0.012f, 0.008f}, {0.010f, 0.010f}, 0.25f, 0.15f},  // a diagonal axis counts as plan Z
        {2, 0, {0.008f, 0.008f}, {0.008f, 0.008f}, 0.2f, 0.6f},
        {2, 90, {0.008f, 0.008f}, {0.008f, 0.008f}, 0.6f, 0.2f},
    };
    for (const Case& c : cases) {
        s.slabType = c.slabType;
        const auto panel = panelWith(s, c.angle);
        EXPECT_EQ(panel->barGroupXDiameters(), c.x) << c.slabType << " " << c.angle;
        EXPECT_EQ(panel->barGroupZDiameters(), c.z) << c.slabType << " " << c.angle;
        EXPECT_FLOAT_EQ(panel->barGroupXSpacing(), c.spacingX) << c.slabType << " " << c.angle;
        EXPECT_FLOAT_EQ(panel->barGroupZSpacing(), c.spacingZ) << c.slabType << " " << c.angle;
    }
}

TEST(PanelGeometryQueries, LayerHeightsOrderTheDiametersAndFollowTheMode)
{
    plateSetting s;
    s.bottomBarDiameterX = 0.012f;
    s.bottomBarDiameterX2 = 0.008f;
    s.edgeBarAsBottomBar = false;
    s.edgeBarDiameter = 0.006f;
    const float h = 1.0f;
    struct Case {
        int32_t layering;
        bool reversed;
        float sign;  // +1 upper choice for the X group, -1 lower
    };
    // Without a region the panel reads as along its split axis, so modes 1 and 2 act as mode 0.
    for (const Case c : {Case{0, false, 1}, Case{1, false, 1}, Case{2, false, 1}, Case{0, true, -1}}) {
        s.barLayering = c.layering;
        s.reverseElevation = c.reversed;
        const auto panel = panelWith(s, 0);
        const auto x = panel->barGroupXLayerHeights(h);
        EXPECT_FLOAT_EQ(x[0], h + c.sign * 0.003f) << c.layering;
        EXPECT_FLOAT_EQ(x[1], h + c.sign * 0.006f) << c.layering;  // the larger diameter
        EXPECT_FLOAT_EQ(x[2], h + c.sign * 0.004f) << c.layering;  // the smaller diameter third
        const auto z = panel->barGroupZLayerHeights(h);
        EXPECT_FLOAT_EQ(z[0], h - c.sign * 0.003f) << c.layering;
    }
    s.barLayering = 7;
    s.reverseElevation = false;
    EXPECT_EQ(panelWith(s, 0)->barGroupXLayerHeights(h), (std::array<float, 3>{0, 0, 0}));
}

TEST(PanelGeometryQueries, ModeOneAcrossTheSplitAxisTakesTheLowerChoice)
{
    auto region = makeObject<Plate>();
    auto split = std::make_shared<plateSplitData>();
    split->extentX = 2.0f;  // deeper than long: a panel along plan X crosses the axis
    split->extentZ = 5.0f;
    region->splitData = split;
    plateSetting s;
    s.barLayering = 1;
    s.edgeBarAsBottomBar = false;
    s.edgeBarDiameter = 0.006f;
    auto panel = panelWith(s, 0);
    region->addChild(panel);
    ASSERT_TRUE(panel->crossesRegionSplitAxis());
    EXPECT_EQ(panel->bottomLayerMode(), 1);
    EXPECT_FLOAT_EQ(panel->barGroupXLayerHeights(1.0f)[0], 1.0f - 0.003f);
    EXPECT_FLOAT_EQ(panel->extraBarHeightZ(1.0f), 1.0f + s.stiffenerDiameter / 2);
    EXPECT_FLOAT_EQ(panel->ccBarHeightAlongX(1.0f), 1.0f - s.columnBarDiameter / 2);
}

TEST(PanelGeometryQueries, SizeInWholeMillimetres)
{
    auto panel = panelWith(plateSetting{}, 0);
    EXPECT_EQ(panel->sizeInMillimetres(), (std::pair<int32_t, int32_t>{0, 0}));  // no vertices
    setPanelRectangle(*panel, 2.9996f, 1.2f);
    EXPECT_EQ(panel->sizeInMillimetres(), (std::pair<int32_t, int32_t>{3000, 1200}));
}

TEST(PanelGeometryQueries, OutlineWithoutColumnsIsPublishedAndKeptWithoutColumns)
{
    auto panel = panelWith(plateSetting{}, 0);
    setPanelRectangle(*panel, 3.0f, 1.2f);
    const auto first = panel->outlineWithoutColumns();
    ASSERT_FALSE(first->lines.empty());
    EXPECT_EQ(first->lines[0].vertices.size(), 4u);
    EXPECT_EQ(panel->outlineWithoutColumns(), first);  // the published outline is handed out
    // Without a region (and so without columns) the cut leaves the outline alone.
    MultiLine copy = panel->baseOutline;
    panel->cutColumnFootprints(copy);
    EXPECT_EQ(copy.lines[0].vertices.size(), 4u);
    // A new outline is published by the render-data update.
    setPanelRectangle(*panel, 2.0f, 1.2f);
    panel->publishOutlineWithoutColumns();
    EXPECT_NE(panel->outlineWithoutColumns(), first);
}
