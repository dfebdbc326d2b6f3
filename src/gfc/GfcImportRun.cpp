// The GFC import run: the file is read into floor records first, then the building gets one floor
// per record and every floor runs its chain of tasks; the slab split and the members follow, and
// the model-generation finish reports on the application thread.
#include "gfc/GFC_IO_Import.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>

#include "building/BuildingHelpers.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "foundation/Utf8Text.h"
#include "model/ObjectManager.h"
#include "model/ObjectManagerServices.h"
#include "model/PostLoad.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/BeamNotationSettings.h"
#include "recognition/UniformSetting.h"
#include "recognition/SearchResult.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "slab/Plate.h"
#include "slab/SlabSplitAnalysis.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

// The beam settings library.
constexpr int kBeamSettingsLibrary = 7;

void setConsoleProgress(float fraction)
{
    if (LogBase* log = LogBase::getSingletonPtr())
        log->setProgress(fraction);
}

// The floor chains hold the floors until the run ends: the frame refresh leaves them alone.
void markFloorsRunning(const std::vector<std::shared_ptr<FloorLayer>>& floors, bool running)
{
    for (const auto& floor : floors)
        if (floor->search)
            floor->search->running.store(running, std::memory_order_release);
}

}  // namespace

void GFC_IO_Import::showProgress(float fraction)
{
    static std::atomic<float> lastShown{-1.0f};
    if (fraction <= 0.0f || fraction >= 1.0f || std::fabs(fraction - lastShown.load()) >= 0.05f) {
        lastShown.store(fraction);
        setConsoleProgress(fraction);
    }
}

// Gives beams with equal parameters one shared settings record. Each notation is first parsed into
// a temporary record, which is then compared with the records this floor's search already holds.
// Two beams with equal parameters end up assigned to one record, while a third with other
// parameters gets its own, even if its name is the same.
void GFC_IO_Import::addBeamSettings(const GfcFloorRecord& record, const FloorLayer& floor, BeamNotationSearch& search)
{
    for (const ElementSection& beam : record.beamSections) {
        if (!beam.notation)
            continue;
        const std::string name = beam.notation->name.asUTF8();
        Beam2D_Data values(name);
        applyNotation(values, *beam.notation, true);
        std::shared_ptr<Beam2D_Data> used;
        for (const auto& r : search.recognized)
            if (r->sameParameters(values)) {
                used = r;
                break;
            }
        if (!used) {
            // The name is made unique before the lookup, because a record with this name but other
            // parameters may already be in the list.
            used = search.findOrAddRecognized(search.makeUniqueRecognizedName(name));
            copyRecognizedValues(*used, values);
        }
        search.assignItem(used, beam.notation);
    }
    // Done once after the loop, so that the names compared and made unique above are still without
    // the floor text.
    search.prefixFloorNames(floor.floorRangeText());
}

void GFC_IO_Import::storeBeamSettings(std::vector<BeamNotationSearch>& searches)
{
    // Records nobody uses yet stay: they may be settings the user prepared for members to come,
    // and an import never deletes what the user made.
    PropertyLibrary& library = getPropertyLibrary(kBeamSettingsLibrary);
    for (BeamNotationSearch& search : searches)
        storeRecognizedBeamSettings(search);
    // The snapshot is taken after all searches are stored, so the sorted list that replaces the
    // library's records holds the new ones too. The stable sort keeps records that compare equal
    // in their previous order.
    auto records = library.snapshot();
    std::stable_sort(records.begin(), records.end(), naturalRecordLess);
    library.replaceRecords(std::move(records));
}

// Changes both the split record and the search result it came from, so it has to run before a
// floor is built from the records. It appends to panelGroups: a second pass over the same record
// would add a second group.
void GFC_IO_Import::applyPostCastDefaults(const std::vector<std::shared_ptr<plateSplitData>>& records)
{
    for (const auto& record : records) {
        // The source is held weakly. A null record, an expired source or one without a post-cast
        // comment setting is passed over.
        auto r = record ? record->source.lock() : nullptr;
        if (!r || !r->commentSetting || !r->commentSetting->postCast)
            continue;
        r->prefab = true;
        r->prefabEnabled = true;
        // Without direction segments the whole extent becomes a single planned panel.
        if (r->directionSegments.size() == 0) {
            const int32_t a = int32_t(std::lround(record->extentZ * 200.0f));
            const int32_t b = int32_t(std::lround(record->extentX * 200.0f));
            PanelGroup group;
            group.count = 1;
            group.length = record->extentZ;
            group.width = record->extentX;
            group.joint = 1.0f;
            // The smaller side goes first, so a panel and the same panel turned by 90 degrees get
            // the same key. Extents of 3.0 and 1.5 give a = 600 and b = 300, hence (300 * 10000 +
            // 600) * 5 = 15003000.
            group.sizeKey = (std::min(a, b) * 10000 + std::max(a, b)) * 5;
            group.planned = true;
            record->panelGroups.push_back(group);
        }
    }
}

std::string GFC_IO_Import::skippedElementsText() const
{
    // Merged over all records of skipped elements first, so a kind met in several of them is
    // reported once with its total. The map also fixes the order of the kinds in the text.
    std::map<std::u16string, std::vector<std::u16string>> all;
    for (const SkippedElements& s : skipped)
        for (const auto& [kind, ids] : s.idsByKind)
            all[kind].insert(all[kind].end(), ids.begin(), ids.end());
    // An empty result tells the finish step that there is nothing to print, or that it must write
    // the heading itself before listing walls.
    if (all.empty())
        return {};
    std::string text = "GFC导入时跳过了无法识别形状的构件：";
    bool firstKind = true;
    for (const auto& [kind, ids] : all) {
        text += firstKind ? "" : "；";
        firstKind = false;
        text += toUtf8(kind) + " " + std::to_string(ids.size()) + " 个（";
        for (size_t i = 0; i < ids.size(); ++i) {
            // The count before the bracket is the full one, only the list is cut: 25 ids are
            // reported as 25, followed by the first 20 and an ellipsis.
            if (i == 20) {
                text += "…";
                break;
            }
            text += (i ? "、" : "") + (ids[i].empty() ? std::string("?") : toUtf8(ids[i]));
        }
        text += "）";
    }
    return text;
}

void GFC_IO_Import::splitSlabs(ThreadTaskBase* task, const std::shared_ptr<ThreadRunResource>& resource,
                               const std::shared_ptr<std::vector<std::shared_ptr<FloorLayer>>>& newFloors)
{
    // Runs alone, after every floor chain; any floor's resource may call it.
    (void)resource;
    std::vector<std::shared_ptr<BaseObject>> floorObjects(newFloors->begin(), newFloors->end());
    // All floors are analysed in one call. The result must have one non-null list per floor, in
    // the order of newFloors, since the lists are dereferenced here and taken by index below.
    const auto perFloor = analyseSlabSplits(floorObjects);
    for (const auto& records : perFloor)
        GFC_IO_Import::applyPostCastDefaults(*records);
    for (size_t i = 0; i < newFloors->size(); ++i) {
        // Floor and list are copied into the task as shared pointers, because the child tasks may
        // run after this function and its local vectors are gone.
        std::shared_ptr<FloorLayer> floor = (*newFloors)[i];
        std::shared_ptr<const FloorLayer::SplitDataList> list = perFloor[i];
        if (task)
            task->addChildTask([floor, list](ThreadTaskBase* child) { return floor->buildFromRecognition(child, list); });
        else
            floor->buildFromRecognition(nullptr, list);
    }
    if (task) {
        task->setShare(kTaskProgressUnits / 2);
        task->submitChildren(true);
    }
}

void GFC_IO_Import::finishFloors(const std::vector<std::shared_ptr<FloorLayer>>& newFloors)
{
    // Record i describes new floor i, as runImport adds the floors in record order. Floors without
    // cable boxes and without a zero water stop are left untouched.
    for (size_t i = 0; i < newFloors.size() && i < floors.size(); ++i) {
        const GfcFloorRecord& record = floors[i];
        const bool hasCableBoxes = !record.cableBoxes.empty();
        // One water stop with a devElev of exactly 0.0 is enough to clear the water stops of every
        // plate on the floor.
        const bool zeroWaterStop = std::any_of(record.waterStops.begin(), record.waterStops.end(),
                                               [](const GfcWaterStopData& w) { return w.devElev == 0.0; });
        if (!hasCableBoxes && !zeroWaterStop)
            continue;
        for (const auto& child : newFloors[i]->getChildren()) {
            if (child->getTypeFlag() != Plate::kTypeFlag || child->isRemoved())
                continue;
            if (SearchResult* r = child->getSearchResult()) {
                if (hasCableBoxes)
                    r->hideAndClearCableBoxes();
                if (zeroWaterStop)
                    r->hideAndClearWaterStops();
            }
            for (const auto& panelObject : child->getChildren()) {
                auto* panel = dynamic_cast<subPlate*>(panelObject.get());
                if (!panel)
                    continue;
                MultiLine& outline = panel->outlineShape();
                // Indices are collected first and removed in one call, since removing inside the
                // loop would shift the lines still to be tested. With line kinds 1, 3, 4, 3 and
                // only cable boxes present, drop becomes 1, 3.
                std::vector<int32_t> drop;
                for (size_t k = 0; k < outline.lines.size(); ++k) {
                    const int32_t kind = outline.lines[k].kind;
                    if ((hasCableBoxes && kind == 3) || (zeroWaterStop && kind == 4))
                        drop.push_back(int32_t(k));
                }
                if (!drop.empty())
                    outline.removeLines(drop);
            }
        }
    }
}

// Returns true once the run has been started, not when it is complete: the result is attached and
// reported later by the finish callback. False means there is no object manager or the file gave
// no floors, and the building is then unchanged.
bool GFC_IO_Import::runImport(const std::u16string& path, bool clearFirst)
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager)
        return false;
    ObjectManagerServices& services = manager->services();

    // Read and convert before anything of the model changes.
    floors.clear();
    skipped.clear();
    std::string error;
    // A file that reads well but holds no floors counts as a failure too. The error text may then
    // be empty, and the message is printed without the colon.
    if (!readGfcFile(path, &error) || floors.empty()) {
        floors.clear();
        skipped.clear();
        services.print(kReadFailedText + (error.empty() ? std::string() : "：" + error), kConsoleError);
        return false;
    }

    BuildingRecord& building = manager->building(0);
    if (clearFirst)
        removeAllObjects(building);
    // The imported building is a change the user is asked to save before closing.
    if (UndoStack* undo = UndoStack::getSingletonPtr())
        ++undo->changeCounter;
    manager->loadStartTime = int64_t(std::time(nullptr));
    showProgress(0.1f);

    // One new floor per record: the chains and the slab stage work on these, never on floors
    // that were there before (a secondary import keeps those as they are).
    auto newFloors = std::make_shared<std::vector<std::shared_ptr<FloorLayer>>>();
    std::vector<BeamNotationSearch> notationSearches;
    notationSearches.reserve(floors.size());
    for (const GfcFloorRecord& record : floors) {
        std::shared_ptr<FloorLayer> floor = building.addFloor(1);
        floor->storeyHeight = record.storeyHeight;
        // The storey height is set before this call, so the restacking sees the new floor with its
        // real height.
        building.restackFloors();
        std::vector<FloorLayer::ImportedAxis> xs, ys;
        for (const auto& [list, out] : {std::pair{&record.xAxisLines, &xs}, std::pair{&record.yAxisLines, &ys}})
            for (const GfcAxisLine& a : *list)
                out->push_back({a.label, VORN::Vector2(a.endX, a.endZ), VORN::Vector2(a.startX, a.startZ)});
        floor->importAxes(xs, ys);
        addBeamSettings(record, *floor, notationSearches.emplace_back());
        newFloors->push_back(floor);
    }
    storeBeamSettings(notationSearches);

    // The tasks and the finish callback outlive this call, so they hold the importer through a
    // shared pointer.
    auto self = shared_from_this();
    const std::string hint = skippedElementsText();
    // The end of the run, on the application thread: the members go onto their floors, the
    // openings the file supplies are cleaned up, then the model-generation finish.
    auto finish = [self, newFloors, hint, manager](bool staged) {
        // Attaching comes first because finishFloors walks the children of the floors. Only the
        // pooled run passes true; the run without a pool builds with a null task and passes false.
        if (staged)
            for (const auto& floor : *newFloors)
                floor->attachRecognitionBuild();
        self->finishFloors(*newFloors);
        for (const auto& floor : *newFloors)
            if (floor->search)
                floor->search->applyPrefabToModels();
        // The running flags are dropped only after the last change this callback makes to the
        // floors.
        markFloorsRunning(*newFloors, false);
        self->running.store(false);
        // Walls that gave no wall piece, gathered from the chains.
        std::string text = hint;
        std::vector<std::u16string> walls;
        for (const auto& resource : self->finishedResources)
            if (resource->droppedWalls)
                for (const auto& ids : *resource->droppedWalls)
                    walls.insert(walls.end(), ids.begin(), ids.end());
        if (!walls.empty()) {
            // The walls continue the hint with a separator if it already has text, otherwise they
            // need the heading. With 23 walls the text gives the count 23, lists 20 ids and ends
            // with an ellipsis.
            text += text.empty() ? "GFC导入时跳过了无法识别形状的构件：" : "；";
            text += "墙 " + std::to_string(walls.size()) + " 个（";
            for (size_t i = 0; i < walls.size() && i < 20; ++i)
                text += (i ? "、" : "") + (walls[i].empty() ? std::string("?") : toUtf8(walls[i]));
            text += walls.size() > 20 ? "…）" : "）";
        }
        // The dropped walls were read from these resources just above, so they can be released
        // only now.
        self->finishedResources.clear();
        manager->finishRun();
        if (!text.empty())
            manager->services().print(text, kConsoleHint);
        manager->schedulePostLoadRun(0, 0, kModelGenerated, 100000);
    };

    running.store(true);
    // Set before any task is submitted, so that no chain works on a floor whose flag is still off.
    markFloorsRunning(*newFloors, true);
    manager->beginBusy();
    finishedResources.clear();
    std::vector<std::shared_ptr<ThreadRunResource>> resources;
    for (size_t i = 0; i < floors.size(); ++i) {
        auto resource = std::make_shared<ThreadRunResource>();
        resource->floorIndex = int(i);
        resource->floor = (*newFloors)[i];
        resource->importer = self;
        resources.push_back(resource);
    }
    // Kept by the importer so that the finish callback can gather the dropped walls of every
    // chain.
    finishedResources = resources;

    ThreadPool* pool = ThreadPool::getSingletonPtr();
    // Without a pool the floors are worked through one after another on the calling thread. The
    // finish is still queued rather than called, so here too it comes after runImport has
    // returned. Taking the front resource relies on the check above that floors is not empty.
    if (!pool) {
        for (const auto& resource : resources)
            runWallStage(nullptr, resource);
        splitSlabs(nullptr, resources.front(), newFloors);
        services.queueDeferred([finish] { finish(false); });
        return true;
    }

    // Reading and conversion have already used the first tenth of the bar, so the group's 0 to 1
    // is mapped to 0.1 to 1.0: a fraction of 0.5 shows as 0.55.
    ThreadTaskBase* group = pool->createGroupTask(
        [](ThreadTaskBase*, float fraction, const std::string&) { showProgress(0.1f + 0.9f * fraction); },
        [finish](ThreadTaskBase*, int, int) { finish(true); });
    // Each floor becomes one stage task that starts with the wall stage. Every one of them carries
    // the slab split as its follow-up, and the captured shared pointers keep the resource and the
    // floors alive until then.
    for (const auto& resource : resources)
        group->addStageTask([self, resource](ThreadTaskBase* child) {
            self->runWallStage(child, resource);
            return 0;
        },
                            [self, resource, newFloors](ThreadTaskBase* parent) {
                                self->splitSlabs(parent, resource, newFloors);
                            });
    group->setShare(kTaskProgressUnits / 2);
    group->submitChildren(true);
    return true;
}

}  // namespace zel
