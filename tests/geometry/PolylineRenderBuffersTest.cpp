// Render buffers of MultiLines and sweep frames along paths.
#include <gtest/gtest.h>

#include <cmath>

#include "LineHelpers.h"
#include "geometry/MultiLine.h"
#include "geometry/PolylineRenderBuffers.h"
#include "geometry/SweepFrames.h"

namespace zel {
namespace {

using VORN::Matrix3;
using VORN::Vector3;
using test::rectangle;

// Copies into a std::vector so that EXPECT_EQ can compare the indices with a literal list and
// print both on failure.
std::vector<int32_t> toVector(const VORN::FastArray<int32_t>& a)
{
    return std::vector<int32_t>(a.begin(), a.end());
}

TEST(PolylineRenderBuffers, ClosedSquareLines)
{
    MultiLine shape;
    shape.addLine(rectangle(0, 0, 1, 1));
    const VORN::Aabb box = buildLineBuffers(shape);
    // Both buffers are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(shape.buffers().linePoints && shape.buffers().lineIndices);
    EXPECT_EQ(shape.buffers().linePoints->size(), 4u);
    // Two indices per edge. The closing edge 3-0 comes first, so the order matters as well as the
    // set of pairs.
    EXPECT_EQ(toVector(*shape.buffers().lineIndices), (std::vector<int32_t>{3, 0, 0, 1, 1, 2, 2, 3}));
    ASSERT_EQ(shape.buffers().lineStarts.size(), 1u);
    EXPECT_EQ(shape.buffers().lineStarts[0], (MultiLine::LineStart{0, 256}));
    EXPECT_EQ(shape.buffers().lineIndexStarts[0], 0);
    EXPECT_EQ(box.getCenter(), Vector3(0.5f, 0, 0.5f));
    EXPECT_EQ(box.getHalfSize(), Vector3(0.5f, 0, 0.5f));
}

TEST(PolylineRenderBuffers, DisplayCodes)
{
    EXPECT_EQ(lineDisplayCode(0x100 | 0x800), 259);
    // 0x1400 is 0x1000 and 0x400 together: 260 for 0x1000 alone, and two more with 0x400.
    EXPECT_EQ(lineDisplayCode(0x1400), 262);
    EXPECT_EQ(lineDisplayCode(0x005), 5);
    EXPECT_EQ(lineDisplayCode(0x100), 256);
    EXPECT_EQ(lineDisplayCode(0x1000), 260);
}

TEST(PolylineRenderBuffers, OpenLinesHaveNoClosingPairAndNoFill)
{
    MultiLine shape;
    shape.addPoint({0, 0, 0});
    shape.addPoint({1, 0, 0});
    shape.addPoint({1, 0, 1});
    buildFillBuffers(shape);
    // buildFillBuffers is the only build call here, so it has to bring the line buffers up to date
    // too. Three open points give two pairs.
    EXPECT_EQ(toVector(*shape.buffers().lineIndices), (std::vector<int32_t>{0, 1, 1, 2}));
    EXPECT_TRUE(shape.buffers().fillIndices->empty());
    EXPECT_EQ(shape.fillArea, 0.0f);
    // The normal has its one entry even when there is nothing to fill.
    EXPECT_EQ(shape.buffers().fillNormal->size(), 1u);
}

TEST(PolylineRenderBuffers, EmptyShapeHasNegativeBox)
{
    MultiLine shape;
    const VORN::Aabb box = buildLineBuffers(shape);
    EXPECT_EQ(box.getCenter(), Vector3::ZERO);
    // A half size of -FLT_MAX keeps "no points" apart from a single point, whose half size would
    // be zero.
    EXPECT_EQ(box.getHalfSize().x, -FLT_MAX);
}

TEST(PolylineRenderBuffers, FillOfSquareWithHoleCoversTheRing)
{
    MultiLine shape;
    shape.addLine(rectangle(0, 0, 3, 3));
    shape.addLine(rectangle(1, 1, 1, 1));
    buildFillBuffers(shape);
    // The outer 3 x 3 square less the 1 x 1 hole: 9 - 1 = 8.
    EXPECT_NEAR(shape.fillArea, 8.0f, 1e-5f);
    EXPECT_EQ(shape.buffers().fillPoints->size(), 8u);
    EXPECT_EQ(shape.buffers().fillIndices->size(), shape.buffers().fillAttributes->size());
    EXPECT_EQ(shape.buffers().fillIndices->size() % 3, 0u);
    const Vector3 n = (*shape.buffers().fillNormal)[0];
    // Only the axis is fixed; the normal may point up or down.
    EXPECT_NEAR(std::fabs(n.y), 1.0f, 1e-6f);
    // arcs are filled along their tessellation
    MultiLine round;
    SingleLine line = rectangle(0, 0, 2, 2);
    for (auto& v : line.vertices)
        v.arcValue = -1;
    round.addLine(line);
    buildFillBuffers(round);
    // A circle of radius 1 has area 3.142, its 24-sided polygon 3.106. The tolerance is far below
    // that gap, so fill and getArea must follow the same chords.
    EXPECT_NEAR(round.fillArea, round.lines[0].getArea(), 1e-4f);
    // Radius 1 on an edge of length 2 is a half circle, 12 of 24 segments, so four edges give 48
    // points.
    EXPECT_EQ(round.buffers().linePoints->size(), 48u);
}

TEST(PolylineRenderBuffers, LinesFromPickedIndices)
{
    MultiLine shape;
    shape.editBuffers().lineIndexStarts = {0, 8, 20};
    EXPECT_EQ(linesFromPickedIndices(shape, {9, 10, 25}, true), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(linesFromPickedIndices(shape, {3}, true), (std::vector<int32_t>{0}));
    // With false the empty pick list means all lines; with true, as below, it means none.
    EXPECT_EQ(linesFromPickedIndices(shape, {}, false), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(linesFromPickedIndices(shape, {}, true).empty());
    EXPECT_EQ(linesFromPickedIndices(shape, {2, 3, 8, 9, 21}, true), (std::vector<int32_t>{0, 1, 2}));
}

TEST(PolylineRenderBuffers, AabbOfPoints)
{
    EXPECT_TRUE(aabbOfPoints({}).isNull());
    const VORN::Aabb box = aabbOfPoints({{1, 2, 3}, {-1, 0, 5}});
    EXPECT_EQ(box.getMinimum(), Vector3(-1, 0, 3));
    EXPECT_EQ(box.getMaximum(), Vector3(1, 2, 5));
}

void expectSweepVectorNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.distance(b), 0.0f, 1e-5f) << a.x << "," << a.y << "," << a.z;
}

TEST(SweepFrames, StraightPathGivesEqualFrames)
{
    std::vector<Matrix3> frames;
    const auto [ok, folded] = computeSweepFrames({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false, frames);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(folded);
    ASSERT_EQ(frames.size(), 3u);
    for (const Matrix3& f : frames) {
        // A frame turns its local Z axis onto the path direction.
        expectSweepVectorNear(f * Vector3::UNIT_Z, Vector3::UNIT_X);
        EXPECT_NEAR(f.Determinant(), 1.0f, 1e-5f);
    }
}

TEST(SweepFrames, CornerIsTurnedHalfwayAndStretchedForTheMitre)
{
    std::vector<Matrix3> frames;
    const auto [ok, folded] = computeSweepFrames({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, false, frames);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(folded);
    const float h = std::sqrt(0.5f);
    expectSweepVectorNear(frames[1] * Vector3::UNIT_Z, Vector3(h, 0, h));
    // The stretch for a right-angle corner is 1 / cos 45° = 1.4142, and it alone moves the
    // determinant away from 1.
    EXPECT_NEAR(frames[1].Determinant(), 1.4142f, 1e-4f);
    // across the corner (in plane, perpendicular to the bisector) the section is 1.4142 wide
    const Vector3 across(-h, 0, h);
    const Matrix3 inv = frames[1].Inverse();
    EXPECT_NEAR((frames[1] * (inv * across)).length(), 1.0f, 1e-5f);
    // A section vector of length 0.7071 already reaches one unit across the corner, so the stretch
    // lies in this direction.
    EXPECT_NEAR((inv * across).length(), 1.0f / 1.4142f, 1e-4f);
    // the ends follow their pieces
    expectSweepVectorNear(frames[0] * Vector3::UNIT_Z, Vector3::UNIT_X);
    expectSweepVectorNear(frames[2] * Vector3::UNIT_Z, Vector3::UNIT_Z);
}

TEST(SweepFrames, FoldedPathsAndShortPaths)
{
    std::vector<Matrix3> frames;
    // The path runs out along X and comes almost straight back, which sets the second result,
    // folded.
    EXPECT_TRUE(computeSweepFrames({{0, 0, 0}, {1, 0, 0}, {0, 0, 0.0001f}}, false, frames).second);
    EXPECT_FALSE(computeSweepFrames({{0, 0, 0}}, false, frames).first);
    // One point is too short to succeed but still yields a frame, and frames left from the call
    // before do not pile up.
    EXPECT_EQ(frames.size(), 1u);
    // a closed square: every corner gets a mitre frame; scales multiply them
    const std::vector<Vector3> square{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    // A uniform scale of 2 multiplies the determinant by 2 * 2 * 2 = 8, on top of the mitre's
    // 1.4142.
    const std::vector<float> scales{2, 2, 2, 2};
    const auto [ok, folded] = computeSweepFrames(square, true, frames, &scales);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(folded);
    for (const Matrix3& f : frames)
        EXPECT_NEAR(f.Determinant(), 8 * 1.4142f, 1e-3f);
}

}  // namespace
}  // namespace zel
