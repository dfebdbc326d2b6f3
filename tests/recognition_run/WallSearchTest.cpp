// The wall search of one region.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RunFixtures.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

using namespace runtest;
using zel::BPCSearch;

namespace {

struct WallRun {
    BPCSearch::ResultList cast, precast;
};

// Columns first (as the column stage leaves them), then the walls of one region around it all.
WallRun searchWalls(PlanDrawing& d)
{
    BPCSearch search(nullptr, &d.drawing);
    search.prepareLineSets();
    const BPCSearch::Region region(-5, 20, 20, -5);
    search.searchColumnsInRegion(nullptr, region, search.list(1));
    WallRun run;
    search.searchWallsInRegion(nullptr, region, run.cast, run.precast);
    return run;
}

}  // namespace

// A wall between two columns ends at their outlines and takes its centre line; the walk jumps
// over the columns instead of taking their faces.
TEST(WallSearch, WallBetweenColumns)
{
    PlanDrawing d;
    d.rect(kColumns, 0, 0, 0.5, 0.5);
    d.rect(kColumns, 4.5, 0, 5, 0.5);
    d.line(kWalls, 0.5, 0.15, 4.5, 0.15);
    d.line(kWalls, 0.5, 0.35, 4.5, 0.35);
    const WallRun run = searchWalls(d);
    ASSERT_EQ(run.cast.size(), 1u);
    EXPECT_EQ(run.cast[0]->kind, zel::kResultWall);
    EXPECT_NEAR(outlineArea(run.cast[0]->recognisedOutline), 0.8, 1e-4);
    EXPECT_EQ(run.cast[0]->centreLine.size(), 2u);
    EXPECT_TRUE(run.precast.empty());
}

// Precast rectangles in a row become one wall whose joints are its split lines.
TEST(WallSearch, PrecastRectanglesJoin)
{
    for (int count : {2, 3}) {
        PlanDrawing d;
        for (int i = 0; i < count; ++i)
            d.rect(kPrecastWalls, 3.0 * i, 0, 3.0 * (i + 1), 0.2);
        const WallRun run = searchWalls(d);
        ASSERT_EQ(run.precast.size(), 1u) << count;
        const auto& wall = *run.precast[0];
        EXPECT_EQ(wall.kind, zel::kResultPrecastWall);
        EXPECT_EQ(wall.recognisedOutline.size(), 4u);
        EXPECT_NEAR(outlineArea(wall.recognisedOutline), 0.6 * count, 1e-4);
        ASSERT_EQ(wall.splitLines.size(), size_t(2 * (count - 1)));
        for (int k = 0; k < count - 1; ++k) {
            const auto& a = wall.splitLines[size_t(2 * k)];
            const auto& b = wall.splitLines[size_t(2 * k + 1)];
            EXPECT_NEAR(a.x, 3.0f * float(k + 1), 1e-4f);
            EXPECT_NEAR(b.x, 3.0f * float(k + 1), 1e-4f);
            EXPECT_NEAR(std::fabs(a.z - b.z), 0.2f, 1e-4f);
        }
        EXPECT_FALSE(wall.centreLine.empty()) << "the rebuilt wall keeps its centre line";
    }
}

// Precast outlines must lie on precast lines; cast-in-place results that repeat a precast wall
// go, one sharing only an edge stays.
TEST(WallSearch, PrecastCheckAndDuplicates)
{
    {
        PlanDrawing d;
        d.line(kPrecastWalls, 0, 0, 3, 0);
        d.line(kPrecastWalls, 0, 0.2, 3, 0.2);
        d.line(kPrecastWalls, 0, 0, 0, 0.2);
        d.line(kWalls, 3, 0, 3, 0.2);  // closing line on another layer
        EXPECT_TRUE(searchWalls(d).precast.empty());
    }
    {
        PlanDrawing d;
        d.rect(kPrecastWalls, 0, 0, 3, 0.2);
        d.rect(kWalls, 0, 0, 3, 0.2);  // the same wall drawn twice
        d.rect(kWalls, 3, 0, 6, 0.2);  // a neighbour sharing one edge
        const WallRun run = searchWalls(d);
        ASSERT_EQ(run.precast.size(), 1u);
        ASSERT_EQ(run.cast.size(), 1u);
        EXPECT_NEAR(outlineBox(run.cast[0]->recognisedOutline).minX, 3.0f, 1e-3f);
    }
}

// A precast rectangle meeting the joined ones only at a corner stays a wall of its own; a precast
// outline with more than four points is never joined but survives the rebuild at the end.
TEST(WallSearch, NoJoinAtACornerAndOddOutlinesKept)
{
    PlanDrawing d;
    d.rect(kPrecastWalls, 0, 0, 3, 0.2);
    d.rect(kPrecastWalls, 3, 0, 6, 0.2);
    d.rect(kPrecastWalls, 6, 0.2, 9, 0.4);
    d.polyline(kPrecastWalls, {{10, 0}, {13, 0}, {13, 3}, {12.8, 3}, {12.8, 0.2}, {10, 0.2}}, true);
    const WallRun run = searchWalls(d);
    ASSERT_EQ(run.precast.size(), 3u);
    EXPECT_NEAR(outlineArea(run.precast[0]->recognisedOutline), 1.2, 1e-4);
    EXPECT_EQ(run.precast[0]->splitLines.size(), 2u);
    EXPECT_NEAR(outlineArea(run.precast[1]->recognisedOutline), 0.6, 1e-4);
    EXPECT_TRUE(run.precast[1]->splitLines.empty());
    EXPECT_EQ(run.precast[2]->recognisedOutline.size(), 6u);
    EXPECT_NEAR(outlineArea(run.precast[2]->recognisedOutline), 3 * 0.2 + 2.8 * 0.2, 1e-4);
}

// Pairs that start or end on or outside the region are not walked there.
TEST(WallSearch, PairsOutsideTheRegion)
{
    PlanDrawing d;
    d.rect(kWalls, 0, 0, 3, 0.2);
    BPCSearch search(nullptr, &d.drawing);
    search.prepareLineSets();
    BPCSearch::ResultList cast, precast;
    search.searchWallsInRegion(nullptr, BPCSearch::Region(1, 5, 5, -5), cast, precast);
    EXPECT_TRUE(cast.empty());
    search.searchWallsInRegion(nullptr, BPCSearch::Region(-1, 5, 5, -5), cast, precast);
    EXPECT_EQ(cast.size(), 1u);
}
