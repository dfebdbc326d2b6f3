// The member drawing tasks: one DXF file of the detail sheets of one floor, the sheets on a grid of
// ten columns, each drawn by a stage task into the task's own document, saved after the last.
#include <algorithm>
#include <atomic>
#include <cmath>

#include <filesystem>

#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "column/Column2.h"
#include "drawing/beam/BeamSheetDriver.h"
#include "drawing/plan/FloorPlanDrawing.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxfrw/DRW_Entities.h"
#include "export/DrawingExport.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/LogBase.h"
#include "foundation/NaturalOrder.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Beam.h"
#include "layout/LayoutSet_Column.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubPlate.h"
#include "layout/LayoutSet_SubStair.h"
#include "layout/LayoutSet_WallOutFrame.h"
#include "model/Shape3D.h"
#include "geometry/MoveableMesh.h"
#include "rebar/RebarBatch.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "slab/subPlate.h"
#include "stair/subStairStair.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

// What the stages of one drawing task share.
struct SheetJob {
    std::shared_ptr<DXF_IO> document;
    std::shared_ptr<DrawingTaskInput> input;
    // Name returned by exportFloorBlock. It is set before the first stage is added and merely read
    // afterwards, so the concurrent stages share it without a lock.
    std::string planBlock;
};

// The pointers do not own the members. They stay valid while the record does, which during a run
// means as long as the SheetJob holds the input.
std::vector<BaseObject*> rawMembers(const baseExportDataSet& set)
{
    std::vector<BaseObject*> out;
    for (const auto& member : set.members)
        out.push_back(member.get());
    return out;
}

// Keeps the order and length of the list, null entries included, so that an index found in the raw
// list can be used directly on the owning one.
std::vector<const LayoutSet_Base*> rawLayouts(const LayoutList& list)
{
    std::vector<const LayoutSet_Base*> out;
    for (const auto& layout : list)
        out.push_back(layout.get());
    return out;
}

// Without a layout copy the default height is used. The value feeds the fit test, so it can change
// which layout a member gets, not just how the sheet's tables look.
float tableTextHeightOf(const DrawingTaskInput& input)
{
    return input.layoutCopy ? input.layoutCopy->layouts.tableTextHeight : kDefaultTableTextHeight;
}

// Marks a drawing task failed from its stage callable: a child that fails is counted into the
// task's result before the task completes.
void failFromStage(ThreadTaskBase* task)
{
    if (!task)
        return;
    // The callback that runs after the last stage returns nothing, so it has no result of its own
    // to report a failed save with. A child that does nothing but return -1 carries the failure
    // instead.
    task->addChildTask([](ThreadTaskBase*) { return -1; });
    task->submitChildren(true);
}

// The common run of every drawing task. chooseLayout fills each record's layout and returns the
// sheet's size; drawSheet draws one record's sheet at the point.
struct TaskKind {
    // The five tasks fill this struct by position. Reordering the fields, or inserting one in the
    // middle, would silently swap the flags, because three of the five are bools.
    uint32_t typeFlag = 0;
    // When false, or when there are no export options, the document's blockSwitch keeps its own
    // default. Beams and columns leave it alone.
    bool copyEachBarOneBlock = true;
    bool markerBlock = false;
    uint64_t planWord = 0x1410;
    // Makes the ten columns equally wide and the rows equally high, taking the largest sheet as
    // the measure. Beams are the one kind that asks for it.
    bool uniformGrid = false;
};

using ChooseLayout = std::function<std::pair<float, float>(baseExportDataSet&)>;
using DrawSheet = std::function<int(ThreadTaskBase*, SheetJob&, const baseExportDataSet&, const VORN::Vector3&)>;

// Prepares the document, fixes the order of the records, measures them and hands the grid to
// drawSheetGrid. chooseLayout is called here on the calling thread and is not kept, so it may
// refer to the caller's locals. drawSheet is copied into the stages, which may outlive this call,
// so it must own what it captures. Both callbacks take members.front(), so a record needs at least
// one member.
int runDrawingTask(ThreadTaskBase* task, const std::shared_ptr<DrawingTaskInput>& input, const TaskKind& kind,
                   const ChooseLayout& chooseLayout, const DrawSheet& drawSheet)
{
    if (!input || !input->floor) {
        // Selection mode with no shown floor: nothing is written, and that is no success.
        consolePrint("没有可导出的楼层……", kConsoleError, kConsoleBlack);
        return -1;
    }
    if (input->sets.empty()) {
        // A floor without members of the kind gets no file: an empty drawing is no result.
        consolePrint("楼层中没有要导出的构件，未写出文件：" + std::filesystem::path(input->file).filename().string(),
                     kConsoleHint, kConsoleBlack);
        return 0;
    }
    // The stages hold this job by shared pointer, which keeps the document and the input alive
    // until the last of them has finished.
    auto job = std::make_shared<SheetJob>();
    job->input = input;
    job->document = std::make_shared<DXF_IO>();
    DXF_IO& document = *job->document;
    document.exportOptions = input->parm;
    if (kind.copyEachBarOneBlock && input->parm)
        document.blockSwitch = input->parm->eachRebarOneBlock;
    document.newDocument(input->file, input->binaryDxf);
    if (kind.markerBlock)
        defineDetailMarkerBlock(document, "beam_detlgenf", "洞口");
    job->planBlock = exportFloorBlock(document, *input->floor, kind.planWord);
    {
        // The templates of both lists are loaded, since a slab's choice between upright and turned
        // is made later, record by record.
        std::vector<const LayoutSet_Base*> all = rawLayouts(input->layouts);
        for (const auto& layout : input->turnedLayouts)
            all.push_back(layout.get());
        document.loadSheetTemplates(all, input->contents ? *input->contents : LayoutSet_Contents());
    }

    DataSetList& sets = input->sets;
    // The order has to be final before the sizes are taken: from here on a sheet is known just by
    // its index in sets. Stairs exported from a selection with the order-by-number option are
    // sorted by qualified name, where records with equal names keep their order; other runs use
    // the floor's sort.
    if (!(kind.typeFlag == kExportStairs && input->parm && input->parm->selectionOnly &&
          input->parm->stairOrderByNumber))
        sortExportDataSetsForFloor(sets, input->floor);
    else
        std::stable_sort(sets.begin(), sets.end(), [](const baseExportDataSet& a, const baseExportDataSet& b) {
            return naturalOrderLess(makeQualifiedName(*a.members.front(), false),
                                    makeQualifiedName(*b.members.front(), false));
        });

    // sizes[n], grid.origins[n] and sets[n] belong together. Adding, removing or moving a record
    // after this loop would draw sheets into cells measured for others.
    std::vector<std::pair<float, float>> sizes;
    for (baseExportDataSet& set : sets)
        sizes.push_back(chooseLayout(set));
    const SheetGrid grid = layoutSheetGrid(sizes, kind.uniformGrid);

    return drawSheetGrid(task, job->document, grid,
                         [job, drawSheet](ThreadTaskBase* stage, DXF_IO&, size_t n, const VORN::Vector3& at) {
                             return drawSheet(stage, *job, job->input->sets[n], at);
                         });
}

}  // namespace

// Merges the member's own bounds, its mesh and its rebar batches. If nothing usable is found the
// null box comes back, so callers test isFinite() before they use the half size.
VORN::Aabb memberSheetBox(const BaseObject& member)
{
    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    // Boxes that are not finite, or no larger than 1e-4 in half size along all three axes, are
    // skipped. An unset box at the origin would otherwise stretch the result towards it. A flat
    // box with one real extent still counts.
    const auto take = [&box](const VORN::Aabb& other) {
        if (!other.isFinite())
            return;
        const VORN::Vector3 h = other.getHalfSize();
        if (h.x > 1e-4f || h.y > 1e-4f || h.z > 1e-4f)
            box.merge(other);
    };
    take(member.localBounds);
    if (const auto* shape = dynamic_cast<const SimpleMesh*>(&member); shape && shape->mesh)
        take(shape->mesh->getBounds());
    // A child is removed by its own bit or by the member's chain, asked once; the list is read
    // under the member's lock rather than copied.
    if (member.isRemoved())
        return box;
    member.forEachChild([&take](const std::shared_ptr<BaseObject>& child) {
        if (child && !(child->stateFlags & BaseObject::kRemoved) && child->getTypeFlag() == RebarBatch::kTypeFlag)
            take(child->localBounds);
    });
    return box;
}

// ---- grid and layout choice -----------------------------------------------------------------------

int chooseLayoutIndex(const std::vector<const LayoutSet_Base*>& layouts, float width, float height,
                      float tableTextHeight)
{
    // An empty list is the one case that gives -1. If no layout fits, the last one is returned, so
    // the list should end with the layout meant for the largest members.
    if (layouts.empty())
        return -1;
    // The fit depends on the height and the turn as well as the width, so the list is not
    // monotone in it: the first fitting layout is found by a scan.
    for (size_t i = 0; i < layouts.size(); ++i)
        if (layouts[i] && !layouts[i]->exceedsFirstArea(width, height, tableTextHeight))
            return int(i);
    return int(layouts.size()) - 1;
}

// Up to three cross sections leave the index alone; each further one moves it towards the end of
// the list, by one place if the last layout's paper name has '0' or '1' as second character,
// otherwise by three. With five sections n is 2, so index 1 becomes 3 for a list ending in "A1"
// and 7 for one ending in "A2", capped at the last index. An index of -1 passes through unchanged.
int beamSectionShift(int index, int sectionCount, const std::vector<const LayoutSet_Base*>& layouts)
{
    const int n = sectionCount - 3;
    if (n <= 0 || layouts.empty() || index < 0)
        return index;
    const std::string paper = layouts.back()->getPaperName();
    const bool large = paper.size() >= 2 && paper[1] <= '1';
    const int moved = index + (large ? n : 3 * n);
    return std::min(moved, int(layouts.size()) - 1);
}

// Column widths and row heights are the maxima of the sheets in them, so a single large sheet
// widens its whole column. The origins come out in the order of sizes, ten to a row, left to
// right, with the first row at the top.
SheetGrid layoutSheetGrid(const std::vector<std::pair<float, float>>& sizes, bool uniform)
{
    SheetGrid grid;
    grid.columnWidths.assign(10, 0.0f);
    // Rounds up: 10 sheets give one row, 11 give two, and none gives zero rows and no origins.
    const size_t rows = (sizes.size() + 9) / 10;
    grid.rowHeights.assign(rows, 0.0f);
    float widest = 0, tallest = 0;
    for (size_t n = 0; n < sizes.size(); ++n) {
        grid.columnWidths[n % 10] = std::max(grid.columnWidths[n % 10], sizes[n].first);
        grid.rowHeights[n / 10] = std::max(grid.rowHeights[n / 10], sizes[n].second);
        widest = std::max(widest, sizes[n].first);
        tallest = std::max(tallest, sizes[n].second);
    }
    if (uniform) {
        grid.columnWidths.assign(10, widest);
        grid.rowHeights.assign(rows, tallest);
    }
    // Horizontal gap between columns; the gap between rows is 8 in both modes.
    const float gapX = uniform ? 8.0f : 4.0f;
    float heights = 0;
    for (float h : grid.rowHeights)
        heights += h;
    float x = 0;
    // Start height of the first row. With row heights 10 and 6 it is 8 + 16 = 24, and the second
    // row then lies at 24 - (6 + 8) = 10.
    float y = rows ? float(rows - 1) * 8.0f + heights : 0.0f;
    for (size_t n = 0; n < sizes.size(); ++n) {
        grid.origins.emplace_back(x, y);
        x += grid.columnWidths[n % 10] + gapX;
        if (n % 10 == 9) {
            x = 0;
            // The step down uses the height of the row being entered, because an origin is the
            // lower edge of its cell. The test keeps a full last row from reading past rowHeights:
            // at n = 19 with two rows there is no row 2.
            if (n / 10 + 1 < rows)
                y -= grid.rowHeights[n / 10 + 1] + 8.0f;
        }
    }
    return grid;
}

// With a task, the sheets become stages and the document is saved after the last one; without a
// task they are drawn one after another and saved before returning. The drawer may run on several
// workers at once, so it must not change what it shares with other sheets unless that is guarded.
int drawSheetGrid(ThreadTaskBase* task, const std::shared_ptr<DXF_IO>& document, const SheetGrid& grid,
                  SheetStageDrawer draw, bool inSheetOrder)
{
    const size_t count = grid.origins.size();
    // Refers to the caller's grid and so must not be captured by a stage. The loop below copies
    // the point into each stage instead.
    const auto origin = [&grid](size_t n) { return VORN::Vector3(grid.origins[n].first, grid.origins[n].second, 0); };
    if (!task) {
        for (size_t n = 0; n < count; ++n)
            draw(nullptr, *document, n, origin(n));
        int failed = 0;
        saveDrawing(nullptr, *document, &failed);
        return failed ? -1 : 0;
    }
    auto shared = std::make_shared<SheetStageDrawer>(std::move(draw));
    for (size_t n = 0; n < count; ++n) {
        const VORN::Vector3 at = origin(n);
        task->addStageTask(
            [document, shared, n, at, inSheetOrder](ThreadTaskBase* stage) {
                // A stage starts and ends without blocks of its thread open in the document.
                document->closeThreadBlocks();
                // The sheets are drawn at once on several workers: what each defines is filed
                // under its place in the grid, so that the file lists it as the sheets' order
                // does, however the workers take turns.
                DXF_IO::SheetScope sheet;
                if (inSheetOrder)
                    sheet = document->beginSheet(n);
                const int result = (*shared)(stage, *document, n, at);
                sheet.end();
                document->closeThreadBlocks();
                return result;
            },
            [document](ThreadTaskBase* owner) {
                // The last stage to finish saves; a failed save fails the task.
                int failed = 0;
                // Must come before the save, which would otherwise write the definitions in the
                // order the workers happened to file them.
                document->putSheetsInOrder();
                saveDrawing(owner, *document, &failed);
                if (failed)
                    failFromStage(owner);
            });
    }
    task->setShare(90000);
    // Without stages the document is saved here, on this worker.
    int inlineFailed = 0;
    task->submitChildrenOrRun([document, &inlineFailed](ThreadTaskBase* owner) {
        saveDrawing(owner, *document, &inlineFailed);
    });
    // Reports just the save made by the callback above. When the last stage saves, a failure
    // reaches the task through failFromStage, not through this value.
    return inlineFailed ? -1 : 0;
}

// ---- save and symbol ----------------------------------------------------------------------------

void saveDrawing(ThreadTaskBase* task, DXF_IO& document, int* failed)
{
    // The save runs after the last sheet, when the pool's workers are idle: it may take as many.
    if (task && task->pool())
        document.saveWorkers = std::max(1, std::min(task->pool()->workerCount(), 8));
    if (!document.save()) {
        if (failed)
            *failed = 1;
        // The file name and the error text are escaped because the console reads markup in its
        // messages, and a path may contain such characters.
        consolePrint("文件保存失败：" + escapeConsoleMarkup(document.fileName) +
                         (document.lastError().empty() ? std::string() : " (" + escapeConsoleMarkup(document.lastError()) + ")"),
                     kConsoleError, kConsoleBlack);
    }
    if (task)
        task->addProgress(0.1f, "");
}

void defineDetailMarkerBlock(DXF_IO& document, const std::string& name, const std::string& layer)
{
    // An existing block of that name is kept as it is, so a repeated call does not define it
    // twice.
    if (!document.hasDrawing() || document.findBlock(name))
        return;
    DXF_IO::BlockScope block = document.beginBlock(name, VORN::Vector3::ZERO, layer, false);
    // A bar 15 wide and 124 long, centred on the base point in x and hanging down from it in y.
    const std::vector<VORN::Vector3> points{{7.5f, 0, 0}, {7.5f, -124, 0}, {-7.5f, -124, 0}, {-7.5f, 0, 0}};
    DRW_LWPolyline* outline = document.addPolyline(points, layer, 0, "BYLAYER", 256);
    if (outline) {
        // Bit 1 closes the polyline. The four corners are listed once, so without it the fourth
        // side would be missing from the outline that bounds the hatch.
        outline->flags |= 1;
        if (DRW_Hatch* hatch = document.addHatch(VORN::Vector3::ZERO, layer, "SOLID"))
            DXF_IO::addHatchBoundary(hatch, outline);
    }
}

// ---- the five tasks -----------------------------------------------------------------------------

int drawSubPlateSheets(ThreadTaskBase* task, std::shared_ptr<DrawingTaskInput> input)
{
    if (input) {
        // Non-standard TC panels have no detail sheet of their own.
        auto& sets = input->sets;
        // Done before the common run, so that a floor holding nothing but such panels counts as
        // empty and gets no file. Records without members go too, since the code below takes
        // members.front().
        sets.erase(std::remove_if(sets.begin(), sets.end(),
                                  [](const baseExportDataSet& set) {
                                      return set.members.empty() ||
                                             static_cast<subPlate&>(*set.members.front()).isNonStandardWidth();
                                  }),
                   sets.end());
    }
    TaskKind kind{kExportSlabPanels, true, false, 0x1410, false};
    // A null input is reported inside runDrawingTask, but these values are computed before that
    // call, hence the tests here.
    const float textHeight = input ? tableTextHeightOf(*input) : kDefaultTableTextHeight;
    const auto upright = input ? rawLayouts(input->layouts) : std::vector<const LayoutSet_Base*>();
    const auto turned = input ? rawLayouts(input->turnedLayouts) : std::vector<const LayoutSet_Base*>();
    const ChooseLayout choose = [&](baseExportDataSet& set) -> std::pair<float, float> {
        auto& panel = static_cast<subPlate&>(*set.members.front());
        const VORN::Aabb box = memberSheetBox(panel);
        const VORN::Vector3 half = box.isFinite() ? box.getHalfSize() : VORN::Vector3::ZERO;
        const float width = 2 * half.x, height = 2 * half.z;
        bool useTurned = false;
        // Without turned layouts the option has no effect and the upright list is used.
        if (!turned.empty()) {
            const VORN::Vector3 d = panel.getWorldXAxis();
            // Compares the panel's X axis with the world axes in plan. For an axis of (0.2, 0,
            // 0.98) alongX is false, so options 1 and 3 take the turned list, and 2 and 4 the
            // upright one. An exact diagonal counts as not along X.
            const bool alongX = std::fabs(d.x) > std::fabs(d.z);
            switch (input->parm ? input->parm->layoutByLiftDirection : 0) {
            case 1:
            case 3: useTurned = !alongX; break;
            case 2:
            case 4: useTurned = alongX; break;
            default: break;
            }
        }
        const auto& list = useTurned ? input->turnedLayouts : input->layouts;
        const int index = chooseLayoutIndex(useTurned ? turned : upright, width, height, textHeight);
        // The index is valid only in the list it was chosen from, so the layout itself is stored
        // as well. The drawing stage reads that pointer and need not know which list was used.
        set.layout = index >= 0 ? list[size_t(index)] : nullptr;
        set.layoutIndex = index;
        if (!set.layout)
            return {0.0f, 0.0f};
        return {layoutRectWidth(set.layout->sheetRect), layoutRectHeight(set.layout->sheetRect)};
    };
    const DrawSheet draw = [](ThreadTaskBase* stage, SheetJob& job, const baseExportDataSet& set,
                              const VORN::Vector3& at) {
        auto layout = std::dynamic_pointer_cast<LayoutSet_SubPlate>(set.layout);
        // A record without a slab layout leaves its cell blank and does not fail the task; the
        // other kinds do the same.
        if (!layout)
            return 0;
        const auto& parm = job.input->parm;
        return static_cast<subPlate&>(*set.members.front())
            .drawDetailSheet(stage, job.document, at, layout, job.input->contents, set.sheetNumber, rawMembers(set),
                             job.planBlock, set.floorIndex, set.onOtherFloor != 0, parm ? parm->rectHoleDimStyle : 0,
                             parm ? parm->dimensionStyle : 0, job.input->layoutCopy.get());
    };
    return runDrawingTask(task, input, kind, choose, draw);
}

namespace {

// The layout choice of the kinds with one list: the index is stored in the record.
ChooseLayout indexChoice(const std::shared_ptr<DrawingTaskInput>& input,
                         std::function<std::pair<float, float>(BaseObject&)> extent,
                         std::function<int(BaseObject&, int)> adjust = nullptr)
{
    const auto layouts = input ? rawLayouts(input->layouts) : std::vector<const LayoutSet_Base*>();
    const float textHeight = input ? tableTextHeightOf(*input) : kDefaultTableTextHeight;
    return [=](baseExportDataSet& set) -> std::pair<float, float> {
        const auto [w, h] = extent(*set.members.front());
        int index = chooseLayoutIndex(layouts, w, h, textHeight);
        if (adjust)
            index = adjust(*set.members.front(), index);
        set.layoutIndex = index;
        if (index < 0)
            return {0.0f, 0.0f};
        const LayoutSet_Base& layout = *layouts[size_t(index)];
        return {layoutRectWidth(layout.sheetRect), layoutRectHeight(layout.sheetRect)};
    };
}

// Finds the layout again from the stored index, always in the upright list. Null comes back for an
// index outside the list or a layout of another type, and the caller then skips the sheet.
template <class L>
std::shared_ptr<L> layoutOf(const SheetJob& job, const baseExportDataSet& set)
{
    const auto& list = job.input->layouts;
    if (set.layoutIndex < 0 || size_t(set.layoutIndex) >= list.size())
        return nullptr;
    return std::dynamic_pointer_cast<L>(list[size_t(set.layoutIndex)]);
}

}  // namespace

int drawWallSheets(ThreadTaskBase* task, std::shared_ptr<DrawingTaskInput> input)
{
    TaskKind kind{kExportWalls, true, false, 0x1010, false};
    const auto choose = indexChoice(input, [](BaseObject& m) {
        auto& wall = static_cast<Wall_prefab3D&>(m);
        // The height is taken as one and a half times the precast height, so a wall 2.8 high is
        // fitted as 4.2.
        return std::pair<float, float>(wall.length(), 1.5f * wall.precastSize().y);
    });
    const DrawSheet draw = [](ThreadTaskBase* stage, SheetJob& job, const baseExportDataSet& set,
                              const VORN::Vector3& at) {
        auto layout = layoutOf<LayoutSet_WallOutFrame>(job, set);
        if (!layout)
            return 0;
        return static_cast<Wall_prefab3D&>(*set.members.front())
            .drawDetailSheet(stage, job.document, at, layout, job.input->contents, set.sheetNumber, rawMembers(set),
                             job.planBlock, set.floorIndex, set.onOtherFloor != 0, job.input->layoutCopy.get());
    };
    return runDrawingTask(task, input, kind, choose, draw);
}

int drawStairSheets(ThreadTaskBase* task, std::shared_ptr<DrawingTaskInput> input)
{
    TaskKind kind{kExportStairs, true, false, 0x1410, false};
    const auto choose = indexChoice(input, [](BaseObject& m) {
        const VORN::Aabb box = memberSheetBox(m);
        const VORN::Vector3 half = box.isFinite() ? box.getHalfSize() : VORN::Vector3::ZERO;
        return std::pair<float, float>(2 * half.x, 2 * half.z);
    });
    const DrawSheet draw = [](ThreadTaskBase* stage, SheetJob& job, const baseExportDataSet& set,
                              const VORN::Vector3& at) {
        auto layout = layoutOf<LayoutSet_SubStair>(job, set);
        if (!layout)
            return 0;
        // Points into the layout copy, which the job's input keeps alive while the stage runs.
        const LayoutManagerState* numbering = job.input->layoutCopy ? &job.input->layoutCopy->layouts : nullptr;
        return static_cast<subStairStair&>(*set.members.front())
            .drawDetailSheet(stage, *job.document, at, layout, job.input->contents, set.sheetNumber, rawMembers(set),
                             job.planBlock, set.floorIndex, set.onOtherFloor != 0, numbering);
    };
    return runDrawingTask(task, input, kind, choose, draw);
}

int drawBeamSheets(ThreadTaskBase* task, std::shared_ptr<DrawingTaskInput> input)
{
    TaskKind kind{kExportBeams, false, true, 0x1410, true};
    // Looks up by the address of the record's first member. The lambda holds the input by value
    // because the copy inside the drawing callback is used on the workers.
    const auto snapshotOf = [input](const BaseObject& beam) -> const BeamSheetSnapshot* {
        if (!input || !input->beamSnapshots)
            return nullptr;
        auto it = input->beamSnapshots->find(&beam);
        return it == input->beamSnapshots->end() ? nullptr : it->second.get();
    };
    const auto layouts = input ? rawLayouts(input->layouts) : std::vector<const LayoutSet_Base*>();
    const auto choose = indexChoice(
        input,
        [snapshotOf](BaseObject& m) {
            const BeamSheetSnapshot* s = snapshotOf(m);
            // A beam without a snapshot is measured as zero and counted with no sections, so its
            // index is not shifted. It still takes a cell in the grid, but the drawing stage skips
            // it.
            if (!s)
                return std::pair<float, float>(0, 0);
            return std::pair<float, float>(s->drawingBox[3] - s->drawingBox[0], s->drawingBox[4] - s->drawingBox[1]);
        },
        [snapshotOf, layouts](BaseObject& m, int index) {
            const BeamSheetSnapshot* s = snapshotOf(m);
            return beamSectionShift(index, s ? int(s->crossSections.size()) : 0, layouts);
        });
    const DrawSheet draw = [snapshotOf](ThreadTaskBase*, SheetJob& job, const baseExportDataSet& set,
                                        const VORN::Vector3& at) {
        const BeamSheetSnapshot* snapshot = snapshotOf(*set.members.front());
        const auto& list = job.input->layouts;
        if (!snapshot || set.layoutIndex < 0 || size_t(set.layoutIndex) >= list.size())
            return 0;
        // The request carries plain pointers to the layout, contents and numbering. They are owned
        // by the job's input, so it must not be kept beyond that.
        BeamSheetRequest request;
        request.origin = at;
        request.layout = list[size_t(set.layoutIndex)].get();
        request.contents = job.input->contents.get();
        request.sheetIndex = set.sheetNumber;
        request.floorIndex = set.floorIndex;
        request.duplicate = set.onOtherFloor != 0;
        request.name = snapshot->qualifiedName;
        request.floorPlanBlockName = job.planBlock;
        // Without a layout copy the request keeps its own defaults for the text height and the
        // numbering.
        if (job.input->layoutCopy) {
            request.tableTextHeight = job.input->layoutCopy->layouts.tableTextHeight;
            request.numbering = &job.input->layoutCopy->layouts;
        }
        drawDetailSheet(*snapshot, *job.document, request);
        return 0;
    };
    return runDrawingTask(task, input, kind, choose, draw);
}

int drawColumnSheets(ThreadTaskBase* task, std::shared_ptr<DrawingTaskInput> input)
{
    TaskKind kind{kExportColumns, false, true, 0x1010, false};
    const auto choose = indexChoice(input, [](BaseObject& m) {
        auto& column = static_cast<Column2&>(m);
        VORN::Aabb box = memberSheetBox(column);
        // Bars may reach beyond the column's own box, so their bounds widen the sheet when they
        // are known.
        if (column.barBounds.isFinite())
            box.merge(column.barBounds);
        BaseObject* floor = m.findFloorLayer();
        // The height comes from the storey, not from the column's box. A column outside a floor is
        // taken as 3.0, which gives 3.3 with the allowance added below.
        const float storey = floor ? static_cast<FloorLayer*>(floor)->storeyHeight : 3.0f;
        return std::pair<float, float>(box.isFinite() ? 2 * box.getHalfSize().x : 0.0f, storey + 0.3f);
    });
    const DrawSheet draw = [](ThreadTaskBase* stage, SheetJob& job, const baseExportDataSet& set,
                              const VORN::Vector3& at) {
        auto layout = layoutOf<LayoutSet_Column>(job, set);
        if (!layout)
            return 0;
        return static_cast<Column2&>(*set.members.front())
            .drawDetailSheet(stage, job.document, at, layout, job.input->contents, set.sheetNumber, rawMembers(set),
                             job.planBlock, set.floorIndex, set.onOtherFloor != 0);
    };
    return runDrawingTask(task, input, kind, choose, draw);
}

int drawMemberSheets(uint32_t typeFlag, ThreadTaskBase* task, std::shared_ptr<DrawingTaskInput> input)
{
    switch (typeFlag) {
    case kExportSlabPanels: return drawSubPlateSheets(task, std::move(input));
    case kExportBeams: return drawBeamSheets(task, std::move(input));
    case kExportColumns: return drawColumnSheets(task, std::move(input));
    case kExportWalls: return drawWallSheets(task, std::move(input));
    // Stairs have no case of their own, so an unknown flag also ends up here and its members would
    // be cast to stairs. A new member kind needs its own case above.
    default: return drawStairSheets(task, std::move(input));
    }
}

}  // namespace zel
