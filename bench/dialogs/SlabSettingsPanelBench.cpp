// The slab settings panel on the null renderer: a refresh for one floor (40 regions, 65 panels)
// and for 1,200 regions (shown records, common values, fill, rules, folds) against filling one
// record alone plus one comparison pass over the records; and one thickness edit applied to the
// 40 regions (copies, apply, undo records, reselection) against the regeneration of the same
// regions alone.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <vector>

#include "app/GraphicsSystem.h"
#include "building/SelectionSet.h"
#include "dialogs/GUI_PlateSettings.h"
#include "export/PanelRegeneration.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "vorn/cegui/GuiSystem.h"

using namespace zel;

namespace {

struct SlabPanelRig {
    SlabPanelRig()
    {
        gui = VORN::GuiSystem::getSingletonPtr();
        if (!gui)
            gui = new VORN::GuiSystem(VORN::GuiBackend::createNull(), CEGUI::Sizef(1600, 900));
        window = gui->createWindow(CEGUI::Sizef(1600, 900));
        root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
        window->context().setRootWindow(root);
        graphics.workPhase = 2;
        floor = objects.currentBuilding().addFloor(1);
        floor->search = std::make_shared<BPCSearch>();
        main = std::make_unique<GUI_Main>(root, &console);
        panel = main->plateSettings.get();
        panel->attach(root, nullptr);
        panel->setVisible(true);
        // The layout search finds nothing new: the measured work is the panel's, not the planner's.
        setSlabLayoutSearch([](const std::vector<std::shared_ptr<SearchResult>>&, const plateSetting&, bool,
                               const std::vector<const PanelGroup*>&) {
            return std::vector<std::shared_ptr<plateSplitData>>{};
        });
    }
    // Regions alternating one and two panels (40 regions: 65 panels), each with its own record.
    std::vector<std::shared_ptr<Plate>> makeRegions(int count)
    {
        std::vector<std::shared_ptr<Plate>> out;
        for (int i = 0; i < count; ++i) {
            auto plate = makeObject<Plate>();
            floor->addChild(plate);
            auto result = floor->search->createResult(4);
            for (auto [x, z] : {std::pair{0.f, 0.f}, {3.f, 0.f}, {3.f, 4.f}, {0.f, 4.f}})
                result->recognisedOutline.push_back({x + 4.0f * float(i), 0, z});
            plate->linkReference(result);
            plate->setOwnSetting(plateSetting());
            plate->splitData = std::make_shared<plateSplitData>();
            plate->splitData->panelGroups.push_back(PanelGroup{});
            plate->layerColours = 1;
            for (int k = 0; k < (i % 8 < 5 ? 2 : 1); ++k)
                plate->addChild(makeObject<subPlate>());
            out.push_back(plate);
        }
        return out;
    }
    void select(const std::vector<std::shared_ptr<Plate>>& regions)
    {
        SelectionSet s;
        s.objects.assign(regions.begin(), regions.end());
        s.normalise();
        main->setSelection(s, nullptr, false, false);
    }
    VORN::GuiSystem* gui = nullptr;
    VORN::GuiWindow* window = nullptr;
    CEGUI::Window* root = nullptr;
    GraphicsSystem graphics;
    ObjectManager objects;
    UndoStack undo;
    GUI_Console console;
    std::shared_ptr<FloorLayer> floor;
    std::unique_ptr<GUI_Main> main;
    GUI_PlateSettings* panel = nullptr;
};

SlabPanelRig& rig()
{
    static SlabPanelRig* r = new SlabPanelRig();
    return *r;
}

std::vector<std::shared_ptr<Plate>>& regionsOf(int count)
{
    static std::vector<std::shared_ptr<Plate>> forty = rig().makeRegions(40);
    static std::vector<std::shared_ptr<Plate>> many = rig().makeRegions(1200);
    return count == 40 ? forty : many;
}

void BM_PanelRefresh(benchmark::State& state)
{
    auto& regions = regionsOf(int(state.range(0)));
    rig().select(regions);
    for (auto _ : state)
        rig().panel->refresh();
    state.SetLabel("shown records, common values, fill, rules, folds");
}
BENCHMARK(BM_PanelRefresh)->Arg(40)->Arg(1200)->Unit(benchmark::kMicrosecond);

// The baseline: one record filled alone, and one comparison of every record with the first.
void BM_FillOneRecordAndCompare(benchmark::State& state)
{
    auto& regions = regionsOf(int(state.range(0)));
    rig().select({regions.front()});
    std::vector<std::shared_ptr<plateSetting>> records;
    for (const auto& r : regions)
        records.push_back(r->effectivePlateSetting());
    const std::vector<std::shared_ptr<plateSetting>> one{records.front()};
    for (auto _ : state) {
        rig().panel->fillFromSettings(one);
        int equal = 0;
        for (const auto& r : records)
            equal += *r == *records.front();
        benchmark::DoNotOptimize(equal);
    }
}
BENCHMARK(BM_FillOneRecordAndCompare)->Arg(40)->Arg(1200)->Unit(benchmark::kMicrosecond);

// One accepted edit on the 40 regions, alternating two values so that every edit changes them.
void BM_ApplyToTargets(benchmark::State& state)
{
    auto& regions = regionsOf(40);
    rig().select(regions);
    bool thick = false;
    for (auto _ : state) {
        thick = !thick;
        const float value = thick ? 0.08f : 0.07f;
        UndoBase* group = nullptr;
        applyToTargets(*rig().panel, group, nullptr, [value](plateSetting& r) { return r.setPanelThickness(value); },
                       regions);
        state.PauseTiming();
        rig().undo.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyToTargets)->Unit(benchmark::kMicrosecond);

void BM_RegenerateAlone(benchmark::State& state)
{
    auto& regions = regionsOf(40);
    for (auto _ : state)
        benchmark::DoNotOptimize(regeneratePanelsBySetting(rig().objects.currentBuilding(), regions, 1));
}
BENCHMARK(BM_RegenerateAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
