// Regular and additional bar groups from the spacings of drawn bars, and the bar settings a
// panel takes from them.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "geometry/SingleLine.h"
#include "rebar/RebarData.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/PanelBarsFromDrawing.h"
#include "slab/plateSetting.h"

using namespace zel;

namespace {

// Bars of one diameter at the given across positions (metres, along z for bars running along x).
struct Group {
    int32_t key;
    std::vector<float> at;
};

struct DrawnBarSet {
    std::vector<std::unique_ptr<rebarData2D>> bars;
    DrawnBarGroups groups;

    DrawnBarSet(const std::vector<Group>& groupsIn, int32_t axis)
    {
        for (const Group& g : groupsIn)
            for (float a : g.at) {
                auto bar = std::make_unique<rebarData2D>();
                bar->points3D = {axis == 2 ? VORN::Vector3(0, 0, a) : VORN::Vector3(a, 0, 0)};
                bar->halfSpacing = float(g.key) * 0.0005f;
                groups[g.key].push_back(bar.get());
                bars.push_back(std::move(bar));
            }
    }
};

std::vector<float> row(float start, float step, int count, std::vector<int> skip = {})
{
    std::vector<float> out;
    for (int i = 0; i < count; ++i)
        if (std::find(skip.begin(), skip.end(), i) == skip.end())
            out.push_back(start + step * float(i));
    return out;
}

}  // namespace

TEST(PanelBarClassification, Cases)
{
    struct Case {
        const char* what;
        std::vector<Group> groups;
        int32_t mergeSwitch;
        int32_t spacing;
        std::vector<int32_t> regular, additional;
    };
    const Case cases[] = {
        {"five bars at 150", {{8, row(0.1f, 0.15f, 5)}}, 0, 150, {8}, {}},
        {"missing bars counted as half gaps", {{8, row(0.1f, 0.15f, 9, {2, 5})}}, 0, 150, {8}, {}},
        {"bars along z are not merged", {{8, row(0.1f, 0.15f, 9, {2, 5})}}, 2, 150, {8}, {}},
        {"mostly 40 mm gaps are additional", {{8, row(0.1f, 0.15f, 5)}, {12, row(1.0f, 0.04f, 4)}}, 0, 150, {8}, {12}},
        {"three regular diameters: the largest becomes additional",
         {{8, row(0, 0.2f, 5)}, {10, row(0, 0.15f, 6)}, {12, row(0, 0.1f, 4)}}, 0, 150, {8, 10}, {12}},
        {"a single bar is regular and leaves the spacing", {{10, {0.5f}}}, 0, 0, {10}, {}},
        {"no bars", {}, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawnBarSet drawn(c.groups, 2);
        DrawnBarGroups regular, additional;
        EXPECT_EQ(classifyBarGroups(drawn.groups, c.mergeSwitch, 2, regular, additional), c.spacing);
        std::vector<int32_t> r, a;
        for (const auto& [k, g] : regular)
            r.push_back(k);
        for (const auto& [k, g] : additional)
            a.push_back(k);
        EXPECT_EQ(r, c.regular);
        EXPECT_EQ(a, c.additional);
    }
}

TEST(PanelBarClassification, MergeOnlyAlongX)
{
    // 150 spacing with every other bar gone from one stretch: along x the 300 gaps count for the
    // 150 gap; along z they stand as gaps of their own (and are scored as too wide).
    const std::vector<Group> groups{{8, {0.0f, 0.15f, 0.30f, 0.60f, 0.90f, 1.20f}}};
    DrawnBarSet drawn(groups, 2);
    DrawnBarGroups r1, a1, r2, a2;
    EXPECT_EQ(classifyBarGroups(drawn.groups, 0, 2, r1, a1), 150);
    EXPECT_EQ(r1.size(), 1u);
    EXPECT_EQ(classifyBarGroups(drawn.groups, 2, 2, r2, a2), 300);
}

TEST(PanelBarClassification, SettingsTakeSpacingsAndDiameters)
{
    struct Case {
        int32_t sX, sZ;
        float rX, rZ;
        bool turned;
        float spacingX, spacingZ, diameterX, diameterZ;
    };
    const plateSetting defaults;
    const Case cases[] = {
        {200, 150, 0.004f, 0.005f, false, 0.2f, 0.15f, 0.008f, 0.010f},   // C8@200, C10@150
        {200, 150, 0.004f, 0.005f, true, 0.15f, 0.2f, 0.010f, 0.008f},    // panel turned by 90 degrees
        {0, 150, 0, 0.005f, false, defaults.bottomBarSpacingX, 0.15f, defaults.bottomBarDiameterX, 0.010f},
        {300, 40, 0.02f, 0.004f, false, defaults.bottomBarSpacingX, defaults.bottomBarSpacingZ, 0.0f, 0.008f},
    };
    for (const Case& c : cases) {
        plateSetting s;
        applyDrawnBarSettings(s, c.sX, c.sZ, c.rX, c.rZ, c.turned);
        EXPECT_NEAR(s.bottomBarSpacingX, c.spacingX, 1e-6);
        EXPECT_NEAR(s.bottomBarSpacingZ, c.spacingZ, 1e-6);
        if (c.diameterX > 0)
            EXPECT_NEAR(s.bottomBarDiameterX, c.diameterX, 1e-6);
        else
            EXPECT_NEAR(s.bottomBarDiameterX, defaults.bottomBarDiameterX, 1e-6);  // 0.04 out of range
        EXPECT_NEAR(s.bottomBarDiameterZ, c.diameterZ, 1e-6);
    }
}

TEST(PanelBarClassification, DominantRadius)
{
    DrawnBarSet drawn({{8, row(0, 0.2f, 3)}, {10, row(0, 0.15f, 5)}, {12, row(0, 0.1f, 5)}}, 2);
    EXPECT_NEAR(dominantBarRadius(drawn.groups), 0.005f, 1e-7);  // most bars; the first key on ties
    EXPECT_EQ(dominantBarRadius({}), 0.0f);
}

// Edge end treatments of a 3 x 2 panel: three bars along x end on the right edge, two of them
// with hooks of one kind; two bars along z end on the top edge. The bottom edge is met by the z
// bars' starts; the left edge by the x bars' starts.
TEST(PanelBarClassification, EdgesTakeTheMostFrequentEndTreatment)
{
    SingleLine outline;
    for (const auto& [x, z] : std::vector<std::pair<float, float>>{{0, 0}, {3, 0}, {3, 2}, {0, 2}})
        outline.addPoint(VORN::Vector3(x, 0, z));
    outline.closed = true;
    // An edge's values sit in the vertex that ends it: vertex 0 ends the left edge (3 -> 0),
    // which bars meet, so its old values are replaced.
    outline.vertices[0].edgeFlags = 77;
    outline.vertices[0].edgeValue = 9;

    std::vector<std::unique_ptr<RebarData>> owned;
    const auto bar = [&](VORN::Vector3 s, VORN::Vector3 e, int32_t startType, float startValue, int32_t endType,
                         float endValue) {
        auto b = std::make_unique<RebarData>(nullptr, 1);
        b->assignOffset(s);
        b->axisStart = VORN::Vector3::ZERO;
        b->axisEnd = e - s;
        RebarData::EndPointProperty start, end;
        start.type = startType;
        start.extension = startValue;
        end.type = endType;
        end.extension = endValue;
        b->setStartExtraProperty(start);
        b->setEndExtraProperty(end);
        owned.push_back(std::move(b));
    };
    bar({0.05f, 0, 0.5f}, {2.95f, 0, 0.5f}, 1, 0.0f, 4, -0.020f);
    bar({0.05f, 0, 1.0f}, {2.95f, 0, 1.0f}, 1, 0.0f, 4, -0.0204f);  // the same within 0.001
    bar({0.05f, 0, 1.5f}, {2.95f, 0, 1.5f}, 1, 0.0f, 3, 0.1f);
    bar({1.0f, 0, 0.05f}, {1.0f, 0, 1.95f}, 3, 0.05f, 1, 0.0f);
    bar({2.0f, 0, 0.05f}, {2.0f, 0, 1.95f}, 3, 0.05f, 1, 0.0f);
    std::vector<const RebarData*> bars;
    for (const auto& b : owned)
        bars.push_back(b.get());

    assignEdgeEndTreatments(outline, bars);
    const struct {
        int32_t type;
        float value;
    } expected[] = {{3, 0.05f}, {4, -0.020f}, {1, 0.0f}, {1, 0.0f}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);  // edge i -> i + 1, bottom, right, top, left
        EXPECT_EQ(outline.vertices[(i + 1) % 4].edgeFlags, expected[i].type);
        EXPECT_NEAR(outline.vertices[(i + 1) % 4].edgeValue, expected[i].value, 1e-6);
    }

    // No bar at all: every edge keeps what it had.
    outline.vertices[2].edgeFlags = 256;
    outline.vertices[2].edgeValue = -0.015f;
    assignEdgeEndTreatments(outline, {});
    EXPECT_EQ(outline.vertices[2].edgeFlags, 256);
    EXPECT_FLOAT_EQ(outline.vertices[2].edgeValue, -0.015f);
}
