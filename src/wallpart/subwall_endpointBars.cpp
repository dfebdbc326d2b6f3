// The bar stages of an edge member: neighbour rules, bar rows and the vertical bars of the four
// wall types.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "rebar/TieGrid.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallBarPositions.h"
#include "wallpart/WallHoopLevels.h"
#include "wallpart/WallPartSettingsState.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_mainSetting.h"

using VORN::Vector3;

namespace zel {

namespace {

// Chains the vertices into one open line. The float beside a point is its arc value: callers give
// minus the bend radius at the point where a rounded corner ends, and 0 at points reached in a
// straight line.
MultiLine polylineShape(const std::vector<std::pair<Vector3, float>>& vertices)
{
    SingleLine line;
    for (const auto& [p, arc] : vertices)
        line.addPoint(p, arc);
    MultiLine shape;
    shape.addLine(line);
    return shape;
}

void redrawEndpointBars(RebarBatch* batch)
{
    if (batch)
        batch->markRenderDataDirty();
}

// An end with neither hook nor device, extended by the given length. Callers start from it and
// overwrite just the fields that a device or a top hook needs.
RebarData::EndPointProperty plainEnd(float first)
{
    RebarData::EndPointProperty end;
    end.type = 1;
    end.extension = first;
    end.hookLength = 0;
    end.hookDirection = Vector3(0, 1, 0);
    return end;
}

}  // namespace

// ---- settings ---------------------------------------------------------------------------------------

void subwall_endpoint::captureOwnSettings(WallPartSettingsState& state) const
{
    // Copies the values rather than the shared pointers, so a later edit of the live records can't
    // change the captured state.
    state.hoop = *hoopSetting;
    state.endpoint = *setting;
}

// The records never store their dirty index; it stays as it is, as a reload of the record leaves it.
void subwall_endpoint::restoreOwnSettings(const WallPartSettingsState& state)
{
    // A record missing from the state leaves the member's own one untouched. The values go into
    // the existing object, so whoever shares the pointer sees them too.
    if (state.hoop) {
        const int32_t dirty = hoopSetting->dirtyIndex;
        *hoopSetting = *state.hoop;
        hoopSetting->dirtyIndex = dirty;
    }
    if (state.endpoint) {
        const int32_t dirty = setting->dirtyIndex;
        *setting = *state.endpoint;
        setting->dirtyIndex = dirty;
    }
}

// Compares before it touches anything: an edit equal to both records returns false without an undo
// entry or a raised flag. Otherwise the old values are still needed twice, to decide whether beam
// parts are affected and to fill the undo record, so both steps come before the assignments. No
// bar is laid here; the method just raises the flags that lead to it.
bool subwall_endpoint::applySettings(const subwall_flatHoopSetting& hoop, const subwall_endpointSetting2& own,
                                     UndoBase*& group, PartUndoForm form, bool recordWallRegeneration)
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return false;
    if (hoop.equals(*hoopSetting) && own.equals(*setting))
        return false;
    // Beam parts are touched only when the hoop radius or the vertical bar radius moves by more
    // than 0.1 mm, or densityAround changes. A radius going from 0.008 to 0.00805 counts as
    // unchanged here, one going to 0.010 as changed.
    auto differs = [](float a, float b) { return std::fabs(a - b) > 0.0001f; };
    if (differs(hoop.hoopRadius, hoopSetting->hoopRadius) || hoop.densityAround != hoopSetting->densityAround ||
        differs(own.verticalRebarRadius, setting->verticalRebarRadius))
        dirtyBeamPartsForEdit(group);
    if (recordWallRegeneration)
        recordWallRegenerationUndo(group);
    // Has to precede the two assignments: recorded after them, the undo would hold the new
    // settings as the state to return to.
    recordPartUndo(group, form);
    *hoopSetting = hoop;
    *setting = own;
    // The assignments also copied the dirty indices of the incoming records, which say nothing
    // about this member, so both are reset.
    hoopSetting->dirtyIndex = -1;
    setting->dirtyIndex = -1;
    // With the automatic length the entered value gives way to the device dimension plus both
    // site-cast heights, for example 0.10 + 0.02 + 0.13 = 0.25. The sum is taken only from 0 to 1
    // (with 0.0001 of tolerance) and when it differs by more than 0.1 mm; a sum of 1.2 leaves the
    // entered length in place.
    if (hoopSetting->autoVerticalExtendLen) {
        const subwall_mainSetting& main = *wall->mainSetting;
        const float x = AnchorPlate::dimension20For(setting->verticalRebarRadius, hoopSetting->aPType,
                                                    hoopSetting->customApPropertyName) +
                        main.onsiteHeight_bottom_main + main.onsiteHeight_upper_main;
        if (x >= -0.0001f && x <= 1.0001f && differs(x, setting->verticalRebarExtendLen))
            setting->verticalRebarExtendLen = x;
    }
    markBarsDirty();
    wall->raiseRegenerationFlag();
    return true;
}

// ---- stages ---------------------------------------------------------------------------------------

void subwall_endpoint::generateRebars()
{
    // The vertical bars come first because the edge bars of a type 0 wall measure their clearance
    // from them, and the hoops take their boxes from these two groups. The ties have no flag of
    // their own and are laid again on each call.
    verticalBarStage();
    edgeBarStage();
    hoopStage();
    layoutTieBars();
}

// Returns at once when its flag is down, so later stages and other members may ask for it as often
// as they like. A wall type outside 0 to 3 clears the flag and lays nothing.
void subwall_endpoint::verticalBarStage()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting || !stageDirty2)
        return;
    // Cleared before the layout runs, so a call that comes back to this stage meanwhile finds
    // nothing pending and can't recurse.
    stageDirty2 = 0;
    switch (wall->mainSetting->wallPrefabType) {
    case 0: layoutVerticalBarsShear(); break;
    case 1: layoutVerticalBarsCavity(); break;
    case 2: layoutVerticalBarsNonBearing(); break;
    case 3: layoutVerticalBarsTruss(); break;
    default: break;
    }
}

void subwall_endpoint::edgeBarStage()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting || !stageDirty3)
        return;
    stageDirty3 = 0;
    switch (wall->mainSetting->wallPrefabType) {
    case 0: layoutEdgeBarsShear(); break;
    case 2: layoutEdgeBarsNonBearing(); break;
    // These two wall types have no edge bars. A group that exists, for instance after a change of
    // wall type, is prepared with zero bars; a missing one is not created for that.
    case 1:
    case 3:
        if (edgeBars) {
            prepareBars(edgeBars, 3, 0, RebarKind::Plain);
            redrawEndpointBars(edgeBars);
        }
        break;
    default: break;
    }
}

void subwall_endpoint::hoopStage()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting || !stageDirty1)
        return;
    stageDirty1 = 0;
    // The hoop boxes are measured from bars already laid, so pending vertical and edge stages have
    // to run first. With their flags down both calls do nothing, which lets another member ask for
    // the hoops before this one has been generated.
    verticalBarStage();
    edgeBarStage();
    switch (wall->mainSetting->wallPrefabType) {
    case 0: layoutHoopsShear(); break;
    case 1: layoutHoopsCavity(); break;
    case 2: layoutHoopsNonBearing(); break;
    case 3: layoutHoopsTruss(); break;
    default: break;
    }
}

// ---- neighbour rules ---------------------------------------------------------------------------------

float subwall_endpoint::faceBarOffset() const
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return 0.0f;
    const subwall_mainSetting& main = *wall->mainSetting;
    const float r = setting->verticalRebarRadius;
    // g is the half-width to keep clear around the bar's centre: the device dimension for type 0,
    // the radius plus the welding length for type 1, the larger of the two bar radii for type 2,
    // and the plain radius otherwise.
    float g = r;
    switch (main.wallPrefabType) {
    case 0: g = AnchorPlate::dimension12For(r, hoopSetting->aPType, hoopSetting->customApPropertyName); break;
    case 1: g = r + main.extendLengthAtWelding; break;
    case 2: g = std::max(setting->verticalEdgeRebarRadius, r); break;
    default: break;
    }
    // inset runs from the wall face to the bar's centre, past the cover, one hoop diameter and g.
    // Adding r back below gives the bar's outer line. With thickness 0.2, hoop radius 0.004, cover
    // 0.015 and r = g = 0.006 the inset is 0.029 and the result 0.077; callers subtract r again to
    // reach the centre at 0.071.
    const float inset = 2.0f * hoopSetting->hoopRadius + main.protection_Layer_Thickness + g;
    return float(double(size.z) / 2.0 - double(inset) + double(r));
}

float subwall_endpoint::edgeMemberBarOffset() const
{
    // Taking the body's offset puts the bars of member and body on one line across the joint, even
    // when their radii or devices differ. The previous body wins when there are two. The casts
    // rely on neighbourFlatWalls returning nothing but subwall_flat parts.
    const auto [previous, next] = neighbourFlatWalls();
    if (previous)
        return static_cast<subwall_flat*>(previous)->faceBarOffset();
    if (next)
        return static_cast<subwall_flat*>(next)->faceBarOffset();
    return faceBarOffset();
}

bool subwall_endpoint::fromFarEnd() const
{
    // A body before the member decides first, then one after it; the opening is looked at only
    // when there is neither. A member between two bodies therefore counts from the far end.
    const auto [previous, next] = neighbourFlatWalls();
    if (previous)
        return true;
    if (next)
        return false;
    return nextSegmentHasOpening();
}

std::vector<float> subwall_endpoint::rowPositions(bool extend) const
{
    const subwall_endpointSetting2& own = *setting;
    // An opening on either side selects the first margin for m1; a member without one uses the
    // second margin on both sides.
    const float m1 = previousSegmentHasOpening() || nextSegmentHasOpening() ? own.verticalRebarMarginLeft
                                                                            : own.verticalRebarMarginLeft2;
    const float d = hoopSetting->createBrandRebar ? 0.07f : own.verticalRebarMarginLeft2;
    const int32_t type = wallType();
    // The allowance applies to the extra position inside the neighbouring body. Types 1 and 3 add
    // 0.07 to d, so with brand bars on they arrive at 0.14 and the other types at 0.07.
    const float allowance = type == 1 || type == 3 ? 0.07f + d : d;
    // A length of -1 stands for no body, which is also what a caller that passes extend = false
    // gets. As in the offset rule, the previous body is preferred.
    float neighbourLength = -1.0f;
    if (extend) {
        const auto [previous, next] = neighbourFlatWalls();
        if (previous)
            neighbourLength = previous->size.x;
        else if (next)
            neighbourLength = next->size.x;
    }
    return edgeMemberRowPositions(size.x, m1, own.verticalRebarMarginLeft2, own.verticalRebarSpace, allowance,
                                  neighbourLength, fromFarEnd());
}

// ---- vertical bars -------------------------------------------------------------------------------------

namespace {

// Top extension of the vertical bars and whether top hooks may be added.
std::pair<float, bool> topExtension(const subwall_mainSetting& main, const subwall_flatHoopSetting& hoop,
                                    const subwall_endpointSetting2& own, bool topFloor)
{
    // On the top floor the automatic length ends one cover below the top of the upper site-cast
    // strip: 0.13 - 0.015 = 0.115.
    if (topFloor)
        return {hoop.autoVerticalExtendLen ? main.onsiteHeight_upper_main - main.protection_Layer_Thickness
                                           : own.verticalRebarExtendLen,
                true};
    const float r = own.verticalRebarRadius;
    // Below the top floor the bar has to pass through both site-cast heights and on by the device
    // dimension, the same sum applySettings computes. The false keeps hooks off these ends.
    return {hoop.autoVerticalExtendLen ? AnchorPlate::dimension20For(r, hoop.aPType, hoop.customApPropertyName) +
                                             main.onsiteHeight_bottom_main + main.onsiteHeight_upper_main
                                       : own.verticalRebarExtendLen,
            false};
}

}  // namespace

// Lays the pair of straight face bars per position for types 0 and 3 (anchor device at the foot
// for type 0).
static void layoutStraightPairs(subwall_endpoint& part, bool withDevice)
{
    // Works from the shared row of positions and lays two bars at each, index 2 * i on the
    // negative z face and 2 * i + 1 on the positive one. The anchor group belongs to the type 2
    // layout, so it is prepared here with zero bars. Devices get their port paths in a second
    // pass, after rebuild has run for the bars that carry them.
    std::shared_ptr<Wall_prefab3D> wall = part.owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_endpointSetting2& own = *part.setting;
    const subwall_flatHoopSetting& hoop = *part.hoopSetting;
    const std::vector<float> positions = part.rowPositions(true);
    const float r = own.verticalRebarRadius, c = main.protection_Layer_Thickness, H = part.size.y,
                t = part.size.z;
    const float h = part.edgeMemberBarOffset();
    const auto [E, hooksAllowed] = topExtension(main, hoop, own, main.isTopFloorWall != 0);
    part.prepareBars(part.anchorBars, 2, 0, RebarKind::Bend);
    const std::vector<std::shared_ptr<RebarData>> bars =
        prepareBentBars(part, part.verticalBars, int32_t(positions.size() * 2));
    // The loop addresses bars as 2 * i + face, so a list of any other length is not laid at all.
    // Both groups are still redrawn, since the prepare calls above have already worked on them.
    if (bars.size() != positions.size() * 2) {
        redrawEndpointBars(part.verticalBars);
        redrawEndpointBars(part.anchorBars);
        return;
    }
    // Used as a negative start extension, which takes this depth off the bar at its foot. Trusses
    // have no device and keep 0.
    const float deviceDepth = withDevice ? AnchorPlate::sizeFor(r, hoop.aPType, hoop.customApPropertyName) -
                                               AnchorPlate::dimension16For(r, hoop.aPType, hoop.customApPropertyName)
                                         : 0.0f;
    const int32_t mask = main.topFloorWall_RbMsk;
    int counter = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        const float x = positions[i];
        // counter rises only with skipBend. Without it the value stays 0 and each position is
        // hooked; with it positions 0, 2 and 4 are hooked while 1 and 3 stay straight.
        const bool hook = hooksAllowed && mask != 0 && counter % 2 == 0;
        for (int face = 0; face < 2; ++face) {
            RebarData& bar = *bars[2 * i + size_t(face)];
            RebarData::EndPointProperty start = plainEnd(0.0f);
            if (withDevice) {
                start.type = 0x800;
                start.extension = -deviceDepth;
                start.plateType = hoop.aPType;
                start.name = hoop.customApPropertyName;
                // A stored extra start replaces just the type, so depth, plate type and name still
                // follow the current settings. A stored extra end, further down, replaces the
                // whole end property and rules out the hook.
                if (bar.extraEndPoints[0])
                    start.type = bar.extraEndPoints[0]->type;
            }
            RebarData::EndPointProperty end = plainEnd(E);
            bool lowered = false;
            if (withDevice && bar.extraEndPoints[1]) {
                end = *bar.extraEndPoints[1];
            } else if (hook) {
                // By default each face's hook points outward on its own side. Mask 1 turns both
                // towards negative z and mask 2 both towards positive z.
                float zSign = face == 0 ? -1.0f : 1.0f;
                if (mask == 1)
                    zSign = -1.0f;
                else if (mask == 2)
                    zSign = 1.0f;
                applyTopHook(end, main, r, zSign);
                // When both hooks point the same way, the bar on the side they point to is
                // lowered, so that the hook from the opposite face can pass above it.
                lowered = (mask == 1 && face == 0) || (mask == 2 && face == 1);
            }
            const float s1 = start.extension;
            // s1 is minus the device depth, so a depth of 0.1 with height 2.8 and E = 0.25 gives
            // 2.95. A lowered bar loses one diameter plus 10 mm more, 0.026 for a radius of 0.008.
            float top = s1 + H + E;
            if (lowered)
                top -= 2.0f * r + 0.01f;
            bar.setShape(straightBarShape(0.0f, top));
            bar.setRadius(r);
            bar.setEndPointProperty(true, start);
            bar.setEndPointProperty(false, end);
            bar.setOffset(Vector3(x, c, face == 0 ? -(h - r) : (h - r)));
            bar.rebuild();
        }
        if (main.skipBend)
            ++counter;
    }
    if (withDevice) {
        const float g = AnchorPlate::dimension12For(r, hoop.aPType, hoop.customApPropertyName);
        for (size_t k = 0; k < bars.size(); ++k) {
            const std::shared_ptr<AnchorPlate> plate = bars[k]->startPlate;
            if (!plate || plate->removed)
                continue;
            const float px = plate->position.x, py = plate->position.y;
            // Odd indices are the bars on the positive z face, whose port runs straight out to 0.1
            // mm beyond the surface.
            if (k % 2 == 1) {
                plate->setPortPath({Vector3(px, py, t / 2 + 0.0001f)});
            } else {
                // A bar on the negative z face would meet the device in front of it on the way to
                // the same surface. Its path first shifts by 2 * g towards the middle of the
                // member: with g = 0.02 and length 0.4, px = 0.05 leads to x1 = 0.09 and px = 0.35
                // to 0.31.
                const float x1 = px > part.size.x / 2 ? px - 2 * g : px + 2 * g;
                plate->setPortPath({Vector3(x1, py, h - r - g), Vector3(x1, py, t / 2 + 0.0001f)});
            }
        }
    }
    redrawEndpointBars(part.verticalBars);
    redrawEndpointBars(part.anchorBars);
}

void subwall_endpoint::layoutVerticalBarsTruss() { layoutStraightPairs(*this, false); }

void subwall_endpoint::layoutVerticalBarsShear() { layoutStraightPairs(*this, true); }

void subwall_endpoint::layoutVerticalBarsCavity()
{
    // Lays two straight bars per position with plain ends and no extension, so they stay inside
    // the member's height. The type 2 anchor group is prepared with zero bars.
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const std::vector<float> positions = rowPositions(true);
    const std::vector<std::shared_ptr<RebarData>> bars =
        prepareBentBars(*this, verticalBars, int32_t(positions.size() * 2));
    prepareBars(anchorBars, 2, 0, RebarKind::Bend);
    const float r = setting->verticalRebarRadius, c = main.protection_Layer_Thickness;
    const float h = edgeMemberBarOffset();
    // The bars start at offset c, so a length of size.y - 2 * c ends them one cover below the top.
    const float B = size.y - 2 * c;
    const bool facing = wall->findSubWallOfKind(kOutside) != nullptr;
    // Without an outside part facing the wall, the bars on the negative z face also follow the
    // height difference of the outer panel; the other face keeps B.
    const float C = !facing && main.outSidePanelHeightDifference != 0 ? B + main.outSidePanelHeightDifference : B;
    for (size_t i = 0; i < positions.size() && 2 * i + 1 < bars.size(); ++i) {
        for (int face = 0; face < 2; ++face) {
            RebarData& bar = *bars[2 * i + size_t(face)];
            bar.setShape(straightBarShape(0.0f, face == 0 ? C : B));
            bar.setRadius(r);
            bar.setEndTreatment(1, 0.0f, Vector3(0, 1, 0));
            bar.setStartTreatment(1, 0.0f, Vector3(0, 1, 0));
            bar.setOffset(Vector3(positions[i], c, face == 0 ? -(h - r) : (h - r)));
            bar.rebuild();
        }
    }
    redrawEndpointBars(verticalBars);
    redrawEndpointBars(anchorBars);
}

void subwall_endpoint::layoutVerticalBarsNonBearing()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_endpointSetting2& own = *setting;
    const subwall_flatHoopSetting& hoop = *hoopSetting;
    const float L = size.x, H = size.y, t = size.z, c = main.protection_Layer_Thickness;
    const float r = own.verticalRebarRadius, m2 = own.verticalRebarMarginLeft2;

    // Loops at the inner positions.
    const std::vector<float> p = guardedBarPositions(m2, L - m2, own.verticalRebarSpace, 0, 0.0f);
    // The first and last entries are left out because layoutEdgeBarsNonBearing puts its hooked
    // pairs at the same two margins. Two positions or fewer therefore leave no inner bar. The
    // subtraction is done in signed 64 bits, so an empty list gives -2 instead of wrapping round.
    const int64_t inner = int64_t(p.size()) - 2;
    if (inner <= 0) {
        prepareBars(verticalBars, 2, 0, RebarKind::Bend);
    } else {
        const int32_t perPosition = own.verticalRebarType == 1 ? 1 : 2;
        const std::vector<std::shared_ptr<RebarData>> bars =
            prepareBentBars(*this, verticalBars, int32_t(inner * perPosition));
        const float d = edgeMemberBarOffset() - r;
        // The bars are offset upward by r + c, so this length ends them exactly
        // verticalEdgeRebarIntoBeam above the member: 2.8 + 0.3 - 0.02 = 3.08, and with the offset
        // 3.1.
        const float e = H + own.verticalEdgeRebarIntoBeam - (r + c);
        const float b = 5 * r;
        // The bound on bars.size() stops the loop before a position whose bars were not all
        // supplied.
        for (int64_t j = 0; j < inner && size_t((j + 1) * perPosition) <= bars.size(); ++j) {
            const float x = p[size_t(j + 1)];
            if (own.verticalRebarType == 1) {
                RebarData& bar = *bars[size_t(j)];
                // Type 1 is a single U: down the positive z leg, across the foot and up the other
                // leg, with both lower corners rounded to b = 5 * r.
                bar.setShape(polylineShape({{Vector3(0, e, d), 0},
                                            {Vector3(0, b, d), 0},
                                            {Vector3(0, 0, d - b), -b},
                                            {Vector3(0, 0, b - d), 0},
                                            {Vector3(0, b, -d), -b},
                                            {Vector3(0, e, -d), 0}}));
                bar.setRadius(r);
                bar.setOffset(Vector3(x, r + c, 0));
                bar.rebuild();
                continue;
            }
            RebarData& a = *bars[size_t(2 * j)];
            RebarData& bb = *bars[size_t(2 * j + 1)];
            if (own.verticalRebarType == 2) {
                // Type 2 drops the feet and leaves two straight legs of the same length.
                a.setShape(straightBarShape(0.0f, e));
                bb.setShape(straightBarShape(0.0f, e));
            } else {
                // The foot runs from z1, where the bend ends, to z0, one bend short of the
                // opposite leg. If that leaves less than 10 * r of straight foot, z0 moves out to
                // b + 10 * r, but no farther than the opposite leg at 2 * d. With r = 0.004 and d
                // = 0.035, z0 goes from 0.05 to 0.06; with d = 0.025 it stops at 0.05.
                float z0 = 2 * d - b;
                const float z1 = b;
                if (z0 - z1 < 10 * r)
                    z0 = b + 10 * r < 2 * d ? b + 10 * r : 2 * d;
                a.setShape(polylineShape(
                    {{Vector3(0, 0, z0), 0}, {Vector3(0, 0, z1), 0}, {Vector3(0, b, 0), -b}, {Vector3(0, e, 0), 0}}));
                // The two feet overlap across the thickness, so the second one lies a full bar
                // diameter higher. Its leg still ends at e, level with the first.
                const float lift = 2 * r;
                bb.setShape(polylineShape({{Vector3(0, lift, -z0), 0},
                                           {Vector3(0, lift, -z1), 0},
                                           {Vector3(0, b + lift, 0), -b},
                                           {Vector3(0, e, 0), 0}}));
            }
            for (RebarData* bar : {&a, &bb})
                bar->setRadius(r);
            a.setOffset(Vector3(x, r + c, -d));
            bb.setOffset(Vector3(x, r + c, d));
            a.rebuild();
            bb.rebuild();
        }
    }
    // Runs after the loop because it works on shapes already set; laying a bar again afterwards
    // would lose the crank.
    crankAroundBeamBars(verticalBars);

    // Bars with anchor devices, one set per run of segments.
    layoutAnchorBars(main, hoop, own, L, H, t);
    redrawEndpointBars(verticalBars);
    redrawEndpointBars(anchorBars);
}

// Lays one row of device bars for a whole run of segments. The member that heads the run covers it
// up to the last edge member; other members of the run prepare an empty group, or the same bars
// would be laid twice.
void subwall_endpoint::layoutAnchorBars(const subwall_mainSetting& main, const subwall_flatHoopSetting& hoop,
                                        const subwall_endpointSetting2& own, float L, float H, float t)
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const float a = hoop.extraAPMargin;
    float b = L - hoop.extraAPMargin;
    const int32_t index = segmentIndex();
    const auto& segments = wall->segments;
    const bool anyAbove = std::any_of(segments.begin(), segments.end(),
                                      [](const auto& s) { return isAboveFirstPoint(*s); });
    // Runs are formed only when some segment passes isAboveFirstPoint and the member belongs to a
    // segment. Otherwise each member keeps the stretch between its own two margins.
    if (anyAbove && index >= 0) {
        // A run begins at segment 0 and after each segment whose opening reaches down to the lower
        // site-cast strip; higher openings do not break it. With a window in segment 1 and a door
        // in segment 3 of five, the starts are 0 and 4.
        std::vector<size_t> starts{0};
        for (size_t s = 0; s + 1 < segments.size(); ++s) {
            const SegmentOpening* o = segments[s]->firstOpening();
            if (o && o->bottom <= main.onsiteHeight_bottom_main + 0.0001f)
                starts.push_back(s + 1);
        }
        if (std::find(starts.begin(), starts.end(), size_t(index)) == starts.end()) {
            prepareBars(anchorBars, 2, 0, RebarKind::Bend);
            return;
        }
        size_t endSegment = segments.size() - 1;
        for (size_t s : starts)
            if (s > size_t(index)) {
                // The next start s lies just after the door segment s - 1, so the run ends in s -
                // 2. In the example above, the run headed by segment 0 ends in segment 2. Without
                // a later start it goes on to the last segment.
                endSegment = s >= 2 ? s - 2 : 0;
                break;
            }
        const auto& parts = segments[endSegment]->parts;
        // Both positions are in the wall's frame, so subtracting this member's own gives b in the
        // frame the bars use. If the end segment doesn't begin with another edge member, b stays
        // at this member's margin.
        if (!parts.empty() && parts[0] && parts[0] != this && parts[0]->kind == kEndpoint)
            b = parts[0]->getPosition().x + parts[0]->size.x - hoop.extraAPMargin - getPosition().x;
    }
    std::vector<float> positions = guardedBarPositions(a, b, hoop.extraAPSpace, 0, 0.0f);
    // When the margins leave no room for a row, one bar goes in the middle: a = 0.15 and b = 0.05
    // give 0.1. Non-finite limits have no middle and leave the group empty.
    if (positions.empty() && std::isfinite(a) && std::isfinite(b))
        positions.push_back((a + b) / 2);
    const std::vector<std::shared_ptr<RebarData>> bars =
        prepareBentBars(*this, anchorBars, int32_t(positions.size()));
    const float ra = hoop.extraAPRadius, r = own.verticalRebarRadius, c = main.protection_Layer_Thickness;
    const float deviceSize = AnchorPlate::sizeFor(ra, hoop.aPType, hoop.customApPropertyName);
    const float deviceDepth = deviceSize - AnchorPlate::dimension16For(ra, hoop.aPType, hoop.customApPropertyName);
    const bool topFloor = main.isTopFloorWall != 0;
    float E = own.verticalRebarExtendLen;
    if (hoop.autoVerticalExtendLen)
        E = topFloor ? AnchorPlate::dimension20For(r, hoop.aPType, hoop.customApPropertyName) +
                           main.onsiteHeight_bottom_main + main.onsiteHeight_upper_main
                     : main.onsiteHeight_upper_main - c;
    // Bars of a top-floor wall run on past the beam, so its height is added to the member's;
    // without a beam it counts as 0.
    const float Hb = wall->beamPart ? static_cast<subwall_base*>(wall->beamPart)->size.y : 0.0f;
    const int32_t mask = main.topFloorWall_RbMsk;
    for (size_t A = 0; A < positions.size() && A < bars.size(); ++A) {
        RebarData& bar = *bars[A];
        RebarData::EndPointProperty start = plainEnd(-deviceDepth);
        start.type = 0x800;
        start.plateType = hoop.aPType;
        start.name = hoop.customApPropertyName;
        // As with the vertical bars of a type 0 wall, a stored extra start changes just the type,
        // while a stored extra end takes over the whole property.
        if (bar.extraEndPoints[0])
            start.type = bar.extraEndPoints[0]->type;
        RebarData::EndPointProperty end = plainEnd(E);
        if (bar.extraEndPoints[1]) {
            end = *bar.extraEndPoints[1];
        } else if (topFloor && mask != 0 && (!main.skipBend || A == 0)) {
            const size_t u = main.skipBend ? A / 2 : A;
            // Mask 1 sends the hooks towards negative z and mask 2 towards positive z. Any other
            // non-zero mask alternates them, beginning with positive z.
            const float zSign = u % 2 == 0 ? (mask == 1 ? -1.0f : 1.0f) : (mask == 2 ? 1.0f : -1.0f);
            applyTopHook(end, main, ra, zSign);
        }
        // The foot runs from where the bar enters its device (the device's embedment below the
        // device top) up to the anchorage length above the wall's bottom, never ending inside the
        // device. A top-floor wall's bar also leaves the top; with the fixed device (type 4) it is
        // that top bar alone, the device sitting at its lower end. Below the top floor every
        // device type gets its foot: a placeholder in its place would be a 1 mm bar in the
        // sheets, bar lists and production files.
        MultiLine shape;
        if (!topFloor || hoop.aPType != 4) {
            SingleLine foot;
            foot.addPoint(Vector3(0, deviceDepth, 0));
            foot.addPoint(Vector3(0, std::max(hoop.extraAPBottomLen, deviceSize), 0));
            shape.addLine(foot);
        }
        if (topFloor) {
            SingleLine upper;
            // The upper piece starts extraAPTopLen below the top of member and beam and runs E
            // beyond it. With H = 2.4, Hb = 0.4, a top length of 0.5 and E = 0.115 it spans 2.3 to
            // 2.915.
            upper.addPoint(Vector3(0, Hb + H - hoop.extraAPTopLen, 0));
            upper.addPoint(Vector3(0, E + Hb + H, 0));
            shape.addLine(upper);
        } else {
            // Below the top floor the bar is just its foot, so a stored extra end picked up above
            // is replaced by a plain one.
            end = plainEnd(E);
        }
        bar.setShape(shape);
        bar.setRadius(ra);
        bar.setEndPointProperty(true, start);
        bar.setEndPointProperty(false, end);
        bar.setOffset(Vector3(positions[A], 0, 0));
        bar.rebuild();
        if (bar.startPlate && !bar.startPlate->removed) {
            const Vector3 p = bar.startPlate->position;
            bar.startPlate->setPortPath({Vector3(p.x, p.y, t / 2 + 0.0001f)});
        }
    }
}

// ---- edge bars and hoops --------------------------------------------------------------------------------

namespace {

// The hooked pair of a loop position (foot across the thickness, leg up into the beam).
void hookedPair(RebarData& a, RebarData& b, float x, float r, float c, float d, float e)
{
    // Works like the paired loops of layoutVerticalBarsNonBearing: a stands on the negative z face
    // with its foot pointing to the positive one, and b is its mirror image.
    const float bend = 5 * r;
    float z0 = 2 * d - bend;
    const float z1 = bend;
    // Keeps at least 10 * r of straight foot where the thickness allows it and otherwise stops at
    // the opposite leg, 2 * d away.
    if (z0 - z1 < 10 * r)
        z0 = bend + 10 * r < 2 * d ? bend + 10 * r : 2 * d;
    a.setShape(polylineShape(
        {{Vector3(0, 0, z0), 0}, {Vector3(0, 0, z1), 0}, {Vector3(0, bend, 0), -bend}, {Vector3(0, e, 0), 0}}));
    // Raises the second foot by one bar diameter, so that the two can cross side by side without
    // touching the same space.
    const float lift = 2 * r;
    b.setShape(polylineShape({{Vector3(0, lift, -z0), 0},
                              {Vector3(0, lift, -z1), 0},
                              {Vector3(0, bend + lift, 0), -bend},
                              {Vector3(0, e, 0), 0}}));
    a.setRadius(r);
    b.setRadius(r);
    a.setOffset(Vector3(x, r + c, -d));
    b.setOffset(Vector3(x, r + c, d));
    a.rebuild();
    b.rebuild();
}

// Tells whether a zone of the wall overlaps this member, widened by one hoop diameter at either
// end. For x = 1.0, length 0.4 and v = 0.004 the tested range is 0.992 to 1.408, with both limits
// included. Zones are compared with the part's position, so they share the wall's frame.
bool breakZoneNear(Wall_prefab3D& wall, const subwall_base& part, float v)
{
    const float x = part.getPosition().x, L = part.size.x;
    for (const auto& [xa, xb] : wall.hoopBreakZones())
        if (xa <= x + L + 2 * v && xb >= x - 2 * v)
            return true;
    return false;
}

void emptyGroup(subwall_base& part, RebarBatch*& slot, int colour, int32_t kind)
{
    // Asks for zero bars where the wall type or the neighbours leave the group unused. The slot is
    // a reference because prepareBars works on the member's own pointer.
    part.prepareBars(slot, colour, 0, kind);
    redrawEndpointBars(slot);
}

}  // namespace

// Lays one band bar per face, beyond the row of vertical bars. Three conditions must hold: brand
// bars are switched on, the adjoining body is shorter than the reinforced minimum or absent, and
// the bar clears the vertical row. In each other case the group is emptied, which the hoop layout
// later reads as having no edge bars.
void subwall_endpoint::layoutEdgeBarsShear()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_flatHoopSetting& hoop = *hoopSetting;
    if (!hoop.createBrandRebar) {
        emptyGroup(*this, edgeBars, 3, RebarKind::Plain);
        return;
    }
    const float L = size.x, A = hoop.rbBandRadius, c = main.protection_Layer_Thickness;
    // The limits start inverted, so the first live bar sets both. Without any bar, the clearance
    // is measured from the member's own ends instead.
    float xmin = L, xmax = 0, g = 0;
    if (verticalBars)
        for (const auto& bar : verticalBars->copyBendRebarList()) {
            if (bar->removed || bar->shape.lines.empty() || bar->shape.lines[0].vertices.empty())
                continue;
            // The vertices are relative to the bar's offset, so both are needed for the position
            // along the member.
            const float x = bar->shape.lines[0].vertices[0].x + bar->offset.x;
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
            for (bool atStart : {true, false})
                if (AnchorPlate* plate = bar->getEndAnchorPlate(atStart))
                    g = std::max(g, AnchorPlate::dimension12For(plate->barRadius != 0 ? plate->barRadius : bar->radius,
                                                                plate->type, plate->name));
        }
    const bool far = fromFarEnd();
    // The band bar stands at its margin from the end that faces the body.
    float x = far ? hoop.rbBandMargin : L - hoop.rbBandMargin;
    const auto [previous, next] = neighbourFlatWalls();
    const float shortLimit = main.minReinforcedLength + 0.0005f;
    // A short body is bridged, moving the bar across it to its far side. With length 0.4, margin
    // 0.03 and a following body 0.15 long, x goes from 0.37 to 0.52.
    for (subwall_base* body : {previous, next})
        if (body && body->size.x < shortLimit)
            x = far ? x - body->size.x : x + body->size.x;
    // Leaves about 10 mm between the band bar and the widest device of the nearest vertical bar;
    // the 0.00999 lets an exact 10 mm pass despite rounding.
    const bool clear = far ? x <= xmin - g - A - 0.00999f : x >= xmax + g + A + 0.00999f;
    const float Ln = previous ? previous->size.x : next ? next->size.x : 0.0f;
    if (!(shortLimit > Ln && clear)) {
        emptyGroup(*this, edgeBars, 3, RebarKind::Plain);
        return;
    }
    RebarBatch* batch = prepareBars(edgeBars, 3, 2, RebarKind::Plain);
    const auto bars = batch->copyRebarList(true);
    const float h = edgeMemberBarOffset();
    for (size_t i = 0; i < 2 && i < bars.size(); ++i) {
        RebarData& bar = *bars[i];
        bar.reset(false);
        bar.setShape(straightBarShape(c, size.y - c));
        bar.setRadius(A);
        // Moves the centre in by the bar's own radius, so its outer line falls on the same offset
        // as the vertical bars and the hoops touch both.
        bar.setOffset(Vector3(x, 0, i == 0 ? -(h - A) : (h - A)));
        bar.rebuild();
    }
    redrawEndpointBars(edgeBars);
}

void subwall_endpoint::layoutEdgeBarsNonBearing()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_endpointSetting2& own = *setting;
    RebarBatch* batch = prepareBars(edgeBars, 3, 4, RebarKind::Plain);
    const auto bars = batch->copyRebarList(true);
    const float ce = own.verticalEdgeRebarRadius, c = main.protection_Layer_Thickness;
    const float d = edgeMemberBarOffset() - ce;
    // Offset and length cancel as for the inner loops: hookedPair lifts the bars by ce + c, so the
    // legs end verticalEdgeRebarIntoBeam above the member.
    const float e = size.y + own.verticalEdgeRebarIntoBeam - (ce + c);
    // These are the two positions the inner loops leave free. Changing a margin here without the
    // other place would make the groups collide or leave a gap.
    const float xs[2] = {own.verticalRebarMarginLeft2, size.x - own.verticalRebarMarginLeft2};
    for (size_t i = 0; i < 2 && 2 * i + 1 < bars.size(); ++i) {
        bars[2 * i]->reset(false);
        bars[2 * i + 1]->reset(false);
        hookedPair(*bars[2 * i], *bars[2 * i + 1], xs[i], ce, c, d, e);
    }
    redrawEndpointBars(edgeBars);
    crankAroundBeamBars(edgeBars);
}

// Sorts the hoop levels into lists, adjusts them for beam, neighbour and break zones, and lays
// each list in its own box. List A goes to the outer group, B and C to the upper one, E and D to
// the sleeve one. The levels have to be final before the groups are prepared, because the list
// sizes set both the number of hoops and the index where the second list of a group starts.
void subwall_endpoint::layoutHoopsShear()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_flatHoopSetting& hs = *hoopSetting;
    const float v = hs.hoopRadius, r = setting->verticalRebarRadius, H = size.y;
    subwall_base* beam = wall->beamPart;
    const float Hb = beam ? beam->size.y : 0.0f;
    SplitHoopLevels lv = splitHoopLevels(H, Hb, AnchorPlate::sizeFor(r, hs.aPType, hs.customApPropertyName), hs);
    if (beam) {
        const float Yb = beam->getElevationRect().bottom;
        if (hs.notEnhacnceInBeam)
            std::erase_if(lv.A, [Yb](float y) { return y >= Yb - 0.000001f; });
        // Levels from the beam's bottom upward move from B to C, which changes them from closed
        // hoops around the bars to hoops of type hoopOutType that reach through the body. They are
        // copied before the erase, and C is sorted again because the shift near a break zone takes
        // its last entry as the topmost.
        if (hs.hoopOutInBeam) {
            for (float y : lv.B)
                if (y >= Yb - 0.000001f)
                    lv.C.push_back(y);
            std::erase_if(lv.B, [Yb](float y) { return y >= Yb - 0.000001f; });
            std::sort(lv.C.begin(), lv.C.end());
        }
    }
    const bool near = breakZoneNear(*wall, *this, v);
    const auto [previous, next] = neighbourFlatWalls();
    subwall_base* neighbour = previous ? previous : next;
    // Reads the outcome of layoutEdgeBarsShear, so the edge stage must have run; hoopStage sees to
    // that.
    const bool edgeEmpty = !edgeBars || edgeBars->copyRebarList(false).empty();
    // Beside a body longer than the minimum, with no break zone near and no band bars, only the
    // hoops of list A remain.
    const bool plain = neighbour && neighbour->size.x > main.minReinforcedLength + 0.0005f && !near && edgeEmpty;
    if (plain)
        lv.B.clear(), lv.C.clear(), lv.D.clear(), lv.E.clear(), lv.F.clear();
    // The first level of F is laid with A as well. This comes after the clearing above, which may
    // have emptied F, and before the shift below, which leaves A alone.
    if (!lv.F.empty()) {
        lv.A.push_back(lv.F.front());
        std::sort(lv.A.begin(), lv.A.end());
    }
    // Near a break zone the hoops step one diameter aside: up for all but the last of a list and
    // down for the last, which gets +2 * v and then -4 * v. With v = 0.004 that means 8 mm up and
    // 8 mm down. A list with one level moves down.
    if (near)
        for (std::vector<float>* list : {&lv.B, &lv.C, &lv.D, &lv.E}) {
            for (float& y : *list)
                y += 2 * v;
            if (!list->empty())
                list->back() -= 4 * v;
        }
    const auto outer = preparedHoops(*this, outerHoops, lv.A.size());
    const auto upper = preparedHoops(*this, upperHoops, lv.B.size() + lv.C.size());
    const auto sleeve = preparedHoops(*this, sleeveHoops, lv.D.size() + lv.E.size());

    // Half the hoop's depth to its centre line: the outer line of the bars plus the hoop's radius,
    // so that the hoop lies against them.
    const float K = edgeMemberBarOffset() + v;
    PlanBox B1 = barGroupPlanBox(verticalBars, v);
    B1.bottom = -K;
    B1.top = K;
    const PlanBox B2 = barGroupPlanBox(edgeBars, v);
    // Bu stretches the box over the band bars as well. They stand on one side only, so just the
    // side they lie beyond is moved.
    PlanBox Bu = B1;
    if (!edgeEmpty) {
        if (B1.left > B2.left)
            Bu.left = B2.left;
        else
            Bu.right = B2.right;
    }
    const bool far = fromFarEnd();
    // Bo reaches through the body and out of its far side. A previous body 0.3 long, an extension
    // of 0.2 and v = 0.004 give left = -0.496, so the hoop's outer edge lies at -0.5.
    PlanBox Bo = B1;
    if (far)
        Bo.left = -(previous ? previous->size.x : 0.0f) - (hs.hoopOutExtend_left - v);
    else
        Bo.right = size.x + (next ? next->size.x : 0.0f) + hs.hoopOutExtend_right - v;
    // How far a device stands out beyond its bar. The sleeve hoops need this extra width because
    // they enclose devices rather than bars.
    const float gd = AnchorPlate::dimension12For(r, hs.aPType, hs.customApPropertyName) - r;
    float neighbourRadius = r;
    if (neighbour)
        neighbourRadius = static_cast<subwall_flat*>(neighbour)->flatSetting->verticalRebarRadius_Bold;
    const float gn = AnchorPlate::dimension12For(neighbourRadius, hs.aPType, hs.customApPropertyName) - neighbourRadius;
    // Hoops that run on through the body have to clear the devices on both sides of the joint, so
    // the larger excess counts.
    const float over = std::max(gd, gn);
    const Vector3 alongAxis = far ? Vector3(1, 0, 0) : Vector3(-1, 0, 0);
    const Vector3 up(0, 1, 0);
    placeHoopRun(hs.hoopRadiusExtra, lv.A, B1, outer, 0, 4, up, alongAxis, 0);
    placeHoopRun(hs.hoopRadiusExtra, lv.B, Bu, upper, 0, 4, up, alongAxis, 0);
    placeHoopRun(v, lv.C, Bo, upper, lv.B.size(), hs.hoopOutType, up, alongAxis, 0);
    PlanBox sleeveBox = Bu;
    PlanBox sleeveOut = Bo;
    // The boxes grow at the end away from the body, where the row's last device stands out.
    if (far) {
        sleeveBox.right += gd;
        sleeveOut.right += gd;
    } else {
        sleeveBox.left -= gd;
        sleeveOut.left -= gd;
    }
    sleeveOut.bottom = -(over + K);
    sleeveOut.top = over + K;
    // The sleeve group holds E first and D after it, the reverse of the letters. The start index
    // of the second call has to follow the size of whichever list is laid first.
    placeHoopRun(v, lv.E, sleeveBox, sleeve, 0, 4, up, alongAxis, 0);
    placeHoopRun(v, lv.D, sleeveOut, sleeve, lv.E.size(), hs.hoopOutType, up, alongAxis, 0);
    redrawEndpointBars(outerHoops);
    redrawEndpointBars(upperHoops);
    redrawEndpointBars(sleeveHoops);
}

// Lays closed hoops midway between the zoned levels, in the outer group alone; the other two hoop
// groups are emptied. The box is taken from the vertical bars, so their stage must have run.
void subwall_endpoint::layoutHoopsTruss()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_flatHoopSetting& hs = *hoopSetting;
    const float w = hs.hoopRadiusExtra;
    const bool facing = wall->findSubWallOfKind(kOutside) != nullptr;
    // The height difference of the outer panel counts only when no outside part faces the wall,
    // the same rule as for the bars of a type 1 wall.
    const HoopLevelLists lists = zonedHoopLevels(size.y, facing ? 0.0f : main.outSidePanelHeightDifference, hs);
    // n levels give n - 1 hoops: 0.1, 0.3 and 0.5 lead to 0.2 and 0.4. A single level, or none,
    // gives no hoop.
    std::vector<float> mid;
    for (size_t i = 1; i < lists.levels.size(); ++i)
        mid.push_back((lists.levels[i - 1] + lists.levels[i]) / 2);
    const auto outer = preparedHoops(*this, outerHoops, mid.size());
    emptyGroup(*this, upperHoops, 4, RebarKind::Hoop);
    emptyGroup(*this, sleeveHoops, 4, RebarKind::Hoop);
    PlanBox box = barGroupPlanBox(verticalBars, w);
    const float K = edgeMemberBarOffset() + w;
    box.bottom = -K;
    box.top = K;
    placeHoopRun(w, mid, box, outer, 0, 4, Vector3(0, 1, 0), fromFarEnd() ? Vector3(-1, 0, 0) : Vector3(1, 0, 0), 0);
    redrawEndpointBars(outerHoops);
}

// Lays up to three lists into the outer group: the regular levels, the intermediate ones and those
// in the extension. Whether the regular ones are needed depends on the body next door, so the
// distance across the joint is worked out first.
void subwall_endpoint::layoutHoopsCavity()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_flatHoopSetting& hs = *hoopSetting;
    const subwall_endpointSetting2& own = *setting;
    const float v = hs.hoopRadius, L = size.x;
    const bool far = fromFarEnd();
    float t = 0;
    std::vector<std::shared_ptr<RebarData>> bent = verticalBars ? verticalBars->copyBendRebarList()
                                                                : std::vector<std::shared_ptr<RebarData>>{};
    std::erase_if(bent, [](const auto& b) {
        return b->removed || b->shape.lines.empty() || b->shape.lines[0].vertices.empty();
    });
    if (!bent.empty()) {
        float least = FLT_MAX, greatest = -FLT_MAX;
        for (const auto& b : bent) {
            const float x = b->shape.lines[0].vertices[0].x + b->offset.x;
            least = std::min(least, x);
            greatest = std::max(greatest, x);
        }
        // t is the gap between the joint and the nearest vertical bar. The joint is at x = 0 when
        // counting from the far end and at x = L otherwise.
        t = far ? least : L - greatest;
    } else {
        // With no live bar to measure, the row is worked out from the margins instead, without the
        // extra position inside a body.
        const float m1 = previousSegmentHasOpening() ? own.verticalRebarMarginLeft : own.verticalRebarMarginLeft2;
        const float m2 = nextSegmentHasOpening() ? own.verticalRebarMarginLeft : own.verticalRebarMarginLeft2;
        const std::vector<float> row = edgeMemberRowPositions(L, m1, m2, own.verticalRebarSpace, 0, -1.0f, false);
        t = row.empty() ? 0.0f : L - row.back();
    }
    const auto [previous, next] = neighbourFlatWalls();
    const float u = previous ? previous->size.x : next ? next->size.x : 0.0f;
    const bool facing = wall->findSubWallOfKind(kOutside) != nullptr;
    HoopLevelLists lists = plainHoopLevels(size.y, facing ? 0.0f : main.outSidePanelHeightDifference, hs);
    // Intermediate hoops are optional; cleared here, they also drop out of the count and the start
    // indices below.
    if (!own.densityHoop)
        lists.mid.clear();
    // A body longer than the minimum makes the regular hoops unnecessary, provided body and gap
    // together exceed 0.084. A break zone comes first: there the levels stay and are shifted, even
    // beside such a body.
    const bool wide = u > main.minReinforcedLength + 0.0005f && u + t > 0.084f;
    if (breakZoneNear(*wall, *this, v)) {
        for (float& y : lists.levels)
            y += 2 * v;
        if (!lists.levels.empty())
            lists.levels.back() -= 4 * v;
    } else if (wide) {
        lists.levels.clear();
    }
    // The three runs share one group, so this sum and the start indices of the placeHoopRun calls
    // have to change together. With 10, 9 and 2 levels they start at 0, 10 and 19.
    const auto outer =
        preparedHoops(*this, outerHoops, lists.levels.size() + lists.mid.size() + lists.extension.size());
    emptyGroup(*this, upperHoops, 4, RebarKind::Hoop);
    emptyGroup(*this, sleeveHoops, 4, RebarKind::Hoop);
    PlanBox box = barGroupPlanBox(verticalBars, v);
    const float K = edgeMemberBarOffset() + v;
    box.bottom = -K;
    box.top = K;
    const Vector3 up(0, 1, 0), along = far ? Vector3(-1, 0, 0) : Vector3(1, 0, 0);
    placeHoopRun(v, lists.levels, box, outer, 0, 4, up, along, 0);
    placeHoopRun(v, lists.mid, box, outer, lists.levels.size(), 4, up, along, 0);
    placeHoopRun(v, lists.extension, box, outer, lists.levels.size() + lists.mid.size(), 12, up, Vector3(1, 0, 0), 0);
    redrawEndpointBars(outerHoops);
}

// Lays the hoops in up to three height zones when an opening splits the wall: below it, beside it
// and above it. The lower and upper zones can span several segments and are laid by the member
// that heads the run, while the zone beside the opening belongs to each member alone. Without a
// split, the plain levels fill the middle list and the other two stay empty.
void subwall_endpoint::layoutHoopsNonBearing()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_flatHoopSetting& hs = *hoopSetting;
    const float v = hs.hoopRadius, c = main.protection_Layer_Thickness;
    const float K = v + edgeMemberBarOffset();
    PlanBox box = barGroupPlanBox(edgeBars, v);
    box.bottom = -K;
    box.top = K;
    // On a side without an opening the hoop runs past the member's end. An extension of 0.2 with v
    // = 0.004 puts the centre line at -0.196 and the outer edge at -0.2. An extension of 0 or less
    // keeps the box around the edge bars.
    if (!previousSegmentHasOpening() && hs.hoopOutExtend_left > 0)
        box.left = -(hs.hoopOutExtend_left - v);
    if (!nextSegmentHasOpening() && hs.hoopOutExtend_right > 0)
        box.right = hs.hoopOutExtend_right - v + size.x;
    const Vector3 along = nextSegmentHasOpening() ? Vector3(-1, 0, 0) : Vector3(1, 0, 0);
    const Vector3 up(0, 1, 0);

    std::vector<float> Lb, Lm = plainHoopLevels(size.y, 0.0f, hs).levels, La;
    PlanBox boxB = box, boxA = box;
    const auto& segments = wall->segments;
    const float beamY = wall->beamPart ? wall->beamPart->getPosition().y : 0.0f;
    // A segment one of whose live parts lies more than the second hoop space below the beam.
    auto hasLowPart = [&](const WallSegment& segment) {
        return std::any_of(segment.parts.begin(), segment.parts.end(), [&](subwall_base* p) {
            return p && !p->isRemoved() && p->getPosition().y < beamY - hs.hoopSecondSpace;
        });
    };
    auto isDoor = [&](const WallSegment& segment) {
        const SegmentOpening* o = segment.firstOpening();
        return o && o->bottom <= main.onsiteHeight_bottom_main + 0.0001f;
    };
    const SegmentOpening* split = nullptr;
    if (main.auxiliarySwitch) {
        // The first segment that passes isAboveFirstPoint supplies the opening. Failing that, the
        // last door segment with a low part does, since the second loop has no break.
        for (const auto& segment : segments)
            if (isAboveFirstPoint(*segment)) {
                split = segment->firstOpening();
                break;
            }
        if (!split)
            for (const auto& segment : segments)
                if (segment->hasOpening() && isDoor(*segment) && hasLowPart(*segment))
                    split = segment->firstOpening();
    }
    const int32_t index = segmentIndex();
    if (split && index >= 0) {
        // The opening's heights and py are in the wall's frame; subtracting py below turns them
        // into levels of this member.
        const float py = getPosition().y, yt = split->top, yb = split->bottom;
        // Run starts: segment 0 and the segment after every door segment (other than the last).
        auto runStarts = [&](bool onlyWithoutLowParts) {
            std::vector<size_t> starts{0};
            for (size_t s = 0; s + 1 < segments.size(); ++s)
                if (isDoor(*segments[s]) && (!onlyWithoutLowParts || !hasLowPart(*segments[s])))
                    starts.push_back(s + 1);
            return starts;
        };
        // The box of the run headed by this member: to the edge member that begins its end segment.
        auto runBox = [&](const std::vector<size_t>& starts) {
            // The same end rule as in layoutAnchorBars: a next start s means the run ends in
            // segment s - 2, before the door.
            size_t endSegment = segments.size() - 1;
            for (size_t s : starts)
                if (s > size_t(index)) {
                    endSegment = s >= 2 ? s - 2 : 0;
                    break;
                }
            const auto& parts = segments[endSegment]->parts;
            if (parts.empty() || !parts[0] || parts[0] == this || parts[0]->kind != kEndpoint)
                return box;
            auto* other = static_cast<subwall_endpoint*>(parts[0]);
            // The other member may not have been generated yet, and its box is read from its edge
            // bars. The call does nothing when they are already up to date.
            other->edgeBarStage();
            const Vector3 d = other->getPosition() - getPosition();
            PlanBox theirs = barGroupPlanBox(other->edgeBars, v);
            // Moves the other member's box into this member's frame, in which the joined hoop is
            // laid.
            theirs.left += d.x;
            theirs.right += d.x;
            if (hs.hoopOutExtend_left > 0)
                theirs.left = d.x - (hs.hoopOutExtend_left - v);
            if (hs.hoopOutExtend_right > 0)
                theirs.right = hs.hoopOutExtend_right - v + other->size.x + d.x;
            const float Ko = v + other->edgeMemberBarOffset();
            // Along the wall the joined box covers both members; its depth is taken from the
            // member at the end of the run.
            PlanBox joined;
            joined.left = std::min(box.left, theirs.left);
            joined.right = std::max(box.right, theirs.right);
            joined.top = Ko + d.z;
            joined.bottom = -Ko + d.z;
            joined.grow = theirs.grow;
            return joined;
        };
        const std::vector<size_t> first = runStarts(false), second = runStarts(true);
        if (std::find(first.begin(), first.end(), size_t(index)) != first.end()) {
            // The lower zone ends hoopSecondSpace below the opening. With the opening from 0.9 to
            // 2.4, py = 0, a second space of 0.05, c = 0.015 and v = 0.004, it ends at 0.85 and
            // the upper zone begins at 2.419.
            Lb = guardedBarPositions(hs.hoopBottomMargin, yb - hs.hoopSecondSpace - py, hs.hoopSpace, 0, 0.0f);
            boxB = runBox(first);
        }
        // The upper hoops use the second set of starts, in which a door segment with a low part
        // does not break the run. A member can therefore head one run and not the other.
        if (std::find(second.begin(), second.end(), size_t(index)) != second.end()) {
            La = guardedBarPositions(yt + c + v - py, size.y - hs.hoopTopMargin, hs.hoopSpace, 0, 0.0f);
            boxA = runBox(second);
        }
        std::vector<float> mid = guardedBarPositions(yb - hs.hoopSecondSpace - py, yt + c + v - py, hs.hoopSpace, 0, 0.0f);
        // The first and last levels of the middle zone coincide with the limits of the zones below
        // and above, so they are dropped. Fewer than three levels leave nothing in between.
        Lm = mid.size() >= 3 ? std::vector<float>(mid.begin() + 1, mid.end() - 1) : std::vector<float>{};
    }
    const auto outer = preparedHoops(*this, outerHoops, Lb.size() + Lm.size() + La.size());
    emptyGroup(*this, upperHoops, 4, RebarKind::Hoop);
    emptyGroup(*this, sleeveHoops, 4, RebarKind::Hoop);
    // Only the box differs between the runs: the lower and upper ones use the joined boxes and the
    // middle one the member's own. The order Lb, Lm, La has to match the start indices.
    placeHoopRun(v, Lb, boxB, outer, 0, hs.hoopOutType, up, along, 0);
    placeHoopRun(v, Lm, box, outer, Lb.size(), hs.hoopOutType, up, along, 0);
    placeHoopRun(v, La, boxA, outer, Lb.size() + Lm.size(), hs.hoopOutType, up, along, 0);
    redrawEndpointBars(outerHoops);
}

// ---- tie bars and mirroring ---------------------------------------------------------------------------------

namespace {

std::vector<std::shared_ptr<RebarData>> barsOf(const RebarBatch* group)
{
    // A missing group yields an empty list, so the tie layout can pass on any group without
    // testing it first.
    return group ? group->copyRebarList(true) : std::vector<std::shared_ptr<RebarData>>{};
}

}  // namespace

// Collects the laid bars, devices and hoops into one grid description and has generateTies fill
// the two tie groups. It keeps no flag: each call retires the old ties and lays new ones. Hoops
// are entered with the group their ties go to, sleeveTies for the sleeve hoops and hoopTies for
// the others, while bars and devices go in without one.
void subwall_endpoint::layoutTieBars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return;
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_flatHoopSetting& hs = *hoopSetting;
    ensureRebarBatch(sleeveTies, 5, false);
    ensureRebarBatch(hoopTies, 5, false);
    retireTies(sleeveTies);
    retireTies(hoopTies);
    const bool D = fromFarEnd();
    const bool P = previousSegmentHasOpening();
    // The grid is read from finished bars, so stages still pending run now. After generateRebars
    // these calls do nothing; after a mirroring they leave the mirrored bars alone unless a flag
    // is up.
    verticalBarStage();
    edgeBarStage();
    hoopStage();
    const int32_t T = main.wallPrefabType;
    // For an unknown wall type the method ends with the old ties retired and no new ones laid.
    if (T < 0 || T > 3)
        return;
    const bool S = (hs.unSkipAtVerticalBand && T == 2) || T == 0;
    const int32_t w = T == 3 ? (hs.wKPullArrangeType != 2 ? 1 : 0) : T == 2 ? 1 : 0;
    const float rw = hs.shroudingWireRadius, re = hs.shroudingWireRadius_edge;

    TieGridLayout layout = barSpecDefaults();
    // Edge bars normally go in with the edge tie radius. On a type 0 wall, or a type 2 wall with
    // unSkipAtVerticalBand, they are treated like the vertical bars when the member has an opening
    // before it and counts from the far end.
    if (S && P && D)
        appendBarBoxes(layout, barsOf(edgeBars), nullptr, rw, w, true);
    else if (S)
        appendBarBoxes(layout, barsOf(edgeBars), nullptr, re, 0, true);
    else
        appendBarBoxes(layout, barsOf(edgeBars), nullptr, re, 1, true);
    appendBarBoxes(layout, barsOf(verticalBars), nullptr, rw, w, true);
    if (verticalBars)
        appendPlateBoxes(layout, verticalBars->collectAnchorPlates(), rw, w, hs.wallShroud_SideAtGroutSleeve != 0);
    appendBarBoxes(layout, barsOf(outerHoops), hoopTies, rw, w, false);
    appendBarBoxes(layout, barsOf(upperHoops), hoopTies, rw, w, false);
    appendBarBoxes(layout, barsOf(sleeveHoops), sleeveTies, rw, w, false);
    // The four cases are: far end with an opening before it 4, far end without 0, near end with an
    // opening before it 1, near end without 4.
    layout.defaultTurn = D ? (P ? 4 : 0) : (P ? 1 : 4);
    switch (T) {
    case 0:
        layout.alternateRows = hs.wallShroudLayout;
        layout.outputMode = 4;
        break;
    case 3:
        layout.alternateRows = hs.wKPullArrangeType;
        layout.outputMode = hs.wKPullType ? 1 : 4;
        break;
    case 1:
        layout.forcedRows = {0, -1};
        layout.alternateRows = hs.wKPullArrangeType;
        layout.outputMode = hs.wKPullType ? 1 : 4;
        layout.tieExtension = main.extendLengthAtWelding;
        break;
    case 2: {
        // The lower and upper hoops of a run exist only in the member that heads it. A member
        // further along has to borrow them, or its ties would miss the hoops passing through it.
        const int32_t index = segmentIndex();
        if (main.auxiliarySwitch && index > 0) {
            size_t head = 0;
            // Walks back to the nearest door segment; the run's head follows it, or is segment 0
            // if there is none. With a window in segment 1 and a door in segment 3, member 2 finds
            // head 0. Member 4 finds itself and borrows nothing.
            for (int32_t s = index - 1; s >= 0; --s) {
                const SegmentOpening* o = wall->segments[size_t(s)]->firstOpening();
                if (size_t(s) + 1 < wall->segments.size() && o &&
                    o->bottom <= main.onsiteHeight_bottom_main + 0.0001f) {
                    head = size_t(s) + 1;
                    break;
                }
            }
            const auto& parts = wall->segments[head]->parts;
            if (head != size_t(index) && parts.size() == 1 && parts[0] && parts[0]->kind == kEndpoint) {
                auto* other = static_cast<subwall_endpoint*>(parts[0]);
                // The head's hoops must exist before they are copied, and it may come later in the
                // order of generation.
                other->hoopStage();
                // Takes coordinates from the other member's frame through the wall's frame into
                // this one.
                const VORN::Matrix4 m = getLocalMatrix().inverse() * other->getLocalMatrix();
                appendBarBoxes(layout, barsOf(other->outerHoops), hoopTies, rw, w, false, m);
            }
        }
        layout.alternateRows = hs.wallShroudLayout;
        layout.outputMode = 4;
        layout.forcedRows = {0, -1};
        layout.forcedColumns = {0, -1};
        break;
    }
    default: break;
    }
    // The sums are formed in 64 bits, so a span of 2147483647 reaches the check as 2147483648
    // instead of overflowing. A refused span leaves both groups without new ties.
    if (!usableBarCount(int64_t(hs.shroudingWireVSpan) + 1) || !usableBarCount(int64_t(hs.shroudingWireHSpan) + 1))
        return;
    // The period is the span plus one: a span of 0 gives 1 and a span of 2 gives 3.
    layout.rowPeriod = hs.shroudingWireVSpan + 1;
    layout.columnPeriod = hs.shroudingWireHSpan + 1;
    layout.equalRadii = hs.wallShroud_forceSameHitchRadius != 0;
    generateTies(layout, 1, D ? -1 : 1, 0);
    // generateTies lays the ties into their groups itself.
    redrawEndpointBars(hoopTies);
    redrawEndpointBars(sleeveTies);
}

// Mirrors a device about the middle of the member's length. The shift by length is made once, on
// the device's position; the pipe vertices just change sign. A missing pipe is passed over.
void mirrorAnchorDevice(AnchorPlate& device, float length)
{
    device.setPosition(Vector3(length - device.position.x, device.position.y, device.position.z));
    for (const std::shared_ptr<RebarData>& pipe : {device.nearPipe, device.farPipe}) {
        if (!pipe)
            continue;
        for (SingleLine& line : pipe->editShape().lines)
            for (auto& v : line.vertices)
                v.x = -v.x;
        pipe->markOwnerDirty();
    }
}

void subwall_endpoint::mirrorBatchAlongLength(RebarBatch* group)
{
    if (!group)
        return;
    const float L = size.x;
    std::vector<std::shared_ptr<RebarData>> bars;
    {
        // The lock covers the copying of the list and nothing more. The shared pointers keep the
        // bars alive while they are edited outside it.
        std::lock_guard lock(group->mutex);
        bars = group->rebars;
    }
    for (const auto& bar : bars) {
        if (!bar)
            continue;
        // Offset and vertices are mirrored separately, since the vertices are relative to the
        // offset. With L = 0.4, offset 0.05 and vertex 0.02 the point lies at 0.07. Afterwards
        // 0.35 and -0.02 put it at 0.33, which is 0.4 - 0.07.
        bar->setOffset(Vector3(L - bar->offset.x, bar->offset.y, bar->offset.z));
        for (SingleLine& line : bar->editShape().lines)
            for (auto& v : line.vertices)
                v.x = -v.x;
        // Devices carry a position in the member's frame, not relative to the bar, so they have to
        // be mirrored as well. Removed ones are skipped.
        for (const std::shared_ptr<AnchorPlate>& plate : {bar->startPlate, bar->endPlate})
            if (plate && !plate->removed)
                mirrorAnchorDevice(*plate, L);
        bar->markOwnerDirty();
    }
    redrawEndpointBars(group);
}

void subwall_endpoint::mirrorRebars()
{
    if (stateFlags & kRemoved)
        return;
    // The two tie groups are left out because layoutTieBars lays them afresh from the mirrored
    // bars. It has to come last, or the ties would follow the old positions.
    for (RebarBatch* group : {verticalBars, anchorBars, edgeBars, outerHoops, upperHoops, sleeveHoops})
        mirrorBatchAlongLength(group);
    layoutTieBars();
}

}  // namespace zel
