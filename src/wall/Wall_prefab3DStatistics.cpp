// The wall's statistics step: boxes, bar rows, centre lines and the combined mesh that the wall's
// drawings and exports read. Runs on the application thread; drawing code never sorts or rebuilds.
#include "wall/Wall_prefab3D.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "dxf/RebarLegend.h"
#include "geometry/MoveableMesh.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"

namespace zel {

std::vector<subwall_base*> Wall_prefab3D::barCarrierParts() const
{
    std::vector<subwall_base*> carriers;
    if (beamPart)
        carriers.push_back(beamPart);
    if (outerLeafPart)
        carriers.push_back(outerLeafPart);
    for (const auto& segment : segments) {
        for (subwall_base* part : segment->parts)
            if (part)
                carriers.push_back(part);
        for (const auto& [a, b] : segment->sidePlates)
            for (subwall_base* plate : {a, b})
                if (plate)
                    carriers.push_back(plate);
    }
    return carriers;
}

void Wall_prefab3D::collectRebarStatistics(bool nameVariant)
{
    WallStatistics& s = statistics;
    s.barRows.clear();
    s.partBarBoxes.clear();
    s.centreLines.clear();
    s.barMarkLines.clear();
    s.heightMarkLines.clear();
    s.edgeDimLines.clear();
    s.solidDimLines.clear();
    if (!mainSetting)
        return;
    const subwall_mainSetting& m = *mainSetting;
    const float L = size.x, H = size.y, t = size.z;
    const float sBot = m.onsiteHeight_bottom_main, sTop = m.onsiteHeight_upper_main;

    // Boxes of the body, the insulation and the outer leaf; their union reaches the window plates.
    s.hasOuterLeaf = m.haveOutsideComponent != 0;
    s.hasInsulation = m.haveWarmComponent != 0;
    s.hasWindowPlates = std::any_of(m.haveWindowPlate.begin(), m.haveWindowPlate.end(), [](uint8_t v) { return v; });
    s.bodyMin = {0, sBot, -t / 2};
    s.bodyMax = {L, H - sTop, t / 2};
    const float ins = s.hasInsulation ? m.warmComponentWidth : 0.0f, leaf = m.outsideComponentWidth;
    const float layerBottom = m.onsiteHeight_bottom_outside, layerTop = H - m.onsiteHeight_upper_outside;
    s.insulationMin = s.insulationMax = s.outerLeafMin = s.outerLeafMax = VORN::Vector3::ZERO;
    if (s.hasInsulation) {
        s.insulationMin = {-m.warmComponentLength_left, layerBottom, -t / 2 - ins};
        s.insulationMax = {L + m.warmComponentLength_right, layerTop, -t / 2};
    }
    if (s.hasOuterLeaf) {
        s.outerLeafMin = {-(m.warmComponentLength_left + m.warmCompentHalfSpace_left), layerBottom, -t / 2 - ins - leaf};
        s.outerLeafMax = {L + m.warmComponentLength_right + m.warmCompentHalfSpace_right, layerTop, -t / 2 - ins};
    }
    RebarBox overall;
    overall.add(s.bodyMin);
    overall.add(s.bodyMax);
    if (s.hasInsulation) {
        overall.add(s.insulationMin);
        overall.add(s.insulationMax);
    }
    if (s.hasOuterLeaf) {
        overall.add(s.outerLeafMin);
        overall.add(s.outerLeafMax);
    }
    if (s.hasWindowPlates)
        overall.min.z -= m.windowPlateBulgWidth;
    s.overallMin = overall.min;
    s.overallMax = overall.max;
    s.bodyCentre = (s.bodyMin + s.bodyMax) * 0.5f;

    const std::vector<subwall_base*> carriers = barCarrierParts();
    s.partBarBoxes.clear();
    for (subwall_base* part : carriers) {
        const RebarBox box = partsRebarBox({part}, false), second = partsRebarBox({part}, true);
        s.partBarBoxes[part] = {box.min, box.max, second.min, second.max};
    }
    const RebarBox parts = partsRebarBox(carriers, true);
    s.partsMin = parts.isEmpty() ? VORN::Vector3::ZERO : parts.min;
    s.partsMax = parts.isEmpty() ? VORN::Vector3::ZERO : parts.max;

    // Truss geometry made current here, so that the tables only read it.
    for (subwall_base* part : subWallsOfKind(subwall_base::kFlat))
        if (auto* flat = dynamic_cast<subwall_flat*>(part); flat && flat->wk)
            for (const auto& truss : flat->wk->copyWalkingList())
                if (truss->dirty)
                    truss->updateGeometry();

    // Bar rows: class codes into the bars, identical lines grouped, one row per group.
    RebarBatchClasses classes = classifyRebarBatches(carriers);
    const auto addOwn = [&](RebarBatch* group, int32_t code) {
        if (group)
            if (auto shared = std::dynamic_pointer_cast<RebarBatch>(group->weak_from_this().lock()))
                classes[code].push_back(std::move(shared));
    };
    addOwn(barGroupCH, 36);
    addOwn(barGroupCV, 37);
    addOwn(barGroupCS, 38);
    addOwn(barGroupE, 20);
    addOwn(barGroupF, 18);
    std::vector<std::shared_ptr<RebarData>> bars;
    for (const auto& [code, groups] : classes)
        for (const auto& group : groups)
            for (auto& bar : group->copyRebarList(true)) {
                bar->barClassCode = code;
                bars.push_back(std::move(bar));
            }
    const BarLineIndexGroups groups = collectRebarLineIndexGroups(bars, nullptr, false, 0);
    for (size_t i = 0; i < groups.size(); ++i) {
        const auto& group = groups[i];
        for (const auto& [barIndex, line] : group) {
            RebarData& bar = *bars[size_t(barIndex)];
            const size_t n = bar.shape.lines.size();
            if (n == 0)
                continue;
            if (bar.lineGroupNumbers.size() != n)
                bar.lineGroupNumbers.resize(n, 0);
            if (line >= 0 && size_t(line) < n)
                bar.lineGroupNumbers[size_t(line)] = int32_t(i);
        }
        if (group.empty())
            continue;
        RebarGroupRecord row;
        row.bar = bars[size_t(group.front().first)];
        row.barClassCode = row.bar->barClassCode;
        row.gradeIndex = m.rebar_Intensity;
        row.lineIndex = group.front().second;
        row.count = int32_t(group.size());
        row.legendCode = rebarLegendCode(row.barClassCode, int(i)).asUTF8();
        row.scheduleName = rebarScheduleName(row.barClassCode, nameVariant).asUTF8();
        const int32_t c = row.barClassCode;
        if (c == 10 || c == 14 || c == 15 || c == 16 || c == 27 || c == 30 || c == 31 || c == 33 || c == 35 || c == 36)
            row.displayName = "水平筋";
        else if (c == 11 || c == 12 || c == 13 || c == 28 || c == 32 || c == 34 || c == 37)
            row.displayName = "竖向筋";
        else if (c >= 18 && c <= 23 && c != 19)
            row.displayName = "箍筋";
        else if (c == 19 || c == 24 || c == 25 || c == 26 || c == 29 || c == 38)
            row.displayName = "拉筋";
        s.barRows.push_back(std::move(row));
    }
    // The one ordering of the rows; the sheet's tables read them in it and never sort again.
    std::stable_sort(s.barRows.begin(), s.barRows.end(), rebarCodeLess);

    // Centre lines through the middle of the openings (one through the middle of the wall when
    // there are none).
    const float reach = std::max(H, s.overallMax.y);
    if (!m.fillsOpenings())
        for (const auto& segment : segments)
            if (const SegmentOpening* o = segment->firstOpening()) {
                const float xm = (o->x0 + o->x1) / 2;
                s.centreLines.push_back({{xm, s.overallMin.y, 0}, {xm, reach, 0}});
            }
    if (s.centreLines.empty())
        s.centreLines.push_back({{L / 2, s.overallMin.y, 0}, {L / 2, reach, 0}});

    // Bar marks: one vertical line per distinct (kind, radius, length) of the marked slot groups
    // of the flat parts and edge members, at the group's lowest bar point moved inside.
    {
        // Keyed by all three values in full: a 32-bit packing keeps only the length modulo 256 mm
        // and lets 2,800 and 3,056 mm bars share a mark.
        std::map<std::tuple<uint16_t, int64_t, int64_t>, VORN::Vector3> marks;
        std::vector<std::tuple<uint16_t, int64_t, int64_t>> order;
        // Slots counted from 0 as the part lists its groups (the slot lookup counts from 1).
        const auto addBarMark = [&](const subwall_base& part, int slot, uint16_t kind) {
            RebarBatch* group = barGroupInSlot(part, slot + 1);
            if (!group)
                return;
            const auto groupBars = group->copyRebarList(false);
            if (groupBars.empty())
                return;
            VORN::Vector3 lowest = groupBars.front()->offset;
            for (const auto& bar : groupBars)
                lowest.makeFloor(bar->offset);
            VORN::Vector3 p = lowest + group->getPosition() + part.getPosition();
            const float b = kind == 1 ? 0.045f : 0.075f;
            p.x += p.x + b > L ? -b : b;
            float length = 0;
            for (const SingleLine& line : groupBars.front()->shape.lines)
                length += line.measureLength();
            const auto key = std::make_tuple(kind, int64_t(std::llround(double(groupBars.front()->radius) * 1000.0)),
                                             int64_t(std::llround(double(length) * 1000.0)));
            if (marks.emplace(key, p).second)
                order.push_back(key);
        };
        for (subwall_base* part : subWallsOfKind(subwall_base::kFlat)) {
            addBarMark(*part, 2, 1);
            addBarMark(*part, 1, 2);
        }
        for (subwall_base* part : subWallsOfKind(subwall_base::kEndpoint)) {
            addBarMark(*part, 6, 1);
            addBarMark(*part, 4, 4);
            if (!m.isTopFloorWall)
                addBarMark(*part, 5, 4);
        }
        const float top = H - sTop + std::max(m.outSidePanelHeightDifference, 0.0f);
        for (const auto& key : order) {
            const VORN::Vector3& p = marks[key];
            s.barMarkLines.push_back({std::get<0>(key), {p.x, top, t / 2}, {p.x, sBot, -t / 2}});
        }
        std::stable_sort(s.barMarkLines.begin(), s.barMarkLines.end(),
                         [](const BarMarkLine& a, const BarMarkLine& b) { return a.bottom.x < b.bottom.x; });
    }

    // The horizontal cut lines of the sheet: just under the body's top and just above its bottom
    // (the runs between door openings are not split here), by height descending.
    s.edgeDimLines.push_back({{0, H - sTop - 0.05f, 0}, {L, H - sTop - 0.05f, 0}});
    s.edgeDimLines.push_back({{0, sBot + 0.1f, 0}, {L, sBot + 0.1f, 0}});

    // One mesh of the body and the item meshes (hand holes of both faces, key holes).
    auto mesh = std::make_shared<MoveableMesh>();
    if (mergedPart && mergedPart->bodyMesh) {
        const VORN::Matrix4 at = mergedPart->getLocalMatrix();
        mesh->append(*mergedPart->bodyMesh, &at);
    }
    for (WallBuildIn_Mesh* items : {itemMeshB, itemMeshC, itemMeshD})
        if (items && items->mesh)
            mesh->append(*items->mesh);
    s.combinedMesh = std::move(mesh);
}

}  // namespace zel
