// The wall search of one region.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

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

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint>;
using BgMulti = bg::model::multi_polygon<BgPolygon>;

BgPolygon boostPolygon(const VORN::FastArray<VORN::Vector3>& outline)
{
    BgPolygon p;
    for (const auto& v : outline)
        bg::append(p.outer(), BgPoint(v.x, v.z));
    bg::correct(p);
    return p;
}

BgPolygon boostRect(double x0, double y0, double x1, double y1)
{
    BgPolygon p;
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
        bg::append(p.outer(), BgPoint(x, y));
    bg::correct(p);
    return p;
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

// Joined precast walls against Boost.Geometry's union of the drawn rectangles: rows of two and
// three with a lone rectangle touching the row only at a corner, an L through a corner piece;
// each joined wall covers one union polygon exactly. A closed ring of eight pieces joins into its
// outer ring: the union's hole is not kept by the joined wall (its area is the union's plus the
// hole).
TEST(WallSearch, PrecastJoinsAgainstBoostUnion)
{
    struct Rect {
        double x0, y0, x1, y1;
    };
    const std::vector<std::vector<Rect>> cases = {
        {{0, 0, 3, 0.2}, {3, 0, 6, 0.2}},
        {{0, 0, 3, 0.2}, {3, 0, 6, 0.2}, {6, 0, 9, 0.2}, {9, 0.2, 12, 0.4}},
        {{0, 0, 3, 0.2}, {3, 0, 3.2, 0.2}, {3, 0.2, 3.2, 3}},
        {{0, 0, 0.2, 0.2}, {0.2, 0, 3, 0.2}, {3, 0, 3.2, 0.2}, {3, 0.2, 3.2, 3}, {3, 3, 3.2, 3.2}, {0.2, 3, 3, 3.2},
         {0, 3, 0.2, 3.2}, {0, 0.2, 0.2, 3}},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE("case " + std::to_string(k));
        PlanDrawing d;
        BgMulti unionOf;
        for (const Rect& r : cases[k]) {
            d.rect(kPrecastWalls, r.x0, r.y0, r.x1, r.y1);
            BgMulti next;
            bg::union_(unionOf, boostRect(r.x0, r.y0, r.x1, r.y1), next);
            unionOf = std::move(next);
        }
        const WallRun run = searchWalls(d);
        ASSERT_EQ(run.precast.size(), unionOf.size());
        EXPECT_EQ(unionOf.size(), k == 1 ? 2u : 1u);
        for (const auto& wall : run.precast) {
            const BgPolygon ours = boostPolygon(wall->recognisedOutline);
            // The union polygon this wall stands for: the one its outline overlaps most.
            const BgPolygon* best = nullptr;
            double bestShared = 0;
            for (const BgPolygon& u : unionOf) {
                BgMulti shared;
                bg::intersection(ours, u, shared);
                if (bg::area(shared) > bestShared)
                    bestShared = bg::area(shared), best = &u;
            }
            ASSERT_NE(best, nullptr);
            BgPolygon outer;
            outer.outer() = best->outer();
            BgMulti difference;
            bg::sym_difference(ours, outer, difference);
            EXPECT_LT(bg::area(difference), 1e-6) << bg::wkt(ours) << " against " << bg::wkt(*best);
            if (k == 3) {
                EXPECT_EQ(best->inners().size(), 1u);
                EXPECT_NEAR(bg::area(ours), bg::area(*best) + 2.8 * 2.8, 1e-4) << "the ring keeps no hole";
            }
        }
    }
}
