/*
 * Runs one floor of a building: its child members, the affixes their numbers are shown with, its
 * base point and marker, and its share of the project file. Members are plain children told apart
 * by type flag bits, so the bulk operations walk the children and filter them with a mask. Affix
 * lookups first map a member to a name group; kinds without a group use maps keyed by type flag.
 * The save and load methods come in pairs that must walk the same fields in the same order, while
 * the version number tells the loading side which fields an older file holds.
 */
#include "floor/FloorLayer.h"

#include "foundation/VectorRecord.h"

#include <algorithm>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include <atomic>

#include "floor/MergedDuplicateLayer.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "model/Mark_Area.h"
#include "model/ObjectFactories.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"

namespace zel {

FloorLayer::FloorLayer()
    : search(std::make_shared<BPCSearch>(this)), mainReferenceDrawing(std::make_shared<StrReferenceGraph>())
{
}

// Switches every live duplicate layer but creates none, unlike showDuplicateLayer, which handles
// the first one and makes it when needed.
void FloorLayer::showDuplicateLayers(bool show)
{
    for (const auto& child : getChildren())
        if (child->getTypeFlag() == MergedDuplicateLayer::kTypeFlag && !child->isRemoved())
            child->setVisible(show);
}

const uint32_t& FloorLayer::getTypeFlag() const
{
    // The method returns a reference, so the value needs storage that outlives the call.
    static const uint32_t flag = kTypeFlag;
    return flag;
}

// The numbered kinds' affixes live in the floor's name texts: one store, saved with the floor and
// rebuilt from the base prefixes when a project is read, for the names shown, checked and
// exported alike. Other kinds (plain walls) keep theirs by type flag, for this session.
std::string FloorLayer::getNumberPrefix(const BaseObject& object) const
{
    if (nameGroupOf(object) >= 0)
        return namePrefixRef(object);
    // Looked up with find, so asking for a kind that has no affix gives an empty string and adds
    // no entry.
    auto it = numberPrefixes.find(object.getTypeFlag());
    return it == numberPrefixes.end() ? std::string() : it->second;
}

std::string FloorLayer::getNumberSuffix(const BaseObject& object) const
{
    if (nameGroupOf(object) >= 0)
        return nameSuffixRef(object);
    auto it = numberSuffixes.find(object.getTypeFlag());
    return it == numberSuffixes.end() ? std::string() : it->second;
}

// For a stair part numbered across floors this changes the first floor's prefix, not this floor's;
// see setNamePrefixOf.
void FloorLayer::setNumberPrefix(const std::string& prefix, const BaseObject& object)
{
    if (nameGroupOf(object) >= 0)
        setNamePrefixOf(prefix, object);
    else
        numberPrefixes[object.getTypeFlag()] = prefix;
}

void FloorLayer::setNumberSuffix(const std::string& suffix, const BaseObject& object)
{
    if (nameGroupOf(object) >= 0)
        setNameSuffixOf(suffix, object);
    else
        numberSuffixes[object.getTypeFlag()] = suffix;
}

void FloorLayer::removeUnlockedComponents()
{
    // This mask includes 0x10000, the 2D walls, which setMembersLocked leaves out; those walls are
    // therefore removed here unless something else set their lock flag.
    constexpr uint32_t kinds = 0x40 | 0x100 | 0x200 | 0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x80000;
    for (const auto& c : getChildren())
        if ((c->getTypeFlag() & kinds) && !(c->stateFlags & kLocked) && !c->isRemoved())
            c->setRemoved(true, true, false);
}

// Locks or unlocks the members, one undo record per member when recordUndo is set. A null
// undoGroup is filled with the first record and the later ones become its children, so one undo
// step covers the whole floor; a group passed in is extended instead.
void FloorLayer::setMembersLocked(bool locked, UndoBase*& undoGroup, bool recordUndo)
{
    constexpr uint32_t members = 0x40 | 0x100 | 0x200 | 0x2000 | 0x4000 | 0x8000 | 0x80000;
    for (const auto& child : getChildren()) {
        if (!(child->getTypeFlag() & members))
            continue;
        if (recordUndo) {
            // The record holds the member weakly, so the undo history does not keep a deleted
            // member alive; the getter then reports unlocked and the setter does nothing.
            std::weak_ptr<BaseObject> weak = child;
            auto getter = [weak] {
                auto c = weak.lock();
                return c && (c->stateFlags & kLocked) != 0;
            };
            auto setter = [weak](const bool& value) {
                if (auto c = weak.lock())
                    c->setLockedIfComponent(value, true);
            };
            if (!undoGroup)
                undoGroup = ModifyUndo2<bool>::create(getter, setter, false, nullptr, true);
            else
                undoGroup->addChild(ModifyUndo2<bool>::make(getter, setter, false));
        }
        // Runs after the undo record is made, while the getter could still read the old lock
        // state.
        child->setFlag10000Recursive(locked, true);
    }
}

// Copies members into this floor, after the layers of the source drawing if one is given. Each
// copy is a new object of the same type flag; null entries and kinds the factory cannot make are
// skipped without an error.
void FloorLayer::pasteMembers(const std::vector<std::shared_ptr<BaseObject>>& members,
                              const StrReferenceGraph* source)
{
    if (source)
        pasteDrawingLayers(*source);
    for (const auto& member : members) {
        if (!member)
            continue;
        std::shared_ptr<BaseObject> copy = makeObjectByType(member->getTypeFlag());
        if (!copy)
            continue;
        // The copy joins the floor before copyFrom, so it already has its place among the children
        // while its contents are filled in.
        addChild(copy);
        copy->copyFrom(*member);
        copy->setHighlighted(false);
        copy->setMarkedAndRefresh(true);
    }
}

// Sets or clears the lock bit on every child whatever its kind, with no recursion into the
// children and no undo record; setMembersLocked is the selective form.
void FloorLayer::setComponentsLocked(bool locked)
{
    for (const auto& c : getChildren()) {
        if (locked)
            c->stateFlags |= kLocked;
        else
            c->stateFlags &= ~kLocked;
    }
}

void FloorLayer::setFloorId(int32_t id)
{
    floorId = id;
    // The name follows the id, so id 3 gives "FloorLayer-3". A later loadFloorFields replaces it
    // with the saved name.
    floorName = "FloorLayer-" + std::to_string(id);
}

// A floor is not copied as an object: the call logs a message and leaves this floor unchanged.
// Members are copied with pasteMembers.
void FloorLayer::copyFrom(BaseObject& /*source*/)
{
    consolePrint("无法直接复制楼层...", kConsoleError, kConsoleBlack);
}

// Passes the value on to members in the mask only; the floor's own option bits stay as they are,
// and so do those of reverse models (0x40).
void FloorLayer::setOptionBits5(bool value)
{
    constexpr uint32_t members = 0x100 | 0x200 | 0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x80000;
    for (const auto& child : getChildren())
        if (child->getTypeFlag() & members)
            child->setOptionBits5(value);
}

// Keeps the two flags opposite: a confirmed point is not provisional. The point is stored even
// when there is no marker yet; an existing marker turns green for confirmed or red for
// provisional, moves to the point and becomes visible.
void FloorLayer::setBasePoint(const VORN::Vector3& point, bool confirmed)
{
    basePoint = point;
    basePointConfirmed = confirmed;
    basePointProvisional = !confirmed;
    if (originMarker) {
        originMarker->setCustomColour(confirmed ? Colour3{0, 1, 0} : Colour3{1, 0, 0});
        originMarker->setPosition(point, false, true);
        originMarker->setVisible(true);
    }
}

// Sets up a new floor: the fields are prepared before the floor is attached to the scene, and the
// two flag bits are cleared last, so nothing done by the earlier calls can leave them set.
void FloorLayer::initialise(BuildingRecord* owningBuilding, int32_t id, int32_t storeys)
{
    prepareForLoad(owningBuilding, id, storeys);
    attachToScene();
    stateFlags &= ~uint32_t(0x1);
    queryMask &= ~uint32_t(0x40000000);
}

void FloorLayer::makeOriginMarker()
{
    stateFlags &= ~uint32_t(0x1);
    queryMask &= ~uint32_t(0x40000000);

    // If the factory gives nothing or an object of another class, the cast yields null and the
    // shape is made directly, so the code below can rely on a Shape3D.
    auto marker = std::dynamic_pointer_cast<Shape3D>(makeObjectByType(Shape3D::kTypeFlag));
    if (!marker)
        marker = makeShape3D();
    addChild(marker);
    originMarker = marker;
    if (!marker->outline)
        marker->outline = std::make_shared<MultiLine>();
    // A unit square around the origin in the x-z plane and its two diagonals. The diagonals fill
    // only two of the four slots, so sizes tells the loop how many points of each row to use.
    const VORN::Vector3 lines[3][4] = {
        {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}},
        {{-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
        {{-0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}},
    };
    const int sizes[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < sizes[i]; ++k)
            marker->outline->addPoint(lines[i][k], 0);
        marker->outline->closeCurrentLine(true);
    }
    // Same colours as in setBasePoint, taken from the current flag because the marker may be made
    // after the point was set. It stays hidden until setBasePoint shows it.
    marker->setCustomColour(basePointProvisional ? Colour3{1, 0, 0} : Colour3{0, 1, 0});
    marker->setColourFlags(1);
    marker->setVisible(false);
    marker->setOptionBits5(false);
}

void FloorLayer::showDuplicateLayer(bool show)
{
    std::shared_ptr<BaseObject> layer;
    for (const auto& child : getChildren())
        if (child->getTypeFlag() == MergedDuplicateLayer::kTypeFlag && !child->isRemoved()) {
            layer = child;
            break;
        }
    // Hiding never creates a layer; with none present there is nothing to do.
    if (!show) {
        if (layer)
            layer->setVisible(false);
        return;
    }
    if (!layer) {
        layer = makeObjectByType(MergedDuplicateLayer::kTypeFlag);
        if (!layer)
            return;
        addChild(layer);
    }
    // An existing layer may hold render data from an earlier showing, so it is marked dirty before
    // it becomes visible.
    layer->markRenderDataDirty();
    layer->setVisible(true);
}

// Builds the storey label of the floor. A floor layer can stand for several storeys, so the extra
// storeys of the floors before it shift its number. With first storey 1 and floors of 1, 3 and 2
// storeys with ids 0, 1 and 2, the third has before = 0 + 2, first = 4 and the label runs from
// storey 5 to 6; the second runs from 2 to 4.
std::string FloorLayer::storeyText() const
{
    int32_t start = 1;
    int32_t before = 0;
    if (building) {
        start = building->firstStorey;
        for (const auto& f : building->floors) {
            if (f.get() == this)
                break;
            if (f && f->getTypeFlag() == kTypeFlag)
                before += static_cast<const FloorLayer&>(*f).storeyCount - 1;
        }
    }
    // Steps from the start storey to a storey number, skipping storey 0 below a negative start.
    auto number = [start](int64_t step) {
        // With start -2 the steps 0, 1, 2 give -2, -1, 1. A start of 0 or more is not shifted, so
        // a building starting at 0 does show storey 0. The sum is 64-bit to keep large values from
        // overflowing.
        const int64_t n = int64_t(start) + step;
        return (start < 0 && n >= 0) ? n + 1 : n;
    };
    const int64_t first = int64_t(floorId) + before;
    // A count below 1 is treated as one storey, which gives a single number without a range.
    const int64_t count = storeyCount < 1 ? 1 : storeyCount;
    std::string text = "第" + std::to_string(number(first)) + "层";
    if (count != 1)
        text += "~第" + std::to_string(number(first + count - 1)) + "层";
    return text;
}

// Maps a member to its slot in nameTexts, or -1 for kinds without one, such as plain walls
// (0x4000). The two predicates are optional: while unset, every panel counts as kPanels and every
// beam as kBeamsKind2.
int FloorLayer::nameGroupOf(const BaseObject& member)
{
    switch (member.getTypeFlag()) {
    case 0x100000: return (isNonStandardPanel && isNonStandardPanel(member)) ? kNonStandardPanels : kPanels;
    case 0x200: return (isBeamOfFirstKind && isBeamOfFirstKind(member)) ? kBeamsKind1 : kBeamsKind2;
    case 0x400: return kStairParts;
    case 0x8000: return kPrefabWalls;
    case 0x2000: return kColumns;
    default: return -1;
    }
}

// Overwrites the prefix of every group with the one-based floor number and the base prefix, so
// edited prefixes are lost while suffixes stay. With floorId 2 and base prefix "B" the result is
// "3B".
void FloorLayer::rebuildNamePrefixes()
{
    const std::string n = std::to_string(int64_t(floorId) + 1);
    for (int g = 0; g < kNameGroupCount; ++g) {
        // Non-standard panels take the base prefix of the ordinary panels, so both start out with
        // the same prefix.
        const int seed = (g == kNonStandardPanels) ? kPanels : g;
        nameTexts[g].prefix = n + nameTexts[seed].basePrefix;
    }
}

namespace {
// The floor whose stair-part prefix a building-wide stair part uses: the building's first floor.
const FloorLayer* firstFloorOf(const FloorLayer& floor)
{
    // Without a building, or with no floor in its list, the floor itself stands in, so the result
    // is never null.
    if (!floor.building)
        return &floor;
    for (const auto& f : floor.building->floors)
        if (f && f->getTypeFlag() == FloorLayer::kTypeFlag)
            return static_cast<const FloorLayer*>(f.get());
    return &floor;
}
}  // namespace

// Returns a reference into the name texts, possibly those of another floor, so its content changes
// with the next set call. A member without a group gets the panels' prefix here; getNumberPrefix
// checks the group first and does not reach that fallback.
const std::string& FloorLayer::namePrefixRef(const BaseObject& member) const
{
    const int group = nameGroupOf(member);
    if (group < 0)
        return nameTexts[kPanels].prefix;
    if (group == kStairParts && member.crossFloorNumbering)
        return firstFloorOf(*this)->nameTexts[kStairParts].prefix;
    return nameTexts[group].prefix;
}

// Unlike the prefix, the suffix of a stair part numbered across floors comes from this floor.
const std::string& FloorLayer::nameSuffixRef(const BaseObject& member) const
{
    const int group = nameGroupOf(member);
    return nameTexts[group < 0 ? int(kPanels) : group].suffix;
}

// Gives the same affixes as getNumberPrefix and getNumberSuffix, but with one group lookup for
// both.
FloorLayer::NumberAffixes FloorLayer::numberAffixesRef(const BaseObject& object) const
{
    const int group = nameGroupOf(object);
    if (group >= 0) {
        const bool firstFloors = group == kStairParts && object.crossFloorNumbering;
        return {firstFloors ? firstFloorOf(*this)->nameTexts[kStairParts].prefix : nameTexts[group].prefix,
                nameTexts[group].suffix};
    }
    // Static, so that an affix held by reference to it stays valid after the return.
    static const std::string none;
    const uint32_t flag = object.getTypeFlag();
    const auto prefix = numberPrefixes.find(flag);
    const auto suffix = numberSuffixes.find(flag);
    return {prefix == numberPrefixes.end() ? none : prefix->second,
            suffix == numberSuffixes.end() ? none : suffix->second};
}

// A null member gives an empty text, whereas a member without a group gives the panels' prefix.
std::string FloorLayer::namePrefixOf(const BaseObject* member) const
{
    return member ? namePrefixRef(*member) : std::string();
}

std::string FloorLayer::nameSuffixOf(const BaseObject* member) const
{
    return member ? nameSuffixRef(*member) : std::string();
}

// A member without a group is ignored, so the panels' prefix that namePrefixRef would show for it
// cannot be changed through it.
void FloorLayer::setNamePrefixOf(const std::string& text, const BaseObject& member)
{
    const int group = nameGroupOf(member);
    if (group < 0)
        return;
    if (group == kStairParts && member.crossFloorNumbering) {
        // The shared prefix lives in the first floor only, so one change shows on all floors of
        // the building. The cast is needed because the lookup is shared with the const readers.
        const_cast<FloorLayer*>(firstFloorOf(*this))->nameTexts[kStairParts].prefix = text;
        return;
    }
    nameTexts[group].prefix = text;
}

void FloorLayer::setNameSuffixOf(const std::string& text, const BaseObject& member)
{
    const int group = nameGroupOf(member);
    if (group >= 0)
        nameTexts[group].suffix = text;
}

std::string namePrefixCallback(const FloorLayer& floor, const BaseObject* member)
{
    return floor.namePrefixOf(member);
}

std::string nameSuffixCallback(const FloorLayer& floor, const BaseObject* member)
{
    return floor.nameSuffixOf(member);
}

namespace {
// One switch for the whole process, although every floor record carries a copy. Relaxed access is
// enough because no other data is published through it.
std::atomic<bool> includeColumnDetailNameSwitch{false};

}  // namespace

bool includeColumnDetailName()
{
    return includeColumnDetailNameSwitch.load(std::memory_order_relaxed);
}

void setIncludeColumnDetailName(bool on)
{
    includeColumnDetailNameSwitch.store(on, std::memory_order_relaxed);
}

// The base object's record comes first, then the floor's fields; loadOwnFields depends on that
// order.
void FloorLayer::saveOwnFields(ArchiveWriter& w) const
{
    BaseObject::save(w);
    saveFloorFields(w);
}

void FloorLayer::loadOwnFields(Loader& l, int32_t v)
{
    if (!BaseObject::load(l, v))
        throw LoaderError();
    loadFloorFields(l, v);
}

// The order of the writes is the file format. A new field needs its counterpart at the same place
// in loadFloorFields, behind a version check.
void FloorLayer::saveFloorFields(ArchiveWriter& w) const
{
    w.writeBool(basePointProvisional);
    for (const VORN::Vector3* v : {&basePoint, &referenceBasePoint, &drawingRangeMin, &drawingRangeMax})
        writeVector(w, *v);
    w.writeFloat(storeyHeight);
    w.writeFloat(secondHeight);
    w.writeBool(includeColumnDetailName());
    writeOwnSlabSettings(w);
    w.writeString(nameTexts[kPanels].prefix);
    w.writeString(nameTexts[kNonStandardPanels].prefix);
    w.writeString(nameTexts[kNonStandardPanels].suffix);
    // The drawing range marker's frame; readers skip it and rebuild the marker from the range.
    w.writeInt(drawingRangeMarker ? 1 : 0);
    if (drawingRangeMarker)
        for (const VORN::Vector3* v :
             {&drawingRangeMarker->cornerA, &drawingRangeMarker->cornerB, &drawingRangeMarker->edgeDirection})
            writeVector(w, *v);
    w.writeString(floorName);
}

// Fields a version lacks keep the values they had before the call. A version 200 file, for
// example, has slab settings and the panel prefix but no second height, no switch and no texts for
// non-standard panels.
void FloorLayer::loadFloorFields(Loader& l, int32_t v)
{
    l.readBoolOrThrow(basePointProvisional);
    for (VORN::Vector3* p : {&basePoint, &referenceBasePoint, &drawingRangeMin, &drawingRangeMax})
        readVector(l, *p);
    l.readFloatOrThrow(storeyHeight);
    if (v >= 202)
        l.readFloatOrThrow(secondHeight);
    if (v >= 324) {
        bool on = false;
        // The switch takes at most 3 bytes; otherwise the reader stays where it was and the
        // switch keeps its value. The floor only keeps what it read: the caller applies it.
        if (l.readBool(on))
            includeColumnDetailNameRead = on ? 1 : 0;
    }
    if (v >= 105) {
        int32_t present = 0;
        l.readIntOrThrow(present);
        readOwnSlabSettings(l, v, present);
    }
    if (v >= 119)
        l.readStringOrThrow(nameTexts[kPanels].prefix);
    if (v >= 479)
        l.readStringOrThrow(nameTexts[kNonStandardPanels].prefix).readStringOrThrow(nameTexts[kNonStandardPanels].suffix);
    int32_t marker = 0;
    l.readIntOrThrow(marker);
    if (marker == 1) {
        VORN::Vector3 discard;
        for (int i = 0; i < 3; ++i)
            readVector(l, discard);
    }
    l.readStringOrThrow(floorName);
}

void FloorLayer::loadNumberingAreas(Loader& l, int32_t v, std::vector<std::shared_ptr<BaseObject>>& list)
{
    readShapeList(l, v, list);
    for (const std::shared_ptr<BaseObject>& item : list) {
        // Relies on the list holding only non-null shapes. The look set below replaces whatever
        // look was read from the file.
        auto* area = static_cast<Shape3D*>(item.get());
        // The look of numbering areas: red lines over a class-7 colour, pickable.
        area->setCustomColour({1.0f, 0.0f, 0.0f});
        area->setSecondCustomColour({242.0f / 255.0f, 10.0f / 255.0f, 50.0f / 255.0f});
        if ((area->lineStyle & 0xF) != 7) {
            // Only the low four bits, the colour class, are replaced: 0x25 becomes 0x27. The
            // render queue is reapplied only when the class changes.
            area->lineStyle = (area->lineStyle & ~0xF & ~0x8) | 7;
            area->applyColourClassRenderQueue();
        }
        area->setColourFlags(1);
        area->collisionEnabled = 1;
        area->markRenderDataDirty();
    }
}

// Writes the numbering areas of each kind, then the affixes missing from saveFloorFields. The
// panels' prefix and both texts of the non-standard panels are written there, not here.
void FloorLayer::saveNamesAndAreas(ArchiveWriter& w) const
{
    for (const auto& list : numberingAreas) {
        // The reader needs the count before the records, so live areas are counted in a first
        // pass. Both passes must use the same condition, or the reader would lose its place.
        int32_t live = 0;
        for (const auto& a : list)
            live += a && !a->isRemoved();
        w.writeInt(live);
        for (const auto& a : list)
            if (a && !a->isRemoved())
                a->save(w);
    }
    w.writeString(nameTexts[kPanels].suffix);
    w.writeString(nameTexts[kBeamsKind1].prefix);
    w.writeString(nameTexts[kBeamsKind1].suffix);
    w.writeString(nameTexts[kStairParts].prefix);
    w.writeString(nameTexts[kStairParts].suffix);
    w.writeString(nameTexts[kPrefabWalls].prefix);
    w.writeString(nameTexts[kPrefabWalls].suffix);
    w.writeString(nameTexts[kColumns].prefix);
    w.writeString(nameTexts[kColumns].suffix);
    w.writeString(nameTexts[kBeamsKind2].prefix);
    w.writeString(nameTexts[kBeamsKind2].suffix);
    w.writeBool(basePointConfirmed);
}

// Reads what saveNamesAndAreas wrote, as far as the version has it. A file of version 260, for
// example, holds only the panel areas and the confirmed flag, which follow each other directly.
void FloorLayer::loadNamesAndAreas(Loader& l, int32_t v)
{
    if (v >= 149)
        loadNumberingAreas(l, v, numberingAreas[kPanelAreas]);
    if (v >= 280) {
        for (int k = kBeamAreas; k < kAreaKindCount; ++k)
            loadNumberingAreas(l, v, numberingAreas[k]);
        l.readStringOrThrow(nameTexts[kPanels].suffix)
            .readStringOrThrow(nameTexts[kBeamsKind1].prefix)
            .readStringOrThrow(nameTexts[kBeamsKind1].suffix)
            .readStringOrThrow(nameTexts[kStairParts].prefix)
            .readStringOrThrow(nameTexts[kStairParts].suffix);
    }
    if (v >= 311)
        l.readStringOrThrow(nameTexts[kPrefabWalls].prefix)
            .readStringOrThrow(nameTexts[kPrefabWalls].suffix)
            .readStringOrThrow(nameTexts[kColumns].prefix)
            .readStringOrThrow(nameTexts[kColumns].suffix);
    if (v >= 507) {
        l.readStringOrThrow(nameTexts[kBeamsKind2].prefix).readStringOrThrow(nameTexts[kBeamsKind2].suffix);
    } else {
        // Files before version 507 have one pair of beam texts, which serves both kinds. This must
        // come after the first kind's texts are read.
        nameTexts[kBeamsKind2].prefix = nameTexts[kBeamsKind1].prefix;
        nameTexts[kBeamsKind2].suffix = nameTexts[kBeamsKind1].suffix;
    }
    if (v >= 251)
        l.readBoolOrThrow(basePointConfirmed);
}

namespace {
// Describes one member list in the file: the children it takes, the tag before its count and the
// tag before each record. Saving and loading share these entries, so both sides agree on tags and
// kinds.
struct MemberList {
    uint32_t typeFlag;
    const char* header;
    const char* entry;
};
// Columns, beams, slab regions and plain walls, in record order.
constexpr MemberList kFirstLists[] = {
    {0x2000, "[columns]", "[co]"}, {0x200, "[beams]", "[be]"}, {0x80000, "[plates]", "[pl]"}, {0x4000, "[walls]", "[wa]"}};
constexpr MemberList kPrefabWallList{0x8000, "[Wall_prefab3Ds]", "[w3]"};
constexpr MemberList kWall2Ds{0x10000, "[wall2Ds]", "[w2]"};
constexpr MemberList kStairs{0x100, "[stairs]", "[stair]"};
constexpr MemberList kReverseModels{0x40, "[VirtualRev]", "[vrevs]"};

// The count and the records come from the same collected list, so they match; removed children are
// left out.
void writeList(ArchiveWriter& w, const BaseObject& floor, const MemberList& list)
{
    const auto members = liveChildrenOfType(floor, list.typeFlag);
    w.writeString(list.header);
    w.writeInt(int32_t(members.size()));
    for (const auto& m : members) {
        w.writeString(list.entry);
        m->save(w);
    }
}

// Stops the load when the factory cannot make the kind, since the reader could not get past a
// record that no object reads.
std::shared_ptr<BaseObject> makeMember(uint32_t typeFlag)
{
    std::shared_ptr<BaseObject> member = makeObjectByType(typeFlag);
    if (!member)
        throw LoaderError();
    return member;
}
}  // namespace

void FloorLayer::saveMembers(ArchiveWriter& w) const
{
    for (const MemberList& list : kFirstLists)
        writeList(w, *this, list);
    writeList(w, *this, kPrefabWallList);
    // This block has a header and the number of prefabricated walls but no records; the walls
    // themselves are in the list before it. loadMembers reads the number and drops it.
    w.writeString("[walls_prefab]");
    w.writeInt(int32_t(liveChildrenOfType(*this, kPrefabWallList.typeFlag).size()));
    writeList(w, *this, kWall2Ds);
    writeList(w, *this, kStairs);
    writeList(w, *this, kReverseModels);
}

// Reads the lists in the order of saveMembers, leaving out those the version lacks. Tags that are
// read in sequence are not compared with the expected text; they only move the reader forward.
void FloorLayer::loadMembers(Loader& l, int32_t v)
{
    std::string tag;
    auto readList = [&](const MemberList& list) {
        const bool isBeam = list.typeFlag == 0x200;
        // Slab regions of older files are found by their header tag.
        if (list.typeFlag == 0x80000 && v < 328)
            l.seekTag(list.header);
        else
            l.readStringOrThrow(tag);
        int32_t count = 0;
        l.readCountOrThrow(count, 1);
        // Records before version 236 have no entry tag and follow one another directly.
        for (int32_t i = 0; i < count; ++i) {
            // Beam records of these versions are found by searching for their tag, which skips
            // whatever lies between two of them.
            if (isBeam && v >= 236 && v <= 327)
                l.seekTag(list.entry);
            else if (v >= 236)
                l.readStringOrThrow(tag);
            std::shared_ptr<BaseObject> member = makeMember(list.typeFlag);
            // Prefabricated walls are loaded before they join the floor; the other kinds join
            // first, so they are already children while loading. A wall whose load fails is thus
            // never added, while a failed member of another kind is still a child when the error
            // is thrown.
            if (list.typeFlag == kPrefabWallList.typeFlag) {
                if (!member->load(l, v))
                    throw LoaderError();
                addChild(member);
            } else {
                addChild(member);
                if (!member->load(l, v))
                    throw LoaderError();
            }
        }
    };
    for (const MemberList& list : kFirstLists)
        readList(list);
    if (v >= 224)
        readList(kPrefabWallList);
    // The count block and the 2D walls are older than the prefabricated wall list: a version 200
    // file has them without that list.
    if (v >= 132) {
        int32_t ignored = 0;
        l.readStringOrThrow(tag).readIntOrThrow(ignored);
        readList(kWall2Ds);
    }
    if (v >= 269)
        readList(kStairs);
    if (v >= 385)
        readList(kReverseModels);
}

bool FloorLayer::attachToCoveringResult(const std::vector<std::shared_ptr<SearchResult>>& results,
                                       BaseObject& member, const Shape3D& source)
{
    if (!source.outline)
        return false;
    return attachToCoveringResult(results, member, source, *source.outline);
}

// Links the member to the first result, in list order, whose outline covers the centre of the
// given outline's bounding box. Returns false if none does, so a caller can tell that nothing was
// linked.
bool FloorLayer::attachToCoveringResult(const std::vector<std::shared_ptr<SearchResult>>& results,
                                       BaseObject& member, const BaseObject& source, const MultiLine& outline)
{
    VORN::Vector3 high, low;
    outline.getBounds(high, low);
    if (!(low.x <= high.x && low.z <= high.z))
        return false;  // no outline: nothing to place
    VORN::Vector3 centre((low.x + high.x) * 0.5f, 0.0f, (low.z + high.z) * 0.5f);
    // Takes the centre from the source's own coordinates into those of its parent. A box of x 0 to
    // 4 and z 0 to 2 has centre (2, 0, 1); an unrotated source at (10, 0, 5) moves it to (12, 0,
    // 6).
    centre = source.getOrientation() * centre + source.getPosition();
    // A source other than the member itself is placed relative to the member, so the member's
    // placement is applied as well: at (100, 0, 0) the point above becomes (112, 0, 6). For the
    // member itself this would apply its placement twice.
    if (&member != static_cast<const BaseObject*>(&source))
        centre = member.getOrientation() * centre + member.getPosition();
    const VORN::Vector2 point(centre.x, centre.z);
    for (const auto& result : results) {
        if (!result)
            continue;
        bool linked = false;
        // Results already linked to this member are passed over, so a second call adds no
        // duplicate link but may attach the member to a later result that also covers the point.
        for (const auto& link : result->modelLinks)
            if (link.lock().get() == &member)
                linked = true;
        if (linked)
            continue;
        if (pointInPolygon2D(point, result->outline(), 1) == 1) {
            member.linkReference(result);
            return true;
        }
    }
    return false;
}

// Gives null for an object that is not a floor. The pointer is borrowed: the floor keeps ownership
// of the search.
BPCSearch* floorSearchOf(BaseObject& object)
{
    if (object.getTypeFlag() != FloorLayer::kTypeFlag)
        return nullptr;
    return static_cast<FloorLayer&>(object).search.get();
}

}  // namespace zel
