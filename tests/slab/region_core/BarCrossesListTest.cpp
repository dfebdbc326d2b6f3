// The plan crossing test of a bar against a list of bars: touching counts, heights do not.
#include <gtest/gtest.h>

#include "rebar/BarCrossesList.h"
#include "rebar/RebarData.h"

namespace zel {
namespace {

using VORN::Vector3;

std::shared_ptr<RebarData> bar(float x0, float z0, float x1, float z1, float y = 0, Vector3 offset = Vector3::ZERO)
{
    auto b = std::make_shared<RebarData>();
    b->axisStart = Vector3(x0, y, z0);
    b->axisEnd = Vector3(x1, y, z1);
    b->assignOffset(offset);
    return b;
}

struct CrossCase {
    const char* name;
    std::vector<std::shared_ptr<RebarData>> list;
    bool expected;
};

TEST(BarCrossesList, Table)
{
    const auto along = bar(0, 0, 2, 0);
    const std::vector<CrossCase> cases = {
        {"empty list", {}, false},
        {"crossing", {bar(1, -1, 1, 1)}, true},
        {"crossing at another height", {bar(1, -1, 1, 1, 0.3f)}, true},
        {"touching at an end", {bar(2, 0, 2, 1)}, true},
        {"an end on the bar", {bar(1, 0, 1, 1)}, true},
        {"parallel apart", {bar(0, 1, 2, 1)}, false},
        {"on the bar's line beyond its end", {bar(3, 0, 4, 0)}, false},
        {"short of the bar", {bar(1, 0.01f, 1, 1)}, false},
        {"moved away by its offset", {bar(1, -1, 1, 1, 0, Vector3(5, 0, 0))}, false},
        {"moved onto the bar by its offset", {bar(6, -1, 6, 1, 0, Vector3(-5, 0, 0))}, true},
        {"null entries passed over", {nullptr, bar(3, -1, 3, 1), bar(1.5f, -1, 1.5f, 1)}, true},
    };
    for (const CrossCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(barCrossesList(*along, c.list), c.expected);
    }
    // The bar's own offset moves it as well.
    const auto moved = bar(0, 0, 2, 0, 0, Vector3(0, 0, 3));
    EXPECT_FALSE(barCrossesList(*moved, {bar(1, -1, 1, 1)}));
    EXPECT_TRUE(barCrossesList(*moved, {bar(1, 2, 1, 4)}));
}

// A bar along (x0, z0)-(x1, z1) given only by its shape, its axis points never set.
std::shared_ptr<RebarData> shapedBar(float x0, float z0, float x1, float z1, Vector3 offset = Vector3::ZERO)
{
    auto b = std::make_shared<RebarData>();
    SingleLine line;
    line.vertices.emplace_back(Vector3(x0, 0, z0));
    line.vertices.emplace_back(Vector3((x0 + x1) / 2, 0, (z0 + z1) / 2));
    line.vertices.emplace_back(Vector3(x1, 0, z1));
    b->editShape().lines = {line};
    b->assignOffset(offset);
    return b;
}

TEST(BarCrossesList, BarsWithoutAxisPointsUseTheirShapeFromFirstToLastVertex)
{
    const auto along = bar(0, 0, 2, 0);
    struct ShapeCase {
        const char* name;
        std::shared_ptr<RebarData> other;
        bool expected;
    };
    const std::vector<ShapeCase> cases = {
        {"shape crossing", shapedBar(1, -1, 1, 1), true},
        {"shape touching at its last vertex", shapedBar(1, -1, 1, 0), true},
        {"shape short of the bar", shapedBar(1, -1, 1, -0.01f), false},
        {"shape moved onto the bar by its offset", shapedBar(6, -1, 6, 1, Vector3(-5, 0, 0)), true},
        {"shape moved away by its offset", shapedBar(1, -1, 1, 1, Vector3(5, 0, 0)), false},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(barCrossesList(*along, {c.other}), c.expected);
        EXPECT_EQ(barCrossesList(*c.other, {along}), c.expected);
    }
    // Once the axis is set it wins over the shape: the shape crosses, the axis points lie apart.
    auto set = shapedBar(1, -1, 1, 1);
    set->axisStart = Vector3(3, 0, -1);
    set->axisEnd = Vector3(3, 0, 1);
    EXPECT_TRUE(barCrossesList(*along, {set}));
    set->axisSet = true;
    EXPECT_FALSE(barCrossesList(*along, {set}));
    // The member form gives the same answer.
    EXPECT_FALSE(along->crossesBarsInPlan({set}));
    EXPECT_TRUE(along->crossesBarsInPlan({shapedBar(1, -1, 1, 1)}));
}

}  // namespace
}  // namespace zel
