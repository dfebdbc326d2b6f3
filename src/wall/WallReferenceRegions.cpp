/*
 * Turns a drawing's lines into the closed outlines they form inside a wall's box.
 * referenceSegments filters and merges the lines and lengthens their loose ends; referenceRegions
 * puts its result into an arrangement with the box and reads the loops of one face. Both need the
 * same box corners, because the first leaves out lines that lie too far away to matter to the
 * second. Work is done in double precision, but the lines and outlines handed back are floats.
 */
#include "wall/WallReferenceRegions.h"

#include <algorithm>
#include <cmath>

#include "geometry/OutlineCleanup.h"
#include "geometry/cgal/SegmentArrangement.h"
#include "vorn/core/FastArray.h"

namespace zel {

namespace {

// Collinear pieces within half a degree and a millimetre are one line.
constexpr double kReferenceMergeAngle = 0.008726535;
constexpr double kReferenceMergeDistance = 0.001;
// How far a free end is lengthened, and how near two ends count as joined.
constexpr float kReferenceEndReach = 0.01f;
constexpr float kReferenceJoinDistance = 0.001f;

// The absolute value lets one bound cover both signs; the finite test also turns away NaN.
bool referenceCoordinateUsable(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxReferenceCoordinate; }

// For each end (2 i start, 2 i + 1 end) of the segments: whether another segment ends within the
// join distance of it. Ends sorted by x, each compared with the ends after it up to that reach.
std::vector<char> referenceJoinedEnds(const std::vector<SegmentProcessor::PlanSegment>& lines)
{
    // The slot remembers which end this was once sorting has mixed them: slot / 2 is the segment
    // and slot % 2 its end, so slot 7 is the b end of segment 3.
    struct End {
        float x, y;
        size_t slot;
    };
    std::vector<End> ends;
    ends.reserve(lines.size() * 2);
    for (size_t i = 0; i < lines.size(); ++i) {
        ends.push_back({lines[i].a.x, lines[i].a.y, 2 * i});
        ends.push_back({lines[i].b.x, lines[i].b.y, 2 * i + 1});
    }
    std::sort(ends.begin(), ends.end(), [](const End& p, const End& q) { return p.x < q.x; });
    std::vector<char> joined(ends.size(), 0);
    const float reach2 = kReferenceJoinDistance * kReferenceJoinDistance;
    // Since the ends are sorted by x, the inner loop can stop at the first one more than 0.001
    // further along. Each pair is met once, so a hit marks both ends. The two ends of one segment
    // are skipped, or a very short segment would count as joined to itself.
    for (size_t i = 0; i < ends.size(); ++i)
        for (size_t j = i + 1; j < ends.size() && ends[j].x - ends[i].x <= kReferenceJoinDistance; ++j) {
            if (ends[i].slot / 2 == ends[j].slot / 2)
                continue;
            const float dx = ends[j].x - ends[i].x, dy = ends[j].y - ends[i].y;
            if (dx * dx + dy * dy <= reach2)
                joined[ends[i].slot] = joined[ends[j].slot] = 1;
        }
    return joined;
}

}  // namespace

std::vector<SegmentProcessor::PlanSegment> referenceSegments(const std::vector<std::shared_ptr<BaseObject>>& entities,
                                                             const VORN::Vector2& c0, const VORN::Vector2& c1,
                                                             ReferenceSegmentCounts* counts)
{
    ReferenceSegmentCounts scratch;
    ReferenceSegmentCounts& tally = counts ? *counts : scratch;
    SegmentProcessor processor(entities);

    // A segment that lies wholly beyond one side of the box, even after lengthening both of its
    // ends and a piece merged onto it, touches no face inside the box.
    const double reach = 2.0 * kReferenceEndReach + kReferenceMergeDistance;
    // The corners may come in either order, hence the min and max. The reach is 2 * 0.01 + 0.001 =
    // 0.021, so a box from x = 0 to 4 keeps segments that touch -0.021 to 4.021.
    const double x0 = std::fmin(c0.x, c1.x) - reach, x1 = std::fmax(c0.x, c1.x) + reach;
    const double y0 = std::fmin(c0.y, c1.y) - reach, y1 = std::fmax(c0.y, c1.y) + reach;
    auto& segments = processor.segments;
    size_t kept = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        const SegmentProcessor::Segment& s = segments[i];
        // This must come before the box test: comparisons with NaN are false, so such a segment
        // could pass as near the box, and it would break the ordering that the end sort relies on.
        if (!referenceCoordinateUsable(s.x0) || !referenceCoordinateUsable(s.y0) ||
            !referenceCoordinateUsable(s.x1) || !referenceCoordinateUsable(s.y1)) {
            ++tally.dropped;
            continue;
        }
        if (std::fmax(s.x0, s.x1) < x0 || std::fmin(s.x0, s.x1) > x1 || std::fmax(s.y0, s.y1) < y0 ||
            std::fmin(s.y0, s.y1) > y1)
            continue;
        // Kept segments move down over the rejected ones in place; the test avoids moving a
        // segment onto itself.
        if (kept != i)
            segments[kept] = std::move(segments[i]);
        ++kept;
    }
    segments.resize(kept);
    // The bound applies to what is left near the box, not to the whole drawing, and is checked
    // before the merge so that an oversized set costs no merging.
    if (segments.size() > kMaxReferenceSegments) {
        tally.overLimit = true;
        return {};
    }

    processor.mergeCollinearSegments(kReferenceMergeAngle, kReferenceMergeDistance);
    std::vector<SegmentProcessor::PlanSegment> lines;
    lines.reserve(processor.mergedLines.size());
    for (const SegmentProcessor::Segment* s : processor.mergedLines)
        lines.push_back({VORN::Vector2(float(s->x0), float(s->y0)), VORN::Vector2(float(s->x1), float(s->y1))});

    // Joints are found for all lines before any end moves, because lengthening one line would
    // shift the positions the others are compared with.
    const std::vector<char> joined = referenceJoinedEnds(lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        SegmentProcessor::PlanSegment& s = lines[i];
        VORN::Vector2 u = s.b - s.a;
        const float length = u.length();
        // A line without length has no direction, and dividing by its length would give NaN
        // coordinates.
        if (!(length > 0))
            continue;
        u = u / length;
        if (!joined[2 * i])
            s.a = s.a - u * kReferenceEndReach;
        if (!joined[2 * i + 1])
            s.b = s.b + u * kReferenceEndReach;
    }
    return lines;
}

std::vector<std::vector<VORN::Vector2>> referenceRegions(const std::vector<SegmentProcessor::PlanSegment>& segments,
                                                         const VORN::Vector2& c0, const VORN::Vector2& c1)
{
    std::vector<std::vector<VORN::Vector2>> regions;
    if (segments.empty())
        return regions;
    cgal::SegmentArrangement arrangement;
    for (const SegmentProcessor::PlanSegment& s : segments)
        arrangement.insertSegment({double(s.a.x), double(s.a.y)}, {double(s.b.x), double(s.b.y)});
    arrangement.insertBox({double(c0.x), double(c0.y)}, {double(c1.x), double(c1.y)});

    // The samples run along the box's diagonal and the first hit ends the search. For a box from
    // (0, 0) to (4, 3) the first is (0.4, 0.3); if that lies inside a drawn opening with nothing
    // in it, its face has one loop and (0.8, 0.6) is tried next.
    for (int i = 1; i <= 9; ++i) {
        const double t = double(i) / 10.0;
        const cgal::PointD p{double(c0.x) + t * (double(c1.x) - double(c0.x)),
                             double(c0.y) + t * (double(c1.y) - double(c0.y))};
        std::vector<cgal::RingD> loops = arrangement.faceLoopsAt(p);
        if (loops.size() < 2)
            continue;
        for (size_t k = 0; k < loops.size(); ++k) {
            // Dangling ends go first: cutting one off can leave its foot as a needless point on a
            // straight side, which the collinear pass then removes.
            cgal::SegmentArrangement::removeAntennas(loops[k]);
            VORN::FastArray<VORN::Vector2> polygon;
            for (const cgal::PointD& q : loops[k])
                polygon.push_back(VORN::Vector2(float(q.x), float(q.y)));
            removeCollinearPoints2D(polygon, 4e-5f);
            // The face's outer loop is the box itself unless a region touches it.
            if (k == 0 && polygon.size() == 4)
                continue;
            if (polygon.size() < 3)
                continue;
            regions.emplace_back(polygon.begin(), polygon.end());
        }
        return regions;
    }
    return regions;
}

}  // namespace zel
