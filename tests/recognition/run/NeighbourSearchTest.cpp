// What a member rests on: the neighbour searches along a ray and across an edge.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RunFixtures.h"
#include "recognition/SearchResult.h"

using namespace runtest;
using zel::NeighbourHit;
using zel::SearchResult;
using VORN::Vector2;

namespace {

struct Neighbours {
    std::shared_ptr<SearchResult> from = boxResult(zel::kResultBeam, -4, -0.15, 0, 0.15);
    std::vector<std::shared_ptr<SearchResult>> targets;

    std::shared_ptr<SearchResult> add(int32_t kind, double x0, double z0, double x1, double z1)
    {
        targets.push_back(boxResult(kind, x0, z0, x1, z1));
        from->connections.push_back(targets.back());
        return targets.back();
    }
};

}  // namespace

TEST(NeighbourSearch, AlongARay)
{
    const std::vector<int32_t> columnsWallsBeams{1, 2, 3};
    {
        Neighbours n;  // a beam end 0.3 from a 0.5 x 0.5 column
        auto column = n.add(zel::kResultColumn, 0.3, -0.25, 0.8, 0.25);
        const NeighbourHit hit = findNeighbourResultAlongRay(*n.from, columnsWallsBeams, Vector2(0, 0), Vector2(1, 0), false, false);
        EXPECT_EQ(hit.result, column.get());
        EXPECT_NEAR(hit.width, 0.5f, 1e-5f);
    }
    {
        Neighbours n;  // the column is crossed only 0.04 wide: found, nothing recorded, walls not tried
        n.add(zel::kResultColumn, 0.3, -0.25, 0.34, 0.25);
        n.add(zel::kResultWall, 1, -1, 1.2, 1);
        const NeighbourHit hit = findNeighbourResultAlongRay(*n.from, columnsWallsBeams, Vector2(0, 0), Vector2(1, 0), false, false);
        EXPECT_EQ(hit.result, nullptr);
        EXPECT_EQ(hit.width, -1.0f);
    }
    {
        Neighbours n;  // a beam support 1.0 wide along the ray, widest beam 0.6
        auto support = n.add(zel::kResultBeam, 0.3, -2, 1.3, 2);
        EXPECT_EQ(findNeighbourResultAlongRay(*n.from, {3}, Vector2(0, 0), Vector2(1, 0), false, false).result, nullptr);
        const NeighbourHit any = findNeighbourResultAlongRay(*n.from, {3}, Vector2(0, 0), Vector2(1, 0), true, false);
        EXPECT_EQ(any.result, support.get());
        EXPECT_NEAR(any.width, 1.0f, 1e-5f);
    }
    {
        Neighbours n;  // an origin inside the target: no crossing
        n.add(zel::kResultColumn, -0.25, -0.25, 0.25, 0.25);
        EXPECT_EQ(findNeighbourResultAlongRay(*n.from, {1}, Vector2(0, 0), Vector2(1, 0), true, false).result, nullptr);
    }
    {
        Neighbours n;  // a wall's opening: the ray crosses the solid part only
        auto wall = n.add(zel::kResultWall, 0.5, -1, 0.8, 1);
        auto hole = boxResult(zel::kResultHole, 0.6, -0.5, 0.7, 0.5);
        wall->holes.push_back(hole);
        const NeighbourHit hit = findNeighbourResultAlongRay(*n.from, {2}, Vector2(0, 0), Vector2(1, 0), false, false);
        EXPECT_EQ(hit.result, wall.get());
        EXPECT_NEAR(hit.width, 0.1f, 1e-5f);
        hole->hidden = true;
        EXPECT_NEAR(findNeighbourResultAlongRay(*n.from, {2}, Vector2(0, 0), Vector2(1, 0), false, false).width, 0.3f, 1e-5f);
    }
}

// The elongated-column filter: square columns never count, a 0.2 x 0.6 one for the ray only.
TEST(NeighbourSearch, ElongatedColumns)
{
    for (const auto& [w, rayCounts] : {std::pair{0.3, false}, std::pair{0.6, true}}) {
        auto from = boxResult(zel::kResultSlab, 0, 0, 4, 1.6);
        auto column = boxResult(zel::kResultColumn, 4.5, 0, 4.5 + 0.2, w);
        if (w == 0.3)
            column = boxResult(zel::kResultColumn, 4.5, 0.2, 4.8, 0.5);
        from->connections.push_back(column);
        const NeighbourHit ray = findNeighbourResultAlongRay(*from, {1}, Vector2(4, 0.3f), Vector2(1, 0), false, true);
        EXPECT_EQ(ray.result != nullptr, rayCounts) << w;
        const NeighbourHit edge =
            findNeighbourResultAlongEdge(*from, {1}, Vector2(4, 0), Vector2(4, 1.6f), Vector2(1, 0), true);
        EXPECT_EQ(edge.result, nullptr) << w;
        EXPECT_NE(findNeighbourResultAlongRay(*from, {1}, Vector2(4, 0.3f), Vector2(1, 0), false, false).result, nullptr);
    }
}

TEST(NeighbourSearch, AcrossAnEdge)
{
    {
        // Ten samples cross a 0.2 wall, six a 0.3 wall: the first wins with 0.2.
        auto from = boxResult(zel::kResultSlab, 0, 0, 4, 1.6);
        auto a = boxResult(zel::kResultWall, 4.5, 0, 4.7, 1.0);
        auto b = boxResult(zel::kResultWall, 4.5, 1.0, 4.8, 1.6);
        from->connections = {b, a};
        const NeighbourHit hit = findNeighbourResultAlongEdge(*from, {2}, Vector2(4, 0), Vector2(4, 1.6f), Vector2(1, 0), false);
        EXPECT_EQ(hit.result, a.get());
        EXPECT_NEAR(hit.width, 0.2f, 1e-5f);
        // An edge shorter than 0.016 gives nothing.
        const NeighbourHit none = findNeighbourResultAlongEdge(*from, {2}, Vector2(4, 0), Vector2(4, 0.015f), Vector2(1, 0), false);
        EXPECT_EQ(none.result, nullptr);
        EXPECT_EQ(none.width, -1.0f);
    }
    {
        // Kinds [1, 2]: the last sample crosses no column, so the walls are searched too and
        // both compete: twelve column samples beat four wall samples.
        auto from = boxResult(zel::kResultSlab, 0, 0, 4, 1.6);
        auto column = boxResult(zel::kResultColumn, 4.5, 0, 4.9, 1.2);
        auto wall = boxResult(zel::kResultWall, 4.5, 1.2, 4.7, 1.6);
        from->connections = {column, wall};
        const NeighbourHit hit = findNeighbourResultAlongEdge(*from, {1, 2}, Vector2(4, 0), Vector2(4, 1.6f), Vector2(1, 0), false);
        EXPECT_EQ(hit.result, column.get());
        EXPECT_NEAR(hit.width, 0.4f, 1e-5f);
        // Only the walls asked for: the wall.
        EXPECT_EQ(findNeighbourResultAlongEdge(*from, {2}, Vector2(4, 0), Vector2(4, 1.6f), Vector2(1, 0), false).result,
                  wall.get());
    }
}
