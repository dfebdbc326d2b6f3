/*
 * Checks how Column2D_Data::recognise turns a drawn section, given as an outline, bar circles and
 * hoop lines, into sizes, bar counts, layers and hoops. The helpers build details from known
 * geometry, partly away from the origin, and the tests compare the recognised values with the
 * numbers put in. The outline decides whether a section counts as round, independently of how the
 * bars are arranged. Refused input is covered too, including what a refusal leaves in the record.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/Column2D_Data.h"

using namespace zel;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A bar circle as a closed line through its four quadrant points, in the drawing's XZ plane.
SingleLine circle(double x, double z, double r = 0.0125)
{
    SingleLine line;
    line.addPoint(VORN::Vector3(static_cast<float>(x + r), 0, static_cast<float>(z)), 0);
    line.addPoint(VORN::Vector3(static_cast<float>(x), 0, static_cast<float>(z + r)), 0);
    line.addPoint(VORN::Vector3(static_cast<float>(x - r), 0, static_cast<float>(z)), 0);
    line.addPoint(VORN::Vector3(static_cast<float>(x), 0, static_cast<float>(z - r)), 0);
    line.closed = true;
    return line;
}

SingleLine polyline(std::initializer_list<std::pair<double, double>> points, bool closed)
{
    SingleLine line;
    for (const auto& [x, z] : points)
        line.addPoint(VORN::Vector3(static_cast<float>(x), 0, static_cast<float>(z)), 0);
    line.closed = closed;
    return line;
}

// A 0.6 x 0.6 section centred on (cx, cz) with 4 x 4 bars on the border of a grid.
Column2D_Data::Detail rectangularDetail(double cx, double cz, bool stacked)
{
    Column2D_Data::Detail detail;
    detail.outline = {{float(cx - 0.3), 0, float(cz - 0.3)}, {float(cx + 0.3), 0, float(cz - 0.3)},
                      {float(cx + 0.3), 0, float(cz + 0.3)}, {float(cx - 0.3), 0, float(cz + 0.3)}};
    const double g = 0.25;
    // Four positions at an equal pitch of about 0.167, from -0.25 to 0.25, which leaves 0.05 to
    // the outline on each side.
    const double steps[4] = {-g, -g / 3, g / 3, g};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const bool rowEdge = i == 0 || i == 3;
            const bool columnEdge = j == 0 || j == 3;
            // Drops the four inner grid points, so 12 of the 16 positions get a bar.
            if (!rowEdge && !columnEdge)
                continue;
            detail.barCircles.push_back(circle(cx + steps[j], cz + steps[i]));
            // Corners stay single, so eight extra circles are added. Their offset of 0.04 is well
            // below the pitch of 0.167, and they have to be taken as a second layer, not as
            // further rows or columns.
            if (stacked && !(rowEdge && columnEdge)) {
                // A second bar inward of every side position.
                const double dx = rowEdge ? 0.0 : (steps[j] < 0 ? 0.04 : -0.04);
                const double dz = rowEdge ? (steps[i] < 0 ? 0.04 : -0.04) : 0.0;
                detail.barCircles.push_back(circle(cx + steps[j] + dx, cz + steps[i] + dz));
            }
        }
    }
    // A closed hoop around the corner bars and a tie drawn as two points across the middle.
    detail.hoopLines.push_back(polyline({{cx - 0.27, cz - 0.27}, {cx + 0.27, cz - 0.27}, {cx + 0.27, cz + 0.27},
                                         {cx - 0.27, cz + 0.27}},
                                        true));
    // The tie runs through the second column and ends 0.01 beyond its outer bars.
    detail.hoopLines.push_back(polyline({{cx - g / 3, cz - 0.26}, {cx - g / 3, cz + 0.26}}, false));
    return detail;
}

Column2D_Data::Detail roundDetail(int inner)
{
    Column2D_Data::Detail detail;
    for (int i = 0; i < 24; ++i) {
        const double a = 2 * kPi * i / 24;
        detail.outline.push_back({float(5 + 0.3 * std::cos(a)), 0, float(2 + 0.3 * std::sin(a))});
    }
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * kPi * i / 12;
        detail.barCircles.push_back(circle(5 + 0.25 * std::cos(a), 2 + 0.25 * std::sin(a)));
    }
    for (int i = 0; i < inner; ++i) {
        // Always divided by 6, so five inner bars leave a gap in the ring instead of spreading out
        // evenly.
        const double a = 2 * kPi * i / 6;
        detail.barCircles.push_back(circle(5 + 0.18 * std::cos(a), 2 + 0.18 * std::sin(a)));
    }
    return detail;
}

}  // namespace

TEST(ColumnRecognition, RectangleOf4By4Bars)
{
    Column2D_Data column("KZ1");
    ASSERT_TRUE(column.recognise(rectangularDetail(10.0, 5.0, false)));
    EXPECT_FALSE(column.isCycle);
    EXPECT_NEAR(column.size_x, 0.6f, 1e-5);
    EXPECT_NEAR(column.size_y, 0.6f, 1e-5);
    EXPECT_NEAR(column.barDrawRadius, 0.0125f, 1e-5);
    EXPECT_EQ(column.rbCount_BSide, 4);
    EXPECT_EQ(column.rbCount_HSide, 4);
    EXPECT_EQ(column.rbCountEachPosition_Conner, 1);
    EXPECT_EQ(column.rbCountEachPosition_BSide, 1);
    EXPECT_EQ(column.rbCountEachPosition_HSide, 1);
    // Bars are numbered row by row: 0 to 3 in the first row, 4 and 5, then 6 and 7 at the sides,
    // and 8 to 11 in the last. The corners in hoop order are thus 0, 3, 11, 8, and the tie in the
    // second column joins 1 and 9.
    EXPECT_EQ(column.bars.size(), 12u);
    // The outer hoop and the tie, numbered in the regular layout's order.
    EXPECT_EQ(column.hoops, (std::vector<std::vector<int32_t>>{{0, 3, 11, 8}, {1, 9}}));
}

TEST(ColumnRecognition, StackedSideBarsGiveTwoLayers)
{
    Column2D_Data column("KZ2");
    ASSERT_TRUE(column.recognise(rectangularDetail(0.0, 0.0, true)));
    EXPECT_EQ(column.rbCount_BSide, 4);
    EXPECT_EQ(column.rbCount_HSide, 4);
    EXPECT_EQ(column.rbCountEachPosition_Conner, 1);
    EXPECT_EQ(column.rbCountEachPosition_BSide, 2);
    EXPECT_EQ(column.rbCountEachPosition_HSide, 2);
}

TEST(ColumnRecognition, RoundSectionWithAnInnerRing)
{
    Column2D_Data column("Z1");
    ASSERT_TRUE(column.recognise(roundDetail(6)));
    EXPECT_TRUE(column.isCycle);
    EXPECT_EQ(column.rbCount_Cycle, 12);
    EXPECT_EQ(column.rbCountEachPosition_Cycle, 2);

    // With one inner bar missing the ring no longer counts as a second layer, but the section is
    // still recognised with its 12 outer bars.
    Column2D_Data fewer("Z2");
    ASSERT_TRUE(fewer.recognise(roundDetail(5)));
    EXPECT_EQ(fewer.rbCount_Cycle, 12);
    EXPECT_EQ(fewer.rbCountEachPosition_Cycle, 1);
}

TEST(ColumnRecognition, RefusedDetails)
{
    // Four circles: only the size is taken.
    Column2D_Data column("KZ");
    column.bars = {{0.1f, 0.1f}};
    column.hoops = {{0}};
    Column2D_Data::Detail four = rectangularDetail(0.0, 0.0, false);
    four.barCircles.resize(4);
    EXPECT_FALSE(column.recognise(four));
    // A refusal at this point leaves the earlier bars in place but has already cleared the hoops,
    // so the record is not unchanged.
    EXPECT_EQ(column.bars.size(), 1u);
    EXPECT_TRUE(column.hoops.empty());

    // All circles in one column: no column step at any threshold; refused, not divided by zero.
    Column2D_Data::Detail line = rectangularDetail(0.0, 0.0, false);
    line.barCircles.clear();
    // Eight circles share x = 0.1 and differ only in z, so the spacing between columns is zero.
    for (int i = 0; i < 8; ++i)
        line.barCircles.push_back(circle(0.1, -0.25 + 0.07 * i));
    Column2D_Data single("KZ");
    EXPECT_FALSE(single.recognise(line));
}

TEST(ColumnRecognition, RoundTestOfOutlines)
{
    // A 24-point outline whose edges deviate by up to 0.1274 is round; with 25 points it is not.
    auto wobbly = [](int n, double deviation) {
        Column2D_Data::Detail detail = roundDetail(0);
        detail.outline.clear();
        for (int i = 0; i < n; ++i) {
            const double a = 2 * kPi * i / n;
            // Odd points lie at 0.3045 and even ones at 0.3. With 25 points the last and the first
            // are both even, so two neighbours share the plain radius.
            const double r = 0.3 * (1 + ((i % 2) ? deviation : 0.0));
            detail.outline.push_back({float(5 + r * std::cos(a)), 0, float(2 + r * std::sin(a))});
        }
        return detail;
    };
    Column2D_Data a("a"), b("b"), c("c");
    ASSERT_TRUE(a.recognise(wobbly(24, 0.015)));
    EXPECT_TRUE(a.isCycle);
    ASSERT_TRUE(b.recognise(wobbly(25, 0.015)));
    // Failing the round test is no refusal: the section is still recognised, just not as a round
    // one.
    EXPECT_FALSE(b.isCycle);
    Column2D_Data::Detail twelve = roundDetail(0);
    // Keeps the first half of the circle. The points still lie exactly on it, yet twelve of them
    // along a half circle do not make a round outline.
    twelve.outline.resize(12);
    ASSERT_TRUE(c.recognise(twelve));
    EXPECT_FALSE(c.isCycle);
}
