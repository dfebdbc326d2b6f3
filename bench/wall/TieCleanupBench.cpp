// The tie clean-up of a 6 m wall (300 ties, 3,000 crossing points): the grid of cells against the
// pairwise test of every tie with every point; both must remove the same ties.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "rebar/RebarData.h"
#include "wall/WallHoopZones.h"

using namespace zel;

namespace {

struct Fixture {
    std::vector<std::shared_ptr<RebarData>> bars;
    std::vector<TieCandidate> ties;
    std::vector<VORN::Vector2> points;

    Fixture()
    {
        std::mt19937 random(35);
        std::uniform_real_distribution<float> x(0.0f, 6.0f), y(0.0f, 2.9f), r(0.003f, 0.006f);
        for (int i = 0; i < 300; ++i) {
            bars.push_back(std::make_shared<RebarData>());
            bars.back()->assignRadius(r(random));
            ties.push_back({x(random), y(random), bars.back().get()});
        }
        for (int i = 0; i < 3000; ++i)
            points.emplace_back(x(random), y(random));
    }
};

const Fixture& fixture()
{
    static const Fixture f;
    return f;
}

void BM_TieCleanupGrid(benchmark::State& state)
{
    const Fixture& f = fixture();
    if (tiesToRemove(f.ties, f.points) != tiesToRemovePairwise(f.ties, f.points)) {
        state.SkipWithError("the grid and the pairwise test remove different ties");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(tiesToRemove(f.ties, f.points));
}

void BM_TieCleanupPairwise(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(tiesToRemovePairwise(f.ties, f.points));
}

}  // namespace

BENCHMARK(BM_TieCleanupGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TieCleanupPairwise)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
