// The bar stages of an edge member: neighbour rules, bar rows and the vertical bars of the four
// wall types.
#include <algorithm>
#include <cmath>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallBarPositions.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_mainSetting.h"

using VORN::Vector3;

namespace zel {

namespace {

MultiLine straightShape(float y0, float y1)
{
    SingleLine line;
    line.addPoint(Vector3(0, y0, 0));
    line.addPoint(Vector3(0, y1, 0));
    MultiLine shape;
    shape.addLine(line);
    return shape;
}

MultiLine polylineShape(const std::vector<std::pair<Vector3, float>>& vertices)
{
    SingleLine line;
    for (const auto& [p, arc] : vertices)
        line.addPoint(p, arc);
    MultiLine shape;
    shape.addLine(line);
    return shape;
}

void notify(RebarBatch* batch)
{
    if (batch)
        batch->markRenderDataDirty();
}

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

// ---- stages ---------------------------------------------------------------------------------------

void subwall_endpoint::generateRebars()
{
    verticalBarStage();
    edgeBarStage();
    hoopStage();
}

void subwall_endpoint::verticalBarStage()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting || !stageDirty2)
        return;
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
    case 1:
    case 3:
        if (edgeBars) {
            prepareBars(edgeBars, 3, 0, RebarKind::Plain);
            notify(edgeBars);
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
    float g = r;
    switch (main.wallPrefabType) {
    case 0: g = AnchorPlate::dimension12For(r, hoopSetting->aPType, hoopSetting->customApPropertyName); break;
    case 1: g = r + main.extendLengthAtWelding; break;
    case 2: g = std::max(setting->verticalEdgeRebarRadius, r); break;
    default: break;
    }
    const float inset = 2.0f * hoopSetting->hoopRadius + main.protection_Layer_Thickness + g;
    return float(double(size.z) / 2.0 - double(inset) + double(r));
}

float subwall_endpoint::edgeMemberBarOffset() const
{
    const auto [previous, next] = neighbourFlatWalls();
    if (previous)
        return static_cast<subwall_flat*>(previous)->faceBarOffset();
    if (next)
        return static_cast<subwall_flat*>(next)->faceBarOffset();
    return faceBarOffset();
}

bool subwall_endpoint::fromFarEnd() const
{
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
    const float m1 = previousSegmentHasOpening() || nextSegmentHasOpening() ? own.verticalRebarMarginLeft
                                                                            : own.verticalRebarMarginLeft2;
    const float d = hoopSetting->createBrandRebar ? 0.07f : own.verticalRebarMarginLeft2;
    const int32_t type = wallType();
    const float allowance = type == 1 || type == 3 ? 0.07f + d : d;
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
    if (topFloor)
        return {hoop.autoVerticalExtendLen ? main.onsiteHeight_upper_main - main.protection_Layer_Thickness
                                           : own.verticalRebarExtendLen,
                true};
    const float r = own.verticalRebarRadius;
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
    if (bars.size() != positions.size() * 2) {
        notify(part.verticalBars);
        notify(part.anchorBars);
        return;
    }
    const float deviceDepth = withDevice ? AnchorPlate::sizeFor(r, hoop.aPType, hoop.customApPropertyName) -
                                               AnchorPlate::dimension16For(r, hoop.aPType, hoop.customApPropertyName)
                                         : 0.0f;
    const int32_t mask = main.topFloorWall_RbMsk;
    int counter = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        const float x = positions[i];
        const bool hook = hooksAllowed && mask != 0 && counter % 2 == 0;
        for (int face = 0; face < 2; ++face) {
            RebarData& bar = *bars[2 * i + size_t(face)];
            RebarData::EndPointProperty start = plainEnd(0.0f);
            if (withDevice) {
                start.type = 0x800;
                start.extension = -deviceDepth;
                start.plateType = hoop.aPType;
                start.name = hoop.customApPropertyName;
                if (bar.extraEndPoints[0])
                    start.type = bar.extraEndPoints[0]->type;
            }
            RebarData::EndPointProperty end = plainEnd(E);
            bool lowered = false;
            if (withDevice && bar.extraEndPoints[1]) {
                end = *bar.extraEndPoints[1];
            } else if (hook) {
                float zSign = face == 0 ? -1.0f : 1.0f;
                if (mask == 1)
                    zSign = -1.0f;
                else if (mask == 2)
                    zSign = 1.0f;
                applyTopHook(end, main, r, zSign);
                lowered = (mask == 1 && face == 0) || (mask == 2 && face == 1);
            }
            const float s1 = start.extension;
            float top = s1 + H + E;
            if (lowered)
                top -= 2.0f * r + 0.01f;
            bar.setShape(straightShape(0.0f, top));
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
            if (k % 2 == 1) {
                plate->setPortPath({Vector3(px, py, t / 2 + 0.0001f)});
            } else {
                const float x1 = px > part.size.x / 2 ? px - 2 * g : px + 2 * g;
                plate->setPortPath({Vector3(x1, py, h - r - g), Vector3(x1, py, t / 2 + 0.0001f)});
            }
        }
    }
    notify(part.verticalBars);
    notify(part.anchorBars);
}

void subwall_endpoint::layoutVerticalBarsTruss() { layoutStraightPairs(*this, false); }

void subwall_endpoint::layoutVerticalBarsShear() { layoutStraightPairs(*this, true); }

void subwall_endpoint::layoutVerticalBarsCavity()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const std::vector<float> positions = rowPositions(true);
    const std::vector<std::shared_ptr<RebarData>> bars =
        prepareBentBars(*this, verticalBars, int32_t(positions.size() * 2));
    prepareBars(anchorBars, 2, 0, RebarKind::Bend);
    const float r = setting->verticalRebarRadius, c = main.protection_Layer_Thickness;
    const float h = edgeMemberBarOffset();
    const float B = size.y - 2 * c;
    const bool facing = wall->findSubWallOfKind(kOutside) != nullptr;
    const float C = !facing && main.outSidePanelHeightDifference != 0 ? B + main.outSidePanelHeightDifference : B;
    for (size_t i = 0; i < positions.size() && 2 * i + 1 < bars.size(); ++i) {
        for (int face = 0; face < 2; ++face) {
            RebarData& bar = *bars[2 * i + size_t(face)];
            bar.setShape(straightShape(0.0f, face == 0 ? C : B));
            bar.setRadius(r);
            bar.setEndTreatment(1, 0.0f, Vector3(0, 1, 0));
            bar.setStartTreatment(1, 0.0f, Vector3(0, 1, 0));
            bar.setOffset(Vector3(positions[i], c, face == 0 ? -(h - r) : (h - r)));
            bar.rebuild();
        }
    }
    notify(verticalBars);
    notify(anchorBars);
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
    const int64_t inner = int64_t(p.size()) - 2;
    if (inner <= 0) {
        prepareBars(verticalBars, 2, 0, RebarKind::Bend);
    } else {
        const int32_t perPosition = own.verticalRebarType == 1 ? 1 : 2;
        const std::vector<std::shared_ptr<RebarData>> bars =
            prepareBentBars(*this, verticalBars, int32_t(inner * perPosition));
        const float d = edgeMemberBarOffset() - r;
        const float e = H + own.verticalEdgeRebarIntoBeam - (r + c);
        const float b = 5 * r;
        for (int64_t j = 0; j < inner && size_t((j + 1) * perPosition) <= bars.size(); ++j) {
            const float x = p[size_t(j + 1)];
            if (own.verticalRebarType == 1) {
                RebarData& bar = *bars[size_t(j)];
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
                a.setShape(straightShape(0.0f, e));
                bb.setShape(straightShape(0.0f, e));
            } else {
                float z0 = 2 * d - b;
                const float z1 = b;
                if (z0 - z1 < 10 * r)
                    z0 = b + 10 * r < 2 * d ? b + 10 * r : 2 * d;
                a.setShape(polylineShape(
                    {{Vector3(0, 0, z0), 0}, {Vector3(0, 0, z1), 0}, {Vector3(0, b, 0), -b}, {Vector3(0, e, 0), 0}}));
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
    crankAroundBeamBars(verticalBars);

    // Bars with anchor devices, one set per run of segments.
    layoutAnchorBars(main, hoop, own, L, H, t);
    notify(verticalBars);
    notify(anchorBars);
}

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
    if (anyAbove && index >= 0) {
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
                endSegment = s >= 2 ? s - 2 : 0;
                break;
            }
        const auto& parts = segments[endSegment]->parts;
        if (!parts.empty() && parts[0] && parts[0] != this && parts[0]->kind == kEndpoint)
            b = parts[0]->getPosition().x + parts[0]->size.x - hoop.extraAPMargin - getPosition().x;
    }
    std::vector<float> positions = guardedBarPositions(a, b, hoop.extraAPSpace, 0, 0.0f);
    if (positions.empty() && std::isfinite(a) && std::isfinite(b))
        positions.push_back((a + b) / 2);
    const std::vector<std::shared_ptr<RebarData>> bars =
        prepareBentBars(*this, anchorBars, int32_t(positions.size()));
    const float ra = hoop.extraAPRadius, r = own.verticalRebarRadius, c = main.protection_Layer_Thickness;
    const float deviceDepth = AnchorPlate::sizeFor(ra, hoop.aPType, hoop.customApPropertyName) -
                              AnchorPlate::dimension16For(ra, hoop.aPType, hoop.customApPropertyName);
    const bool topFloor = main.isTopFloorWall != 0;
    float E = own.verticalRebarExtendLen;
    if (hoop.autoVerticalExtendLen)
        E = topFloor ? AnchorPlate::dimension20For(r, hoop.aPType, hoop.customApPropertyName) +
                           main.onsiteHeight_bottom_main + main.onsiteHeight_upper_main
                     : main.onsiteHeight_upper_main - c;
    const float Hb = wall->beamPart ? static_cast<subwall_base*>(wall->beamPart)->size.y : 0.0f;
    const int32_t mask = main.topFloorWall_RbMsk;
    for (size_t A = 0; A < positions.size() && A < bars.size(); ++A) {
        RebarData& bar = *bars[A];
        RebarData::EndPointProperty start = plainEnd(-deviceDepth);
        start.type = 0x800;
        start.plateType = hoop.aPType;
        start.name = hoop.customApPropertyName;
        if (bar.extraEndPoints[0])
            start.type = bar.extraEndPoints[0]->type;
        RebarData::EndPointProperty end = plainEnd(E);
        if (bar.extraEndPoints[1]) {
            end = *bar.extraEndPoints[1];
        } else if (topFloor && mask != 0 && (!main.skipBend || A == 0)) {
            const size_t u = main.skipBend ? A / 2 : A;
            const float zSign = u % 2 == 0 ? (mask == 1 ? -1.0f : 1.0f) : (mask == 2 ? 1.0f : -1.0f);
            applyTopHook(end, main, ra, zSign);
        }
        MultiLine shape;
        if (hoop.aPType != 4) {
            SingleLine foot;
            foot.addPoint(Vector3(0, deviceDepth, 0));
            foot.addPoint(Vector3(0, hoop.extraAPBottomLen, 0));
            shape.addLine(foot);
        }
        SingleLine upper;
        if (topFloor) {
            upper.addPoint(Vector3(0, Hb + H - hoop.extraAPTopLen, 0));
            upper.addPoint(Vector3(0, E + Hb + H, 0));
        } else {
            upper.addPoint(Vector3(0, deviceDepth - 0.001f, 0));
            upper.addPoint(Vector3(0, deviceDepth, 0));
            end = plainEnd(E);
        }
        shape.addLine(upper);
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

void subwall_endpoint::layoutEdgeBarsShear() {}
void subwall_endpoint::layoutEdgeBarsNonBearing() {}
void subwall_endpoint::layoutHoopsShear() {}
void subwall_endpoint::layoutHoopsCavity() {}
void subwall_endpoint::layoutHoopsNonBearing() {}
void subwall_endpoint::layoutHoopsTruss() {}

}  // namespace zel
