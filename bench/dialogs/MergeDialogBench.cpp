// Building the project merge dialog (its layout, the scroll list around the template row, the
// subscriptions) and taking it down, against loading "merge.layout" with CEGUI and destroying
// the loaded windows; both empty CEGUI's pool of destroyed windows every time. The same for the
// stair section dialog (its storey list, the scrolled storey settings and the template step
// block) against "CreateStair.layout". CEGUI on its null renderer.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include "dialogs/GUI_CreateStair.h"
#include "dialogs/GUI_Merge.h"
#include "vorn/cegui/GuiSystem.h"

using namespace zel;

namespace {

struct MergeDialogRig {
    MergeDialogRig()
    {
        gui = VORN::GuiSystem::getSingletonPtr();
        if (!gui)
            gui = new VORN::GuiSystem(VORN::GuiBackend::createNull(), CEGUI::Sizef(1600, 900));
        window = gui->createWindow(CEGUI::Sizef(1600, 900));
        root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
        window->context().setRootWindow(root);
    }
    VORN::GuiSystem* gui = nullptr;
    VORN::GuiWindow* window = nullptr;
    CEGUI::Window* root = nullptr;
};

MergeDialogRig& rig()
{
    static MergeDialogRig* r = new MergeDialogRig();
    return *r;
}

void BM_MergeDialogBuild(benchmark::State& state)
{
    rig();
    for (auto _ : state) {
        {
            GUI_Merge dialog;
            benchmark::DoNotOptimize(dialog.rootWindow());
        }
        CEGUI::WindowManager::getSingleton().cleanDeadPool();
    }
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
}
BENCHMARK(BM_MergeDialogBuild)->Unit(benchmark::kMicrosecond);

void BM_MergeLayoutLoad(benchmark::State& state)
{
    rig();
    auto& manager = CEGUI::WindowManager::getSingleton();
    for (auto _ : state) {
        CEGUI::Window* layout = manager.loadLayoutFromFile(GUI_Merge::kLayout);
        benchmark::DoNotOptimize(layout);
        manager.destroyWindow(layout);
        manager.cleanDeadPool();
    }
    manager.cleanDeadPool();
}
BENCHMARK(BM_MergeLayoutLoad)->Unit(benchmark::kMicrosecond);

template <class Dialog>
void BM_DialogBuild(benchmark::State& state)
{
    rig();
    for (auto _ : state) {
        {
            Dialog dialog;
            benchmark::DoNotOptimize(dialog.rootWindow());
        }
        CEGUI::WindowManager::getSingleton().cleanDeadPool();
    }
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
}

template <class Dialog>
void BM_DialogLayoutLoad(benchmark::State& state)
{
    rig();
    auto& manager = CEGUI::WindowManager::getSingleton();
    for (auto _ : state) {
        CEGUI::Window* layout = manager.loadLayoutFromFile(Dialog::kLayout);
        benchmark::DoNotOptimize(layout);
        manager.destroyWindow(layout);
        manager.cleanDeadPool();
    }
    manager.cleanDeadPool();
}
BENCHMARK_TEMPLATE(BM_DialogBuild, GUI_CreateStair)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_DialogLayoutLoad, GUI_CreateStair)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
