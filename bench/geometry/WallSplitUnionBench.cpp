// The union of one floor's 160 plain wall pieces (a connected grid of 0.2 m walls, 9 x 9 rooms
// of 4 x 3 m, walls overlapping at every crossing) in one cluster. Ours: every outline checked,
// then one join of all of them. Baselines: the incremental join of one section after the other
// (as the grouping was first written), and Boost.Geometry's union_ applied one polygon at a time
// as an outside reference. Goal: ours within 100 ms and at least 8 times faster than the
// incremental join, with the same polygon set (checked once before timing).
#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geometry/cgal/OutlineUnion.h"
#include "geometry/cgal/PolygonSetSequence.h"

namespace {

using zel::cgal::RingD;

RingD unionBenchRect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Pieces of wall between crossings: 9 rows of 10 along x would be long; each wall is cut into
// pieces from crossing to crossing, as drawn plain walls are.
std::vector<RingD> floorPieces()
{
    std::vector<RingD> pieces;
    const int rooms = 8;
    for (int j = 0; j <= rooms; ++j)
        for (int i = 0; i < rooms + 1 && pieces.size() < 80; ++i)
            pieces.push_back(unionBenchRect(i * 4.0, j * 3.0, i * 4.0 + 4.2, j * 3.0 + 0.2));
    for (int i = 0; i <= rooms; ++i)
        for (int j = 0; j < rooms + 1 && pieces.size() < 160; ++j)
            pieces.push_back(unionBenchRect(i * 4.0, j * 3.0, i * 4.0 + 0.2, j * 3.0 + 3.2));
    return pieces;
}

double totalArea(const std::vector<zel::cgal::PolygonWithHolesD>& polygons, size_t& holes)
{
    auto area = [](const RingD& r) {
        double a = 0;
        for (size_t i = 0; i < r.size(); ++i)
            a += r[i].x * r[(i + 1) % r.size()].y - r[(i + 1) % r.size()].x * r[i].y;
        return a / 2;
    };
    double sum = 0;
    holes = 0;
    for (const auto& p : polygons) {
        sum += area(p.outer);
        for (const RingD& h : p.holes)
            sum += area(h);
        holes += p.holes.size();
    }
    return sum;
}

std::vector<zel::cgal::PolygonWithHolesD> incrementalUnion(const std::vector<RingD>& pieces)
{
    std::vector<zel::cgal::SetStep> steps;
    for (const RingD& r : pieces)
        steps.push_back({false, r});
    std::vector<zel::cgal::PolygonWithHolesD> out;
    zel::cgal::runPolygonSet(steps, out);
    return out;
}

std::vector<zel::cgal::PolygonWithHolesD> checkedUnion(const std::vector<RingD>& pieces)
{
    std::vector<zel::cgal::PolygonWithHolesD> out;
    std::vector<size_t> refused;
    zel::cgal::uniteOutlines(pieces, out, refused);
    return out;
}

void checkSamePolygonSet()
{
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    const auto pieces = floorPieces();
    size_t holesA = 0, holesB = 0;
    const auto a = checkedUnion(pieces), b = incrementalUnion(pieces);
    const double areaA = totalArea(a, holesA), areaB = totalArea(b, holesB);
    if (a.size() != b.size() || holesA != holesB || std::fabs(areaA - areaB) > 1e-9) {
        std::fprintf(stderr, "different polygon sets: %zu/%zu polygons, %zu/%zu holes, %.9f/%.9f\n", a.size(), b.size(),
                     holesA, holesB, areaA, areaB);
        std::abort();
    }
    std::fprintf(stderr, "polygon set: %zu polygon(s), %zu holes, area %.6f, %zu pieces\n", a.size(), holesA, areaA,
                 pieces.size());
}

void BM_CheckedRangeJoin(benchmark::State& state)
{
    checkSamePolygonSet();
    const auto pieces = floorPieces();
    for (auto _ : state)
        benchmark::DoNotOptimize(checkedUnion(pieces).size());
}
BENCHMARK(BM_CheckedRangeJoin)->Unit(benchmark::kMillisecond);

void BM_IncrementalJoinBaseline(benchmark::State& state)
{
    const auto pieces = floorPieces();
    for (auto _ : state)
        benchmark::DoNotOptimize(incrementalUnion(pieces).size());
}
BENCHMARK(BM_IncrementalJoinBaseline)->Unit(benchmark::kMillisecond);

void BM_BoostGeometryReference(benchmark::State& state)
{
    namespace bg = boost::geometry;
    using Point = bg::model::d2::point_xy<double>;
    using Polygon = bg::model::polygon<Point, false>;
    using Multi = bg::model::multi_polygon<Polygon>;
    std::vector<Polygon> polygons;
    for (const RingD& r : floorPieces()) {
        Polygon p;
        for (const auto& q : r)
            p.outer().push_back(Point(q.x, q.y));
        bg::correct(p);
        polygons.push_back(p);
    }
    for (auto _ : state) {
        Multi all;
        for (const Polygon& p : polygons) {
            Multi next;
            bg::union_(all, p, next);
            all = std::move(next);
        }
        benchmark::DoNotOptimize(all.size());
    }
}
BENCHMARK(BM_BoostGeometryReference)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
