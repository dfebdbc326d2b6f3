// The recognition build of a floor: members from the search results (beams, columns, slab
// regions with their recognised settings, walls and beam haunches), directly or as a chain of
// task stages, and the import of the floor's part of the reference drawing with the search.
#include <cmath>
#include <exception>
#include <map>

#include "beam/Beam2.h"
#include "catalogue/PropertyLookups.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "geometry/OutlineCleanup.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/ObjectManagerServices.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "runtime/ThreadTaskBase.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"

namespace zel {

namespace {

constexpr int kBeamUnits = 20000, kColumnUnits = 20000, kPlateUnits = 40000, kWallUnits = 20000;

std::vector<std::shared_ptr<SearchResult>> usableResults(const FloorLayer& floor, int32_t kind)
{
    std::vector<std::shared_ptr<SearchResult>> out;
    if (!floor.search)
        return out;
    auto it = floor.search->results.find(kind);
    if (it == floor.search->results.end())
        return out;
    for (const auto& r : it->second)
        if (r && !r->hidden && !r->excluded)
            out.push_back(r);
    return out;
}

// Direct build only: a beam whose result does not name a known prefabricated type is built
// without detail, and the result and the object shown for it say so.
void clearDetailUnlessTyped(SearchResult& r)
{
    const bool typed = r.prefab && r.prefabEnabled && !r.name.empty() && getBeam2DData(r.name) != nullptr;
    if (typed)
        return;
    r.prefab = false;
    if (r.modelObject)
        r.modelObject->setDetailFlag(0);
}

void makeWall(FloorLayer& floor, const std::shared_ptr<SearchResult>& r)
{
    removeCollinearPointsXZ(r->editedOutline.empty() ? r->recognisedOutline : r->editedOutline);
    floor.createWallFromSearchResult(r, r->kind == 8 ? 0x8000u : 0x4000u);
}

// An item's work on a worker: an error (a split record whose result is gone) fails the task
// instead of leaving the worker thread, which would end the program.
int guarded(const TaskWork& work, ThreadTaskBase* task)
{
    try {
        return work(task);
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace

// The members a staged build makes, one slot per item in the direct build's order: the beams,
// then the columns, then the slab regions. Each task writes only its own slot; the slots are read
// on the application thread once the whole build has completed.
struct FloorLayer::StagedRecognitionBuild {
    std::vector<std::shared_ptr<SearchResult>> beamResults, columnResults;
    std::shared_ptr<const SplitDataList> splits;
    std::vector<std::shared_ptr<BaseObject>> members;
};

namespace {

// One link of the staged build: the floor and the build record stay alive until the last stage.
struct BuildChain : std::enable_shared_from_this<BuildChain> {
    std::shared_ptr<FloorLayer> floor;
    std::shared_ptr<FloorLayer::StagedRecognitionBuild> build;

    void runStage(int stage, ThreadTaskBase* task)
    {
        if (stage >= 3) {
            // Walls and haunches flag beams removed and attach walls: they are made when the
            // members are attached. Their share of the progress is counted here.
            task->addProgress(float(kWallUnits) / float(kTaskProgressUnits), {});
            return;
        }
        std::shared_ptr<BuildChain> self = shared_from_this();
        const TaskStage next = [self, stage](ThreadTaskBase* parent) { self->runStage(stage + 1, parent); };
        FloorLayer::StagedRecognitionBuild& b = *build;
        std::vector<TaskWork> items;
        int units = 0;
        if (stage == 0 || stage == 1) {
            units = stage == 0 ? kBeamUnits : kColumnUnits;
            const auto& results = stage == 0 ? b.beamResults : b.columnResults;
            const size_t first = stage == 0 ? 0 : b.beamResults.size();
            for (size_t i = 0; i < results.size(); ++i)
                items.push_back([self, r = results[i], slot = first + i, stage](ThreadTaskBase*) {
                    std::shared_ptr<BaseObject> member;
                    if (stage == 0)
                        member = self->floor->makeBeamFromResult(r, true);
                    else
                        member = self->floor->makeColumnFromResult(r, true);
                    self->build->members[slot] = std::move(member);
                    return 0;
                });
        } else {
            units = kPlateUnits;
            const size_t first = b.beamResults.size() + b.columnResults.size();
            for (size_t i = 0; i < b.splits->size(); ++i)
                if (const auto& split = (*b.splits)[i])
                    items.push_back([self, split, slot = first + i](ThreadTaskBase*) {
                        self->build->members[slot] = self->floor->makePlateFromSplitData(*split);
                        return 0;
                    });
        }
        const float share = items.empty() ? 0.0f : float(units) / float(items.size()) / float(kTaskProgressUnits);
        for (TaskWork& work : items)
            task->addStageTask(
                [work = std::move(work), share](ThreadTaskBase* t) {
                    const int result = guarded(work, t);
                    t->addProgress(share, {});
                    return result;
                },
                next);
        task->submitChildrenOrRun(next);
    }
};

}  // namespace

// ---- Building the floor ---------------------------------------------------------------------

int FloorLayer::buildFromRecognition(ThreadTaskBase* task, std::shared_ptr<const SplitDataList> splits)
{
    setPosition(VORN::Vector3(0.0f, placementHeight(), 0.0f), false, false);
    if (!splits)
        splits = std::make_shared<const SplitDataList>();
    if (!task) {
        for (const auto& r : usableResults(*this, 3)) {
            clearDetailUnlessTyped(*r);
            createBeamFromSearchResult(r);
        }
        for (const auto& r : usableResults(*this, 1))
            createColumnFromSearchResult(r);
        for (const auto& split : *splits)
            if (split)
                createPlateFromSplitData(*split);
        buildWallsAndHaunches(nullptr);
        return 0;
    }
    // The members are made off the floor and the scene; attachRecognitionBuild adds them on the
    // application thread.
    auto build = std::make_shared<StagedRecognitionBuild>();
    build->beamResults = usableResults(*this, 3);
    build->columnResults = usableResults(*this, 1);
    build->splits = std::move(splits);
    build->members.resize(build->beamResults.size() + build->columnResults.size() + build->splits->size());
    stagedRecognitionBuild = build;
    auto chain = std::make_shared<BuildChain>();
    chain->floor = std::static_pointer_cast<FloorLayer>(shared_from_this());
    chain->build = std::move(build);
    chain->runStage(0, task);
    return 0;
}

size_t FloorLayer::attachRecognitionBuild()
{
    const std::shared_ptr<StagedRecognitionBuild> build = std::move(stagedRecognitionBuild);
    if (!build)
        return 0;
    size_t attached = 0;
    for (const auto& member : build->members) {
        if (!member)
            continue;
        // The member only named this floor as its owner; now it joins the child list and scene.
        member->owner.reset();
        addChild(member);
        // Objects made on workers reach the refresh pass once this thread queues them.
        queueRefreshRecursive(member.get());
        ++attached;
    }
    buildWallsAndHaunches(nullptr);
    return attached;
}

std::vector<VORN::Vector3> FloorLayer::mergedBeamLinePoints() const
{
    if (mainReferenceDrawing) {
        auto it = mainReferenceDrawing->objectLists.find(1);
        if (it != mainReferenceDrawing->objectLists.end())
            return mergedLinePoints(it->second);
    }
    return {};
}

std::vector<VORN::Vector3> FloorLayer::mergedLinePoints(const std::vector<std::shared_ptr<BaseObject>>& items)
{
    SegmentProcessor lines;
    lines.addItems(items);
    lines.mergeCollinear(0.008726535f, 0.001f);
    std::vector<VORN::Vector3> points;
    for (const auto& s : lines.planSegments())
        if (s.length() > 0.2f) {
            points.emplace_back(s.a.x, 0.0f, s.a.y);
            points.emplace_back(s.b.x, 0.0f, s.b.y);
        }
    return points;
}

void FloorLayer::buildWallsAndHaunches(ThreadTaskBase* task)
{
    recogniseBeamHaunches(mergedBeamLinePoints(), false);

    std::vector<std::shared_ptr<SearchResult>> walls = usableResults(*this, 8);
    for (auto& r : usableResults(*this, 2))
        walls.push_back(std::move(r));
    for (const auto& r : walls)
        makeWall(*this, r);
    if (task)
        task->addProgress(float(kWallUnits) / float(kTaskProgressUnits), {});
}

// ---- Slab regions ----------------------------------------------------------------------------

namespace {
std::shared_ptr<Plate> regionFromSplitRecord(FloorLayer& floor, const plateSplitData& split, bool offFloor);
}  // namespace


int FloorLayer::createPlateFromSplitData(const plateSplitData& split)
{
    regionFromSplitRecord(*this, split, false);
    return 0;
}

std::shared_ptr<BaseObject> FloorLayer::makePlateFromSplitData(const plateSplitData& split)
{
    return regionFromSplitRecord(*this, split, true);
}

namespace {

// A slab region of the floor from the split record. offFloor: made for a worker, naming the
// floor as its owner (its settings and supports come from there) without joining its child list
// or the scene; such a region whose layout fails is flagged removed and not returned.
std::shared_ptr<Plate> regionFromSplitRecord(FloorLayer& floor, const plateSplitData& split, bool offFloor)
{
    // A record whose result is gone fails here (std::bad_weak_ptr), as the caller must learn.
    const std::shared_ptr<SearchResult> r(split.source);
    if (r->hidden || r->outline().size() < 4)
        return nullptr;
    auto plate = std::dynamic_pointer_cast<Plate>(makeObjectByType(Plate::kTypeFlag));
    if (!plate)
        return nullptr;
    if (offFloor)
        plate->owner = floor.weak_from_this();
    else
        floor.addChild(plate);
    plate->linkReference(r);
    plate->setDetailFlag(r->prefab && r->prefabEnabled ? 1 : 0);

    if (r->rbSetting || r->commentSetting) {
        auto s = std::make_shared<plateSetting>(*plate->effectivePlateSetting());
        const auto take = [&s](auto& field, auto value) {
            field = value;
            s->groupIndex = -1;
        };
        if (const auto& b = r->rbSetting) {
            const float dx = float(b->xDiameter) / 1000.0f, dx2 = float(b->xSecondDiameter) / 1000.0f;
            const float dz = float(b->yDiameter) / 1000.0f, dz2 = float(b->ySecondDiameter) / 1000.0f;
            if (dx >= 0.0005f && dx <= 0.0325f)
                take(s->bottomBarDiameterX, dx);
            if (dx2 >= -0.0005f && dx2 <= 0.0325f)
                take(s->bottomBarDiameterX2, dx2);
            if (dz >= 0.0005f && dz <= 0.0325f)
                take(s->bottomBarDiameterZ, dz);
            if (dz2 >= -0.0005f && dz2 <= 0.0325f)
                take(s->bottomBarDiameterZ2, dz2);
            if (b->xGrade != s->steelGradeIndex)
                take(s->steelGradeIndex, b->xGrade);
            const auto spacingOk = [&s](float v) {
                return (s->slabType != 0 || (v >= 0.0495f && v <= 0.2005f)) &&
                       (s->prestressByCount || s->slabType != 1 || (v >= 0.0195f && v <= 0.2005f));
            };
            const float sx = float(b->xSpacing) / 1000.0f, sz = float(b->ySpacing) / 1000.0f;
            if (spacingOk(sx))
                take(s->bottomBarSpacingX, sx);
            if (spacingOk(sz))
                take(s->bottomBarSpacingZ, sz);
        }
        if (const auto& slab = r->commentSetting) {
            const float cover = float(slab->coverThickness) / 1000.0f;
            const bool coverChanged = std::fabs(cover - s->coverThickness) > 0.0005f;
            bool coverOk = true;
            if (s->slabType == 0)
                coverOk = cover >= 0.0095f && cover <= 0.0505f && coverChanged;
            else if (s->slabType == 1)
                coverOk = cover >= 0.0145f && cover <= 0.0355f && coverChanged;
            if (coverOk)
                take(s->coverThickness, cover);
            if (slab->concreteGrade != s->concreteGradeIndex)
                take(s->concreteGradeIndex, slab->concreteGrade);
            const int32_t seismic = slab->seismicLevel <= 1 && slab->seismicLevel >= 0 ? 0
                                    : slab->seismicLevel == 2                         ? 1
                                    : slab->seismicLevel == 3                         ? 2
                                                                                      : 3;
            if (seismic != s->seismicClassIndex)
                take(s->seismicClassIndex, seismic);
            if (slab->thickness > 99)
                s->setToppingThickness(float(slab->thickness) / 1000.0f - s->panelThickness);
        }
        plate->setOwnSetting(std::move(s));
    }
    // A record that has not been planned yet is laid out as one panel over its extents.
    auto planned = std::make_shared<plateSplitData>(split);
    if (planned->panelGroups.empty() && planned->extentX > 0 && planned->extentZ > 0) {
        PanelGroup whole;
        whole.count = 1;
        whole.width = planned->extentX;
        whole.length = planned->extentZ;
        whole.updateSizeKey();
        planned->panelGroups.push_back(whole);
    }
    if (plate->layoutPanels(planned, true))
        return plate;
    if (offFloor)
        plate->setRemoved(true, true, false);
    else
        floor.removeChild(plate.get(), true);
    return nullptr;
}

}  // namespace

// ---- Reference import and search -------------------------------------------------------------

int FloorLayer::importReferenceAndSearch(ThreadTaskBase* task, const StrReferenceGraph& drawing,
                                         const EntityBoxIndex* boxes)
{
    if (!(basePointProvisional || basePointConfirmed))
        return 1;
    if (!(drawingRangeMax.x > drawingRangeMin.x) || !(drawingRangeMax.z > drawingRangeMin.z))
        return 1;
    if (!mainReferenceDrawing)
        mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
    // Plain copies here (this runs on a worker as a rule); attaching them to the floor and their
    // display state are the application thread's work, done before the results show.
    const auto entities =
        mainReferenceDrawing->mergeEntities(drawing, basePoint, drawingRangeMin, drawingRangeMax, false, boxes);
    const auto groups = mainReferenceDrawing->mergeTexts(drawing, basePoint, drawingRangeMin, drawingRangeMax, false);
    // The notation texts are copied while the new text groups are still this task's own: the
    // notation search at the end of the run reads only the copy.
    if (beamNotation)
        beamNotation->takeSnapshot(*mainReferenceDrawing);
    // The frame shows the drawing (refreshDisplay below) while the search runs over it: the
    // category entries the search looks up are added now, so that it only reads the map then.
    BPCSearch::addLineSetCategories(*mainReferenceDrawing);
    const std::shared_ptr<BaseObject> self = shared_from_this();
    auto attach = [self, entities, groups] {
        auto& floor = static_cast<FloorLayer&>(*self);
        StrReferenceGraph::applyCopyDisplay(entities, groups);
        for (const auto& entity : entities)
            floor.addChild(entity);
        if (floor.mainReferenceDrawing)
            floor.mainReferenceDrawing->refreshDisplay();
    };
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (onApplicationThread() || !manager)
        attach();
    else
        manager->services().queueDeferred(std::move(attach));
    if (!search)
        return 1;
    search->drawing = mainReferenceDrawing.get();
    return search->run(task) ? 0 : 1;
}

// ---- Loading task ------------------------------------------------------------------------------

int FloorLayer::loadTask(FloorLayer& floor, ThreadTaskBase* task, std::shared_ptr<const std::string> data,
                         int32_t version)
{
    static const std::string none;
    const std::string& bytes = data ? *data : none;
    Loader loader(bytes.data(), bytes.size());
    return floor.loadContentsTask(task, loader, version);
}

}  // namespace zel
