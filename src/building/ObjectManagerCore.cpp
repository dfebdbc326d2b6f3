// The object manager's building-wide core: floors of a building record, construction and reset
// with the numbering and library hooks, the per-frame update, and the project-file section.
#include <algorithm>
#include <atomic>
#include <ctime>
#include <exception>
#include <thread>

#include "building/BuildingHelpers.h"
#include "building/BuildingMembers.h"
#include "building/ColumnLinkPass.h"
#include "building/FloorBlocks.h"
#include "building/ResultSlabLabels.h"
#include "building/SlabDrawingProcessorRecord.h"
#include "catalogue/ComponentNumbering.h"
#include "catalogue/PropertyLibraryUsers.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"
#include "layout/DimProcessor.h"
#include "model/BaseObject.h"
#include "model/Mark_Area.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/RecordMergeScope.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/StrReferenceGraph.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTasks.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"

namespace zel {

namespace {

constexpr const char* kFloorTag = "[FloorLayer]";
constexpr const char* kReadFailed = "读取工程文件失败!";

std::mutex& markerMutex()
{
    static std::mutex m;
    return m;
}

std::map<uint32_t, std::function<void(BaseObject&)>>& pendingMarkers()
{
    static std::map<uint32_t, std::function<void(BaseObject&)>> markers;
    return markers;
}

void markChildrenOfType(BaseObject* floor, uint32_t typeFlag)
{
    if (!floor)
        return;
    std::function<void(BaseObject&)> marker;
    {
        std::lock_guard<std::mutex> lock(markerMutex());
        auto it = pendingMarkers().find(typeFlag);
        if (it == pendingMarkers().end() || !it->second)
            return;
        marker = it->second;
    }
    for (const auto& child : floor->getChildren())
        if (child->getTypeFlag() == typeFlag && !child->isRemoved())
            marker(*child);
}

bool isShown(const BaseObject& o)
{
    return (o.displayFlags & (BaseObject::kVisible | BaseObject::kDrawable)) ==
               (BaseObject::kVisible | BaseObject::kDrawable) &&
           !(o.stateFlags & BaseObject::kRemoved);
}

float clampPairWidth(float v) { return std::clamp(v, 0.05f, 1.0f); }

// The lenient reads of the section's trailing values: the target stays as it was when the value
// is missing or does not decode.
void readLenient(Loader& l, float& target)
{
    float v;
    if (l.readFloat(v))
        target = v;
}
void readLenient(Loader& l, int32_t& target)
{
    int32_t v;
    if (l.readInt(v))
        target = v;
}

// The floor count and the floor blocks: the leading format value, the floor number, the storey
// count and the floor's own data, each block a string of its own.
void writeFloorBlocks(ArchiveWriter& w, const BuildingRecord& b)
{
    w.writeVarint(int64_t(b.floors.size()));
    for (const auto& f : b.floors) {
        auto& floor = static_cast<FloorLayer&>(*f);
        ArchiveWriter block;  // starts with the format value 0
        block.writeInt(floor.floorId);
        block.writeInt(floor.storeyCount);
        floor.saveContents(block);
        w.writeBlock(block);
    }
}

// The reverse-model building as one block after the section's own values: its tag, base level,
// first storey and floors.
void writeReverseBuilding(ArchiveWriter& w, const BuildingRecord& b)
{
    ArchiveWriter block;
    block.writeString(ObjectManager::kReverseBuildingTag);
    block.writeFloat(b.baseLevel);
    block.writeInt(b.firstStorey);
    writeFloorBlocks(block, b);
    w.writeBlock(block);
}

struct ReverseBuildingBlocks {
    float baseLevel = 0.0f;
    int32_t firstStorey = 1;
    std::vector<FloorBlock> blocks;
};

// The block's own bytes: false (out untouched) when they do not begin with its tag. A block that
// does not decode past the tag is passed over with a console note: the structural model opens
// without the reverse models.
bool readReverseBuildingBytes(std::string bytes, ReverseBuildingBlocks& out)
{
    auto nested = std::make_shared<Loader>(std::move(bytes));
    Loader& block = *nested;
    std::string tag;
    if (!block.readString(tag) || tag != ObjectManager::kReverseBuildingTag)
        return false;
    try {
        block.readFloatOrThrow(out.baseLevel).readIntOrThrow(out.firstStorey);
        readFloorBlocks(block, out.blocks, nested);
    } catch (const std::exception&) {
        out.blocks.clear();
        consolePrint("反向模型数据读取失败，已忽略", kConsoleError, kConsoleBlack);
        return false;
    }
    return true;
}

// Files written before the block went behind the archive's sections hold it at the end of the
// object section: read when the next item is one; anything else (the section's end tag) is left
// unread.
bool readReverseBuilding(Loader& l, ReverseBuildingBlocks& out)
{
    const uint64_t start = l.position();
    std::string bytes;
    if (!l.readString(bytes)) {
        l.seekTag(std::string_view{}, start);
        return false;
    }
    {
        Loader peek(bytes);
        std::string tag;
        if (!peek.readString(tag) || tag != ObjectManager::kReverseBuildingTag) {
            l.seekTag(std::string_view{}, start);
            return false;
        }
    }
    return readReverseBuildingBytes(std::move(bytes), out);
}

}  // namespace

void removeAllObjects(std::vector<std::shared_ptr<BaseObject>>& list)
{
    for (const auto& o : list)
        o->setRemoved(true, true, false);
    list.clear();
}

// ---- BuildingRecord ------------------------------------------------------------------------------

std::shared_ptr<FloorLayer> BuildingRecord::addFloor(int32_t storeyCount)
{
    auto floor = std::static_pointer_cast<FloorLayer>(makeObjectByType(FloorLayer::kTypeFlag));
    if (!floor)
        floor = makeObject<FloorLayer>();
    floor->initialise(this, int32_t(floors.size()), storeyCount);
    floors.push_back(floor);
    restackFloors();
    return floor;
}

void BuildingRecord::restackFloors()
{
    float level = baseLevel;
    for (const auto& f : floors) {
        if (f->getTypeFlag() != FloorLayer::kTypeFlag)
            continue;
        auto& floor = static_cast<FloorLayer&>(*f);
        floor.elevation = level;
        level += floor.storeyHeight * float(std::max(floor.storeyCount, 1));
    }
}

BaseObject* BuildingRecord::shownFloor() const
{
    for (const auto& f : floors)
        if (isShown(*f))
            return f.get();
    return nullptr;
}

// ---- lifecycle -----------------------------------------------------------------------------------

ObjectManager::ObjectManager()
{
    referenceGraphs[0] = std::make_shared<StrReferenceGraph>();
    referenceGraphs[1] = std::make_shared<StrReferenceGraph>();
    currentReferenceGraph = referenceGraphs[0].get();
    members_ = std::make_shared<BuildingMembers>(*this);
    setNumberingMemberSource(members_);
    setPropertyLibraryUsers(members_);
}

ObjectManager::~ObjectManager()
{
    if (numberingMemberSource() == members_)
        setNumberingMemberSource(nullptr);
    if (propertyLibraryUsers() == members_)
        setPropertyLibraryUsers(nullptr);
}

void ObjectManager::reset()
{
    rootObject = makeObject<Shape3D>();
    rootObject->setMarkedAndRefresh(false);
    setProjectDefaultPlateSetting(std::make_shared<plateSetting>());
    // The phase switch shows it outside the plan phase; a new project starts in the plan.
    sceneMarker = makeObject<Shape3D>();
    sceneMarker->setVisible(false);
    updatePaused = 0;
    BuildingRecord& b = currentBuilding();
    b.beamPairWidth = 0.6f;
    b.wallPairWidth = 0.65f;
    defaultBeamHeight = 0.6f;
    liftCoefficientA = 1.2f;
    liftAngle = 90.0f;
    liftLength = 600.0f;
    steelDensity = 7850.0f;
    concreteDensity = 2500.0f;
    lightSlabDensity = 1450.0f;
    includeBarWeight = 0;
    reservedValueA = 0.01f;
    numberingOptions = 0x00050300;
    numberingMode = 0;
    numberingFlags = 0x100000;
    projectId = 0;
    exportText.clear();
    docxFolder = "resource/docx";
    viewFlags = 0xFFFFFFFFFFFFFFFBull;
    detailMask = 0x9BDFFFFF;
    currentReferenceGraph = referenceGraphs[0].get();
}

void ObjectManager::clear()
{
    clashMarkRenderable = nullptr;
    clashMarkDatablock = nullptr;
    {
        std::lock_guard<std::mutex> lock(pendingLock);
        pendingRenumber.clear();
    }
    for (auto& b : buildings)
        removeAllObjects(b->floors);
    buildings.clear();
    for (auto& g : referenceGraphs) {
        // Emptied in place: the graphs keep their identity for the whole run. The drawing's
        // entities and text groups go now, while their scene is alive; left in the layer maps
        // they would die with the manager after the scene, or stay registered in the next
        // project.
        g->clear();
        g->entityLayers.clear();
        g->textLayers.clear();
        g->sourcePath.clear();
        g->name.clear();
        for (auto& r : g->ranges)
            r.clear();
        g->objectLists.clear();
    }
    rootObject.reset();
    sceneMarker.reset();
    relinkFloors.clear();
    markerPools.clear();
}

void ObjectManager::removeBuilding(BuildingRecord* record)
{
    auto it = std::find_if(buildings.begin(), buildings.end(), [&](const auto& b) { return b.get() == record; });
    if (it == buildings.end())
        return;
    std::shared_ptr<BuildingRecord> taken = std::move(*it);
    buildings.erase(it);
    removeAllObjects(taken->floors);
}

std::shared_ptr<BuildingRecord> ObjectManager::listedMergedBuilding() const
{
    const std::shared_ptr<BuildingRecord> merged = mergedBuilding.lock();
    return merged ? sharedBuilding(merged.get()) : nullptr;
}

std::shared_ptr<BuildingRecord> ObjectManager::sharedBuilding(const BuildingRecord* record) const
{
    for (const auto& b : buildings)
        if (b.get() == record)
            return b;
    return nullptr;
}

// ---- per-frame work ------------------------------------------------------------------------------

void ObjectManager::registerPendingMarker(uint32_t typeFlag, std::function<void(BaseObject&)> marker)
{
    std::lock_guard<std::mutex> lock(markerMutex());
    if (!marker)
        pendingMarkers().erase(typeFlag);  // an empty marker takes the type's marker away
    else
        pendingMarkers()[typeFlag] = std::move(marker);
}

void ObjectManager::update(double seconds)
{
    if (updatePaused)
        return;
    auto step = [this](int n) {
        if (stepObserver)
            stepObserver(n);
    };
    if (regroupFloorsPending) {
        regroupFloorsPending = 0;
        step(2);
        // Equal slab settings share a group number; panels of newly numbered ones regenerate.
        for (const auto& record : buildings)
            if (record)
                for (const auto& object : record->floors)
                    if (object && object->getTypeFlag() == FloorLayer::kTypeFlag)
                        static_cast<FloorLayer&>(*object).numberSlabSettings(true);
    }
    if (recognitionRefreshPending) {
        recognitionRefreshPending = 0;
        for (const auto& record : buildings)
            for (const auto& object : record->floors)
                if (object && object->getTypeFlag() == FloorLayer::kTypeFlag) {
                    auto& floor = static_cast<FloorLayer&>(*object);
                    if (floor.search && !floor.search->isRunning())
                        floor.search->refreshDirtyResults();
                }
    }
    // In the recognition phase the results of the shown floors apply their dirty flags and
    // their beam and column labels follow the lists.
    if (services().workPhase() == 1)
        for (const auto& record : buildings)
            for (const auto& object : record->floors)
                if (object && object->getTypeFlag() == FloorLayer::kTypeFlag && object->isShownInHierarchy()) {
                    auto& floor = static_cast<FloorLayer&>(*object);
                    // New label elements are filled by the results' refresh right after.
                    if (floor.search && !floor.search->isRunning()) {
                        floor.search->refreshBeamLabels();
                        floor.search->refreshColumnLabels();
                        floor.search->refreshDirtyResults();
                    }
                }
    // In the room-labelling phase the shown floors keep the room labels of their slab regions
    // and the type labels of their 2D walls.
    if (services().workPhase() == 4)
        for (const auto& record : buildings)
            for (const auto& object : record->floors)
                if (object && object->getTypeFlag() == FloorLayer::kTypeFlag && object->isShownInHierarchy()) {
                    auto& floor = static_cast<FloorLayer&>(*object);
                    if (floor.search && !floor.search->isRunning()) {
                        if (wallLabelMissing(floor))
                            floor.search->slabLabelsDirty = true;
                        refreshSlabLabels(*floor.search, currentBuilding().floors);
                        updateLabelTexts(*floor.search);
                    }
                }
    // Floors whose axes changed rebuild their plan dimensions, each with a fresh processor.
    for (const auto& record : buildings)
        for (const auto& object : record->floors)
            if (object && object->getTypeFlag() == FloorLayer::kTypeFlag) {
                auto& floor = static_cast<FloorLayer&>(*object);
                if (floor.axisDimensionsDirty) {
                    floor.axisDimensionsDirty = false;
                    DimProcessor processor;
                    floor.buildAxisDimensions(processor);
                }
            }
    // Slab regions of the shown floors whose panel layout changed rebuild their layout
    // dimensions (each region checks its own mark).
    if (!loading && !buildings.empty())
        for (const auto& object : buildings.front()->floors)
            if (object && object->getTypeFlag() == FloorLayer::kTypeFlag && object->isShownInHierarchy())
                for (const auto& child : object->getChildren())
                    if (child && !child->isRemoved() && child->getTypeFlag() == Plate::kTypeFlag)
                        // The region flag is shared by objects that are not slab regions
                        // (the clash check's stand-ins): only slab regions lay out panels.
                        if (auto* plate = dynamic_cast<Plate*>(child.get()))
                            plate->updatePanelDimensions();
    std::vector<std::shared_ptr<BaseObject>> queued;
    {
        std::lock_guard<std::mutex> lock(pendingLock);
        queued.swap(pendingRenumber);
    }
    if (!queued.empty()) {
        step(3);
        // The shared pointers in `queued` keep every object alive until numbering has ended,
        // also one that its owner drops meanwhile.
        std::vector<BaseObject*> objects;
        objects.reserve(queued.size());
        for (const auto& o : queued)
            objects.push_back(o.get());
        if (renumberObjects)
            renumberObjects(objects, numberingFlags | 0x33357);
    }
    BaseObject* shown = buildings.empty() ? nullptr : buildings.front()->shownFloor();
    const struct {
        uint8_t* pending;
        int step;
        uint32_t typeFlag;
    } marks[] = {{&panelsPending, 4, 0x100000}, {&beamsPending, 5, 0x200}, {&stairsPending, 6, 0x400},
                 {&prefabWallsPending, 7, 0x8000}, {&columnsPending, 8, 0x2000}};
    for (const auto& m : marks) {
        if (!*m.pending)
            continue;
        *m.pending = 0;
        step(m.step);
        if (m.step == 6) {
            // Stair flights are marked on every floor, not only the shown one.
            if (!buildings.empty())
                for (const auto& f : buildings.front()->floors)
                    markChildrenOfType(f.get(), m.typeFlag);
        } else {
            markChildrenOfType(shown, m.typeFlag);
        }
    }
    if (!relinkFloors.empty()) {
        step(9);
        // Panel contact links of the floors queued since the last frame (valid indices only).
        const auto& floors = currentBuilding().floors;
        for (int32_t index : relinkFloors)
            if (index >= 0 && size_t(index) < floors.size() && floors[size_t(index)]->getTypeFlag() == FloorLayer::kTypeFlag)
                static_cast<FloorLayer&>(*floors[size_t(index)]).refreshPanelLinks();
        relinkFloors.clear();
    }
    elapsedTime += seconds;
    if (!(elapsedTime > nextTick))
        return;
    nextTick = elapsedTime + 0.5;
    step(11);
    // A model between the begin of its load and the post-load run is left alone.
    if (!loading)
        for (uint32_t typeFlag : {0x100000u, 0x200u, 0x400u, 0x8000u, 0x2000u})
            numberNewComponents(typeFlag, 1, &currentBuilding());
    step(12);
    if (!loading)
        regeneratePending(false);
    step(13);
    step(14);
    runAutomaticClashCheck();
}

bool ObjectManager::runColumnLinkPasses()
{
    bool ran = false;
    for (const auto& record : buildings)
        if (record && runColumnLinkPass(record->floors, ThreadPool::getSingletonPtr()) > 0)
            ran = true;
    return ran;
}

bool hasShownReferenceEntities(const StrReferenceGraph& graph)
{
    for (const auto& [category, objects] : graph.objectLists)
        for (const auto& o : objects)
            if (o && (o->displayFlags & (BaseObject::kVisible | BaseObject::kDrawable)) ==
                         (BaseObject::kVisible | BaseObject::kDrawable))
                return true;
    return false;
}

// ---- project section -----------------------------------------------------------------------------

void ObjectManager::save(ArchiveWriter& w, int buildingIndex)
{
    if (buildings.empty())
        currentBuilding();
    const size_t index = size_t(std::clamp(buildingIndex, 0, int(buildings.size()) - 1));
    BuildingRecord& b = *buildings[index];
    BuildingRecord& current = currentBuilding();
    assignUniqueIds();

    referenceGraphs[0]->save(w);
    referenceGraphs[1]->save(w);
    projectDefaultPlateSetting()->save(w);
    w.writeFloat(current.beamPairWidth);
    w.writeFloat(current.wallPairWidth);
    if (collectRateCalculatorRecords)
        collectRateCalculatorRecords();
    saveZhejiangRecord(w, zhejiangRecord);
    saveNingboRecord(w, ningboRecord);
    saveShanghaiRecord(w, shanghaiRecord);

    const std::vector<std::shared_ptr<BaseObject>> shapes = freeShapes();
    w.writeVarint(int64_t(shapes.size()));
    for (const auto& s : shapes)
        s->save(w);

    w.writeWord32(numberingOptions);
    w.writeWord32(viewportVisibilityMask);
    w.writeVarint(int64_t(clashExceptions.size()));
    for (const auto& [a, c] : clashExceptions) {
        w.writeWord32(a);
        w.writeWord32(c);
    }
    w.writeWord32(clashOptionWord);
    w.writeFloat(reservedValueB);
    w.writeVarint(int64_t(projectId));
    w.writeString(exportText);
    w.writeVarint(int64_t(viewFlags));
    w.writeWord32(detailMask);
    w.writeWord32(savedView.flag);
    if (savedView.flag != 0) {
        const SavedView& v = savedView;
        for (float f : {v.orientation[1], v.orientation[2], v.orientation[3], v.orientation[0]})
            w.writeFloat(f);
        for (float f : v.position)
            w.writeFloat(f);
        for (float f : {v.orthoWidth, v.orthoHeight, v.nearClip, v.farClip})
            w.writeFloat(f);
        int shownCount = 0;
        int32_t shownNumber = 0;
        for (const auto& f : b.floors)
            if (isShown(*f)) {
                ++shownCount;
                shownNumber = static_cast<FloorLayer&>(*f).floorId;
            }
        w.writeInt(shownCount == 1 ? shownNumber : shownCount > 1 ? -1 : 0);
        for (float f : v.orbitCentre)
            w.writeFloat(f);
        w.writeFloat(v.orbitDistance);
    }
    for (float f : {liftCoefficientA, liftAngle, steelDensity, concreteDensity})
        w.writeFloat(f);
    w.writeBool(includeBarWeight);
    w.writeFloat(liftLength);
    w.writeInt(numberingMode);
    for (float f : {liftFactorB, liftFactorC, liftFactorD, liftFactorE, liftPercent})
        w.writeFloat(f);

    w.writeString(kFloorTag);
    writeFloorBlocks(w, b);
    w.writeFloat(defaultBeamHeight);
    w.writeFloat(reservedValueA);
    w.writeFloat(b.baseLevel);
    w.writeInt(b.firstStorey);
    w.writeFloat(rebarWeightFactor);
    w.writeFloat(lightSlabDensity);
}

void ObjectManager::saveReverseBuilding(ArchiveWriter& w, int index)
{
    // The reverse models of a matching not yet committed stand in a building of their own; they
    // go with the structural model so that the matching goes on after reopening.
    if (index != 0 || buildings.size() < 2 || !SlabDrawingProcessorRecord::holdsReverseModels)
        return;
    const BuildingRecord& b = *buildings[0];
    if (b.floors.empty())
        return;
    if (auto* first = dynamic_cast<FloorLayer*>(b.floors.front().get());
        first && first->slabDrawingProcessor &&
        SlabDrawingProcessorRecord::holdsReverseModels(*first->slabDrawingProcessor, *buildings[1]))
        writeReverseBuilding(w, *buildings[1]);
}

void ObjectManager::finishReverseBuilding(const std::string* bytes, int32_t n)
{
    // A file of the former layout had its block read with the objects, and its sheets relinked.
    if (buildings.size() != 1)
        return;
    ReverseBuildingBlocks reverse;
    if (bytes && readReverseBuildingBytes(*bytes, reverse) && !reverse.blocks.empty()) {
        auto record = std::make_shared<BuildingRecord>();
        record->baseLevel = reverse.baseLevel;
        record->firstStorey = reverse.firstStorey;
        const RecordMergeContext context = mergeContextFor(false);
        std::vector<std::shared_ptr<FloorLayer>> floors;
        bool read = true;
        beginBusy();
        {
            RecordMergeScope scope(context);
            for (FloorBlock& block : reverse.blocks) {
                auto floor = std::dynamic_pointer_cast<FloorLayer>(makeObjectByType(FloorLayer::kTypeFlag));
                if (!floor)
                    floor = makeObject<FloorLayer>();
                floor->prepareForLoad(record.get(), block.floorNumber, block.storeyCount);
                try {
                    read = floor->loadContentsTask(nullptr, block.open(), n) == 0;
                } catch (const std::exception&) {
                    read = false;
                }
                if (!read)
                    break;
                floors.push_back(std::move(floor));
            }
        }
        if (!read) {
            consolePrint("反向模型数据读取失败，已忽略", kConsoleError, kConsoleBlack);
        } else {
            buildings.push_back(record);
            for (const std::shared_ptr<FloorLayer>& floor : floors) {
                record->floors.push_back(floor);
                floor->finishContentsLoad();
                floor->rebuildNamePrefixes();
                floor->setReferenceRange(floor->drawingRangeMin, floor->drawingRangeMax, false);
                floor->namePanelsFromDrawing(nullptr);
                if (n < 435)
                    floor->computeBeamInstallOrder();
                queueRefreshRecursive(floor.get());
            }
            record->restackFloors();
        }
        finishRun();
    }
    BuildingRecord& target = currentBuilding();
    if (SlabDrawingProcessorRecord::relink && !target.floors.empty())
        if (auto* first = dynamic_cast<FloorLayer*>(target.floors.front().get()); first && first->slabDrawingProcessor)
            SlabDrawingProcessorRecord::relink(*first->slabDrawingProcessor, *this);
}

bool ObjectManager::load(Loader& l, int32_t n, bool merge)
{
    // Everything up to the floor blocks' headers and the trailing values is read into these
    // first; the model changes only once the whole section has proved readable, so a damaged
    // file leaves nothing half-read that a later save could write over the original.
    std::vector<FloorBlock> blocks;
    ReverseBuildingBlocks reverse;
    float trailBeamHeight = defaultBeamHeight, trailReservedA = reservedValueA, trailRebarFactor = rebarWeightFactor;
    float trailBaseLevel = 0.0f, trailLightDensity = lightSlabDensity;
    int32_t trailFirstStorey = 1;
    {
        // Files written while the model could not hold objects yet have an empty section: the
        // end tag follows at once. They open (or merge) as an empty model.
        const uint64_t start = l.position();
        const bool empty = l.readTag("[ObjectManager::end]");
        l.seekTag(std::string_view{}, start);
        if (empty)
            return true;
    }
    // The calculators' records first mirror the calculators, so that what a file does not hold
    // (older versions, a record that ends early) leaves their choices as they were.
    if (!merge && collectRateCalculatorRecords)
        collectRateCalculatorRecords();
    try {
        if (!merge) {
            referenceGraphs[0]->load(l, n);
            if (n >= 383)
                referenceGraphs[1]->load(l, n);
            // A project drawing is named after the file it was imported from, which its record
            // holds as its source path.
            for (const auto& graph : referenceGraphs)
                if (graph && graph->name.empty())
                    graph->name = graph->sourcePath;
            auto plateDefaults = std::make_shared<plateSetting>();
            if (!plateDefaults->load(l, n))
                throw LoaderError();
            setProjectDefaultPlateSetting(plateDefaults);
            if (n >= 136) {
                float beamWidth = 0, wallWidth = 0;
                l.readFloatOrThrow(beamWidth).readFloatOrThrow(wallWidth);
                currentBuilding().beamPairWidth = clampPairWidth(beamWidth);
                currentBuilding().wallPairWidth = clampPairWidth(wallWidth);
            }
            // Plain values only: the calculators take them over once the floors are read.
            loadZhejiangRecord(l, n, zhejiangRecord);
            loadNingboRecord(l, n, ningboRecord);
            loadShanghaiRecord(l, n, shanghaiRecord);
            if (n >= 158) {
                int32_t count = 0;
                l.readCountOrThrow(count, 2);
                if (!rootObject)
                    rootObject = makeObject<Shape3D>();
                for (int32_t i = 0; i < count; ++i) {
                    auto s = makeObjectByType(Shape3D::kTypeFlag);
                    rootObject->addChild(s);
                    s->load(l, n);
                }
            }
            if (n >= 167)
                l.readWord32OrThrow(numberingOptions);
            if (n >= 183) {
                uint32_t mask = 0;
                l.readWord32OrThrow(mask);
                viewportVisibilityMask = (n < 190 || !(mask & 1)) ? 0xEFFFFFFF : mask;
                int32_t count = 0;
                l.readCountOrThrow(count, 2);
                std::vector<std::pair<uint32_t, uint32_t>> pairs;
                pairs.resize(size_t(count));
                for (auto& [a, c] : pairs)
                    l.readWord32OrThrow(a).readWord32OrThrow(c);
                clashExceptions = std::move(pairs);
                l.readWord32OrThrow(clashOptionWord);
            }
            if (n >= 204)
                l.readFloatOrThrow(reservedValueB);
            if (n >= 259) {
                int64_t id = 0;
                l.readInt64OrThrow(id);
                projectId = uint64_t(id);
            }
            if (n >= 262)
                l.readStringOrThrow(exportText);
            if (n >= 268) {
                int64_t flags = 0;
                l.readInt64OrThrow(flags);
                viewFlags = uint64_t(flags);
                if (n < 341)
                    viewFlags |= 0xFFFFFFFF00000000ull;
                l.readWord32OrThrow(detailMask);
                l.readWord32OrThrow(savedView.flag);
                if (savedView.flag != 0) {
                    SavedView& v = savedView;
                    l.readFloatOrThrow(v.orientation[1]).readFloatOrThrow(v.orientation[2]);
                    l.readFloatOrThrow(v.orientation[3]).readFloatOrThrow(v.orientation[0]);
                    for (float& f : v.position)
                        l.readFloatOrThrow(f);
                    l.readFloatOrThrow(v.orthoWidth).readFloatOrThrow(v.orthoHeight);
                    l.readFloatOrThrow(v.nearClip).readFloatOrThrow(v.farClip);
                    l.readIntOrThrow(v.shownFloor);
                    if (n >= 269) {
                        for (float& f : v.orbitCentre)
                            l.readFloatOrThrow(f);
                        l.readFloatOrThrow(v.orbitDistance);
                    }
                }
            }
            if (n >= 355) {
                l.readFloatOrThrow(liftCoefficientA).readFloatOrThrow(liftAngle);
                l.readFloatOrThrow(steelDensity).readFloatOrThrow(concreteDensity);
                bool withBars = false;
                l.readBoolOrThrow(withBars);
                includeBarWeight = withBars ? 1 : 0;
            }
            if (n >= 356)
                l.readFloatOrThrow(liftLength);
            if (n >= 376)
                l.readIntOrThrow(numberingMode);
            if (n >= 497) {
                l.readFloatOrThrow(liftFactorB).readFloatOrThrow(liftFactorC);
                l.readFloatOrThrow(liftFactorD).readFloatOrThrow(liftFactorE);
                l.readFloatOrThrow(liftPercent);
            }
            std::string tag;
            l.readString(tag);
        } else {
            // A merge skips the source's settings: straight to the floors.
            const std::string& bytes = l.buffer();
            const size_t at = bytes.find(kFloorTag, size_t(std::min<uint64_t>(l.position(), bytes.size())));
            l.seekTag(std::string_view{}, at == std::string::npos ? bytes.size() : at + std::string(kFloorTag).size());
        }
        readFloorBlocks(l, blocks);
        if (n >= 159)
            readLenient(l, trailBeamHeight);
        if (n >= 171)
            readLenient(l, trailReservedA);
        if (n >= 206) {
            float v;
            if (l.readFloat(v))
                trailBaseLevel = v;
        }
        if (n >= 219)
            readLenient(l, trailFirstStorey);
        if (n >= 429)
            readLenient(l, trailRebarFactor);
        if (n >= 488)
            l.readFloatOrThrow(trailLightDensity);
        // A merged project brings its structural model only.
        readReverseBuilding(l, reverse);
        if (merge)
            reverse.blocks.clear();
    } catch (const std::exception&) {
        consolePrint(kReadFailed, kConsoleError, kConsoleBlack);
        if (!merge)
            clear();
        return false;
    }

    defaultBeamHeight = trailBeamHeight;
    reservedValueA = trailReservedA;
    rebarWeightFactor = trailRebarFactor;
    if (n <= 471 && ((numberingOptions >> 16) & 0xFF) == 7)
        numberingOptions = (numberingOptions & ~0x00FF0000u) | 0x2050000u;
    if (n >= 488)
        lightSlabDensity = trailLightDensity;

    const RecordMergeContext context = mergeContextFor(merge);
    BuildingRecord* target = &currentBuilding();
    if (merge) {
        buildings.push_back(std::make_shared<BuildingRecord>());
        target = buildings.back().get();
        mergedBuilding = buildings.back();
    }
    target->baseLevel = trailBaseLevel;
    target->firstStorey = trailFirstStorey;

    // The reverse-model building's floors are read with the others, into a record that joins the
    // manager once they all were read.
    const size_t mainCount = blocks.size();
    std::shared_ptr<BuildingRecord> reverseRecord;
    if (!reverse.blocks.empty()) {
        reverseRecord = std::make_shared<BuildingRecord>();
        reverseRecord->baseLevel = reverse.baseLevel;
        reverseRecord->firstStorey = reverse.firstStorey;
        for (FloorBlock& block : reverse.blocks)
            blocks.push_back(std::move(block));
    }
    auto targetOf = [&](size_t i) { return i < mainCount ? target : reverseRecord.get(); };

    beginBusy();
    // One task per floor block: each makes its own floor, reads the block into it and hands the
    // floor back; nothing else is touched until all are done. The floors join the building, the
    // scene and the refresh pass here, on this thread, and only when every block was read.
    std::vector<std::shared_ptr<FloorLayer>> floors(blocks.size());
    std::vector<int> results(blocks.size(), -1);
    // Each floor's tree as its task read it, for the refresh pass. Files before installation
    // orders were stored have their beams ordered on this thread first: their trees are
    // gathered there, after it.
    const bool treesFromTasks = n >= 435;
    std::vector<std::vector<BaseObject*>> trees(blocks.size());
    std::atomic<size_t> next{0};
    // Blocks whose task handed its floor back: once all were, the floors are this thread's,
    // while the workers may still be ending.
    std::atomic<size_t> handedBack{0};
    auto loadBlock = [&](size_t i, ThreadTaskBase* task) {
        auto floor = std::dynamic_pointer_cast<FloorLayer>(makeObjectByType(FloorLayer::kTypeFlag));
        if (!floor)
            floor = makeObject<FloorLayer>();
        floor->prepareForLoad(targetOf(i), blocks[i].floorNumber, blocks[i].storeyCount);
        results[i] = floor->loadContentsTask(task, blocks[i].open(), n);
        // The floor is this task's alone until it is handed back: its tree is walked here, where
        // it was just made, and not again on the application thread.
        if (treesFromTasks && results[i] == 0)
            collectRefreshTree(floor.get(), trees[i]);
        floors[i] = std::move(floor);
        const int result = results[i];
        handedBack.fetch_add(1, std::memory_order_release);
        return result;
    };
    auto work = [&] {
        RecordMergeScope scope(context);
        for (size_t i = next.fetch_add(1); i < blocks.size(); i = next.fetch_add(1))
            loadBlock(i, nullptr);
    };
    // Workers are joined when the floors were taken over (or on leaving early): ending a thread
    // takes a while, and nothing the taking over does is touched by a thread that ends.
    struct Workers {
        std::vector<std::thread> threads;
        void join()
        {
            for (auto& t : threads)
                t.join();
            threads.clear();
        }
        ~Workers() { join(); }
    } workerThreads;
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    if (floorLoadWorkers == 0 && pool && !blocks.empty()) {
        // The program's worker pool: one child task per floor block, waited for here.
        auto* group = new ThreadGroupTask_NonePecentNoneEnd(pool);
        for (size_t i = 0; i < blocks.size(); ++i)
            group->addChildTask([&, i](ThreadTaskBase* task) {
                RecordMergeScope scope(context);
                return loadBlock(i, task);
            });
        group->runAndWait();
    } else {
        const unsigned wanted =
            floorLoadWorkers ? floorLoadWorkers : std::max(1u, std::thread::hardware_concurrency());
        const size_t workers = std::min<size_t>(blocks.size(), wanted);
        std::vector<std::thread>& threads = workerThreads.threads;
        for (size_t i = 1; i < workers; ++i)
            threads.emplace_back(work);
        if (workers > 0)
            work();
        while (handedBack.load(std::memory_order_acquire) != blocks.size())
            std::this_thread::yield();
    }
    const bool failed = std::any_of(results.begin(), results.begin() + ptrdiff_t(mainCount), [](int r) { return r != 0; });
    if (failed) {
        workerThreads.join();
        finishRun();
        consolePrint(kReadFailed, kConsoleError, kConsoleBlack);
        if (merge)
            removeBuilding(target);
        else
            clear();
        return false;
    }
    // A reverse-model building that did not read, or that finds building record 1 taken, stays
    // out: the structural model opens without it.
    if (reverseRecord) {
        const bool reverseRead =
            std::all_of(results.begin() + ptrdiff_t(mainCount), results.end(), [](int r) { return r == 0; });
        if (!reverseRead)
            consolePrint("反向模型数据读取失败，已忽略", kConsoleError, kConsoleBlack);
        if (!reverseRead || buildings.size() != 1) {
            reverseRecord.reset();
            floors.resize(mainCount);
        } else {
            buildings.push_back(reverseRecord);
        }
    }
    for (size_t i = 0; i < floors.size(); ++i) {
        const std::shared_ptr<FloorLayer>& floor = floors[i];
        targetOf(i)->floors.push_back(floor);
        floor->finishContentsLoad();
        // What reading leaves to the application thread: numbering prefixes from the floor
        // number, the range marker from the stored range, panel names from the drawings, and
        // for files before installation orders were stored, the beams' order.
        floor->rebuildNamePrefixes();
        const bool hadRangeMarker = floor->drawingRangeMarker != nullptr;
        floor->setReferenceRange(floor->drawingRangeMin, floor->drawingRangeMax, false);
        floor->namePanelsFromDrawing(nullptr);
        if (n < 435)
            floor->computeBeamInstallOrder();
        // Objects made on workers reach the refresh pass once this thread queues them. None of
        // the steps above changes the floor's tree but for a range marker made just now, which
        // is the floor's last child: its own tree ends the floor's.
        if (treesFromTasks) {
            if (!hadRangeMarker && floor->drawingRangeMarker)
                collectRefreshTree(floor->drawingRangeMarker.get(), trees[i]);
            queueRefreshTree(trees[i]);
            std::vector<BaseObject*>().swap(trees[i]);
        } else {
            queueRefreshRecursive(floor.get());
        }
        // The switch every floor record carries: the last floor of the building decides.
        if (i < mainCount && floor->includeColumnDetailNameRead >= 0)
            setIncludeColumnDetailName(floor->includeColumnDetailNameRead != 0);
    }
    if (reverseRecord)
        reverseRecord->restackFloors();
    target->restackFloors();
    workerThreads.join();
    finishRun();
    if (!merge && n >= 268 && savedView.flag != 0)
        applySavedView(n);
    // The sheets of the reverse modelling read with the first floor hold their models again
    // (behind a block that trails the archive's sections, once that was read).
    if (!merge && (!reverseBuildingTrails || reverseRecord) && SlabDrawingProcessorRecord::relink &&
        !target->floors.empty())
        if (auto* first = dynamic_cast<FloorLayer*>(target->floors.front().get()); first && first->slabDrawingProcessor)
            SlabDrawingProcessorRecord::relink(*first->slabDrawingProcessor, *this);
    return true;
}

}  // namespace zel
