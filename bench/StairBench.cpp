// Stair flights: regenerating the 120 flights of a 30-storey building (two stairs of two flights
// per storey), concrete with its top block, key holes and side recesses, against the bare sweep
// of the same flights' profiles along their widths.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"

using namespace zel;

namespace {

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

void BM_RegenerateFlights(benchmark::State& state)
{
    const auto stairs = building();
    for (auto _ : state) {
        for (const auto& stair : stairs)
            for (subStairStair* f : stair->collectFlights(false)) {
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

}  // namespace

BENCHMARK(BM_RegenerateFlights)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSweepOfTheProfiles)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
