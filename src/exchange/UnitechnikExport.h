// The production-data export of slab panels and walls as Unitechnik files: one worker task per
// chosen floor writes one file per slab panel (per wall) of that floor into the "pxml" folder
// of the output folder. A file that could not be written fails its floor's task and is named in
// the console; the finish never announces an unwritten file as written.
#pragma once

#include <memory>
#include <string>

namespace zel {

class FloorLayer;
class ThreadTaskBase;
class UnitechnikExportLog;
struct BuildingRecord;
struct ExportDxfParm;

// The floor task of the slab panels: every panel of every slab region of the floor, in child
// order. 0 when every file was written, -1 otherwise. Without a log the messages are printed at
// once; with one they wait for the export's finish. With a task the task's progress advances by
// 10000 units at the end.
int exportUnitechnikSlabPanels(BuildingRecord& building, ThreadTaskBase* task, const std::string& folder,
                               FloorLayer& floor, std::shared_ptr<ExportDxfParm> options,
                               const std::shared_ptr<UnitechnikExportLog>& log = nullptr);
// The floor task of the prefabricated walls.
int exportUnitechnikWalls(BuildingRecord& building, ThreadTaskBase* task, const std::string& folder, FloorLayer& floor,
                          const std::shared_ptr<UnitechnikExportLog>& log = nullptr);

// The production-data entries (application thread): the folder "pxml" inside the options'
// output folder is created when missing (never emptied: only the files this export names are
// replaced), the program enters its busy state and one task per chosen floor is started; the
// finish, on this thread, prints the messages of the tasks and the result. Without a worker pool
// the floors are written at once. 0 when started (or written), -1 when there is nothing to do
// or the folder cannot be made (said in the console).
int exportSlabPanelProductionData(BuildingRecord& building, std::shared_ptr<ExportDxfParm> options);
int exportWallProductionData(BuildingRecord& building, std::shared_ptr<ExportDxfParm> options);

// The folder the files of an output folder go to.
std::string unitechnikFolderOf(const std::string& outputFolder);

}  // namespace zel
