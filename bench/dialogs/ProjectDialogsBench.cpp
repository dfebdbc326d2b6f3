// Building the export dialog and the project dialogs at start (what the main window does once:
// export, statistics, drawing management, general options, clash list, numbering, the animation
// player and the building list) against the floor of that work: parsing each of their layout
// files once and destroying the windows. The dialogs should cost at most 1.5 times the parse. Also the options record built
// from the export dialog's widgets at every export click.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>

#include <memory>

#include "dialogs/GUI_AnimationController.h"
#include "dialogs/GUI_AutoSaveSet.h"
#include "dialogs/GUI_BuildingList.h"
#include "dialogs/GUI_ConflictListManager.h"
#include "dialogs/GUI_CreateNameID.h"
#include "dialogs/GUI_DraftManage.h"
#include "dialogs/GUI_Export.h"
#include "dialogs/GUI_Statistics.h"
#include "dxf/ExportDxfParm.h"
#include "model/ObjectManager.h"
#include "vorn/cegui/GuiSystem.h"

namespace {

using namespace zel;

struct Gui {
    Gui()
    {
        system = std::make_unique<VORN::GuiSystem>(VORN::GuiBackend::createNull(), CEGUI::Sizef(1200, 800));
        window = system->createWindow(CEGUI::Sizef(1200, 800));
        objects = std::make_unique<ObjectManager>();
    }
    std::unique_ptr<VORN::GuiSystem> system;
    VORN::GuiWindow* window = nullptr;
    std::unique_ptr<ObjectManager> objects;
};

Gui& gui()
{
    static Gui instance;
    return instance;
}

void BM_ParseDialogLayouts(benchmark::State& state)
{
    gui();
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    for (auto _ : state) {
        for (const char* layout : {"export.layout", "statistics.layout", "out_draft_manage.layout", "AutoSaveSet.layout",
                                   "ConflictListManager.layout", "PlateNameID.layout", "AnimationController.layout"}) {
            CEGUI::Window* top = manager.loadLayoutFromFile(layout);
            manager.destroyWindow(top);
        }
        manager.cleanDeadPool();
    }
}
BENCHMARK(BM_ParseDialogLayouts)->Unit(benchmark::kMillisecond);

void BM_BuildProjectDialogs(benchmark::State& state)
{
    gui();
    for (auto _ : state) {
        {
            GUI_Export exportDialog;
            GUI_Statistics statistics;
            GUI_DraftManage draftManage;
            GUI_AutoSaveSet autoSave;
            GUI_ConflictListManager clashList;
            GUI_CreateNameID numbering;
            GUI_AnimationController player;
            GUI_BuildingList buildingList;
            buildingList.buildContents();
            benchmark::DoNotOptimize(exportDialog.rootWindow());
        }
        CEGUI::WindowManager::getSingleton().cleanDeadPool();
    }
}
BENCHMARK(BM_BuildProjectDialogs)->Unit(benchmark::kMillisecond);

void BM_BuildDrawingOptions(benchmark::State& state)
{
    gui();
    GUI_Export dialog;
    for (auto _ : state)
        benchmark::DoNotOptimize(dialog.buildDrawingOptions());
}
BENCHMARK(BM_BuildDrawingOptions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
