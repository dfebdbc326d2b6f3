// The vertical and edge bars of a wall body.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallBarPositions.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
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

void notify(RebarBatch* batch)
{
    if (batch)
        batch->markRenderDataDirty();
}

// The live bars of the group, each cleared for a new layout (user overrides kept).
std::vector<std::shared_ptr<RebarData>> preparedPlainBars(subwall_base& part, RebarBatch*& slot, int colour,
                                                          int32_t count)
{
    RebarBatch* batch = part.prepareBars(slot, colour, std::max(count, 0), RebarKind::Plain);
    std::vector<std::shared_ptr<RebarData>> bars = batch->copyRebarList(true);
    for (const auto& bar : bars)
        bar->reset(false);
    return bars;
}

}  // namespace

float neighbourBarOffset(const subwall_base* member, bool atEnd)
{
    if (!member || member->kind != subwall_base::kEndpoint)
        return 0.0f;
    const auto* edge = static_cast<const subwall_endpoint*>(member);
    const float L = edge->size.x;
    float smallest = L, largest = 0.0f;
    if (edge->verticalBars)
        for (const auto& bar : edge->verticalBars->copyBendRebarList()) {
            if (bar->removed || bar->shape.lines.empty() || bar->shape.lines[0].vertices.empty())
                continue;
            const float x = bar->shape.lines[0].vertices[0].x + bar->offset.x;
            smallest = std::min(smallest, x);
            largest = std::max(largest, x);
        }
    if (smallest < largest)
        return atEnd ? L - largest : smallest;
    // Fewer than two bar lines: the member's own row, from its margin at its spacing.
    const float e = edge->setting->verticalRebarMarginLeft, s = edge->setting->verticalRebarSpace;
    if (!std::isfinite(s) || !(s > 1e-4f))
        return atEnd ? e : e;
    const double gaps = std::clamp((double(L) + 0.0001 - 2.0 * double(e)) / double(s), 0.0, double(kMaxBarsPerRow));
    return atEnd ? L - (e + float(int(gaps)) * s) : e;
}

float subwall_flat::faceBarOffset() const
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return 0.0f;
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_flatSetting2& own = *flatSetting;
    float h = 0;
    if (main.wallPrefabType == 0 || main.wallPrefabType == 2)
        h = AnchorPlate::dimension12For(own.verticalRebarRadius_Bold, hoopSetting->aPType,
                                        hoopSetting->customApPropertyName);
    else
        h = main.extendLengthAtWelding + std::max(own.verticalRebarRadius_normal, own.verticalRebarRadius_Bold);
    std::vector<subwall_base*> members;
    runOfKind(members, kEndpoint);
    float value = size.z / 2 - (2 * hoopSetting->hoopRadius + main.protection_Layer_Thickness + h) +
                  own.verticalRebarRadius_Bold;
    if (size.x <= 0.25f && !members.empty())
        value = size.z / 2;
    for (subwall_base* m : members)
        value = std::min(value, static_cast<subwall_endpoint*>(m)->faceBarOffset());
    return value;
}

void subwall_flat::generateRebars()
{
    updateVerticalBars();
    updateEdgeBars();
    updateHoops();
    updateTieBars();
    updateTrussBars();
}

void subwall_flat::updateVerticalBars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting || !stageDirty2)
        return;
    stageDirty2 = 0;
    const int32_t type = wall->mainSetting->wallPrefabType;
    if (type < 0 || type > 3)
        return;
    if (size.x < wall->mainSetting->minReinforcedLength + 0.0005f) {
        prepareBars(ve, 1, 0, RebarKind::Plain);
        prepareBars(veb, 2, 0, RebarKind::Bend);
        notify(ve);
        notify(veb);
        return;
    }
    const auto [previous, next] = adjacentEdgeMembers();
    if (previous)
        static_cast<subwall_endpoint*>(previous)->verticalBarStage();
    if (next)
        static_cast<subwall_endpoint*>(next)->verticalBarStage();
    if (type == 0 || type == 2)
        layoutStaggeredBars();
    else
        layoutZonedBars();
}

void subwall_flat::updateEdgeBars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting || !stageDirty3)
        return;
    stageDirty3 = 0;
    const int32_t type = wall->mainSetting->wallPrefabType;
    if (type == 0 || type == 2) {
        layoutEdgeBars();
    } else if (vee) {
        prepareBars(vee, 3, 0, RebarKind::Plain);
        notify(vee);
    }
}

void subwall_flat::layoutStaggeredBars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_flatSetting2& own = *flatSetting;
    const subwall_flatHoopSetting& hoop = *hoopSetting;
    const auto [previous, next] = adjacentEdgeMembers();
    const float L = size.x, Hh = size.y, T = size.z, c = main.protection_Layer_Thickness;
    const float z0 = faceBarOffset();

    StaggeredRowInput in;
    in.length = L;
    in.spacing = own.verticalRebarSpace_Bold;
    in.hasPrevious = previous != nullptr;
    in.hasNext = next != nullptr;
    in.createBrandRebar = hoop.createBrandRebar != 0;
    in.edgeSpaceMin = own.verticalRebarEdgeSpace_min;
    in.edgeSpaceMax = own.verticalRebarEdgeSpace_max;
    const float e = hoop.createBrandRebar ? hoop.rbBandMargin : own.verticalRebarEdgeSpace_min;
    in.start = previous ? -neighbourBarOffset(previous, true) : e;
    in.end = next ? L + neighbourBarOffset(next, false) : L - e;
    const std::vector<float> positions = staggeredRowPositions(in);
    if (positions.empty()) {
        prepareBars(ve, 1, 0, RebarKind::Plain);
        prepareBars(veb, 2, 0, RebarKind::Bend);
        notify(ve);
        notify(veb);
        return;
    }
    const auto pattern = boldSlotPattern(positions.size(), own.aPSpan);
    int32_t B = 0;
    for (const auto& slots : pattern)
        B += int32_t(slots[0]) + int32_t(slots[1]);
    const int32_t n = int32_t(positions.size());
    const auto normal = preparedPlainBars(*this, ve, 1, 2 * n - B);
    const auto bold = prepareBentBars(*this, veb, B);

    const float rb = own.verticalRebarRadius_Bold, rn = own.verticalRebarRadius_normal;
    const float p1 = AnchorPlate::dimension12For(rb, hoop.aPType, hoop.customApPropertyName);
    const float deviceSize = AnchorPlate::sizeFor(rb, hoop.aPType, hoop.customApPropertyName);
    const float p2 = AnchorPlate::dimension16For(rb, hoop.aPType, hoop.customApPropertyName);
    float D = own.verticalRebarExtendLen_Bold;
    if (hoop.autoVerticalExtendLen)
        D = main.isTopFloorWall ? main.onsiteHeight_upper_main - c
                                : AnchorPlate::dimension20For(rb, hoop.aPType, hoop.customApPropertyName) +
                                      main.onsiteHeight_bottom_main + main.onsiteHeight_upper_main;
    RebarData::EndPointProperty bottom;
    bottom.type = 2048;
    bottom.extension = p2 - deviceSize;
    bottom.hookDirection = Vector3(0, 1, 0);
    bottom.plateType = hoop.aPType;
    bottom.name = hoop.customApPropertyName;
    RebarData::EndPointProperty topPlain;
    topPlain.type = 1;
    topPlain.extension = D;
    topPlain.hookDirection = Vector3(0, 1, 0);

    size_t nextNormal = 0, nextBold = 0;
    int32_t boldSoFar = 0;
    for (size_t j = 0; j < positions.size(); ++j) {
        const float x = positions[j];
        for (int face = 0; face < 2; ++face) {
            const float z = face == 0 ? z0 - rn : -(z0 - rb);
            if (!pattern[j][size_t(face)]) {
                if (nextNormal >= normal.size())
                    continue;
                RebarData& bar = *normal[nextNormal++];
                bar.setShape(straightShape(c, Hh - c));
                bar.setRadius(rn);
                bar.setOffset(Vector3(x, 0, z));
                bar.rebuild();
                continue;
            }
            if (nextBold >= bold.size())
                continue;
            RebarData& bar = *bold[nextBold++];
            RebarData::EndPointProperty top = topPlain;
            if (bar.extraEndPoints[1]) {
                top = *bar.extraEndPoints[1];
            } else if (main.isTopFloorWall && main.topFloorWall_RbMsk != 0 && (!main.skipBend || boldSoFar % 2 == 0)) {
                const size_t u = main.skipBend ? j / 2 : j;
                const int32_t mask = main.topFloorWall_RbMsk;
                const float zSign = u % 2 == 0 ? (mask == 1 ? -1.0f : 1.0f) : (mask == 2 ? 1.0f : -1.0f);
                applyTopHook(top, main, rb, zSign);
            }
            ++boldSoFar;
            bar.setShape(straightShape(0.0f, Hh + top.extension + p2 - deviceSize));
            bar.setRadius(rb);
            bar.setEndPointProperty(true, bottom);
            bar.setEndPointProperty(false, top);
            bar.setOffset(Vector3(x, deviceSize - p2, z));
            bar.rebuild();
            const std::shared_ptr<AnchorPlate> plate = bar.startPlate;
            if (plate && !plate->removed) {
                const float px = plate->position.x, py = plate->position.y;
                if (face == 0) {
                    plate->setPortPath({Vector3(px, py, T / 2 + 0.0001f)});
                } else {
                    const float x1 = px <= L / 2 ? px + 2 * p1 : px - 2 * p1;
                    plate->setPortPath({Vector3(x1, py, (z0 - rb) - p1), Vector3(x1, py, T / 2 + 0.0001f)});
                }
            }
        }
    }
    notify(ve);
    notify(veb);
}

void subwall_flat::layoutZonedBars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_flatSetting2& own = *flatSetting;
    const subwall_flatHoopSetting& hoop = *hoopSetting;
    wall->verticalBarsChanged = 1;
    const auto [previous, next] = adjacentEdgeMembers();
    const float c = main.protection_Layer_Thickness, z0 = faceBarOffset();

    ZonedRowInput in;
    in.length = size.x;
    in.spacing = own.verticalRebarSpace_Bold;
    in.zoneSpacing = hoop.rbSpace_edge_y;
    in.bandMargin = hoop.rbBandMargin;
    in.hasPrevious = previous != nullptr;
    in.hasNext = next != nullptr;
    in.previousOffset = neighbourBarOffset(previous, true);
    in.nextOffset = neighbourBarOffset(next, false);
    in.zoneLeft = hoop.increaseDensityAtEdge_left != 0;
    in.zoneRight = hoop.increaseDensityAtEdge_right != 0;
    in.zoneCountLeft = hoop.increaseDensityRbCount_left;
    in.zoneCountRight = hoop.increaseDensityRbCount_right;
    in.trussWall = main.wallPrefabType == 3;
    const ZonedRow row = zonedRowPositions(in);

    const float I = size.y - 2 * c;
    const bool facing = wall->findSubWallOfKind(kOutside) != nullptr;
    const float J = !facing && main.outSidePanelHeightDifference != 0 ? I + main.outSidePanelHeightDifference : I;
    const float rn = own.verticalRebarRadius_normal, rb = own.verticalRebarRadius_Bold;
    const auto normal = preparedPlainBars(*this, ve, 1, int32_t(2 * row.middle.size()));
    const auto bold = prepareBentBars(*this, veb, int32_t(2 * row.zone.size()));
    for (size_t i = 0; i < row.middle.size() && 2 * i + 1 < normal.size(); ++i)
        for (int face = 0; face < 2; ++face) {
            RebarData& bar = *normal[2 * i + size_t(face)];
            bar.setShape(straightShape(0.0f, face == 0 ? J : I));
            bar.setRadius(rn);
            bar.setOffset(Vector3(row.middle[i], c, face == 0 ? -(z0 - rn) : z0 - rn));
            bar.rebuild();
        }
    for (size_t i = 0; i < row.zone.size() && 2 * i + 1 < bold.size(); ++i)
        for (int face = 0; face < 2; ++face) {
            RebarData& bar = *bold[2 * i + size_t(face)];
            bar.setShape(straightShape(0.0f, face == 0 ? J : I));
            bar.setRadius(rb);
            bar.setStartTreatment(1, 0.0f, Vector3(0, 1, 0));
            bar.setEndTreatment(1, 0.0f, Vector3(0, 1, 0));
            bar.setOffset(Vector3(row.zone[i], c, face == 0 ? -(z0 - rn) : z0 - rn));
            bar.rebuild();
        }
    notify(ve);
    notify(veb);
}

void subwall_flat::layoutEdgeBars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    const subwall_mainSetting& main = *wall->mainSetting;
    const subwall_flatHoopSetting& hoop = *hoopSetting;
    const float L = size.x;
    if (L < main.minReinforcedLength + 0.0005f || L <= 0.05f || !hoop.createBrandRebar) {
        prepareBars(vee, 3, 0, RebarKind::Plain);
        notify(vee);
        return;
    }
    const auto [previous, next] = adjacentEdgeMembers();
    std::vector<float> positions;
    if (!previous)
        positions.push_back(hoop.rbBandMargin);
    if (!next)
        positions.push_back(L - hoop.rbBandMargin);
    const auto bars = preparedPlainBars(*this, vee, 3, int32_t(2 * positions.size()));
    const float c = main.protection_Layer_Thickness, w = faceBarOffset() - hoop.rbBandRadius;
    for (size_t i = 0; i < positions.size() && 2 * i + 1 < bars.size(); ++i)
        for (int face = 0; face < 2; ++face) {
            RebarData& bar = *bars[2 * i + size_t(face)];
            bar.setShape(straightShape(c, size.y - c));
            bar.setRadius(hoop.rbBandRadius);
            bar.setOffset(Vector3(positions[i], 0, face == 0 ? -w : w));
            bar.rebuild();
        }
    notify(vee);
}

// The later stages are laid out with the hoops, ties and truss bars.
void subwall_flat::updateHoops()
{
    if (!owningWall() || !stageDirty1)
        return;
    stageDirty1 = 0;
}

void subwall_flat::updateTieBars()
{
    if (!owningWall() || !stageDirty4)
        return;
    stageDirty4 = 0;
}

void subwall_flat::updateTrussBars() {}

}  // namespace zel
