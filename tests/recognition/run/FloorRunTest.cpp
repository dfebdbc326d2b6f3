// A whole search run over hand-drawn floors, inline and on the worker pool.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RunFixtures.h"
#include "RunOnPool.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

using namespace runtest;
using zel::BPCSearch;

// The 3 x 2-bay floor: every column, beam and slab region by construction.
TEST(FloorRun, GridFloorInlineAndOnThePoolAgree)
{
    PlanDrawing d;
    drawGridFloor(d, 3, 2, 6.0, 5.0);
    BPCSearch inlineSearch(nullptr, &d.drawing);
    ASSERT_TRUE(inlineSearch.run(nullptr));
    EXPECT_FALSE(inlineSearch.isRunning());
    EXPECT_EQ(inlineSearch.list(1).size(), 12u);
    EXPECT_EQ(inlineSearch.list(4).size(), 17u);
    ASSERT_EQ(inlineSearch.list(5).size(), 6u);
    for (const auto& slab : inlineSearch.list(5))
        // The bay less the beams' half widths, less the column corners reaching into it.
        EXPECT_NEAR(outlineArea(slab->recognisedOutline), 5.7 * 4.7 - 4 * 0.1 * 0.1, 1e-3);
    for (const auto& beam : inlineSearch.list(4)) {
        const double area = outlineArea(beam->recognisedOutline);
        EXPECT_TRUE(std::fabs(area - 5.5 * 0.3) < 1e-3 || std::fabs(area - 4.5 * 0.3) < 1e-3) << area;
    }
    EXPECT_EQ(inlineSearch.lineSet(kBeams), nullptr) << "the line sets go at the end";

    BPCSearch poolSearch(nullptr, &d.drawing);
    ASSERT_TRUE(runOnPool(poolSearch));
    EXPECT_FALSE(poolSearch.isRunning());
    EXPECT_EQ(digest(poolSearch), digest(inlineSearch));
}

TEST(FloorRun, NoDrawingNoRun)
{
    BPCSearch search;
    EXPECT_FALSE(search.run(nullptr));
    EXPECT_FALSE(search.changed);
}

// Walls in place of two edge beams, a hole and a cable box: 2 walls, 15 beams, the hole and the
// cable box linked to their slab regions; a second run keeps a locked slab as it was.
TEST(FloorRun, WallsHoleAndCableBox)
{
    PlanDrawing d;
    const double bx = 6.0, bz = 5.0;
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 2; ++j)
            d.rect(kColumns, i * bx - 0.25, j * bz - 0.25, i * bx + 0.25, j * bz + 0.25);
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i < 3; ++i) {
            const bool wall = j == 0 && i < 2;
            d.doubleLine(wall ? kWalls : kBeams, {i * bx + 0.25, j * bz}, {(i + 1) * bx - 0.25, j * bz}, wall ? 0.2 : 0.3);
        }
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j < 2; ++j)
            d.doubleLine(kBeams, {i * bx, j * bz + 0.25}, {i * bx, (j + 1) * bz - 0.25}, 0.3);
    d.rect(kHoles, 2, 2, 2.6, 2.5);
    d.rect(kCableBoxes, 8, 7, 8.2, 7.1);
    d.line(kSplitLines, 3, 0.5, 3, 4.5);

    BPCSearch search(nullptr, &d.drawing);
    ASSERT_TRUE(search.run(nullptr));
    EXPECT_EQ(search.list(1).size(), 12u);
    EXPECT_EQ(search.list(2).size(), 2u);
    EXPECT_EQ(search.list(4).size(), 15u);
    ASSERT_EQ(search.list(5).size(), 6u);
    ASSERT_EQ(search.list(6).size(), 1u);
    ASSERT_EQ(search.list(8).size(), 1u);
    EXPECT_NEAR(outlineArea(search.list(6)[0]->recognisedOutline), 0.3, 1e-4);
    ASSERT_TRUE(search.list(8)[0]->cableBoxSetting);
    int withHole = 0, withBox = 0, withSplit = 0;
    for (const auto& slab : search.list(5)) {
        withHole += int(slab->holes.size());
        withBox += int(slab->cableBoxes.size());
        withSplit += slab->splitLines.empty() ? 0 : 1;
        EXPECT_TRUE(slab->prefab);
    }
    EXPECT_EQ(withHole, 1);
    EXPECT_EQ(withBox, 1);
    EXPECT_EQ(withSplit, 1);
    for (const auto& wall : search.list(2))
        EXPECT_FALSE(wall->prefab);
    // Columns, walls and beams got linked to their neighbours.
    EXPECT_FALSE(search.list(4)[0]->connections.empty());

    // A second run over the pruned lists: the locked slab keeps its lines and no result
    // overlapping a kept one is added again.
    auto& slabs = search.list(5);
    std::shared_ptr<zel::SearchResult> locked;
    for (const auto& slab : slabs)
        if (!slab->splitLines.empty())
            locked = slab;
    ASSERT_TRUE(locked);
    locked->locked = true;
    locked->splitLines.clear();
    search.list(1)[0]->locked = true;
    search.keepLockedResults();
    ASSERT_TRUE(search.run(nullptr));
    EXPECT_EQ(search.list(1).size(), 12u);
    EXPECT_EQ(search.list(5).size(), 6u);
    EXPECT_TRUE(locked->splitLines.empty());
}
