// Grouping 28,800 bar rows (120 sheets of 240 rows) into bar types by their shape keys (6 x
// diameter, 6 x every multiplier, shape codes; tolerance 5): with buckets of equal length and
// equal leading multiples of 6, against the literal pairwise grouping. The goal is at least 100
// times faster with identical groups (the setup checks that they are identical). The pairwise
// reference compares every key with every later one (groupIdenticalComponentsPairwise); it once
// ran through the extent-indexed grouping and so no longer measured the pairwise form.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "reverse/FormulaStore.h"

namespace {

constexpr size_t kRows = 28800;

struct ShapeKeys {
    std::vector<std::vector<int32_t>> keys;
    std::vector<size_t> exact;
};

// Rows of a detail-sheet set: ten diameters, one to six segments with multipliers of 1.00 to
// 1.20 in steps of 0.05, up to three shape codes; about as many distinct shapes as such a set
// has.
const ShapeKeys& rows()
{
    static const ShapeKeys made = [] {
        ShapeKeys k;
        uint32_t state = 982448743u;
        auto next = [&state](uint32_t n) {
            state = state * 1103515245u + 12345u;
            return (state >> 8) % n;
        };
        const int32_t diameters[10] = {6, 8, 10, 12, 14, 16, 18, 20, 22, 25};
        for (size_t i = 0; i < kRows; ++i) {
            std::vector<int32_t> key{6 * diameters[next(10)]};
            const uint32_t segments = 1 + next(6);
            for (uint32_t s = 0; s < segments; ++s)
                key.push_back(6 * int32_t(100 + 5 * next(5)));
            const uint32_t codes = next(4);
            for (uint32_t c = 0; c < codes; ++c)
                key.push_back(int32_t(45 * next(5) + next(20)));
            k.keys.push_back(std::move(key));
            k.exact.push_back(1 + segments);
        }
        if (zel::groupShapeKeys(k.keys, k.exact) != zel::groupShapeKeysPairwise(k.keys)) {
            std::fprintf(stderr, "bucketed and pairwise groups differ\n");
            std::abort();
        }
        return k;
    }();
    return made;
}

void BM_BarTypesInBuckets(benchmark::State& state)
{
    const ShapeKeys& k = rows();
    size_t groups = 0;
    for (auto _ : state) {
        auto g = zel::groupShapeKeys(k.keys, k.exact);
        groups = g.size();
        benchmark::DoNotOptimize(g);
    }
    state.counters["groups"] = double(groups);
}
BENCHMARK(BM_BarTypesInBuckets)->Unit(benchmark::kMillisecond);

void BM_BarTypesPairwise(benchmark::State& state)
{
    const ShapeKeys& k = rows();
    for (auto _ : state) {
        auto g = zel::groupShapeKeysPairwise(k.keys);
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_BarTypesPairwise)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
