// The export entries the export dialog starts besides the drawing, workbook and IFC exports
// (whose owners declare them): the production (CAM) data of slab panels and walls, and the web
// model upload.
#pragma once

#include <memory>

namespace zel {

struct BuildingRecord;
struct ExportDxfParm;

// The rebar task book and the production (CAM) data of slab panels and walls into the options'
// folder: 0 when done or started, -1 without floors, -3 when the user kept the existing files.
int exportSlabPanelCam(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
int exportWallCam(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
// The web model upload (the project saved, packed and sent to the online server): 0 done, 1
// cancelled by the user, -5 failed.
int uploadWebModel(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);

}  // namespace zel
