// A recognition run of the processor: the stages on the worker pool (gathering, sheets from
// frames, sheet contents, sheet analysis, completion) and the finish on the application thread.
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>

#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/ObjectManagerServices.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/SheetGathering.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "vorn/core/MurmurHash3.h"
#include "vorn/core/SceneNode.h"

namespace zel {

namespace {

// Both hash steps of sheetKeyOf use this seed, so another value changes the sheet keys altogether.
constexpr uint32_t kSheetKeySeed = 982448743u;
// A frame cluster narrower or lower than this makes no sheet; see makeSheetsFromFrames.
constexpr float kMinSheetSize = 3.0f;
// Progress of the stages, in units of 1/100000: gathering, sheet contents, analysis; the finish
// adds the rest.
constexpr int kGatherUnits = 10000, kContentsUnits = 70000, kAnalysisUnits = 10000, kFinishUnits = 10000;

// The nearest integer of a key offset, clamped to the 32-bit range first (a drawing far from the
// origin or not finite must not make the conversion undefined).
int32_t keyOffset(float v)
{
    // Offsets are counted in hundredths, so 12.34 becomes 1234 and smaller differences mostly
    // vanish. The product is taken in double to avoid a second rounding in float.
    const double r = std::nearbyint(double(v) * 100.0);
    // The negated comparison also catches NaN, which fails every comparison: NaN gives 0 and a
    // value below the range gives the smallest integer.
    if (!(r >= double(std::numeric_limits<int32_t>::min())))
        return std::isnan(r) ? 0 : std::numeric_limits<int32_t>::min();
    if (r > double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(r);
}

// Clears the busy mark and the progress bar on every way out of the finish.
struct BusyReset {
    std::function<void()> reset;
    // The function must be set and must not throw, because an exception leaving a destructor ends
    // the program.
    ~BusyReset() { reset(); }
};

// The busy mark of the frame: the installed hook, else the graphics system's flag through the
// object manager's services.
void markBusy(bool on)
{
    // The hook takes precedence. With neither a hook nor an object manager the call does nothing.
    if (ParmTabSearchProssor::runHooks().setBusy)
        ParmTabSearchProssor::runHooks().setBusy(on);
    else if (ObjectManager* manager = ObjectManager::getSingletonPtr())
        manager->services().setGraphicsLoading(on);
}

// The console's progress bar (1.0 hides it).
void showRunProgress(float fraction)
{
    if (ParmTabSearchProssor::runHooks().showProgress)
        ParmTabSearchProssor::runHooks().showProgress(fraction);
    else if (LogBase* log = LogBase::getSingletonPtr())
        log->setProgress(fraction);
}

// Null entries and objects that are not shapes are dropped and the order is kept. The result holds
// plain pointers, so the objects must be kept alive elsewhere, which keptObjects does during a
// run.
std::vector<const Shape3D*> shapesOf(const std::vector<std::shared_ptr<BaseObject>>& objects)
{
    std::vector<const Shape3D*> out;
    out.reserve(objects.size());
    for (const auto& o : objects)
        if (const auto* shape = dynamic_cast<const Shape3D*>(o.get()))
            out.push_back(shape);
    return out;
}

}  // namespace

// What one run shares between its tasks and the finish: the objects it reads (kept alive), the
// gathered lists, the error count, and the cancel mark with the count of steps under way: a
// cancelled run starts no step, and the processor waits for the running ones before it goes.
struct ParmTabSearchProssor::RunState {
    // cancelSearch sets this to null, and the end callback of the task group tests it before
    // calling the finish.
    ParmTabSearchProssor* processor = nullptr;  // null once the processor is gone
    // The gathering jobs write through plain pointers into the lists of this object, so it has to
    // live until the last job has returned.
    std::shared_ptr<SLAndTextForThread> gathered = std::make_shared<SLAndTextForThread>();
    // The jobs and the gathered lines refer to these objects by plain pointer. An object found in
    // both a category and a layer is kept twice, which does no more than hold a second reference.
    std::vector<std::shared_ptr<BaseObject>> keptObjects;
    std::vector<std::shared_ptr<TextBatch>> keptBatches;
    std::atomic<int> errors{0};
    std::mutex mutex;
    std::condition_variable idle;
    bool cancelled = false;
    // Guarded by the mutex together with the cancel mark. It is a number rather than a flag
    // because several workers can be inside a step at once.
    int stepsUnderWay = 0;

    // One step of a task; `go` is false when the run was cancelled (the step must then not touch
    // the processor).
    class Step {
    public:
        // The test and the increment happen under one lock. cancelSearch sets the mark under the
        // same lock, so a step is either counted and awaited, or sees the mark and does not go.
        explicit Step(RunState& run) : run_(run)
        {
            std::lock_guard<std::mutex> lock(run_.mutex);
            go = !run_.cancelled;
            if (go)
                ++run_.stepsUnderWay;
        }
        ~Step()
        {
            // A refused step was not counted; taking it off would wake cancelSearch while other
            // steps still run.
            if (!go)
                return;
            std::lock_guard<std::mutex> lock(run_.mutex);
            if (--run_.stepsUnderWay == 0)
                run_.idle.notify_all();
        }
        // A copy would be taken off the count a second time in its destructor.
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;
        bool go = false;

    private:
        // Only a reference, so the run must outlive the step. The task closures hold a shared
        // pointer to the run for that reason.
        RunState& run_;
    };
};

// One set of hooks serves the whole process and is read without a lock, also from workers. Hooks
// should be installed before a run starts.
ParmTabSearchProssor::RunHooks& ParmTabSearchProssor::runHooks()
{
    static RunHooks hooks;
    return hooks;
}

// A rectangle holds left, top, right, bottom. Offsets are taken from the lowest left and bottom of
// the drawing, so moving the whole drawing keeps the key, up to rounding. With both minima from
// the frame itself, {10, 9, 15, 5} gives 0, 0, 500, 400.
int64_t ParmTabSearchProssor::sheetKeyOf(const SheetRect& frame, float minLeft, float minBottom)
{
    const int32_t values[4] = {keyOffset(frame[0] - minLeft), keyOffset(frame[3] - minBottom),
                               keyOffset(frame[2] - minLeft), keyOffset(frame[1] - minBottom)};
    uint32_t k = 0;
    // Each value is hashed alone, then hashed together with the key so far. The order of the four
    // values thus counts, and swapping two of them gives another key.
    for (int32_t v : values) {
        uint32_t h = 0;
        VORN::MurmurHash3_x86_32(&v, 4, kSheetKeySeed, &h);
        unsigned char bytes[8];
        std::memcpy(bytes, &k, 4);
        std::memcpy(bytes + 4, &h, 4);
        VORN::MurmurHash3_x86_32(bytes, 8, kSheetKeySeed, &k);
    }
    // The hash fills bits 8 to 39, so the key is not negative and its low eight bits are zero: a
    // hash of 1 becomes 256.
    return int64_t(uint64_t(k) << 8);
}

bool ParmTabSearchProssor::startSearch(const SearchParams& newParams)
{
    // The refusal comes before anything is changed, so the parameters and sheets of the running
    // search stay intact.
    if (searching_.load()) {
        consolePrint("正在解析图纸，请稍后再试", kConsoleError);
        return false;
    }
    params = newParams;
    resetModels();
    clearDrawings();
    tableHeads.clear();
    failedSheets = 0;
    // Without a graph the call succeeds with emptied results: no busy mark is set and the finish
    // with its hook does not run.
    if (!refGraph)
        return true;
    StrReferenceGraph& graph = *refGraph;
    auto run = std::make_shared<RunState>();
    run->processor = this;
    run->gathered->scanWholeLists = runHooks().scanWholeLists;

    // Everything the workers read is brought up to date here, so that they only read: the glyph
    // layouts of the texts, the world transforms of the batches and the arc points of the lines.
    for (const auto& [name, batches] : graph.textLayerMap) {
        (void)name;
        for (const std::shared_ptr<TextBatch>& batch : batches) {
            if (!batch)
                continue;
            for (const std::shared_ptr<TextElement>& element : batch->snapshot())
                if (element)
                    element->buildGlyphs();
            batch->rebuildDirty();
            if (VORN::SceneNode* node = batch->sceneNode())
                (void)node->_getFullTransformUpdated();
            run->keptBatches.push_back(batch);
        }
    }
    for (const auto& [name, objects] : graph.entityLayerMap) {
        (void)name;
        for (const auto& object : objects)
            if (auto* shape = dynamic_cast<Shape3D*>(object.get()); shape && shape->outline)
                for (SingleLine& line : shape->outline->lines)
                    if (line.cacheStale.load())
                        line.buildArcCaches();
    }
    for (const auto& [category, objects] : graph.objectLists) {
        (void)category;
        for (const auto& object : objects) {
            // An object can be in a category without being in a layer, so both maps are walked.
            // The stale mark decides whether a line met twice still needs work.
            if (auto* shape = dynamic_cast<Shape3D*>(object.get()); shape && shape->outline)
                for (SingleLine& line : shape->outline->lines)
                    if (line.cacheStale.load())
                        line.buildArcCaches();
            run->keptObjects.push_back(object);
        }
    }

    // From here on the run has to reach finishSearch or cancelSearch, which clear this mark. The
    // stages fetch the run from run_, so it is set before a job can start.
    searching_ = true;
    run_ = run;
    markBusy(true);

    // The gathering jobs: eight line lists and three text lists.
    const auto category = [&graph](int c) {
        // An absent category gives an empty list, and its job is still created, so the number of
        // jobs and their progress shares stay the same.
        auto it = graph.objectLists.find(c);
        return it == graph.objectLists.end() ? std::vector<const Shape3D*>() : shapesOf(it->second);
    };
    const auto sortedCategory = [&graph](int c) {
        std::vector<const BaseObject*> out;
        if (auto it = graph.objectLists.find(c); it != graph.objectLists.end())
            for (const auto& o : it->second)
                out.push_back(o.get());
        // Sorting by address is what lets inCategory use a binary search.
        std::sort(out.begin(), out.end());
        return out;
    };
    // Positions do not match the numbers throughout: 0 and 1 are categories 19 and 20, while 2, 3
    // and 4 are 21, 22 and 24. Category 23 has its own list below.
    const std::vector<const BaseObject*> sorted[5] = {sortedCategory(19), sortedCategory(20), sortedCategory(21),
                                                      sortedCategory(22), sortedCategory(24)};
    const std::vector<const BaseObject*> sorted23 = sortedCategory(23);
    const auto inCategory = [](const std::vector<const BaseObject*>& list, const BaseObject* o) {
        return std::binary_search(list.begin(), list.end(), o);
    };
    std::vector<const Shape3D*> nonFrame, nonView;
    for (const auto& [name, objects] : graph.entityLayerMap) {
        (void)name;
        for (const auto& object : objects) {
            const auto* shape = dynamic_cast<const Shape3D*>(object.get());
            if (!shape)
                continue;
            run->keptObjects.push_back(object);
            // The two lists overlap. A shape in none of the categories goes into both, one in
            // category 19 only into the second, and one in category 21 only into the first.
            if (!inCategory(sorted[0], shape) && !inCategory(sorted[1], shape))
                nonFrame.push_back(shape);
            if (!inCategory(sorted[2], shape) && !inCategory(sorted[3], shape) && !inCategory(sorted[4], shape) &&
                !inCategory(sorted23, shape))
                nonView.push_back(shape);
        }
    }
    std::vector<const TextBatch*> all, plain, leader;
    const auto& leaderCategory = graph.textCategories[5];
    for (const auto& [name, batches] : graph.textLayerMap) {
        (void)name;
        for (const auto& batch : batches) {
            if (!batch)
                continue;
            all.push_back(batch.get());
            // Every batch goes into the full list and into exactly one of the other two, so leader
            // and plain texts together make up all texts.
            const bool isLeader = std::find(leaderCategory.begin(), leaderCategory.end(), batch) != leaderCategory.end();
            (isLeader ? leader : plain).push_back(batch.get());
        }
    }
    // Each job gets a list of its own to fill, so the jobs need no lock among themselves.
    SLAndTextForThread& g = *run->gathered;
    std::vector<TaskWork> jobs;
    const auto lineJob = [&](std::vector<const Shape3D*> objects, std::vector<LineRect>* out) {
        jobs.push_back([this, objects = std::move(objects), out](ThreadTaskBase* t) {
            return gatherLineRects(t, objects, *out);
        });
    };
    const auto textJob = [&](std::vector<const TextBatch*> batches, std::vector<TextPoint>* out) {
        jobs.push_back([this, batches = std::move(batches), out](ThreadTaskBase* t) {
            return gatherTextPoints(t, batches, *out);
        });
    };
    lineJob(category(19), &g.frameSL);
    lineJob(category(20), &g.tableBorderSL);
    lineJob(category(21), &g.outlineSL);
    lineJob(category(22), &g.trussSL);
    lineJob(category(23), &g.bottomBarSL);
    lineJob(category(24), &g.cat24SL);
    lineJob(std::move(nonFrame), &g.nonFrameSL);
    lineJob(std::move(nonView), &g.nonViewSL);
    textJob(std::move(all), &g.allTexts);
    textJob(std::move(plain), &g.plainTexts);
    textJob(std::move(leader), &g.leaderTexts);

    // Returns 1 for a cancelled run, -1 after an exception, and otherwise the result of the job.
    // The job uses the processor, so it may be called only after the step has been granted.
    const auto guardedJob = [run](const TaskWork& job, ThreadTaskBase* t) {
        const RunState::Step step(*run);
        if (!step.go)
            return 1;
        try {
            return job(t);
        } catch (const std::exception&) {
            ++run->errors;
            return -1;
        }
    };
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    // Without a pool the whole run takes place on the calling thread, and the finish has already
    // run when this function returns. The null task makes the later stages run inline as well.
    if (!pool) {
        for (const TaskWork& job : jobs)
            guardedJob(job, nullptr);
        // The exception is counted and not passed on, so finishSearch still runs and clears the
        // busy mark.
        try {
            makeSheetsFromFrames(nullptr, run->gathered);
        } catch (const std::exception&) {
            ++run->errors;
        }
        finishSearch(nullptr, 0, 0);
        return true;
    }
    ThreadTaskBase* group = pool->createGroupTask(
        [](ThreadTaskBase*, float fraction, const std::string&) {
            showRunProgress(fraction);
        },
        [run](ThreadTaskBase* task, int cancelled, int result) {
            // After a cancel the group may still end later; the processor may be gone by then and
            // cancelSearch has already cleared the marks.
            if (!run->processor)
                return;
            try {
                run->processor->finishSearch(task, cancelled, result);
            } catch (const std::exception&) {
                // finishSearch has cleared the busy mark on its way out.
                consolePrint("解析有错误，", kConsoleError);
            }
        });
    // The closure holds the plain processor pointer, so the step check has to come before its use.
    // The shared run keeps the gathered lists alive between the stages.
    const TaskStage nextStage = [this, run](ThreadTaskBase* parent) {
        const RunState::Step step(*run);
        if (!step.go)
            return;
        try {
            makeSheetsFromFrames(parent, run->gathered);
        } catch (const std::exception&) {
            ++run->errors;
        }
    };
    // Eleven jobs divide the 10000 units, about 909 each.
    const float share = float(kGatherUnits) / float(jobs.size()) / float(kTaskProgressUnits);
    for (TaskWork& job : jobs)
        group->addStageTask(
            [job = std::move(job), guardedJob, share](ThreadTaskBase* t) {
                const int r = guardedJob(job, t);
                // Progress is added for failed and skipped jobs too, so the stage reaches its full
                // share.
                t->addProgress(share, {});
                return r;
            },
            nextStage);
    group->submitChildrenOrRun(nextStage);
    return true;
}

void ParmTabSearchProssor::makeSheetsFromFrames(ThreadTaskBase* task, const std::shared_ptr<SLAndTextForThread>& gathered)
{
    std::shared_ptr<RunState> run = run_;
    std::vector<RectCluster> clusters = clusterLineRects(gathered->frameSL, 0.05f, false);
    sheets.reserve(sheets.size() + clusters.size());
    // The minima are taken over all clusters, including those rejected below for their size. A
    // tiny cluster at the far left therefore shifts the offsets that go into all sheet keys.
    float minLeft = std::numeric_limits<float>::max(), minBottom = std::numeric_limits<float>::max();
    for (const RectCluster& c : clusters) {
        minLeft = std::min(minLeft, c.rect[0]);
        minBottom = std::min(minBottom, c.rect[3]);
    }
    for (RectCluster& c : clusters) {
        // Both sides must reach the limit: a cluster 2.9 wide and 10 high is skipped.
        if (c.rect[2] - c.rect[0] < kMinSheetSize || c.rect[1] - c.rect[3] < kMinSheetSize)
            continue;
        DwgDraw_SingleSubPlate* sheet = newDrawingRecord();
        sheets.push_back(sheet);
        sheet->frameRect = c.rect;
        for (const SingleLine* line : c.lines) {
            DwgDraw_SingleSubPlate::FrameLine f;
            f.line = line;
            // Only the first and last vertices are taken, in the x-z plane. A null or empty line
            // still gets an entry, with its end points left at their defaults, so the entries
            // match the lines of the cluster one to one.
            if (line && !line->vertices.empty()) {
                f.a = {line->vertices.front().x, line->vertices.front().z};
                f.b = {line->vertices.back().x, line->vertices.back().z};
            }
            sheet->frameLines.push_back(f);
        }
        sheet->result = makeAttachedDataRecord();
        sheet->result->componentType = params.componentType;
        // The sheet points into the parameters of the processor and owns no copy, so these rules
        // must stay in place as long as the sheet is used.
        sheet->keywordRules = &params.keywordRules;
        sheet->rebarGradeOverride = params.rebarGradeOverride;
        sheet->result->sheetKey = sheetKeyOf(c.rect, minLeft, minBottom);
    }
    // Needs the complete list of sheets, and has to run before the contents tasks, which work from
    // the gathered lists on several threads.
    gathered->assignOwners(sheets);

    const auto contents = [this, run, gathered](DwgDraw_SingleSubPlate* sheet, ThreadTaskBase* t) {
        const RunState::Step step(*run);
        if (!step.go)
            return 1;
        try {
            return gatherSheetContents(t, sheet, gathered);
        } catch (const std::exception&) {
            ++run->errors;
            return -1;
        }
    };
    // Inline path without a pool. An exception from analyseSheets is not caught here but goes up
    // to startSearch, which counts it.
    if (!task) {
        for (DwgDraw_SingleSubPlate* sheet : sheets)
            contents(sheet, nullptr);
        analyseSheets(nullptr);
        return;
    }
    const TaskStage nextStage = [this, run](ThreadTaskBase* parent) {
        const RunState::Step step(*run);
        if (!step.go)
            return;
        try {
            analyseSheets(parent);
        } catch (const std::exception&) {
            ++run->errors;
        }
    };
    // The test avoids a division by zero. With four sheets each one adds 17500 units.
    const float share = sheets.empty() ? 0.0f : float(kContentsUnits) / float(sheets.size()) / float(kTaskProgressUnits);
    for (DwgDraw_SingleSubPlate* sheet : sheets)
        task->addStageTask(
            [contents, sheet, share](ThreadTaskBase* t) {
                const int r = contents(sheet, t);
                t->addProgress(share, {});
                return r;
            },
            nextStage);
    // No sheet task will report the share of this stage, so it is added at once and the bar does
    // not stay behind.
    if (sheets.empty())
        task->addProgress(float(kContentsUnits) / float(kTaskProgressUnits), {});
    task->submitChildrenOrRun(nextStage);
}

void ParmTabSearchProssor::analyseSheets(ThreadTaskBase* task)
{
    std::shared_ptr<RunState> run = run_;
    // The heads are collected on this one thread before the analysis tasks are submitted, because
    // those share them. The sheet tables are needed for it, so the contents stage must be over.
    if (refGraph) {
        const auto rangesOf = [this](int kind) {
            std::vector<SheetRect> out;
            // The boxes have three axes and the sheets use x and z: min (1, 0, 2) and max (5, 0,
            // 8) become {1, 8, 5, 2}.
            for (const StrReferenceGraph::Range& r : refGraph->ranges[size_t(kind)])
                out.push_back({r.min[0], r.max[2], r.max[0], r.min[2]});
            return out;
        };
        // Kinds 1 to 4 take the range list of the same number, whereas kind 5 takes list 6.
        for (int kind = 1; kind <= 4; ++kind)
            collectTableHeads(kind, rangesOf(kind));
        collectTableHeads(5, rangesOf(6));
    }
    const auto analyse = [this, run](DwgDraw_SingleSubPlate* sheet, ThreadTaskBase* t) {
        const RunState::Step step(*run);
        if (!step.go)
            return 1;
        try {
            const int r = analyseSheet(t, sheet);
            // The hook runs on the thread that analysed the sheet, inside the step, so
            // cancelSearch waits for it. It is not called when the analysis threw, and its own
            // exceptions count as errors of the run.
            if (runHooks().sheetAnalysed)
                runHooks().sheetAnalysed(*sheet);
            return r;
        } catch (const std::exception&) {
            // The sheet keeps what its steps have read so far.
            ++run->errors;
            return -1;
        }
    };
    const auto complete = [this, run](ThreadTaskBase* parent) {
        const RunState::Step step(*run);
        if (!step.go)
            return;
        try {
            finalizeSheets(parent);
        } catch (const std::exception&) {
            ++run->errors;
        }
    };
    if (!task) {
        for (DwgDraw_SingleSubPlate* sheet : sheets)
            analyse(sheet, nullptr);
        complete(nullptr);
        return;
    }
    const float share = sheets.empty() ? 0.0f : float(kAnalysisUnits) / float(sheets.size()) / float(kTaskProgressUnits);
    for (DwgDraw_SingleSubPlate* sheet : sheets)
        task->addStageTask(
            [analyse, sheet, share](ThreadTaskBase* t) {
                const int r = analyse(sheet, t);
                t->addProgress(share, {});
                return r;
            },
            complete);
    task->submitChildrenOrRun(complete);
}

void ParmTabSearchProssor::collectTableHeads(int32_t headKind, const std::vector<SheetRect>& ranges)
{
    if (ranges.empty())
        return;
    // This creates the entry when it is not there yet; the end of the function erases it again if
    // no head was found, so that a kind present in the map has at least one head.
    std::vector<TableHead>& entry = tableHeads[headKind];
    // Touching edges count as overlap: {0, 10, 5, 0} and {5, 10, 8, 0} share the edge at 5 and
    // pass.
    const auto overlaps = [](const SheetRect& a, const SheetRect& r) {
        return !(a[0] > r[2] || r[0] > a[2] || a[3] > r[1] || r[3] > a[1]);
    };
    for (const SheetRect& range : ranges)
        for (const DwgDraw_SingleSubPlate* sheet : sheets) {
            if (!overlaps(sheet->frameRect, range))
                continue;
            for (const SheetTable& table : sheet->tables)
                if (overlaps(table.rect, range))
                    readHeadTemplate(entry, range, table.cells);
        }
    if (!entry.empty() && entry.back().rows.empty())
        entry.pop_back();
    if (entry.empty())
        tableHeads.erase(headKind);
}

void ParmTabSearchProssor::readHeadTemplate(std::vector<TableHead>& entry, const SheetRect& range,
                                            const std::vector<std::shared_ptr<tabItem>>& cells)
{
    entry.emplace_back();
    TableHead& head = entry.back();
    head.horizontal = true;
    // One empty row is opened in advance so that the last row can be used without a test.
    head.rows.emplace_back();
    float t = 0;
    for (const auto& cell : cells)
        if (!cell->texts.empty()) {
            // The tolerance is a fifth of the text size in the first cell that has text: size 3
            // gives 0.6. It serves both the row change and the margin around the range, and stays
            // 0 when no cell has text.
            t = 0.2f * cell->texts.front()->size;
            break;
        }
    float f = cells.empty() ? 0.0f : cells.front()->rect[3];
    std::vector<std::pair<float, float>> positions;
    for (const auto& cell : cells) {
        if (cell->texts.empty())
            continue;
        // Cells are compared by their bottom edge with the one that began the row, so they must
        // arrive row by row. With tolerance 0.6, bottoms 10, 10.3 and 4 give two rows. A new row
        // is opened only after a filled one, so no empty row is left between others.
        if (std::abs(cell->rect[3] - f) > t) {
            if (!head.rows.back().empty())
                head.rows.emplace_back();
            f = cell->rect[3];
        }
        for (const textItem* text : cell->texts)
            if (range[0] - t < text->x && text->x < range[2] + t && range[3] - t < text->z && text->z < range[1] + t) {
                // One text inside the range is enough to take the cell, and the first text of the
                // cell is what gets stored. The break keeps a cell from being stored twice.
                head.rows.back().push_back(cell->texts.front()->text);
                positions.emplace_back(cell->texts.front()->x, cell->texts.front()->z);
                break;
            }
    }
    if (head.rows.back().empty())
        head.rows.pop_back();
    int verticalPairs = 0, horizontalPairs = 0;
    // Each pair of labels votes by its larger distance. Labels at x 0, 5 and 10 on one height give
    // three horizontal votes and none vertical, so the head is horizontal. A tie or a single label
    // counts as not horizontal.
    for (size_t i = 0; i < positions.size(); ++i)
        for (size_t j = i + 1; j < positions.size(); ++j) {
            const float dx = std::abs(positions[i].first - positions[j].first);
            const float dz = std::abs(positions[i].second - positions[j].second);
            (dx <= dz ? verticalPairs : horizontalPairs) += 1;
        }
    head.horizontal = verticalPairs < horizontalPairs;
}

int ParmTabSearchProssor::analyseSheet(ThreadTaskBase* task, DwgDraw_SingleSubPlate* sheet)
{
    (void)task;
    if (!sheet)
        return 0;
    // 1, 2: table heads, then sub-tables with the kinds and grid spans of the cells.
    sheet->findTableHeads(tableHeads, params.maxEmptyTableLines);
    sheet->buildSubTables(tableHeads);
    // 3: the rows into component, bar and embedded-part records.
    sheet->parseSheetTables();
    // 4: the outline of every view, when the sheet has more than one.
    if (sheet->views.size() > 1)
        for (SheetView& view : sheet->views)
            findViewOutline(OutlineTolerances{}, view);
    // 5: mark texts; 6: view kinds and truss boxes; 7: thickness; 8: lifting points.
    sheet->collectMarks();
    sheet->classifyViews();
    sheet->findThickness();
    sheet->findLiftingPoints();
    // 9: bars from the double lines of the reinforcement plan.
    sheet->findBars();
    // 10: mark leaders and the bars they bind.
    sheet->traceMarkLeaders();
    // 11: the formwork plan's contents into the reinforcement plan.
    sheet->transferFormworkView();
    // Reports success; a failing step leaves by exception instead, and the caller turns that into
    // -1.
    return 0;
}

void ParmTabSearchProssor::finishSearch(ThreadTaskBase* task, int cancelled, int result)
{
    // Taking the run out first means that a later cancelSearch finds nothing to wait for.
    std::shared_ptr<RunState> run = std::move(run_);
    // The guard acts when the function ends, after the onFinished hook. During that hook the
    // search still counts as running, so a new start from inside it is refused.
    BusyReset guard{[this] {
        searching_ = false;
        markBusy(false);
        showRunProgress(1.0f);
    }};
    const int errors = run ? run->errors.load() : 0;
    // This counts failed steps of all stages, gathering jobs included, so it can differ from the
    // number of sheets with errors.
    failedSheets = errors;
    visitedEntries = run ? run->gathered->visited.load() : 0;
    sketchRenderer.reset();
    // The sketch pictures, then the row snapshots (what each bar row looked like when read).
    encodeSketchImages();
    // The blob form of a row contains its sketch pictures, which is why they are encoded first.
    takeRowSnapshots();
    if (task)
        task->addProgress(float(kFinishUnits) / float(kTaskProgressUnits), {});
    std::string message;
    // Errors only put a prefix in front of the message; the sheets that were read are still
    // counted and shown.
    if (cancelled != 0 || result != 0 || errors != 0)
        message = "解析有错误，";
    message += "共解析出 " + std::to_string(sheets.size()) + " 个图纸";
    size_t unnamed = 0;
    // Only a sheet that has a component with an empty number is counted. One without a result or
    // component is left out.
    for (const DwgDraw_SingleSubPlate* sheet : sheets)
        unnamed += sheet->result && sheet->result->plate && sheet->result->plate->number.empty() ? 1 : 0;
    if (unnamed > 0)
        message += "，其中 " + std::to_string(unnamed) + " 个无编号，请尝试指定板编号范围...... ";
    consolePrint(message, kConsoleHint, kConsoleBlack);
    buildOverlay();
    // Called last, so the hook sees the message printed and the overlay built.
    if (runHooks().onFinished)
        runHooks().onFinished(*this);
}

void ParmTabSearchProssor::cancelSearch()
{
    // The local pointer keeps the mutex and the condition alive after run_ is reset below. This
    // must not be called from inside a step, which would then wait for itself.
    std::shared_ptr<RunState> run = run_;
    if (!run)
        return;
    {
        // No step starts any more; the ones under way are awaited.
        std::unique_lock<std::mutex> lock(run->mutex);
        run->cancelled = true;
        // Waiting releases the mutex, so the running steps can take themselves off the count.
        // Tasks that begin later are refused by their step and return without touching the
        // processor.
        run->idle.wait(lock, [&] { return run->stepsUnderWay == 0; });
    }
    // The finish of this run will find no processor: the marks are cleared here.
    run->processor = nullptr;
    run_.reset();
    // The exchange tells whether the search was still marked as running, so the busy mark is
    // cleared only in that case.
    if (searching_.exchange(false))
        markBusy(false);
}

}  // namespace zel
