// Automatic position matching of 1,920 sheets against 1,950 panels: the name passes through a
// name index against testing every candidate in them. The first run checks that both give the
// same matches (and stops the program when they do not); the ratio of the two is the figure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/ObjectFactory.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/RevModelPlacement.h"
#include "reverse/TabPhaseResoult.h"
#include "slab/subPlate.h"

namespace {

using namespace zel;

struct Site {
    std::vector<std::unique_ptr<DwgDraw_SingleSubPlate>> sheets;
    std::vector<std::shared_ptr<BaseObject>> panels;
    std::vector<PendingSheet> pending;
    std::vector<PositionCandidate> candidates;

    Site()
    {
        std::mt19937 rng(107);
        // 1,950 panels of 65 names ("YB1" .. "YB65") in 30 sizes each; 1,920 sheets taking most
        // of them by name, some under names no panel has (found by size), a few missing.
        for (int i = 0; i < 1950; ++i) {
            panels.push_back(makeObjectByType(subPlate::kTypeFlag));
            PositionCandidate c;
            c.name = "YB" + std::to_string(1 + i % 65);
            c.larger = 3.0f + 0.1f * float(i / 65);
            c.smaller = 1.2f + 0.3f * float(i % 3);
            c.object = panels.back().get();
            candidates.push_back(c);
        }
        std::vector<int> order(1950);
        for (int i = 0; i < 1950; ++i)
            order[size_t(i)] = i;
        std::shuffle(order.begin(), order.end(), rng);
        for (int k = 0; k < 1920; ++k) {
            const PositionCandidate& c = candidates[size_t(order[size_t(k)])];
            sheets.emplace_back(newDrawingRecord());
            DwgDraw_SingleSubPlate& s = *sheets.back();
            s.result = makeAttachedDataRecord();
            s.result->plate->number = k % 40 == 0 ? "X" + std::to_string(k) : c.name;
            s.result->plate->length = c.larger + 0.01f * float(rng() % 3);
            s.result->plate->width = k % 97 == 0 ? 0.0f : c.smaller;
            PendingSheet p;
            p.sheet = &s;
            p.larger = std::max(s.result->plate->length, s.result->plate->width);
            p.smaller = std::min(s.result->plate->length, s.result->plate->width);
            pending.push_back(p);
        }
    }

    std::vector<BaseObject*> run(bool literal) const
    {
        std::vector<PendingSheet> p = pending;
        std::vector<PositionCandidate> c = candidates;
        decidePositionMatches(p, c, literal);
        std::vector<BaseObject*> out;
        for (const PendingSheet& s : p)
            out.push_back(s.matched);
        return out;
    }
};

const Site& site()
{
    static const Site s = [] {
        Site made;
        const std::vector<BaseObject*> fast = made.run(false), literal = made.run(true);
        size_t matched = 0;
        for (BaseObject* o : fast)
            matched += o ? 1 : 0;
        std::fprintf(stderr, "sheets %zu, panels %zu, matched %zu, same matches as testing every candidate: %s\n",
                     made.pending.size(), made.candidates.size(), matched, fast == literal ? "yes" : "NO");
        if (fast != literal)
            std::abort();
        return made;
    }();
    return s;
}

void MatchingWithNameIndex(benchmark::State& state)
{
    const Site& s = site();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.run(false));
}

void MatchingTestingEveryCandidate(benchmark::State& state)
{
    const Site& s = site();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.run(true));
}

}  // namespace

BENCHMARK(MatchingWithNameIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(MatchingTestingEveryCandidate)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
