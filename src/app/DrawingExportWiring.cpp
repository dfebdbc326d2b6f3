#include "app/DrawingExportWiring.h"

#include "app/GraphicsSystem.h"
#include "export/DrawingExport.h"
#include "model/CollisionManager3.h"
#include "model/ObjectManager.h"
#include "ui/GUI_Main.h"

namespace zel {

namespace {

GraphicsSystem* exportSystem = nullptr;
// Each given back only when the export took it.
bool exportTookBusy = false;
bool exportSuspendedPicking = false;

}  // namespace

void installDrawingExportHooks(GraphicsSystem* system)
{
    exportSystem = system;
    if (!system) {
        DrawingExportHooks::enterBusy = nullptr;
        DrawingExportHooks::leaveBusy = nullptr;
        DrawingExportHooks::projectFile = nullptr;
        DrawingExportHooks::selectedObjects = nullptr;
        return;
    }
    DrawingExportHooks::enterBusy = [] {
        exportTookBusy = exportSystem && !exportSystem->busy;
        if (exportTookBusy)
            exportSystem->beginBusy();
        if (ObjectManager* manager = ObjectManager::getSingletonPtr())
            manager->beginBusy();
        CollisionManager3* picking = CollisionManager3::getSingletonPtr();
        exportSuspendedPicking = picking && picking->enabled.load() != 0;
        if (exportSuspendedPicking)
            picking->suspend();
    };
    DrawingExportHooks::leaveBusy = [] {
        CollisionManager3* picking = CollisionManager3::getSingletonPtr();
        if (exportSuspendedPicking && picking)
            picking->resume();
        exportSuspendedPicking = false;
        if (ObjectManager* manager = ObjectManager::getSingletonPtr())
            manager->finishRun();
        if (exportTookBusy && exportSystem)
            exportSystem->endBusy();
        exportTookBusy = false;
    };
    DrawingExportHooks::projectFile = [] { return exportSystem ? exportSystem->namingPath() : std::string(); };
    DrawingExportHooks::selectedObjects = [] {
        GUI_Main* main = GUI_Main::getSingletonPtr();
        return main ? main->selection.objects : std::vector<std::shared_ptr<BaseObject>>();
    };
}

}  // namespace zel
