// The material overview file of a drawing export: the statistics tables of all chosen floors
// ("总览", then one block per floor), then the material lists ("配料单总览", then per floor), and
// for slab floors of TC panels the table of non-standard TC panels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "drawing/plan/FloorSlabTables.h"  // tcTrussName, the TC tables' truss designation
#include "export/DrawingExport.h"  // BeamSnapshotMap
#include "layout/baseExportDataSet.h"
#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;
class ThreadTaskBase;
class subPlate;
struct DxfTable;
struct ExportDxfParm;

// The overview task of a member kind (type flags as the drawing export's). 0 when written, -1
// when the options name no floor or the file could not be saved. The beam material list reads
// the beams' snapshots, taken on the application thread (takeBeamListSnapshots); a beam without
// one is left out of the list. binaryDxf: the building's switch (binary DXF instead of text).
int exportMaterialOverview(uint32_t typeFlag, ThreadTaskBase* task, const std::string& fileName,
                           std::vector<std::vector<baseExportDataSet>> perFloorSets,
                           std::vector<baseExportDataSet> allSets, std::shared_ptr<ExportDxfParm> parm,
                           std::shared_ptr<const BeamSnapshotMap> beamSnapshots = nullptr, bool binaryDxf = false);

// The five tasks by member kind.
int exportSlabOverview(ThreadTaskBase* task, const std::string& fileName,
                       std::vector<std::vector<baseExportDataSet>> perFloorSets, std::vector<baseExportDataSet> allSets,
                       std::shared_ptr<ExportDxfParm> parm);
int exportWallOverview(ThreadTaskBase* task, const std::string& fileName,
                       std::vector<std::vector<baseExportDataSet>> perFloorSets, std::vector<baseExportDataSet> allSets,
                       std::shared_ptr<ExportDxfParm> parm);
int exportStairOverview(ThreadTaskBase* task, const std::string& fileName,
                        std::vector<std::vector<baseExportDataSet>> perFloorSets,
                        std::vector<baseExportDataSet> allSets, std::shared_ptr<ExportDxfParm> parm);
int exportBeamOverview(ThreadTaskBase* task, const std::string& fileName,
                       std::vector<std::vector<baseExportDataSet>> perFloorSets, std::vector<baseExportDataSet> allSets,
                       std::shared_ptr<ExportDxfParm> parm, std::shared_ptr<const BeamSnapshotMap> beamSnapshots = nullptr);
int exportColumnOverview(ThreadTaskBase* task, const std::string& fileName,
                         std::vector<std::vector<baseExportDataSet>> perFloorSets,
                         std::vector<baseExportDataSet> allSets, std::shared_ptr<ExportDxfParm> parm);

// The table "TC非标板表" of one floor's non-standard TC panel groups (never empty lists), its top
// at position.y (layout units), left edge xBase - 40000 drawing units. Returns the table drawn.
std::shared_ptr<DxfTable> drawTcNonStandardSlabTable(DXF_IO& document, const std::string& title,
                                                     const std::vector<std::vector<subPlate*>>& groups,
                                                     const VORN::Vector3& position, float xBase);

}  // namespace zel
