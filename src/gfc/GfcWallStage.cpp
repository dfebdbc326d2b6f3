// The wall step of an imported floor: the GFC walls of one group are joined, the columns cut out,
// and what remains is split into straight wall pieces along pairs of parallel faces.
#include "gfc/GFC_IO_Import.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "geometry/PlaneClassification.h"
#include "geometry/cgal/PolygonSetSequence.h"
#include "geometry/cgal/RingChecks.h"
#include "recognition/LineNetwork.h"
#include "recognition/SegmentProcessor.h"
#include "recognition/WallCentreLines.h"

namespace zel {

namespace {

std::pair<VORN::Vector2, VORN::Vector2> outlineBox(const VORN::FastArray<VORN::Vector2>& outline)
{
    if (outline.size() == 0)
        return {VORN::Vector2(0, 0), VORN::Vector2(0, 0)};
    VORN::Vector2 lo = outline[0], hi = outline[0];
    for (const VORN::Vector2& p : outline) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    }
    return {lo, hi};
}

// Inside the outline (or on it), flipped by every hole that strictly holds the point.
bool insideSection(const VORN::Vector2& p, const ElementSection& section)
{
    bool inside = classifyPointToPolygon2D(p, section.outline) >= 0;
    for (const auto& hole : section.holes)
        if (classifyPointToPolygon2D(p, hole) == 1)
            inside = !inside;
    return inside;
}

}  // namespace

std::vector<ElementSection> makeWallCentreLineSections(const ElementSection& section)
{
    std::vector<ElementSection> result;
    const std::unique_ptr<WallCentreLines> centre = buildWallCentreLines({&section});
    for (PairCenterLine_DoublePrecission* line : centre->network->lines) {
        ElementSection& s = result.emplace_back();
        s.start = VORN::Vector3(float(line->start.x), 0.0f, float(line->start.y));
        const Point2d e = line->end();
        s.end = VORN::Vector3(float(e.x), 0.0f, float(e.y));
        std::vector<Point2d> corners;
        line->cornerPoints(corners);
        for (const Point2d& c : corners)
            s.outline.push_back(VORN::Vector2(float(c.x), float(c.y)));
        s.width = section.width;
        s.height = section.height;
        s.elevation = section.elevation;
        s.commentSetting = section.commentSetting;
        s.rbSetting = section.rbSetting;
        s.id = section.id;
        s.name = section.name;
    }
    return result;
}

int GFC_IO_Import::runWallGroupTask(ThreadTaskBase*, const std::shared_ptr<ThreadRunResource>& resource,
                                    size_t groupIndex, const std::shared_ptr<std::vector<SectionGroup>>& groups,
                                    const std::shared_ptr<std::vector<std::vector<ElementSection>>>& out)
{
    const SectionGroup& group = (*groups)[groupIndex];
    std::vector<ElementSection>& slot = (*out)[groupIndex];
    slot.clear();
    if (group.members.empty())
        return 0;
    const GfcFloorRecord& record = floors[size_t(resource->floorIndex)];

    // Join the walls; a wall the exact kernel rejects passes through as it is.
    std::vector<cgal::SetStep> steps;
    std::vector<ElementSection> passed;
    for (const ElementSection* wall : group.members) {
        cgal::RingD ring = sectionLoopRing(wall->outline);
        if (ring.empty())
            passed.push_back(*wall);
        else
            steps.push_back({false, std::move(ring)});
    }
    // Cut out the columns whose boxes overlap the group's with a positive extent.
    const auto& [gmin, gmax] = group.extent;
    for (const ElementSection& column : record.columnSections) {
        const auto [cmin, cmax] = outlineBox(column.outline);
        if (gmin.x >= cmax.x || cmin.x >= gmax.x || gmin.y >= cmax.y || cmin.y >= gmax.y)
            continue;
        cgal::RingD ring = sectionLoopRing(column.outline);
        if (!ring.empty() && !steps.empty())
            steps.push_back({true, std::move(ring)});
    }
    std::vector<cgal::PolygonWithHolesD> polygons;
    if (!steps.empty())
        cgal::runPolygonSet(steps, polygons);

    const ElementSection& first = *group.members.front();
    std::vector<ElementSection> pieces = std::move(passed);
    for (const cgal::PolygonWithHolesD& polygon : polygons) {
        ElementSection& s = pieces.emplace_back();
        s.commentSetting = first.commentSetting;
        s.outline = sectionLoopOfRing(polygon.outer);
        if (!polygon.outer.empty()) {
            s.height = first.height;
            s.elevation = first.elevation;
        }
        for (const cgal::RingD& hole : polygon.holes)
            s.holes.push_back(sectionLoopOfRing(hole));
    }

    for (const ElementSection& piece : pieces) {
        auto made = makeWallCentreLineSections(piece);
        for (ElementSection& s : made)
            slot.push_back(std::move(s));
    }

    // Openings go to every new section that holds both of their points.
    for (ElementSection& h : slot)
        for (const ElementSection* wall : group.members)
            for (const auto& pair : wall->pointPairs)
                if (insideSection(VORN::Vector2(pair.first.x, pair.first.z), h) &&
                    insideSection(VORN::Vector2(pair.second.x, pair.second.z), h))
                    h.pointPairs.push_back(pair);

    // Walls that end in no section are named in the run's closing hint.
    auto& dropped = (*resource->droppedWalls)[groupIndex];
    dropped.clear();
    for (const ElementSection* wall : group.members) {
        const bool covered = std::any_of(slot.begin(), slot.end(), [&](const ElementSection& s) {
            const VORN::Vector3 m = (s.start + s.end) * 0.5f;
            return classifyPointToPolygon2D(VORN::Vector2(m.x, m.z), wall->outline) >= 0;
        });
        if (!covered)
            dropped.push_back(wall->id);
    }
    return 0;
}

}  // namespace zel
