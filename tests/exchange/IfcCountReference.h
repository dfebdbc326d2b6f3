// The counts of the size estimate in their first form, kept as the oracle of the tests: the
// group's bar and truss lists copied, every line's caches built, its point count summed over
// the entries of the level's map; a floor counted storey by storey.
#pragma once

#include <algorithm>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "exchange/IFC_IO.h"
#include "floor/FloorLayer.h"
#include "model/Wall.h"
#include "slab/Plate.h"
#include "stair/Stair.h"
#include "wall/Wall_prefab3D.h"
#include "geometry/MultiLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"

namespace ifctest {

// Counts the vertices plus the cached arc points of the level that serves this segment count. It
// only reads the caches, so the caller builds them first. A closed line of 4 vertices with one arc
// of 3 cached points gives 7.
inline int referencePointCount(const zel::SingleLine& line, int segments)
{
    int count = int(line.vertices.size());
    // The map can still hold entries that no longer match the line, for instance after a vertex
    // was removed in place, so indices outside the vertices and vertices without an arc are
    // skipped. Entry 0 counts only on a closed line.
    for (const auto& [i, points] : line.arcCaches[zel::SingleLine::cacheLevelFor(segments)])
        if (i >= 0 && size_t(i) < line.vertices.size() && line.vertices[size_t(i)].arcValue != 0 &&
            (i > 0 || line.closed))
            count += int(points.size());
    return count;
}

// Sizes a section of n points swept along a path of m points. A closed path has m spans of n
// four-sided faces and no ends; an open one has m - 1 spans plus two caps of n points each. With n
// = 6 and m = 2, open: 12 points, 6 + 2 = 8 faces and 24 + 12 = 36 loop points. Fewer than two
// path points make no body and add nothing.
inline zel::IfcSizeCounts referenceSweepCounts(int32_t m, bool closed, int32_t n)
{
    zel::IfcSizeCounts counts;
    if (m < 2)
        return counts;
    counts.points = n * m;
    counts.faces = closed ? n * m : 2 + n * (m - 1);
    counts.loopPoints = closed ? 4 * n * m : 4 * n * (m - 1) + 2 * n;
    return counts;
}

inline int32_t referenceSectionPoints(const zel::IFC_IO& io)
{
    static constexpr int32_t kPoints[6] = {24, 20, 16, 12, 8, 6};
    // Higher levels give coarser sections, and levels outside 0 to 5 take the nearest end: -1
    // gives 24 points, 9 gives 6.
    return kPoints[std::clamp(io.sectionLevel, 0, 5)];
}

inline zel::IfcSizeCounts referenceCountRebar(const zel::IFC_IO& io, zel::RebarData* bar)
{
    if (!bar)
        return {};
    // The arc level is clamped before it indexes the table, as tests also set levels below zero.
    const int segments =
        zel::SingleLine::kLevelSegments[std::clamp(io.arcLevel, 0, zel::SingleLine::kCacheLevels - 1)];
    zel::IfcSizeCounts counts;
    for (zel::SingleLine& line : bar->getShape().lines) {
        // Must come before the point count, which reads the caches as they stand.
        line.buildArcCaches();
        counts += referenceSweepCounts(referencePointCount(line, segments), line.closed, referenceSectionPoints(io));
    }
    return counts;
}

inline zel::IfcSizeCounts referenceCountAnchorHead(const zel::IFC_IO& io, zel::AnchorPlate* plate)
{
    const zel::MultiLine* shape = plate ? plate->getShapeRecord() : nullptr;
    zel::IfcSizeCounts counts;
    // A missing plate or shape counts as nothing. Heads use their vertices alone, without arc
    // points.
    if (shape)
        for (const zel::SingleLine& line : shape->lines)
            counts += referenceSweepCounts(int32_t(line.vertices.size()), line.closed, referenceSectionPoints(io));
    return counts;
}

inline zel::IfcSizeCounts referenceCountRebarBatch(const zel::IFC_IO& io, zel::RebarBatch* group)
{
    zel::IfcSizeCounts counts;
    if (!group)
        return counts;
    const auto bars = group->copyRebarList(true);
    const auto trusses = group->copyWalkingList();
    for (const auto& bar : bars) {
        if (!bar)
            continue;
        counts += referenceCountRebar(io, bar.get());
        // Heads count on bars of every kind but BendStructural, plain bars included. This is
        // deliberately not what the writers write; the oracle has to share the rule of the count
        // it is compared with.
        if (bar->kindFlag != zel::RebarKind::BendStructural)
            for (const auto* plate : {&bar->startPlate, &bar->endPlate})
                if (*plate && !(*plate)->removed)
                    counts += referenceCountAnchorHead(io, plate->get());
    }
    for (const auto& truss : trusses) {
        if (!truss)
            continue;
        // Brings the member bars up to date with the truss's path before they are read. Members
        // are counted without heads.
        truss->updateGeometry();
        for (const auto& member : truss->bars)
            if (member)
                counts += referenceCountRebar(io, member.get());
    }
    return counts;
}

// A floor's share of the estimate: every storey counted in turn.
inline zel::IfcSizeCounts referenceCountFloor(zel::IFC_IO& io, zel::FloorLayer& floor)
{
    using zel::IFC_IO;
    zel::IfcSizeCounts sum;
    const uint32_t options = io.options;
    // Without either copy option a floor counts once, even when its storeyCount is 0; with one of
    // them, a count of 0 yields an empty sum.
    const int32_t n = (options & (IFC_IO::kBarsOnCopies | IFC_IO::kBodiesOnCopies)) ? floor.storeyCount : 1;
    for (int32_t i = 0; i < n; ++i) {
        const bool first = i == 0;
        if (!io.exportsModelMembers(floor)) {
            // Floors that do not export model members count their recognised lists instead: on the
            // first storey whenever kRecognised is set, on later ones only if bodies are copied
            // too.
            if ((options & IFC_IO::kRecognised) && (first || (options & IFC_IO::kBodiesOnCopies)))
                sum += io.countRecognisedLists(floor, IFC_IO::kColumnBodies | IFC_IO::kWallBodies |
                                                          IFC_IO::kBeamBodies | IFC_IO::kSlabBodies);
            continue;
        }
        // Either bit lets the members in; first is passed on so that the member's own count can
        // tell the first storey from its copies.
        if (options & (IFC_IO::kColumnBodies | IFC_IO::kColumnBars))
            for (zel::Column2* m : floor.childrenOfType<zel::Column2>())
                sum += io.countColumn(m, first);
        if (options & (IFC_IO::kWallBodies | IFC_IO::kWallBars))
            for (zel::Wall* m : floor.childrenOfType<zel::Wall>())
                sum += io.countWall(m, first);
        // Only the body bit admits these walls; asking for wall bars alone leaves them out.
        if (options & IFC_IO::kWallBodies)
            for (zel::Wall_prefab3D* m : floor.childrenOfType<zel::Wall_prefab3D>())
                sum += io.countPrecastWall(m, first);
        if (options & (IFC_IO::kBeamBodies | IFC_IO::kBeamBars))
            for (zel::Beam2* m : floor.childrenOfType<zel::Beam2>())
                sum += io.countBeam(m, first);
        if (options & (IFC_IO::kSlabBodies | IFC_IO::kSlabBars))
            for (zel::Plate* m : floor.childrenOfType<zel::Plate>())
                sum += io.countSlab(m, first);
        // Stairs are not gated by an option here; countStair is asked on every storey.
        for (zel::Stair* m : floor.childrenListOf<zel::Stair>())
            sum += io.countStair(m, first);
    }
    return sum;
}

}  // namespace ifctest
