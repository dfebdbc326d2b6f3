// Clean-up of open lines for production exports: straight-through vertices and jogs.
#include <gtest/gtest.h>

#include "LineHelpers.h"
#include "geometry/SingleLine.h"

namespace zel {
namespace {

using VORN::Vector3;
using test::fromPoints;
using test::positions;

void expectPoints(const SingleLine& line, const std::vector<Vector3>& expected)
{
    ASSERT_EQ(line.vertices.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(line.vertices[i].position().distance(expected[i]), 0.0f, 1e-4f) << i;
}

TEST(SingleLineCleanup, RemoveStraightVertices)
{
    SingleLine a = fromPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    a.removeStraightVertices();
    expectPoints(a, {{0, 0, 0}, {2, 0, 0}});
    SingleLine b = fromPoints({{0, 0, 0}, {0, 0, 0}, {2, 0, 0}});
    b.removeStraightVertices();
    EXPECT_EQ(b.vertices.size(), 2u);
    SingleLine closed = fromPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, true);
    closed.removeStraightVertices();
    EXPECT_EQ(closed.vertices.size(), 3u);
    SingleLine one = fromPoints({{3, 0, 0}});
    one.removeStraightVertices();
    EXPECT_TRUE(one.vertices.empty());
    // an arc on either side keeps the vertex
    SingleLine arc = fromPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    arc.vertices[2].arcValue = 3;
    arc.removeStraightVertices();
    EXPECT_EQ(arc.vertices.size(), 3u);
}

TEST(SingleLineCleanup, CrankBecomesOneRunOfTheSameLength)
{
    SingleLine line = fromPoints({{0, 0, 0}, {10, 0, 0}, {10.5f, 0, 0.5f}, {20, 0, 0.5f}});
    const float before = line.getLength();
    line.straightenJogs();
    expectPoints(line, {{0, 0, 0}, {10, 0, 0}, {10.7071f, 0, 0}, {20.2071f, 0, 0}});
    EXPECT_NEAR(line.getLength(), before, 1e-4f);
}

TEST(SingleLineCleanup, JogBeforeTheLongestRunMovesTheStart)
{
    // the reference run is the last edge; the jog lies before it
    SingleLine line = fromPoints({{0, 0, 1}, {5, 0, 1}, {6, 0, 0}, {30, 0, 0}});
    const float before = line.getLength();
    line.straightenJogs();
    EXPECT_NEAR(line.getLength(), before, 1e-3f);
    for (const auto& v : line.vertices)
        EXPECT_NEAR(v.z, 0.0f, 1e-5f);
    EXPECT_NEAR(line.vertices.back().x, 30.0f, 1e-5f);
}

TEST(SingleLineCleanup, JogsOnBothSidesOfTheLongestRunAreStraightened)
{
    // the jog before the reference run has two edges; removing its middle vertex shifts the
    // reference run's index, and the forward pass must still start at that run
    SingleLine line = fromPoints({{0, 0, 1}, {5, 0, 1}, {5.2f, 0, 0.3f}, {6, 0, 0}, {30, 0, 0}, {31, 0, 1}, {40, 0, 1}});
    const float before = line.getLength();
    line.straightenJogs();
    EXPECT_NEAR(line.getLength(), before, 1e-3f);
    for (const auto& v : line.vertices)
        EXPECT_NEAR(v.z, 0.0f, 1e-5f) << v.x;
}

TEST(SingleLineCleanup, LShapesAndBendsStay)
{
    SingleLine l = fromPoints({{0, 0, 0}, {10, 0, 0}, {10, 0, 4}});
    l.straightenJogs();
    expectPoints(l, {{0, 0, 0}, {10, 0, 0}, {10, 0, 4}});

    SingleLine bend = fromPoints({{0, 0, 0}, {10, 0, 0}, {10.5f, 0, 0.5f}, {20, 0, 0.5f}});
    bend.vertices[2].arcValue = 0.7f;
    bend.straightenJogs();
    EXPECT_NEAR(bend.vertices[3].z, 0.5f, 1e-6f);

    SingleLine closed = fromPoints({{0, 0, 0}, {10, 0, 0}, {10.5f, 0, 0.5f}, {20, 0, 0.5f}}, true);
    closed.straightenJogs();
    EXPECT_NEAR(closed.vertices[3].z, 0.5f, 1e-6f);
}

}  // namespace
}  // namespace zel
