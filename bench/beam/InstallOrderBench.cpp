// Installation order of the beams of a 300-beam floor (a 16 x 10 grid of joints, every beam with
// bars protruding at both ends), against the plain form of the same order (every beam related to
// every other one, the raise scanning every chain). Both give the same numbers (checked before
// timing).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "beam/BeamInstallOrder.h"

using namespace zel;

namespace {

std::vector<BeamInstallOrder::Node> floorNodes()
{
    std::vector<BeamInstallOrder::Node> nodes;
    auto add = [&](VORN::Vector2 a, VORN::Vector2 b, int k) {
        BeamInstallOrder::Node n;
        n.width = 0.3f;
        VORN::Vector2 u = b - a;
        u.normalise();
        n.bodyStart = a + u * 0.15f;
        n.bodyEnd = b - u * 0.15f;
        n.startTip = n.bodyStart - u * 0.4f;
        n.endTip = n.bodyEnd + u * 0.4f;
        n.startBars = n.endBars = true;
        n.bodyLow = 0.5f;
        n.startLow = 0.02f * float((k * 7) % 11);
        n.endLow = 0.02f * float((k * 5) % 13);
        nodes.push_back(n);
    };
    int k = 0;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 15; ++col)
            add({6.0f * float(col), 6.0f * float(row)}, {6.0f * float(col + 1), 6.0f * float(row)}, k++);
    for (int col = 0; col < 16; ++col)
        for (int row = 0; row < 9; ++row)
            add({6.0f * float(col), 6.0f * float(row)}, {6.0f * float(col), 6.0f * float(row + 1)}, k++);
    return nodes;
}

std::vector<int32_t> numbers(bool scan)
{
    BeamInstallOrder order;
    order.plainForm = scan;
    order.buildFromNodes(floorNodes());
    std::vector<int32_t> out;
    for (const auto& n : order.nodes())
        out.push_back(n.number * 2 + (n.conflict ? 1 : 0));
    return out;
}

void run(benchmark::State& state, bool scan)
{
    if (numbers(false) != numbers(true)) {
        state.SkipWithError("the two raises give different numbers");
        return;
    }
    const auto nodes = floorNodes();
    for (auto _ : state) {
        BeamInstallOrder order;
        order.plainForm = scan;
        benchmark::DoNotOptimize(order.buildFromNodes(nodes));
    }
    state.counters["beams"] = double(nodes.size());
}

void BM_InstallOrder(benchmark::State& state) { run(state, false); }
void BM_InstallOrderPlainForm(benchmark::State& state) { run(state, true); }

}  // namespace

BENCHMARK(BM_InstallOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstallOrderPlainForm)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
