// Weighing a truss bar whose web bars lie on one straight line (a flat custom section), by the
// number of web vertices: 10,000 against 100,000. Every web vertex is an arc whose plane normal
// the arc caches must find; the time must grow linearly with the count (about tenfold), not with
// its square.
#include <benchmark/benchmark.h>

#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"

namespace {

using VORN::Vector3;

// A steel-pipe truss with a 10 mm pitch and a section of nothing: both web bars are zig-zags
// flattened onto the run's line, about 4 vertices per pitch each.
void setUpFlatTruss(zel::walkingReinforcement& truss, int webVertices)
{
    const float pitch = 0.01f;
    truss.steelPipe = true;
    truss.pipePitch = pitch;
    truss.customSize = true;
    truss.customWidth = truss.customHeight = 0;
    truss.customTopRadius = truss.customWebRadius = truss.customBottomRadius = 0;
    // Two web bars share the count.
    truss.setPathPoints({{Vector3::ZERO, float(webVertices) / 2 / 4 * pitch}});
}

void BM_TrussWeightByWebVertices(benchmark::State& state)
{
    const int webVertices = int(state.range(0));
    size_t counted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zel::walkingReinforcement truss;
        setUpFlatTruss(truss, webVertices);
        truss.updateGeometry();
        state.ResumeTiming();
        benchmark::DoNotOptimize(truss.computeWeight(-1));
        counted = 0;
        for (int slot : {1, 3})
            for (const auto& line : truss.bars[size_t(slot)]->shape.lines) counted += line.vertices.size();
    }
    state.counters["web_vertices"] = double(counted);
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_TrussWeightByWebVertices)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
