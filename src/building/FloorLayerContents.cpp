// The floor layer record: the whole floor in its block of the project file, the floor settings
// record and the 2D-wall snapshot.
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>
#include "foundation/VectorRecord.h"

#include "building/SlabDrawingProcessorRecord.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "model/DeferredDisplayState.h"
#include "model/ObjectFactories.h"
#include "model/ObjectFactory.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "runtime/ThreadTaskBase.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

constexpr uint32_t kContentColumn = 0x2000, kContentBeam = 0x200, kContentPlate = 0x80000, kContentWall = 0x4000,
                   kContentPrefabWall = 0x8000, kContentWall2D = 0x10000, kContentStair = 0x100,
                   kContentPanel = 0x100000;
constexpr int32_t kCurrentVersion = 516;

// The drawing's entity objects become children of the floor, with their option bits cleared.
void adoptDrawingEntities(FloorLayer& floor, const StrReferenceGraph& drawing)
{
    // Every entity of every layer, assigned to a category or not: the line work no category
    // takes (axis lines, doors, windows) is shown with the floor as well.
    const auto adopt = [&floor](const std::shared_ptr<BaseObject>& entity) {
        if (entity) {
            floor.addChild(entity);
            entity->setOptionBits5(false);
        }
    };
    for (const auto& [layer, list] : drawing.entityLayerMap)
        for (const auto& entity : list)
            adopt(entity);
    for (const auto& [category, list] : drawing.objectLists)
        for (const auto& entity : list)
            adopt(entity);
}

// Empties a drawing read over: its layers, ranges and entity lists (the drawing stays listed).
void clearDrawing(StrReferenceGraph& drawing)
{
    drawing.entityLayers.clear();
    drawing.textLayers.clear();
    for (auto& list : drawing.ranges)
        list.clear();
    drawing.objectLists.clear();
}

// The outline a member is placed by: a shape's or a solid's outline lines.
const MultiLine* outlineOf(const BaseObject& object)
{
    if (const auto* shape = dynamic_cast<const Shape3D*>(&object))
        return shape->outline.get();
    if (const auto* mesh = dynamic_cast<const SimpleMesh*>(&object))
        return mesh->outline.get();
    return nullptr;
}

const std::vector<std::shared_ptr<SearchResult>>& resultsOfKind(const BPCSearch* search, int32_t kind)
{
    static const std::vector<std::shared_ptr<SearchResult>> none;
    if (!search)
        return none;
    auto it = search->results.find(kind);
    return it == search->results.end() ? none : it->second;
}

// The lifting positions of the floor's slab panels, after everything else of the floor's block:
// a length-prefixed block with a tag, the panel count and one position per panel, in the order
// the panels are written (none without panels). Files without it keep the default positions.
constexpr const char* kLiftPositionTag = "[liftpos]";

std::vector<std::shared_ptr<BaseObject>> liftPositionPanels(const FloorLayer& floor)
{
    std::vector<std::shared_ptr<BaseObject>> out;
    for (const auto& plate : liveChildrenOfType(floor, kContentPlate))
        for (const auto& panel : liveChildrenOfType(*plate, kContentPanel))
            out.push_back(panel);
    return out;
}

void saveLiftPositions(const FloorLayer& floor, ArchiveWriter& w)
{
    // A floor without slab panels writes nothing, so its bytes stay as they were.
    const auto panels = liftPositionPanels(floor);
    if (panels.empty())
        return;
    ArchiveWriter block;
    block.writeString(kLiftPositionTag);
    block.writeInt(int32_t(panels.size()));
    for (const auto& panel : panels)
        block.writeInt(panel->orientationMarkAnchor);
    w.writeBlock(block);
}

// The lift positions read from their block. Never raises: a short block, or one whose count
// differs from the panels read, is ignored as a whole.
void loadLiftPositions(const FloorLayer& floor, Loader& block)
{
    int32_t count = 0;
    const auto panels = liftPositionPanels(floor);
    if (!block.readInt(count) || count < 0 || size_t(count) != panels.size())
        return;
    std::vector<int32_t> positions(panels.size());
    for (int32_t& position : positions)
        if (!block.readInt(position))
            return;
    for (size_t i = 0; i < panels.size(); ++i)
        if (positions[i] >= 1 && positions[i] <= 9)
            panels[i]->orientationMarkAnchor = positions[i];
}

// Where each precast wall of the floor has its wall drawing: the face the drawing's base point
// belongs to and the base point itself, which the wall's own record has no room for. A block with
// a tag, a count and per wall its id, the face flag and three floats; walls without a drawing and
// with the defaults are not written, and a floor with none of them writes no block.
constexpr const char* kWallDrawingPlaceTag = "[walldrawingplace]";

std::vector<const Wall_prefab3D*> wallsWithDrawingPlace(const FloorLayer& floor)
{
    std::vector<const Wall_prefab3D*> out;
    for (const auto& member : liveChildrenOfType(floor, kContentPrefabWall))
        if (const auto* wall = dynamic_cast<const Wall_prefab3D*>(member.get()))
            if (wall->referenceDrawing || wall->autoHoleFlag || wall->auxVector != VORN::Vector3::ZERO)
                out.push_back(wall);
    return out;
}

void saveWallDrawingPlaces(const FloorLayer& floor, ArchiveWriter& w)
{
    const auto walls = wallsWithDrawingPlace(floor);
    if (walls.empty())
        return;
    ArchiveWriter block;
    block.writeString(kWallDrawingPlaceTag);
    block.writeInt(int32_t(walls.size()));
    for (const Wall_prefab3D* wall : walls) {
        block.writeInt(int64_t(wall->runtimeId));
        block.writeBool(wall->autoHoleFlag);
        writeVector(block, wall->auxVector);
    }
    w.writeBlock(block);
}

// Never raises: the places read up to a short or damaged entry are kept; ids of no wall of the
// floor and values that are not finite are passed over.
void loadWallDrawingPlaces(const std::vector<std::shared_ptr<BaseObject>>& read, Loader& block)
{
    int32_t count = 0;
    if (!block.readInt(count) || count < 0)
        return;
    std::unordered_map<int32_t, Wall_prefab3D*> walls;
    for (const auto& member : read)
        if (member->getTypeFlag() == kContentPrefabWall)
            if (auto* wall = dynamic_cast<Wall_prefab3D*>(member.get()))
                walls.emplace(int32_t(wall->fileId), wall);
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        bool face = false;
        float x = 0, y = 0, z = 0;
        if (!block.readInt(id) || !block.readBool(face) || !block.readFloat(x) || !block.readFloat(y) ||
            !block.readFloat(z))
            return;
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            continue;
        if (const auto it = walls.find(id); it != walls.end()) {
            it->second->autoHoleFlag = face;
            it->second->auxVector = VORN::Vector3(x, y, z);
        }
    }
}

// The reverse-modelling matches of the floor's sheets (see SlabDrawingProcessorRecord).
constexpr const char* kSheetMatchesTag = "[sheetmatches]";

void saveSheetMatches(const FloorLayer& floor, ArchiveWriter& w)
{
    if (!floor.slabDrawingProcessor || !SlabDrawingProcessorRecord::saveMatches)
        return;
    ArchiveWriter block;
    block.writeString(kSheetMatchesTag);
    if (SlabDrawingProcessorRecord::saveMatches(*floor.slabDrawingProcessor, block))
        w.writeBlock(block);
}

// The tagged blocks after everything else of the floor's block, each read by its tag; blocks of
// other tags are passed over. Never raises.
// The name and shown flag of each drawing added to the floor, which the drawing's own record has
// no room for: a block with a tag, the drawings' count and per drawing its name and flag. A floor
// whose added drawings all have no name and are shown writes no block.
constexpr const char* kAddedDrawingsTag = "[addeddrawings]";

void saveAddedDrawingNames(const FloorLayer& floor, ArchiveWriter& w)
{
    const auto& drawings = floor.furtherReferenceDrawings;
    if (std::none_of(drawings.begin(), drawings.end(),
                     [](const auto& d) { return d && (!d->name.empty() || !d->shown); }))
        return;
    ArchiveWriter block;
    block.writeString(kAddedDrawingsTag);
    block.writeInt(int32_t(drawings.size()));
    for (const auto& drawing : drawings) {
        block.writeString(drawing ? drawing->name : std::string());
        block.writeBool(!drawing || drawing->shown);
    }
    w.writeBlock(block);
}

// Never raises: a block whose count differs from the drawings read is ignored as a whole, and
// the entries read up to a short one are kept.
void loadAddedDrawingNames(FloorLayer& floor, Loader& block)
{
    int32_t count = 0;
    if (!block.readInt(count) || count < 0 || size_t(count) != floor.furtherReferenceDrawings.size())
        return;
    for (const auto& drawing : floor.furtherReferenceDrawings) {
        std::string name;
        bool shown = true;
        if (!block.readString(name) || !block.readBool(shown))
            return;
        if (drawing) {
            drawing->name = std::move(name);
            drawing->shown = shown;
        }
    }
}

void loadTrailingBlocks(FloorLayer& floor, const std::vector<std::shared_ptr<BaseObject>>& read, Loader& l)
{
    while (!l.atEnd()) {
        std::string bytes;
        if (!l.readString(bytes))
            return;
        Loader block(std::move(bytes));
        std::string tag;
        if (block.streamFormatFlag() || !block.readString(tag))
            continue;
        if (tag == kLiftPositionTag)
            loadLiftPositions(floor, block);
        else if (tag == kWallDrawingPlaceTag)
            loadWallDrawingPlaces(read, block);
        else if (tag == kSheetMatchesTag && floor.slabDrawingProcessor && SlabDrawingProcessorRecord::loadMatches)
            SlabDrawingProcessorRecord::loadMatches(*floor.slabDrawingProcessor, block);
        else if (tag == kAddedDrawingsTag)
            loadAddedDrawingNames(floor, block);
    }
}

}  // namespace

void FloorLayer::prepareForLoad(BuildingRecord* owningBuilding, int32_t id, int32_t storeys)
{
    building = owningBuilding;
    search = std::make_shared<BPCSearch>(this);
    beamNotation = std::make_shared<BeamNotationSearch>(this);
    SlabDrawingProcessorRecord::require();
    slabDrawingProcessor = SlabDrawingProcessorRecord::make();
    if (!mainReferenceDrawing)
        mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
    setFloorId(id);
    storeyCount = storeys;
    makeOriginMarker();
}

void FloorLayer::saveContents(ArchiveWriter& w)
{
    // Members are written as they stand after a regeneration.
    for (const auto& plate : liveChildrenOfType(*this, kContentPlate))
        for (const auto& panel : liveChildrenOfType(*plate, kContentPanel))
            panel->regenerate();
    for (uint32_t kind : {kContentBeam, kContentColumn, kContentPrefabWall})
        for (const auto& member : liveChildrenOfType(*this, kind))
            member->regenerate();
    for (BaseObject* flight : collectStairFlights())
        flight->regenerate();

    SlabDrawingProcessorRecord::require();
    saveOwnFields(w);
    if (mainReferenceDrawing)
        mainReferenceDrawing->save(w);
    else
        StrReferenceGraph().save(w);
    w.writeInt(int64_t(furtherReferenceDrawings.size()));
    for (const auto& drawing : furtherReferenceDrawings)
        drawing->save(w);
    if (search)
        search->save(w);
    else
        BPCSearch().save(w);
    saveMembers(w);
    if (beamNotation)
        beamNotation->saveDirections(w);
    else
        BeamNotationSearch().saveDirections(w);
    saveNamesAndAreas(w);
    SlabDrawingProcessorRecord::save(slabDrawingProcessor.get(), w);
    saveLiftPositions(*this, w);
    saveWallDrawingPlaces(*this, w);
    saveSheetMatches(*this, w);
    saveAddedDrawingNames(*this, w);
}

void FloorLayer::loadContents(Loader& l, int32_t v)
{
    if (!search)
        search = std::make_shared<BPCSearch>(this);
    if (!beamNotation)
        beamNotation = std::make_shared<BeamNotationSearch>(this);
    SlabDrawingProcessorRecord::require();
    if (!slabDrawingProcessor)
        slabDrawingProcessor = SlabDrawingProcessorRecord::make();
    if (!mainReferenceDrawing)
        mainReferenceDrawing = std::make_shared<StrReferenceGraph>();

    loadOwnFields(l, v);
    mainReferenceDrawing->load(l, v);
    adoptDrawingEntities(*this, *mainReferenceDrawing);
    if (v >= 139) {
        for (const auto& drawing : furtherReferenceDrawings)
            clearDrawing(*drawing);
        int32_t count = 0;
        l.readCountOrThrow(count, 2);
        for (int32_t i = 0; i < count; ++i) {
            auto drawing = std::make_shared<StrReferenceGraph>();
            furtherReferenceDrawings.push_back(drawing);
            drawing->load(l, v);
            drawing->fadeFactor = 0.8f;
            adoptDrawingEntities(*this, *drawing);
        }
    }
    search->load(l, v);

    size_t before = 0;
    {
        std::lock_guard<VORN::LightweightMutex> lock(childLock);
        before = children.size();
    }
    {
        // The members' query flags and visibility are set once for the whole floor below
        // (ghosting and marking walk every member), not as each member and part is placed.
        DeferredDisplayState once(*this);
        loadMembers(l, v);
    }
    std::vector<std::shared_ptr<BaseObject>> read = getChildren();
    read.erase(read.begin(), read.begin() + std::ptrdiff_t(std::min(before, read.size())));

    beamNotation->loadDirections(l, v);

    // Members find their recognition results again by the id their record kept.
    constexpr std::pair<uint32_t, int32_t> relinked[] = {
        {kContentColumn, 1}, {kContentWall, 2}, {kContentBeam, 3}, {kContentPlate, 4}, {kContentPrefabWall, 8}};
    for (const auto& [typeFlag, kind] : relinked)
        for (const auto& member : read) {
            if (member->getTypeFlag() != typeFlag || member->storedSearchResultId == 0)
                continue;
            for (const auto& result : resultsOfKind(search.get(), kind))
                if (result && result->fileId == member->storedSearchResultId) {
                    member->linkReference(result);
                    break;
                }
        }
    // Members still without a result join the result that covers them; those that no result
    // covers are kept as they are. A slab region without panels is dropped.
    for (const auto& [typeFlag, kind] : relinked) {
        if (typeFlag == kContentPrefabWall)
            continue;
        for (const auto& member : read) {
            if (member->getTypeFlag() != typeFlag || member->getSearchResult())
                continue;
            const BaseObject* source = member.get();
            if (typeFlag == kContentPlate) {
                const auto panels = liveChildrenOfType(*member, kContentPanel);
                if (panels.empty()) {
                    member->setRemoved(true, true, false);
                    continue;
                }
                source = panels.front().get();
            }
            attachToCoveringResult(resultsOfKind(search.get(), kind), *member, *source);
        }
    }

    // The display state of the floor and its children starts afresh.
    setGhosted(false, true);
    setMarkedAndRefresh(true);
    setMarkedAndRefresh(false);

    loadNamesAndAreas(l, v);
    if (v >= 474)
        SlabDrawingProcessorRecord::load(*slabDrawingProcessor, l, v);
    loadTrailingBlocks(*this, read, l);
}

int FloorLayer::loadContentsTask(ThreadTaskBase* task, Loader& loader, int32_t version)
{
    int result = 0;
    try {
        loadContents(loader, version);
    } catch (const std::exception&) {
        result = -1;
    }
    if (task) {
        task->progress().fetch_add(kTaskProgressUnits);
        task->reportProgress("");
    }
    return result;
}

void FloorLayer::finishContentsLoad()
{
    attachToScene();
    stateFlags &= ~uint32_t(0x1);
    queryMask &= ~uint32_t(0x40000000);
}

bool FloorLayer::attachToCoveringResult(const std::vector<std::shared_ptr<SearchResult>>& results,
                                       BaseObject& member, const BaseObject& source)
{
    const MultiLine* outline = outlineOf(source);
    if (!outline)
        return false;
    return attachToCoveringResult(results, member, source, *outline);
}

void FloorLayer::saveSettings(ArchiveWriter& w) const
{
    BaseObject::save(w);
    w.writeBool(basePointProvisional);
    for (const VORN::Vector3* v : {&basePoint, &referenceBasePoint, &drawingRangeMin, &drawingRangeMax})
        writeVector(w, *v);
    w.writeFloat(storeyHeight);
    w.writeFloat(secondHeight);
    writeOwnSlabSettings(w);
    for (const std::string* text :
         {&floorName, &nameTexts[kPanels].prefix, &nameTexts[kNonStandardPanels].prefix, &nameTexts[kPanels].suffix,
          &nameTexts[kNonStandardPanels].suffix, &nameTexts[kBeamsKind1].prefix, &nameTexts[kBeamsKind1].suffix,
          &nameTexts[kStairParts].prefix, &nameTexts[kStairParts].suffix})
        w.writeString(*text);
    for (const auto& list : numberingAreas) {
        int32_t live = 0;
        for (const auto& a : list)
            live += a && !a->isRemoved();
        w.writeInt(live);
        for (const auto& a : list)
            if (a && !a->isRemoved())
                a->save(w);
    }
    w.writeBool(basePointConfirmed);
}

void FloorLayer::loadSettings(Loader& l)
{
    const int32_t v = kCurrentVersion;
    if (!BaseObject::load(l, v))
        throw LoaderError();
    l.readBoolOrThrow(basePointProvisional);
    for (VORN::Vector3* p : {&basePoint, &referenceBasePoint, &drawingRangeMin, &drawingRangeMax})
        readVector(l, *p);
    l.readFloatOrThrow(storeyHeight).readFloatOrThrow(secondHeight);
    int32_t present = 0;
    l.readIntOrThrow(present);
    readOwnSlabSettings(l, v, present);
    for (std::string* text :
         {&floorName, &nameTexts[kPanels].prefix, &nameTexts[kNonStandardPanels].prefix, &nameTexts[kPanels].suffix,
          &nameTexts[kNonStandardPanels].suffix, &nameTexts[kBeamsKind1].prefix, &nameTexts[kBeamsKind1].suffix,
          &nameTexts[kStairParts].prefix, &nameTexts[kStairParts].suffix})
        l.readStringOrThrow(*text);
    for (auto& list : numberingAreas)
        readShapeList(l, v, list);
    l.readBoolOrThrow(basePointConfirmed);
    updateAll();
}

void FloorLayer::readShapeList(Loader& l, int32_t v, std::vector<std::shared_ptr<BaseObject>>& list)
{
    const uint64_t before = l.position();
    int32_t count = 0;
    // A missing or over-long count reads as none, the position kept. A count that was read but
    // is negative or more than the bytes left could hold is damage: taking it as none would
    // read the count's byte again as the next field.
    if (!l.readInt(count)) {
        l.seekTag("", before);
        count = 0;
    } else if (count < 0 || uint64_t(count) > l.bytesLeft()) {
        throw LoaderError();
    }
    list.clear();
    for (int32_t i = 0; i < count; ++i) {
        std::shared_ptr<Shape3D> area = makeShape3D();
        if (!area->load(l, v))
            throw LoaderError();
        list.push_back(area);
    }
}

std::string FloorLayer::snapshotWall2Ds() const
{
    ArchiveWriter w;  // starts with the leading flag
    const auto walls = liveChildrenOfType(*this, kContentWall2D);
    w.writeInt(kCurrentVersion);
    w.writeInt(int64_t(walls.size()));
    for (const auto& wall : walls)
        wall->save(w);
    return w.takeBytes();
}

void FloorLayer::restoreWall2Ds(const std::string& snapshot)
{
    // The snapshot is read whole before the floor changes, so a damaged one changes nothing.
    Loader l(snapshot);
    int32_t version = 0, count = 0;
    l.readIntOrThrow(version);
    l.readCountOrThrow(count, 1);
    std::vector<std::shared_ptr<BaseObject>> walls;
    for (int32_t i = 0; i < count; ++i) {
        std::shared_ptr<BaseObject> wall = makeObjectByType(kContentWall2D);
        if (!wall || !wall->load(l, version))
            throw LoaderError();
        walls.push_back(wall);
    }
    for (const auto& old : liveChildrenOfType(*this, kContentWall2D))
        removeChild(old.get(), true);
    for (const auto& wall : walls)
        addChild(wall);
}

}  // namespace zel
