// The polygon-difference wrapper of the CGAL folder against the same Polygon_set_2 steps written
// directly: the wrapper's price is its input checks (repeated points, simplicity, winding) and
// the conversions, which should stay within a tenth of the set operation.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/Polygon_with_holes_2.h>

#include <cmath>
#include <iterator>
#include <random>
#include <vector>

#include "geometry/cgal/PolygonSetDifference.h"
#include "geometry/cgal/RingChecks.h"

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Polygon = CGAL::Polygon_2<Kernel>;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<Kernel>;
using PolygonSet = CGAL::Polygon_set_2<Kernel>;
using zel::cgal::PointD;
using zel::cgal::RingD;

// Counter-clockwise star-shaped ring of n points with radii in [r0, r1], as drawn outlines are:
// float coordinates, so the exact kernel sees short numbers.
RingD star(unsigned seed, size_t n, double cx, double cy, double r0, double r1)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    RingD ring;
    for (size_t i = 0; i < n; ++i) {
        const double a = (double(i) + 0.5) * 6.283185307179586 / double(n);
        const double r = r0 + unit(rng) * (r1 - r0);
        ring.push_back({double(float(cx + r * std::cos(a))), double(float(cy + r * std::sin(a)))});
    }
    return ring;
}

struct Inputs {
    RingD p, q;
};

Inputs inputs(size_t n) { return {star(1, n, 0, 0, 8, 10), star(2, n, 3, 1, 4, 6)}; }

void BM_Wrapper_Difference(benchmark::State& state)
{
    const Inputs in = inputs(size_t(state.range(0)));
    for (auto _ : state) {
        std::vector<zel::cgal::PolygonWithHolesD> out;
        const auto status = zel::cgal::difference(in.p, in.q, out);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(out.data());
    }
}

// The baseline: the same conversions and set operation with no checks.
void BM_Direct_Difference(benchmark::State& state)
{
    const Inputs in = inputs(size_t(state.range(0)));
    for (auto _ : state) {
        Polygon pp, qq;
        for (const PointD& v : in.p) pp.push_back(Kernel::Point_2(v.x, v.y));
        for (const PointD& v : in.q) qq.push_back(Kernel::Point_2(v.x, v.y));
        PolygonSet set;
        set.insert(pp);
        PolygonSet other;
        other.insert(qq);
        set.difference(other);
        std::vector<PolygonWithHoles> pieces;
        set.polygons_with_holes(std::back_inserter(pieces));
        std::vector<zel::cgal::PolygonWithHolesD> out;
        for (const PolygonWithHoles& piece : pieces) {
            zel::cgal::PolygonWithHolesD d;
            for (auto v = piece.outer_boundary().vertices_begin(); v != piece.outer_boundary().vertices_end(); ++v)
                d.outer.push_back({CGAL::to_double(v->x()), CGAL::to_double(v->y())});
            for (auto h = piece.holes_begin(); h != piece.holes_end(); ++h) {
                RingD hole;
                for (auto v = h->vertices_begin(); v != h->vertices_end(); ++v)
                    hole.push_back({CGAL::to_double(v->x()), CGAL::to_double(v->y())});
                d.holes.push_back(std::move(hole));
            }
            out.push_back(std::move(d));
        }
        benchmark::DoNotOptimize(out.data());
    }
}

// The wrapper's simplicity check of both rings alone, and its first form (a scan of every pair
// of edges sharing a grid cell).
template <bool (*check)(const RingD&)>
void BM_SimplicityOfBothRings(benchmark::State& state)
{
    const Inputs in = inputs(size_t(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(check(in.p));
        benchmark::DoNotOptimize(check(in.q));
    }
}
BENCHMARK(BM_SimplicityOfBothRings<zel::cgal::isSimpleRing>)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimplicityOfBothRings<zel::cgal::isSimpleRingScanningCellPairs>)
    ->Arg(1024)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_Wrapper_Difference)->Arg(16)->Arg(128)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Direct_Difference)->Arg(16)->Arg(128)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
