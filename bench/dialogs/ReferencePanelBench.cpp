// The reference-drawing panel and the workflow guide on the null renderer:
// - "Determine" over a whole-building drawing of 1.5 million lines with 30 floor ranges, against
//   copying every line once (goal: at most 2 times, at most 1 s);
// - the guide's frame update with 4 shown and 2 fading items, against an update with nothing to
//   do (goal: at most 0.1 ms).
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <vector>

#include "app/GraphicsSystem.h"
#include "dialogs/GUI_AppointReference.h"
#include "dialogs/GUI_TutorialManager.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "recognition/Reference.h"
#include "recognition/StrReferenceGraph.h"
#include "vorn/cegui/GuiSystem.h"
#include "vorn/core/Plane.h"

namespace {

using namespace zel;

// The three counts must divide evenly: a floor's 50,000 lines are split over 10 layers by integer
// division, 5,000 per layer, and a remainder would be dropped without notice.
constexpr int kFloors = 30;
constexpr int kLinesPerFloor = 50000;  // 1.5 million in all
constexpr int kLayersPerFloor = 10;

// Owns the GUI system; window and root are plain pointers that this struct never destroys. The
// system is built first because the window comes from it and the root is made through CEGUI's
// singleton.
struct GuiScene {
    GuiScene()
    {
        system = std::make_unique<VORN::GuiSystem>(VORN::GuiBackend::createNull(), CEGUI::Sizef(1280, 1000));
        window = system->createWindow(CEGUI::Sizef(1280, 1000));
        root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
        // A scale of 1 with offset 0 on the right and bottom edges makes the root fill the whole
        // 1280 by 1000 window.
        root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        window->context().setRootWindow(root);
    }
    std::unique_ptr<VORN::GuiSystem> system;
    VORN::GuiWindow* window = nullptr;
    CEGUI::Window* root = nullptr;
};

// Built on the first call and kept until exit, so the scene outlives the panels and guides the
// benchmarks create locally. They share one root and must take their own windows off it again.
GuiScene& guiScene()
{
    static GuiScene scene;
    return scene;
}

// One floor plan per 100 m along x: each floor's lines on its own layers, as an import keeps them
// (one entity per layer holding that layer's lines).
std::unique_ptr<StrReferenceGraph> buildingDrawing()
{
    auto drawing = std::make_unique<StrReferenceGraph>();
    drawing->sourcePath = "/bench/building.dxf";
    for (int f = 0; f < kFloors; ++f)
        for (int l = 0; l < kLayersPerFloor; ++l) {
            auto shape = makeShape3D();
            shape->outline = std::make_shared<MultiLine>();
            const int lines = kLinesPerFloor / kLayersPerFloor;
            shape->outline->lines.reserve(size_t(lines));
            for (int i = 0; i < lines; ++i) {
                SingleLine line;
                // Rows of 90 lines, 0.1 m apart. With i = 4999 on floor 3, x = 300 + 1 + 49 = 350
                // and z = 1 + 55 * 0.1 = 6.5. A floor's x stays between 1 and 90.5 past its start,
                // so no line reaches the next floor's range.
                const float x = float(f) * 100 + 1 + float(i % 90), z = 1 + float(i / 90) * 0.1f;
                line.addPoint(VORN::Vector3(x, 0, z));
                line.addPoint(VORN::Vector3(x + 0.5f, 0, z + 0.05f));
                shape->outline->lines.push_back(std::move(line));
            }
            drawing->entityLayerMap["F" + std::to_string(f) + "_" + std::to_string(l)].push_back(shape);
        }
    return drawing;
}

void BM_DetermineThirtyFloors(benchmark::State& state)
{
    // The CEGUI scene has to exist before the panel is constructed further down.
    guiScene();
    GraphicsSystem graphics;
    graphics.workPhase = 5;
    UndoStack undo;
    ObjectManager objects;
    objects.reset();
    std::vector<std::shared_ptr<FloorLayer>> floors;
    for (int f = 0; f < kFloors; ++f)
        floors.push_back(objects.currentBuilding().addFloor(1));
    const std::unique_ptr<StrReferenceGraph> source = buildingDrawing();
    GUI_AppointReference panel;
    for (auto _ : state) {
        // Rebuilding the input is left out of the measured time. Drawings from the previous round
        // are cleared and the ranges reset to a point, so each round assigns the full source to
        // floors that hold nothing yet.
        state.PauseTiming();
        for (auto& floor : floors) {
            floor->furtherReferenceDrawings.clear();
            floor->setReferenceRange(VORN::Vector3(0, 0, 0), VORN::Vector3(0, 0, 0), true);
        }
        *panel.temporaryDrawing = *source;
        panel.temporaryReference = std::make_shared<Reference>();
        for (int f = 0; f < kFloors; ++f) {
            // Floor 3 covers x from 300 to 399 and z from 0 to 99, which encloses its own lines
            // (301 to 390.5) and none of floor 4's. Its base point is the lower corner of that
            // range.
            floors[size_t(f)]->setReferenceRange(VORN::Vector3(float(f) * 100, 0, 0),
                                                 VORN::Vector3(float(f) * 100 + 99, 0, 99), true);
            floors[size_t(f)]->setReferenceBasePoint(VORN::Vector3(float(f) * 100, 0, 0), false);
        }
        panel.selectedFloor = 0;
        state.ResumeTiming();
        benchmark::DoNotOptimize(panel.applyAssignment());
    }
    // Counts what the last round delivered, outside the timing. It needs a first further drawing
    // on every floor and relies on all entities being Shape3D. If each line lands on exactly one
    // floor, the counter shows 1,500,000.
    size_t lines = 0;
    for (auto& floor : floors)
        for (const auto& [layer, items] : floor->furtherReferenceDrawings.at(0)->entityLayerMap)
            for (const auto& item : items)
                lines += static_cast<const Shape3D&>(*item).outline->lines.size();
    state.counters["lines"] = double(lines);
}
// The iteration count is fixed at three, so the library does not pick one itself; the untimed
// setup of 1.5 million lines is repeated with each.
BENCHMARK(BM_DetermineThirtyFloors)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline: every line copied once into a new entity of its layer.
void BM_CopyEveryLineOnce(benchmark::State& state)
{
    const std::unique_ptr<StrReferenceGraph> source = buildingDrawing();
    for (auto _ : state) {
        StrReferenceGraph copy;
        for (const auto& [layer, items] : source->entityLayerMap)
            for (const auto& item : items) {
                auto shape = makeShape3D();
                shape->outline = std::make_shared<MultiLine>();
                // Lines are appended one at a time without reserving, so the vector's regrowth is
                // part of the baseline, as is freeing the copy at the end of each iteration.
                for (const SingleLine& line : static_cast<const Shape3D&>(*item).outline->lines)
                    shape->outline->lines.push_back(line);
                copy.entityLayerMap[layer].push_back(shape);
            }
        benchmark::DoNotOptimize(copy.entityLayerMap.size());
    }
}
BENCHMARK(BM_CopyEveryLineOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

// Six guide items with a target window each, the last two already closed. The targets are 70 by 30
// pixels and 100 apart, the sixth ending at x = 620, well inside the root.
struct GuideScene {
    GuideScene()
    {
        guiScene();
        guide = std::make_unique<GUI_TutorialManager>();
        guide->setActive(true);
        for (int i = 0; i < 6; ++i) {
            CEGUI::Window* w = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow");
            w->setArea(CEGUI::URect(CEGUI::UDim(0, 50.0f + 100 * i), CEGUI::UDim(0, 50), CEGUI::UDim(0, 120.0f + 100 * i),
                                    CEGUI::UDim(0, 80)));
            guiScene().root->addChild(w);
            targets.push_back(w);
        }
        for (int i = 0; i < 6; ++i)
            guide->showStep("步骤" + std::to_string(i), "说明文字，说明文字，说明文字。", {targets[size_t(i)]}, 0);
        guide->update(0.05);
        // Items are closed by the title they were shown under, so these strings must match the
        // ones built in the loop above. Four items stay shown and two start to fade.
        guide->hideStep("步骤4");
        guide->hideStep("步骤5");
    }
    ~GuideScene()
    {
        // The guide goes first because it was given pointers to the targets. These are then
        // destroyed explicitly, since the shared root outlives this scene and would otherwise
        // collect six more windows per scene.
        guide.reset();
        for (CEGUI::Window* w : targets)
            CEGUI::WindowManager::getSingleton().destroyWindow(w);
    }
    std::unique_ptr<GUI_TutorialManager> guide;
    std::vector<CEGUI::Window*> targets;
};

void BM_GuideFrameFourShownTwoFading(benchmark::State& state)
{
    GuideScene scene;
    GUI_TutorialManager& guide = *scene.guide;
    for (auto _ : state) {
        // Keep the frames moving and the two closed items fading.
        for (const auto& item : guide.shownItems)
            item->elapsed = 0.25f;
        for (const auto& item : guide.fadingItems)
            item->elapsed = -0.15f;
        // Set again before each update so that no iteration can pass as a frame without changes.
        // Resetting the times and this flag is inside the measured time.
        guide.dirty = true;
        guide.update(0.016);
    }
    // Read after the loop, these confirm the load: 4 and 2 mean that no item finished fading or
    // vanished during the run.
    state.counters["shown"] = double(guide.shownItems.size());
    state.counters["fading"] = double(guide.fadingItems.size());
}
BENCHMARK(BM_GuideFrameFourShownTwoFading)->Unit(benchmark::kMicrosecond);

void BM_GuideFrameNothingToDo(benchmark::State& state)
{
    GuideScene scene;
    GUI_TutorialManager& guide = *scene.guide;
    guide.clearItems();
    // Twenty steps of 0.05 advance the guide by one second before timing, giving the cleared items
    // time to finish so that the loop measures idle updates.
    for (int i = 0; i < 20; ++i)
        guide.update(0.05);
    for (auto _ : state)
        guide.update(0.016);
}
BENCHMARK(BM_GuideFrameNothingToDo)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
