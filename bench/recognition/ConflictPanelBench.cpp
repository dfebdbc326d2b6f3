// The pair lists of the recognition conflict panel over a building of 30 floors with 250
// recognised results each (columns on a grid, beams and walls between them, slabs in the bays,
// a few members shifted onto their neighbours): the floor's box-pruned conflict pass, as every
// rebuild of the panel runs it, against the literal test of every pair of results of different
// lists. Both give the same pairs (checked before timing).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace {

using zel::BPCSearch;
using zel::SearchResult;

void conflictBenchRect(BPCSearch& s, int32_t kind, float x0, float z0, float x1, float z1)
{
    auto r = s.createResult(kind);
    for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})
        r->recognisedOutline.push_back({x, 0, z});
}

// About 250 results: a 6 x 5 grid of columns, beams along x, walls along z, slabs in the bays;
// every seventh beam and wall pushed into its neighbour.
std::unique_ptr<BPCSearch> conflictBenchFloor(unsigned seed)
{
    auto s = std::make_unique<BPCSearch>();
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> shift(0.2f, 0.6f);
    int n = 0;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            const float x = i * 6.0f, z = j * 5.0f;
            conflictBenchRect(*s, zel::kResultColumn, x - 0.25f, z - 0.25f, x + 0.25f, z + 0.25f);
            const float push = (++n % 7 == 0) ? shift(random) : 0.0f;
            if (i < 7)
                conflictBenchRect(*s, zel::kResultBeam, x + 0.25f - push, z - 0.15f, x + 5.75f, z + 0.15f + push);
            if (j < 7)
                conflictBenchRect(*s, zel::kResultWall, x - 0.1f - push, z + 0.25f, x + 0.1f, z + 4.75f + push);
            if (i < 7 && j < 7 && n % 3 == 0)
                conflictBenchRect(*s, zel::kResultSlab, x + 0.25f, z + 0.25f, x + 5.75f, z + 4.75f);
        }
    return s;
}

std::vector<std::unique_ptr<BPCSearch>>& conflictBenchBuilding()
{
    static std::vector<std::unique_ptr<BPCSearch>> floors = [] {
        std::vector<std::unique_ptr<BPCSearch>> out;
        for (unsigned f = 0; f < 30; ++f)
            out.push_back(conflictBenchFloor(f + 1));
        return out;
    }();
    return floors;
}

void clearConflicts(BPCSearch& s)
{
    for (int number = 1; number <= 5; ++number)
        for (const auto& r : s.list(number))
            r->setConflicts({});
}

// Every pair of results of two different main lists, tested without any pruning.
void literalConflictPass(BPCSearch& s)
{
    for (const auto& slab : s.list(5))
        slab->setOutlineOffset(-0.0005f);
    for (int a = 1; a <= 4; ++a)
        for (int b = a + 1; b <= 5; ++b)
            for (const auto& first : s.list(a))
                for (const auto& second : s.list(b))
                    if (!first->hidden && !second->hidden)
                        first->addConflictIfOverlapping(second);
    for (const auto& slab : s.list(5))
        slab->resetOutline();
}

size_t pairCount(BPCSearch& s, bool literal)
{
    clearConflicts(s);
    if (literal)
        literalConflictPass(s);
    else
        s.applySearchResultsAfterLoad();
    return s.conflictPairs().size();
}

void checkSamePairs()
{
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    size_t total = 0, results = 0;
    for (const auto& floor : conflictBenchBuilding()) {
        clearConflicts(*floor);
        literalConflictPass(*floor);
        const auto literal = floor->conflictPairs();
        clearConflicts(*floor);
        floor->applySearchResultsAfterLoad();
        if (floor->conflictPairs() != literal) {
            std::fprintf(stderr, "the pruned pass lists other pairs than the literal one\n");
            std::abort();
        }
        total += literal.size();
        for (int number = 1; number <= 5; ++number)
            results += floor->list(number).size();
    }
    std::printf("30 floors, %zu results, %zu conflict pairs\n", results, total);
}

void BM_ConflictPairsPruned(benchmark::State& state)
{
    checkSamePairs();
    for (auto _ : state) {
        size_t pairs = 0;
        for (const auto& floor : conflictBenchBuilding())
            pairs += pairCount(*floor, false);
        benchmark::DoNotOptimize(pairs);
    }
}
BENCHMARK(BM_ConflictPairsPruned)->Unit(benchmark::kMillisecond);

void BM_ConflictPairsLiteral(benchmark::State& state)
{
    checkSamePairs();
    for (auto _ : state) {
        size_t pairs = 0;
        for (const auto& floor : conflictBenchBuilding())
            pairs += pairCount(*floor, true);
        benchmark::DoNotOptimize(pairs);
    }
}
BENCHMARK(BM_ConflictPairsLiteral)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
