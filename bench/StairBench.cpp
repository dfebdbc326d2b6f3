// Stair flights: regenerating the 120 flights of a 30-storey building (two stairs of two flights
// per storey: concrete, bars), against the bare sweep of the same flights' profiles along their
// widths; and a flight's two edge holes cut out of its solid, against the corefinement difference
// called directly on the same solids.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "geometry/MeshSolids.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"

using namespace zel;

namespace {

// The other counts follow from this one: 2 * 30 = 60 stairs and, at two flights a stair, the 4 *
// 30 = 120 items a pass reported below.
constexpr int kStoreys = 30;

std::vector<std::shared_ptr<Stair>> building()
{
    std::vector<std::shared_ptr<Stair>> stairs;
    for (int k = 0; k < 2 * kStoreys; ++k) {
        auto stair = makeObject<Stair>();
        stairSetting s = stair->getSetting();
        // Two heights alternate: k = 0 gets 2.9, k = 1 gets 3.0. The change is made on the local s
        // and handed back through applySetting.
        s.setTotalHeight(k % 2 ? 3.0f : 2.9f);
        stair->applySetting(s);
        stairs.push_back(stair);
    }
    return stairs;
}

void BM_RegenerateFlights(benchmark::State& state)
{
    const auto stairs = building();
    for (auto _ : state) {
        for (const auto& stair : stairs)
            for (subStairStair* f : stair->collectFlights(false)) {
                // Marked again before each regeneration, so that every pass asks for the same work
                // whatever the pass before left behind.
                f->markRenderDataDirty();
                f->regenerate();
            }
    }
    state.SetItemsProcessed(state.iterations() * 4 * kStoreys);
}

void BM_BareSweepOfTheProfiles(benchmark::State& state)
{
    const auto stairs = building();
    struct Job {
        MultiLine section, path;
    };
    // Filled completely before timing starts. The timed loop takes the address of each job's
    // section, which stays valid because the vector no longer grows by then.
    std::vector<Job> jobs;
    for (const auto& stair : stairs)
        for (subStairStair* f : stair->collectFlights(false)) {
            f->regenerate();
            Job j;
            j.section = *f->profile;
            j.path.addPoint(VORN::Vector3(0, 0, 0));
            // Two points make a straight path along z, as long as the flight is wide.
            j.path.addPoint(VORN::Vector3(0, 0, f->flightWidth()));
            jobs.push_back(std::move(j));
        }
    for (auto _ : state)
        for (Job& j : jobs)
            benchmark::DoNotOptimize(buildSweptMesh({{0, &j.section}}, j.path, 3, true, 12));
    // Counted from the collected jobs, so the rate is per flight and compares with the one above.
    state.SetItemsProcessed(state.iterations() * int64_t(jobs.size()));
}

// A flight of the default stair, its solid without holes, and two holes over its seats.
struct HoledFlight {
    std::shared_ptr<Stair> stair;
    // A raw pointer obtained from the stair, which is why the struct carries the stair along with
    // it.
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

cgal::Soup boxSoup(const EdgeHole& r)
{
    // The outer loop runs over y, so corners 0 to 3 lie at y = -1.01 and corner i + 4 lies above
    // corner i: corner 6 is (maxX, 2, maxZ).
    cgal::Soup soup;
    for (float y : {-1.01f, 2.0f})
        for (auto [x, z] : {std::pair{r.minX, r.minZ}, {r.maxX, r.minZ}, {r.maxX, r.maxZ}, {r.minX, r.maxZ}})
            soup.points.push_back({double(x), double(y), double(z)});
    // Neighbouring faces run along their common edge in opposite directions (1 to 0 in the first,
    // 0 to 1 in the third), which keeps the box consistently oriented. Reordering one face alone
    // would break that.
    const size_t faces[6][4] = {{3, 2, 1, 0}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& f : faces) {
        // Each quad is split along its first diagonal: {0, 1, 5, 4} gives 0, 1, 5 and 0, 5, 4,
        // making 12 triangles.
        soup.polygons.push_back({f[0], f[1], f[2]});
        soup.polygons.push_back({f[0], f[2], f[3]});
    }
    return soup;
}

void BM_FlightWithTwoEdgeHoles(benchmark::State& state)
{
    HoledFlight h = holedFlight();
    for (auto _ : state) {
        MoveableMesh work;
        // Refilled each pass so that the holes are cut from the solid without holes. This copying
        // counts in the measured time.
        work.assign(*h.solid);
        h.flight->cutOutRectangles(work, h.holes);
        benchmark::DoNotOptimize(work.positions->size());
    }
}

void BM_CorefinementDifferenceDirect(benchmark::State& state)
{
    HoledFlight h = holedFlight();
    MoveableMesh welded;
    welded.assign(*h.solid);
    // The preparation and the conversion to soups run once, outside the loop, so only the two
    // differences are timed.
    welded.weldVertices();
    welded.removeUnusedVertices();
    welded.updatePolygonNormals();
    const cgal::Soup flight = toSurfaceMeshSoup(welded);
    const cgal::Soup first = boxSoup(h.holes[0]), second = boxSoup(h.holes[1]);
    for (auto _ : state) {
        cgal::Soup once, twice;
        cgal::subtractSoups(flight, first, once);
        // Works on the first difference's result, so twice lacks both boxes.
        cgal::subtractSoups(once, second, twice);
        benchmark::DoNotOptimize(twice.points.size());
    }
}

}  // namespace

BENCHMARK(BM_FlightWithTwoEdgeHoles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorefinementDifferenceDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegenerateFlights)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSweepOfTheProfiles)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
