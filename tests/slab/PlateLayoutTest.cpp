// Layout of a slab region into panels: size limits, 5 mm snapping, joints, edge flags, turns and
// the alternating bar-shift side; panels and joints cover the region.
#include <gtest/gtest.h>

#include <cfloat>

#include "TestSupport.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "recognition/SearchResult.h"
#include "rebar/RebarBatch.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

struct LayoutRegion {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> plate = makeObject<Plate>();
    LayoutRegion(const plateSetting& s = plateSetting())
    {
        floor->addChild(plate);
        plate->setOwnSetting(s);
    }
};

std::shared_ptr<plateSplitData> outlineSplit(std::vector<Vector3> outline, std::vector<std::array<float, 4>> groups)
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
    LayoutRegion r;
    r.plate->setDetailFlag(0);
    EXPECT_TRUE(r.plate->layoutPanels(outlineSplit(rect(6, 3), {{2, 3, 3, 0}}), true));
    EXPECT_TRUE(r.plate->panels().empty());
    EXPECT_FALSE(r.plate->splitData);

    LayoutRegion huge;
    EXPECT_TRUE(huge.plate->layoutPanels(outlineSplit(rect(10, 10), {{4, 2.4f, 10, 0.1f}}), false));
    EXPECT_TRUE(huge.plate->panels().empty());
    EXPECT_EQ(huge.plate->splitIntoPanels, 0);

    LayoutRegion wide;
    EXPECT_TRUE(wide.plate->layoutPanels(outlineSplit(rect(10, 8), {{4, 2.4f, 8, 0.1f}}), false));
    EXPECT_FALSE(wide.plate->panels().empty());

    LayoutRegion empty;
    EXPECT_FALSE(empty.plate->layoutPanels(std::make_shared<plateSplitData>(), true));
}

TEST(PlateLayout, EdgeFlagsAndShiftSidesOfARow)
{
    plateSetting s;
    s.jointMode = 0;
    LayoutRegion r(s);
    ASSERT_TRUE(r.plate->layoutPanels(outlineSplit(rect(7.2f, 2.0f), {{3, 2.4f, 2.0f, 0}}), false));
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

    LayoutRegion single(s);
    ASSERT_TRUE(single.plate->layoutPanels(outlineSplit(rect(2.4f, 2.0f), {{1, 2.4f, 2.0f, 0}}), false));
    ASSERT_EQ(single.plate->panels().size(), 1u);
    EXPECT_EQ(single.plate->panels()[0]->edgeSupportFlags, (std::array<uint8_t, 4>{1, 1, 1, 1}));
}

TEST(PlateLayout, LaterPourSnapMovesTheJointSides)
{
    LayoutRegion r;  // later-pour joints, sizes on the 5 mm grid
    // Spans 2.3987 and 2.4013 with a 0.3 joint between them.
    ASSERT_TRUE(r.plate->layoutPanels(
        outlineSplit(rect(2.3987f + 0.3f + 2.4013f, 2.0f), {{1, 2.3987f, 2.0f, 0.3f}, {1, 2.4013f, 2.0f, 0}}), false));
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
        LayoutRegion r(s);  // later-pour joints; depth below the span, so no turn
        ASSERT_TRUE(r.plate->layoutPanels(outlineSplit(rect(c.span, 1.0f), {{1, c.span, 1.0f, 0}}), false));
        ASSERT_EQ(r.plate->panels().size(), 1u);
        EXPECT_NEAR(spanOf(*r.plate->panels()[0]), c.expected, 1e-4f);
    }
}

TEST(PlateLayout, SmallPanelsAreLeftOutAndTheReferenceStays)
{
    plateSetting s;
    s.jointMode = 0;
    LayoutRegion r(s);
    // 0.25 across is below the smallest length 0.3: not created.
    ASSERT_TRUE(r.plate->layoutPanels(outlineSplit(rect(2.65f, 2.0f), {{1, 2.4f, 2.0f, 0}, {1, 0.25f, 2.0f, 0}}), false));
    EXPECT_EQ(r.plate->panels().size(), 1u);
}

TEST(PlateLayout, DeepPanelsAreTurnedAQuarter)
{
    plateSetting s;
    s.jointMode = 0;
    LayoutRegion r(s);
    ASSERT_TRUE(r.plate->layoutPanels(outlineSplit(rect(2.4f, 5.0f), {{1, 2.4f, 5.0f, 0}}), false));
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

namespace {

std::string polygonWkt(const std::vector<Vector3>& points)
{
    std::string s = "POLYGON((";
    for (size_t i = 0; i <= points.size(); ++i) {
        const Vector3& p = points[i % points.size()];
        s += (i ? ", " : "") + std::to_string(p.x) + " " + std::to_string(p.z);
    }
    return s + "))";
}

// Shapely checks that the panels (in the region frame) are disjoint, lie inside the region and,
// with the joint strips between them, cover it.
void expectPanelsCoverRegion(const Plate& region, const std::vector<Vector3>& outline,
                             const std::vector<std::pair<float, float>>& joints)
{
    std::string panels;
    for (const subPlate* p : region.panels()) {
        const VORN::Matrix4 m = p->getLocalMatrix();
        std::vector<Vector3> pts;
        for (const auto& v : p->baseOutline.lines.front().vertices)
            pts.push_back(m.transformAffine(Vector3(v.x, v.y, v.z)));
        panels += polygonWkt(pts) + ";";
    }
    std::string strips;
    for (const auto& [x0, x1] : joints)
        strips += std::to_string(x0) + "," + std::to_string(x1) + ";";
    const std::string script =
        "import sys\n"
        "from shapely import wkt\n"
        "from shapely.geometry import box\n"
        "from shapely.ops import unary_union\n"
        "region = wkt.loads(sys.argv[1])\n"
        "panels = [wkt.loads(s) for s in sys.argv[2].split(';') if s]\n"
        "strips = [box(float(a), -1e3, float(b), 1e3).intersection(region)\n"
        "          for a, b in (s.split(',') for s in sys.argv[3].split(';') if s)]\n"
        "union = unary_union(panels)\n"
        "overlap = sum(p.area for p in panels) - union.area\n"
        "outside = union.difference(region).area\n"
        "uncovered = region.difference(unary_union(panels + strips)).area\n"
        "print('valid' if all(p.is_valid for p in panels) else 'invalid',\n"
        "      'disjoint' if overlap < 1e-5 else 'overlap %g' % overlap,\n"
        "      'inside' if outside < 1e-5 else 'outside %g' % outside,\n"
        "      'covered' if uncovered < 1e-5 else 'uncovered %g' % uncovered)\n";
    std::string out;
    const int rc = testsupport::runProgram({"/usr/bin/python3", "-c", script, polygonWkt(outline), panels, strips}, &out);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out, "valid disjoint inside covered\n") << panels;
}

}  // namespace

TEST(PlateLayout, PanelsAndJointsCoverTheRegion)
{
    plateSetting s;
    s.jointMode = 0;
    s.sizeSnapHalf = false;
    struct Case {
        const char* name;
        std::vector<Vector3> outline;
        std::vector<std::array<float, 4>> groups;
        std::vector<std::pair<float, float>> joints;
        size_t panels;
    } cases[] = {
        {"rectangle", rect(7.4f, 3.0f), {{3, 2.4f, 3.0f, 0.1f}}, {{2.4f, 2.5f}, {4.9f, 5.0f}}, 3},
        {"L-shaped",
         {Vector3(0, 0, 0), Vector3(6, 0, 0), Vector3(6, 0, 2), Vector3(3, 0, 2), Vector3(3, 0, 4), Vector3(0, 0, 4)},
         {{1, 2.95f, 4.0f, 0.1f}, {1, 2.95f, 2.0f, 0}},
         {{2.95f, 3.05f}},
         2},
        {"skewed",
         {Vector3(0, 0, 0), Vector3(6, 0, 0), Vector3(7, 0, 3), Vector3(1, 0, 3)},
         {{3, 2.25f, 3.0f, 0.125f}},
         {{2.25f, 2.375f}, {4.625f, 4.75f}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutRegion r(s);
        ASSERT_TRUE(r.plate->layoutPanels(outlineSplit(c.outline, c.groups), false));
        ASSERT_EQ(r.plate->panels().size(), c.panels);
        expectPanelsCoverRegion(*r.plate, c.outline, c.joints);
    }
}

TEST(PlateLayout, PanelsThatGetNoBottomBarsAreDroppedAndLeaveTheirArea)
{
    // Unusable bottom-bar spacings: the regeneration of each new panel lays no bottom bar.
    plateSetting s;
    s.bottomBarSpacingX = s.bottomBarSpacingZ = 0.0f;
    LayoutRegion r(s);
    ASSERT_TRUE(r.plate->layoutPanels(outlineSplit(rect(6, 3), {{2, 3, 3, 0}}), false));
    EXPECT_TRUE(r.plate->panels().empty());
    // Each dropped panel leaves its outline as a leftover-area marker on the region.
    const auto it = r.plate->checkMarks.find(64);
    ASSERT_NE(it, r.plate->checkMarks.end());
    EXPECT_EQ(it->second.size(), 2u);

    // The same settings with usable spacings keep both panels, each with bottom bars both ways.
    LayoutRegion kept;
    ASSERT_TRUE(kept.plate->layoutPanels(outlineSplit(rect(6, 3), {{2, 3, 3, 0}}), false));
    ASSERT_EQ(kept.plate->panels().size(), 2u);
    for (const subPlate* p : kept.plate->panels()) {
        ASSERT_TRUE(p->rxBars && p->rzBars);
        EXPECT_FALSE(p->rxBars->copyRebarList(true).empty());
        EXPECT_FALSE(p->rzBars->copyRebarList(true).empty());
    }

    // A TC region keeps its panels whatever their bars.
    plateSetting tc;
    tc.slabType = 2;
    tc.tcBarSpacingX = tc.tcBarSpacingZ = 0.0f;
    LayoutRegion light(tc);
    ASSERT_TRUE(light.plate->layoutPanels(outlineSplit(rect(6, 1.2f), {{2, 1.2f, 3, 0}}), false));
    EXPECT_EQ(light.plate->panels().size(), 2u);
}

TEST(PlateLayout, LeftoverAreaOnlyWhenTheCutLeavesPartOfTheRegionUncovered)
{
    // The region keeps its recognised outline as the leftover-area marker when fewer panels are
    // made than the cut lays out. Groups that lay out no panel (a trailing whole-region choice
    // planned past the end of the row, as the GFC import appends for post-cast slabs, or the
    // zero-width cast-in-place strip before the first panel) leave nothing uncovered.
    struct Case {
        const char* name;
        float length, depth;
        std::vector<std::array<float, 4>> groups;  // count, width, length, joint
        size_t panels;
        bool marked;
    } cases[] = {
        {"three panels and a whole-region choice past the row", 5.7f, 2.75f,
         {{3, 1.7f, 2.75f, 0.3f}, {1, 5.7f, 2.75f, 1.0f}}, 3, false},
        {"a cast-in-place strip before two panels", 6.0f, 2.75f, {{1, 0.0f, 2.75f, 0.5f}, {2, 2.6f, 2.75f, 0.3f}}, 2,
         false},
        {"planned and cut alike", 5.7f, 2.75f, {{3, 1.7f, 2.75f, 0.3f}}, 3, false},
        {"a last piece too small for a panel", 5.25f, 2.75f, {{2, 2.2f, 2.75f, 0.3f}, {1, 0.25f, 2.75f, 0.3f}}, 2,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutRegion r;
        auto reference = std::make_shared<SearchResult>(4);
        VORN::FastArray<Vector3> points;
        for (const Vector3& p : rect(c.length, c.depth))
            points.push_back(p);
        reference->setOutlinePoints(points);
        r.plate->searchResult = reference;
        ASSERT_TRUE(r.plate->layoutPanels(outlineSplit(rect(c.length, c.depth), c.groups), false));
        const auto panels = r.plate->panels();
        ASSERT_EQ(panels.size(), c.panels);
        const auto it = r.plate->checkMarks.find(64);
        EXPECT_EQ(it != r.plate->checkMarks.end() && !it->second.empty(), c.marked);
        // Every panel shows the region's leftover area, or none does.
        for (const subPlate* p : panels)
            EXPECT_EQ((p->problemMask() & 64) != 0, c.marked);
    }
}
