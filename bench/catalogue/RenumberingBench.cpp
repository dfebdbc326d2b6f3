// Renumbering the 1,950 slab panels of a tower (about sixty panel types, turned copies among
// them) as the numbering dialog does: identical panels grouped under the dialog's features and
// half-turn matching. The grouping that indexes the panels by their plan extents
// (BM_GroupIndexed) against comparing every panel with every later one (BM_GroupPairwise): the
// same groups, at least 10 times as fast. BM_NumberPanels is the whole numbering of the kind.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "catalogue/ComponentNumbering.h"

namespace {

using namespace zel;

constexpr uint32_t kDialogFlags = 0x13357 | kNumberReversedMatches;

struct Panel : NumberedComponent {
    int64_t componentNumber() const override { return number; }
    void setComponentNumber(int64_t value) override { number = value; }
    std::string qualifiedName() const override { return {}; }
    int64_t number = -1;
};

uint32_t mm(int millimetres)
{
    return uint32_t(millimetres + 32000);
}

struct Tower {
    Tower() : panels(1950)
    {
        std::mt19937 rng(1950);
        for (size_t i = 0; i < panels.size(); ++i) {
            const int type = int(rng() % 60);
            const int span = 2400 + 300 * (type % 12), width = 1200 + 200 * (type / 12);
            const bool turned = rng() % 2 == 0;
            IDData placed;
            placed.typeFlag = 0x100000;
            placed.kind = uint8_t(type % 2);
            placed.lists[0] = {mm(span), mm(width)};
            placed.lists[1] = {uint32_t(8 + type % 3), uint32_t(6 + type % 4)};
            placed.lists[2] = {mm(150 + 10 * (type % 5))};
            placed.lists[16] = {mm(60), mm(70)};
            placed.lists[18] = {uint32_t(1 + type % 2), uint32_t(type % 10)};
            placed.lists[17] = {0};
            IDData reversed = placed;
            reversed.lists[0] = {mm(width), mm(span)};
            reversed.lists[17] = {180};
            IDData merged;
            mergeIDData(merged, turned ? reversed : placed, turned ? placed : reversed);
            store.addComponent(merged, &panels[i], int32_t(i / 65));
        }
    }
    std::vector<Panel> panels;
    ComponentNumbering store;
};

Tower& tower()
{
    static Tower instance;
    return instance;
}

void BM_GroupPairwise(benchmark::State& state)
{
    Tower& t = tower();
    size_t groups = 0;
    for (auto _ : state)
        groups = groupIdenticalComponentsPairwise(t.store, kDialogFlags, ~uint64_t(0), 0).size();
    state.counters["groups"] = double(groups);
}
BENCHMARK(BM_GroupPairwise)->Unit(benchmark::kMillisecond);

void BM_GroupIndexed(benchmark::State& state)
{
    Tower& t = tower();
    if (groupIdenticalComponents(t.store, kDialogFlags, ~uint64_t(0), 0) !=
        groupIdenticalComponentsPairwise(t.store, kDialogFlags, ~uint64_t(0), 0)) {
        state.SkipWithError("the indexed groups differ from the pairwise ones");
        return;
    }
    size_t groups = 0;
    for (auto _ : state)
        groups = groupIdenticalComponents(t.store, kDialogFlags, ~uint64_t(0), 0).size();
    state.counters["groups"] = double(groups);
}
BENCHMARK(BM_GroupIndexed)->Unit(benchmark::kMillisecond);

void BM_NumberPanels(benchmark::State& state)
{
    Tower& t = tower();
    for (auto _ : state)
        benchmark::DoNotOptimize(numberComponentsOfType(t.store, 0x100000, 0, kDialogFlags, ~uint64_t(0)));
}
BENCHMARK(BM_NumberPanels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
