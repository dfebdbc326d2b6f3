// The export entries the export dialog starts, as their owners declare them. Until they are in
// the tree, ExportEntryStandIns.cpp gives minimal versions that only record the options they were
// handed (and the dialog's tests replace the dialog's entry hooks anyway).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel {

struct BuildingRecord;
struct ExportDxfParm;

// Member drawings of one kind, one task per chosen floor; 0 when started, -1 when refused.
int exportSubPlateDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
int exportBeamDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
int exportColumnDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
int exportWallDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
int exportStairDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
int exportPlanDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
// The Excel bills of materials of the options' member kind (asks for its folder itself).
void exportExcelWorkbooks(std::shared_ptr<ExportDxfParm> parm);
// Production (CAM) data of slab panels and walls into the options' folder.
int exportSlabPanelCam(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
int exportWallCam(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
// The web model upload: 0 done, 1 cancelled by the user, -5 failed.
int uploadWebModel(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
// The files a drawing export of the member type flag writes into the options' folder for its
// floors: project stem (or "VAZozoruz"), the kind's suffix, "_" and the storeys, "F.dxf".
std::vector<std::string> plannedDrawingFiles(const ExportDxfParm& parm, uint32_t typeFlag);

// What the recording versions were handed, in call order (entry name and options).
struct RecordedExportCall {
    std::string entry;
    std::shared_ptr<ExportDxfParm> parm;
};
std::vector<RecordedExportCall>& recordedExportCalls();

}  // namespace zel
