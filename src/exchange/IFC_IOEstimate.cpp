/*
 * Estimates how large an IFC export would come out by counting geometry instead of writing it.
 * Faces, loop points and points are summed for the selected floors, and figuresFromSums turns the
 * three sums into two figures. Control runs from estimateSize or estimateSizeCached through
 * countFloorForEstimate and countFloorCopy to one counter per member type, which ends in countMesh
 * or countRebarBatch; floors that do not export model members are counted from recognised outlines
 * instead. The option bits are shared by all these steps, so both entry points first replace them
 * with their effective form. A floor's first copy must be counted before its later ones.
 */
#include "exchange/IFC_IO.h"

#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "model/ObjectManager.h"
#include "model/Wall.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {

// Weighs the sums in double and derives the second figure from the first. For 12 triangles on 8
// points (36 loop points) the bracket is about 161.05, so the first figure is about 0.000169 and
// the second about 0.0126.
std::array<float, 2> IFC_IO::figuresFromSums(int32_t faces, int32_t loopPoints, int32_t points)
{
    const double weighted =
        (0.3086305417780553 * loopPoints - 27.88903063779705 * points + 31.087459235377548 * faces) * 1.1 *
        std::ldexp(1.0, -20);
    float x = float(weighted);
    // The points weigh negatively, so small meshes can fall below zero: a box of 6 quads with 24
    // loop points and 8 points gives about -29.2 in the bracket. The negated test turns a NaN into
    // zero as well.
    if (!(x > 0.0f))
        x = 0.0f;
    const float scaled = x * 1024.0f;
    return {x, float(double(scaled) / 13.7)};
}

// A face counts once however many loops it has, while each of its loops adds its own length: a
// square with a square hole is 1 face and 8 loop points. Shared corners count once in points but
// once per use in loopPoints. A mesh without positions counts as nothing, even if it has polygons.
IfcSizeCounts IFC_IO::countMesh(const MoveableMesh* mesh) const
{
    IfcSizeCounts counts;
    if (!mesh || !mesh->positions)
        return counts;
    counts.points = int32_t(mesh->positions->size());
    if (mesh->polygons) {
        // Each polygon's loop list lives apart from the polygon: all of them are asked for
        // before they are read.
        for (const PolygonData& polygon : *mesh->polygons)
            __builtin_prefetch(polygon.loops.data());
        for (const PolygonData& polygon : *mesh->polygons) {
            ++counts.faces;
            for (const auto& loop : polygon.loops)
                counts.loopPoints += int32_t(loop.size());
        }
    }
    return counts;
}

// Bodies and bars are switched separately, for the first copy by their own bit and for later
// copies by the matching copies bit as well. A later copy can therefore count bars without a body,
// or the reverse.
IfcSizeCounts IFC_IO::countBeam(Beam2* beam, bool firstCopy)
{
    if (!beam || !passesPrecastFilter(beam->layerColours != 0))
        return {};
    IfcSizeCounts counts;
    // The body mesh is only the fallback; the two are never added together, which would count the
    // beam twice.
    if ((options & kBeamBodies) && (firstCopy || (options & kBodiesOnCopies)))
        counts = countMesh(beam->mesh ? beam->mesh.get() : beam->bodyMesh.get());
    if ((options & kBeamBars) && (firstCopy || (options & kBarsOnCopies)))
        for (BeamBarSlot slot : {BeamBarSlot::BottomBars, BeamBarSlot::SideBars, BeamBarSlot::ShroudWires,
                                 BeamBarSlot::Hoops, BeamBarSlot::ErectionBars, BeamBarSlot::LiftingRings})
            counts += countRebarBatch(beam->barSlot(slot));
    return counts;
}

IfcSizeCounts IFC_IO::countWall(Wall* wall, bool firstCopy)
{
    if (!wall || !passesPrecastFilter(wall->layerColours != 0))
        return {};
    if ((options & kWallBodies) && (firstCopy || (options & kBodiesOnCopies)))
        return countMesh(wall->mesh.get());
    return {};
}

IfcSizeCounts IFC_IO::countPrecastWall(Wall_prefab3D* wall, bool firstCopy)
{
    IfcSizeCounts counts;
    if (!wall || !passesPrecastFilter(wall->layerColours != 0) || !(options & kWallBodies) ||
        !(firstCopy || (options & kBodiesOnCopies)))
        return counts;
    // The casts give the three part pointers one common type, which the list needs; a null part
    // stays null and is skipped below.
    for (const subwall_base* part : {static_cast<const subwall_base*>(wall->mergedPart),
                                     static_cast<const subwall_base*>(wall->outerLeafPart),
                                     static_cast<const subwall_base*>(wall->insulationPart)})
        if (part && !part->isRemoved())
            counts += countMesh(part->bodyMesh.get());
    return counts;
}

// No body bit for a member kind is tested here: a stair that passes the precast filter counts on
// the first copy whatever kinds are switched on, and on later copies when bodies are repeated.
IfcSizeCounts IFC_IO::countStair(Stair* stair, bool firstCopy)
{
    IfcSizeCounts counts;
    if (!stair || !passesPrecastFilter(stair->layerColours != 0) || !(firstCopy || (options & kBodiesOnCopies)))
        return counts;
    for (subStairStair* flight : stair->collectFlights(false))
        if (flight && !flight->isRemoved())
            counts += countMesh(flight->meshData.get());
    for (subStariPlatform* landing : stair->collectPlatforms(false))
        if (landing && !landing->isRemoved())
            counts += countMesh(landing->meshData.get());
    return counts;
}

IfcSizeCounts IFC_IO::countColumn(Column2* column, bool firstCopy)
{
    if (!column || !passesPrecastFilter(column->layerColours != 0))
        return {};
    if ((options & kColumnBodies) && (firstCopy || (options & kBodiesOnCopies)))
        return countMesh(column->mesh.get());
    return {};
}

IfcSizeCounts IFC_IO::countSlabPanel(subPlate* panel, bool firstCopy)
{
    if (!panel || !passesPrecastFilter(panel->layerColours != 0))
        return {};
    IfcSizeCounts counts;
    if ((options & kSlabBodies) && (firstCopy || (options & kBodiesOnCopies)))
        counts = countMesh(panel->mesh.get());
    if ((options & kSlabBars) && (firstCopy || (options & kBarsOnCopies)))
        for (RebarBatch* group : slabPanelCountedGroups(*panel))
            counts += countRebarBatch(group);
    return counts;
}

// Passing the slab's own filter is required before its panels are looked at, and each panel is
// then filtered again by itself.
IfcSizeCounts IFC_IO::countSlab(Plate* slab, bool firstCopy)
{
    if (!slab || !passesPrecastFilter(slab->layerColours != 0))
        return {};
    const std::vector<subPlate*> panels = slab->childrenListOf<subPlate>();
    IfcSizeCounts counts;
    // Panels replace the slab's own mesh. Once there is one, that mesh is not counted, even if
    // every panel is filtered out.
    if (!panels.empty()) {
        for (subPlate* panel : panels)
            counts += countSlabPanel(panel, firstCopy);
        return counts;
    }
    if ((options & kSlabBodies) && (firstCopy || (options & kBodiesOnCopies)))
        counts = countMesh(slab->mesh.get());
    return counts;
}

IfcSizeCounts IFC_IO::countRecognized(const SearchResult* result) const
{
    if (!result || result->hidden)
        return {};
    // The outline and those of its live linked results but walls of kind 2, each the edited
    // outline when it has points (the writer takes the linked results' recognised outlines).
    int32_t a = int32_t(result->outline().size());
    for (const auto& linked : result->linkedResults())
        if (linked && linked->kind != 2)
            a += int32_t(linked->outline().size());
    IfcSizeCounts counts;
    // These are the counts of an upright prism over the outlines: one four-point side per outline
    // point plus two caps, with every point present at top and bottom. An outline of 4 points
    // gives 6 faces, 24 loop points and 8 points. With a linked outline of 4 more, a is 8, giving
    // 10, 48 and 16, the linked loop lying in both caps.
    counts.faces = a + 2;
    counts.loopPoints = 6 * a;
    counts.points = 2 * a;
    return counts;
}

IfcSizeCounts IFC_IO::countFloorCopy(FloorLayer& floor, bool first)
{
    IfcSizeCounts sum;
    if (!exportsModelMembers(floor)) {
        // Recognised outlines have no bars, so only the bodies bit decides whether later copies
        // count.
        if ((options & kRecognised) && (first || (options & kBodiesOnCopies)))
            sum += countRecognisedLists(floor, kColumnBodies | kWallBodies | kBeamBodies | kSlabBodies);
        return sum;
    }
    if (options & (kColumnBodies | kColumnBars))
        for (Column2* m : floor.childrenOfType<Column2>())
            sum += countColumn(m, first);
    if (options & (kWallBodies | kWallBars))
        for (Wall* m : floor.childrenOfType<Wall>())
            sum += countWall(m, first);
    if (options & kWallBodies)
        for (Wall_prefab3D* m : floor.childrenOfType<Wall_prefab3D>())
            sum += countPrecastWall(m, first);
    if (options & (kBeamBodies | kBeamBars))
        for (Beam2* m : floor.childrenOfType<Beam2>())
            sum += countBeam(m, first);
    if (options & (kSlabBodies | kSlabBars))
        for (Plate* m : floor.childrenOfType<Plate>())
            sum += countSlab(m, first);
    for (Stair* m : floor.childrenListOf<Stair>())
        sum += countStair(m, first);
    return sum;
}

IfcSizeCounts IFC_IO::countFloorForEstimate(FloorLayer& floor)
{
    // Without either copies bit the storey count is ignored and the floor counts once, even if its
    // storey count is zero; with one, a count below 1 leaves the floor out.
    const int32_t n = (options & (kBarsOnCopies | kBodiesOnCopies)) ? floor.storeyCount : 1;
    if (n < 1)
        return {};
    IfcSizeCounts sum = countFloorCopy(floor, true);
    if (n > 1) {
        // Every storey after the first counts the same (the first one's count has built what the
        // counts read), so one of them is counted and taken n - 1 times.
        const IfcSizeCounts later = countFloorCopy(floor, false);
        // With 5 storeys the sum is the first copy plus 4 times the later one.
        sum.faces += later.faces * (n - 1);
        sum.loopPoints += later.loopPoints * (n - 1);
        sum.points += later.points * (n - 1);
    }
    return sum;
}

// This does not ask whether the floor exports model members, so recognised results can count here
// although countFloorCopy took the member branch.
IfcSizeCounts IFC_IO::countLastFloorExtra(FloorLayer& floor) const
{
    if ((options & kRecognised) && (options & (kSlabBodies | kBeamBodies)))
        return countRecognisedLists(floor, kSlabBodies | kBeamBodies);
    return {};
}

// The loop runs over the floors, not the ids, so an id given twice does not count its floor twice.
// The effective options stay set on the object afterwards.
std::array<float, 2> IFC_IO::estimateSize(BuildingRecord& buildingRecord, const std::vector<int32_t>& floorIds)
{
    options = effectiveOptions(options);
    IfcSizeCounts sum;
    for (const auto& object : buildingRecord.floors) {
        auto* floor = dynamic_cast<FloorLayer*>(object.get());
        if (floor && std::find(floorIds.begin(), floorIds.end(), floor->floorId) != floorIds.end())
            sum += countFloorForEstimate(*floor);
    }
    // The last floor's recognised slabs and beams are counted once more when it is selected.
    if (!buildingRecord.floors.empty()) {
        auto* last = dynamic_cast<FloorLayer*>(buildingRecord.floors.back().get());
        if (last && std::find(floorIds.begin(), floorIds.end(), last->floorId) != floorIds.end())
            sum += countLastFloorExtra(*last);
    }
    return figuresFromSums(sum.faces, sum.loopPoints, sum.points);
}

// Drops the counts but keeps the settings they were made under; the next cached estimate simply
// counts again. A changed floor model is not detected by the cache, so its old counts stay until
// this runs or a setting changes.
void IFC_IO::clearEstimateCache()
{
    estimateCache.floors.clear();
    estimateCache.lastFloorExtra.clear();
}

// Gives the sums of estimateSize, but keeps each floor's counts so that changing the selection
// only counts floors not met before. The unweighted counts are kept because the clamp at zero
// applies to the total, and figures clamped per floor would not add up to it.
std::array<float, 2> IFC_IO::estimateSizeCached(BuildingRecord& buildingRecord, const std::vector<int32_t>& floorIds)
{
    options = effectiveOptions(options);
    // The stored counts hold for one set of options and levels only. The options are compared in
    // their effective form, the same form in which they are stored.
    if (estimateCache.options != options || estimateCache.sectionLevel != sectionLevel ||
        estimateCache.arcLevel != arcLevel) {
        clearEstimateCache();
        estimateCache.options = options;
        estimateCache.sectionLevel = sectionLevel;
        estimateCache.arcLevel = arcLevel;
    }
    IfcSizeCounts sum;
    for (const auto& object : buildingRecord.floors) {
        auto* floor = dynamic_cast<FloorLayer*>(object.get());
        if (!floor || std::find(floorIds.begin(), floorIds.end(), floor->floorId) == floorIds.end())
            continue;
        const auto key = std::make_pair(static_cast<const FloorLayer*>(floor), floor->floorId);
        auto it = estimateCache.floors.find(key);
        // The lookup comes first because emplace would evaluate its argument, and so count the
        // floor, even for a key already present.
        if (it == estimateCache.floors.end())
            it = estimateCache.floors.emplace(key, countFloorForEstimate(*floor)).first;
        sum += it->second;
    }
    if (!buildingRecord.floors.empty()) {
        auto* last = dynamic_cast<FloorLayer*>(buildingRecord.floors.back().get());
        if (last && std::find(floorIds.begin(), floorIds.end(), last->floorId) != floorIds.end()) {
            const auto key = std::make_pair(static_cast<const FloorLayer*>(last), last->floorId);
            // The extra has its own map because the same key already holds the floor's full count,
            // and because it applies only while the floor is last.
            auto it = estimateCache.lastFloorExtra.find(key);
            if (it == estimateCache.lastFloorExtra.end())
                it = estimateCache.lastFloorExtra.emplace(key, countLastFloorExtra(*last)).first;
            sum += it->second;
        }
    }
    return figuresFromSums(sum.faces, sum.loopPoints, sum.points);
}

// A list counts only if its kind is both switched on in the options and asked for by the caller.
// With walls and slabs switched on and slabs and beams asked for, only the slab list is read.
IfcSizeCounts IFC_IO::countRecognisedLists(const FloorLayer& floor, uint32_t kinds) const
{
    const auto lists = recognisedResultLists(floor);
    // Must stay in the order of the lists from recognisedResultLists; two of the five lists fall
    // under the wall bit.
    const uint32_t bits[5] = {kColumnBodies, kWallBodies, kWallBodies, kBeamBodies, kSlabBodies};
    IfcSizeCounts counts;
    for (size_t k = 0; k < 5; ++k)
        if (options & kinds & bits[k])
            for (const auto& r : lists[k])
                counts += countRecognized(r.get());
    return counts;
}

}  // namespace zel
