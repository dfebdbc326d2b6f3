// The choice of module widths for a strip of a slab region: seven standard widths on a 30 m strip
// with a later-pour joint of 0.3. The remembered search is measured against the plain listing of
// every row, and both must choose the same row. A 30 m strip has a row without remainder (the
// search may stop there); 29.97 m has none, so the whole search runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "slab/ModuleRows.h"

using namespace zel;

namespace {

const std::vector<float> kModuleWidths{2.4f, 2.2f, 2.0f, 1.8f, 1.5f, 1.2f, 1.0f};
constexpr float kStripLengths[2] = {30.0f, 29.97f};
constexpr float kJoint = 0.3f;

void checkSameRow()
{
    static const bool checked = [] {
        for (float length : kStripLengths)
            for (bool odd : {false, true}) {
                const ModuleRowChoice a = chooseModuleRow(kModuleWidths, length, kJoint, odd);
                const ModuleRowChoice b = chooseModuleRowByListing(kModuleWidths, length, kJoint, odd);
                if (a.widths != b.widths || a.remainder != b.remainder) {
                    std::fprintf(stderr, "the search and the listing chose different rows at %g m\n", double(length));
                    std::abort();
                }
            }
        return true;
    }();
    (void)checked;
}

void BM_ModuleRowSearch(benchmark::State& state)
{
    checkSameRow();
    for (auto _ : state)
        benchmark::DoNotOptimize(chooseModuleRow(kModuleWidths, kStripLengths[state.range(0)], kJoint, false));
}
BENCHMARK(BM_ModuleRowSearch)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

void BM_ModuleRowListing(benchmark::State& state)
{
    checkSameRow();
    for (auto _ : state)
        benchmark::DoNotOptimize(chooseModuleRowByListing(kModuleWidths, kStripLengths[state.range(0)], kJoint, false));
}
BENCHMARK(BM_ModuleRowListing)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(0)->Arg(1);

}  // namespace
BENCHMARK_MAIN();
