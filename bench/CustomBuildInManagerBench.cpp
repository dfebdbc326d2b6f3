// The settings library manager's record list of kind 7 with 1,000 plan notations used by 12,000
// beams (headless manager, no GUI):
// - showKind collecting the names in use in one walk over the beams into a hash set, against the
//   list built by asking the model once per record (goal: at least 20 times faster and at most
//   5 ms, with the same colours; the baseline is measured in the same run).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "beam/Beam2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace {

using namespace zel;

constexpr int kRecords = 1000;
constexpr int kBeams = 12000;

struct ListScene {
    ListScene()
    {
        objects = std::make_unique<ObjectManager>();
        undo = std::make_unique<UndoStack>();
        const auto floor = objects->currentBuilding().addFloor(1);
        floor->storeyHeight = 3.0f;
        if (!floor->search)
            floor->search = std::make_shared<BPCSearch>();
        PropertyLibrary& library = getPropertyLibrary(kPropertyBeamSection);
        library.clear();
        for (int i = 0; i < kRecords; ++i)
            library.getOrCreate("KL" + std::to_string(i));
        // Three of four records in use, twelve beams per used record or so.
        for (int i = 0; i < kBeams; ++i) {
            auto r = floor->search->createResult(3);
            const float z = float(i) * 0.5f;
            for (const VORN::Vector3& p : {VORN::Vector3(0, 0, z), VORN::Vector3(6, 0, z), VORN::Vector3(6, 0, z + 0.3f),
                                           VORN::Vector3(0, 0, z + 0.3f)})
                r->recognisedOutline.push_back(p);
            r->beamSettingName = "KL" + std::to_string((i % 750) * 4 / 3);
            r->prefab = r->prefabEnabled = true;
            floor->makeBeamFromResult(r);
        }
        manager = std::make_unique<GUI_CustomBuildInManager>();
    }
    std::unique_ptr<ObjectManager> objects;
    std::unique_ptr<UndoStack> undo;
    std::unique_ptr<GUI_CustomBuildInManager> manager;
};

ListScene& listScene()
{
    static ListScene scene;
    return scene;
}

void BM_ShowKindOneWalk(benchmark::State& state)
{
    ListScene& s = listScene();
    for (auto _ : state) {
        s.manager->showKind(kPropertyBeamSection, true);
        benchmark::DoNotOptimize(s.manager->listEntries().data());
    }
    size_t used = 0;
    for (const auto& e : s.manager->listEntries())
        used += e.colour != GUI_CustomBuildInManager::kColourUnused;
    state.counters["records_in_use"] = double(used);
}
BENCHMARK(BM_ShowKindOneWalk)->Unit(benchmark::kMillisecond);

void BM_ListAskingPerRecord(benchmark::State& state)
{
    ListScene& s = listScene();
    for (auto _ : state) {
        auto entries = GUI_CustomBuildInManager::buildListEntriesPerRecord(kPropertyBeamSection, 0);
        benchmark::DoNotOptimize(entries.data());
    }
    // Same colours as the one walk.
    const auto entries = GUI_CustomBuildInManager::buildListEntriesPerRecord(kPropertyBeamSection, 0);
    s.manager->showKind(kPropertyBeamSection, true);
    size_t differing = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        differing += entries[i].colour != s.manager->listEntries()[i].colour;
    state.counters["differing_colours"] = double(differing);
}
BENCHMARK(BM_ListAskingPerRecord)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
