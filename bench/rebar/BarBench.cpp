// Rebuilding 100,000 bars of mixed kinds (hooked plain bars, cranked bars, hoops and shrouding
// wires), against the baseline of writing the same number of vertices into plain arrays. The
// target is at most 5 microseconds per bar.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

namespace {

using VORN::Vector3;
// Divisible by four, so the switch in makeBars yields exactly 50,000 plain bars, 25,000 hoops and
// 25,000 wires.
constexpr int kBars = 100000;

std::vector<std::shared_ptr<zel::RebarData>> makeBars()
{
    std::vector<std::shared_ptr<zel::RebarData>> bars;
    bars.reserve(kBars);
    for (int i = 0; i < kBars; ++i) {
        // Repeats every hundred bars, running from 0 to 9.9.
        const float x = float(i % 100) * 0.1f;
        switch (i % 4) {
        case 0: case 1: {
            auto bar = zel::RebarBatch::createRebarData(nullptr, i % 4 == 0 ? 1 : 8);
            zel::MultiLine m;
            m.addPoint(Vector3(x, 0, 0));
            m.addPoint(Vector3(x + 3, 0, 0));
            m.addPoint(Vector3(x + 3, 1, 0));
            bar->editShape() = m;
            bar->endPoints[0].type = i % 4 == 0 ? 3 : 7;
            bar->endPoints[0].hookParamA = 0.02f;
            bar->endPoints[1].type = 4;
            bars.push_back(bar);
            break;
        }
        case 2: {
            auto hoop = std::make_shared<zel::RebarData_Hooping>();
            hoop->hoopWidth = 0.3f + float(i % 7) * 0.01f;
            hoop->hoopHeight = 0.5f;
            // Only i = 2, 6, 10 and so on reach this case, so the test holds for every third hoop:
            // i = 6, 18, 30.
            hoop->hoopType = i % 3 == 0 ? 1 : 0;
            bars.push_back(hoop);
            break;
        }
        default: {
            auto wire = std::make_shared<zel::ShroudingWireRebarData>();
            // i % 4 is 3 for every bar that gets here, so the wires differ only in x.
            wire->setWireParams(Vector3(x, 0, 0), Vector3(x, 0, 0.25f), 0.006f, 0.008f, 0, 0, i % 4, false, 0);
            bars.push_back(wire);
            break;
        }
        }
    }
    return bars;
}

// Reads the shapes as they stand, so both benchmarks call it only after rebuildAll.
size_t vertexCount(const std::vector<std::shared_ptr<zel::RebarData>>& bars)
{
    size_t n = 0;
    for (const auto& bar : bars)
        for (const auto& line : bar->shape.lines) n += line.vertices.size();
    return n;
}

void rebuildAll(std::vector<std::shared_ptr<zel::RebarData>>& bars)
{
    for (auto& bar : bars) {
        // Wires go through their own builder. The pending flag is raised again on each pass,
        // because the same wires come round every time.
        if (auto* wire = dynamic_cast<zel::ShroudingWireRebarData*>(bar.get())) {
            wire->rebuildPending = true;
            wire->buildWireShape();
        } else {
            bar->rebuild();
        }
    }
}

void BM_RebuildMixedBars(benchmark::State& state)
{
    auto bars = makeBars();
    // One untimed pass first, so the timed ones rebuild bars that have been built before.
    rebuildAll(bars);
    for (auto _ : state) {
        rebuildAll(bars);
        benchmark::ClobberMemory();
    }
    // The inverted rate is time per unit: a pass of 0.2 s gives 0.2 / (100,000 * 1e-6) = 2
    // microseconds per bar.
    state.counters["us_per_bar"] = benchmark::Counter(double(kBars) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                               benchmark::Counter::kInvert);
    state.counters["vertices"] = double(vertexCount(bars));
}
BENCHMARK(BM_RebuildMixedBars)->Unit(benchmark::kMillisecond);

// Baseline: the same number of vertices written into per-bar arrays.
void BM_WriteSameVertices(benchmark::State& state)
{
    auto bars = makeBars();
    rebuildAll(bars);
    const size_t total = vertexCount(bars);
    // Whole division plus one: 730,000 vertices would give 7 + 1 = 8 per bar, so the baseline
    // always writes somewhat more than the bars hold, never less.
    const size_t perBar = total / kBars + 1;
    std::vector<std::vector<zel::SingleLine::Vertex>> out(kBars);
    for (auto _ : state) {
        for (int b = 0; b < kBars; ++b) {
            auto& v = out[size_t(b)];
            // clear keeps the capacity, so the arrays allocate in the first pass and later passes
            // only write.
            v.clear();
            for (size_t k = 0; k < perBar; ++k) v.emplace_back(Vector3(float(k), float(b), 0), 0);
        }
        benchmark::ClobberMemory();
    }
    // The count really written, which is above the bars' own total because perBar is rounded up.
    state.counters["vertices"] = double(perBar * kBars);
}
BENCHMARK(BM_WriteSameVertices)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
