#include "dialogs/ExportEntries.h"

#include <string>
#include <vector>

#include "app/GraphicsSystem.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/SketchImageSet.h"
#include "exchange/UnitechnikExport.h"
#include "export/BarShapeSketches.h"
#include "export/ProjectUploadPackage.h"
#include "export/RebarTaskBook.h"
#include "export/ThreeJsScene.h"
#include "floor/FloorLayer.h"
#include "foundation/EngineNames.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"

namespace zel {

namespace {

// The machines' entries: every distinct bar shape of the building is numbered into its bar lines
// first and gets its picture (rendered through the active view), then the rebar task book is
// written and the per-floor production files are started.
int runMachineExport(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm, bool walls)
{
    BarShapeImageStore sketches;
    renderBarShapeSketches(sketches, building, parm.get(), false);
    const int result = walls ? exportWallRebarTasks(building, std::move(parm), &sketches, exportWallProductionData)
                             : exportSlabRebarTasks(building, std::move(parm), &sketches, exportSlabPanelProductionData);
    destroyExportOptions(sketches);
    return result;
}

}  // namespace

int exportSlabPanelCam(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm)
{
    return runMachineExport(building, std::move(parm), false);
}

int exportWallCam(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm)
{
    return runMachineExport(building, std::move(parm), true);
}

int uploadWebModel(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm)
{
    ProjectUploadHooks hooks;
    hooks.confirm = [] { return askYesNoQuestion("需要要保存项目后才能上传，是否继续？", "确认"); };
    GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    hooks.save = [graphics]() -> std::string {
        if (!graphics || !graphics->saveProject())
            return {};
        return graphics->projectPath;
    };
    hooks.content = [parm](BuildingRecord& b) {
        UploadContent content;
        ObjectManager* objects = ObjectManager::getSingletonPtr();
        content.sceneJson = writeThreeJsSceneText(b, objects ? objects->getProjectId() : 0);
        // The building file: a record a precast member, for the web model's member data.
        addBuildingFile(content, b);
        // The web model shows every distinct bar shape by its number: one picture each.
        BarShapeImageStore sketches;
        if (renderBarShapeSketches(sketches, b, parm.get(), true))
            sketches.writePngEntries([&](const std::string& name, const std::string& bytes) {
                content.shapeImages[std::stoi(name)] = bytes;
                return true;
            });
        if (objects) {
            content.info.rebarCorrection = objects->rebarWeightFactor;
            content.info.steelUnitWeight = objects->steelDensity;
            content.info.concreteUnitWeight = objects->concreteDensity;
            content.info.lightConcreteUnitWeight = objects->lightSlabDensity;
            content.info.barWeightsIncluded = objects->includeBarWeight != 0;
        }
        return content;
    };
    if (graphics)
        hooks.context = graphics->ioContext;
    hooks.host = connectionAddress;
    hooks.port = connectionPort;
    return uploadProjectPackage(building, std::move(parm), hooks);
}

}  // namespace zel
