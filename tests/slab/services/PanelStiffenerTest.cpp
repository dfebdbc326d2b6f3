// Stiffener bars of a slab panel: pairs beside openings by the number of bottom bars cut, point
// stiffeners with their anchorage extension, cable-box bars and free stiffeners, and the crossings
// of a line with the outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PanelFixtures.h"
#include "slab/subPlateTrussLayout.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Sorted x (alongZ) or z positions of the group's bars, read from their two-point lines.
std::vector<float> acrossPositions(const RebarBatch* group, bool alongZ)
{
    std::vector<float> out;
    if (group)
        for (const auto& bar : group->copyRebarList(false))
            out.push_back(alongZ ? bar->axisStart.x : bar->axisStart.z);
    std::sort(out.begin(), out.end());
    return out;
}

// First and last point of a bar's line along the axis.
std::pair<float, float> endsOf(const RebarData& bar, bool alongZ)
{
    const auto& v = bar.shape.lines.front().vertices;
    const float a = alongZ ? v.front().z : v.front().x, b = alongZ ? v.back().z : v.back().x;
    return {a, b};
}

}  // namespace

TEST(PanelStiffeners, PairsBesideAnOpeningByCutBars)
{
    const float f = 0.012f / 2 + 0.015f;  // half the stiffener diameter plus the cover
    const float s = 0.03f;                // stiffener spacing
    struct Case {
        const char* what;
        float width;              // opening width along X (from x = 1.0)
        std::vector<float> bars;  // Z bottom bars (x)
        size_t perSide;
    };
    const Case cases[] = {
        {"0.29 wide: none", 0.29f, {1.1f, 1.2f}, 0},
        {"0.30 wide, one cut bar: two per side", 0.30f, {1.1f}, 2},
        {"two cut bars: two per side", 0.30f, {1.1f, 1.2f}, 2},
        {"five cut bars: three per side", 0.5f, {1.05f, 1.15f, 1.25f, 1.35f, 1.45f}, 3},
        {"no bar cut: none", 0.5f, {0.5f, 2.0f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto panel = testpanel::rectangle(3.0f, 1.2f);
        auto& rz = testpanel::group(*panel, panel->rzBars);
        for (float x : c.bars)
            testpanel::bar(rz, Vector3(0, 0, 0), Vector3(0, 0, 1.2f), 0.004f)->assignOffset(Vector3(x, 0, 0));
        panel->addOpeningStiffeners(1.0f, 1.0f + c.width, 0.5f, 0.7f);
        const auto xs = acrossPositions(panel->czBars, true);
        ASSERT_EQ(xs.size(), 2 * c.perSide);
        for (size_t i = 0; i < c.perSide; ++i) {
            // Outwards from the opening, one spacing apart, the first D/2 + cover from it.
            EXPECT_NEAR(xs[c.perSide - 1 - i], 1.0f - f - float(i) * s, 1e-5f);
            EXPECT_NEAR(xs[c.perSide + i], 1.0f + c.width + f + float(i) * s, 1e-5f);
        }
        // Along X nothing: the opening is not high enough.
        EXPECT_TRUE(acrossPositions(panel->cxBars, false).empty());
        for (const auto& bar : panel->czBars ? panel->czBars->copyRebarList(false)
                                             : std::vector<std::shared_ptr<RebarData>>{}) {
            EXPECT_NEAR(bar->axisStart.z, 0.0f, 1e-5f);
            EXPECT_NEAR(bar->axisEnd.z, 1.2f, 1e-5f);
            EXPECT_NEAR(bar->radius, 0.006f, 1e-7f);
        }
    }
}

TEST(PanelStiffeners, PointStiffenerExtension)
{
    plateSetting s;
    s.stiffenerDirection = 2;  // always extended
    const float ext = 35 * s.stiffenerDiameter;
    struct Case {
        const char* what;
        float p, q;
        bool startInside, endInside;
    };
    const Case cases[] = {
        {"both ends inside", 1.0f, 1.5f, true, true},
        {"start near the edge", 0.2f, 1.5f, false, true},
        {"end near the edge", 1.0f, 2.8f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        panel->addStiffenerThroughPoint(Vector3(c.q, 0, 0.6f), Vector3(c.p, 0, 0.6f), false);
        ASSERT_TRUE(panel->cxBars);
        const auto bars = panel->cxBars->copyRebarList(false);
        ASSERT_EQ(bars.size(), 1u);
        const auto [a, b] = endsOf(*bars[0], false);
        if (c.startInside) {
            EXPECT_NEAR(a, c.p - ext, 1e-5f);
            EXPECT_EQ(bars[0]->endPoints[0].type, 1);
        } else {
            EXPECT_LT(a, 0.001f);  // at the edge (or beyond it by the edge's treatment)
        }
        if (c.endInside) {
            EXPECT_NEAR(b, c.q + ext, 1e-5f);
            EXPECT_EQ(bars[0]->endPoints[1].type, 1);
        } else {
            EXPECT_GT(b, 2.999f);
        }
        // The two-point line runs between the outline crossings.
        EXPECT_NEAR(bars[0]->axisStart.x, 0.0f, 1e-5f);
        EXPECT_NEAR(bars[0]->axisEnd.x, 3.0f, 1e-5f);
    }
}

TEST(PanelStiffeners, CableBoxBarsTakeTheAnchorage)
{
    struct Case {
        int lengthType;
        float extension;
    };
    // 28 d (d = 12 mm) or 0.5 m, less half the diameter and the clearance.
    for (const Case& c : {Case{0, 28 * 0.012f - 0.006f}, Case{1, 0.5f - 0.006f}}) {
        SCOPED_TRACE(c.lengthType);
        plateSetting s;
        s.cableEnhanceBarLengthType = c.lengthType;
        auto panel = testpanel::rectangle(3.0f, 1.2f, s);
        panel->addCableBoxBar(Vector3(1.0f, 0, 0.6f), Vector3(1.3f, 0, 0.6f), false);
        ASSERT_TRUE(panel->cxBars);
        const auto bars = panel->cxBars->copyRebarList(false);
        ASSERT_EQ(bars.size(), 1u);
        const auto [a, b] = endsOf(*bars[0], false);
        EXPECT_NEAR(a, 1.0f - c.extension, 1e-5f);
        EXPECT_NEAR(b, 1.3f + c.extension, 1e-5f);
    }
}

TEST(PanelStiffeners, FreeStiffenerLiesInThePanelPlane)
{
    auto panel = testpanel::rectangle(3.0f, 1.2f);
    panel->setPositionPlain(Vector3(10, 2, 20));
    panel->addFreeStiffener(Vector3(10.5f, 2.3f, 20.4f), Vector3(12.0f, 1.7f, 20.4f), 0.01f);
    ASSERT_TRUE(panel->edgeStiffenerBars);
    const auto bars = panel->edgeStiffenerBars->copyRebarList(false);
    ASSERT_EQ(bars.size(), 1u);
    const auto& v = bars[0]->shape.lines.front().vertices;
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0].x, 0.5f, 1e-5f);
    EXPECT_NEAR(v[0].y, 0.0f, 1e-6f);
    EXPECT_NEAR(v[1].x, 2.0f, 1e-5f);
    EXPECT_NEAR(v[1].z, 0.4f, 1e-5f);
    EXPECT_NEAR(bars[0]->radius, 0.005f, 1e-7f);
    EXPECT_EQ(panel->steps.barHeightsDirty, 1);
}

TEST(PanelStiffeners, CrossingsSkipPassThroughEdges)
{
    // A notch from the +Z edge between x = 1 and 2: the line z = 0.6 crosses four edges; the one
    // ending at (2, 0.5) lets bars pass.
    SingleLine loop;
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(3, 0, 1.2f), Vector3(2, 0, 1.2f),
                             Vector3(2, 0, 0.5f), Vector3(1, 0, 0.5f), Vector3(1, 0, 1.2f), Vector3(0, 0, 1.2f)})
        loop.vertices.emplace_back(p);
    loop.closed = true;
    loop.vertices[4].edgeFlags = 0x400;
    const auto all = outlineCrossings(loop, Vector3(-10, 0, 0.6f), Vector3(10, 0, 0.6f));
    EXPECT_EQ(all.size(), 4u);
    const auto kept = outlineCrossingsSorted(loop, Vector3(-10, 0, 0.6f), Vector3(10, 0, 0.6f), false);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_NEAR(kept[0].point.x, 0.0f, 1e-5f);
    EXPECT_NEAR(kept[1].point.x, 1.0f, 1e-5f);
    EXPECT_NEAR(kept[2].point.x, 3.0f, 1e-5f);
}

TEST(PanelStiffeners, TwoPointLinesRefittedAfterLoading)
{
    auto panel = testpanel::rectangle(3.0f, 1.2f);
    auto& cx = testpanel::group(*panel, panel->cxBars);
    auto bar = testpanel::bar(cx, Vector3(0.5f, 0.03f, 0.6f), Vector3(2.5f, 0.03f, 0.6f), 0.006f);
    auto& cz = testpanel::group(*panel, panel->czBars);
    auto across = testpanel::bar(cz, Vector3(1.0f, 0, 0.2f), Vector3(1.0f, 0, 0.9f), 0.006f);
    panel->refitOpeningBarLines(false);
    panel->refitOpeningBarLines(true);
    EXPECT_TRUE(bar->axisSet);
    EXPECT_NEAR(bar->axisStart.x, 0.0f, 1e-5f);
    EXPECT_NEAR(bar->axisEnd.x, 3.0f, 1e-5f);
    EXPECT_NEAR(bar->axisStart.z, 0.6f, 1e-5f);
    EXPECT_NEAR(across->axisStart.z, 0.0f, 1e-5f);
    EXPECT_NEAR(across->axisEnd.z, 1.2f, 1e-5f);
}
