/*
 * Keeps one stair flight: its offsets, its settings record, its reinforcement groups by slot, and
 * their copying, archiving and mirroring. A flight whose settingLink is 0 uses its own record;
 * another value makes it look up the record of a flight with the same flightIndex, so one edit can
 * concern several flights. Setters here build no bars: they store the value and raise dirty flags
 * for a later rebuild. Copying and loading restore finished bars instead, and therefore clear
 * those flags, except for older archives. Save and load must keep the same field order.
 */
#include "stair/subStairStair.h"

#include <algorithm>
#include <cmath>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MoveableMesh.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "render/DynamicRenderable.h"
#include "render/SceneNodePool.h"
#include "render/overlay/TextBatch.h"
#include "stair/Stair.h"
#include "stair/StairMirror.h"
#include "stair/subStairSetting.h"
#include "stair/subStariPlatform.h"
#include "vorn/core/SceneManager.h"

namespace zel {

namespace {

// Tolerance for edited lengths: 0.1 and 0.10005 count as equal, 0.1 and 0.1002 do not.
bool offsetsNear(float a, float b) { return std::abs(a - b) <= 1e-4f; }

// Group colours (of 255), in slot order.
constexpr float kGroupColours[subStairStair::kGroupCount][3] = {
    {248, 248, 33}, {172, 64, 167}, {245, 90, 79},  {196, 72, 63}, {87, 183, 81},
    {156, 165, 161}, {255, 129, 71}, {166, 76, 91}, {83, 38, 46},  {166, 76, 91}};

// Adds up the vertices of every line in the shape, so a point stored in two lines counts twice:
// two lines of two points give 4.
size_t pointCount(const RebarData& bar)
{
    size_t n = 0;
    for (const SingleLine& line : bar.shape.lines)
        n += line.vertices.size();
    return n;
}

}  // namespace

subStairStair::subStairStair() : ownSetting(std::make_shared<subStairSetting>())
{
    subKind = 1;
    // A raw back pointer, so every path that drops or replaces the record has to clear it while it
    // still names this flight.
    ownSetting->owner = this;
    labels = TextBatch::create();
    labels->setLayerIndex(14);
}

subStairStair::~subStairStair()
{
    // The extra renderables go the way of the base's: at once on the application thread, else
    // with the next refresh pass there.
    std::vector<VORN::MovableObject*> movables;
    for (auto& pair : extraRenderables)
        for (DynamicRenderable*& r : pair) {
            if (r)
                movables.push_back(r);
            // Cleared while collecting, so no member still names a renderable that is about to be
            // destroyed or handed to the deferred release.
            r = nullptr;
        }
    if (!movables.empty()) {
        if (onApplicationThread()) {
            for (VORN::MovableObject* m : movables)
                if (VORN::SceneManager* manager = m->_getManager())
                    manager->destroyMovableObject(m);
        } else {
            deferSceneRelease(nullptr, std::move(movables));
        }
    }
    // A shared record must not keep pointing at a flight that is gone.
    if (ownSetting && ownSetting->owner == this)
        ownSetting->owner = nullptr;
}

// Drops the pointers without destroying anything. The destructor then finds no extra renderables
// to release, which matters once the scene has already disposed of them.
void subStairStair::forgetSceneObjects()
{
    for (auto& pair : extraRenderables)
        pair.fill(nullptr);
    subStairBase::forgetSceneObjects();
}

// ---- Settings ------------------------------------------------------------------------------------

std::shared_ptr<subStairSetting> subStairStair::getActiveSetting() const
{
    // The link is resolved anew on each call, not cached. A linked flight takes the first other
    // flight with the same flightIndex and link 0; without a stair or such a flight it falls back
    // on the record it holds. The result is the shared object itself, so writing to it changes it
    // for all its users.
    if (settingLink == 0)
        return ownSetting;
    if (const std::shared_ptr<Stair> stair = getStair())
        for (subStairStair* f : stair->collectFlights(false))
            if (f != this && f->flightIndex == flightIndex && f->settingLink == 0)
                return f->ownSetting;
    return ownSetting;
}

// Passing 0 always starts a new default record, even if the link was 0 before, so earlier values
// are not carried over. Another value adopts the record of the matching unlinked flight, or keeps
// the present one if none is found. No dirty flag is raised here.
void subStairStair::setSettingLink(int32_t link)
{
    settingLink = link;
    if (link == 0) {
        if (ownSetting && ownSetting->owner == this)
            ownSetting->owner = nullptr;
        ownSetting = std::make_shared<subStairSetting>();
        ownSetting->owner = this;
        return;
    }
    if (const std::shared_ptr<Stair> stair = getStair())
        for (subStairStair* f : stair->collectFlights(false))
            if (f != this && f->flightIndex == flightIndex && f->settingLink == 0) {
                // The adopted record keeps its own owner; only a record that still names this
                // flight is released.
                if (ownSetting && ownSetting != f->ownSetting && ownSetting->owner == this)
                    ownSetting->owner = nullptr;
                ownSetting = f->ownSetting;
                return;
            }
}

void subStairStair::setActiveSetting(const subStairSetting& value)
{
    // The six comparisons must run before the assignment below, since it overwrites the old values
    // they need.
    const std::shared_ptr<subStairSetting> current = getActiveSetting();
    const bool d1 = !current->sameGeometry(value), d2 = !current->sameLandingBars(value),
               d3 = !current->sameFlightBars(value), d4 = !current->sameKeyHoleBars(value),
               d5 = !current->sameEdgeBars(value), d6 = !current->sameLifting(value);
    // Assigning the record copies its owner field too. Without saving and restoring it, the record
    // would name whichever flight the incoming value came from.
    subStairStair* keeper = current->owner;
    *current = value;
    current->owner = keeper;
    // Flights are picked by flightIndex alone, whatever their link. Without a stair only this
    // flight is marked.
    std::vector<subStairStair*> pieces;
    const std::shared_ptr<Stair> stair = getStair();
    if (stair) {
        for (subStairStair* f : stair->collectFlights(false))
            if (f->flightIndex == flightIndex)
                pieces.push_back(f);
    } else {
        pieces.push_back(this);
    }
    // A geometry change invalidates mesh, bars and label together, so the finer choice below is
    // skipped.
    if (d1) {
        if (stair)
            stair->markRenderDataDirty();
        for (subStairStair* f : pieces) {
            f->markRenderDataDirty();
            f->markAllBarsForRebuild();
            f->labelDirty = 1;
        }
        return;
    }
    // Bar groups depend on more than their own settings. A landing bar change (d2) marks end
    // block, flight, key hole and edge bars; a lifting change alone (d6) marks just the lift point
    // bars. The label is marked even when nothing differs.
    for (subStairStair* f : pieces) {
        if (d2)
            f->endBlockBarsDirty = 1;
        if (d2 || d3)
            f->flightBarsDirty = 1;
        if (d2 || d4)
            f->keyHoleBarsDirty = 1;
        if (d2 || d3 || d5)
            f->edgeBarsDirty = 1;
        if (d3 || d6)
            f->liftPointBarsDirty = 1;
        f->labelDirty = 1;
    }
}

// ---- Editable values --------------------------------------------------------------------------------

void subStairStair::setFiveFlags(uint8_t value)
{
    endBlockBarsDirty = flightBarsDirty = keyHoleBarsDirty = edgeBarsDirty = liftPointBarsDirty = value;
}

void subStairStair::markAllBarsForRebuild()
{
    setFiveFlags(1);
}

// Returns true when the value is already in place and false when it was changed, the reverse of
// the setters in the settings record.
bool subStairStair::setStepShift(float value)
{
    if (offsetsNear(value, stepShift))
        return true;
    stepShift = value;
    markAllBarsForRebuild();
    markRenderDataDirty();
    return false;
}

void subStairStair::setSupportLengthA(float value)
{
    if (offsetsNear(value, bottomEndOffset))
        return;
    bottomEndOffset = value;
    markAllBarsForRebuild();
    markRenderDataDirty();
    // The landings' render data is marked along with the flight's, so a changed end offset reaches
    // them too.
    if (const std::shared_ptr<Stair> stair = getStair())
        for (subStairBase* landing : stair->collectPlatforms(false))
            landing->markRenderDataDirty();
}

void subStairStair::setSupportLengthB(float value)
{
    if (offsetsNear(value, topEndOffset))
        return;
    topEndOffset = value;
    markAllBarsForRebuild();
    markRenderDataDirty();
    if (const std::shared_ptr<Stair> stair = getStair())
        for (subStairBase* landing : stair->collectPlatforms(false))
            landing->markRenderDataDirty();
}

void subStairStair::setSideExtensionFlags(int32_t value)
{
    // Compared exactly, as these are bit flags and not a length.
    if (value == sideExtensionFlags)
        return;
    sideExtensionFlags = value;
    markAllBarsForRebuild();
    markRenderDataDirty();
}

float subStairStair::flightWidth() const
{
    return pieceWidth();
}

// ---- Groups ---------------------------------------------------------------------------------------

RebarBatch* subStairStair::ensureGroup(int slot)
{
    // Creates the group on first use and returns the same one afterwards; a slot out of range
    // gives null.
    if (slot < 0 || slot >= kGroupCount)
        return nullptr;
    std::shared_ptr<RebarBatch>& g = groups[size_t(slot)];
    if (g)
        return g.get();
    std::shared_ptr<BaseObject> made = makeObjectByType(RebarBatch::kTypeFlag);
    // If the factory's object is not a RebarBatch, the cast gives null and a plain batch is made
    // instead.
    g = std::dynamic_pointer_cast<RebarBatch>(made);
    if (!g)
        g = makeObject<RebarBatch>();
    addChild(g);
    const float* c = kGroupColours[slot];
    const Colour3 colour{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f};
    g->setSecondCustomColour(colour);
    // The main colour is the second one darkened to 70 percent: 248 of 255 is about 0.973, which
    // becomes 0.681.
    g->setCustomColour({colour[0] * 0.7f, colour[1] * 0.7f, colour[2] * 0.7f});
    g->addColourFlags(1, true);
    g->setLayerIndex(7);
    if (slot != LS && slot != LSS) {
        // Keeps the top two bits, clears the rest and sets bit 26, so 0xC0000001 becomes
        // 0xC4000000. LS and LSS keep the mask they were created with.
        g->queryMask = (g->queryMask & 0xC0000000u) | 0x04000000u;
        g->updateQueryFlags(false);
    }
    g->markRenderDataDirty();
    return g.get();
}

// Archives before 274 have no FTLT group. Bars with fewer than three points move there from FTL,
// and FTLT is created only if there is something to move.
void subStairStair::splitOldFlightBars()
{
    RebarBatch* bottom = group(FTL);
    if (!bottom)
        return;
    std::vector<std::shared_ptr<RebarData>> moving;
    for (const auto& bar : bottom->copyRebarList(true))
        if (pointCount(*bar) < 3)
            moving.push_back(bar);
    if (moving.empty())
        return;
    RebarBatch* top = ensureGroup(FTLT);
    for (const auto& bar : moving) {
        bottom->removeRebar(bar.get());
        // The removed mark has to be cleared before the bar joins its new group, or it would
        // arrive there as a deleted one. The list holds shared pointers, so the bar outlives its
        // removal.
        bar->assignRemoved(false);
        top->addExistingRebar(bar);
    }
}

// ---- Object slots ---------------------------------------------------------------------------------

std::vector<float> subStairStair::getLiftingCapacities()
{
    // Gives one entry per ring in LS, all with the same item's capacity: four rings yield four
    // equal numbers. LSS is not counted.
    const RebarBatch* rings = group(LS);
    if (!rings)
        return {};
    const size_t count = rings->copyRingRebarList().size();
    if (count == 0)
        return {};
    // The named item, else the first anchor of the library, else the stock "DD_1"; a query
    // never adds records to the library.
    std::shared_ptr<RingRebarProperty> item;
    if (const std::shared_ptr<subStairSetting> setting = getActiveSetting())
        item = getRingRebarProperty(setting->mRingTypeName);
    if (!item)
        for (const auto& record : getPropertyLibrary(kPropertyRingRebar).snapshot())
            if (auto ring = std::dynamic_pointer_cast<RingRebarProperty>(record); ring && ring->type == 3) {
                item = ring;
                break;
            }
    if (!item)
        item = getRingRebarProperty("DD_1");
    if (!item)
        return {};
    return std::vector<float>(count, item->liftingCapacity());
}

float subStairStair::getWeight()
{
    // Used when there is no object manager: a volume of 0.8 then weighs 2000, without bars.
    float density = 2500.0f;
    bool withBars = false;
    if (ObjectManager* m = ObjectManager::getSingletonPtr()) {
        density = m->concreteDensity;
        withBars = m->includeBarWeight != 0;
    }
    float weight = getVolume() * density;
    // Depends on the order of the slot constants: whatever lies from TPL to LP is weighed, so
    // moving a slot changes the result.
    if (withBars)
        for (int slot = TPL; slot <= LP; ++slot)
            if (RebarBatch* g = group(slot))
                weight += g->totalRebarWeight();
    return weight;
}

void subStairStair::copyFrom(BaseObject& source)
{
    BaseObject::copyFrom(source);
    // A source of another type passes on just the base values.
    auto* f = dynamic_cast<subStairStair*>(&source);
    if (!f)
        return;
    bottomOffsetShaft = f->bottomOffsetShaft;
    bottomOffsetEdge = f->bottomOffsetEdge;
    topOffsetShaft = f->topOffsetShaft;
    topOffsetEdge = f->topOffsetEdge;
    stepShift = f->stepShift;
    bottomEndOffset = f->bottomEndOffset;
    topEndOffset = f->topEndOffset;
    sideExtensionFlags = f->sideExtensionFlags;
    flightIndex = f->flightIndex;
    for (int slot = 0; slot < kGroupCount; ++slot) {
        RebarBatch* from = f->group(slot);
        // A missing edge bar group is not created for the copy, while the other slots get an empty
        // group.
        if (!from && slot == ER)
            continue;
        RebarBatch* to = ensureGroup(slot);
        if (slot == LS || slot == LSS)
            to->setOptionBits5(false);
        if (from)
            to->copyFrom(*from);
    }
    number = -1;
    // The bars were copied finished, so none is due for a rebuild.
    setFiveFlags(0);
    settingLink = f->settingLink;
    if (settingLink == 0) {
        if (ownSetting && ownSetting->owner == this)
            ownSetting->owner = nullptr;
        // A deep copy, so later edits to either flight leave the other alone. It brings the
        // source's owner along, which the next line replaces.
        ownSetting = std::make_shared<subStairSetting>(*f->getActiveSetting());
        ownSetting->owner = this;
    }
    labelDirty = 1;
}

void subStairStair::save(ArchiveWriter& w) const
{
    subStairBase::save(w);
    w.writeFloat(stepShift);
    w.writeFloat(bottomEndOffset);
    w.writeFloat(topEndOffset);
    w.writeInt(sideExtensionFlags);
    for (int slot = 0; slot < kGroupCount; ++slot) {
        w.writeString(kGroupTags[size_t(slot)]);
        if (const RebarBatch* g = group(slot)) {
            w.writeInt(1);
            g->save(w);
        } else {
            w.writeInt(0);
        }
    }
    w.writeInt(settingLink);
    // A linked flight stores only its link; the values are written by the flight that holds them.
    if (settingLink == 0)
        (ownSetting ? *ownSetting : subStairSetting()).save(w);
}

bool subStairStair::load(Loader& l, int32_t version)
{
    bool result = true;
    // Three layouts: before 278 the base object and flightIndex, with four offsets in 277 only;
    // 278 to 298 stepShift, then flightIndex; from 299 the two end offsets in place of
    // flightIndex. Each read consumes data, so a wrong branch shifts everything after it.
    if (version < 278) {
        result = BaseObject::load(l, version);
        l.readIntOrThrow(flightIndex);
        if (version == 277) {
            l.readFloatOrThrow(bottomOffsetShaft);
            l.readFloatOrThrow(bottomOffsetEdge);
            l.readFloatOrThrow(topOffsetShaft);
            l.readFloatOrThrow(topOffsetEdge);
        }
    } else {
        result = subStairBase::load(l, version);
        l.readFloatOrThrow(stepShift);
        if (version >= 299) {
            l.readFloatOrThrow(bottomEndOffset);
            l.readFloatOrThrow(topEndOffset);
        } else {
            l.readIntOrThrow(flightIndex);
        }
    }
    if (version >= 302)
        l.readIntOrThrow(sideExtensionFlags);
    bool edgeGroupStored = false;
    for (int slot = 0; slot < kGroupCount; ++slot) {
        // These groups did not exist yet in such archives, so not even a tag may be read for them.
        if ((slot == FTLT && version < 274) || (slot == LSS && version < 272))
            continue;
        std::string tag;
        l.readStringOrThrow(tag);
        if (tag != kGroupTags[size_t(slot)])
            continue;
        int32_t present = 0;
        l.readIntOrThrow(present);
        if (present != 1)
            continue;
        ensureGroup(slot)->load(l, version);
        edgeGroupStored |= slot == ER;
    }
    if (version < 274)
        splitOldFlightBars();
    if (version <= 287)
        if (RebarBatch* hoops = group(FTH))
            for (const auto& bar : hoops->copyRebarList(true))
                if (auto* hoop = dynamic_cast<RebarData_Hooping*>(bar.get()); hoop && hoop->hoopType != 7) {
                    hoop->hoopType = 7;
                    hoop->rebuildPending = true;
                }
    if (version >= 405) {
        l.readIntOrThrow(settingLink);
        if (settingLink == 0) {
            if (ownSetting && ownSetting->owner == this)
                ownSetting->owner = nullptr;
            // Starts from defaults because loading leaves entries newer than the archive
            // untouched; reusing the old record would mix in its values.
            ownSetting = std::make_shared<subStairSetting>();
            ownSetting->owner = this;
            ownSetting->load(l, version);
        }
    }
    // The edge-bar switch is not part of the record: a stored edge group without a live bar
    // means the bars were switched off.
    if (edgeGroupStored && settingLink == 0 && ownSetting && group(ER)->copyRebarList(true).empty())
        ownSetting->mCreateEdgeRebar = false;
    markRenderDataDirty();
    setFiveFlags(1);
    // Bars from 304 on are kept as stored. Version 300 rebuilds all five sets, 320 only the lift
    // point bars, 355 none.
    if (version >= 304)
        setFiveFlags(0);
    if (version < 355)
        liftPointBarsDirty = 1;
    return result;
}

void subStairStair::mirrorAcrossWidth()
{
    if (!meshData)
        return;
    if (const stairSetting* s = getStairSetting()) {
        VORN::Vector3 p = getPosition();
        // With a width of 2.5, z 0.3 becomes 2.2; mirroring again brings it back.
        p.z = s->width - p.z;
        setPositionPlain(p);
    }
    for (const std::shared_ptr<MoveableMesh>& mesh : {meshData, detailMesh, stepHoleMesh})
        mirrorMeshZ(mesh.get());
    markRenderDataDirty();
    // The bars are mirrored in place like the meshes, and the bar flags stay as they are, so no
    // rebuild is requested.
    for (int slot : {TPH, TPL, FTL, FTLT, FTH, KH, ER, LP, LS, LSS})
        mirrorRebarBatchZ(group(slot));
    labelDirty = 1;
}

}  // namespace zel
