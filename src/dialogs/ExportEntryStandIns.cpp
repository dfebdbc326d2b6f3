// Recording versions of the export entries that are not in the tree yet (see the header).
#include "dialogs/ExportEntryStandIns.h"

#include <filesystem>

#include "app/GraphicsSystem.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"

namespace zel {

namespace {

// Answers 0, the code for a started export, without writing a file. The entry shares ownership of
// parm, so the options live as long as the list keeps them, and later changes to them show in the
// record too.
int record(const char* entry, const std::shared_ptr<ExportDxfParm>& parm)
{
    recordedExportCalls().push_back({entry, parm});
    // A missing parm counts as 0 floors; null entries in floors are counted here, though
    // plannedDrawingFiles skips them.
    consolePrint(std::string(entry) + ": " + std::to_string(parm ? parm->floors.size() : 0) + " floor(s)", kConsoleHint);
    return 0;
}

}  // namespace

std::vector<RecordedExportCall>& recordedExportCalls()
{
    // One list for the whole program, growing with each recorded call; a caller that wants a fresh
    // start clears it through the returned reference.
    static std::vector<RecordedExportCall> calls;
    return calls;
}

int exportSubPlateDrawings(BuildingRecord&, std::shared_ptr<ExportDxfParm> parm)
{
    return record("exportSubPlateDrawings", parm);
}
int exportBeamDrawings(BuildingRecord&, std::shared_ptr<ExportDxfParm> parm) { return record("exportBeamDrawings", parm); }
int exportColumnDrawings(BuildingRecord&, std::shared_ptr<ExportDxfParm> parm)
{
    return record("exportColumnDrawings", parm);
}
int exportWallDrawings(BuildingRecord&, std::shared_ptr<ExportDxfParm> parm) { return record("exportWallDrawings", parm); }
int exportStairDrawings(BuildingRecord&, std::shared_ptr<ExportDxfParm> parm)
{
    return record("exportStairDrawings", parm);
}
int exportPlanDrawings(BuildingRecord&, std::shared_ptr<ExportDxfParm> parm) { return record("exportPlanDrawings", parm); }
void exportExcelWorkbooks(std::shared_ptr<ExportDxfParm> parm) { record("exportExcelWorkbooks", parm); }
int exportSlabPanelCam(BuildingRecord&, std::shared_ptr<ExportDxfParm> parm) { return record("exportSlabPanelCam", parm); }
int exportWallCam(BuildingRecord&, std::shared_ptr<ExportDxfParm> parm) { return record("exportWallCam", parm); }
int uploadWebModel(BuildingRecord&, std::shared_ptr<ExportDxfParm> parm)
{
    record("uploadWebModel", parm);
    // Nothing was sent, so the call is recorded but answered as a failure instead of with record's
    // 0.
    return -5;
}

std::vector<std::string> plannedDrawingFiles(const ExportDxfParm& parm, uint32_t typeFlag)
{
    // Compared for equality, so a combination of flags or another type gets no suffix.
    const char* suffix = typeFlag == 0x100000 ? "-板"
                         : typeFlag == 0x200  ? "-梁"
                         : typeFlag == 0x2000 ? "-柱"
                         : typeFlag == 0x8000 ? "-墙"
                         : typeFlag == 0x400  ? "-楼梯"
                                              : "";
    std::string stem = "VAZozoruz";
    if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr(); graphics && !graphics->projectPath.empty())
        stem = std::filesystem::path(graphics->projectPath).stem().string();
    std::vector<std::string> files;
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        // A floor starting at 3 with 4 storeys gives "_3_6" (3 + 4 - 1), one with a single storey
        // just "_3". For a project file with the stem Tower and the flag 0x200 the names are
        // "Tower-梁_3_6F.dxf" and "Tower-梁_3F.dxf".
        std::string name = stem + suffix + "_" + std::to_string(floor->startFloorNumber());
        if (floor->storeyCount > 1)
            name += "_" + std::to_string(floor->startFloorNumber() + floor->storeyCount - 1);
        files.push_back((std::filesystem::path(parm.outputFolder) / (name + "F.dxf")).string());
    }
    return files;
}

}  // namespace zel
