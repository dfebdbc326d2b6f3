// Whole-building clash check of a generated 30-storey tower (about 200,000 bars, plates and
// hoops; every member against itself, every beam against its columns, every slab panel against
// its four beams), preparation included, on 2 and 8 worker threads. The baseline is the check
// without item-pair pruning: every item pair of two meeting bar groups becomes a segment-test
// task, as the plain reading of the algorithm has it. Both give the same clash entries (checked
// once before timing). Target: at most 1 s on 8 threads and at least 4 times the baseline.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "../tests/rebar/ClashSignature.h"

namespace {

using namespace zel;
using namespace zel::clashtest;

Building& tower()
{
    static Building b = [] {
        BuildingSpec spec;
        spec.floors = 30;
        spec.baysX = 7;
        spec.baysZ = 6;
        spec.seed = 3;
        return makeBuilding(spec);
    }();
    return b;
}

void clearEntries(Building& b)
{
    for (const auto& item : b.items())
        item->clashEntries.clear();
}

void check(Building& b, size_t threads, bool prune, size_t* tasks = nullptr)
{
    static RebarConflictProcessor* processors[2][65] = {};
    RebarConflictProcessor*& p = processors[prune][threads];
    if (!p) {
        p = new RebarConflictProcessor();
        p->setWorkerCount(threads);
        for (int i = 0; i < 6; ++i)
            p->setTypePair(true, i);
        p->checkWithinGroup = true;
        p->pruneItemPairs = prune;
    }
    b.queue(*p);
    p->run(true, 1);
    if (tasks) {
        *tasks = p->tasks.size();
        std::fprintf(stderr, "threads %zu prune %d: preparation %lld ms, total %lld ms\n", threads, prune,
                     static_cast<long long>(RebarConflictProcessor::prepareMicros / 1000),
                     static_cast<long long>(RebarConflictProcessor::totalMicros / 1000));
    }
}

void verifyOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Building& b = tower();
    size_t pruned = 0, plain = 0;
    check(b, 8, true, &pruned);
    const auto fast = signature(b);
    clearEntries(b);
    check(b, 8, false, &plain);
    const auto literal = signature(b);
    clearEntries(b);
    std::fprintf(stderr, "items %zu, tasks %zu (baseline %zu), clash entries %zu, same entries: %s\n", b.itemCount,
                 pruned, plain, entryCount(fast), fast == literal ? "yes" : "NO");
    if (fast != literal)
        std::abort();
}

void BM_ClashCheck(benchmark::State& state)
{
    verifyOnce();
    Building& b = tower();
    for (auto _ : state) {
        check(b, static_cast<size_t>(state.range(0)), true);
        state.PauseTiming();
        clearEntries(b);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClashCheck)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClashCheckBaseline(benchmark::State& state)
{
    verifyOnce();
    Building& b = tower();
    for (auto _ : state) {
        check(b, static_cast<size_t>(state.range(0)), false);
        state.PauseTiming();
        clearEntries(b);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClashCheckBaseline)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
