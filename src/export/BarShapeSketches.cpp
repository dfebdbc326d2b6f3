#include "export/BarShapeSketches.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/RebarSketch.h"
#include "floor/FloorLayer.h"
#include "geometry/SingleLine.h"
#include "layout/BoundProcessor.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "runtime/WorkerSlots.h"
#include "slab/PanelRebarRow.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"

namespace zel {

namespace {

// The margin of a sketch cell as a share of its height, as the bar tables draw them; the bar is
// fitted into the cell less four margins left and right and one above and below.
constexpr float kSketchMarginFactor = 0.12f;

void addChildGroups(const BaseObject& owner, std::vector<std::shared_ptr<RebarData>>& bars,
                    std::vector<std::shared_ptr<walkingReinforcement>>& trussBars)
{
    for (RebarBatch* group : owner.childrenOfType<RebarBatch>())
        addBarGroupBars(group, bars, trussBars);
}

BarShapeSketch sketchRecord(const RebarSketch& s, float cellSize, float secondSize, int32_t number)
{
    BarShapeSketch out;
    out.texts = s.texts;
    out.lines = s.lines;
    out.size = {cellSize, std::max(s.height, secondSize)};
    out.shapeNumber = number;
    return out;
}

// A straight bar of that length, or with wave set a bar drawn as a wave (the truss web).
BarShapeSketch plainSketch(float length, bool wave, float cellSize, float secondSize, int32_t number)
{
    RebarSketch s;
    if (wave)
        buildWaveRebarSketch(s, VORN::Vector3::ZERO, cellSize, secondSize, length);
    else
        buildSimpleRebarSketch(s, VORN::Vector3::ZERO, cellSize, secondSize, length);
    return sketchRecord(s, cellSize, secondSize, number);
}

// The geometric sketch when detailed, else the schematic one with the bar's end treatments, as
// the slab sheets draw them; withEdge: either marks the two panel-edge points the bar keeps.
BarShapeSketch barSketch(const BarLinePair& first, bool detailed, bool projection, bool withEdge, float cellSize,
                         float secondSize, int32_t number)
{
    RebarSketch s;
    RebarData* bar = first.first;
    std::vector<VORN::Vector3> marks;
    if (withEdge && bar)
        marks = panelEdgeMarks(*bar);
    if (detailed)
        buildRebarSketch(s, VORN::Vector3::ZERO, cellSize, secondSize, bar, first.second, marks, projection, false, false,
                         kSketchMarginFactor);
    else
        buildSegmentRebarSketch(s, VORN::Vector3::ZERO, cellSize, secondSize, bar, first.second, marks, projection,
                                false, false, kSketchMarginFactor);
    return sketchRecord(s, cellSize, secondSize, number);
}

void setSketchId(RebarData* bar, size_t line, int32_t number)
{
    if (bar && line < bar->shape.lines.size())
        bar->editShape().lines[line].sketchId = number;
}

}  // namespace

void addBarGroupBars(const RebarBatch* group, std::vector<std::shared_ptr<RebarData>>& bars,
                     std::vector<std::shared_ptr<walkingReinforcement>>& trussBars)
{
    if (!group)
        return;
    for (const auto& bar : group->copyRebarList(false))
        if (bar && !bar->removed)
            bars.push_back(bar);
    for (const auto& truss : group->copyWalkingList())
        if (truss)
            trussBars.push_back(truss);
}

namespace {

// The signature tables of the last few lists numbered (an export numbers a few lists: the slab,
// member and wall bars), each lent to one numbering at a time. A list takes the table last used
// for a list of its size and first bar, else the one used longest ago (its room is reused); a
// table whose list's first bar is gone is dropped with its room. Which table a list takes decides
// only how many entries are right, never a number.
class KeptSignatureTables {
public:
    struct Table {
        size_t size = 0;
        const RebarData* first = nullptr;
        std::weak_ptr<RebarData> firstBar;  // whether the list's first bar is still there
        KeptBarLineSignatures kept;
    };

    std::unique_ptr<Table> take(const std::vector<std::shared_ptr<RebarData>>& bars)
    {
        const RebarData* first = bars.empty() ? nullptr : bars.front().get();
        std::vector<std::unique_ptr<Table>> gone;  // freed outside the lock
        std::lock_guard lock(mutex_);
        dropGone(gone);
        for (auto it = tables_.begin(); it != tables_.end(); ++it)
            if ((*it)->size == bars.size() && (*it)->first == first) {
                std::unique_ptr<Table> table = std::move(*it);
                tables_.erase(it);
                return table;
            }
        if (tables_.size() < kTables)
            return std::make_unique<Table>();
        std::unique_ptr<Table> table = std::move(tables_.front());
        tables_.erase(tables_.begin());
        return table;
    }
    // Back as the one used last.
    void give(std::unique_ptr<Table> table, const std::vector<std::shared_ptr<RebarData>>& bars)
    {
        table->size = bars.size();
        table->first = bars.empty() ? nullptr : bars.front().get();
        table->firstBar = bars.empty() ? std::weak_ptr<RebarData>() : bars.front();
        std::vector<std::unique_ptr<Table>> gone;
        std::lock_guard lock(mutex_);
        dropGone(gone);
        while (tables_.size() >= kTables) {
            gone.push_back(std::move(tables_.front()));
            tables_.erase(tables_.begin());
        }
        tables_.push_back(std::move(table));
    }
    // Drops the tables whose list's first bar is gone.
    void sweep()
    {
        std::vector<std::unique_ptr<Table>> gone;
        std::lock_guard lock(mutex_);
        dropGone(gone);
    }
    size_t heldBytes()
    {
        std::lock_guard lock(mutex_);
        size_t bytes = 0;
        for (const auto& table : tables_) bytes += table->kept.entries.capacity() * sizeof(KeptBarLineSignatures::Entry);
        return bytes;
    }

private:
    // Under the lock: moves the tables of lists whose first bar is gone to `gone`.
    void dropGone(std::vector<std::unique_ptr<Table>>& gone)
    {
        for (auto it = tables_.begin(); it != tables_.end();)
            if ((*it)->first && (*it)->firstBar.expired()) {
                gone.push_back(std::move(*it));
                it = tables_.erase(it);
            } else {
                ++it;
            }
    }

    static constexpr size_t kTables = 4;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Table>> tables_;  // the one used longest ago first
};

KeptSignatureTables& keptSignatureTables()
{
    static KeptSignatureTables tables;
    return tables;
}

}  // namespace

size_t keptBarShapeSignatureBytes() { return keptSignatureTables().heldBytes(); }

int32_t numberBarShapes(const std::vector<std::shared_ptr<RebarData>>& bars, BarLineGroups& groups, int32_t next)
{
    // Many lines are numbered on a few threads (each writes the lines of its runs only), short
    // lists on this one. Lists of few bars keep no table: they are read in no time.
    constexpr size_t kLinesPerRun = 16384;
    constexpr size_t kKeptBars = 1024;
    const int writers = bars.size() >= 2 * kLinesPerRun ? loopThreadCount() : 1;
    if (bars.size() < kKeptBars) {
        keptSignatureTables().sweep();
        return numberBarShapes(bars, groups, next, writers, kLinesPerRun);
    }
    auto table = keptSignatureTables().take(bars);
    const int32_t end = numberBarShapes(bars, groups, next, writers, kLinesPerRun, &table->kept);
    keptSignatureTables().give(std::move(table), bars);
    return end;
}

int32_t numberBarShapes(const std::vector<std::shared_ptr<RebarData>>& bars, BarLineGroups& groups, int32_t next,
                        int threads, size_t linesPerRun)
{
    return numberBarShapes(bars, groups, next, threads, linesPerRun, nullptr);
}

int32_t numberBarShapes(const std::vector<std::shared_ptr<RebarData>>& bars, BarLineGroups& groups, int32_t next,
                        int threads, size_t linesPerRun, KeptBarLineSignatures* kept)
{
    const BarLineGroupIndex found = indexRebarLineGroups(bars, nullptr, false, 0, ~uint64_t(0), threads,
                                                         std::max<size_t>(linesPerRun / 2, 1), kept);
    const size_t first = groups.size();
    const size_t groupCount = found.groupSizes.size();
    groups.resize(first + groupCount);
    // The numbers are written through the addresses the grouping read the lines at, in runs of
    // lines (the lines lie apart in memory: each is fetched a few lines ahead of its turn), each
    // run counting its lines of each group; the groups are then filled run by run, each run from
    // where the runs before it end in each group, so that a group lists its lines in the list's
    // order. Many runs of many groups are counted in one list per run only when that list stays
    // short beside the lines; else the groups are filled here in one pass.
    // The writes do not wait on each other: a line is asked for far enough ahead that its fetch
    // is done when its turn comes.
    constexpr size_t kLineAhead = 64;
    const size_t n = found.lines.size();
    const size_t run = std::max<size_t>(linesPerRun, 1);
    const size_t runs = (n + run - 1) / run;
    const bool fillInRuns = threads > 1 && runs > 1 && runs * groupCount <= 2 * n;
    std::vector<uint32_t> starts(fillInRuns ? runs * groupCount : 0, 0);
    runWorkerRuns(runs, threads, [&](size_t r) {
        const size_t begin = r * run, end = std::min(n, begin + run);
        uint32_t* counts = fillInRuns ? starts.data() + r * groupCount : nullptr;
        for (size_t i = begin; i < end; ++i) {
            if (i + kLineAhead < end) __builtin_prefetch(&found.lineAddresses[i + kLineAhead]->sketchId, 1);
            const int32_t group = found.groupOf[i];
            if (group < 0) continue;
            found.lineAddresses[i]->sketchId = next + group;
            if (counts) ++counts[size_t(group)];
        }
    });
    if (fillInRuns) {
        for (size_t g = 0; g < groupCount; ++g) {
            uint32_t at = 0;
            for (size_t r = 0; r < runs; ++r) {
                uint32_t& start = starts[r * groupCount + g];
                const uint32_t count = start;
                start = at;
                at += count;
            }
            groups[first + g].resize(size_t(found.groupSizes[g]));
        }
        runWorkerRuns(runs, threads, [&](size_t r) {
            const size_t begin = r * run, end = std::min(n, begin + run);
            uint32_t* at = starts.data() + r * groupCount;
            for (size_t i = begin; i < end; ++i) {
                const int32_t group = found.groupOf[i];
                if (group < 0) continue;
                const auto [bar, line] = found.lines[i];
                groups[first + size_t(group)][at[size_t(group)]++] = BarLinePair(bars[size_t(bar)].get(), line);
            }
        });
    } else {
        for (size_t g = 0; g < groupCount; ++g) groups[first + g].reserve(size_t(found.groupSizes[g]));
        for (size_t i = 0; i < n; ++i) {
            const int32_t group = found.groupOf[i];
            if (group < 0) continue;
            const auto [bar, line] = found.lines[i];
            groups[first + size_t(group)].emplace_back(bars[size_t(bar)].get(), line);
        }
    }
    return next + int32_t(found.groupSizes.size());
}

void moveBarSketch(const std::vector<std::shared_ptr<SingleLine>>& lines, BoundProcessor* texts, float dx, float dy)
{
    for (const auto& line : lines)
        if (line) {
            for (auto& v : line->vertices) {
                v.x += dx;
                v.y += dy;
            }
            line->markArcsStale();
        }
    if (texts)
        for (BoundProcessor::TextData* text : texts->texts)
            if (text && text->kind == 5)
                text->position = text->position + VORN::Vector2(dx, dy);
}

void layoutBarShapeSketches(std::vector<BarShapeSketch>& sketches, float cellSize, int perRow)
{
    perRow = std::max(perRow, 1);
    float x = 0, y = 0, tallest = 0;
    int inRow = 0;
    for (BarShapeSketch& s : sketches) {
        s.position = {x, y};
        // The labels go with their sketch.
        moveBarSketch(s.lines, s.texts.get(), x, y);
        tallest = std::max(tallest, s.size[1]);
        x += cellSize;
        if (++inRow == perRow) {
            inRow = 0;
            x = 0;
            y -= tallest;
            tallest = 0;
        }
    }
}

int32_t numberRingBars(const std::vector<PanelRingBars>& panels, std::vector<BarShapeSketch>& out, int32_t next,
                       float cellSize, float secondSize)
{
    std::map<int64_t, std::vector<const PanelRingBars*>> byLength;
    for (const PanelRingBars& p : panels)
        if (p.lengthMm > 0)
            byLength[p.lengthMm].push_back(&p);
    for (const auto& [mm, owners] : byLength) {
        for (const PanelRingBars* p : owners)
            for (const auto& bar : p->bars)
                if (bar)
                    for (auto& line : bar->editShape().lines)
                        line.sketchId = next;
        out.push_back(plainSketch(float(mm) / 1000.0f, false, cellSize, secondSize, next));
        ++next;
    }
    return next;
}

int32_t numberTrussShapes(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars,
                          std::vector<BarShapeSketch>& out, int32_t next, float cellSize, float secondSize)
{
    for (const auto& group : summarizeSettledTrussBars(trussBars)) {
        if (group.empty() || !group.front().first)
            continue;
        walkingReinforcement& first = *group.front().first;
        first.updateGeometry();
        float length = 0;
        if (const auto& chord = first.getChordShape()[0]; chord) {
            const size_t index = size_t(std::max(group.front().second, int32_t(0)));
            if (index < chord->shape.lines.size() && chord->shape.lines[index].vertices.size() >= 2) {
                const auto& a = chord->shape.lines[index].vertices[0];
                const auto& b = chord->shape.lines[index].vertices[1];
                length = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
            }
        }
        out.push_back(plainSketch(length, false, cellSize, secondSize, next));
        out.push_back(plainSketch(length, true, cellSize, secondSize, next + 1));
        for (const TrussLinePair& pair : group) {
            if (!pair.first)
                continue;
            const auto& parts = pair.first->getChordShape();
            const size_t index = size_t(std::max(pair.second, int32_t(0)));
            setSketchId(parts[0].get(), index, next);
            setSketchId(parts[2].get(), index, next);
            setSketchId(parts[1].get(), index, next + 1);
        }
        next += 2;
    }
    return next;
}

void collectBarShapeSketches(const std::vector<FloorLayer*>& floors, std::vector<BarShapeSketch>& out, float cellSize,
                             float secondSize, int perRow, const ExportDxfParm* request, bool web)
{
    out.clear();
    // The web model has its own choices of the sketch style and the projection.
    const bool detailedSlabs = request ? (web ? request->webBomStyle : request->bomStyle) != 0 : false;
    const bool projection = request ? (web ? request->webIncludeProjection : request->includeProjection) : true;
    const bool slabEdges =
        request && (web ? request->webRebarDiagramIncludesPanelEdge : request->rebarDiagramIncludesPanelEdge);

    std::vector<std::shared_ptr<RebarData>> slabBars, memberBars, wallBars;
    std::vector<std::shared_ptr<walkingReinforcement>> trussBars;
    std::vector<subPlate*> panels;
    for (FloorLayer* floor : floors) {
        if (!floor)
            continue;
        for (Plate* region : floor->childrenOfType<Plate>())
            for (subPlate* panel : region->childrenOfType<subPlate>()) {
                panels.push_back(panel);
                addChildGroups(*panel, slabBars, trussBars);
            }
        for (Stair* stair : floor->childrenOfType<Stair>())
            for (subStairStair* flight : stair->collectFlights(false))
                if (flight)
                    addChildGroups(*flight, memberBars, trussBars);
        for (Beam2* beam : floor->childrenOfType<Beam2>())
            addChildGroups(*beam, memberBars, trussBars);
        for (Column2* column : floor->childrenOfType<Column2>())
            addChildGroups(*column, memberBars, trussBars);
        for (Wall_prefab3D* wall : floor->childrenOfType<Wall_prefab3D>()) {
            std::vector<std::shared_ptr<walkingReinforcement>> ignored;
            for (subwall_base* part : wall->childrenOfType<subwall_base>())
                addChildGroups(*part, wallBars, trussBars);
            addChildGroups(*wall, wallBars, ignored);
        }
    }

    int32_t next = 1;
    std::vector<PanelRingBars> rings;
    for (subPlate* panel : panels) {
        if (!panel->liftingBars)
            continue;
        const HandRingBarSummary summary = panel->liftingRingSummary();
        rings.push_back({std::llround(double(summary.length) * 1000.0), panel->liftingBars->copyRebarList(false)});
    }
    next = numberRingBars(rings, out, next, cellSize, secondSize);
    next = numberTrussShapes(trussBars, out, next, cellSize, secondSize);

    BarLineGroups slabGroups, memberGroups, wallGroups;
    int32_t firstSlab = next;
    next = numberBarShapes(slabBars, slabGroups, next);
    int32_t firstMember = next;
    next = numberBarShapes(memberBars, memberGroups, next);
    int32_t firstWall = next;
    next = numberBarShapes(wallBars, wallGroups, next);
    for (size_t i = 0; i < slabGroups.size(); ++i)
        if (!slabGroups[i].empty())
            out.push_back(barSketch(slabGroups[i].front(), detailedSlabs, projection, slabEdges, cellSize, secondSize,
                                    firstSlab + int32_t(i)));
    for (size_t i = 0; i < memberGroups.size(); ++i)
        if (!memberGroups[i].empty())
            out.push_back(barSketch(memberGroups[i].front(), true, projection, false, cellSize, secondSize,
                                    firstMember + int32_t(i)));
    for (size_t i = 0; i < wallGroups.size(); ++i)
        if (!wallGroups[i].empty())
            out.push_back(barSketch(wallGroups[i].front(), true, projection, false, cellSize, secondSize,
                                    firstWall + int32_t(i)));
    layoutBarShapeSketches(out, cellSize, perRow);
}

namespace {

// One item per sketch, at its place on the grid, keyed by its shape number.
bool renderSketchGrid(SketchImageSet& set, const std::vector<BarShapeSketch>& sketches, const ExportDxfParm* options)
{
    std::vector<SketchItem> items;
    items.reserve(sketches.size());
    for (const BarShapeSketch& s : sketches) {
        SketchItem item;
        item.content = s.texts;
        item.lines = s.lines;
        item.width = s.size[0];
        item.height = s.size[1];
        item.x = s.position[0];
        item.y = s.position[1];
        item.key = s.shapeNumber;
        items.push_back(std::move(item));
    }
    return renderSketchPages(set, items, options, true);
}

}  // namespace

bool renderBarShapeSketches(BarShapeImageStore& store, const BuildingRecord& building, const ExportDxfParm* request,
                            bool web)
{
    destroyExportOptions(store);
    std::vector<FloorLayer*> floors;
    for (const auto& floor : building.floors)
        if (floor && floor->getTypeFlag() == FloorLayer::kTypeFlag)
            floors.push_back(static_cast<FloorLayer*>(floor.get()));
    // Without a view the sketches are laid out four a row: the numbers are the same either way.
    std::vector<BarShapeSketch> shapes;
    collectBarShapeSketches(floors, shapes, 1.0f, 0.2f, sketchItemsPerRow(request, 4), request, web);
    return renderSketchGrid(store, shapes, request);
}

bool renderBarShapeSketches(BarShapeImageStore& store, const ExportDxfParm* request, bool web)
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager || manager->buildings.empty()) {
        destroyExportOptions(store);
        return false;
    }
    return renderBarShapeSketches(store, manager->currentBuilding(), request, web);
}

}  // namespace zel
