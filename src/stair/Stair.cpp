/*
 * Builds a stair's flights and landings from its setting and keeps them in step when the setting,
 * the flip or the edge holes change. A change marks dirtyFlags[2], and regenerateFromSetting,
 * called directly or through the update slots, does nothing unless that mark is set. It reuses
 * existing children through pools, places them flight by flight, and marks the surplus as removed.
 * Lighter edits skip the rebuild and only mirror flights or mark bars and render data. Deleting
 * one piece of a flight takes its sister pieces along under one undo step.
 */
#include "stair/Stair.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "foundation/LogBase.h"
#include "model/CreateUndo2.h"
#include "model/ObjectFactory.h"
#include "model/UndoStack.h"
#include "stair/StairReusePools.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

namespace {

const Quaternion kHalfTurn(0, 0, 1, 0);  // w, x, y, z: pi about Y

bool ownRemovedBit(const BaseObject& o) { return (o.stateFlags & BaseObject::kRemoved) != 0; }

// Gathers the children of one kind that are not removed, walking from the last child to the first.
// Unsorted results therefore come in reverse child order, and the stable sort keeps that order
// among pieces sharing a flightIndex. The pointers do not own the parts.
template <class T>
std::vector<T*> collectKind(const Stair& stair, int kind, bool sorted)
{
    const std::vector<std::shared_ptr<BaseObject>> children = stair.getChildren();
    std::vector<T*> out;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        BaseObject* c = it->get();
        if (!c || ownRemovedBit(*c) || c->getTypeFlag() != Stair::kPartTypeFlag || c->getKindParameter() != kind)
            continue;
        if (T* part = dynamic_cast<T*>(c))
            out.push_back(part);
    }
    if (sorted)
        std::stable_sort(out.begin(), out.end(), [](const T* a, const T* b) { return a->flightIndex < b->flightIndex; });
    return out;
}

}  // namespace

// The setting gets a pointer back to its stair, which applySetting has to set again after each
// assignment.
Stair::Stair() : setting(this) {}

Stair::~Stair() = default;

const uint32_t& Stair::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

// ---- Collectors and parts ------------------------------------------------------------------------

std::vector<subStariPlatform*> Stair::collectPlatforms(bool sorted) const
{
    return collectKind<subStariPlatform>(*this, 0, sorted);
}

std::vector<subStairStair*> Stair::collectFlights(bool sorted) const
{
    return collectKind<subStairStair>(*this, 1, sorted);
}

// Kind 0 makes a landing, kind 1 a flight; any other kind returns null and adds no child. A new
// landing has zero size until regenerateFromSetting gives it one.
std::shared_ptr<subStairBase> Stair::createPart(int kind)
{
    std::shared_ptr<subStairBase> part;
    if (kind == 0) {
        auto landing = makeObject<subStariPlatform>();
        landing->platformSize = Vector3::ZERO;
        part = landing;
    } else if (kind == 1) {
        part = makeObject<subStairStair>();
    } else {
        return nullptr;
    }
    addChild(part);
    return part;
}

// True when a flight uses the name for either of its two ring types; flights without an active
// setting are passed over.
bool Stair::usesRingType(const std::string& name) const
{
    for (subStairStair* f : collectFlights(false))
        if (const std::shared_ptr<subStairSetting> s = f->getActiveSetting())
            if (s->mRingTypeName == name || s->mSideRingTypeName == name)
                return true;
    return false;
}

void Stair::refreshRingTypeUsers(const std::string& name)
{
    for (subStairStair* f : collectFlights(false))
        if (const std::shared_ptr<subStairSetting> s = f->getActiveSetting())
            if (s->mRingTypeName == name || s->mSideRingTypeName == name) {
                // Only the lifting bars depend on the ring type here, so the flight's other bars
                // are not marked.
                f->liftPointBarsDirty = 1;
                f->needsRefresh = 1;
            }
}

// ---- Reuse pools -----------------------------------------------------------------------------------

void Stair::fillPools(StairReusePools& pools)
{
    // Children go in from last to first and the take calls remove from the back, so parts are
    // reused in child order.
    std::vector<std::shared_ptr<BaseObject>> all = getChildren();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const std::shared_ptr<BaseObject>& c = *it;
        if (!c || c->getTypeFlag() != kPartTypeFlag)
            continue;
        if (auto landing = std::dynamic_pointer_cast<subStariPlatform>(c)) {
            // Removed parts are brought back as well, which lets a stair that shrank and grows
            // again reuse its old parts. Those not taken must be removed again by drainPools.
            landing->setRemoved(false, false, false);
            pools.landings.push_back(landing);
        } else if (auto flight = std::dynamic_pointer_cast<subStairStair>(c)) {
            flight->setRemoved(false, false, false);
            pools.flights.push_back(flight);
            // Copied before the rebuild renumbers the flights, because the object reused for a
            // flight may earlier have belonged to another one.
            pools.params.push_back({flight->number, flight->sideExtensionFlags, flight->topEndOffset,
                                    flight->bottomEndOffset, flight->stepShift, flight->flightIndex});
        }
    }
}

std::shared_ptr<subStariPlatform> StairReusePools::takeLanding(Stair& stair)
{
    if (!landings.empty()) {
        std::shared_ptr<subStariPlatform> l = landings.back();
        landings.pop_back();
        return l;
    }
    // The cast holds because createPart(0) returns a landing; takeFlight relies on kind 1 in the
    // same way.
    return std::static_pointer_cast<subStariPlatform>(stair.createPart(0));
}

std::shared_ptr<subStairStair> StairReusePools::takeFlight(Stair& stair, int32_t index)
{
    std::shared_ptr<subStairStair> f;
    if (!flights.empty()) {
        f = flights.back();
        flights.pop_back();
    } else {
        f = std::static_pointer_cast<subStairStair>(stair.createPart(1));
    }
    // Saved values are found by flight index, not by object, and the entry stays in the list, so
    // all pieces of a flight receive the same ones. A flight with no entry keeps what the object
    // holds.
    auto saved = std::find_if(params.begin(), params.end(), [&](const SavedFlight& p) { return p.index == index; });
    if (saved != params.end()) {
        f->setStepShift(saved->stepShift);
        f->setSupportLengthA(saved->bottomEndOffset);
        f->setSupportLengthB(saved->topEndOffset);
        f->setSideExtensionFlags(saved->sideExtensionFlags);
        if (f->number != saved->number) {
            f->number = saved->number;
            f->markAllBarsForRebuild();
            f->markRenderDataDirty();
        }
    }
    return f;
}

// Surplus parts stay children of the stair and are only marked removed, ready for the next
// fillPools.
void Stair::drainPools(StairReusePools& pools)
{
    for (const auto& l : pools.landings)
        l->setRemoved(true, false, false);
    for (const auto& f : pools.flights)
        f->setRemoved(true, false, false);
    pools.landings.clear();
    pools.flights.clear();
    pools.params.clear();
}

// ---- Regeneration ---------------------------------------------------------------------------------

void Stair::regenerateFromSetting()
{
    if (!dirtyFlags[2])
        return;
    const stairSetting& s = setting;
    const float G = s.stairGapZ, Wd = s.width, S = s.shaftWidth, F = s.shaftOffset;
    const int n = s.cutFlightNum;
    const float g = s.cutFlightSpan;
    // Width on one side of the shaft less the wall gap. The shaft offset widens the even flights
    // and narrows the odd ones, and each side is cut into n pieces with n - 1 gaps. With width
    // 2.6, shaft 0.1, gap 0.02, offset 0.05, n = 2 and span 0.02, half is 1.23, pa is (1.28 -
    // 0.02) / 2 = 0.63 and pb is (1.18 - 0.02) / 2 = 0.58.
    const float half = (Wd - S) / 2 - G;
    const float pa = n > 0 ? (half + F - float(n - 1) * g) / float(n) : 0.0f;
    const float pb = n > 0 ? (half - F - float(n - 1) * g) / float(n) : 0.0f;
    const float clear = Wd - 2 * G;
    // A setting without room for a flight would spread infinities through every part.
    if (n < 1 || !(std::abs(clear) > 1e-6f) || !(std::abs(pa) > 1e-6f) || !(std::abs(pb) > 1e-6f)) {
        // Cleared although nothing was built; otherwise each update would try the same setting and
        // print the message again. The negated comparisons above also catch NaN.
        dirtyFlags[2] = 0;
        consolePrint("楼梯 " + escapeConsoleMarkup(name) + " 的宽度放不下梯段（净宽或梯段宽为零），保留原有梯段", kConsoleError);
        return;
    }

    // 1. Keep the flight settings while the flight count stays.
    std::vector<std::shared_ptr<subStairSetting>> kept;
    {
        // Must run before fillPools, which brings removed flights back and would let them count
        // here.
        const std::vector<subStairStair*> flights = collectFlights(false);
        if (!flights.empty()) {
            int32_t a = -1;
            for (subStairStair* f : flights)
                if (f->settingLink == 0)
                    a = std::max(a, f->flightIndex);
            // The piece with link 0 carries a flight's own setting. Highest index 2 with a flight
            // count of 3 keeps the settings; a count of 4 leaves kept empty. Copies are taken
            // because the objects may be handed to other flights below.
            if (s.flightCount == a + 1) {
                kept.resize(size_t(s.flightCount));
                for (subStairStair* f : flights)
                    if (f->settingLink == 0 && f->flightIndex >= 0 && f->flightIndex < s.flightCount)
                        kept[size_t(f->flightIndex)] = std::make_shared<subStairSetting>(*f->getActiveSetting());
            }
        }
    }
    // 2.
    dirtyFlags[2] = 0;
    // 3. Derived quantities.
    const bool flip = s.flipStartFlight;
    // Flipping exchanges the sides on which even and odd flights start and reverses the direction
    // in which their pieces are counted.
    const float sg = flip ? -1.0f : 1.0f;
    const float v = flip ? Wd - G : G, u = flip ? G : Wd - G;
    const float la = (pa + g) * float(n - 1), lb = (pb + g) * float(n - 1);
    const float paS = flip ? -pa : pa, pbS = flip ? -pb : pb;
    const float aw = flip ? la : -la, at = flip ? lb : -lb;
    const size_t pieces = static_cast<size_t>(n);
    std::vector<float> A(pieces), E(pieces), M(pieces), B(pieces);
    for (int k = 0; k < n; ++k) {
        // Together with the shift aw or at, these give each piece's Z. With the numbers above and
        // no flip, the even pieces land at 0.67 and 0.02, the odd ones at 1.98 and 2.58: the last
        // piece lies at the wall gap and piece 0 next to the shaft.
        A[size_t(k)] = v - (pa + g) * sg * float(k);
        E[size_t(k)] = G - (pa + g) * float(k);
        M[size_t(k)] = u + (pb + g) * sg * float(k);
        B[size_t(k)] = G - (pb + g) * float(k);
    }
    // 4. Pools local to this call: stairs regenerate and load on several threads.
    StairReusePools pools;
    // From here every part counts as present until drainPools, so nothing may return in between.
    fillPools(pools);
    // 5.
    const float N = s.maxFlightLength(true);
    // Zero means no fixed start, and the longest flight is then centred. With length 5, N = 2.6
    // and gap 0.02, O is 1.18, P is 3.80 and Q is 3.82, which leaves 1.18 for the landing at each
    // end.
    float O = s.flightStartOffset;
    if (O == 0)
        O = (s.length - N) / 2 - s.stairGapX;
    const float P = O + s.stairGapX + N;
    const float Q = P + s.stairGapX;
    // 6.
    float y = -s.height;
    // The length revisions become a slope per unit of clear width, so an offset is this slope
    // times the distance across the stair. For a single unflipped piece 1.28 wide, a revision of
    // 0.2 over a clear width of 2.56 gives offsets of 0 and 0.1.
    const float V = s.bottomPlatformLengthRevise / clear;
    const float W = s.topPlatformLengthRevise / clear;
    for (int j = 0; j < s.flightCount; ++j) {
        // Each flight takes one landing, the one it arrives at, and n pieces.
        std::shared_ptr<subStariPlatform> landing = pools.takeLanding(*this);
        landing->flightIndex = j;
        landing->markRenderDataDirty();
        const StepCompList* entry = s.flightSteps(j);
        const float U = entry ? s.flightLength(j, true) : 0.0f;
        // A flight shorter than the longest gets the difference added to its top offsets, so that
        // it still reaches the landing. Without a step entry the length counts as zero and the
        // flight adds no height.
        const float diff = N - U;
        for (int k = 0; k < n; ++k) {
            std::shared_ptr<subStairStair> f = pools.takeFlight(*this, j);
            f->flightIndex = j;
            f->setSettingLink(k);
            f->markRenderDataDirty();
            f->markAllBarsForRebuild();
            // Even flights start at the near landing and run along X. Odd ones start at P, turned
            // by half, and run back, so the slopes V and W change places between bottom and top.
            if (j % 2 == 0) {
                const float X = (paS + g) * float(k) - aw;
                const float nearSide = A[size_t(k)] - E[size_t(k)] + X, farSide = nearSide + paS;
                f->bottomOffsetEdge = nearSide * V;
                f->bottomOffsetShaft = farSide * V;
                f->topOffsetEdge = nearSide * W + diff;
                f->topOffsetShaft = farSide * W + diff;
                f->setPositionPlain(Vector3(O + s.stairGapX, y, A[size_t(k)] - aw));
                f->setOrientation(Quaternion::IDENTITY, false);
            } else {
                const float X = (pbS + g) * float(k) + at;
                const float nearSide = M[size_t(k)] - B[size_t(k)] + X, farSide = nearSide - pbS;
                f->bottomOffsetEdge = nearSide * W;
                f->bottomOffsetShaft = farSide * W;
                f->topOffsetEdge = nearSide * V + diff;
                f->topOffsetShaft = farSide * V + diff;
                f->setPositionPlain(Vector3(P, y, at + M[size_t(k)]));
                f->setOrientation(kHalfTurn, false);
            }
        }
        float rise = 0;
        if (entry)
            for (const StepComp& c : *entry)
                rise += float(c.count) * c.height;
        // Flights were placed at the old level and the landing takes the new one. A height of 3
        // with two flights of ten 0.15 steps gives levels -3, -1.5 and 0.
        y += rise;
        if (j % 2 != 0) {
            landing->setPositionPlain(Vector3(O, y, Wd));
            landing->setOrientation(kHalfTurn, false);
            landing->setPlatformSize(Vector3(O, 0.1f, Wd));
            // The landing spans the full width, while the slope is measured from the wall gap, so
            // its edges lie at -G and Wd - G.
            landing->bottomOffsetEdge = V * (Wd - G);
            landing->bottomOffsetShaft = -G * V;
        } else {
            landing->setPositionPlain(Vector3(Q, y, 0));
            landing->setOrientation(Quaternion::IDENTITY, false);
            landing->setPlatformSize(Vector3(s.length - Q, 0.1f, Wd));
            landing->bottomOffsetEdge = -G * W;
            landing->bottomOffsetShaft = W * (Wd - G);
        }
    }
    // 7. and 8.
    for (subStairStair* f : collectFlights(false)) {
        // Kept settings return to the link 0 piece that now carries the index, which need not be
        // the object they came from.
        if (f->settingLink == 0) {
            if (f->flightIndex >= 0 && size_t(f->flightIndex) < kept.size() && kept[size_t(f->flightIndex)]) {
                *f->ownSetting = *kept[size_t(f->flightIndex)];
            }
            // The copied record may bring another flight's owner along, so it is set again.
            f->ownSetting->owner = f;
        }
        f->labelDirty = 1;
    }
    // 9.
    drainPools(pools);
}

void Stair::applySetting(const stairSetting& value)
{
    // A reference, not a copy: every comparison with the old values must be made before setting is
    // overwritten further down.
    const stairSetting& old = setting;
    const bool geometryChanged = !old.geometryEquals(value);
    const bool coverChanged = std::abs(old.coverThickness - value.coverThickness) > 1e-4f;
    const bool flipChanged = old.flipStartFlight != value.flipStartFlight;
    // A mere flip can mirror the existing flights in place. With a platform revision the end
    // offsets differ across the width, so that case goes through the full rebuild.
    if (flipChanged && value.bottomPlatformLengthRevise == 0 && value.topPlatformLengthRevise == 0 &&
        !geometryChanged && !coverChanged) {
        setting.flipStartFlight = value.flipStartFlight;
        for (subStairStair* f : collectFlights(false)) {
            f->mirrorAcrossWidth();
            // Bars cut at edge holes must be cut again where the holes now lie.
            if (!edgeHoles.empty()) {
                f->markAllBarsForRebuild();
                f->markRenderDataDirty();
            }
        }
        return;
    }
    const bool landingLevelsChanged = std::abs(old.platformTopRaise - value.platformTopRaise) > 1e-4f ||
                                      std::abs(old.platformTopDrop - value.platformTopDrop) > 1e-4f;
    setting = value;
    // The assignment may have brought in the owner of the passed value.
    setting.owner = this;
    if (geometryChanged || flipChanged) {
        // Must come before the rebuild, which returns at once when its dirty slot is not set.
        markRenderDataDirty();
        regenerateFromSetting();
    } else if (geometryChanged || coverChanged) {
        // A new cover alone moves bars, not parts, so the flights stay and only their bars are
        // rebuilt.
        for (subStairStair* f : collectFlights(false))
            f->markAllBarsForRebuild();
    }
    if (landingLevelsChanged)
        for (subStariPlatform* l : collectPlatforms(false))
            l->markRenderDataDirty();
    for (subStairStair* f : collectFlights(false))
        f->labelDirty = 1;
}

// ---- Edits --------------------------------------------------------------------------------------------

void Stair::toggleFlip()
{
    setting.flipStartFlight = !setting.flipStartFlight;
    for (subStairStair* f : collectFlights(false))
        f->mirrorAcrossWidth();
}

bool Stair::mirrorGeometry()
{
    toggleFlip();
    setPositionPlain(getPosition() + getOrientation() * Vector3(0, 0, setting.width));
    return true;
}

void Stair::rotate180()
{
    // Both axes are read before the orientation changes. Moving the origin to the opposite corner
    // and turning by half keeps the footprint: a 5 by 2.6 stair at the origin gets its origin at
    // (5, 2.6) and covers the same rectangle.
    const Vector3 x = getOrientation() * Vector3::UNIT_X, z = getOrientation() * Vector3::UNIT_Z;
    setPositionPlain(getPosition() + x * setting.length + z * setting.width);
    setOrientationAndNotify(kHalfTurn * getOrientation());
    for (subStairStair* f : collectFlights(false))
        f->labelDirty = 1;
}

// Refuses a hole lying wholly outside the stair and one that overlaps another. Touching counts as
// overlap: a hole ending at X = 1 blocks one beginning there over the same Z. The passed hole is
// changed only when it is accepted.
bool Stair::addEdgeHole(EdgeHole& hole)
{
    if (hole.maxX < 0 || hole.minX > setting.length || hole.maxZ < 0 || hole.minZ > setting.width)
        return false;
    for (const EdgeHole& o : edgeHoles) {
        const bool apart = hole.maxX < o.minX || hole.minX > o.maxX || hole.maxZ < o.minZ || hole.minZ > o.maxZ;
        if (!apart)
            return false;
    }
    // Edges lying on the stair's border are pushed 0.01 outwards so that the cut goes clear
    // through it; a minX of 0 becomes -0.01. The caller sees the adjusted values.
    if (std::abs(hole.minX) <= 1e-4f)
        hole.minX = -0.01f;
    if (std::abs(hole.maxX - setting.length) <= 1e-4f)
        hole.maxX = setting.length + 0.01f;
    if (std::abs(hole.maxZ - setting.width) <= 1e-4f)
        hole.maxZ = setting.width + 0.01f;
    if (std::abs(hole.minZ) <= 1e-4f)
        hole.minZ = -0.01f;
    edgeHoles.push_back(hole);
    for (subStairStair* f : collectFlights(false)) {
        f->markAllBarsForRebuild();
        f->markRenderDataDirty();
    }
    for (subStariPlatform* l : collectPlatforms(false))
        l->markRenderDataDirty();
    return true;
}

// Only the deletion of one of this stair's own flight pieces is handled; restoring is left to the
// undo records made here.
bool Stair::onControlPointDeleted(BaseObject* origin, BaseObject* /*child*/, bool restored)
{
    auto* deleted = dynamic_cast<subStairStair*>(origin);
    if (!deleted || restored || !hasChild(deleted))
        return true;
    UndoBase* slot = nullptr;
    UndoStack* stack = UndoStack::getSingletonPtr();
    // The record just before the cursor is the latest active one. The pieces are attached to it,
    // so that undoing it brings the whole flight back.
    if (stack && stack->cursorIndex() > 0)
        slot = *std::next(stack->activeRecords().begin(), std::ptrdiff_t(stack->cursorIndex() - 1));
    std::vector<std::shared_ptr<BaseObject>> pieces;
    for (const auto& c : getChildren())
        if (auto* f = dynamic_cast<subStairStair*>(c.get()); f && f->flightIndex == deleted->flightIndex)
            pieces.push_back(c);
    for (const std::shared_ptr<BaseObject>& piece : pieces) {
        piece->setRemoved(true, false, false);
        // The callbacks hold weak pointers, so they do not keep the piece alive and do nothing
        // once it is gone.
        std::weak_ptr<BaseObject> weak = piece;
        CreateUndo2* record = CreateUndo2::make(
            piece,
            [weak] {
                if (auto p = weak.lock())
                    p->setRemoved(false, false, false);
            },
            [weak] {
                if (auto p = weak.lock())
                    p->setRemoved(true, false, false);
            });
        // With no earlier record, the first one pushed becomes the parent for the remaining
        // pieces. Without an undo stack nobody takes the record over, so it is deleted here.
        if (slot) {
            slot->addChild(record);
        } else if (stack && stack->push(record)) {
            slot = record;
        } else if (!stack) {
            delete record;
        }
    }
    return true;
}

// ---- Update slots -------------------------------------------------------------------------------------

void Stair::updateCollisionData()
{
    // A removed stair keeps its mark, so the work is done once it is present again. The parts are
    // brought up to date before the stair is attached to the scene.
    if (dirtyFlags[0] && !isRemoved()) {
        dirtyFlags[0] = 0;
        updateRenderData();
        attachToScene();
    }
}

void Stair::updateCollisionDataEx()
{
    if (dirtyFlags[1] && !isRemoved()) {
        dirtyFlags[1] = 0;
        updateRenderData();
        attachToScene();
    }
}

void Stair::updateRenderData()
{
    if (dirtyFlags[2]) {
        regenerateFromSetting();
        // Cleared once more, which also drops a mark set while the parts were being placed.
        dirtyFlags[2] = 0;
    }
}

}  // namespace zel
