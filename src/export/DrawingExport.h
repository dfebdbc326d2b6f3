// The drawing exports of the export dialog: the preparation on the application thread (file
// names, member records, layouts, the questions to the user and the write test), the member
// drawing tasks that lay the sheets of one floor out on a grid, the plan tasks, and the entries
// that start them as one group of worker tasks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "layout/baseExportDataSet.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class DXF_IO;
class FloorLayer;
class LayoutSet_Base;
class LayoutSet_Contents;
class ThreadTaskBase;
struct BeamSheetSnapshot;
struct FloorMemberInputs;
struct BuildingRecord;
struct ExportDxfParm;
struct LayoutExportCopy;

// Object type flags of the member kinds as the preparation takes them.
inline constexpr uint32_t kExportSlabPanels = 0x100000;
inline constexpr uint32_t kExportBeams = 0x200;
inline constexpr uint32_t kExportColumns = 0x2000;
inline constexpr uint32_t kExportWalls = 0x8000;
inline constexpr uint32_t kExportStairs = 0x400;

// Results of the preparation.
inline constexpr int kPrepareOk = 0;
inline constexpr int kPrepareNoFloor = -1;
inline constexpr int kPrepareCancelled = -3;
inline constexpr int kPrepareBadFileName = -10;
inline constexpr int kPrepareCannotWrite = -20;
inline constexpr int kPrepareNothingToExport = -50;

using LayoutList = std::vector<std::shared_ptr<LayoutSet_Base>>;
using DataSetList = std::vector<baseExportDataSet>;
// Beam snapshots by beam, taken on the application thread for the workers of one export.
using BeamSnapshotMap = std::map<const BaseObject*, std::shared_ptr<BeamSheetSnapshot>>;

// ---- file names -------------------------------------------------------------------------------

// The kind suffix of the base file name ("-板", "-梁", "-柱", "-墙", "-楼梯"); empty for others.
std::string exportKindSuffix(uint32_t typeFlag);
// The base file: an existing folder gives folder / (project stem or "VAZozoruz") + suffix +
// ".dxf"; anything else is the file itself.
std::string exportBaseFile(const std::string& outputPath, const std::string& projectFile, const std::string& suffix);
// Splits the file-name part (not the folders) at its last '.'; false when it has none.
bool splitExportFile(const std::string& file, std::string& stem, std::string& extension);
// stem + "_" + first storey [+ "_" + last storey] + "F." + extension.
std::string floorDrawingFileName(const std::string& stem, const std::string& extension, int firstStorey,
                                 int storeyCount);
// Whether a file can be written without touching an existing one: a temporary file is made and
// removed in its folder; an existing name must be a regular file.
bool canWriteExportFile(const std::string& file);

// ---- the preparation ----------------------------------------------------------------------------

struct DrawingExportPreparation {
    LayoutList layouts;        // sorted by sheet width, narrowest first
    LayoutList turnedLayouts;  // slab panels with a lift-direction choice only
    std::shared_ptr<LayoutSet_Contents> contents;
    std::string overviewFile;  // empty in selection mode
    std::vector<std::string> files;
    std::vector<DataSetList> perFloor;  // indexed by floor index
    DataSetList all;
};

// The members of a kind on one floor that the drawings export, in collector order: panels of the
// regions split into panels, prefabricated beams, columns and walls, the flights of every stair.
std::vector<std::shared_ptr<BaseObject>> exportMembersOf(FloorLayer& floor, uint32_t typeFlag);
// The console line of an export that found no member of the kind on the chosen floors: for beams,
// columns and walls it says that only precast ones are drawn and where they are made precast.
std::string nothingToExportMessage(uint32_t typeFlag);
// Makes the drawing data of the floor's members of the kind current (application thread): the
// pending regenerations of every floor (ObjectManager::regenerateEveryFloorNow), pending bar
// rebuilds, wall and column bar statistics, the stair flights' drawing data.
void refreshExportMembers(FloorLayer& floor, uint32_t typeFlag);
// The console line that names the precast columns or beams among the members that hold no bar
// (their sheets and rows come out bare); a column without a column setting is named by the line
// that asks for one. Nothing is printed when every member has bars. Application thread.
void reportMembersWithoutBars(const std::vector<std::shared_ptr<BaseObject>>& members, uint32_t typeFlag);
// Records of identical members (one per member with mergeByFirstType), sorted, numbered, and
// filed per floor (a record in every floor list that holds one of its members).
void buildExportDataSets(const std::vector<std::shared_ptr<BaseObject>>& members, const ExportDxfParm& parm,
                         size_t floorCount, bool restartPerFloor, DataSetList& all, std::vector<DataSetList>& perFloor);
// Inserts the member into the set unless it is there; true when it was inserted.
bool addUniqueMember(std::set<BaseObject*>& set, BaseObject* member);
// Members: floor index, numbering area, natural order of qualified names, address.
bool exportMemberLess(BaseObject* a, BaseObject* b);
// Records by the same keys of their first members.
bool exportDataSetLess(const baseExportDataSet& a, const baseExportDataSet& b);
// The sheet width by which layouts are ordered (the height of a turned layout).
float layoutSortWidth(const LayoutSet_Base& layout);
// A new layout of the kind with the default drawing area of the sheet name ("a1", "a2", "a3").
std::shared_ptr<LayoutSet_Base> makeDefaultLayout(uint32_t typeFlag, const std::string& sheetName, float scale);
std::shared_ptr<LayoutSet_Base> cloneLayout(const LayoutSet_Base& source);

// Prepares a drawing export on the application thread; 0 when the tasks may start. Messages go to
// the console at the error level when printMessages is set.
int prepareDrawingExport(BuildingRecord& building, const std::shared_ptr<ExportDxfParm>& parm, uint32_t typeFlag,
                         DrawingExportPreparation& out, bool printMessages);

struct PlanExportFiles {
    std::string numberingPlan, barAssemblyPlan, planLayout, workbook;
};
// Prepares the plan export: the four names, each empty when its output is off; 0, or the low byte
// of -1, -3, -10 or -20.
int preparePlanExport(BuildingRecord& building, const std::shared_ptr<ExportDxfParm>& parm, PlanExportFiles& out);

// The order of one floor's drawing: a member on another floor is never less; a member on the
// floor is less than one on another floor; two members on the floor go by the index of their
// numbering area (-1 first), then by the natural order of their qualified names.
bool memberOnFloorLess(const FloorLayer* floor, BaseObject* a, BaseObject* b);
// The same rule on the records' first members; a record without members goes last.
bool exportDataSetOnFloorLess(const FloorLayer* floor, const baseExportDataSet& a, const baseExportDataSet& b);
// Sorts, in place, the members of every record and then the records for one floor's drawing:
// members and records on the floor first. The sorts are stable, so members or records the order
// holds equal (those on other floors, names that differ only in leading zeros) keep their order.
void sortExportDataSetsForFloor(DataSetList& sets, const FloorLayer* floor);

// ---- member drawing tasks ---

// The box a member's sheet must show, in the member's frame: its own box (or its mesh's) merged
// with the boxes of its bar groups; null when it has none.
VORN::Aabb memberSheetBox(const BaseObject& member);

// The first layout of the list (narrowest first) that is not too small for the extent, by a
// linear scan; the last one when none fits; -1 for an empty list.
int chooseLayoutIndex(const std::vector<const LayoutSet_Base*>& layouts, float width, float height,
                      float tableTextHeight);
// Beams with more than three sections move further up the list: n = sections - 3 places when the
// last layout's paper is "A0", "A0+" or "A1", else 3n; never past the last layout.
int beamSectionShift(int index, int sectionCount, const std::vector<const LayoutSet_Base*>& layouts);

struct SheetGrid {
    std::vector<float> columnWidths;  // ten columns
    std::vector<float> rowHeights;    // one per row of ten sheets
    std::vector<std::pair<float, float>> origins;  // insertion point of every sheet
};
// The grid of the sheets (width, height each, in order): ten per row, 4 apart across and 8 apart
// down, the first row on top; uniform: every column as wide as the widest sheet (+8 across).
SheetGrid layoutSheetGrid(const std::vector<std::pair<float, float>>& sizes, bool uniform);

// Draws the sheets of one file: with a task each sheet is a stage task at its grid point and the
// document is saved after the last (a failed save fails the task); without one all runs here.
// inSheetOrder: the stages' blocks and model-space entities are saved in the order of the grid,
// as drawn one after another here (for stages that draw on their own thread only). Returns -1
// when a save made here failed, else 0.
using SheetStageDrawer = std::function<int(ThreadTaskBase* stage, DXF_IO& document, size_t index,
                                           const VORN::Vector3& at)>;
int drawSheetGrid(ThreadTaskBase* task, const std::shared_ptr<DXF_IO>& document, const SheetGrid& grid,
                  SheetStageDrawer draw, bool inSheetOrder = true);
// The stage callable of the drawing tasks: saves the document; a failed save marks failed.
void saveDrawing(ThreadTaskBase* task, DXF_IO& document, int* failed);
// The block of the symbol the beam and column sheets insert.
void defineDetailMarkerBlock(DXF_IO& document, const std::string& name, const std::string& layer);

// What a drawing task of one floor needs besides its records.
struct DrawingTaskInput {
    std::string file;
    DataSetList sets;
    FloorLayer* floor = nullptr;
    LayoutList layouts;
    LayoutList turnedLayouts;
    std::shared_ptr<LayoutSet_Contents> contents;
    std::shared_ptr<ExportDxfParm> parm;
    std::shared_ptr<const LayoutExportCopy> layoutCopy;
    // Beams: the snapshots taken on the application thread, by beam.
    std::shared_ptr<const BeamSnapshotMap> beamSnapshots;
    // Binary DXF instead of text: the building's switch, read when the export was prepared.
    bool binaryDxf = false;
};

// Adds a snapshot without drawing data for every precast beam of the floors that has none in the
// map yet: what the overview's material list reads. Application thread (or the busy state).
void takeBeamListSnapshots(BeamSnapshotMap& snapshots, const std::vector<FloorLayer*>& floors);

// The five drawing tasks. Each writes one file; 0 when it was saved (or there was nothing to
// write), -1 when the floor is missing or the save failed. With a task the sheets are drawn as its
// stage tasks and the save runs after the last; without one everything runs here.
int drawSubPlateSheets(ThreadTaskBase* task, std::shared_ptr<DrawingTaskInput> input);
int drawWallSheets(ThreadTaskBase* task, std::shared_ptr<DrawingTaskInput> input);
int drawStairSheets(ThreadTaskBase* task, std::shared_ptr<DrawingTaskInput> input);
int drawBeamSheets(ThreadTaskBase* task, std::shared_ptr<DrawingTaskInput> input);
int drawColumnSheets(ThreadTaskBase* task, std::shared_ptr<DrawingTaskInput> input);
// The kind's task by type flag.
int drawMemberSheets(uint32_t typeFlag, ThreadTaskBase* task, std::shared_ptr<DrawingTaskInput> input);

// ---- plan tasks ------------------------------------------------------------------------------------

// The plan option words of the four numbering plans (1-4) and the two assembly plans.
uint64_t numberingPlanWord(uint64_t f, int plan);
uint64_t assemblyPlanWord(uint64_t f, int variant);
// binaryDxf: the building's switch (binary DXF instead of text).
int drawNumberingPlans(ThreadTaskBase* task, const std::string& file, std::shared_ptr<ExportDxfParm> parm,
                       bool binaryDxf = false);
// The assembly plans draw the floors' members; their beams come from the inputs prepared on the
// application thread (prepareMemberDrawings). Without inputs they are prepared here, so a call
// without them belongs on the application thread.
int drawAssemblyPlans(ThreadTaskBase* task, const std::string& file, std::shared_ptr<ExportDxfParm> parm, int variant,
                      std::shared_ptr<const FloorMemberInputs> inputs = nullptr, bool binaryDxf = false);
// The member inputs of the assembly plans of the chosen floors; application thread.
std::shared_ptr<const FloorMemberInputs> prepareAssemblyPlanMembers(const ExportDxfParm& parm, int variant);
// The sheet name of a floor in the workbook: "3F", "3F_5F".
std::string panelTableSheetName(int firstStorey, int storeyCount);
// Writes the TC panel workbook; false (with a console line) when a sheet cannot be made or the
// file not saved.
bool exportPanelTableWorkbook(const ExportDxfParm& parm, const std::string& file);

// ---- entries ---------------------------------------------------------------------------------------

// The busy state of the application: installed by the window (input, picking and the object
// manager's update off); without hooks only the object manager is paused.
struct DrawingExportHooks {
    static void (*enterBusy)();
    static void (*leaveBusy)();
    // The open project's file (empty when never saved) and the objects selected in the view.
    static std::string (*projectFile)();
    static std::vector<std::shared_ptr<BaseObject>> (*selectedObjects)();
};

int exportSubPlateDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
int exportBeamDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
int exportColumnDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
int exportWallDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
int exportStairDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
int exportPlanDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);
// The entry of the dialog's member-kind option (0 slabs, 1 beams, 2 columns, 3 walls, 4 stairs).
int exportMemberDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm);

// The group's finish: the partial-failure or the success line, then the busy state is left.
void onExportFinished(ThreadTaskBase* task, int cancelled, int failed, const std::string& outputPath);

}  // namespace zel
