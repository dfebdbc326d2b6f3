// Bar-end queries of a seeded floor (13 regions laid out into 65 panels, 250 recognised beams,
// walls and columns around and over them): the panels' own query against the plain form of it in
// SlabBarEndReference.h, which moves every panel's bar outline into the region frame on every
// call and tests every recognised member of a kind against every ray. Both answer the same
// queries: five points on each edge of every panel, pointing out of the edge.
#include <benchmark/benchmark.h>

#include "SlabBarEndReference.h"
#include "app/ObjectMakers.h"

namespace {

namespace ref = zel::barEndReference;

const ref::SeededFloor& seededFloor()
{
    static const ref::SeededFloor floor = (zel::registerObjectMakers(), ref::SeededFloor());
    return floor;
}

void BM_BarEndQueries(benchmark::State& state)
{
    const auto queries = ref::edgeQueries(seededFloor());
    if (queries.empty())
        state.SkipWithError("the seeded floor has no panels");
    for (auto _ : state)
        for (const auto& q : queries) {
            float extra = 0;
            int32_t bent = 0;
            benchmark::DoNotOptimize(q.panel->queryEdgeEndTreatment(q.point, q.direction, &extra, &bent));
            benchmark::DoNotOptimize(extra);
        }
    state.SetItemsProcessed(state.iterations() * int64_t(queries.size()));
}

void BM_BarEndQueriesReference(benchmark::State& state)
{
    const auto queries = ref::edgeQueries(seededFloor());
    if (queries.empty())
        state.SkipWithError("the seeded floor has no panels");
    for (auto _ : state)
        for (const auto& q : queries) {
            float extra = 0;
            int32_t bent = 0;
            benchmark::DoNotOptimize(ref::queryEdgeEndTreatment(*q.panel, q.point, q.direction, &extra, &bent));
            benchmark::DoNotOptimize(extra);
        }
    state.SetItemsProcessed(state.iterations() * int64_t(queries.size()));
}

}  // namespace

BENCHMARK(BM_BarEndQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarEndQueriesReference)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
