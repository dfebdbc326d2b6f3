/*
 * Holds the working state of one recognised component: its outlines, its links to other results,
 * its conflicts and the scene shape that displays it. Results refer to one another through weak
 * links, so readers lock each entry and skip those that have expired. Connections and conflicts
 * are kept on both partners, whereas holes, cable boxes, water stops and outline items are listed
 * on the parent alone and follow its transformations. Edits set dirty flags, and refresh later
 * rebuilds the shape, then the colour, then the labels. Linking, resolving conflicts and making
 * the shape call shared_from_this, so the result must already be owned by a shared pointer.
 */
#include "recognition/SearchResult.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "geometry/GroundPlaneRelations.h"
#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/ObjectManagerServices.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "model/Wall.h"
#include "recognition/BPCSearch.h"
#include "render/TextElement.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

// The five point lists a transformation moves.
template <class F>
void forEachPointList(SearchResult& r, F&& f)
{
    // mirror reverses the order of each of these lists as well as mapping its points; the points
    // of forEachExtraPoint are mapped but keep their order.
    f(r.recognisedOutline);
    f(r.editedOutline);
    f(r.splitLines);
    f(r.barLines);
    f(r.centreLine);
}

// Also moves the data the member generators read along.
template <class F>
void forEachExtraPoint(SearchResult& r, F&& f)
{
    for (auto& [a, b] : r.openings) {
        f(a);
        f(b);
    }
    for (VORN::Vector3& p : r.directionSegments)
        f(p);
    for (VORN::Vector3& p : r.displayOutline)
        f(p);
}

// Compares through lock, so an expired link does not match even when a new result has been given
// the old address. A null target matches nothing.
bool isLiveTarget(const SearchResult::Link& link, const SearchResult* target)
{
    const auto other = link.lock();
    return other && other.get() == target;
}

bool holdsLive(const SearchResult::LinkList& list, const SearchResult* target)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& l) { return isLiveTarget(l, target); });
}

// The locks end with each loop step, so the raw pointers are good only while something else owns
// the results. Because it is a snapshot, callers may change the list while they walk the returned
// pointers.
std::vector<SearchResult*> liveUnhidden(const SearchResult::LinkList& list)
{
    std::vector<SearchResult*> out;
    for (const auto& link : list)
        if (auto other = link.lock(); other && !other->hidden)
            out.push_back(other.get());
    return out;
}

// Ignores null and anything the list already holds live. The link goes one way: the item learns
// nothing of its parent here.
void appendItem(SearchResult::LinkList& list, const std::shared_ptr<SearchResult>& item)
{
    if (item && !holdsLive(list, item.get()))
        list.push_back(item);
}

// The current work phase of the program (1, recognition, when there is no object manager).
int currentWorkPhase()
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    if (!manager)
        return 1;
    // A workPhase function set on the manager itself takes precedence over the one of its
    // services.
    return manager->workPhase ? manager->workPhase() : manager->services().workPhase();
}

Colour3 kindColour(int32_t kind)
{
    switch (kind) {
    case kResultColumn: return {0.0275f, 0.2706f, 0.4667f};
    case kResultWall: return {0.0275f, 0.4588f, 0.4431f};
    case kResultBeam: return {1.0f, 1.0f, 0.0f};
    case kResultSlab: return {0.9686f, 0.7843f, 0.6314f};
    case kResultHole:
    case kResultHoleKeepingBars: return {1.0f, 0.4549f, 0.0f};
    case kResultPrecastWall: return {0.0667f, 0.3922f, 0.5294f};
    default: return {1.0f, 1.0f, 1.0f};  // items and details are not coloured by kind
    }
}

void showLabel(const std::shared_ptr<TextElement>& label, bool show)
{
    if (label)
        label->setVisible(show);
}

}  // namespace

SearchResult::SearchResult() = default;

SearchResult::SearchResult(int32_t kind_) { kind = kind_; }

SearchResult::SearchResult(FloorLayer* owner, int32_t kind_) : kind(kind_), ownerFloor(owner) {}

SearchResult::SearchResult(FloorLayer* owner, int32_t kind_, uint32_t running)
    : LoadableIDObject(running), kind(kind_), ownerFloor(owner)
{
}

// The base is default-constructed, so the copy does not take over the identity of the source. The
// floor has to be set before copyFrom, which creates copies of the attached items only when there
// is an owner floor.
SearchResult::SearchResult(const SearchResult& other) : LoadableIDObject(), std::enable_shared_from_this<SearchResult>()
{
    ownerFloor = other.ownerFloor;
    copyFrom(other);
}

SearchResult::~SearchResult()
{
    // The partners' entries of this result no longer lock; they are found by the control block
    // they share with this result's own weak pointer.
    const std::weak_ptr<SearchResult> self = weak_from_this();
    // Two weak pointers of which neither orders before the other share a control block or are both
    // empty; equivalence with a fresh weak pointer therefore means this result has none.
    if (self.owner_before(std::weak_ptr<SearchResult>()) == false && std::weak_ptr<SearchResult>().owner_before(self) == false)
        return;  // never owned by a shared pointer: nobody can link to it
    // lock can no longer return this object during destruction, so ownership order is the one
    // comparison that still identifies its entries.
    const auto isSelf = [&](const Link& l) { return !l.owner_before(self) && !self.owner_before(l); };
    for (const auto& link : connections)
        if (auto other = link.lock()) {
            // Erasing shifts the later entries of the partner, so positions in its
            // connectionSlots_ may be out of date afterwards; holdsConnection checks each position
            // before relying on it.
            auto it = std::find_if(other->connections.begin(), other->connections.end(), isSelf);
            if (it != other->connections.end())
                other->connections.erase(it);
        }
    for (const auto& [link, ignored] : conflictList)
        if (auto other = link.lock()) {
            auto it = std::find_if(other->conflictList.begin(), other->conflictList.end(),
                                   [&](const auto& entry) { return isSelf(entry.first); });
            if (it != other->conflictList.end())
                other->conflictList.erase(it);
        }
}

// Copies the data of the result and clones its holes, cable boxes and water stops into the owner
// floor. Connections, conflicts, the shape and the linked objects stay with the source. Clones are
// appended to whatever items this result already has.
SearchResult& SearchResult::copyFrom(const SearchResult& other)
{
    // Copying onto itself would otherwise append a second set of the attached items.
    if (&other == this)
        return *this;
    recognisedOutline = other.recognisedOutline;
    editedOutline = other.editedOutline;
    outlineOffset = other.outlineOffset;
    holeExtension = other.holeExtension;
    splitLines = other.splitLines;
    barLines = other.barLines;
    centreLine = other.centreLine;
    hidden = other.hidden;
    edgeState = other.edgeState;
    kind = other.kind;
    subKind = other.subKind;
    cableBoxSetting = other.cableBoxSetting;
    waterStopSetting = other.waterStopSetting;
    columnSettingName = other.columnSettingName;
    beamSettingName = other.beamSettingName;
    notationConsistent = other.notationConsistent;
    prefab = other.prefab;
    // What the member generators read of a result travels with it.
    excluded = other.excluded;
    openings = other.openings;
    name = other.name;
    directionSegments = other.directionSegments;
    linkMode = other.linkMode;

    if (ownerFloor && createInFloor) {
        const std::pair<const LinkList*, LinkList*> lists[] = {
            {&other.holes, &holes}, {&other.cableBoxes, &cableBoxes}, {&other.waterStops, &waterStops}};
        for (const auto& [from, to] : lists)
            for (SearchResult* item : liveUnhidden(*from)) {
                // Hidden and expired items are not cloned. The list takes only a weak link, so a
                // clone outlives this loop step only if createInFloor has given it another owner.
                // copyFrom then recurses, which clones the items of the item too.
                auto copy = createInFloor(ownerFloor, item->kind);
                if (!copy)
                    continue;
                copy->copyFrom(*item);
                to->push_back(copy);
            }
    }
    return *this;
}

// An edited outline replaces the recognised one completely as soon as it has a point. The
// reference is to a member, so it must not be kept across a change of either list. boundingBox and
// outlineAxis do not go through here: they measure the recognised outline.
const VORN::FastArray<VORN::Vector3>& SearchResult::outline() const
{
    return editedOutline.empty() ? recognisedOutline : editedOutline;
}

// ---- Collections -----------------------------------------------------------------------------

std::vector<std::shared_ptr<SearchResult>> SearchResult::linkedResults() const
{
    // Returns shared pointers, so the partners stay alive while the caller holds the list, unlike
    // the raw pointers from liveUnhidden.
    std::vector<std::shared_ptr<SearchResult>> out;
    for (const auto& link : connections)
        if (auto other = link.lock(); other && !other->hidden)
            out.push_back(std::move(other));
    return out;
}

std::vector<SearchResult*> collectLiveResults(const SearchResult& result) { return liveUnhidden(result.holes); }

std::vector<SearchResult*> SearchResult::liveCableBoxes() const { return liveUnhidden(cableBoxes); }

std::vector<SearchResult*> SearchResult::liveWaterStops() const { return liveUnhidden(waterStops); }

std::vector<std::shared_ptr<BaseObject>> SearchResult::liveModels() const
{
    std::vector<std::shared_ptr<BaseObject>> out;
    // setHidden marks the linked objects as removed, so those of a hidden result drop out here
    // although their links remain.
    for (auto& object : linkedObjects())
        if (!object->isRemoved())
            out.push_back(std::move(object));
    return out;
}

// Gives the first match in link order, or null when no object that is live and not removed has
// this type flag.
std::shared_ptr<BaseObject> SearchResult::findBeamModel() const
{
    for (auto& object : liveModels())
        if (object->getTypeFlag() == 0x200)
            return object;
    return nullptr;
}

SearchResult::SupportCounts SearchResult::supportCounts() const
{
    SupportCounts counts;
    counts.outlinePoints = outline().size();
    for (const auto& other : linkedResults()) {
        // Kind 1 supports a beam but not a slab: with live partners of kinds 1, 2 and 8 a beam
        // counts three supports and a slab two. For a result of another kind both support counts
        // keep their initial value.
        const int32_t k = other->kind;
        if (kind == kResultSlab && (k == 2 || k == 3 || k == 8))
            ++counts.slabSupports;
        if (kind == kResultBeam && (k == 1 || k == 2 || k == 3 || k == 8))
            ++counts.beamSupports;
    }
    return counts;
}

// Covers the attached items but not the connections, and unlike liveUnhidden it includes hidden
// ones. A result that stands in two of the lists is returned twice.
std::vector<std::shared_ptr<SearchResult>> SearchResult::allLinkedResults() const
{
    std::vector<std::shared_ptr<SearchResult>> out;
    for (const LinkList* list : {&holes, &waterStops, &cableBoxes, &outlineItems})
        for (const auto& w : *list)
            if (auto r = w.lock())
                out.push_back(std::move(r));
    return out;
}

// ---- Links ------------------------------------------------------------------------------------

namespace {
// Connection lists up to this long are searched; a longer one keeps where each result was put.
constexpr size_t kSearchedConnections = 8;
}  // namespace

// Tells whether a live connection to the given result exists. Short lists are searched; for long
// ones connectionSlots_ gives the expected position. A position is only a hint, as entries can be
// erased without the slots being told, so it is verified and, when wrong, corrected or dropped.
bool SearchResult::holdsConnection(const SearchResult* other)
{
    // Slots left from before the list was emptied would make the next append go on keeping slots
    // for a short list.
    if (connections.empty() && connectionSlots_)
        connectionSlots_->clear();  // emptied by its owner
    // No slots kept: the list has not grown beyond the searched length since it was last empty,
    // or none of its targets lives.
    if (!connectionSlots_ || connectionSlots_->empty())
        return holdsLive(connections, other);
    auto& slots = *connectionSlots_;
    const auto slot = slots.find(other);
    // Once slots are kept, each append writes one, so a missing slot means no live connection and
    // no search is needed.
    if (slot == slots.end())
        return false;
    if (slot->second < connections.size() && isLiveTarget(connections[slot->second], other))
        return true;
    // The list was shortened or the address is another result's now: search it.
    const auto it = std::find_if(connections.begin(), connections.end(), [&](const Link& l) { return isLiveTarget(l, other); });
    if (it == connections.end()) {
        slots.erase(slot);
        return false;
    }
    // If the entry at position 3 is erased, a target stored at 9 now stands at 8; the check at 9
    // fails, the search finds 8, and the next query is direct again.
    slot->second = size_t(it - connections.begin());
    return true;
}

// Adds one side of a connection, ignoring null and duplicates. With eight entries in the list, the
// ninth append creates the slots: the live ones among positions 0 to 7 are entered first, then the
// new result gets 8.
void SearchResult::appendConnection(const std::shared_ptr<SearchResult>& other)
{
    if (!other || holdsConnection(other.get()))
        return;
    const bool keepingSlots = connectionSlots_ && !connectionSlots_->empty();
    if (keepingSlots || connections.size() >= kSearchedConnections) {
        if (!connectionSlots_)
            connectionSlots_ = std::make_unique<std::unordered_map<const SearchResult*, size_t>>();
        auto& slots = *connectionSlots_;
        // Every live target of the list gets its slot once the list outgrows the search.
        if (slots.empty())
            for (size_t i = 0; i < connections.size(); ++i)
                if (const auto target = connections[i].lock())
                    slots.emplace(target.get(), i);
        // Must come before the push_back, while the size is still the index the new entry will
        // get. Plain assignment also overwrites a stale slot left under the same address.
        slots[other.get()] = connections.size();
    }
    connections.push_back(other);
}

// Links both partners. The far side goes through connectBack, which only appends and does not call
// back, so the two cannot recurse. If this side already holds the connection, the far side is left
// as it is.
void SearchResult::addLink(const std::shared_ptr<SearchResult>& other)
{
    if (!other || holdsConnection(other.get()))
        return;
    appendConnection(other);
    other->connectBack(shared_from_this());
}

void SearchResult::connectBack(const std::shared_ptr<SearchResult>& other)
{
    appendConnection(other);
}

// Removes this side only; a full separation needs the same call on the partner. The slots are not
// updated, which holdsConnection allows for.
void SearchResult::disconnect(const SearchResult* other)
{
    if (!other)
        return;
    auto it = std::find_if(connections.begin(), connections.end(), [&](const Link& l) { return isLiveTarget(l, other); });
    if (it != connections.end())
        connections.erase(it);
}

void SearchResult::addHole(const std::shared_ptr<SearchResult>& item) { appendItem(holes, item); }
void SearchResult::addCableBox(const std::shared_ptr<SearchResult>& item) { appendItem(cableBoxes, item); }
void SearchResult::addWaterStop(const std::shared_ptr<SearchResult>& item) { appendItem(waterStops, item); }
void SearchResult::addOutlineItem(const std::shared_ptr<SearchResult>& item) { appendItem(outlineItems, item); }

// The items have to be hidden before the list is cleared, since afterwards this result has no way
// to reach them. Hiding also marks their linked objects as removed.
void SearchResult::hideAndClearCableBoxes()
{
    for (SearchResult* item : liveUnhidden(cableBoxes))
        item->setHidden(true);
    cableBoxes.clear();
}

void SearchResult::hideAndClearWaterStops()
{
    for (SearchResult* item : liveUnhidden(waterStops))
        item->setHidden(true);
    waterStops.clear();
}

void SearchResult::addLinkedObject(const std::shared_ptr<BaseObject>& object)
{
    if (!object)
        return;
    // The object is not null here, so an expired link, which locks to null, cannot pass for a
    // duplicate.
    for (const std::weak_ptr<BaseObject>& link : modelLinks)
        if (link.lock() == object)
            return;
    modelLinks.push_back(object);
}

std::vector<std::shared_ptr<BaseObject>> SearchResult::linkedObjects() const
{
    std::vector<std::shared_ptr<BaseObject>> out;
    for (const std::weak_ptr<BaseObject>& link : modelLinks)
        if (auto object = link.lock())
            out.push_back(std::move(object));
    return out;
}

// ---- Conflicts ----------------------------------------------------------------------------------

void SearchResult::addConflict(const std::shared_ptr<SearchResult>& other)
{
    if (!other)
        return;
    // An existing entry keeps its ignored flag, so finding the same overlap again does not reopen
    // a conflict that was resolved. New entries start as open.
    for (const auto& [link, ignored] : conflictList)
        if (isLiveTarget(link, other.get()))
            return;
    conflictList.emplace_back(other, false);
}

// Clears this side only; the entry the partner holds needs its own call.
void SearchResult::removeConflict(const SearchResult* other)
{
    if (!other)
        return;
    auto it = std::find_if(conflictList.begin(), conflictList.end(),
                           [&](const auto& entry) { return isLiveTarget(entry.first, other); });
    if (it != conflictList.end())
        conflictList.erase(it);
}

// Tests the outlines in plan and records the conflict on both partners. Hidden results and the
// result itself are left out before the costlier polygon test, and a classification of zero or
// less counts as no overlap.
void SearchResult::addConflictIfOverlapping(const std::shared_ptr<SearchResult>& other)
{
    if (!other || hidden || other->hidden || other.get() == this)
        return;
    if (classifyPolygonOverlapXZ(outline(), other->outline()) <= 0)
        return;
    addConflict(other);
    other->addConflict(shared_from_this());
}

bool SearchResult::hasOpenConflict() const
{
    if (hidden)
        return false;
    // An entry counts as open while it is not ignored and its partner is alive and not hidden, so
    // hiding either partner closes the conflict without touching the lists, and showing it again
    // reopens it.
    for (const auto& [link, ignored] : conflictList)
        if (auto other = link.lock(); !ignored && other && !other->hidden)
            return true;
    return false;
}

void SearchResult::collectOpenConflictPairs(std::vector<std::pair<SearchResult*, SearchResult*>>& out) const
{
    if (hidden)
        return;
    SearchResult* self = const_cast<SearchResult*>(this);
    for (const auto& [link, ignored] : conflictList)
        if (auto other = link.lock(); !ignored && other && !other->hidden)
            out.emplace_back(std::min(self, other.get(), std::less<SearchResult*>()),
                             std::max(self, other.get(), std::less<SearchResult*>()));
}

// Also the setter that the undo record of resolveConflict calls; the colour depends on the open
// conflicts, so it has to be worked out again.
void SearchResult::setConflicts(ConflictList value)
{
    conflictList.swap(value);
    colourDirty = true;
}

// Marks the conflict as ignored on both partners, with an undo record for each in the same group.
// Nothing happens when there is no live entry for the other result or it is already ignored.
void SearchResult::resolveConflict(SearchResult* other, UndoBase*& group)
{
    auto entry = std::find_if(conflictList.begin(), conflictList.end(),
                              [&](const auto& e) { return isLiveTarget(e.first, other); });
    if (entry == conflictList.end() || entry->second)
        return;
    // The record's functions capture a shared pointer, so this result stays alive for as long as
    // they are kept.
    const std::shared_ptr<SearchResult> self = shared_from_this();
    UndoBase* record = ModifyUndo2<ConflictList>::create([self] { return self->conflicts(); },
                                                          [self](const ConflictList& v) { self->setConflicts(v); },
                                                          ConflictList(), nullptr, group == nullptr);
    UndoBase::group(group, record);
    // Has to be set before the call on the partner: the partner calls back into this method, and
    // the flag is what makes that nested call return at once.
    entry->second = true;
    other->resolveConflict(this, group);
    colourDirty = true;
}

// ---- Transformations ------------------------------------------------------------------------------

void SearchResult::translate(const VORN::Vector3& offset, BaseObject* origin)
{
    // Height is dropped, as results move in plan only: an offset of (2, 5, 3) moves everything by
    // (2, 0, 3).
    const VORN::Vector3 flat(offset.x, 0.0f, offset.z);
    forEachPointList(*this, [&](VORN::FastArray<VORN::Vector3>& list) {
        for (VORN::Vector3& p : list)
            p += flat;
    });
    forEachExtraPoint(*this, [&](VORN::Vector3& p) { p += flat; });
    std::vector<BaseObject*> moved;
    const auto moveObject = [&](BaseObject* object) {
        // The shape may also be among the linked objects, and without this list it would be moved
        // twice. The origin object is left alone here and, since it is passed on, in the attached
        // items too.
        if (!object || object == origin || std::find(moved.begin(), moved.end(), object) != moved.end())
            return;
        moved.push_back(object);
        object->setPosition(object->getPosition() + flat, false, false);
    };
    moveObject(model.get());
    for (const auto& object : linkedObjects())
        moveObject(object.get());
    // Connected results are not moved, only the attached items, and each of these moves its own
    // objects and items in turn.
    for (const LinkList* list : {&holes, &cableBoxes, &waterStops, &outlineItems})
        for (SearchResult* item : liveUnhidden(*list))
            item->translate(flat, origin);
    modelShapeDirty = true;
}

// Turns the points, the objects and the attached items about the pivot, with the same handling of
// origin and repeated objects as translate. A half turn about the vertical through (1, 0, 0) takes
// (3, 0, 0) to (-1, 0, 0): the offset (2, 0, 0) becomes (-2, 0, 0) and the pivot is added back.
void SearchResult::rotate(const VORN::Vector3& pivot, const VORN::Quaternion& q, BaseObject* origin)
{
    forEachPointList(*this, [&](VORN::FastArray<VORN::Vector3>& list) {
        for (VORN::Vector3& p : list)
            p = q * (p - pivot) + pivot;
    });
    forEachExtraPoint(*this, [&](VORN::Vector3& p) { p = q * (p - pivot) + pivot; });
    std::vector<BaseObject*> turned;
    const auto rotateObject = [&](BaseObject* object) {
        if (!object || object == origin || std::find(turned.begin(), turned.end(), object) != turned.end())
            return;
        turned.push_back(object);
        object->rotateAbout(pivot, q, false, false);
    };
    rotateObject(model.get());
    for (const auto& object : linkedObjects())
        rotateObject(object.get());
    for (const LinkList* list : {&holes, &cableBoxes, &waterStops, &outlineItems})
        for (SearchResult* item : liveUnhidden(*list))
            item->rotate(pivot, q, origin);
    modelShapeDirty = true;
}

void SearchResult::mirror(const VORN::Matrix4& m)
{
    forEachPointList(*this, [&](VORN::FastArray<VORN::Vector3>& list) {
        for (VORN::Vector3& p : list)
            p = m * p;
        // A reflection flips the winding of a loop; reversing the order of the points restores it.
        std::reverse(list.begin(), list.end());
    });
    forEachExtraPoint(*this, [&](VORN::Vector3& p) { p = m * p; });
    // Neither the shape nor the linked objects are transformed here, unlike in translate and
    // rotate; the shape's outline is rebuilt from the mirrored points by the next updateModel.
    for (const LinkList* list : {&holes, &cableBoxes, &waterStops, &outlineItems})
        for (SearchResult* item : liveUnhidden(*list))
            item->mirror(m);
    modelShapeDirty = true;
}

// ---- Prefabrication and names ------------------------------------------------------------------------

void SearchResult::setPrefab(bool value)
{
    prefab = value;
    // Switching prefab on also enables it; switching it off leaves prefabEnabled as it was.
    // Without a shape there is nothing to flag yet, and updateModel passes the state on when it
    // makes one.
    if (value)
        prefabEnabled = true;
    if (model)
        model->setDetailFlag(prefab && prefabEnabled ? 1 : 0);
}

void SearchResult::setBeamSettingName(const std::string& value)
{
    if (value == beamSettingName)
        return;
    beamSettingName = value;
    labelsDirty = true;
    // The width of the beam setting is compared with the outline in updateModelColour, so a new
    // name can change the colour as well as the labels. The column setting has no part in the
    // colour and dirties the labels alone.
    colourDirty = true;
}

void SearchResult::setColumnSettingName(const std::string& value)
{
    if (value == columnSettingName)
        return;
    columnSettingName = value;
    labelsDirty = true;
}

// ---- Display ---------------------------------------------------------------------------------------

void SearchResult::setHidden(bool value)
{
    if (hidden == value)
        return;
    hidden = value;
    const int phase = currentWorkPhase();
    // The slab label belongs to phase 4 and the beam and column labels to phase 1, so showing a
    // result again brings back only the labels of the current phase.
    showLabel(slabLabel, !hidden && phase == 4);
    showLabel(beamNameLabel, !hidden && phase == 1);
    showLabel(beamTextLabel, !hidden && phase == 1);
    showLabel(columnLabel, !hidden && phase == 1);
    for (const auto& object : linkedObjects())
        if (object->isRemoved() != value)
            object->setRemoved(value, false, false);
}

// Switches the display without changing the hidden state, which takes precedence: a hidden result
// ignores the call. The shape is made on first use, even when the call is to make it invisible.
void SearchResult::setVisible(bool visible)
{
    if (hidden)
        return;
    if (!model) {
        modelShapeDirty = true;
        updateModel();
    }
    if (model) {
        model->setVisible(visible);
        model->setFlag10000Recursive(locked, true);
    }
    const int phase = currentWorkPhase();
    showLabel(slabLabel, visible && phase == 4);
    showLabel(beamNameLabel, visible && phase == 1);
    showLabel(beamTextLabel, visible && phase == 1);
    showLabel(columnLabel, visible && phase == 1);
}

// Hands out the shape switched to invisible, along with the labels, so a caller that wants to see
// it must show it afterwards. madeModel returns it without changing its visibility. Both give null
// for a hidden result that has no shape yet.
std::shared_ptr<Shape3D> SearchResult::getModel()
{
    madeModel();
    if (!hidden)
        setVisible(false);
    return model;
}

std::shared_ptr<Shape3D> SearchResult::madeModel()
{
    if (!model) {
        // updateModel does nothing unless this flag is set, so it is forced here to get the shape
        // made.
        modelShapeDirty = true;
        updateModel();
    }
    return model;
}

// Makes the shape if needed and rebuilds its outline. While the result is hidden the dirty flag is
// kept, so the rebuild is only postponed until a call after it is shown again.
void SearchResult::updateModel()
{
    if (!modelShapeDirty || hidden)
        return;
    modelShapeDirty = false;
    if (!model) {
        auto shape = makeShape3D();
        shape->setDetailFlag(prefab ? 1 : 0);
        shape->setRemoved(hidden, true, false);
        shape->setFlag10000Recursive(locked, true);
        model = shape;
        if (ownerFloor && attachModelToFloor)
            attachModelToFloor(ownerFloor, model);
        model->markRenderDataDirty();
        model->linkReference(shared_from_this());
        // A new shape has no colour of its kind yet; setting the flag lets the updateModelColour
        // call that follows in refresh supply it.
        colourDirty = true;
    }
    if (!model->outline)
        model->outline = std::make_shared<MultiLine>();
    model->outline->clear();
    // Outline points are stored relative to the shape's position: with the shape at (10, 0, 0),
    // the point (12, 0, 3) is stored as (2, 0, 3).
    const VORN::Vector3 origin = model->getPosition();
    const auto addLoop = [&](const VORN::FastArray<VORN::Vector3>& points) {
        if (points.empty())
            return;
        for (const VORN::Vector3& p : points)
            model->outline->addPoint(p - origin, 0);
        model->outline->closeCurrentLine(true);
    };
    addLoop(outline());
    for (const LinkList* list : {&holes, &cableBoxes, &waterStops})
        for (SearchResult* item : liveUnhidden(*list))
            if (item->edgeState != 2)
                addLoop(item->recognisedOutline);
    model->markRenderDataDirty();
}

// Chooses the colour by precedence: red for a beam width that does not match its setting, then
// orange for a conflict not ignored, then the colour of the kind. The flag stays set while the
// result is hidden or has no shape.
void SearchResult::updateModelColour()
{
    if (!colourDirty || hidden || !model)
        return;
    colourDirty = false;
    const bool conflict =
        std::any_of(conflictList.begin(), conflictList.end(), [](const auto& e) { return !e.second; });
    bool widthMismatch = false;
    if (!beamSettingName.empty())
        if (const auto setting = getBeam2DData(beamSettingName); setting && setting->width > 0)
            widthMismatch = std::fabs(outlineAxis().width - setting->width) > 0.0006f;
    Colour3 colour = kindColour(kind);
    if (widthMismatch)
        colour = {1.0f, 0.0f, 0.0f};
    else if (conflict)
        colour = {1.0f, 0.5f, 0.0f};
    model->setColourFlags(1);
    // The first colour is the second at half brightness, so a plain beam gets (0.5, 0.5, 0) and
    // (1, 1, 0).
    model->setCustomColour({colour[0] * 0.5f, colour[1] * 0.5f, colour[2] * 0.5f});
    model->setSecondCustomColour(colour);
}

void SearchResult::refresh()
{
    // The shape comes first because the colour step needs it and because making it sets
    // colourDirty. Labels do not depend on either and are updated even for a hidden result.
    updateModel();
    updateModelColour();
    if (labelsDirty) {
        labelsDirty = false;
        updateBeamLabels();
        updateColumnLabel();
    }
}

// ---- Member generator data ------------------------------------------------------------------------------

SearchResult::Box SearchResult::boundingBox() const
{
    const WallBox b = wallBoundingBox(recognisedOutline);
    return Box{b.width, b.first, b.second};
}

SearchResult::outlineAxisResult SearchResult::outlineAxis() const
{
    // Without a recognised outline there is nothing to measure, so the default result is returned,
    // even if an edited outline exists.
    if (recognisedOutline.empty())
        return {};
    const WallBox b = wallBoundingBox(recognisedOutline);
    return outlineAxisResult{b.width, b.first, b.second};
}

}  // namespace zel
