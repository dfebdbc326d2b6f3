// Our ear-clipping triangulator, and the program's triangulation (which hands large outlines with
// many reflex corners to CGAL's constrained Delaunay triangulation), on star-shaped outlines of
// 100, 1,000 and 10,000 vertices with 0, 10 and 100 star-shaped holes, against two baselines in
// the same run: a plain fan over the
// outline (no ear tests, no holes: the floor any triangulator pays for its output) and, when the
// program is built with CGAL (KVTA_BENCH_WITH_CGAL), CGAL's constrained Delaunay triangulation
// with the inside faces marked by nesting depth.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "earcut/Earcut.h"
#include "geometry/RingTriangulation.h"

#ifdef KVTA_BENCH_WITH_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <list>
#endif

namespace {

using earcut::Ring;

Ring starRing(std::mt19937& rng, double cx, double cy, double rMin, double rMax, int n, bool clockwise)
{
    std::uniform_real_distribution<double> radius(rMin, rMax);
    Ring r;
    r.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * k / n * (clockwise ? -1 : 1);
        const double rr = radius(rng);
        r.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return r;
}

// Outline of n vertices (radii 60..100) and holes of 8 vertices in the cells of a grid inside
// radius 60, so nothing overlaps.
std::vector<Ring> makePolygon(int n, int holes)
{
    std::mt19937 rng(42);
    std::vector<Ring> rings;
    rings.push_back(starRing(rng, 0, 0, 60, 100, n, false));
    const int side = int(std::ceil(std::sqrt(double(std::max(holes, 1)))));
    const double cell = 80.0 / side;
    for (int h = 0; h < holes; ++h)
        rings.push_back(starRing(rng, -40 + cell * (h % side + 0.5), -40 + cell * (h / side + 0.5), cell * 0.15,
                                 cell * 0.45, 8, true));
    return rings;
}

void args(benchmark::internal::Benchmark* b)
{
    for (int n : {100, 1000, 10000})
        for (int h : {0, 10, 100})
            b->Args({n, h});
}

void BM_Earcut(benchmark::State& state)
{
    const auto rings = makePolygon(int(state.range(0)), int(state.range(1)));
    size_t triangles = 0;
    for (auto _ : state) {
        auto tris = earcut::triangulate(rings);
        triangles = tris.size() / 3;
        benchmark::DoNotOptimize(tris.data());
    }
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_Earcut)->Apply(args)->Unit(benchmark::kMicrosecond);

void BM_TriangulateRings(benchmark::State& state)
{
    const auto rings = makePolygon(int(state.range(0)), int(state.range(1)));
    size_t triangles = 0;
    for (auto _ : state) {
        auto tris = zel::triangulateRings(rings);
        triangles = tris.size() / 3;
        benchmark::DoNotOptimize(tris.data());
    }
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_TriangulateRings)->Apply(args)->Unit(benchmark::kMicrosecond);

// Baseline: fan over the outline only.
void BM_FanBaseline(benchmark::State& state)
{
    const auto rings = makePolygon(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        std::vector<uint32_t> tris;
        const uint32_t n = uint32_t(rings[0].size());
        tris.reserve(size_t(n) * 3);
        for (uint32_t k = 1; k + 1 < n; ++k) {
            tris.push_back(0);
            tris.push_back(k);
            tris.push_back(k + 1);
        }
        benchmark::DoNotOptimize(tris.data());
    }
}
BENCHMARK(BM_FanBaseline)->Apply(args)->Unit(benchmark::kMicrosecond);

#ifdef KVTA_BENCH_WITH_CGAL
struct FaceInfo {
    int depth = -1;
};
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_2<K>;
using Fbi = CGAL::Triangulation_face_base_with_info_2<FaceInfo, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K, Fbi>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;

// Flood fill from the infinite face: depth rises by one across each constraint; odd depth is
// inside the polygon.
size_t insideFaces(CDT& cdt)
{
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
        f->info().depth = -1;
    std::list<CDT::Edge> border;
    auto flood = [&](CDT::Face_handle start, int depth) {
        std::list<CDT::Face_handle> queue{start};
        while (!queue.empty()) {
            CDT::Face_handle fh = queue.front();
            queue.pop_front();
            if (fh->info().depth != -1)
                continue;
            fh->info().depth = depth;
            for (int i = 0; i < 3; ++i) {
                CDT::Face_handle n = fh->neighbor(i);
                if (n->info().depth == -1) {
                    if (cdt.is_constrained(CDT::Edge(fh, i)))
                        border.push_back(CDT::Edge(fh, i));
                    else
                        queue.push_back(n);
                }
            }
        }
    };
    flood(cdt.infinite_face(), 0);
    while (!border.empty()) {
        CDT::Edge e = border.front();
        border.pop_front();
        CDT::Face_handle n = e.first->neighbor(e.second);
        if (n->info().depth == -1)
            flood(n, e.first->info().depth + 1);
    }
    size_t count = 0;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
        if (f->info().depth % 2 == 1)
            ++count;
    return count;
}

void BM_CgalConstrainedDelaunay(benchmark::State& state)
{
    const auto rings = makePolygon(int(state.range(0)), int(state.range(1)));
    size_t triangles = 0;
    for (auto _ : state) {
        CDT cdt;
        for (const Ring& r : rings) {
            std::vector<K::Point_2> pts;
            pts.reserve(r.size());
            for (const auto& p : r)
                pts.emplace_back(p[0], p[1]);
            cdt.insert_constraint(pts.begin(), pts.end(), true);
        }
        triangles = insideFaces(cdt);
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_CgalConstrainedDelaunay)->Apply(args)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
