// The entries of the drawing and plan exports: prepared on the application thread, then one group
// task with a child per file on the worker pool; the group's finish reports the result and leaves
// the busy state. The plan tasks and the TC panel workbook live here too.
#include <algorithm>
#include <filesystem>
#include <map>

#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "drawing/plan/FloorMemberDrawings.h"
#include "drawing/plan/FloorPlanDrawing.h"
#include "drawing/plan/FloorSlabTables.h"
#include "dxf/DXF_IO.h"
#include "drawing/plan/FloorPlanAnnotations.h"
#include "dxf/ExportDxfParm.h"
#include "export/DrawingExport.h"
#include "export/MaterialOverview.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/LogBase.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/ViewMatrices.h"
#include "model/ObjectManager.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "xl/Book.h"
#include "xl/Format.h"
#include "xl/Sheet.h"

namespace zel {

// Each hook may stay null: the busy hooks then fall back to the ObjectManager, a missing
// projectFile counts as an empty project path, and without selectedObjects nothing is taken as
// selected.
void (*DrawingExportHooks::enterBusy)() = nullptr;
void (*DrawingExportHooks::leaveBusy)() = nullptr;
std::string (*DrawingExportHooks::projectFile)() = nullptr;
std::vector<std::shared_ptr<BaseObject>> (*DrawingExportHooks::selectedObjects)() = nullptr;

namespace {

void showConsoleProgress(float fraction)
{
    if (LogBase* log = LogBase::getSingletonPtr())
        log->setProgress(fraction);
}

// A set hook replaces the manager's own call, and with neither present nothing happens. Enter and
// leave test their own hooks separately, so set both or none: with enterBusy alone, the manager's
// finishRun would follow a beginBusy that never ran.
void enterExportBusy()
{
    if (DrawingExportHooks::enterBusy)
        DrawingExportHooks::enterBusy();
    else if (ObjectManager* manager = ObjectManager::getSingletonPtr())
        manager->beginBusy();
}

// Called from onExportFinished, which closes both the pooled and the poolless runs. Every
// enterExportBusy therefore needs exactly one onExportFinished after it.
void leaveExportBusy()
{
    if (DrawingExportHooks::leaveBusy)
        DrawingExportHooks::leaveBusy();
    else if (ObjectManager* manager = ObjectManager::getSingletonPtr())
        manager->finishRun();
}

// The console progress of the group: shown when it moved by at least 0.05, or at 0 and 1.
void showExportProgress(ThreadTaskBase*, float fraction, const std::string&)
{
    // The last shown value outlives a single export, which is why 0 and 1 pass whatever it holds.
    // After 0.50 was shown, 0.54 is dropped and 0.56 is printed; the initial -1 lets the very
    // first call through.
    static float shown = -1.0f;
    if (fraction <= 0.0f || fraction >= 1.0f || shown < 0 || std::abs(fraction - shown) >= 0.05f) {
        shown = fraction;
        showConsoleProgress(fraction);
    }
}

// A group on the pool, or null when there is no pool.
ThreadTaskBase* createExportGroup(const std::string& outputPath)
{
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    if (!pool)
        return nullptr;
    // The path is captured by value because the callback can run after the entry that created the
    // group has returned.
    return pool->createGroupTask(showExportProgress, [outputPath](ThreadTaskBase* task, int cancelled, int result) {
        onExportFinished(task, cancelled, result, outputPath);
    });
}

// Shared body of the member exports: prepare, take copies and snapshots, build one input per file,
// then hand the files to the pool or draw them in place. It returns -1 only when preparation stops
// the export. A file that fails later is reported through onExportFinished, so 0 does not mean
// that the files were written.
int runDrawingEntry(BuildingRecord& building, const std::shared_ptr<ExportDxfParm>& parm, uint32_t typeFlag)
{
    DrawingExportPreparation prepared;
    // On kPrepareOk, parm is not null, prepared.all holds at least one record, and prepared.files
    // has one name for a selection or one per entry of parm->floors in the same order. The
    // indexing below relies on this.
    if (prepareDrawingExport(building, parm, typeFlag, prepared, true) != kPrepareOk)
        return -1;
    // One copy of the manager's layout data serves all the inputs; without a manager it stays
    // default-constructed.
    auto layoutCopy = std::make_shared<LayoutExportCopy>();
    if (LayoutManager* manager = LayoutManager::getSingletonPtr())
        *layoutCopy = manager->exportCopy();
    // Beam sheets are drawn from snapshots taken here, so that no worker reads a live beam.
    // The overview's material list reads one of every listed beam; the sheets' snapshots serve
    // their beams there too (the same rows and parts).
    // A sheet is drawn from the snapshot of its record's first member, and each floor's file puts
    // that floor's own members first: a record whose beams stand on several floors gets a sheet
    // snapshot for the first member of each floor's copy.
    std::shared_ptr<BeamSnapshotMap> snapshots;
    // For the other member kinds the map pointer stays null and is passed on like that.
    if (typeFlag == kExportBeams) {
        snapshots = std::make_shared<BeamSnapshotMap>();
        const auto snapshotSheet = [&](const baseExportDataSet& set) {
            if (set.members.empty())
                return;
            // The cast holds because exportMembersOf gathers nothing but Beam2 objects for
            // kExportBeams.
            auto& beam = static_cast<Beam2&>(*set.members.front());
            // Only a snapshot that already carries a drawing is reused; an entry without one is
            // built again and replaced.
            if (const auto found = snapshots->find(&beam); found != snapshots->end() && found->second->drawing)
                return;
            BeamSnapshotOptions options;
            options.drawing = true;
            for (const auto& member : set.members)
                options.sheetMembers.push_back(member.get());
            (*snapshots)[&beam] = std::make_shared<BeamSheetSnapshot>(buildBeamSheetSnapshot(beam, options));
        };
        // The records in their overall order come first; for a selection they are the only ones
        // drawn.
        for (const baseExportDataSet& set : prepared.all)
            snapshotSheet(set);
        if (!parm->selectionOnly) {
            for (FloorLayer* floor : parm->floors) {
                const int id = floor ? floor->floorId : -1;
                if (id < 0 || size_t(id) >= prepared.perFloor.size())
                    continue;
                // A copy is sorted, so the order in prepared.perFloor stays as it was. Example: a
                // record holds beam A on floor 0 and beam B on floor 1. The loop above made a
                // snapshot for A; sorted for floor 1, the record starts with B, which now gets its
                // own.
                DataSetList sets = prepared.perFloor[size_t(id)];
                sortExportDataSetsForFloor(sets, floor);
                for (const baseExportDataSet& set : sets)
                    snapshotSheet(set);
            }
            // Has to follow the sheet snapshots: it adds only beams that have no entry yet, so run
            // first it would cause the sheets' beams to be built twice.
            takeBeamListSnapshots(*snapshots, parm->floors);
        }
    }
    const bool binaryDxf = building.flagA != 0;
    // Each input owns its record list, while the parameters, the layout copy and the snapshots are
    // shared between all inputs. The lambda reads prepared by reference and must be used up before
    // this function returns; the inputs it makes may live longer.
    const auto makeInput = [&](const std::string& file, DataSetList sets, FloorLayer* floor) {
        auto input = std::make_shared<DrawingTaskInput>();
        input->file = file;
        input->sets = std::move(sets);
        input->floor = floor;
        input->layouts = prepared.layouts;
        input->turnedLayouts = prepared.turnedLayouts;
        input->contents = prepared.contents;
        input->parm = parm;
        input->layoutCopy = layoutCopy;
        input->beamSnapshots = snapshots;
        input->binaryDxf = binaryDxf;
        return input;
    };
    std::vector<std::shared_ptr<DrawingTaskInput>> inputs;
    // A selection gives one file with all records, whatever floors they come from, and the shown
    // floor stands in as the file's floor.
    if (parm->selectionOnly) {
        inputs.push_back(makeInput(prepared.files.front(), prepared.all, static_cast<FloorLayer*>(building.shownFloor())));
    } else {
        // A null floor, or one whose id has no list, still gets an input with no records, which
        // keeps inputs, floors and file names in step by index.
        for (size_t i = 0; i < parm->floors.size(); ++i) {
            FloorLayer* floor = parm->floors[i];
            const int id = floor ? floor->floorId : -1;
            DataSetList sets = id >= 0 && size_t(id) < prepared.perFloor.size() ? prepared.perFloor[size_t(id)]
                                                                                 : DataSetList();
            inputs.push_back(makeInput(prepared.files[i], std::move(sets), floor));
        }
    }

    // Entered only after the last early return, since from here on onExportFinished alone leaves
    // the busy state.
    enterExportBusy();
    ThreadTaskBase* group = createExportGroup(parm->outputFolder);
    if (!group) {
        // No pool: everything runs here.
        int failed = 0;
        // Each result is reduced to 0 or 1 before it is merged, and the merge does not
        // short-circuit, so one failed file does not keep the others from being drawn. A selection
        // has no overview file.
        if (!parm->selectionOnly)
            failed |= exportMaterialOverview(typeFlag, nullptr, prepared.overviewFile, prepared.perFloor, prepared.all,
                                             parm, snapshots, binaryDxf) != 0;
        for (const auto& input : inputs)
            failed |= drawMemberSheets(typeFlag, nullptr, input) != 0;
        // There is no group to call the finish, so it is called by hand to report and to leave the
        // busy state.
        onExportFinished(nullptr, 0, failed, parm->outputFolder);
        return 0;
    }
    if (!parm->selectionOnly) {
        // Everything is captured by value, because prepared and the other locals are gone once
        // this function returns while the task may still be running.
        group->addChildTask([typeFlag, file = prepared.overviewFile, perFloor = prepared.perFloor, all = prepared.all,
                             parm, snapshots, binaryDxf](ThreadTaskBase* task) {
            return exportMaterialOverview(typeFlag, task, file, perFloor, all, parm, snapshots, binaryDxf);
        });
    }
    for (const auto& input : inputs)
        group->addChildTask([typeFlag, input](ThreadTaskBase* task) { return drawMemberSheets(typeFlag, task, input); });
    group->submitChildren(true);
    return 0;
}

}  // namespace

// Fills the gaps only: beams already in the map keep their snapshot. It reads live beams, so it
// has to run before the workers start.
void takeBeamListSnapshots(BeamSnapshotMap& snapshots, const std::vector<FloorLayer*>& floors)
{
    for (FloorLayer* floor : floors) {
        if (!floor)
            continue;
        for (const auto& member : exportMembersOf(*floor, kExportBeams))
            if (!snapshots.count(member.get()))
                snapshots[member.get()] =
                    std::make_shared<BeamSheetSnapshot>(buildBeamSheetSnapshot(static_cast<Beam2&>(*member)));
    }
}

// A cancelled run prints the same error text as a failed one. The task argument is not used, so
// the poolless paths can pass null.
void onExportFinished(ThreadTaskBase*, int cancelled, int failed, const std::string& outputPath)
{
    if (cancelled != 0 || failed != 0)
        consolePrint("部分文件保存失败！请确保  \"" + escapeConsoleMarkup(outputPath) + "\"  可读写！", kConsoleError,
                     kConsoleBlack);
    else
        consolePrint("全部文件导出成功 , 文件位于 \"" + escapeConsoleMarkup(outputPath) + "\" 中。", kConsoleSuccess,
                     kConsoleBlack);
    leaveExportBusy();
    // The progress is set to full after a failure or a cancellation too, and directly, past the
    // 0.05 filter of showExportProgress.
    showConsoleProgress(1.0f);
}

int exportSubPlateDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm)
{
    return runDrawingEntry(building, parm, kExportSlabPanels);
}
int exportBeamDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm)
{
    return runDrawingEntry(building, parm, kExportBeams);
}
int exportColumnDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm)
{
    return runDrawingEntry(building, parm, kExportColumns);
}
int exportWallDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm)
{
    return runDrawingEntry(building, parm, kExportWalls);
}
int exportStairDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm)
{
    return runDrawingEntry(building, parm, kExportStairs);
}

// memberKind is an index into kinds: 0 slab panels, 1 beams, 2 columns, 3 walls, 4 stairs. The
// parameters are checked for null here because memberKind is read before prepareDrawingExport
// could refuse them.
int exportMemberDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm)
{
    static constexpr uint32_t kinds[] = {kExportSlabPanels, kExportBeams, kExportColumns, kExportWalls, kExportStairs};
    if (!parm || parm->memberKind > 4)
        return -1;
    return runDrawingEntry(building, parm, kinds[parm->memberKind]);
}

// ---- plans ---------------------------------------------------------------------------------------

uint64_t numberingPlanWord(uint64_t f, int plan)
{
    const uint64_t base = f & 0x3e000800ull;
    switch (plan) {
    case 1: return base | (f & 0x200000ull) | 0x1001311ull;
    case 2: return base | (f & 0x400805f2000ull) | 0x201312ull;
    case 3: return base | (f & 0x8000ull) | 0x40205314ull;
    default: return base | (f & 0x5f0000ull) | 0x201313ull;
    }
}

// Variant 0 copies the 0x5f0000 bits of f only when bit 40 is set, variant 1 only when bit 41 is.
// Example: f with bit 40 and 0x10000 gives 0x15010 for variant 0, but 0x205093 for variant 1,
// where 0x10000 is left out.
uint64_t assemblyPlanWord(uint64_t f, int variant)
{
    uint64_t word = (f & 0x3e000868ull) | 0x5010ull;
    if (variant == 0) {
        if (f & (1ull << 40))
            word |= f & 0x5f0000ull;
    } else {
        word |= (f & 0x800000ull) | 0x200083ull;
        if (f & (1ull << 41))
            word |= f & 0x5f0000ull;
    }
    return word;
}

namespace {

std::shared_ptr<DXF_IO> newPlanDocument(const std::string& file, const std::shared_ptr<ExportDxfParm>& parm,
                                        bool binaryDxf)
{
    auto document = std::make_shared<DXF_IO>();
    document->exportOptions = parm;
    document->blockSwitch = parm && parm->eachRebarOneBlock;
    document->newDocument(file, binaryDxf);
    return document;
}

}  // namespace

// Works in passes over the same list: place the plans, measure them for the legend, then draw them
// all into one document and save it. Progress is reported in a single step at the end.
int drawNumberingPlans(ThreadTaskBase* task, const std::string& file, std::shared_ptr<ExportDxfParm> parm,
                       bool binaryDxf)
{
    if (!parm)
        return -1;
    auto document = newPlanDocument(file, parm, binaryDxf);
    const uint64_t f = parm->contentFlags;
    // Where the plans go, each floor's row after the one before: every plan's origin.
    struct PlacedPlan {
        FloorLayer* floor;
        VORN::Vector3 at;
        int plan;
    };
    std::vector<PlacedPlan> placed;
    float x = 100, y = 0;
    for (FloorLayer* floor : parm->floors) {
        if (!floor)
            continue;
        const VORN::Aabb box = floor->contentBounds();
        // A floor without finite bounds counts as size zero and still takes up the 30 of spacing.
        const VORN::Vector3 half = box.isFinite() ? box.getHalfSize() : VORN::Vector3::ZERO;
        const float width = 2 * half.x + 30, depth = 2 * half.z + 30;
        for (int plan = 1; plan <= 4; ++plan) {
            // Plan n is chosen by bit 31 + n, so bits 32 to 35. An unchosen plan leaves no gap:
            // with half sizes 20 and 10, width is 70 and depth 50, so plans 1, 2 and 4 start at x
            // = 100, 170 and 240, and the next floor's row at y = 50.
            if (!(f & (1ull << (31 + plan))))
                continue;
            placed.push_back({floor, VORN::Vector3(x, y, 0), plan});
            if (plan < 4)
                x += width;
        }
        x = 100;
        y += depth;
    }
    // The legend at the height of a heading (0.5 m, as the plans' other texts stand in metres),
    // above the top left corner of the plans' contents, clear of their dimension rows.
    float left = 0, top = 0;
    // Marks whether a corner has been measured yet. Without it the starting zeros would join the
    // comparison, and plans that all lie right of x = 100 would still give left = 0.
    bool any = false;
    for (const PlacedPlan& p : placed) {
        const VORN::Aabb box = p.floor->contentBounds();
        if (!box.isFinite() || box.isNull())
            continue;
        const VORN::Matrix4 view = floorPlanMatrices(*p.floor, VORN::Vector2(p.at.x, p.at.y)).view;
        // All eight corners go through the floor's own view, as the extremes on the sheet need not
        // come from the box's minimum and maximum corners. Bits 0, 1 and 2 of the counter pick the
        // maximum in x, y and z.
        for (int corner = 0; corner < 8; ++corner) {
            const VORN::Vector3 c((corner & 1) ? box.getMaximum().x : box.getMinimum().x,
                                  (corner & 2) ? box.getMaximum().y : box.getMinimum().y,
                                  (corner & 4) ? box.getMaximum().z : box.getMinimum().z);
            const VORN::Vector3 q = projectPointToView(c, view);
            left = any ? std::min(left, q.x) : q.x;
            top = any ? std::max(top, q.y) : q.y;
            any = true;
        }
    }
    constexpr float kLegendHeight = 0.5f, kLegendGap = 6.0f;
    // The factor 1000 turns metres into the document's millimetres: left = 100 and top = 12 put
    // the text at (100000, 18000) with a height of 500. If no floor had usable bounds, it stands
    // at (0, 6000).
    document->addText("编号说明:楼层-序号(预制板编号)", VORN::Vector3(left * 1000, (top + kLegendGap) * 1000, 0),
                      kLegendHeight * 1000, "PC-text", 256, 1.0f);
    for (const PlacedPlan& p : placed)
        exportFloorDrawing(nullptr, *document, *p.floor, p.at, numberingPlanWord(f, p.plan));
    int failed = 0;
    saveDrawing(nullptr, *document, &failed);
    if (task)
        task->addProgress(1.0f, "");
    return failed ? -1 : 0;
}

// Uses the same assemblyPlanWord as drawAssemblyPlans, so flags and variant must match between the
// two calls; otherwise the prepared members would not belong to the plan being drawn.
std::shared_ptr<const FloorMemberInputs> prepareAssemblyPlanMembers(const ExportDxfParm& parm, int variant)
{
    auto inputs = std::make_shared<FloorMemberInputs>();
    const uint64_t word = assemblyPlanWord(parm.contentFlags, variant);
    for (FloorLayer* floor : parm.floors)
        if (floor)
            prepareMemberDrawings(*floor, word, *inputs);
    return inputs;
}

int drawAssemblyPlans(ThreadTaskBase* task, const std::string& file, std::shared_ptr<ExportDxfParm> parm, int variant,
                      std::shared_ptr<const FloorMemberInputs> inputs, bool binaryDxf)
{
    if (!parm)
        return -1;
    // exportPlanDrawings passes members prepared on its own thread; this fallback serves callers
    // that pass null and does the preparation on whichever thread runs the function.
    if (!inputs)
        inputs = prepareAssemblyPlanMembers(*parm, variant);
    auto document = newPlanDocument(file, parm, binaryDxf);
    const uint64_t word = assemblyPlanWord(parm->contentFlags, variant);
    // One row per floor, each floor a stage of its own; the document is saved after the last.
    float y = 0;
    std::vector<FloorLayer*> floors;
    SheetGrid rows;
    for (FloorLayer* floor : parm->floors) {
        if (!floor)
            continue;
        // floors and rows.origins grow together and skip null floors alike, so the index n handed
        // to the callback below fits both.
        floors.push_back(floor);
        rows.origins.emplace_back(0.0f, y);
        const VORN::Aabb box = floor->getWorldBounds(false, 0x18F211);
        // Example: a floor with a half depth of 10 moves the next row up by 50; one without finite
        // bounds moves it by 30.
        y += (box.isFinite() ? 2 * box.getHalfSize().z : 0.0f) + 30;
    }
    return drawSheetGrid(task, document, rows,
                         [floors, word, document, inputs](ThreadTaskBase* stage, DXF_IO&, size_t n,
                                                          const VORN::Vector3& at) {
                             return exportFloorDrawing(stage, document, *floors[n], at, word, inputs);
                         },
                         // A plan's member drawings are child tasks on other workers.
                         false);
}

// Example: first storey 3 with 4 storeys gives "3F_6F", and with a single storey "3F".
std::string panelTableSheetName(int firstStorey, int storeyCount)
{
    std::string name = std::to_string(firstStorey) + "F";
    if (storeyCount > 1)
        name += "_" + std::to_string(firstStorey + storeyCount - 1) + "F";
    return name;
}

// An empty file name means that no workbook is wanted and counts as success. The first sheet that
// fails ends the loop and nothing is saved.
bool exportPanelTableWorkbook(const ExportDxfParm& parm, const std::string& file)
{
    if (file.empty())
        return true;
    xl::Book* book = xl::xlCreateXMLBookW();
    if (!book) {
        consolePrint("无法创建表格文件：" + escapeConsoleMarkup(file), kConsoleError, kConsoleBlack);
        return false;
    }
    xl::Format* centred = book->addFormat();
    if (centred) {
        centred->setAlignH(xl::ALIGNH_CENTER);
        centred->setAlignV(xl::ALIGNV_CENTER);
    }
    bool ok = true;
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        xl::Sheet* sheet = book->addSheet(panelTableSheetName(floor->startFloorNumber(), floor->storeyCount));
        if (!sheet || !writeTcPanelSheet(*floor, sheet, centred, parm)) {
            consolePrint("无法写入表格页：" + escapeConsoleMarkup(floor->floorRangeText()), kConsoleError, kConsoleBlack);
            ok = false;
            // Leaves the loop rather than the function, so that the book is still released below.
            break;
        }
    }
    if (ok)
        book->printSheetsOnePageWide();
    if (ok && !book->save(file)) {
        consolePrint("表格文件保存失败：" + escapeConsoleMarkup(file), kConsoleError, kConsoleBlack);
        ok = false;
    }
    book->release();
    return ok;
}

// Returns -1 when no plan is chosen or the preparation stops, and otherwise 0, even if a file
// fails later; such failures reach the user through onExportFinished.
int exportPlanDrawings(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm)
{
    if (!parm)
        return -1;
    const uint64_t f = parm->contentFlags;
    // Bits 32 to 35 choose the numbering plans, bit 36 the bar assembly plan and bit 37 the layout
    // plan.
    if (!(f & (0x3full << 32))) {
        consolePrint("没有选择导出图纸", kConsoleError, kConsoleBlack);
        return -1;
    }
    // Plans of no member kind would draw outlines without a single number or name: with none of
    // the member kinds chosen, the plans take every kind and name the members, the assembly
    // plans included.
    if (!(f & kPlanMemberKinds)) {
        // The flags are changed on a copy, so the caller's parameters stay untouched. Bits 40 and
        // 41 are what makes assemblyPlanWord pass the 0x5f0000 bits on for its two variants. The
        // tests further down still read f, which holds the caller's choice of plans.
        auto all = std::make_shared<ExportDxfParm>(*parm);
        all->contentFlags |= kPlanMemberKinds | kPlanLabelName | (1ull << 40) | (1ull << 41);
        parm = std::move(all);
    }
    PlanExportFiles files;
    if (preparePlanExport(building, parm, files) != 0)
        return -1;
    if (building.floors.empty())
        return 0;
    enterExportBusy();
    ThreadTaskBase* group = createExportGroup(parm->outputFolder);
    int failed = 0;
    // The files are collected as plain callables first, so the pool and the poolless path run the
    // same list.
    std::vector<TaskWork> works;
    const bool binary = building.flagA != 0;
    if (f & (0xfull << 32))
        works.push_back([file = files.numberingPlan, parm, binary](ThreadTaskBase* t) {
            return drawNumberingPlans(t, file, parm, binary);
        });
    // The members the assembly plans draw are prepared here, before the tasks read them.
    if (f & (1ull << 36))
        works.push_back([file = files.barAssemblyPlan, parm, binary, inputs = prepareAssemblyPlanMembers(*parm, 0)](
                            ThreadTaskBase* t) { return drawAssemblyPlans(t, file, parm, 0, inputs, binary); });
    if (f & (1ull << 37)) {
        works.push_back([file = files.planLayout, parm, binary, inputs = prepareAssemblyPlanMembers(*parm, 1)](
                            ThreadTaskBase* t) { return drawAssemblyPlans(t, file, parm, 1, inputs, binary); });
        // The workbook is written right here, not in a task. Its name is set only when a chosen
        // floor has a slab region whose setting has slabType 2.
        if (!files.workbook.empty() && !exportPanelTableWorkbook(*parm, files.workbook))
            failed = 1;
    }
    if (failed)
        // The workbook's failure fails the group as any failed file does.
        works.push_back([](ThreadTaskBase*) { return -1; });
    if (!group) {
        for (const TaskWork& work : works)
            failed |= work(nullptr) != 0;
        onExportFinished(nullptr, 0, failed, parm->outputFolder);
        return 0;
    }
    for (TaskWork& work : works)
        group->addChildTask(std::move(work));
    group->submitChildren(true);
    return 0;
}

}  // namespace zel
