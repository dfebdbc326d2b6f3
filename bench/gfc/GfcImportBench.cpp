// GFC import speed: (1) grouping 2,000 wall sections by touching extents with the R-tree against
// the literal rescan from the first group after every join (same groups and member order; target
// at least 100x); (2) the floor chains of a 30-storey building (the two storeys of the import
// fixture repeated) on a pool of 8 workers against the inline run (target at least 4x).
#include "gfc/GFC_IO_Import.h"

#include "floor/FloorLayer.h"
#include "model/BaseObject.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTasks.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace zel;

// Rooms of four 0.2 m walls on a 4 m grid, every fifth room left out so that the walls form
// many groups of different sizes.
std::vector<ElementSection> wallLayout(int count)
{
    std::vector<ElementSection> out;
    const auto rect = [&out](float x0, float y0, float x1, float y1) {
        ElementSection s;
        s.outline = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        out.push_back(std::move(s));
    };
    for (int room = 0; int(out.size()) < count; ++room) {
        if (room % 5 == 4)
            continue;
        const float x = float(room % 25) * 4.5f, y = float(room / 25) * 4.5f;
        rect(x, y, x + 4, y + 0.2f);
        rect(x + 3.8f, y, x + 4, y + 4);
        rect(x, y + 3.8f, x + 4, y + 4);
        rect(x, y, x + 0.2f, y + 4);
    }
    out.resize(size_t(count));
    return out;
}

void BM_GroupLiteral(benchmark::State& state)
{
    auto sections = wallLayout(2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(groupSectionsByBoundsLiteral(sections)->size());
}

void BM_GroupIndexed(benchmark::State& state)
{
    auto sections = wallLayout(2000);
    // Checked once per program run (the literal grouping takes seconds).
    static const bool same = [&sections] {
        const auto a = groupSectionsByBoundsLiteral(sections);
        const auto b = groupSectionsByBounds(sections);
        bool equal = a->size() == b->size();
        for (size_t i = 0; equal && i < a->size(); ++i)
            equal = (*a)[i].members == (*b)[i].members;
        return equal;
    }();
    if (!same)
        state.SkipWithError("the indexed grouping differs from the literal one");
    for (auto _ : state)
        benchmark::DoNotOptimize(groupSectionsByBounds(sections)->size());
}

std::shared_ptr<GFC_IO_Import> thirtyStoreys()
{
    static std::shared_ptr<GFC_IO_Import> base = [] {
        auto importer = std::make_shared<GFC_IO_Import>();
        importer->readGfcFile((std::filesystem::path(KVTA_GFC_FIXTURE_DIR) / "import_building_mm.gfc").u16string());
        return importer;
    }();
    auto importer = std::make_shared<GFC_IO_Import>();
    for (int i = 0; i < 15; ++i)
        importer->floors.insert(importer->floors.end(), base->floors.begin(), base->floors.end());
    return importer;
}

std::vector<std::shared_ptr<GFC_IO_Import::ThreadRunResource>> floorResources(const std::shared_ptr<GFC_IO_Import>& importer)
{
    if (!SearchResult::createInFloor)
        SearchResult::createInFloor = [](FloorLayer* floor, int32_t kind) -> std::shared_ptr<SearchResult> {
            return floor && floor->search ? floor->search->createResult(kind) : nullptr;
        };
    std::vector<std::shared_ptr<GFC_IO_Import::ThreadRunResource>> out;
    for (size_t i = 0; i < importer->floors.size(); ++i) {
        auto r = std::make_shared<GFC_IO_Import::ThreadRunResource>();
        r->floorIndex = int(i);
        r->floor = makeObject<FloorLayer>();
        r->importer = importer;
        out.push_back(r);
    }
    return out;
}

void BM_ChainsInline(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto importer = thirtyStoreys();
        auto resources = floorResources(importer);
        state.ResumeTiming();
        for (const auto& r : resources)
            importer->runWallStage(nullptr, r);
    }
}

void BM_ChainsPool(benchmark::State& state)
{
    auto pool = std::make_unique<ThreadPool>(8);
    for (auto _ : state) {
        state.PauseTiming();
        auto importer = thirtyStoreys();
        auto resources = floorResources(importer);
        state.ResumeTiming();
        auto* group = new ThreadGroupTask_NonePecentNoneEnd(pool.get());
        for (const auto& r : resources)
            group->addChildTask([importer, r](ThreadTaskBase* child) {
                importer->runWallStage(child, r);
                return 0;
            });
        group->runAndWait();
    }
}

}  // namespace

BENCHMARK(BM_GroupLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainsInline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChainsPool)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
