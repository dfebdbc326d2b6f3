// Line sets of a search run, the search regions and the column search of a region.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "RunFixtures.h"
#include "geometry/cgal/SegmentArrangement.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"

using namespace runtest;
using zel::BPCSearch;
using zel::SegmentProcessor;

namespace {

float segmentLength(const SegmentProcessor::Segment& s) { return float(std::hypot(s.x1 - s.x0, s.y1 - s.y0)); }

}  // namespace

// Each category gets its set: pieces merged, ends extended by the category's amount, wall and
// beam lines paired into centre lines within their width ranges; an absent category gives an
// empty set and an empty entry in the drawing.
TEST(SearchLineSets, PreparedPerCategory)
{
    PlanDrawing d;
    d.rect(kColumns, 0, 0, 0.5, 0.5);
    // Beam lines 0.3 apart, the upper one drawn in two touching pieces.
    d.line(kBeams, 0.5, 0.1, 3.0, 0.1);
    d.line(kBeams, 0.5, 0.4, 1.5, 0.4);
    d.line(kBeams, 1.5, 0.4, 3.0, 0.4);
    // Wall lines 0.2 apart pair; 0.7 apart is beyond the 0.65 thickness limit.
    d.doubleLine(kWalls, {0, 5}, {4, 5}, 0.2);
    d.doubleLine(kPrecastWalls, {0, 8}, {4, 8}, 0.7);
    d.rect(kHoles, 1, 1, 1.2, 1.3);
    d.drawing.objectLists.erase(kCableBoxes);

    BPCSearch search(nullptr, &d.drawing);
    search.prepareLineSets();
    for (int32_t c : BPCSearch::kLineSetCategories)
        ASSERT_NE(search.lineSet(c), nullptr) << c;
    EXPECT_TRUE(d.drawing.objectLists.count(kCableBoxes));
    EXPECT_TRUE(search.lineSet(kCableBoxes)->mergedLines.empty());

    const SegmentProcessor& columns = *search.lineSet(kColumns);
    ASSERT_EQ(columns.mergedLines.size(), 4u);
    for (const auto* s : columns.mergedLines)
        EXPECT_NEAR(segmentLength(*s), 0.52f, 1e-5f);  // 0.5 + 2 x 0.01
    for (const auto* s : search.lineSet(kHoles)->mergedLines)
        EXPECT_NEAR(segmentLength(*s), s->length, 1e-6) << "extension keeps the length field in step";

    const SegmentProcessor& beams = *search.lineSet(kBeams);
    EXPECT_EQ(beams.mergedLines.size(), 2u);
    ASSERT_EQ(beams.pairs.size(), 1u);
    EXPECT_NEAR(beams.pairs[0].width, 0.3, 1e-6);
    EXPECT_NEAR(beams.pairs[0].length, 2.5, 1e-6);
    EXPECT_EQ(search.lineSet(kWalls)->pairs.size(), 1u);
    EXPECT_TRUE(search.lineSet(kPrecastWalls)->pairs.empty());

    search.releaseLineSets();
    EXPECT_EQ(search.lineSet(kColumns), nullptr);
}

// Wider limits of the building let the pairing find wider walls.
TEST(SearchLineSets, BuildingLimitsWidenThePairing)
{
    PlanDrawing d;
    d.doubleLine(kPrecastWalls, {0, 8}, {4, 8}, 0.7);
    BPCSearch search(nullptr, &d.drawing);
    const auto saved = BPCSearch::buildingLimits;
    BPCSearch::buildingLimits = [](const zel::FloorLayer*, float& beam, float& wall) {
        beam = 0.8f;
        wall = 0.8f;
    };
    search.prepareLineSets();
    BPCSearch::buildingLimits = saved;
    EXPECT_EQ(search.lineSet(kPrecastWalls)->pairs.size(), 1u);
}

TEST(SearchRegions, PlaceRegionCuts)
{
    struct Case {
        zel::IntervalList intervals;
        int cells;
        std::vector<float> cuts;
    };
    const std::vector<Case> cases = {
        {{}, 3, {}},
        {{{0, 1}, {2, 3}, {4, 5}}, 1, {0, 5}},
        // Step 5/3: the first target 1.667 lands in the gap 1..2, cut 1.5; the next target 3.167
        // lands in the gap 3..4, cut 3.5.
        {{{0, 1}, {2, 3}, {4, 5}}, 3, {0, 1.5f, 3.5f, 5}},
        // Both targets land beyond the gap 1..9: the second cut equals the first and ends the axis.
        {{{0, 1}, {9, 10}}, 2, {0, 5, 10}},
        {{{0, 1}, {1.2f, 1.3f}, {9, 10}}, 4, {0, 5.15f, 10}},
        // More cells than intervals: as many cells as intervals.
        {{{0, 1}, {2, 3}}, 5, {0, 1.5f, 3}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<float> cuts;
        BPCSearch::placeRegionCuts(cases[i].intervals, cases[i].cells, cuts);
        ASSERT_EQ(cuts.size(), cases[i].cuts.size()) << i;
        for (size_t k = 0; k < cuts.size(); ++k)
            EXPECT_NEAR(cuts[k], cases[i].cuts[k], 1e-5f) << i << " " << k;
    }
}

// Fewer than 200 column and wall segments: one region over their extents padded by 0.001; none
// without such lines; more segments: a grid whose cuts cross no column.
TEST(SearchRegions, GridOverColumnAndWallLines)
{
    {
        PlanDrawing d;
        d.line(kBeams, 0, 0, 5, 0);
        BPCSearch search(nullptr, &d.drawing);
        search.prepareLineSets();
        EXPECT_TRUE(search.computeSearchRegions().empty());
    }
    {
        PlanDrawing d;
        d.rect(kColumns, 0, 0, 0.5, 0.5);
        d.doubleLine(kWalls, {2, 3}, {6, 3}, 0.2);
        BPCSearch search(nullptr, &d.drawing);
        search.prepareLineSets();
        const auto regions = search.computeSearchRegions();
        ASSERT_EQ(regions.size(), 1u);
        // Lines extended by 0.01 along themselves, then padded by 0.001.
        EXPECT_NEAR(regions[0].left, -0.011f, 1e-5f);
        EXPECT_NEAR(regions[0].bottom, -0.011f, 1e-5f);
        EXPECT_NEAR(regions[0].right, 6.011f, 1e-5f);
        EXPECT_NEAR(regions[0].top, 3.101f, 1e-5f);  // the wall lines run along x
    }
    {
        // 11 x 11 columns: 484 segments give 3 cells per axis.
        PlanDrawing d;
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 11; ++j)
                d.rect(kColumns, i * 4.0, j * 4.0, i * 4.0 + 0.5, j * 4.0 + 0.5);
        BPCSearch search(nullptr, &d.drawing);
        search.prepareLineSets();
        const auto regions = search.computeSearchRegions();
        ASSERT_EQ(regions.size(), 9u);
        for (const auto& r : regions) {
            EXPECT_LT(r.left, r.right);
            EXPECT_LT(r.bottom, r.top);
        }
        // Every column lies wholly in one region, so the regions find all of them.
        size_t found = 0;
        for (const auto& r : regions) {
            BPCSearch::ResultList out;
            search.searchColumnsInRegion(nullptr, r, out);
            found += out.size();
        }
        EXPECT_EQ(found, 121u);
    }
}

// The column search of one region, case by case.
TEST(ColumnSearch, Cases)
{
    struct Case {
        const char* name;
        std::vector<std::vector<XY>> columns;
        std::vector<double> areas;  // of the results, in any order
    };
    const std::vector<Case> cases = {
        {"one column", {{{1, 1}, {1.5, 1}, {1.5, 1.5}, {1, 1.5}}}, {0.25}},
        {"two touching columns become one",
         {{{1, 1}, {1.5, 1}, {1.5, 1.5}, {1, 1.5}}, {{1.5, 1}, {2, 1}, {2, 1.5}, {1.5, 1.5}}},
         {0.5}},
        {"a triangle is no column", {{{1, 1}, {2, 1}, {1.5, 1.8}}}, {}},
        {"two apart", {{{1, 1}, {1.5, 1}, {1.5, 1.5}, {1, 1.5}}, {{5, 5}, {5.4, 5}, {5.4, 5.6}, {5, 5.6}}},
         {0.25, 0.24}},
    };
    for (const Case& c : cases) {
        PlanDrawing d;
        for (const auto& pts : c.columns)
            d.polyline(kColumns, pts, true);
        BPCSearch search(nullptr, &d.drawing);
        search.prepareLineSets();
        BPCSearch::ResultList out;
        search.searchColumnsInRegion(nullptr, BPCSearch::Region(0, 10, 10, 0), out);
        ASSERT_EQ(out.size(), c.areas.size()) << c.name;
        std::vector<double> areas;
        for (const auto& r : out) {
            EXPECT_EQ(r->kind, zel::kResultColumn);
            areas.push_back(outlineArea(r->recognisedOutline));
        }
        std::vector<double> expected = c.areas;
        std::sort(areas.begin(), areas.end());
        std::sort(expected.begin(), expected.end());
        for (size_t i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], expected[i], 2e-4) << c.name;
    }
}

// Lines with an end on or outside the region stay out of it; a region without any column line
// gives no column, however narrow it is (its own rectangle is not a column).
TEST(ColumnSearch, RegionBoundaryAndEmptyRegions)
{
    PlanDrawing d;
    d.rect(kColumns, 1, 1, 1.5, 1.5);
    BPCSearch search(nullptr, &d.drawing);
    search.prepareLineSets();
    BPCSearch::ResultList out;
    search.searchColumnsInRegion(nullptr, BPCSearch::Region(1.2f, 10, 10, 0), out);
    EXPECT_TRUE(out.empty());
    for (const auto& region : {BPCSearch::Region(3, 4, 3.8f, 0), BPCSearch::Region(3, 3.5f, 9, 3), BPCSearch::Region(3, 9, 9, 3)}) {
        out.clear();
        search.searchColumnsInRegion(nullptr, region, out);
        EXPECT_TRUE(out.empty()) << region.left << " " << region.top;
    }
}

// When no probe finds the box's face, the last probe's face is taken only when it is at most
// 1.0 wide or high.
TEST(ColumnSearch, ProbesNeverInTheBoxFace)
{
    for (double cut : {1.5, 0.8}) {
        BPCSearch search;
        zel::cgal::SegmentArrangement arrangement;
        // A line across the whole box splits it into two faces, neither of them the box's.
        arrangement.insertSegment({cut, -1}, {cut, 3});
        BPCSearch::ResultList out;
        const float box[4] = {0, 0, 2, 2};
        search.collectRegionOutlines(arrangement, out, box);
        if (cut == 1.5) {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_NEAR(outlineArea(out[0]->recognisedOutline), 1.0, 1e-6);
        } else {
            EXPECT_TRUE(out.empty());
        }
    }
}

// appendDistinctResults: no comparison with compareCount 0; an overlap with one of the first
// compareCount results drops the new one; the box grid picks exactly what the plain scan picks.
TEST(AppendDistinctResults, GridAgreesWithPlainScan)
{
    BPCSearch::ResultList target{boxResult(1, 0, 0, 1, 1)};
    BPCSearch::ResultList source{boxResult(1, 0.5, 0.5, 1.5, 1.5), boxResult(1, 3, 3, 4, 4)};
    BPCSearch::ResultList all = target;
    BPCSearch::appendDistinctResults(source, all, 0);
    EXPECT_EQ(all.size(), 3u);
    BPCSearch::ResultList some = target;
    BPCSearch::appendDistinctResults(source, some, 1);
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[1], source[1]);

    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, 40), size(0.2, 2.5);
    BPCSearch::ResultList base, incoming;
    for (int i = 0; i < 300; ++i) {
        const double x = pos(rng), y = pos(rng);
        base.push_back(boxResult(1, x, y, x + size(rng), y + size(rng)));
        const double u = pos(rng), v = pos(rng);
        incoming.push_back(boxResult(1, u, v, u + size(rng), v + size(rng)));
    }
    BPCSearch::ResultList a = base, b = base;
    BPCSearch::appendDistinctResults(incoming, a, base.size());
    BPCSearch::appendDistinctResultsLinear(incoming, b, base.size());
    EXPECT_EQ(a, b);
    EXPECT_GT(a.size(), base.size());
    EXPECT_LT(a.size(), base.size() + incoming.size());
}

TEST(SearchResultRefresh, MarkTaskSetsTheShapeFlag)
{
    zel::SearchResult r(1);
    r.modelShapeDirty = false;
    EXPECT_EQ(BPCSearch::markResultRefreshTask(nullptr, r), 0);
    EXPECT_TRUE(r.modelShapeDirty);
}
