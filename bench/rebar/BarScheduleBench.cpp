// Grouping 50,000 bar lines for schedules: the bucketed greedy grouping of bar line kinds and the
// hash-map schedule rows, each against the plain pass that compares every line with every group
// or row made so far. Both give the same groups and rows (the tests check that); the lines come
// in about 2,000 kinds, half of them drawn in both directions.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "rebar/BarLineRecords.h"
#include "rebar/RebarData.h"
#include "slab/BarScheduleRows.h"
#include "slab/subPlate.h"

namespace {

using VORN::Vector3;
// With 2,000 kinds this makes about 25 lines of each on average.
constexpr int kLines = 50000;
constexpr int kKinds = 2000;

std::vector<std::vector<float>> kindSegments()
{
    // A fixed seed, so both sides of each comparison work on the same kinds in every run.
    std::mt19937 rng(7);
    std::vector<std::vector<float>> kinds;
    for (int k = 0; k < kKinds; ++k) {
        std::vector<float> s;
        // One to four segments, each a multiple of 0.05 between 0.05 and 3.0. n is drawn once,
        // before the first length.
        for (int i = 0, n = 1 + int(rng() % 4); i < n; ++i) s.push_back(0.05f * float(1 + rng() % 60));
        kinds.push_back(s);
    }
    return kinds;
}

std::vector<std::shared_ptr<zel::RebarData>> makeBars()
{
    const auto kinds = kindSegments();
    std::mt19937 rng(11);
    std::vector<std::shared_ptr<zel::RebarData>> bars;
    for (int i = 0; i < kLines; ++i) {
        auto bar = std::make_shared<zel::RebarData>();
        // 0.004, 0.005 or 0.006, drawn independently of the kind, so lines with equal segments can
        // still differ in radius.
        bar->assignRadius(0.004f + 0.001f * float(rng() % 3));
        std::vector<float> seg = kinds[rng() % kinds.size()];
        if (rng() % 2) seg.assign(seg.rbegin(), seg.rend());
        zel::SingleLine line;
        Vector3 p(0, 0, 0);
        line.vertices.emplace_back(p);
        // Even segments run along x and odd ones along z, which makes a staircase: lengths 1, 0.5,
        // 2 give the points (0, 0), (1, 0), (1, 0.5), (3, 0.5) in x and z. A line has one vertex
        // more than it has segments.
        for (size_t k = 0; k < seg.size(); ++k) {
            (k % 2 == 0 ? p.x : p.z) += seg[k];
            line.vertices.emplace_back(p);
        }
        // Each bar gets exactly one line; signatures() relies on this when it reads lines[0].
        bar->editShape().lines.push_back(line);
        bars.push_back(bar);
    }
    return bars;
}

// Made on the first call and kept until the program ends, so raw pointers to these bars stay valid
// in the benchmarks.
const std::vector<std::shared_ptr<zel::RebarData>>& bars()
{
    static const auto b = makeBars();
    return b;
}

const std::vector<std::vector<int32_t>>& signatures()
{
    // One signature per bar, in the order of bars(), computed once for both grouping benchmarks.
    static const auto s = [] {
        std::vector<std::vector<int32_t>> out;
        for (const auto& bar : bars()) out.push_back(zel::barLineSignature(bar->radius, bar->shape.lines[0]));
        return out;
    }();
    return s;
}

void BM_LineKinds_Bucketed(benchmark::State& state)
{
    // Fetched before the loop, so the time covers the grouping and not the making of signatures.
    const auto& sig = signatures();
    for (auto _ : state) benchmark::DoNotOptimize(zel::groupBarLineSignatures(sig, false, false));
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}
BENCHMARK(BM_LineKinds_Bucketed)->Unit(benchmark::kMillisecond);

void BM_LineKinds_Quadratic(benchmark::State& state)
{
    const auto& sig = signatures();
    for (auto _ : state) benchmark::DoNotOptimize(zel::groupBarLineSignaturesQuadratic(sig, false, false));
    // Makes the report show lines per second, comparable with the bucketed run.
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}
BENCHMARK(BM_LineKinds_Quadratic)->Unit(benchmark::kMillisecond);

void BM_ScheduleRows_HashMap(benchmark::State& state)
{
    zel::subPlate panel;
    for (auto _ : state) {
        // A new row list and collector for each pass; rows kept from the pass before would change
        // the work being timed.
        std::vector<zel::BarScheduleRow> rows;
        zel::BarScheduleCollector collector(rows);
        for (const auto& bar : bars()) collector.addBar(*bar, panel, false);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}
BENCHMARK(BM_ScheduleRows_HashMap)->Unit(benchmark::kMillisecond);

void BM_ScheduleRows_Quadratic(benchmark::State& state)
{
    zel::subPlate panel;
    // The pairs are put together before timing and only read in the loop. They all point to the
    // one panel above, which outlives the list.
    std::vector<std::pair<zel::RebarData*, const zel::subPlate*>> list;
    for (const auto& bar : bars()) list.emplace_back(bar.get(), &panel);
    for (auto _ : state) {
        std::vector<zel::BarScheduleRow> rows;
        zel::collectBarRowsQuadratic(rows, list, false);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}
BENCHMARK(BM_ScheduleRows_Quadratic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
