#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/Column2D_Data.h"
#include "foundation/RebarGrades.h"

using namespace zel;

namespace {

using Point = Column2D_Data::Point;

// Distance from p to the line through a and b.
double lineDistance(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / std::hypot(dx, dy);
}

// The straight, non-hook segments of a hoop: consecutive vertices whose edge is straight.
std::vector<std::pair<Point, Point>> straightSegments(const std::vector<HoopVertex>& shape, size_t firstBody,
                                                      size_t lastBody)
{
    std::vector<std::pair<Point, Point>> segments;
    for (size_t i = firstBody; i < lastBody; ++i) {
        if (shape[i + 1].arc != 0.0f)
            continue;
        const Point a{shape[i].x, shape[i].z};
        const Point b{shape[i + 1].x, shape[i + 1].z};
        if (std::hypot(b.x - a.x, b.y - a.y) > 1e-4)
            segments.push_back({a, b});
    }
    return segments;
}

}  // namespace

TEST(ColumnSection, DefaultLayoutIsTheBorderOfA4By4Grid)
{
    Column2D_Data column("KZ1");
    column.relayout();
    const float g = 0.3f - 0.01f * 0.05f / 0.011f;
    ASSERT_EQ(column.bars.size(), 12u);
    const float coords[4] = {-g, -g / 3, g / 3, g};
    const int rows[12][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {3, 1}, {0, 2}, {3, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}};
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_NEAR(column.bars[i].x, coords[rows[i][0]], 1e-6) << i;
        EXPECT_NEAR(column.bars[i].y, coords[rows[i][1]], 1e-6) << i;
    }
    EXPECT_TRUE(column.innerBars.empty());
    ASSERT_EQ(column.hoops, (std::vector<std::vector<int32_t>>{{0, 3, 11, 8}}));

    // The hoop around the corners: its straight sides run at the hoop radius from the bars.
    const auto polygon = column.hoopPoints(0);
    const float r = column.hoopRadius;
    const auto shape = column.hoopShape(polygon, false, 0.0f, r, 0.0f);
    ASSERT_FALSE(shape.empty());
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const auto& v : shape) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z);
        maxZ = std::max(maxZ, v.z);
    }
    EXPECT_NEAR(maxX, g + r, 1e-6);
    EXPECT_NEAR(minX, -g - r, 1e-6);
    EXPECT_NEAR(maxZ, g + r, 1e-6);
    EXPECT_NEAR(minZ, -g - r, 1e-6);
}

TEST(ColumnSection, ClosedHoopEdgesRunAtTheCoverFromTheirBars)
{
    // A diamond of four bars: not axis-parallel, so the general closed hoop is built.
    Column2D_Data column("KZ");
    column.bars = {{0.0f, -0.2f}, {0.2f, 0.0f}, {0.0f, 0.2f}, {-0.2f, 0.0f}};
    column.addHoop({0, 1, 2, 3});
    ASSERT_EQ(column.hoops.size(), 1u);
    const auto polygon = column.hoopPoints(0);
    const float r = 0.005f, offset = 0.02f;
    const double l = r + offset;
    const auto shape = column.hoopShape(polygon, false, offset, r, 0.0f);
    ASSERT_GE(shape.size(), 8u);
    // The body runs from the third vertex to the third from last; the hooks lie outside it.
    const auto segments = straightSegments(shape, 2, shape.size() - 3);
    ASSERT_GE(segments.size(), 3u);
    for (const auto& [a, b] : segments) {
        // Each straight part is parallel to one edge of the bar polygon and l away from its bars.
        bool found = false;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const Point p = polygon[i], q = polygon[(i + 1) % polygon.size()];
            if (std::fabs(lineDistance(p, a, b) - l) < 1e-5 && std::fabs(lineDistance(q, a, b) - l) < 1e-5)
                found = true;
        }
        EXPECT_TRUE(found) << a.x << "," << a.y << " - " << b.x << "," << b.y;
    }
    // The first hook is raised by a hoop diameter, the rest stays in the section plane.
    EXPECT_FLOAT_EQ(shape[0].y, 2 * r);
    EXPECT_FLOAT_EQ(shape[3].y, 0.0f);
}

TEST(ColumnSection, TieRunsBesideItsTwoBars)
{
    Column2D_Data column("KZ");
    const auto shape = column.hoopShape({{-0.2f, 0.1f}, {0.2f, 0.1f}}, false, 0.0f, 0.004f, 0.0f);
    ASSERT_EQ(shape.size(), 6u);
    // The straight part P2-P3 lies at the hoop radius beside the bars.
    EXPECT_NEAR(lineDistance({-0.2f, 0.1f}, {shape[2].x, shape[2].z}, {shape[3].x, shape[3].z}), 0.004, 1e-6);
    EXPECT_NEAR(std::fabs(shape[2].x - shape[3].x), 0.4, 1e-6);
}

TEST(ColumnSection, HoopsFromBarSelections)
{
    Column2D_Data column("KZ");
    column.bars = {{0.0f, 0.0f}, {0.1f, 0.001f}, {0.2f, 0.0f}, {0.0f, 0.3f}};
    column.addHoop({0, 1, 2});  // nearly on a line: the tie between the outermost two
    column.addHoop({3, 0});     // two bars: a tie, smallest index first
    column.addHoop({1});        // one bar: nothing
    column.addHoop({0, 2});     // a repeat: nothing
    EXPECT_EQ(column.hoops, (std::vector<std::vector<int32_t>>{{0, 2}, {0, 3}}));
    EXPECT_TRUE(column.hoopPoints(5).empty());
}

TEST(ColumnSection, SideCountsRoundLayoutsAndScaling)
{
    Column2D_Data column("KZ");
    column.relayout();
    EXPECT_FALSE(column.setBSideCount(1));
    EXPECT_FALSE(column.setBSideCount(4));
    EXPECT_EQ(column.bars.size(), 12u);
    EXPECT_TRUE(column.setBSideCount(5));
    EXPECT_EQ(column.bars.size(), 14u);
    EXPECT_EQ(column.hoops, (std::vector<std::vector<int32_t>>{{0, 4, 13, 9}}));

    Column2D_Data round("Z");
    round.isCycle = true;
    round.rbCount_Cycle = 8;
    round.rotateCycleStartRb = true;
    round.rbCountEachPosition_Cycle = 3;
    const auto [outer, inner] = round.layoutBars(0.05f, 0.03f);
    ASSERT_EQ(outer.size(), 8u);
    EXPECT_NEAR(std::atan2(outer[0].y, outer[0].x), M_PI / 8, 1e-6);
    ASSERT_EQ(inner.size(), 16u);
    EXPECT_NEAR(std::hypot(inner[0].x, inner[0].y), 0.25 - 0.03, 1e-6);
    EXPECT_NEAR(std::hypot(inner[8].x, inner[8].y), 0.25 - 0.06, 1e-6);

    // A stored ring keeps its cover when it leaves at least 3 cm.
    Column2D_Data kept("Z");
    kept.isCycle = true;
    kept.evenBarLayout = false;
    kept.bars = {{0.3f - 0.045f, 0.0f}};
    kept.relayout();
    EXPECT_NEAR(kept.bars[0].x, 0.3 - 0.045, 1e-6);
    kept.bars = {{0.3f - 0.02f, 0.0f}};
    kept.relayout();
    EXPECT_NEAR(kept.bars[0].x, 0.3 - 0.01 * 0.05 / 0.011, 1e-6);

    Column2D_Data scaled("S");
    scaled.scale(1.0f, 1.00005f);
    EXPECT_TRUE(scaled.bars.empty());
    scaled.scale(2.0f, 0.5f);
    EXPECT_FLOAT_EQ(scaled.size_x, 1.2f);
    EXPECT_FLOAT_EQ(scaled.size_y, 0.3f);
    EXPECT_FLOAT_EQ(scaled.barDrawRadius, 0.005f);
}

TEST(ColumnSection, InnerLayersMoveTowardTheCentre)
{
    Column2D_Data column("KZ");
    column.rbCountEachPosition_BSide = 2;
    const auto [outer, inner] = column.layoutBars(0.05f, 0.03f);
    ASSERT_EQ(inner.size(), outer.size());
    EXPECT_NEAR(inner[0].x, outer[0].x + 0.03f, 1e-6);  // corner: both coordinates
    EXPECT_NEAR(inner[0].y, outer[0].y + 0.03f, 1e-6);
    EXPECT_NEAR(inner[1].x, outer[1].x, 1e-6);  // bottom middle: y only
    EXPECT_NEAR(inner[1].y, outer[1].y + 0.03f, 1e-6);
    EXPECT_NEAR(inner[5].x, outer[5].x - 0.03f, 1e-6);  // right middle: x only
    EXPECT_NEAR(inner[5].y, outer[5].y, 1e-6);

    const auto groups = column.barGroupsForColumn(0.05f, 0.03f, 0.002f, 0.001f);
    ASSERT_EQ(groups.corner.size(), 2u);
    ASSERT_EQ(groups.bSide.size(), 2u);
    ASSERT_EQ(groups.hSide[0].size(), 4u);
    EXPECT_NEAR(groups.bSide[0][0].y, outer[1].y - 0.002f, 1e-6);
    EXPECT_NEAR(groups.hSide[0][0].x, outer[4].x - 0.001f, 1e-6);
    EXPECT_NEAR(groups.hSide[0][1].x, outer[5].x + 0.001f, 1e-6);
}

TEST(ColumnSection, ReinforcementTextAndSameParameters)
{
    Column2D_Data column("KZ");
    column.rebarIntensity_vertical = 4;
    EXPECT_EQ(column.reinforcementText(true), "600*600\n");
    EXPECT_EQ(column.reinforcementText(false), "");
    column.rebarIntensity_vertical = 2;
    column.hoopSpace2 = 0.1004f;  // rounds to the dense spacing
    const std::string s = rebarGradeSymbolScene(2);
    EXPECT_EQ(column.reinforcementText(true),
              "600*600\n4" + s + "22\n" + s + "8@100\n4" + s + "20\n4" + s + "20");

    Column2D_Data other = column;
    other.name = "other";
    other.barDrawRadius = 0.02f;
    other.bars = {{1.0f, 1.0f}};
    EXPECT_TRUE(column.sameParameters(other));
    other.rbRadius_HSide += 5e-4f;
    EXPECT_FALSE(column.sameParameters(other));
}

TEST(ColumnSection, RoundHoopFollowsTheRing)
{
    Column2D_Data column("Z");
    column.isCycle = true;
    column.relayout();
    ASSERT_EQ(column.bars.size(), 12u);
    ASSERT_EQ(column.hoops.size(), 1u);
    const auto shape = column.hoopShape(column.hoopPoints(0), false, 0.0f, 0.004f, 0.0f);
    ASSERT_EQ(shape.size(), 8u);
    const float ring = std::hypot(shape[2].x, shape[2].z);
    for (size_t i = 3; i < 6; ++i) {
        EXPECT_FLOAT_EQ(shape[i].arc, -ring) << i;
        EXPECT_NEAR(std::hypot(shape[i].x, shape[i].z), ring, 0.01) << i;
    }
}
