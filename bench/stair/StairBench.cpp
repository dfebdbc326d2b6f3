// Stair flights: regenerating the 120 flights of a 30-storey building (two stairs of two flights
// per storey: concrete and bars, or the concrete alone), against the bare sweep of the same flights' profiles along their
// widths; a flight's two edge holes cut out of its solid, against CGAL's corefinement difference
// called directly on the same solids; and a flight's steel volume (its bars split where they
// cross the concrete), against the same splitting through CGAL's AABB tree.
#include <benchmark/benchmark.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/MeshSolids.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "runtime/AllocatorTuning.h"

using namespace zel;

namespace {

// The program's allocator settings (src/app/main.cpp): large blocks stay in the heap rather than
// being mapped and faulted in anew on every call, as in the program.
[[maybe_unused]] const bool allocatorTuned = (zel::tuneAllocatorForWorkers(), true);

constexpr int kStoreys = 30;

std::vector<std::shared_ptr<Stair>> building()
{
    std::vector<std::shared_ptr<Stair>> stairs;
    for (int k = 0; k < 2 * kStoreys; ++k) {
        auto stair = makeObject<Stair>();
        stairSetting s = stair->getSetting();
        s.setTotalHeight(k % 2 ? 3.0f : 2.9f);
        stair->applySetting(s);
        stairs.push_back(stair);
    }
    return stairs;
}

// Every run does the same work: the flights were regenerated once before, and each run asks
// for their concrete and, when `bars` is set, all five bar steps again.
void regenerateFlights(benchmark::State& state, bool bars)
{
    const auto stairs = building();
    for (const auto& stair : stairs)
        for (subStairStair* f : stair->collectFlights(false))
            f->regenerate();
    for (auto _ : state) {
        for (const auto& stair : stairs)
            for (subStairStair* f : stair->collectFlights(false)) {
                f->markRenderDataDirty();
                if (bars)
                    f->endBlockBarsDirty = f->flightBarsDirty = f->keyHoleBarsDirty = f->edgeBarsDirty =
                        f->liftPointBarsDirty = 1;
                f->regenerate();
            }
    }
    state.SetItemsProcessed(state.iterations() * 4 * kStoreys);
}

void BM_RegenerateFlights(benchmark::State& state) { regenerateFlights(state, true); }
void BM_RegenerateFlightConcrete(benchmark::State& state) { regenerateFlights(state, false); }

void BM_BareSweepOfTheProfiles(benchmark::State& state)
{
    const auto stairs = building();
    struct Job {
        MultiLine section, path;
    };
    std::vector<Job> jobs;
    for (const auto& stair : stairs)
        for (subStairStair* f : stair->collectFlights(false)) {
            f->regenerate();
            Job j;
            j.section = *f->profile;
            j.path.addPoint(VORN::Vector3(0, 0, 0));
            j.path.addPoint(VORN::Vector3(0, 0, f->flightWidth()));
            jobs.push_back(std::move(j));
        }
    for (auto _ : state)
        for (Job& j : jobs)
            benchmark::DoNotOptimize(buildSweptMesh({{0, &j.section}}, j.path, 3, true, 12));
    state.SetItemsProcessed(state.iterations() * int64_t(jobs.size()));
}

// A flight of the default stair, its solid without holes, and two holes over its seats.
struct HoledFlight {
    std::shared_ptr<Stair> stair;
    subStairStair* flight = nullptr;
    std::shared_ptr<MoveableMesh> solid;
    std::vector<EdgeHole> holes;
};

HoledFlight holedFlight()
{
    HoledFlight h;
    h.stair = makeObject<Stair>();
    stairSetting s = h.stair->getSetting();
    s.setTotalHeight(3.0f);
    h.stair->applySetting(s);
    h.flight = h.stair->collectFlights(true)[0];
    h.flight->regenerate();
    h.solid = std::make_shared<MoveableMesh>();
    h.solid->assign(*h.flight->meshData);
    // In the flight's frame: one over the bottom seat, one over the top seat.
    h.holes = {EdgeHole{-0.13f, 0.78f, 0.17f, 0.48f}, EdgeHole{2.9f, 0.9f, 3.3f, 0.6f}};
    return h;
}

// The box the flight cuts out over a rectangle, as a soup.
cgal::Soup boxSoup(const HoledFlight& h, const EdgeHole& r)
{
    MoveableMesh box;
    h.flight->cutOutBox(r, box);
    return toSurfaceMeshSoup(box);
}

void BM_FlightWithTwoEdgeHoles(benchmark::State& state)
{
    HoledFlight h = holedFlight();
    for (auto _ : state) {
        MoveableMesh work;
        work.assign(*h.solid);
        h.flight->cutOutRectangles(work, h.holes);
        benchmark::DoNotOptimize(work.positions->size());
    }
}

namespace PMP = CGAL::Polygon_mesh_processing;
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<K::Point_3>;

Mesh surfaceMesh(const cgal::Soup& soup)
{
    std::vector<K::Point_3> points;
    for (const auto& p : soup.points)
        points.emplace_back(p[0], p[1], p[2]);
    Mesh mesh;
    PMP::polygon_soup_to_polygon_mesh(points, soup.polygons, mesh);
    return mesh;
}

// The corefinement difference called directly, the flight and the two boxes as surface meshes
// made beforehand (their copies per run included, as the difference consumes its operands).
void BM_CorefinementDifferenceDirect(benchmark::State& state)
{
    HoledFlight h = holedFlight();
    MoveableMesh welded;
    welded.assign(*h.solid);
    welded.weldVertices();
    welded.removeUnusedVertices();
    welded.updatePolygonNormals();
    const Mesh flight = surfaceMesh(toSurfaceMeshSoup(welded));
    const Mesh first = surfaceMesh(boxSoup(h, h.holes[0])), second = surfaceMesh(boxSoup(h, h.holes[1]));
    for (auto _ : state) {
        Mesh a = flight, b = first, c = second, once, twice;
        if (!PMP::corefine_and_compute_difference(a, b, once) || !PMP::corefine_and_compute_difference(once, c, twice))
            state.SkipWithError("corefinement failed");
        benchmark::DoNotOptimize(twice.number_of_faces());
    }
}

// The same solids through our helper around the corefinement (soups in and out).
void BM_CorefinementDifferenceHelper(benchmark::State& state)
{
    HoledFlight h = holedFlight();
    MoveableMesh welded;
    welded.assign(*h.solid);
    welded.weldVertices();
    welded.removeUnusedVertices();
    welded.updatePolygonNormals();
    const cgal::Soup flight = toSurfaceMeshSoup(welded);
    const cgal::Soup first = boxSoup(h, h.holes[0]), second = boxSoup(h, h.holes[1]);
    for (auto _ : state) {
        cgal::Soup once, twice;
        cgal::subtractSoups(flight, first, once);
        cgal::subtractSoups(once, second, twice);
        benchmark::DoNotOptimize(twice.points.size());
    }
}

// The helper with both boxes in one operand, as the flight cuts its holes.
void BM_CorefinementDifferenceHelperBothBoxes(benchmark::State& state)
{
    HoledFlight h = holedFlight();
    MoveableMesh welded;
    welded.assign(*h.solid);
    welded.weldVertices();
    welded.removeUnusedVertices();
    welded.updatePolygonNormals();
    const cgal::Soup flight = toSurfaceMeshSoup(welded);
    cgal::Soup boxes = boxSoup(h, h.holes[0]);
    const cgal::Soup second = boxSoup(h, h.holes[1]);
    const size_t base = boxes.points.size();
    boxes.points.insert(boxes.points.end(), second.points.begin(), second.points.end());
    for (std::vector<size_t> f : second.polygons) {
        for (size_t& i : f)
            i += base;
        boxes.polygons.push_back(f);
    }
    for (auto _ : state) {
        cgal::Soup out;
        cgal::subtractSoups(flight, boxes, out);
        benchmark::DoNotOptimize(out.points.size());
    }
}

// A regenerated flight of the default stair with its ten bar groups.
struct BarredFlight {
    std::shared_ptr<Stair> stair;
    subStairStair* flight = nullptr;
};

BarredFlight barredFlight()
{
    BarredFlight b;
    b.stair = makeObject<Stair>();
    stairSetting s = b.stair->getSetting();
    s.setTotalHeight(3.0f);
    b.stair->applySetting(s);
    b.flight = b.stair->collectFlights(true)[0];
    b.flight->regenerate();
    return b;
}

void BM_FlightSteelVolume(benchmark::State& state)
{
    BarredFlight b = barredFlight();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.flight->getSteelVolume());
}

// The same volume with CGAL's AABB tree over the same triangles: each bar segment split at its
// crossings with the solid's faces, the pieces' lengths times the cross-section.
void BM_SteelVolumeAabbTree(benchmark::State& state)
{
    BarredFlight b = barredFlight();
    const MoveableMesh& m = *b.flight->meshData;
    cgal::Soup soup;
    for (const VORN::Vector3& p : *m.positions)
        soup.points.push_back({double(p.x), double(p.y), double(p.z)});
    const auto& t = *m.triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3)
        soup.polygons.push_back({size_t(t[k]), size_t(t[k + 1]), size_t(t[k + 2])});
    std::vector<K::Point_3> points;
    for (const auto& p : soup.points)
        points.emplace_back(p[0], p[1], p[2]);
    std::vector<K::Triangle_3> triangles;
    for (const auto& f : soup.polygons)
        triangles.emplace_back(points[f[0]], points[f[1]], points[f[2]]);
    using TriPrimitive = CGAL::AABB_triangle_primitive<K, std::vector<K::Triangle_3>::const_iterator>;
    using TriTree = CGAL::AABB_tree<CGAL::AABB_traits<K, TriPrimitive>>;
    std::vector<std::shared_ptr<RebarData>> bars;
    for (const auto& g : b.flight->groups)
        if (g)
            for (const auto& bar : g->copyRebarList(true))
                bars.push_back(bar);
    for (auto _ : state) {
        TriTree tree(triangles.begin(), triangles.end());
        double volume = 0;
        std::vector<double> cuts;
        for (const auto& bar : bars)
            for (SingleLine& line : bar->getShape().lines) {
                const double r = line.sweepRadius < 1e-4f ? bar->radius : line.sweepRadius;
                const auto& v = line.vertices;
                const size_t n = v.size() < 2 ? 0 : (line.closed ? v.size() : v.size() - 1);
                for (size_t k = 0; k < n; ++k) {
                    const K::Point_3 a(v[k].x, v[k].y, v[k].z), c(v[(k + 1) % v.size()].x, v[(k + 1) % v.size()].y,
                                                                  v[(k + 1) % v.size()].z);
                    if (a == c)
                        continue;
                    const K::Segment_3 seg(a, c);
                    std::vector<TriTree::Intersection_and_primitive_id<K::Segment_3>::Type> hits;
                    tree.all_intersections(seg, std::back_inserter(hits));
                    cuts.assign({0.0, 1.0});
                    const double len = std::sqrt(seg.squared_length());
                    for (const auto& hit : hits)
                        if (const K::Point_3* p = boost::get<K::Point_3>(&hit.first))
                            cuts.push_back(std::sqrt(CGAL::squared_distance(a, *p)) / len);
                    std::sort(cuts.begin(), cuts.end());
                    for (size_t j = 0; j + 1 < cuts.size(); ++j)
                        volume += (cuts[j + 1] - cuts[j]) * len * M_PI * r * r;
                }
            }
        benchmark::DoNotOptimize(volume);
    }
}

}  // namespace

BENCHMARK(BM_FlightWithTwoEdgeHoles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorefinementDifferenceDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorefinementDifferenceHelper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorefinementDifferenceHelperBothBoxes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlightSteelVolume)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteelVolumeAabbTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegenerateFlights)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegenerateFlightConcrete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSweepOfTheProfiles)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
