// Region pieces of 900 slab regions (the uncovered parts of each reference outline, with the
// panels' enclosing outlines subtracted and the long edges lengthened) against the same
// subtractions written directly as CGAL Polygon_set_2 calls on the panel rectangles. The goal:
// the region path within 1.1 x the direct set operations.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_set_2.h>
#include <CGAL/Polygon_with_holes_2.h>

#include <iterator>
#include <random>
#include <vector>

#include "geometry/MultiLine.h"
#include "slab/Plate.h"

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Polygon = CGAL::Polygon_2<Kernel>;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<Kernel>;
using PolygonSet = CGAL::Polygon_set_2<Kernel>;
using VORN::Vector3;

constexpr int kRegions = 900;

// Seeded regions: a rectangle or an L of 6-9 m by 3-6 m, laid with two to four panels across X
// separated by 10-30 mm joints, the last panel sometimes short of the end.
std::vector<zel::Plate::PiecesInput> regions()
{
    std::mt19937 rng(900);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<zel::Plate::PiecesInput> out;
    for (int i = 0; i < kRegions; ++i) {
        zel::Plate::PiecesInput in;
        const float x = float(int(6000 + 3000 * unit(rng))) / 1000, z = float(int(3000 + 3000 * unit(rng))) / 1000;
        if (i % 3 == 0) {
            const float arm = float(int(1000 + 1000 * unit(rng))) / 1000;
            in.reference = {Vector3(0, 0, 0), Vector3(x, 0, 0), Vector3(x, 0, z), Vector3(x / 2, 0, z),
                            Vector3(x / 2, 0, z + arm), Vector3(0, 0, z + arm)};
        } else {
            in.reference = {Vector3(0, 0, 0), Vector3(x, 0, 0), Vector3(x, 0, z), Vector3(0, 0, z)};
        }
        const int panels = 2 + int(unit(rng) * 3);
        const float joint = float(int(10 + 20 * unit(rng))) / 1000;
        const float width = (x - joint * float(panels - 1)) / float(panels);
        for (int k = 0; k < panels; ++k) {
            const float x0 = float(k) * (width + joint);
            const float x1 = (k == panels - 1 && i % 4 == 0) ? x0 + width * 0.8f : x0 + width;
            in.panels.push_back({Vector3(x0, 0, 0), Vector3(x1, 0, 0), Vector3(x1, 0, z), Vector3(x0, 0, z)});
        }
        out.push_back(std::move(in));
    }
    return out;
}

Polygon polygonOf(const std::vector<Vector3>& points)
{
    Polygon p;
    for (const Vector3& v : points)
        p.push_back(Kernel::Point_2(double(v.x), double(v.z)));
    if (p.is_clockwise_oriented())
        p.reverse_orientation();
    return p;
}

void BM_RegionPieces(benchmark::State& state)
{
    const auto inputs = regions();
    for (auto _ : state) {
        size_t pieces = 0;
        for (const auto& in : inputs)
            pieces += zel::Plate::buildRegionPieces(in).size();
        benchmark::DoNotOptimize(pieces);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRegions);
}

// The baseline: the reference polygon and the panel rectangles straight into Polygon_set_2, the
// pieces read back as double points.
void BM_DirectPolygonSet(benchmark::State& state)
{
    const auto inputs = regions();
    for (auto _ : state) {
        size_t points = 0;
        for (const auto& in : inputs) {
            PolygonSet set(polygonOf(in.reference));
            for (const auto& panel : in.panels)
                set.difference(polygonOf(panel));
            std::vector<PolygonWithHoles> result;
            set.polygons_with_holes(std::back_inserter(result));
            for (const PolygonWithHoles& p : result)
                for (auto v = p.outer_boundary().vertices_begin(); v != p.outer_boundary().vertices_end(); ++v) {
                    benchmark::DoNotOptimize(CGAL::to_double(v->x()) + CGAL::to_double(v->y()));
                    ++points;
                }
        }
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRegions);
}

BENCHMARK(BM_RegionPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectPolygonSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
