// Building the drawing layout manager with its editors, each taking its part of
// "LayoutEdit.layout" from a load of its own (the manager once, every sheet editor twice: its edit
// panel and its kind panel, the contents editor twice: its panel and its per-floor panel),
// against the baseline of parsing the file once and cloning its window tree as many times: at
// most 1.5 times the baseline.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <memory>

#include "dialogs/GUI_LayoutManager.h"
#include "layout/LayoutManager.h"
#include "model/UndoStack.h"
#include "vorn/cegui/GuiSystem.h"

namespace {

using namespace zel;

// The manager's load, two loads per sheet editor and two for the contents editor.
constexpr int kLoads = 1 + 2 * 5 + 2;

struct Gui {
    Gui()
    {
        system = std::make_unique<VORN::GuiSystem>(VORN::GuiBackend::createNull(), CEGUI::Sizef(1600, 1200));
        window = system->createWindow(CEGUI::Sizef(1600, 1200));
    }
    std::unique_ptr<VORN::GuiSystem> system;
    VORN::GuiWindow* window = nullptr;
    UndoStack undo;
    LayoutManager layouts;
};

Gui& gui()
{
    static Gui g;
    return g;
}

void BM_BuildLayoutManager(benchmark::State& state)
{
    gui();
    for (auto _ : state) {
        auto manager = std::make_unique<GUI_LayoutManager>();
        benchmark::DoNotOptimize(manager->rootWindow());
        manager.reset();
        VORN::GuiSystem::freeDeadWindows();
    }
    state.counters["loads"] = kLoads;
}
BENCHMARK(BM_BuildLayoutManager)->Unit(benchmark::kMillisecond);

void BM_ParseOnceAndClone(benchmark::State& state)
{
    gui();
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    for (auto _ : state) {
        CEGUI::Window* loaded = windows.loadLayoutFromFile(GUI_LayoutManager::kLayout);
        for (int i = 0; i < kLoads; ++i) {
            CEGUI::Window* copy = loaded->clone(true);
            benchmark::DoNotOptimize(copy);
            windows.destroyWindow(copy);
        }
        windows.destroyWindow(loaded);
        VORN::GuiSystem::freeDeadWindows();
    }
}
BENCHMARK(BM_ParseOnceAndClone)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
