// Putting a cover change into force on 900 slab regions (1,950 panels: 750 regions of two panels
// and 150 of three) with the panels' undo records, measured against saving the same panels into a
// project record (the goal: at most 1.5 times the save).
#include <benchmark/benchmark.h>

#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "model/ObjectFactory.h"
#include "model/UndoStack.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Times a cover change on many slab regions against saving the panels of those regions. A single
// model, built on first use and shared by both benchmarks, holds regions whose panels are already
// laid out and have their bar groups. The first benchmark gives every region a changed setting in
// each pass, and the second writes every panel to an archive. Both report the panel count, which
// shows that they cover the same panels.
std::shared_ptr<plateSplitData> benchStrips(int32_t count)
{
    auto d = std::make_shared<plateSplitData>();
    // The joints lie only between panels, one fewer than the panels: two give 2 x 2.4 + 0.3 = 5.1
    // and three give 3 x 2.4 + 2 x 0.3 = 7.8.
    const float total = float(count) * 2.4f + float(count - 1) * 0.3f;
    d->extentX = total;
    d->extentZ = 3.0f;
    d->localOutline = {Vector3(0, 0, 0), Vector3(total, 0, 0), Vector3(total, 0, 3), Vector3(0, 0, 3)};
    PanelGroup g;
    g.count = count;
    g.width = 2.4f;
    g.length = 3.0f;
    g.joint = 0.3f;
    g.updateSizeKey();
    d->panelGroups = {g};
    return d;
}

struct SettingBenchModel {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::vector<std::shared_ptr<Plate>> regions;
    size_t panels = 0;

    SettingBenchModel()
    {
        for (int i = 0; i < 900; ++i) {
            auto region = makeObject<Plate>();
            floor->addChild(region);
            region->setOwnSetting(plateSetting());
            region->splitData = benchStrips(i < 750 ? 2 : 3);
            // The panels come from this call, so it has to precede the loop over panels() and the
            // count below.
            region->layoutPanels(region->splitData, false);
            // Goes through the addresses of the five members, so ensureBarGroup is handed the
            // panel's own pointer and not a copy from the list.
            for (subPlate* p : region->panels())
                for (RebarBatch** field : {&p->trusses, &p->rxBars, &p->rzBars, &p->rxcBars, &p->rzcBars})
                    p->ensureBarGroup(*field);
            panels += region->panels().size();
            regions.push_back(region);
        }
    }
};

SettingBenchModel& settingBenchModel()
{
    static SettingBenchModel model;
    return model;
}

void BM_ApplyCoverChangeWithUndo(benchmark::State& state)
{
    SettingBenchModel& m = settingBenchModel();
    UndoStack stack;
    float cover = 0.015f;
    for (auto _ : state) {
        // Switches between the two values, starting with 0.02, so each pass differs from the one
        // before. The exact float comparison holds because cover only ever takes these two
        // constants.
        cover = cover == 0.015f ? 0.02f : 0.015f;
        // Starts as null in each pass and is then handed to all 900 applySetting calls of that
        // pass.
        UndoBase* group = nullptr;
        for (const auto& region : m.regions) {
            // Copies the setting in force, so only the cover differs and the current object is not
            // altered in place.
            auto next = std::make_shared<plateSetting>(*region->effectivePlateSetting());
            next->coverThickness = cover;
            benchmark::DoNotOptimize(region->applySetting(next, group));
        }
    }
    state.counters["panels"] = double(m.panels);
}
BENCHMARK(BM_ApplyCoverChangeWithUndo)->Unit(benchmark::kMillisecond);

void BM_SaveTheSamePanels(benchmark::State& state)
{
    SettingBenchModel& m = settingBenchModel();
    for (auto _ : state) {
        // A new writer for each pass keeps the output from growing across iterations.
        ArchiveWriter w;
        for (const auto& region : m.regions)
            for (subPlate* p : region->panels())
                p->save(w);
        benchmark::DoNotOptimize(w.takeBytes());
    }
    state.counters["panels"] = double(m.panels);
}
BENCHMARK(BM_SaveTheSamePanels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
