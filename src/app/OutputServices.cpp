#include "app/LayerServices.h"

#include <algorithm>

#include "app/GraphicsShell.h"
#include "app/GraphicsSystem.h"
#include "building/MainWindowHooks.h"
#include "building/SlabDrawingProcessorRecord.h"
#include "dialogs/GUI_AppointReference.h"
#include "floor/ReferenceReassignServices.h"
#include "foundation/OpenProjectPath.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "render/RenderPackage.h"
#include "reverse/ParmTabSearchProssor.h"
#include "slab/Plate.h"
#include "ui/GUI_Main.h"
#include "wall/Wall_prefab3D.h"
#include "vorn/core/Camera.h"

namespace zel {

void registerOutputServices()
{
    SlabDrawingProcessorRecord::make = [] { return std::make_shared<ParmTabSearchProssor>(); };
    SlabDrawingProcessorRecord::save = [](const ParmTabSearchProssor* processor, ArchiveWriter& w) {
        if (processor)
            processor->save(w);
        else
            ParmTabSearchProssor().save(w);
    };
    SlabDrawingProcessorRecord::load = [](ParmTabSearchProssor& processor, Loader& l, int32_t version) {
        processor.load(l, version);
    };
    SlabDrawingProcessorRecord::relink = [](ParmTabSearchProssor& processor, ObjectManager& manager) {
        processor.relinkModels(manager);
    };
    SlabDrawingProcessorRecord::saveMatches = [](const ParmTabSearchProssor& processor, ArchiveWriter& w) {
        return processor.saveMatches(w);
    };
    SlabDrawingProcessorRecord::loadMatches = [](ParmTabSearchProssor& processor, Loader& l) {
        processor.loadMatches(l);
    };
    SlabDrawingProcessorRecord::holdsReverseModels = [](const ParmTabSearchProssor& processor,
                                                        const BuildingRecord& building) {
        for (const DwgDraw_SingleSubPlate* sheet : processor.sheets) {
            const std::shared_ptr<BaseObject> floor =
                sheet && sheet->revModel && !sheet->revModel->isRemoved() ? sheet->revModel->getOwner().lock() : nullptr;
            if (floor && std::find(building.floors.begin(), building.floors.end(), floor) != building.floors.end())
                return true;
        }
        return false;
    };

    ReferenceReassignServices::applyConfirmed = [] { return &GUI_AppointReference::instance().applyConfirmed; };

    MainWindowHooks::selectedObjects = [](std::vector<std::shared_ptr<BaseObject>>& out) {
        GUI_Main* main = GUI_Main::getSingletonPtr();
        if (main)
            out = main->selection.objects;
        return main != nullptr;
    };
    MainWindowHooks::clearSelection = [] {
        GUI_Main* main = GUI_Main::getSingletonPtr();
        if (main)
            main->clearSelection(nullptr, false, false);
        return main != nullptr;
    };
    // A slab region's re-cut clears the selection into the edit's undo group.
    Plate::clearSelectionHook = [](UndoBase*& group) {
        GUI_Main* main = GUI_Main::getSingletonPtr();
        if (main)
            main->clearSelection(&group, false, true);
        return main != nullptr;
    };
    Plate::isSelectedHook = [](const BaseObject& object) {
        const GUI_Main* main = GUI_Main::getSingletonPtr();
        if (!main)
            return false;
        for (const auto& o : main->selection.objects)
            if (o.get() == &object)
                return true;
        return false;
    };
    // The wall's bar-dimension edits clear the selection the same way.
    Wall_prefab3D::clearSelectionHook = MainWindowHooks::clearSelection;
    Wall_prefab3D::refreshPanelsHook = [] {
        if (GUI_Main* main = GUI_Main::getSingletonPtr())
            main->refreshComponentSettingDialogs();
    };
    Wall_prefab3D::cameraPositionHook = [](VORN::Vector3& out) {
        GUI_Main* main = GUI_Main::getSingletonPtr();
        RenderPackage* package = main ? main->currentPackage() : nullptr;
        if (!package || !package->camera)
            return false;
        out = package->camera->getDerivedPosition();
        return true;
    };
    MainWindowHooks::endIsolation = [] {
        GUI_Main* main = GUI_Main::getSingletonPtr();
        if (main)
            main->endIsolation();
        return main != nullptr;
    };

    MainWindowHooks::redrawNow = [] {
        GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
        if (system && system->shell())
            system->shell()->redrawNow();
    };

    OpenProjectPath::read = [] {
        const GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
        return system ? system->namingPath() : std::string();
    };
}

}  // namespace zel
