// The rebar dialogs against their baselines in the same run:
// - structural reinforcement applied to one floor's 40 slab regions (80 panels) in one settings
//   copy per region, against the literal twelve passes of one field each (goal: at least 5 times
//   faster, with identical final settings, counted as "identical"), and against its floor: each
//   reached bar group's record written once and each bar placed once (goal: at most 1.25 times
//   that, and 16 ms at 40 regions; the twelve passes stay as a guard of at least 2 times);
// - the custom bar library loading and saving 200 shape files, against reading the same bytes
//   with one read each (goal: at most 3 times);
// - the bar attribute manager showing 2,600 bars, against one pass summing their line lengths
//   (goal: at most 3 times).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/GUI_CustomRebar.h"
#include "dialogs/GUI_RebarAttributeInfo.h"
#include "dialogs/GUI_StructReinforcement.h"
#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/PanelUndoScope.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "vorn/core/Quaternion.h"
#include "../../tests/support/TempDir.h"

using namespace zel;
using VORN::Vector3;

namespace {

// ---- structural reinforcement ------------------------------------------------------------------------

std::shared_ptr<plateSplitData> reinforcementStrips()
{
    auto d = std::make_shared<plateSplitData>();
    d->extentX = 5.1f;
    d->extentZ = 3.0f;
    d->localOutline = {Vector3(0, 0, 0), Vector3(5.1f, 0, 0), Vector3(5.1f, 0, 3), Vector3(0, 0, 3)};
    PanelGroup g;
    g.count = 2;
    g.width = 2.4f;
    g.length = 3.0f;
    g.joint = 0.3f;
    g.updateSizeKey();
    d->panelGroups = {g};
    return d;
}

struct ReinforcementFloor {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::vector<std::shared_ptr<Plate>> regions;

    ReinforcementFloor()
    {
        for (int i = 0; i < 40; ++i) {
            auto region = makeObject<Plate>();
            floor->addChild(region);
            if (i % 2)
                region->setOrientation(VORN::Quaternion(VORN::Radian(1.5707963f), Vector3(0, 1, 0)), false);
            region->setOwnSetting(plateSetting());
            region->splitData = reinforcementStrips();
            region->layoutPanels(region->splitData, false);
            for (subPlate* p : region->panels())
                for (RebarBatch** field : {&p->trusses, &p->rxBars, &p->rzBars})
                    p->ensureBarGroup(*field);
            regions.push_back(region);
        }
    }
};

ReinforcementFloor& reinforcementFloor()
{
    static ReinforcementFloor floor;
    return floor;
}

GUI_StructReinforcement::Values reinforcementValues(int round)
{
    // Every value differs from the last round's.
    if (round % 2)
        return {0.010f, 0.008f, 0.15f, 0.18f, 0.02f, 0.03f};
    return {0.012f, 0.010f, 0.18f, 0.15f, 0.03f, 0.02f};
}

// The original apply: twelve passes, each a fresh settings copy per region, one setter, one
// applySetting.
void twelvePasses(const std::vector<std::shared_ptr<Plate>>& regions, const GUI_StructReinforcement::Values& v,
                  UndoBase*& group)
{
    using Setter = bool (plateSetting::*)(float);
    struct Pass {
        bool mainX;
        Setter setter;
        int value;
    };
    const Pass passes[12] = {
        {true, &plateSetting::setBottomBarDiameterX, 0},  {true, &plateSetting::setBottomBarDiameterZ, 1},
        {true, &plateSetting::setBottomBarSpacingX, 2},   {true, &plateSetting::setBottomBarSpacingZ, 3},
        {true, &plateSetting::setBottomBarMarginX, 4},    {true, &plateSetting::setBottomBarMarginZ, 5},
        {false, &plateSetting::setBottomBarDiameterZ, 0}, {false, &plateSetting::setBottomBarDiameterX, 1},
        {false, &plateSetting::setBottomBarSpacingZ, 2},  {false, &plateSetting::setBottomBarSpacingX, 3},
        {false, &plateSetting::setBottomBarMarginZ, 4},   {false, &plateSetting::setBottomBarMarginX, 5}};
    for (const Pass& pass : passes)
        for (const auto& region : regions) {
            if (GUI_StructReinforcement::mainIsX(*region) != pass.mainX)
                continue;
            auto copy = std::make_shared<plateSetting>(*region->effectivePlateSetting());
            if ((copy.get()->*pass.setter)(v[size_t(pass.value)]))
                region->applySetting(copy, group);
        }
}

bool sameBottomBars(const plateSetting& a, const plateSetting& b)
{
    return a.bottomBarDiameterX == b.bottomBarDiameterX && a.bottomBarDiameterZ == b.bottomBarDiameterZ &&
           a.bottomBarSpacingX == b.bottomBarSpacingX && a.bottomBarSpacingZ == b.bottomBarSpacingZ &&
           a.bottomBarMarginX == b.bottomBarMarginX && a.bottomBarMarginZ == b.bottomBarMarginZ;
}

void BM_StructReinforcementApply(benchmark::State& state)
{
    ReinforcementFloor& floor = reinforcementFloor();
    UndoStack stack;
    GUI_StructReinforcement dialog;
    int round = 0;
    for (auto _ : state) {
        UndoBase* group = nullptr;
        benchmark::DoNotOptimize(dialog.applyValueToPlates(group, reinforcementValues(++round), floor.regions));
    }
    // The same values through both ways end in the same settings.
    UndoBase* group = nullptr;
    dialog.applyValueToPlates(group, reinforcementValues(7), floor.regions);
    std::vector<plateSetting> mine;
    for (const auto& r : floor.regions)
        mine.push_back(*r->effectivePlateSetting());
    twelvePasses(floor.regions, reinforcementValues(8), group);
    twelvePasses(floor.regions, reinforcementValues(7), group);
    bool identical = true;
    for (size_t i = 0; i < floor.regions.size(); ++i)
        identical = identical && sameBottomBars(mine[i], *floor.regions[i]->effectivePlateSetting());
    state.counters["identical"] = identical ? 1 : 0;
    state.counters["regions"] = double(floor.regions.size());
}
BENCHMARK(BM_StructReinforcementApply)->Unit(benchmark::kMillisecond);

void BM_StructReinforcementTwelvePasses(benchmark::State& state)
{
    ReinforcementFloor& floor = reinforcementFloor();
    UndoStack stack;
    int round = 0;
    for (auto _ : state) {
        UndoBase* group = nullptr;
        twelvePasses(floor.regions, reinforcementValues(++round), group);
    }
    state.counters["regions"] = double(floor.regions.size());
}
BENCHMARK(BM_StructReinforcementTwelvePasses)->Unit(benchmark::kMillisecond);

// The apply's floor: the record of every bar group the change reaches, written once per panel,
// and every bar of the panels placed once, nothing else (goal: the apply at most 1.25 times
// this, and 16 ms).
void BM_StructReinforcementBaseline_RecordsAndPlacement(benchmark::State& state)
{
    ReinforcementFloor& floor = reinforcementFloor();
    UndoStack stack;
    // Diameters, spacings and margins of both directions: the groups the apply records for them.
    const PanelUndoScope scope{.trusses = 1, .xBottomBars = 1, .zBottomBars = 1, .openingBars = 1, .finishPass = 1,
                               .spacerPads = 1};
    size_t bars = 0;
    for (auto _ : state) {
        UndoBase* group = nullptr;
        bars = 0;
        for (const auto& region : floor.regions)
            for (subPlate* p : region->panels()) {
                p->recordStateUndo(group, scope);
                for (const auto& bar : p->rzBars->copyRebarList(false))
                    if (bar && !bar->removed) {
                        p->placeBarLine(bar, bar->offset, true, true, nullptr);
                        ++bars;
                    }
                for (const auto& bar : p->rxBars->copyRebarList(false))
                    if (bar && !bar->removed) {
                        p->placeBarLine(bar, bar->offset, false, true, nullptr);
                        ++bars;
                    }
            }
    }
    state.counters["regions"] = double(floor.regions.size());
    state.counters["bars"] = double(bars);
}
BENCHMARK(BM_StructReinforcementBaseline_RecordsAndPlacement)->Unit(benchmark::kMillisecond);

// ---- the custom bar library ----------------------------------------------------------------------------

struct ShapeFolder {
    const testsupport::TempDir home{"kvta_bench_shapes"};
    std::unique_ptr<GUI_CustomRebar> library;

    ShapeFolder()
    {
        setenv("XDG_DATA_HOME", home.str().c_str(), 1);
        library = std::make_unique<GUI_CustomRebar>();
        while (library->shapes.size() < 200)
            library->insertShape(int(library->shapes.size() % 8));
        library->saveLibrary();
    }
};

ShapeFolder& shapeFolder()
{
    static ShapeFolder folder;
    return folder;
}

void BM_ShapeLibraryLoadAndSave(benchmark::State& state)
{
    ShapeFolder& folder = shapeFolder();
    for (auto _ : state) {
        folder.library->loadLibrary();
        benchmark::DoNotOptimize(folder.library->saveLibrary());
    }
    state.counters["files"] = double(folder.library->shapes.size());
}
BENCHMARK(BM_ShapeLibraryLoadAndSave)->Unit(benchmark::kMillisecond);

void BM_ShapeLibraryLoad(benchmark::State& state)
{
    ShapeFolder& folder = shapeFolder();
    for (auto _ : state)
        folder.library->loadLibrary();
    state.counters["files"] = double(folder.library->shapes.size());
}
BENCHMARK(BM_ShapeLibraryLoad)->Unit(benchmark::kMillisecond);

void BM_ReadTheSameBytes(benchmark::State& state)
{
    ShapeFolder& folder = shapeFolder();
    const auto files = GUI_CustomRebar::listShapeFiles(folder.library->shapeFolder);
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string& file : files) {
            std::ifstream in(std::filesystem::path(folder.library->shapeFolder) / file, std::ios::binary);
            std::string bytes(std::filesystem::file_size(std::filesystem::path(folder.library->shapeFolder) / file), '\0');
            in.read(bytes.data(), std::streamsize(bytes.size()));
            total += bytes.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["files"] = double(files.size());
}
BENCHMARK(BM_ReadTheSameBytes)->Unit(benchmark::kMillisecond);

// ---- the bar attribute manager ---------------------------------------------------------------------------

struct ManyBars {
    std::shared_ptr<RebarBatch> group = std::make_shared<RebarBatch>();
    GUI_RebarAttributeInfo::BarMap map;

    ManyBars()
    {
        for (int i = 0; i < 2600; ++i) {
            auto bar = group->addRebar(1);
            SingleLine line;
            line.vertices.push_back(SingleLine::Vertex(Vector3(0, 0, float(i) * 0.1f)));
            line.vertices.push_back(SingleLine::Vertex(Vector3(3, 0, float(i) * 0.1f)));
            line.vertices.push_back(SingleLine::Vertex(Vector3(3, 0.2f, float(i) * 0.1f)));
            bar->editShape().addLine(line);
            bar->rebuildPending = false;
            map[bar] = {0};
        }
    }
};

ManyBars& manyBars()
{
    static ManyBars bars;
    return bars;
}

void BM_AttributeManagerShow(benchmark::State& state)
{
    ManyBars& bars = manyBars();
    GUI_RebarAttributeInfo dialog;
    for (auto _ : state)
        dialog.showBars(bars.map);
    state.counters["bars"] = double(bars.map.size());
}
BENCHMARK(BM_AttributeManagerShow)->Unit(benchmark::kMillisecond);

void BM_SumLineLengths(benchmark::State& state)
{
    ManyBars& bars = manyBars();
    for (auto _ : state) {
        double total = 0;
        for (const auto& [bar, lines] : bars.map)
            total += bar->editShape().lines.front().getLength();
        benchmark::DoNotOptimize(total);
    }
    state.counters["bars"] = double(bars.map.size());
}
BENCHMARK(BM_SumLineLengths)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
