// Placing single bottom bars and truss bars of a slab panel through a point, re-placing them
// around an opening, and the bar radii that follow the settings.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "slab/subPlateBarSteps.h"

namespace zel {

using VORN::Vector3;

namespace {

// Half length of the line a bar or truss is laid along before it is clipped to the panel.
constexpr float kPlacementReach = 10.0f;
// Half the default truss width, added to the truss clearance around a re-laid rectangle.
constexpr float kHalfDefaultTrussWidth = 0.04f;
// Radius of the bars of the second bottom-bar groups (no settings field carries it).
constexpr float kSecondGroupRadius = 0.004f;
// Whether trusses along X sit in the row of the X bottom bars (no settings field carries it).
constexpr bool kTrussInRow = false;

// Every bar of the group, removed ones included, in list order.
std::vector<std::shared_ptr<RebarData>> allBars(const RebarBatch* group)
{
    // A group that was never created counts as empty, so callers can loop over the result without
    // a null test of their own.
    if (!group)
        return {};
    // The list is copied while the mutex is held, and the caller then walks its own copy. The bars
    // themselves are shared, so a change to one of them still reaches the group.
    std::lock_guard<VORN::LightweightMutex> guard(group->mutex);
    return group->rebars;
}

}  // namespace

// Takes the larger of the two diameters that alternate across the X bars, so the distance suits
// either bar. Diameters 0.008 and 0.010 with a cover of 0.015 give 0.005 + 0.015 = 0.020.
float subPlate::barClearanceX(bool alt) const
{
    const auto s = effectivePlateSetting();
    const auto d = barGroupXDiameters();
    return std::max(d.first, d.second) / 2 + (alt ? s->cableBoxMoveCustom : s->coverThickness);
}

float subPlate::barClearanceZ(bool alt) const
{
    const auto s = effectivePlateSetting();
    const auto d = barGroupZDiameters();
    // With edgeBarExtendType 0 or 1 the edge bar diameter alone decides. With the other types the
    // edge bars have no diameter of their own, and the larger of the two alternating ones is used.
    const float diameter = s->edgeBarExtendType <= 1 ? edgeBarDiameterInForce() : std::max(d.first, d.second);
    return diameter / 2 + (alt ? s->cableBoxMoveCustom : s->coverThickness);
}

float subPlate::trussClearance() const
{
    const auto s = effectivePlateSetting();
    return lookupWalkingWidth(s->trussTypeIndex, specNameOf(*s), false) / 2 + s->coverThickness;
}

bool subPlate::isUserPlaced(const RebarData& bar) { return bar.auxFlag; }

// Lays an existing bar again through the point, or adds one when bar is null. addBarLine calls
// back with the bar it inserted, so the recursion ends after one round. User-placed bars are left
// exactly as they are.
void subPlate::placeBarLine(const std::shared_ptr<RebarData>& bar, const Vector3& point, bool alongZ, bool reset,
                            const std::shared_ptr<RebarData>& partner)
{
    if (!bar) {
        addBarLine(point, alongZ);
        return;
    }
    if (isUserPlaced(*bar))
        return;
    // relayBarsInRange passes the bar's own offset as point, by reference. The offset therefore
    // has to be back in place before point is read below, whatever the reset did to it.
    const Vector3 kept = bar->offset;
    bar->reset(reset);
    bar->assignOffset(kept);
    // 0 stands for an inner bar, 1 for the bar at the low x end and 2 for the one at the high x
    // end. If the list runs from high x to low x, its first bar gets 2 and its last gets 1.
    placementEdge = 0;
    placementStart = Vector3(point.x, 0, point.z);
    Vector3 offset;
    if (alongZ) {
        const auto zBars = allBars(rzBars);
        if (!zBars.empty()) {
            const float firstX = zBars.front()->offset.x, lastX = zBars.back()->offset.x;
            if (zBars.front() == bar)
                placementEdge = lastX >= firstX ? 1 : 2;
            if (zBars.back() == bar)
                placementEdge = lastX >= firstX ? 2 : 1;
        }
        // The line reaches equally far to both sides of the point, while the offset keeps just the
        // coordinate across the bar. A Z bar through x 1.2, z 3 gets a line from z -7 to z 13 and
        // the offset (1.2, 0, 0).
        placementStart.z -= kPlacementReach;
        placementEnd = placementStart + Vector3(0, 0, 2 * kPlacementReach);
        offset = Vector3(placementStart.x, 0, 0);
    } else {
        placementStart.x -= kPlacementReach;
        placementEnd = placementStart + Vector3(2 * kPlacementReach, 0, 0);
        offset = Vector3(0, 0, placementStart.z);
    }
    bar->setOffset(offset);
    if (partner)
        partner->setOffset(offset);
    bar->bendFactor = effectivePlateSetting()->bendRadiusFactor;
    markChanged(*bar);
    buildBarLine(bar.get(), alongZ, barsAvoidOpenings(), partner.get());
    markChanged(*bar);
    if (partner)
        markChanged(*partner);
    steps.diametersDirty = 1;
    clashPending = 1;
}

// Inserts a bar at its sorted place and lays it through placeBarLine. Returns null when the group
// could not be made. The new bar shifts the list positions by which diameters are given out, hence
// the request for diameters.
std::shared_ptr<RebarData> subPlate::addBarLine(const Vector3& point, bool alongZ)
{
    RebarBatch*& field = alongZ ? rzBars : rxBars;
    ensureBarGroup(field);
    if (!field)
        return nullptr;
    // Z bars lie side by side along X, X bars along Z.
    auto bar = field->insertRebarSorted(point, !alongZ);
    bar->bendFactor = effectivePlateSetting()->bendRadiusFactor;
    markChanged(*bar);
    placeBarLine(bar, point, alongZ, true, nullptr);
    steps.diametersDirty = 1;
    steps.dimensionsDirty = 1;
    needsRefresh = 1;
    regenerateRequested = 1;
    queueObjectUpdate(*this);
    return bar;
}

// Lays again the bars whose coordinate across their direction lies in the range, both limits
// included. Removed bars in the list are tested too.
void subPlate::relayBarsInRange(RebarBatch* group, bool alongZ, float low, float high)
{
    for (const auto& bar : allBars(group)) {
        const float across = alongZ ? bar->offset.x : bar->offset.z;
        if (across >= low && across <= high)
            placeBarLine(bar, bar->offset, alongZ, true, nullptr);
    }
}

// The rectangle is widened by the bar clearance, so bars that pass just outside it are laid again
// as well. With x from 1.0 to 2.0 and a clearance of 0.02, Z bars between 0.98 and 2.02 are taken.
void subPlate::updateBottomBarGroups(float minX, float maxX, float minZ, float maxZ, bool trussesToo)
{
    const float cX = barClearanceX(false), cZ = barClearanceZ(false);
    relayBarsInRange(rzBars, true, minX - cZ, maxX + cZ);
    relayBarsInRange(rxBars, false, minZ - cX, maxZ + cX);
    if (trussesToo && trusses) {
        const float reach = trussClearance() + kHalfDefaultTrussWidth;
        // The loop runs over a copy because placeTrussBar can take a truss out of the group.
        for (const auto& truss : trusses->copyWalkingList()) {
            const Vector3 reference = truss->getPosition();
            if (reference.z >= minZ - reach && reference.z <= maxZ + reach)
                placeTrussBar(truss, reference);
        }
    }
    steps.barHeightsDirty = 1;
    clashPending = 1;
}

// Lays the given truss through the point, or a new one when given is null. The type and spec name
// are brought in line with the settings first, and the builders then turn the start and end
// positions into the path.
void subPlate::placeTrussBar(const std::shared_ptr<walkingReinforcement>& given, const Vector3& point)
{
    std::shared_ptr<walkingReinforcement> truss = given;
    const bool created = !truss;
    if (created) {
        ensureBarGroup(trusses);
        if (!trusses)
            return;
        truss = trusses->insertWalkingReinforcementSorted(point);
    }
    const auto s = effectivePlateSetting();
    steps.barHeightsDirty = 1;
    if (truss->specName != s->trussSpecName) {
        truss->setSpecName(s->trussSpecName);
        truss->markDirty();
    }
    if (truss->typeIndex != s->trussTypeIndex)
        truss->setTypeIndex(s->trussTypeIndex);

    trussCutPoints.clear();
    const bool alongZ = truss->alongZ;
    const Vector3 axis = alongZ ? Vector3::UNIT_Z : Vector3::UNIT_X;
    (alongZ ? truss->positionZ : truss->position) = Vector3(point.x, 0, point.z);
    trussLineStart = Vector3(point.x, 0, point.z) - axis * kPlacementReach;
    trussLineEnd = trussLineStart + axis * (2 * kPlacementReach);
    Vector3 max, min;
    baseOutline.getBounds(max, min);
    // Without outline lines the bounds say nothing, so the size is taken as zero. Any start margin
    // of zero or more then gives no positions.
    const float size = baseOutline.lines.empty() ? 0.0f : (alongZ ? max.z - min.z : max.x - min.x);
    float start;
    if (s->trussAutoLength) {
        std::tie(marginStart, marginEnd) = edgeMargins(size, -1, -1);
        start = marginStart;
    } else {
        start = s->slabType == 2 ? s->tcTrussLeftSpan : s->trussMarginPos;
    }
    std::vector<float> positions;
    if (trussesAvoidOpenings())
        positions = alongZ ? trussPositionsAvoidingZ(start, size) : trussPositionsAvoidingX(start, size);
    else
        positions = alongZ ? trussPositionsZ(start, size) : trussPositionsX(start, size);
    if (!alongZ && hasTrussCuts() && !positions.empty()) {
        const std::vector<float> cuts = trussCutPositions();
        const float w = lookupWalkingWidth(s->trussTypeIndex, specNameOf(*s), false) / 2;
        if (!cuts.empty()) {
            if (cuts.front() > positions.front())
                positions.front() = cuts.front() + w;
            if (cuts.back() < positions.back())
                positions.back() = cuts.back() - w;
        }
    }
    if (alongZ)
        buildTrussAlongZ(*truss, positions);
    else
        buildTrussAlongX(*truss, positions);
    // A truss that got no path has no place in the panel and leaves the group. The local shared
    // pointer keeps the object alive until this method returns.
    if ((alongZ ? truss->pathZ : truss->pathX).empty() && trusses) {
        std::lock_guard<VORN::LightweightMutex> guard(trusses->mutex);
        trusses->removeWalkingReinforcement(truss.get());
    }
    if (!alongZ && kTrussInRow) {
        steps.trussGapBarsDirty = 1;
        steps.barsUnderTrussDirty = 1;
    }
    clashPending = 1;
    if (created) {
        steps.dimensionsDirty = 1;
        needsRefresh = 1;
        regenerateRequested = 1;
        queueObjectUpdate(*this);
    }
}

void subPlate::relayAllTrusses()
{
    if (trusses)
        for (const auto& truss : trusses->copyWalkingList())
            placeTrussBar(truss, truss->getPosition());
    steps.liftingBarsDirty = 1;
    steps.dimensionsDirty = 1;
    needsRefresh = 1;
    regenerateRequested = 1;
    queueObjectUpdate(*this);
}

void subPlate::applyBottomBarDiameters()
{
    // The work is done once per request. Clearing the flag first lets a later change ask again.
    if (!steps.diametersDirty)
        return;
    steps.diametersDirty = 0;
    const auto s = effectivePlateSetting();
    const auto give = [](RebarData& bar, float radius) {
        bar.setRadius(radius);
        markChanged(bar);
    };
    if (s->slabType == 2) {
        for (const auto& bar : allBars(rxBars))
            give(*bar, s->tcBarDiameterX / 2);
        for (const auto& bar : allBars(rzBars))
            give(*bar, s->tcBarDiameterZ / 2);
        // The TC heights and the height of the spacer pads are computed from these diameters, so
        // both steps have to run again.
        steps.barHeightsDirty = 1;
        steps.spacerPadsDirty = 1;
        return;
    }
    const auto [dX0, dX1] = barGroupXDiameters();
    const auto [dZ0, dZ1] = barGroupZDiameters();
    const float e = edgeBarDiameterInForce();
    for (RebarBatch* group : {rxcBars, rzcBars})
        for (const auto& bar : allBars(group))
            give(*bar, kSecondGroupRadius);
    // The diameter follows the index in the list, so the list must be sorted across the panel for
    // neighbours to alternate. A removed bar still takes up its index.
    const auto xBars = allBars(rxBars);
    for (size_t i = 0; i < xBars.size(); ++i)
        give(*xBars[i], (i % 2 == 0 ? dX0 : dX1) / 2);
    const auto zBars = allBars(rzBars);
    if (s->edgeBarExtendType <= 1) {
        for (size_t i = 0; i < zBars.size(); ++i) {
            // The first and last bars get the edge diameter and the inner ones alternate. Of five
            // bars, 0 and 4 get e, 1 and 3 get dZ1, and 2 gets dZ0.
            const bool edge = i == 0 || i + 1 == zBars.size();
            give(*zBars[i], edge ? e / 2 : (i % 2 == 1 ? dZ1 : dZ0) / 2);
        }
    } else {
        for (size_t i = 0; i < zBars.size(); ++i)
            give(*zBars[i], (i % 2 == 0 ? dZ0 : dZ1) / 2);
    }
    steps.barHeightsDirty = 1;
}

// ---- builders the placement calls ---------------------------------------------------------------

// buildBarLine, the bar fitting, is in subPlateBarLine.cpp.

// The truss builders (buildTrussAlongZ, buildTrussAlongX) are in subPlateTrusses.cpp.

std::vector<float> subPlate::trussPositionsZ(float start, float size) const
{
    // The result is either empty or a start and an end position. A size of 3.6 with start 0.05 and
    // marginEnd 0.05 gives 0.05 and 3.55; a size no larger than start gives nothing.
    std::vector<float> positions;
    if (size > start)
        positions = {start, size - marginEnd};
    return positions;
}

std::vector<float> subPlate::trussPositionsX(float start, float size) const { return trussPositionsZ(start, size); }
std::vector<float> subPlate::trussPositionsAvoidingZ(float start, float size) const
{
    return trussPositionsZ(start, size);
}
std::vector<float> subPlate::trussPositionsAvoidingX(float start, float size) const
{
    return trussPositionsZ(start, size);
}

bool subPlate::barsAvoidOpenings() const
{
    const auto s = effectivePlateSetting();
    // An outline of one line has nothing inside it to go around, so the answer is then false
    // whatever the settings say.
    return activeOutline().lines.size() > 1 && (s->barsAvoidHoles || s->cableMoveType == 1);
}

bool subPlate::trussesAvoidOpenings() const
{
    const auto s = effectivePlateSetting();
    return activeOutline().lines.size() > 1 && (s->trussAvoidsHoles || s->cableBoxMoveTrussType == 1);
}

bool subPlate::hasTrussCuts() const { return false; }
std::vector<float> subPlate::trussCutPositions() const { return {}; }

void subPlate::refreshOutlineEdges()
{
    rebuildEdgeData();
    rebuildHoleRectangles();
}

}  // namespace zel
