// The object manager's long runs: the two automatic modelling stages and the verification run
// over a batch of project files.
#include <filesystem>

#include "building/Verification.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/PostLoad.h"
#include "recognition/BPCSearch.h"
#include "recognition/EntityBoxIndex.h"
#include "recognition/StrReferenceGraph.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "slab/SlabSplitAnalysis.h"

namespace zel {

namespace {

FloorLayer& asFloor(const std::shared_ptr<BaseObject>& f)
{
    return static_cast<FloorLayer&>(*f);
}

// Where buildFromRecognition puts the floor, put there before its tasks start: moving a floor of
// the scene marks its whole subtree for the frames' update, which the application thread runs
// meanwhile, so the tasks must find it placed and only read its position.
void placeAtBuildHeight(FloorLayer& floor)
{
    floor.setPosition(VORN::Vector3(0.0f, floor.placementHeight(), 0.0f), false, false);
}

bool hasEntitiesIn(const StrReferenceGraph& g, std::initializer_list<int32_t> categories)
{
    for (int32_t c : categories) {
        auto it = g.objectLists.find(c);
        if (it != g.objectLists.end() && !it->second.empty())
            return true;
    }
    return false;
}

std::string checkpointPath(int stage)
{
    std::error_code ec;
    std::filesystem::create_directories("autosave", ec);
    return (std::filesystem::path("autosave") / ("stage" + std::to_string(stage) + ".kvtx")).string();
}

}  // namespace

std::string ObjectManager::recognitionPrerequisites() const
{
    std::string t;
    const StrReferenceGraph& g = *referenceGraphs[0];
    if (!hasEntitiesIn(g, {0, 4, 8}))
        t += "柱层或墙层，";
    if (!hasEntitiesIn(g, {1}))
        t += "梁层，";
    const bool noFloors = buildings.empty() || buildings.front()->floors.empty();
    if (noFloors)
        t += "楼层，";
    if (!t.empty())
        t += "尚未指定";
    if (!noFloors) {
        int i = 0;
        for (const auto& f : buildings.front()->floors) {
            const FloorLayer& floor = asFloor(f);
            if (!floor.hasReferencePoint())
                t += "列表中第" + std::to_string(i) + "项的" + "参考点" + "尚未指定";
            else if (!floor.drawingRangeSet)
                t += "列表中第" + std::to_string(i) + "项的" + "图纸范围，" + "尚未指定";
            ++i;
        }
    }
    return t;
}

void ObjectManager::runRecognitionStage()
{
    const std::string missing = recognitionPrerequisites();
    if (!missing.empty()) {
        if (showErrorBox)
            showErrorBox(missing, "错误");
        if (switchPhase)
            switchPhase(1);
        return;
    }
    BuildingRecord& b = currentBuilding();
    bool anyLocked = false;
    for (const auto& f : b.floors)
        for (const auto& c : f->getChildren())
            anyLocked = anyLocked || (c->getTypeFlag() == 0x80000 && (c->stateFlags & BaseObject::kLocked));
    if (anyLocked && askYesNo &&
        !askYesNo("存在锁定的构件，是否要保留？\n（选择是将保留锁定构件，同时该处的新构件不生成）"))
        for (const auto& f : b.floors)
            asFloor(f).setComponentsLocked(false);
    beginBusy();
    // The time the finish prints is taken from here, not from the last project load.
    loadStartTime = busySince;
    // The checkpoint is taken while the model still holds every component the stage removes.
    if (saveCheckpoint)
        saveCheckpoint(checkpointPath(1));
    for (const auto& f : b.floors) {
        FloorLayer& floor = asFloor(f);
        floor.search->reset();
        floor.removeUnlockedComponents();
        if (floor.referenceGraph) {
            floor.referenceGraph->objectLists.clear();
            floor.referenceGraph->entityLayers.clear();
            floor.referenceGraph->textLayers.clear();
        }
        // The search copies the floor's part of the drawing in again.
        if (floor.mainReferenceDrawing)
            floor.mainReferenceDrawing->clear();
    }
    recogniseFloors(b.floors);
}

void ObjectManager::recogniseFloors(const std::vector<std::shared_ptr<BaseObject>>& floors)
{
    // Every floor searches its part of one copy of the first drawing, taken now.
    auto drawing = std::make_shared<const StrReferenceGraph>(
        referenceGraphs[0] ? *referenceGraphs[0] : StrReferenceGraph());
    // The copy stays as it is for the whole run: its entity boxes are taken once for all floors.
    auto boxes = std::make_shared<const EntityBoxIndex>(*drawing);
    auto finish = [this, floors] {
        for (const auto& f : floors)
            if (asFloor(f).search)
                asFloor(f).search->running.store(false, std::memory_order_release);
        finishRun();
        schedulePostLoadRun(0, 0, kSearchFinished, 0);
    };
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    if (floors.empty() || !pool) {
        for (const auto& f : floors)
            asFloor(f).importReferenceAndSearch(nullptr, *drawing, boxes.get());
        finish();
        return;
    }
    // The floors belong to their searches until the group is done: the frame update leaves
    // them alone from here on.
    for (const auto& f : floors)
        if (asFloor(f).search)
            asFloor(f).search->running.store(true, std::memory_order_release);
    ThreadTaskBase* group = pool->createGroupTask(nullptr, [finish](ThreadTaskBase*, int, int) { finish(); });
    for (const auto& f : floors) {
        auto floor = std::static_pointer_cast<FloorLayer>(f);
        group->addChildTask([floor, drawing, boxes](ThreadTaskBase* task) {
            return floor->importReferenceAndSearch(task, *drawing, boxes.get());
        });
    }
    group->submitChildren(true);
}

void ObjectManager::runModelGenerationStage(BuildingRecord* building)
{
    BuildingRecord& b = building ? *building : currentBuilding();
    const std::vector<std::shared_ptr<BaseObject>> floors = b.floors;
    // The checkpoint (always of building 0) comes before anything is removed.
    if (saveCheckpoint)
        saveCheckpoint(checkpointPath(2));
    for (const auto& f : floors)
        asFloor(f).removeUnlockedComponents();
    // The recognised slab outlines of all floors are planned together, then one task per floor
    // builds that floor's members from its records.
    const auto splits = analyseSlabSplits(floors);
    beginBusy();
    loadStartTime = busySince;
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    if (floors.empty() || !pool) {
        for (size_t i = 0; i < floors.size(); ++i)
            asFloor(floors[i]).buildFromRecognition(nullptr, splits[i]);
        finishRun();
        return;
    }
    // The tasks make the members off the floors; the completion step, on this thread, adds them.
    ThreadTaskBase* group = pool->createGroupTask(nullptr, [this, floors](ThreadTaskBase*, int, int) {
        for (const auto& f : floors)
            asFloor(f).attachRecognitionBuild();
        finishRun();
    });
    for (const auto& f : floors)
        placeAtBuildHeight(asFloor(f));
    for (size_t i = 0; i < floors.size(); ++i) {
        auto floor = std::static_pointer_cast<FloorLayer>(floors[i]);
        std::shared_ptr<const FloorLayer::SplitDataList> records = splits[i];
        group->addChildTask([floor, records](ThreadTaskBase* task) { return floor->buildFromRecognition(task, records); });
    }
    group->submitChildren(true);
}

void ObjectManager::startVerification()
{
    building(1);
    BuildingRecord& s = *buildings[0];
    BuildingRecord& c = *buildings[1];
    for (const auto& f : c.floors)
        f->setRemoved(true, true, false);
    c.floors.clear();
    for (const auto& f : s.floors) {
        const FloorLayer& source = asFloor(f);
        auto g = c.addFloor(source.storeyCount);
        g->setFloorId(source.floorId);
        ArchiveWriter w;
        source.saveSettings(w);
        Loader l(w.bytes());
        g->loadSettings(l);
        // A floor never placed takes the base point of its reference drawing.
        if (source.basePoint.squaredDistance(VORN::Vector3(0, 0, 0)) <= 1e-6f)
            g->setBasePoint(g->referenceBasePoint, g->basePointConfirmed);
    }
    if (c.floors.empty()) {
        // Nothing to regenerate: say so and let the batch go on with the next file.
        if (logVerification)
            logVerification("验证结果：工程中没有楼层");
        if (openNextVerificationFile) {
            batchState = 10;
            openNextVerificationFile();
        }
        return;
    }
    beginBusy();
    // The copy is recognised as stage 1 recognises a floor: its part of a copy of the first drawing.
    const StrReferenceGraph drawing = referenceGraphs[0] ? *referenceGraphs[0] : StrReferenceGraph();
    const EntityBoxIndex boxes(drawing);
    for (const auto& f : c.floors)
        asFloor(f).importReferenceAndSearch(nullptr, drawing, &boxes);
    verificationSplitFloor(nullptr);
    verificationReport();
}

void ObjectManager::verificationSplitFloor(ThreadTaskBase* task)
{
    const std::vector<std::shared_ptr<BaseObject>> floors = building(1).floors;
    const auto splits = analyseSlabSplits(floors, true);
    for (size_t i = 0; i < floors.size(); ++i) {
        auto floor = std::static_pointer_cast<FloorLayer>(floors[i]);
        std::shared_ptr<const FloorLayer::SplitDataList> records = splits[i];
        // With a task, the caller's completion step attaches the members (attachRecognitionBuild).
        if (task) {
            placeAtBuildHeight(*floor);
            task->addChildTask([floor, records](ThreadTaskBase* t) { return floor->buildFromRecognition(t, records); });
        } else {
            floor->buildFromRecognition(nullptr, records);
        }
    }
    if (task)
        task->submitChildren(true);
}

void ObjectManager::verificationReport()
{
    BuildingRecord& s = *buildings[0];
    BuildingRecord& c = *buildings[1];
    MatchedPairs plates, beams, panels;
    std::vector<BaseObject*> unmatchedPlates, unmatchedBeams, unmatchedPanels, ignored;
    MatchedPairs others;
    for (size_t i = 0; i < s.floors.size() && i < c.floors.size(); ++i) {
        matchComponents(*s.floors[i], *c.floors[i], 0x80000, 0x180000, plates, unmatchedPlates);
        matchComponents(*s.floors[i], *c.floors[i], 0x200, 0x200, beams, unmatchedBeams);
        for (auto [kind, mask] : {std::pair{0x100u, 0x500u}, {0x8000u, 0x9000u}, {0x2000u, 0x2000u}})
            matchComponents(*s.floors[i], *c.floors[i], kind, mask, others, ignored);
    }
    for (BaseObject* p : unmatchedPlates)
        for (const auto& panel : p->getChildren())
            if (panel->getTypeFlag() == 0x100000 && !panel->isRemoved())
                unmatchedPanels.push_back(panel.get());
    for (auto [stored, copy] : plates)
        matchComponents(*stored, *copy, 0x100000, 0x100000, panels, unmatchedPanels);
    auto log = [this](const std::string& line) {
        if (logVerification)
            logVerification(line);
    };
    log("验证结果：");
    appendComparisonLines("板 ： ", {}, unmatchedPanels, panels, log);
    appendComparisonLines("梁 ： ", {}, unmatchedBeams, beams, log);
    log("");
    log(std::string(67, '-'));
    log("");
    finishVerification();
}

void ObjectManager::finishVerification()
{
    finishRun();
    if (saveVerifiedCopy)
        saveVerifiedCopy(1);
    batchState = 10;
    if (openNextVerificationFile)
        openNextVerificationFile();
}

}  // namespace zel
