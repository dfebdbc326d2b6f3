// The wall split panel's per-frame redraw and its generation, on floors of rooms of four plain
// walls (0.2 thick, 4.2 by 3.2 m, 6 m apart) collected and split automatically.
// Redraw: 100 rooms (400 centre lines) give the piece rectangles and dimension chains; baseline:
// the same dimension items created once with their geometry and nothing else (no text height,
// no edit handler, no rectangles). Goal: within 1.5 times the baseline and 16 ms.
// Generation: 40 rooms (160 plain walls) into prefabricated walls and merged plain walls with
// their undo step; goal within 200 ms.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <vector>

#include "dialogs/GUI_WallSplit.h"
#include "dialogs/WallSplitGroup.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "model/Wall.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "ui/GUI_Console.h"
#include "vorn/cegui/GuiSystem.h"

namespace {

using namespace zel;

struct SplitPanelScene {
    explicit SplitPanelScene(int rooms)
    {
        if (!VORN::GuiSystem::getSingletonPtr())
            system = std::make_unique<VORN::GuiSystem>(VORN::GuiBackend::createNull(), CEGUI::Sizef(1280, 1000));
        objects = std::make_unique<ObjectManager>();
        undo = std::make_unique<UndoStack>();
        floor = objects->currentBuilding().addFloor(1);
        floor->displayFlags |= BaseObject::kVisible | BaseObject::kDrawable;
        if (!floor->search)
            floor->search = std::make_shared<BPCSearch>();
        for (int i = 0; i < rooms; ++i) {
            const float x = float(i % 10) * 6.0f, z = float(i / 10) * 6.0f;
            wall(x, z, x + 4.2f, z + 0.2f);
            wall(x, z + 3.0f, x + 4.2f, z + 3.2f);
            wall(x, z, x + 0.2f, z + 3.2f);
            wall(x + 4.0f, z, x + 4.2f, z + 3.2f);
        }
        panel = std::make_unique<GUI_WallSplit>();
        panel->setVisible(true);
        panel->collectWalls(false);
    }
    ~SplitPanelScene()
    {
        panel.reset();
        floor.reset();
        undo.reset();
        objects.reset();
    }
    void wall(float x0, float z0, float x1, float z1)
    {
        auto w = makeObjectByType(Wall::kTypeFlag);
        floor->addChild(w);
        auto result = floor->search->createResult(kResultWall);
        for (const VORN::Vector3& p : {VORN::Vector3(x0, 0, z0), VORN::Vector3(x1, 0, z0), VORN::Vector3(x1, 0, z1),
                                       VORN::Vector3(x0, 0, z1)})
            result->recognisedOutline.push_back(p);
        w->linkReference(result);
    }

    std::unique_ptr<VORN::GuiSystem> system;
    GUI_Console console;
    std::unique_ptr<ObjectManager> objects;
    std::unique_ptr<UndoStack> undo;
    std::shared_ptr<FloorLayer> floor;
    std::unique_ptr<GUI_WallSplit> panel;
};

void BM_WallSplitRedraw(benchmark::State& state)
{
    SplitPanelScene scene(100);
    GUI_WallSplit& panel = *scene.panel;
    for (auto _ : state) {
        panel.requestRedraw();
        panel.update(0.016);
        benchmark::DoNotOptimize(panel.dimensionBatch.get());
    }
    state.counters["dimensions"] = double(panel.dimensionBatch->items().size());
}
BENCHMARK(BM_WallSplitRedraw)->Unit(benchmark::kMillisecond);

void BM_WallSplitRedrawBaselineItemsOnce(benchmark::State& state)
{
    SplitPanelScene scene(100);
    GUI_WallSplit& panel = *scene.panel;
    panel.update(0.016);
    std::vector<std::pair<VORN::Vector3, VORN::Vector3>> ends;
    for (const auto& item : panel.dimensionBatch->items())
        ends.emplace_back(item->start, item->end);
    DimBatch& batch = *panel.dimensionBatch;
    for (auto _ : state) {
        batch.clear();
        for (const auto& [a, b] : ends) {
            auto item = batch.createDimItem();
            item->start = a;
            item->end = b;
            item->updateGeometry();
        }
        benchmark::DoNotOptimize(&batch);
    }
    state.counters["dimensions"] = double(ends.size());
}
BENCHMARK(BM_WallSplitRedrawBaselineItemsOnce)->Unit(benchmark::kMillisecond);

void BM_WallSplitGeneration(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<SplitPanelScene>(40);
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene->panel->applySplit());
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WallSplitGeneration)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
