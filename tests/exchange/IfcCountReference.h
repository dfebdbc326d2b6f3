// The bar counts of the size estimate in their first form, kept as the oracle of the tests: the
// group's bar and truss lists copied, every line's caches built, its point count summed over
// the entries of the level's map.
#pragma once

#include <algorithm>

#include "exchange/IFC_IO.h"
#include "geometry/MultiLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"

namespace ifctest {

inline int referencePointCount(const zel::SingleLine& line, int segments)
{
    int count = int(line.vertices.size());
    for (const auto& [i, points] : line.arcCaches[zel::SingleLine::cacheLevelFor(segments)])
        if (i >= 0 && size_t(i) < line.vertices.size() && line.vertices[size_t(i)].arcValue != 0 &&
            (i > 0 || line.closed))
            count += int(points.size());
    return count;
}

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
    return kPoints[std::clamp(io.sectionLevel, 0, 5)];
}

inline zel::IfcSizeCounts referenceCountRebar(const zel::IFC_IO& io, zel::RebarData* bar)
{
    if (!bar)
        return {};
    const int segments =
        zel::SingleLine::kLevelSegments[std::clamp(io.arcLevel, 0, zel::SingleLine::kCacheLevels - 1)];
    zel::IfcSizeCounts counts;
    for (zel::SingleLine& line : bar->getShape().lines) {
        line.buildArcCaches();
        counts += referenceSweepCounts(referencePointCount(line, segments), line.closed, referenceSectionPoints(io));
    }
    return counts;
}

inline zel::IfcSizeCounts referenceCountAnchorHead(const zel::IFC_IO& io, zel::AnchorPlate* plate)
{
    const zel::MultiLine* shape = plate ? plate->getShapeRecord() : nullptr;
    zel::IfcSizeCounts counts;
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
        if (bar->kindFlag != zel::RebarKind::BendStructural)
            for (const auto* plate : {&bar->startPlate, &bar->endPlate})
                if (*plate && !(*plate)->removed)
                    counts += referenceCountAnchorHead(io, plate->get());
    }
    for (const auto& truss : trusses) {
        if (!truss)
            continue;
        truss->updateGeometry();
        for (const auto& member : truss->bars)
            if (member)
                counts += referenceCountRebar(io, member.get());
    }
    return counts;
}

}  // namespace ifctest
