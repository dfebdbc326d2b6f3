// Bar shapes sketched into schedule cells: plane, leg lengths, closing, rings, markers and arcs
// tangent to their legs.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/RebarSketchLines.h"
#include "rebar/RebarData.h"

using namespace zel;
using VORN::Vector3;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Each pair is a vertex and the signed radius of the edge that ends at it, 0 for a straight edge.
// On a closed line the first vertex's value belongs to the closing edge. The bar's whole shape is
// replaced, so a bar ends up with exactly one line.
void setShape(RebarData& bar, std::initializer_list<std::pair<Vector3, float>> vertices, bool closed = false)
{
    MultiLine shape;
    SingleLine line;
    for (const auto& [p, arc] : vertices)
        line.addPoint(p, arc);
    // Set before the push, since push_back stores a copy and a later change to line would not
    // reach the shape.
    line.closed = closed;
    shape.lines.push_back(line);
    bar.getShape() = shape;
}

// Left 0, top 1, right 3, bottom 0: a cell three times as wide as high, with its centre at (1.5,
// 0.5).
const SketchBox kCell{0, 1, 3, 0};

}  // namespace

TEST(RebarSketchLines, StraightBarIsHorizontalAndCentred)
{
    RebarData bar;
    // The bar runs along z, so a sketch that merely dropped z would shrink it to a point.
    setShape(bar, {{{0, 0, 0}, 0}, {{0, 0, 2}, 0}});
    std::vector<Vector3> markers;
    // Starts at a value no radius can have, so the final check shows that the call writes 0 when
    // there is no ring.
    float ring = -1;
    const auto lines = buildRebarSketchLines(&bar, 0, kCell, markers, false, ring, false);
    ASSERT_EQ(lines.size(), 1u);
    const auto& v = lines[0]->vertices;
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0].y, 0.5f, 1e-5f);
    EXPECT_NEAR(v[1].y, 0.5f, 1e-5f);
    EXPECT_NEAR((v[0].x + v[1].x) / 2, 1.5f, 1e-5f);
    // An edge's length is kept on the vertex that ends it, in the bar's own units and not at
    // sketch scale.
    EXPECT_NEAR(v[1].edgeValue, 2.0f, 1e-5f);
    EXPECT_EQ(ring, 0);
}

TEST(RebarSketchLines, LBarLongLegHorizontalShortLegUp)
{
    RebarData bar;
    setShape(bar, {{{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{1, 0.3f, 0}, 0}});
    std::vector<Vector3> markers;
    float ring = 0;
    const auto lines = buildRebarSketchLines(&bar, 0, kCell, markers, false, ring, false);
    ASSERT_EQ(lines.size(), 1u);
    const auto& v = lines[0]->vertices;
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0].y, v[1].y, 1e-5f);
    // Without this, a long leg collapsed to a point would still pass the equal-height check.
    EXPECT_GT(std::abs(v[1].x - v[0].x), 0.1f);
    EXPECT_NEAR(v[1].x, v[2].x, 1e-5f);
    EXPECT_GT(v[2].y, v[1].y);
    EXPECT_NEAR(v[1].edgeValue, 1.0f, 1e-5f);
    EXPECT_NEAR(v[2].edgeValue, 0.3f, 1e-5f);
    for (const auto& p : v) {
        EXPECT_GE(p.x, kCell.left - 1e-5f);
        EXPECT_LE(p.x, kCell.right + 1e-5f);
        EXPECT_GE(p.y, kCell.bottom - 1e-5f);
        EXPECT_LE(p.y, kCell.top + 1e-5f);
        EXPECT_EQ(p.z, 0);
    }
}

TEST(RebarSketchLines, BendsScaledToTheLimitAndTangentAfterRefit)
{
    // L-bar with a 90 degree bend of radius 0.05: scaled by 0.4 at most.
    const float r = 0.05f;
    RebarData bar;
    bar.assignRadius(0.006f);
    // The bend runs from (0.95, 0) to (1, 0.05). Its negative value makes it bulge to the right of
    // that direction, towards the corner at (1, 0).
    setShape(bar, {{{0, 0, 0}, 0}, {{1 - r, 0, 0}, 0}, {{1, r, 0}, -r}, {{1, 0.5f, 0}, 0}});
    std::vector<Vector3> markers;
    float ring = 0;
    // The box is ten times the usual cell, so the limit on the bend and not the room available
    // sets its size: 0.4 * 0.05 = 0.02.
    const auto lines = buildRebarSketchLines(&bar, 0, SketchBox{0, 10, 30, 0}, markers, false, ring, false);
    ASSERT_EQ(lines.size(), 1u);
    const auto& v = lines[0]->vertices;
    ASSERT_EQ(v.size(), 4u);
    // The arc's length is a quarter circle's.
    EXPECT_NEAR(v[2].edgeValue, kPi * r / 2, 1e-5f);
    EXPECT_NEAR(std::abs(v[2].arcValue), 0.4f * r, 1e-4f);
    // Tangent to both legs: its centre lies |arc| from each leg's line, on the corner side.
    const Vector3 s = v[1].position(), p = v[2].position();
    const float R = std::abs(v[2].arcValue);
    const Vector3 chord = p - s;
    const float c = chord.length() / 2;
    const Vector3 left(-chord.y, chord.x, 0);
    // Distance from the chord's middle to the centre, by Pythagoras. For a quarter circle R * R
    // and 2 * c * c are equal, so h equals c. The clamp keeps rounding from putting a negative
    // number under the root.
    const float h = std::sqrt(std::max(R * R - c * c, 0.0f));
    const Vector3 mid = (s + p) * 0.5f;
    // Positive values bulge left, so the centre lies right of the chord; negative the other way.
    const Vector3 centre = mid + left.normalisedCopy() * (v[2].arcValue > 0 ? -h : h);
    EXPECT_NEAR(std::abs(centre.y - v[0].y), R, 1e-4f);
    EXPECT_NEAR(std::abs(centre.x - v[3].x), R, 1e-4f);
}

TEST(RebarSketchLines, OuterLengthsOfALegBetweenTwoBends)
{
    const float r = 0.05f, barRadius = 0.006f;
    RebarData bar;
    bar.assignRadius(barRadius);
    setShape(bar, {{{0, 0.3f, 0}, 0},
                   {{0, r, 0}, 0},
                   {{r, 0, 0}, r},
                   {{1 - r, 0, 0}, 0},
                   {{1, r, 0}, r},
                   {{1, 0.3f, 0}, 0}});
    std::vector<Vector3> markers;
    float ring = 0;
    const auto lines = buildRebarSketchLines(&bar, 0, kCell, markers, true, ring, false);
    ASSERT_EQ(lines.size(), 1u);
    const auto& v = lines[0]->vertices;
    ASSERT_EQ(v.size(), 6u);
    // The straight part is 0.9, and each bend adds its radius plus the bar's: 0.9 + 2 * 0.056 =
    // 1.012.
    EXPECT_NEAR(v[3].edgeValue, 1 - 2 * r + 2 * (r + barRadius), 1e-5f);
    // With outer lengths the legs already reach over the bends, so the bends themselves carry 0.
    EXPECT_EQ(v[2].edgeValue, 0);
    EXPECT_EQ(v[4].edgeValue, 0);
    // An end leg meets only one bend: 0.25 + 0.056 = 0.306.
    EXPECT_NEAR(v[1].edgeValue, 0.3f - r + r + barRadius, 1e-5f);
}

TEST(RebarSketchLines, ClosedStirrupRingAndEdgeCases)
{
    // Ends 0.01 apart: one closed line without the repeated end.
    RebarData stirrup;
    // The shape is passed as open, so the closing must come from the small gap between its ends.
    // Five points go in and four remain.
    setShape(stirrup, {{{0, 0, 0}, 0}, {{0.3f, 0, 0}, 0}, {{0.3f, 0.5f, 0}, 0}, {{0, 0.5f, 0}, 0}, {{0, 0.01f, 0}, 0}});
    std::vector<Vector3> markers{{0.1f, 0, 0}};
    float ring = 0;
    const auto closed = buildRebarSketchLines(&stirrup, 0, kCell, markers, false, ring, false);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_TRUE(closed[0]->closed);
    EXPECT_EQ(closed[0]->vertices.size(), 4u);
    EXPECT_TRUE(markers.empty());  // one marker point is no marker list

    // A ring of two half circles: its radius is reported.
    RebarData hoop;
    // Two vertices are enough: the second one's value bends the edge between them, the first one's
    // the edge back.
    setShape(hoop, {{{-0.5f, 0, 0}, 0.5f}, {{0.5f, 0, 0}, 0.5f}}, true);
    const auto ringLines = buildRebarSketchLines(&hoop, 0, kCell, markers, false, ring, false);
    ASSERT_EQ(ringLines.size(), 1u);
    EXPECT_NEAR(ring, 0.5f, 1e-6f);
    EXPECT_NEAR(ringLines[0]->vertices[1].edgeValue, kPi * 0.5f, 1e-5f);

    RebarData empty;
    EXPECT_TRUE(buildRebarSketchLines(&empty, 0, kCell, markers, false, ring, false).empty());
    EXPECT_TRUE(buildRebarSketchLines(nullptr, 0, kCell, markers, false, ring, false).empty());
    // The stirrup has a single line, at index 0, so index 3 finds nothing and gives an empty
    // result, as do an empty bar and a null one.
    EXPECT_TRUE(buildRebarSketchLines(&stirrup, 3, kCell, markers, false, ring, false).empty());
    EXPECT_EQ(makeRebarSketchGeometry(&stirrup, kCell, false, ring).size(), 1u);
}
