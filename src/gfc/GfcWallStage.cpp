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
    SegmentProcessor lines;
    const auto addLoop = [&lines](const VORN::FastArray<VORN::Vector2>& loop) {
        for (size_t i = 0, n = loop.size(); i < n; ++i) {
            const VORN::Vector2& p = loop[i];
            const VORN::Vector2& q = loop[(i + n - 1) % n];
            lines.addSegment(p.x, p.y, q.x, q.y, 0);
        }
    };
    addLoop(section.outline);
    for (const auto& hole : section.holes)
        addLoop(hole);
    lines.groupByDirection(0.008726535, 0.0005);

    // Thicknesses: distances of overlapping parallel faces, one per whole millimetre.
    std::vector<std::vector<SegmentProcessor::Segment*>> groups;
    for (const auto& g : lines.directionGroups)
        if (!g.empty()) {
            auto members = g;
            std::stable_sort(members.begin(), members.end(), [](auto* a, auto* b) { return a->length > b->length; });
            groups.push_back(std::move(members));
        }
    std::stable_sort(groups.begin(), groups.end(), [](auto& a, auto& b) { return a[0]->length > b[0]->length; });
    std::vector<float> thicknesses;
    std::set<int64_t> classes;
    const float low = 0.15f, high = 0.6f;
    for (auto& g : groups) {
        std::stable_sort(g.begin(), g.end(), [](auto* a, auto* b) { return a->offset < b->offset; });
        for (size_t j = 0; j < g.size(); ++j)
            for (size_t k = j + 1; k < g.size(); ++k) {
                const auto* a = g[j];
                const auto* b = g[k];
                const float overlap = float(std::min(a->along + a->length, b->along + b->length)) -
                                      float(std::max(a->along, b->along));
                if (!(overlap > 0.05f))
                    continue;
                const double d = b->offset - a->offset;
                if (!(d > double(low) && d < double(high) && d < std::min(a->length, b->length) - 0.05))
                    continue;
                const int64_t mm = std::llround(d * 1000.0);
                if (classes.insert(mm).second)
                    thicknesses.push_back(float(d));
            }
    }
    if (thicknesses.empty())
        return result;
    std::sort(thicknesses.begin(), thicknesses.end());

    // Every segment takes part in the pairing, not only merged heads.
    lines.mergedLines.clear();
    lines.mergedByDirection = lines.directionGroups;
    for (auto& s : lines.segments)
        lines.mergedLines.push_back(&s);
    lines.findParallelPairsByWidths(0.05f, thicknesses, 0.0005f, 0.0f);
    if (lines.pairs.empty())
        return result;

    LineNetwork network;
    std::vector<PairCenterLine_DoublePrecission*> input;
    input.reserve(lines.pairs.size());
    for (auto& pair : lines.pairs)
        input.push_back(&pair);
    network.setLines(input, {}, {});
    network.connectEnds();

    for (PairCenterLine_DoublePrecission* line : network.lines) {
        line->length -= 0.02;
        line->start = line->start + line->dir * 0.01;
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
