// The slab region search and the link pass in their plain forms: the arrangement built lazily
// at the first probe with landmark location, every probe testing every result of lists 1 to 5
// in turn; every result tested against every result of its link lists, one after the other. The
// runs of the search are compared with them.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/GroundPlaneRelations.h"
#include "geometry/PairCenterLine_DoublePrecission.h"
#include "geometry/cgal/SegmentArrangement.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"

namespace runtest {

// Finds slab regions and links by brute force, as a reference result. The region search gathers
// the sides and ends of beams and walls, merges collinear pieces, puts them with the result
// outlines into one arrangement and probes beside each member, which fills list 5. The link pass
// reads list 5 as a target, so it has to come after the region search. Everything happens in the
// ground plane: x and z of an outline become x and y of a Point2d.
inline void plainInsertOutlineEdges(zel::cgal::SegmentArrangement& arrangement,
                                    const VORN::FastArray<VORN::Vector3>& outline)
{
    const size_t n = outline.size();
    for (size_t i = 0; i < n && n > 1; ++i) {
        // Edge i runs from the point before it to point i, so i = 0 is the closing edge.
        const zel::Point2d a{outline[(i + n - 1) % n].x, outline[(i + n - 1) % n].z};
        const zel::Point2d b{outline[i].x, outline[i].z};
        const zel::Point2d u = (b - a).unit();
        // Both ends run 0.01 past the corners so that neighbouring edges cross instead of barely
        // meeting: an edge from x = 0 to 5 goes in as -0.01 to 5.01.
        const zel::Point2d p = a - u * 0.01, q = b + u * 0.01;
        arrangement.insertSegment({p.x, p.y}, {q.x, q.y});
    }
}

// Measures the axis-parallel bounding box, not the area: a strip 0.25 by 6 along x fails on its
// short side. The limit sits just under 0.3 so that float rounding does not reject a side of 0.3.
inline bool plainLargeEnough(const zel::SearchResult& r)
{
    const auto& outline = r.outline();
    if (outline.empty())
        return false;
    float minX = outline[0].x, maxX = minX, minZ = outline[0].z, maxZ = minZ;
    for (const auto& p : outline) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    return maxX - minX > 0.29999f && maxZ - minZ > 0.29999f;
}

inline void plainSlabRegionSearch(zel::BPCSearch& search, zel::ThreadTaskBase*,
                                  const std::vector<zel::BPCSearch::PairEntry>& pairs,
                                  const std::vector<zel::SearchResult*>& outlineResults)
{
    using zel::Point2d;
    struct StoredEdge {
        Point2d end, start;
    };
    zel::SegmentProcessor local;
    // Keeps the edges of locked beams as drawn for the probes below, because the segments in local
    // are merged before then.
    std::vector<StoredEdge> stored;
    for (const auto& beam : search.list(4)) {
        if (!beam || !beam->locked)
            continue;
        const auto& outline = beam->outline();
        const size_t n = outline.size();
        std::vector<std::pair<double, size_t>> edges;
        for (size_t i = 0; i < n && n > 1; ++i) {
            const auto& a = outline[(i + n - 1) % n];
            const auto& b = outline[i];
            const double dx = double(b.x) - a.x, dz = double(b.z) - a.z;
            edges.emplace_back(-(dx * dx + dz * dz), i);
        }
        // The keys are negated squared lengths, so the longest edges come first, and equal ones
        // stay in outline order. A 6 x 0.3 beam has keys of about -36 and -0.09, and the two taken
        // below are its long sides.
        std::stable_sort(edges.begin(), edges.end(), [](const auto& u, const auto& v) { return u.first < v.first; });
        for (size_t k = 0; k < 2 && k < edges.size(); ++k) {
            const size_t i = edges[k].second;
            const Point2d start{outline[(i + n - 1) % n].x, outline[(i + n - 1) % n].z};
            const Point2d end{outline[i].x, outline[i].z};
            local.addSegment(end.x, end.y, start.x, start.y, 0);
            stored.push_back({end, start});
        }
    }
    for (const auto& [pair, beam] : pairs) {
        // The negated comparison also turns away a NaN length.
        if (!pair || !(pair->length >= 0.001))
            continue;
        std::vector<Point2d> c;
        pair->cornerPoints(c);
        // Corners 0 and 3 lie at the start, 1 and 2 at the end. The long sides use the snapped
        // copy, while c stays unextended for the end lines and as the far point that each
        // extension is given.
        std::vector<Point2d> snapped = c;
        if (pair->startOutline) {
            zel::SegmentProcessor::extendPointToOutline(snapped[0], c[1], *pair->startOutline);
            zel::SegmentProcessor::extendPointToOutline(snapped[3], c[2], *pair->startOutline);
        }
        if (pair->endOutline) {
            zel::SegmentProcessor::extendPointToOutline(snapped[1], c[0], *pair->endOutline);
            zel::SegmentProcessor::extendPointToOutline(snapped[2], c[3], *pair->endOutline);
        }
        local.addSegment(snapped[0].x, snapped[0].y, snapped[1].x, snapped[1].y, 0);
        local.addSegment(snapped[2].x, snapped[2].y, snapped[3].x, snapped[3].y, 0);
        const Point2d pull = pair->dir * 0.01;
        if (pair->endOutline || pair->endJoin) {
            c[1] = c[1] - pull;
            c[2] = c[2] - pull;
        }
        if (pair->startOutline || pair->startJoin) {
            c[0] = c[0] + pull;
            c[3] = c[3] + pull;
        }
        local.addSegment(c[1].x, c[1].y, c[2].x, c[2].y, 0);
        local.addSegment(c[3].x, c[3].y, c[0].x, c[0].y, 0);
    }
    local.mergeCollinearSegments(0.008726535, 0.001);

    zel::cgal::SegmentArrangement arrangement;
    for (const zel::SearchResult* r : outlineResults)
        plainInsertOutlineEdges(arrangement, r->outline());
    for (const zel::SegmentProcessor::Segment* s : local.mergedLines) {
        // A small overrun at both ends, so that a segment ending on another one crosses it and
        // leaves no gap between two faces.
        const double dx = s->dirX * 0.001, dy = s->dirY * 0.001;
        arrangement.insertSegment({s->x0 - dx, s->y0 - dy}, {s->x1 + dx, s->y1 + dy});
    }
    for (const auto& [pair, beam] : pairs) {
        if (!pair)
            continue;
        // Probes lie at a tenth and nine tenths of the length, one width to either side of the
        // pair's line: for length 5 and width 0.3, at 0.5 and 4.5 along it and 0.3 off it. Probe
        // order decides the order in which regions are made, which the digests in RandomFloors.h
        // compare.
        const Point2d side = pair->normal * pair->width;
        const Point2d q1 = pair->start + pair->dir * (0.1 * pair->length) + side;
        const Point2d q3 = pair->start + pair->dir * (0.9 * pair->length) + side;
        for (const Point2d& q : {q1, q1 - side * 2, q3, q3 - side * 2})
            search.findOrCreateSlabAt(q, arrangement, true);
    }
    for (const StoredEdge& e : stored) {
        const Point2d v = e.start - e.end;
        const double l = v.length();
        const Point2d u = l > 0 ? v * (1 / l) : Point2d{};
        // The unit normal of the edge. The edge itself is the boundary here, so 0.001 to each side
        // is enough: from end (0,0) to start (10,0) the probes are (1,-0.001), (1,0.001),
        // (9,-0.001) and (9,0.001). A zero-length edge gives a zero normal, and its probes fall on
        // the point itself.
        const Point2d r{u.y, -u.x};
        const Point2d q1 = e.end + v * 0.1 + r * 0.001;
        const Point2d q3 = e.end + v * 0.9 + r * 0.001;
        for (const Point2d& q : {q1, q1 - r * 0.002, q3, q3 - r * 0.002})
            search.findOrCreateSlabAt(q, arrangement, true);
    }
    // The size limit applies to new regions only; locked ones stay however small they are.
    std::erase_if(search.list(5), [](const std::shared_ptr<zel::SearchResult>& r) {
        return !r || (!r->locked && !plainLargeEnough(*r));
    });
}

// The links of lists 1 to 5 made anew, each result tested against every one of its link lists.
inline void plainRebuildLinks(zel::BPCSearch& search)
{
    // Lists the targets for each kind, with kind 8 treated like kind 2. The order matters, since
    // links are added in it and slabDigest compares them in sequence.
    const auto linkLists = [](int32_t kind) -> std::vector<int> {
        switch (kind) {
        case 1: return {5, 4};
        case 2:
        case 8: return {5, 4};
        case 3: return {1, 2, 3, 5, 4};
        case 4: return {4, 2, 3};
        default: return {};
        }
    };
    for (int number = 1; number <= 5; ++number)
        for (const auto& result : search.list(number))
            result->connections.clear();
    const float tolerance = 0.01f;
    for (int number = 1; number <= 5; ++number)
        for (const auto& result : search.list(number)) {
            if (!result || result->hidden)
                continue;
            for (int target : linkLists(result->kind))
                for (const auto& other : search.list(target)) {
                    // A kind can have its own list as a target, so a result would otherwise meet
                    // itself. Two beams meet twice, once from each side.
                    if (!other || other == result || other->hidden)
                        continue;
                    // The two arguments are not alike: the source gives its recognisedOutline and
                    // the target its outline(). A negative class means no link.
                    if (zel::classifyPolygonOverlapXZ(result->recognisedOutline, other->outline(), &tolerance) >= 0)
                        result->addLink(other);
                }
        }
}

}  // namespace runtest
