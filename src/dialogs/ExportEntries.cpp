#include "dialogs/ExportEntries.h"

#include <vector>

#include "dxf/ExportDxfParm.h"
#include "dxf/SketchImageSet.h"
#include "exchange/UnitechnikExport.h"
#include "export/BarShapeSketches.h"
#include "export/RebarTaskBook.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"

namespace zel {

namespace {

// The machines' entries: every distinct bar shape of the building is numbered into its bar lines
// first (the sketches of those numbers are drawn where a view renders them), then the rebar task
// book is written and the per-floor production files are started.
int runMachineExport(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm, bool walls)
{
    SketchImageSet sketches;
    std::vector<FloorLayer*> floors;
    for (const auto& floor : building.floors)
        if (floor && floor->getTypeFlag() == FloorLayer::kTypeFlag)
            floors.push_back(static_cast<FloorLayer*>(floor.get()));
    std::vector<BarShapeSketch> shapes;
    collectBarShapeSketches(floors, shapes, 1.0f, 0.2f, 4, parm.get(), false);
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

int uploadWebModel(BuildingRecord&, std::shared_ptr<ExportDxfParm>)
{
    consolePrint("网页模型上传暂不可用：未连接生产平台。", kConsoleError);
    return -5;
}

}  // namespace zel
