// The slab panel values of the building file as the writer first gathered them: the identity read
// from the panel's full merged identification record (both corners built one after the other over
// a copy of the outline, bars and trusses included) and cut to its first three lists. Kept as the
// reference the writer's values are compared with.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/ComponentNumbering.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WaterStopProperty2.h"
#include "export/BuildingRecordWriter.h"
#include "export/BuildingRecords.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarData.h"
#include "rebar/RebarBatch.h"
#include "rebar/walkingReinforcement.h"
#include "slab/PanelRebarRow.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace formerrecords {

using namespace zel;

inline RecordBox recordBoxOf(const VORN::Aabb& box)
{
    RecordBox out;
    if (box.isNull() || box.isInfinite())
        return out;
    out.centre = {box.getCenter().x, box.getCenter().y, box.getCenter().z, 0};
    out.halfSize = {box.getHalfSize().x, box.getHalfSize().y, box.getHalfSize().z, 0};
    return out;
}

inline std::vector<uint32_t> identityOf(const std::shared_ptr<IDData>& id)
{
    std::vector<uint32_t> out;
    if (!id)
        return out;
    for (int i = 0; i < 3; ++i)
        out.insert(out.end(), id->lists[size_t(i)].begin(), id->lists[size_t(i)].end());
    return out;
}

inline MemberInfoValues commonInfo(BaseObject& member, FloorLayer& floor)
{
    MemberInfoValues info;
    info.floorText = floor.floorRangeText();
    info.startFloor = floor.startFloorNumber();
    info.idText = idText(uint64_t(member.getUniqueId()));
    return info;
}

// Outline extent of the plain lines; 0 for an outline without a plain vertex.
inline std::pair<float, float> plainExtent(const MultiLine& outline)
{
    float x0 = FLT_MAX, x1 = -FLT_MAX, z0 = FLT_MAX, z1 = -FLT_MAX;
    for (const SingleLine& line : outline.lines) {
        if (line.kind != 0)
            continue;
        for (const auto& v : line.vertices) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
        }
    }
    if (x0 > x1)
        return {0.0f, 0.0f};
    return {x1 - x0, z1 - z0};
}

// The length of line i of the bar, 0 for an index that names no line.
inline float lineLengthAt(RebarData& bar, int32_t i)
{
    if (i < 0 || size_t(i) >= bar.shape.lines.size())
        return 0.0f;
    return bar.shapeCaches().lines[size_t(i)].getLength();
}

// The bar statistics rows of a slab panel as record rows: the three part bars of a truss entry,
// the lifting reinforcement (kind 9) and plain bar entries.
inline std::vector<RebarItemValues> panelRebarRows(subPlate& panel, const plateSetting* s)
{
    std::vector<RebarItemValues> out;
    const std::string* trussName = s ? &s->trussSpecName : nullptr;
    for (PanelRebarRow& row : panel.rebarStatistics(false, nullptr, true).rows) {
        if (row.trussBar) {
            walkingReinforcement& truss = *row.trussBar;
            truss.updateGeometry();
            const auto& chords = truss.getChordShape();
            struct Part {
                const std::shared_ptr<RebarData>& bar;
                std::string name;
                std::string grade;
                int32_t count;
            };
            const Part parts[] = {
                {chords[0], truss.getSpecificationName(), lookupWalkingChordGradeA(trussName), row.count},
                {chords[1], "腹筋", lookupWalkingWebGrade(trussName), 2 * row.count},
                {chords[3], "下弦", lookupWalkingChordGradeB(trussName), 2 * row.count},
            };
            for (const Part& part : parts) {
                if (!part.bar || part.bar->removed)
                    continue;
                RebarItemValues r;
                r.kind = row.kind;
                r.lineIndex = row.lineIndex;
                r.weight = part.bar->computeWeight(-1);
                r.name = r.specText = part.name;
                r.grade = part.grade;
                r.count = part.count;
                r.label = -1;
                r.length = lineLengthAt(*part.bar, 0);
                r.diameter = 2 * part.bar->radius;
                out.push_back(std::move(r));
            }
        }
        if (row.kind == 9) {
            RebarItemValues r;
            r.kind = 9;
            r.lineIndex = -1;
            r.weight = row.unitWeight;
            r.count = row.count;
            r.length = row.length;
            r.diameter = row.diameter;
            r.name = row.name.empty() ? std::string("吊点加强筋") : row.name;
            r.specText = row.position.empty() ? r.name : row.position;
            r.grade = recordSteelGradeText(row.steelGrade);
            r.label = -1;
            out.push_back(std::move(r));
        }
        if (row.bar) {
            RebarItemValues r;
            r.kind = row.kind;
            r.lineIndex = row.lineIndex;
            const bool inRange = row.lineIndex >= 0 && size_t(row.lineIndex) < row.bar->shape.lines.size();
            r.weight = inRange ? row.bar->computeWeight(row.lineIndex) : 0.0f;
            r.count = row.count;
            r.label = -1;
            r.length = lineLengthAt(*row.bar, row.lineIndex);
            r.diameter = 2 * row.bar->radius;
            r.name = row.name.empty() ? std::string("条筋") : row.name;
            r.specText = row.position.empty() ? r.name : row.position;
            r.grade = recordSteelGradeText(row.steelGrade);
            out.push_back(std::move(r));
        }
    }
    return out;
}

// A box of the scene's world (the floor where the view shows it) moved to the floor's place in
// the building.
inline VORN::Aabb shownBoxInBuilding(const VORN::Aabb& box, const FloorLayer& floor)
{
    if (box.isNull() || box.isInfinite())
        return box;
    VORN::Vector3 at, scale;
    VORN::Quaternion orientation;
    floor.worldTransform(at, orientation, scale);
    const VORN::Vector3 shift = floorOriginInBuilding(floor) - at;
    return VORN::Aabb::newFromExtents(box.getMinimum() + shift, box.getMaximum() + shift);
}

// The member's body box in the building, with what the view shows of it and its children (bars,
// built-in items) where the view has drawn them.
inline VORN::Aabb memberBoxInBuilding(const BaseObject& member, const VORN::Aabb& body, const VORN::Aabb& shown,
                               const FloorLayer& floor)
{
    VORN::Aabb box = boxInBuilding(member, body, floor);
    const VORN::Aabb seen = shownBoxInBuilding(shown, floor);
    if (!seen.isNull() && !seen.isInfinite())
        box.merge(seen);
    return box;
}


inline SlabPanelValues slabPanelValues(subPlate& panel, FloorLayer& floor)
{
    SlabPanelValues v;
    const std::shared_ptr<plateSetting> s = panel.effectivePlateSetting();
    MultiLine& outline = panel.baseOutline;
    const float t = panel.thickness;
    v.info = commonInfo(panel, floor);
    v.info.thickness = t;
    // Each loop is triangulated once for all the areas and volumes.
    const MultiLine::Areas areas = outline.getAreas();
    v.info.volumeNet = std::fabs(t) * areas.net;
    v.info.volumeGross = std::fabs(t) * areas.outer;
    v.info.volumeNetLarge = std::fabs(t) * areas.netLarge;
    v.info.volumeGross2 = std::fabs(t) * areas.outer;
    v.info.outerArea = areas.outer;
    v.info.netArea = areas.net;
    v.info.box = recordBoxOf(memberBoxInBuilding(panel, panel.mesh ? panel.mesh->getBounds() : VORN::Aabb::BOX_NULL,
                                                 panel.getWorldBounds(false, ~0x200000u), floor));
    v.info.concreteGrade = recordConcreteGradeText(s ? s->concreteGradeIndex : -1);
    v.info.identity = identityOf(panel.makeIdData(false));
    v.info.concreteVolume = v.info.volumeNetLarge - panel.embeddedSteelVolume();

    std::vector<std::pair<std::string, int32_t>> boxTypes;
    for (SingleLine& line : outline.lines) {
        OutlineLineValues l;
        for (const auto& p : line.vertices)
            l.points.push_back({p.x, p.y, p.z, p.arcValue});
        l.length = line.getLength();
        if (line.kind == 3) {
            // Looked up only: a type missing from the catalogue is written with the defaults and
            // adds no record to the catalogue.
            l.kind = 1;
            l.itemName = line.refName;
            const auto found = getCableBoxProperty(line.refName);
            const CableBoxProperty2 defaults;
            const CableBoxProperty2& p = found ? *found : defaults;
            l.material = p.materialQuality;
            l.cableBoxHeight = p.height;
            l.cableBoxSizeA = p.width;
            l.cableBoxSizeB = p.length;
            l.cableBoxValue5 = p.locknutDiameter;
            l.cableBoxValue4 = p.locknutCount;
            ++v.cableBoxCount;
            boxTypes.push_back({line.refName, 1});
        } else if (line.kind == 4) {
            l.kind = 2;
            l.itemName = line.refName2;
            const auto found = getWaterStopProperty(line.refName);
            const WaterStopProperty2 defaults;
            const WaterStopProperty2& p = found ? *found : defaults;
            l.material = p.materialQuality;
            l.waterStopSize = p.diameter;
            ++v.waterStopCount;
        }
        v.outline.push_back(std::move(l));
    }
    v.cableBoxTypes = countByName(boxTypes);
    const auto [width, length] = plainExtent(outline);
    v.width = width;
    v.length = length;
    if (s) {
        v.trussSpec = !s->trussSpecName.empty() ? s->trussSpecName : recordTrussTypeText(s->trussTypeIndex);
        v.steelGrade = recordSteelGradeText(s->steelGradeIndex);
        v.trussChordGradeA = lookupWalkingChordGradeA(&s->trussSpecName);
        v.trussWebGrade = lookupWalkingWebGrade(&s->trussSpecName);
        v.trussChordGradeB = lookupWalkingChordGradeB(&s->trussSpecName);
        v.stiffenerLength = int32_t(std::lround(s->stiffenerLength * 1000.0f));
        // The panel's live truss bars, one line each (the objects linked to them are the lifting
        // points, none before they are placed).
        if (s->slabType != 2 && panel.trusses)
            for (const auto& truss : panel.trusses->copyWalkingList())
                v.trussCount += truss && !truss->removed ? 1 : 0;
    }
    if (panel.trusses)
        for (const auto& truss : panel.trusses->copyWalkingList())
            if (truss && !truss->removed)
                v.trusses.push_back({truss->computeLength(-1), truss->specName, 1});
    v.rebars = panelRebarRows(panel, s.get());
    v.outlineLabel = -1;
    v.name = makeQualifiedName(panel, false);
    return v;
}

}  // namespace formerrecords
