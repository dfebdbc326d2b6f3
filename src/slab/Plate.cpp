/*
 * Keeps a slab region's settings, panels and split frame consistent through edits, copying, saving
 * and undo. Settings are looked up from the region through its floor to the project default, and
 * thickness and truss margins are taken from that result. Moves and turns carry the new frame into
 * splitData, from which applySplitData lays the panels out again. save and load walk the same
 * fields in the same order, so a change to one needs the other; stateText and setStateText reuse
 * them for undo. Removed panels can remain in the child list, so panels() filters them out.
 */
#include "slab/Plate.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "layout/DimBatch.h"
#include "model/ObjectFactory.h"
#include "model/UndoRecords.h"
#include "recognition/SearchResult.h"
#include "render/SceneNodePool.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

namespace {
// State texts carry no version of their own, so setStateText passes this one to load. It has to
// stay above the version limits load tests (the highest is 478), because save writes the newest
// layout.
constexpr int32_t kStateVersion = 516;
}  // namespace

Plate::Plate()
{
    layerIndex = 2;
}

Plate::~Plate() = default;

const uint32_t& Plate::getTypeFlag() const
{
    // The function returns a reference, so the value needs static storage.
    static const uint32_t flag = kTypeFlag;
    return flag;
}

std::vector<subPlate*> Plate::panels() const
{
    std::vector<subPlate*> out;
    for (const auto& child : getChildren())
        if (child && child->getTypeFlag() == subPlate::kTypeFlag && !child->isRemoved())
            if (auto* panel = dynamic_cast<subPlate*>(child.get()))
                out.push_back(panel);
    return out;
}

// ---- settings ---------------------------------------------------------------------------------------

std::shared_ptr<plateSetting> Plate::effectivePlateSetting() const
{
    // Loaded atomically because panels regenerating on workers read the settings too; the returned
    // pointer keeps the record alive if the region's own is exchanged meanwhile.
    if (auto own = std::atomic_load(&ownSetting))
        return own;
    // A region whose owner is gone or is not a floor layer falls through to the project default.
    if (const auto floor = std::dynamic_pointer_cast<FloorLayer>(getOwner().lock()))
        if (auto floorSetting = std::atomic_load(&floor->ownSlabSettings))
            return floorSetting;
    return projectDefaultPlateSetting();
}

void Plate::setOwnSetting(const plateSetting& setting)
{
    // An existing record is overwritten in place, so whoever already holds it sees the new values.
    // A new record is filled first and becomes visible to readers only with the atomic_store at
    // the end.
    auto own = ownSetting;
    if (!own)
        own = std::make_shared<plateSetting>();
    *own = setting;
    // The hand-ring name is settled here, on the application thread, so that panels regenerating
    // on workers only read it. Records read from a file keep their name as stored.
    if (own->createHandRings && onApplicationThread())
        own->normaliseHandRingTypeName();
    std::atomic_store(&ownSetting, own);
}

void Plate::setOwnSetting(const std::shared_ptr<plateSetting>& setting)
{
    // A null pointer drops the region's own settings, so that the floor's or the project's come
    // into force again.
    if (setting)
        setOwnSetting(*setting);
    else
        std::atomic_store(&ownSetting, std::shared_ptr<plateSetting>());
}

float Plate::trussMarginPosInForce() const
{
    // For slab type 2 the stored margins are not used: this side gives 0 and the negative side
    // gives tcTrussLeftSpan.
    const auto s = effectivePlateSetting();
    return s->slabType == 2 ? 0.0f : s->trussMarginPos;
}

float Plate::trussMarginNegInForce() const
{
    const auto s = effectivePlateSetting();
    return s->slabType == 2 ? s->tcTrussLeftSpan : s->trussMarginNeg;
}

// ---- object operations ------------------------------------------------------------------------------

void Plate::clearPanels()
{
    for (subPlate* panel : panels())
        panel->setRemoved(true, true, false);
    linkGroups.clear();
    for (const auto& child : getChildren())
        if (child && child->getTypeFlag() == kReverseModelTypeFlag && !child->isRemoved())
            child->setRemoved(true, false, false);
    if (panelDimensions)
        panelDimensions->markRenderDataDirty();
    {
        // The lock covers only the emptying of the outline; the listeners are told after it is
        // released. currentLine goes to -1 because no line is left for it to index.
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        outline->currentLine = -1;
        outline->lines.clear();
    }
    outline->notifyListeners();
    markRenderDataDirty();
}

void Plate::copyFrom(BaseObject& source)
{
    auto* other = dynamic_cast<Plate*>(&source);
    // Copying a region onto itself must stop here, since clearPanels below would remove the very
    // panels that are to be copied.
    if (!other || other == this) {
        SimpleMesh::copyFrom(source);
        return;
    }
    clearPanels();
    SimpleMesh::copyFrom(source);
    if (other->ownSetting) {
        // The settings are copied by value into a record of this region, so that later edits of
        // one region do not reach the other.
        auto own = ownSetting ? ownSetting : std::make_shared<plateSetting>();
        *own = *other->ownSetting;
        ownSetting = own;
    } else {
        ownSetting.reset();
    }
    if (other->splitData)
        splitData = std::make_shared<plateSplitData>(*other->splitData);
    supportHalfWidths = other->supportHalfWidths;
    for (subPlate* from : other->panels()) {
        auto panel = std::dynamic_pointer_cast<subPlate>(makeObjectByType(subPlate::kTypeFlag));
        if (!panel)
            continue;
        addChild(panel);
        panel->copyFrom(*from);
    }
    for (const auto& child : other->getChildren())
        if (child && child->getTypeFlag() == kReverseModelTypeFlag && !child->isRemoved())
            if (auto copy = makeObjectByType(kReverseModelTypeFlag)) {
                addChild(copy);
                copy->copyFrom(*child);
            }
    // With the flag down, updatePanelDimensions leaves the copy's layout dimensions alone until a
    // later change raises it.
    splitDisplayDirty = 0;
}

bool Plate::mirror(const VORN::Plane& plane)
{
    // The base class mirrors first, because reanchorSplitData reads the orientation and position
    // that result from it.
    const bool mirrored = BaseObject::mirror(plane);
    if (mirrored)
        reanchorSplitData();
    return mirrored;
}

void Plate::markChildrenDirty()
{
    for (const auto& child : getChildren()) {
        child->needsRefresh = 1;
        child->markRenderDataDirty();
    }
    // Beyond the general refresh above, live panels are queued for a full regeneration, with their
    // dimensions made again.
    for (subPlate* panel : panels()) {
        queueObjectUpdate(*panel);
        panel->steps.dimensionsDirty = 1;
        panel->regenerateRequested = 1;
    }
    splitDisplayDirty = 1;
    markRenderDataDirty();
}

void Plate::reanchorSplitData()
{
    // Without a live reference there is nothing to take the points from, so the split data stays
    // as it was.
    const auto reference = searchResult.lock();
    if (!reference || !splitData)
        return;
    splitData->source = reference;
    splitData->toWorld = getOrientation();
    splitData->toLocal = splitData->toWorld.Inverse();
    Vector3 origin = getPosition();
    // The split origin is kept as a plan point; the region's height lives in its own position.
    origin.y = 0;
    splitData->origin = origin;
    splitData->updatePointsFromReference();
    splitData->updateDerivedLines();
}

bool Plate::mirrorGeometry()
{
    // A region split into panels mirrors each panel about the plane through the region's position,
    // square to its local Z axis; an unsplit one mirrors its own mesh.
    if (!splitIntoPanels)
        return SimpleMesh::mirrorGeometry();
    const Vector3 normal = getOrientation() * Vector3::UNIT_Z;
    const VORN::Plane plane(normal, getPosition());
    for (subPlate* panel : panels())
        panel->mirror(plane);
    splitDisplayDirty = 1;
    return true;
}

void Plate::regenerate()
{
    // Goes first because it may move the region to its height, so the dimensions are made with the
    // region already in place.
    updateRenderData();
    updatePanelDimensions();
}

void Plate::setDetailFlag(uint8_t value)
{
    // Setting the value already held must not cost the region its panels.
    if (value == splitIntoPanels)
        return;
    // splitIntoPanels is a reference to the inherited layerColours, so this writes the base
    // class's field.
    splitIntoPanels = value;
    clearPanels();
}

void Plate::setPosition(const Vector3& position, bool moveLink, bool notify)
{
    if (splitData && moveLink) {
        // The move has to be taken before the base class stores the new position. Going from x = 2
        // to x = 5 shifts the split origin by 3 in x; a change in y is not passed on.
        const Vector3 move = position - getPosition();
        splitData->origin.x += move.x;
        splitData->origin.z += move.z;
    }
    BaseObject::setPosition(position, moveLink, notify);
}

void Plate::applyThickness(bool moveRegion, bool updatePanels)
{
    if (!moveRegion && !updatePanels)
        return;
    const auto s = effectivePlateSetting();
    Vector3 position = getPosition();
    // The region lies below its floor's zero level by the panel and topping thicknesses: 0.06 and
    // 0.07 give y = -0.13. moveLink is false in the call below, so the split origin stays put.
    position.y = -(s->panelThickness + s->toppingThickness);
    setPosition(position, false, false);
    if (!updatePanels)
        return;
    for (subPlate* panel : panels()) {
        panel->setThickness(s->panelThickness);
        panel->markRenderDataDirty();
        // Slab type 2 also needs its spacer pads and bar heights worked out again for the new
        // thickness.
        if (s->slabType == 2)
            panel->steps.spacerPadsDirty = panel->steps.barHeightsDirty = 1;
        panel->markRenderDataDirty();
    }
}

// ---- record ---------------------------------------------------------------------------------------------

void Plate::save(ArchiveWriter& w) const
{
    SimpleMesh::save(w);
    // An unattached region (made headless, on a floor not shown yet, in a task or in an undo
    // state) is saved like any other. One that has not made its split data yet (drawn by hand and
    // not shown, or holding panels it did not split itself) is written with the split data its
    // reference would give it, or with its own frame: its record must never lose what it holds.
    std::shared_ptr<const plateSplitData> data = splitData;
    if (!data)
        data = standInSplitData();
    if (!data) {
        // A zero says that there is nothing to keep; load removes the region when it meets it.
        w.writeVarint(0);
        return;
    }
    const plateSplitData& d = *data;
    w.writeVarint(1);
    const auto own = std::atomic_load(&ownSetting);
    w.writeVarint(own ? 1 : 0);
    if (own)
        own->save(w);
    const auto reference = d.source.lock();
    // The reference is stored by its runtime id, or 0 when it no longer exists.
    w.writeVarint(reference ? int64_t(reference->runtimeId) : 0);
    w.writeFloat(d.extentX);
    w.writeFloat(d.extentZ);
    // Three zeros follow the origin; load reads them as values[5] to values[7], and they must stay
    // to keep the quaternions after them in place.
    for (float f : {d.origin.x, d.origin.y, d.origin.z, 0.0f, 0.0f, 0.0f})
        w.writeFloat(f);
    w.writeQuaternion(d.toLocal);
    w.writeQuaternion(d.toWorld);
    w.writeVarint(int64_t(d.localOutline.size()));
    for (const Vector3& p : d.localOutline)
        for (float f : {p.x, p.y, p.z})
            w.writeFloat(f);
    w.writeVarint(int64_t(d.panelGroups.size()));
    for (const PanelGroup& g : d.panelGroups) {
        w.writeVarint(g.count);
        w.writeFloat(g.width);
        w.writeFloat(g.length);
        w.writeFloat(g.joint);
    }
    for (float f : supportHalfWidths)
        w.writeFloat(f);
    // The live panels are gathered once, so that the count written agrees with the records that
    // follow it.
    const std::vector<subPlate*> live = panels();
    w.writeVarint(int64_t(live.size()));
    for (const subPlate* panel : live) {
        w.writeString("[sp]");
        panel->save(w);
    }
    std::vector<const BaseObject*> reverse;
    for (const auto& child : getChildren())
        if (child && child->getTypeFlag() == kReverseModelTypeFlag && !child->isRemoved())
            reverse.push_back(child.get());
    w.writeVarint(int64_t(reverse.size()));
    for (const BaseObject* child : reverse) {
        w.writeString("[pvr]");
        child->save(w);
    }
    w.writeVarint(splitIncomplete);
}

std::shared_ptr<const plateSplitData> Plate::standInSplitData() const
{
    // A live reference takes precedence over the region's own frame.
    if (const auto reference = searchResult.lock())
        return std::make_shared<plateSplitData>(reference);
    // Only live panels and reverse models count as content. With neither, the result is null and
    // save writes the region as empty.
    bool holds = false;
    for (const auto& child : getChildren())
        if (child && !child->isRemoved() &&
            (child->getTypeFlag() == subPlate::kTypeFlag || child->getTypeFlag() == kReverseModelTypeFlag))
            holds = true;
    if (!holds)
        return nullptr;
    auto made = std::make_shared<plateSplitData>();
    made->toWorld = getOrientation();
    made->toLocal = made->toWorld.Inverse();
    made->origin = getPosition();
    made->origin.y = 0;
    return made;
}

namespace {

// A finite float or the archive's error; false when the value cannot be read.
bool readFinite(Loader& l, float& out)
{
    if (!l.readFloat(out))
        return false;
    // Two failures are kept apart: a value that is missing gives false, while an infinity or NaN
    // means a damaged record and throws.
    if (!std::isfinite(out))
        throw LoaderError();
    return true;
}

}  // namespace

bool Plate::load(Loader& l, int32_t v)
{
    // Records before version 190 hold only the base object's part, without the mesh.
    if (v < 190) {
        BaseObject::load(l, v);
    } else if (!SimpleMesh::load(l, v)) {
        return false;
    }
    int32_t present = 0;
    if (!l.readInt(present)) {
        setRemoved(true, true, false);
        return false;
    }
    // An empty region is a complete record, so this succeeds although the region is removed,
    // unlike the unreadable flag above.
    if (present == 0) {
        setRemoved(true, true, false);
        return true;
    }
    int32_t hasSetting = 0;
    if (!l.readInt(hasSetting))
        return false;
    if (hasSetting != 0) {
        auto own = ownSetting ? ownSetting : std::make_shared<plateSetting>();
        if (!own->load(l, v))
            return false;
        ownSetting = own;
    }
    int32_t referenceId = 0;
    if (!l.readInt(referenceId))
        return false;
    if (!splitData)
        splitData = std::make_shared<plateSplitData>();
    plateSplitData& d = *splitData;
    // Loading can run on a region that already has split data, as in setStateText; without the
    // clearing, the points and groups read would be added to the old ones.
    d.localOutline.clear();
    d.panelGroups.clear();
    // The sixteen floats are the two extents, the origin (2 to 4), three unused places (5 to 7),
    // toLocal (8 to 11) and toWorld (12 to 15).
    float values[16];
    for (float& f : values)
        if (!readFinite(l, f))
            return false;
    d.extentX = values[0];
    d.extentZ = values[1];
    d.origin = Vector3(values[2], values[3], values[4]);
    // The archive order is x, y, z, w but the constructor takes w first, hence index 11 before 8,
    // 9 and 10.
    d.toLocal = Quaternion(values[11], values[8], values[9], values[10]);
    d.toWorld = Quaternion(values[15], values[12], values[13], values[14]);
    int64_t count = 0;
    // At least three bytes per point must remain, so 1000 points need 3000. A damaged count is
    // thus refused before reserve asks for memory.
    if (!l.readVarint(count) || count < 0 || uint64_t(count) * 3 > l.bytesLeft())
        return false;
    d.localOutline.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        float x, y, z;
        if (!readFinite(l, x) || !readFinite(l, y) || !readFinite(l, z))
            return false;
        d.localOutline.emplace_back(x, y, z);
    }
    if (!l.readVarint(count) || count < 0 || uint64_t(count) * 4 > l.bytesLeft())
        return false;
    for (int64_t i = 0; i < count; ++i) {
        PanelGroup g;
        if (!l.readInt(g.count) || !readFinite(l, g.width) || !readFinite(l, g.length) || !readFinite(l, g.joint))
            return false;
        // Both sizes are bounded by magnitude before the size key is made from the group; a larger
        // one means a damaged record.
        if (!(std::fabs(g.width) <= PanelGroup::kMaxSize) || !(std::fabs(g.length) <= PanelGroup::kMaxSize))
            throw LoaderError();
        g.planned = true;
        g.updateSizeKey();
        d.panelGroups.push_back(g);
    }
    // Up to version 226 the stored plan origin is replaced by the region's position; the stored y
    // is kept.
    if (v <= 226) {
        const Vector3 here = getPosition();
        d.origin.x = here.x;
        d.origin.z = here.z;
    }
    // Records up to version 146 have no support widths, so the region keeps those it has.
    if (v > 146)
        for (float& f : supportHalfWidths) {
            l.readFloatOrThrow(f);
            if (!std::isfinite(f))
                throw LoaderError();
        }
    int32_t panelCount = 0;
    l.readCountOrThrow(panelCount, 1);
    for (int32_t i = 0; i < panelCount; ++i) {
        // From version 236 a tag precedes each panel. It is read to get past it; the order of the
        // record decides what follows.
        if (v >= 236) {
            std::string tag;
            l.readStringOrThrow(tag);
        }
        auto panel = std::dynamic_pointer_cast<subPlate>(makeObjectByType(subPlate::kTypeFlag));
        if (!panel)
            throw LoaderError();
        // The panel joins the region before it is read, so a record that ends early leaves the
        // panels read so far as children.
        addChild(panel);
        if (!panel->load(l, v))
            return false;
    }
    if (v > 388) {
        int32_t reverseCount = 0;
        l.readCountOrThrow(reverseCount, 1);
        for (int32_t i = 0; i < reverseCount; ++i) {
            std::string tag;
            l.readStringOrThrow(tag);
            auto child = makeObjectByType(kReverseModelTypeFlag);
            if (!child)
                throw LoaderError();
            addChild(child);
            if (!child->load(l, v))
                return false;
        }
    }
    // Must stay last, matching the end of save; older records leave the value unchanged.
    if (v >= 478)
        l.readIntOrThrow(splitIncomplete);
    return true;
}

std::string Plate::stateText() const
{
    ArchiveWriter w;
    // setStateText takes this leading value off as a flag before it calls load.
    w.writeVarint(0);
    save(w);
    return w.takeBytes();
}

void Plate::applySplitData()
{
    if (splitData)
        relayout(splitData);
}

void Plate::updateSplitFrame()
{
    if (!splitData)
        return;
    // Works from the world transform and needs no reference, unlike reanchorSplitData.
    VORN::Vector3 position, scale;
    VORN::Quaternion orientation;
    worldTransform(position, orientation, scale);
    splitData->toWorld = orientation;
    splitData->toLocal = orientation.Inverse();
    splitData->origin = position;
    // Comes last because the local outline is computed from the frame just stored.
    splitData->updateLocalOutline();
}

void Plate::setStateText(const std::string& text)
{
    clearPanels();
    // Taken after the clearing and before the load, so that children missing from this list are
    // exactly those the load added.
    const std::vector<std::shared_ptr<BaseObject>> earlier = getChildren();
    Loader l(text);
    bool flag = false;
    l.readBool(flag);
    try {
        load(l, kStateVersion);
    } catch (const LoaderError&) {
        // A broken state leaves what was read; the caller's undo record holds the rest.
    }
    // The panels come back as new objects; they take the ids they were saved with, so that the
    // region saves as it did when the state was taken (the objects that had them stay removed).
    const auto adoptIds = [](const auto& self, BaseObject& object) -> void {
        // An object with file id 0 has no saved id to take and keeps its runtime id. The lambda
        // receives itself as an argument because it has no name to call itself by.
        if (object.fileId != 0)
            object.runtimeId = object.fileId;
        for (const auto& child : object.getChildren())
            if (child)
                self(self, *child);
    };
    // Earlier children are passed over, since giving them ids again could clash with the new
    // objects.
    for (const auto& child : getChildren())
        if (child && std::find(earlier.begin(), earlier.end(), child) == earlier.end())
            adoptIds(adoptIds, *child);
    splitDisplayDirty = 1;
    markRenderDataDirty();
    for (const auto& child : getChildren())
        if (child)
            child->markRenderDataDirty();
}

// ---- layout -------------------------------------------------------------------------------------------------
// See PlateLayout.cpp.

}  // namespace zel
