// The wall search of one region: faces along the wall pairs become cast-in-place and precast
// walls; precast rectangles that share an edge are joined.
#include "recognition/BPCSearch.h"

#include <algorithm>
#include <cmath>

#include "geometry/OutlineCleanup.h"
#include "geometry/PairCenterLine_DoublePrecission.h"
#include "geometry/PlaneClassification.h"
#include "geometry/cgal/PolygonSetClip.h"
#include "geometry/cgal/SegmentArrangement.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"

namespace zel {

namespace {

// The comparisons are strict, so a point on the border counts as outside.
bool insideRegion(const BPCSearch::Region& r, double x, double y)
{
    return r.left < x && x < r.right && r.bottom < y && y < r.top;
}

// A line goes in whole or not at all: one that crosses the region border is left out, not clipped.
// A null set adds nothing.
void insertLinesInside(cgal::SegmentArrangement& arrangement, const SegmentProcessor* set, const BPCSearch::Region& r)
{
    if (!set)
        return;
    for (const SegmentProcessor::Segment* s : set->mergedLines)
        if (insideRegion(r, s->x0, s->y0) && insideRegion(r, s->x1, s->y1))
            arrangement.insertSegment({s->x0, s->y0}, {s->x1, s->y1});
}

// Is every edge of the outline lying on some precast line (within 0.0006)?
bool edgesOnLines(const VORN::FastArray<VORN::Vector3>& outline, const SegmentProcessor& lines)
{
    constexpr float tol = 0.0006f;
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        const VORN::Vector3& a = outline[(i + n - 1) % n];
        const VORN::Vector3& b = outline[i];
        // Extents are compared along the axis on which the edge is longer, so a vertical edge is
        // not judged by its nearly equal x values.
        const bool alongX = std::fabs(b.x - a.x) > std::fabs(b.z - a.z);
        const float e0 = std::min(alongX ? a.x : a.z, alongX ? b.x : b.z);
        const float e1 = std::max(alongX ? a.x : a.z, alongX ? b.x : b.z);
        bool covered = false;
        for (const SegmentProcessor::Segment* s : lines.mergedLines) {
            const VORN::Vector2 p(float(s->x0), float(s->y0)), q(float(s->x1), float(s->y1));
            // A negative class rules the line out before the extents are compared.
            if (classifySegmentPair2D(p, q, VORN::Vector2(a.x, a.z), VORN::Vector2(b.x, b.z), &tol) < 0)
                continue;
            const float s0 = std::min(alongX ? p.x : p.y, alongX ? q.x : q.y);
            const float s1 = std::max(alongX ? p.x : p.y, alongX ? q.x : q.y);
            // One line must cover the whole edge. For an edge from 0 to 3, a line from 0 to 3
            // passes, while two lines from 0 to 1.5 and 1.5 to 3 do not add up.
            if (s0 - tol < e0 && e1 < s1 + tol) {
                covered = true;
                break;
            }
        }
        if (!covered)
            return false;
    }
    // An outline without points also ends here and passes.
    return true;
}

// Takes four points at most, which is why joinPrecastWalls admits only outlines of four. Widening
// float to double changes no value, so corners with equal floats stay the same point in the union.
cgal::RingD exactQuad(const SearchResult& r)
{
    cgal::RingD ring;
    const auto& outline = r.outline();
    for (size_t i = 0; i < 4 && i < outline.size(); ++i)
        ring.push_back({double(outline[i].x), double(outline[i].z)});
    return ring;
}

// A node in a forest linked by index, where parent -1 marks a root. After each join only the root
// holds the group's members and contacts.
struct PrecastGroupNode {
    std::shared_ptr<SearchResult> result;
    int parent = -1;
    std::vector<int> members;
    std::vector<std::pair<VORN::Vector3, VORN::Vector3>> contacts;
};

}  // namespace

// The order matters: faces are collected for both kinds, centre lines attached, cast walls that
// repeat a precast one dropped, and precast walls joined last. The result is 0 on every path; the
// walls come back through the two lists.
int BPCSearch::searchWallsInRegion(ThreadTaskBase*, const Region& region, ResultList& castOut,
                                   ResultList& precastOut) const
{
    const SegmentProcessor* cast = lineSet(4);
    const SegmentProcessor* precast = lineSet(8);
    const bool anyCast = cast && !cast->mergedLines.empty();
    const bool anyPrecast = precast && !precast->mergedLines.empty();
    if (!anyCast && !anyPrecast)
        return 0;
    // Both walks share one arrangement, so a face may be bounded by lines from different sets.
    cgal::SegmentArrangement arrangement;
    insertLinesInside(arrangement, lineSet(0), region);
    insertLinesInside(arrangement, cast, region);
    insertLinesInside(arrangement, precast, region);
    if (cast)
        for (const auto& pair : cast->pairs)
            walkWallPair(arrangement, region, pair, castOut, kResultWall);
    if (precast) {
        // This walk looks at precastOut and the columns but not at castOut, so one face can end up
        // in both lists until the removal below.
        for (const auto& pair : precast->pairs)
            walkWallPair(arrangement, region, pair, precastOut, kResultPrecastWall);
        ResultList kept;
        // The shared arrangement also yields faces bounded by other lines. Only those with every
        // edge on a precast line stay.
        for (const auto& r : precastOut)
            if (edgesOnLines(r->outline(), *precast))
                kept.push_back(r);
        if (kept.size() != precastOut.size())
            precastOut = std::move(kept);
    }
    if (cast)
        attachWallCentreLines(*cast, castOut);
    if (precast)
        attachWallCentreLines(*precast, precastOut);
    // A count above 2 means a common corner with both neighbours matching, as when both walks
    // found the same face. Walls that merely share an edge count 2, and both stay.
    std::erase_if(castOut, [&](const std::shared_ptr<SearchResult>& c) {
        return std::any_of(precastOut.begin(), precastOut.end(),
                           [&](const std::shared_ptr<SearchResult>& p) { return sharedCorners(*c, *p).count > 2; });
    });
    // Comes after the comparison above, because a joined outline no longer matches a cast wall
    // corner by corner.
    joinPrecastWalls(precastOut);
    return 0;
}

// Walks along the centre line from face to face. Each point is looked up first in the walls found
// so far, then in the columns, and only then in the arrangement, so pairs that run through the
// same face add it once. Columns are only stepped across, never added.
void BPCSearch::walkWallPair(cgal::SegmentArrangement& arrangement, const Region& region,
                             const PairCenterLine_DoublePrecission& pair, ResultList& out, int32_t kind) const
{
    const Point2d end = pair.end();
    if (!insideRegion(region, pair.start.x, pair.start.y) || !insideRegion(region, end.x, end.y))
        return;
    const ResultList& columns = list(1);
    const VORN::Vector2 dir(float(pair.dir.x), float(pair.dir.y));
    // The remaining length is always measured from the next point to be tested, so it starts with
    // the first step of 0.015 already taken off.
    double remaining = pair.length - 0.015, step = 0.015;
    Point2d q = pair.start;
    while (remaining >= 0.015) {
        q = q + pair.dir * step;
        const VORN::Vector2 qf(float(q.x), float(q.y));
        SearchResult* container = nullptr;
        for (const auto& r : out)
            if (r->containsPoint(qf)) {
                container = r.get();
                break;
            }
        if (!container)
            for (const auto& r : columns)
                if (r && r->containsPoint(qf)) {
                    container = r.get();
                    break;
                }
        if (!container)
            if (auto r = resultFromFaceAt(q, arrangement)) {
                // The list shares ownership of the new result, so the plain pointer stays good for
                // the rest of this step.
                r->kind = kind;
                out.push_back(r);
                container = r.get();
            }
        if (container) {
            VORN::FastArray<float> hits;
            castRayAgainstPolygonXZ(qf, dir, container->recognisedOutline, hits, 0.0f);
            // Without a crossing there is no distance to step by, so the walk of this pair ends.
            if (hits.empty())
                break;
            // Steps just past the nearest crossing. In a face from 0 to 2 the first point is at
            // 0.015 and the crossing 1.985 ahead, so the step is 1.99 and the next point lies at
            // 2.005, in the neighbouring face.
            step = double(*std::min_element(hits.begin(), hits.end())) + 0.005;
        } else {
            // No face here: move on by a tenth of the pair's length and try again.
            step = 0.1 * pair.length;
        }
        remaining -= step;
    }
}

// Each pair goes to the first result that holds its midpoint, and to no other. Its ends are drawn
// in by 0.01, so a pair from 0 to 3 adds 0.01 and 2.99. Points are appended two at a time, so
// calling this twice for a result would double its lines.
void BPCSearch::attachWallCentreLines(const SegmentProcessor& lineSet, const ResultList& results)
{
    for (const auto& pair : lineSet.pairs) {
        const Point2d s = pair.start + pair.dir * 0.01;
        const Point2d e = pair.start + pair.dir * (pair.length - 0.01);
        const VORN::Vector2 m(float((s.x + e.x) / 2), float((s.y + e.y) / 2));
        for (const auto& r : results)
            if (pointInPolygon2D(m, r->recognisedOutline, 1) == 1) {
                r->centreLine.push_back(VORN::Vector3(float(s.x), 0.0f, float(s.y)));
                r->centreLine.push_back(VORN::Vector3(float(e.x), 0.0f, float(e.y)));
                break;
            }
    }
}

// Looks for the first common corner and then compares only the neighbours of that corner. The
// count is 0 for no contact, 1 for a corner alone, 2 for a shared edge and more when both
// neighbours match. The second point has a meaning only from a count of 2.
BPCSearch::WallContact BPCSearch::sharedCorners(const SearchResult& a, const SearchResult& b)
{
    WallContact c;
    const auto& A = a.outline();
    const auto& B = b.outline();
    const size_t n = A.size(), m = B.size();
    if (n == 0 || m == 0)
        return c;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < m; ++j) {
            if (!A[i].positionEquals(B[j]))
                continue;
            c.count = 1;
            c.first = A[i];
            const VORN::Vector3& aPrev = A[(i + n - 1) % n];
            const VORN::Vector3& aNext = A[(i + 1) % n];
            const VORN::Vector3& bPrev = B[(j + m - 1) % m];
            const VORN::Vector3& bNext = B[(j + 1) % m];
            // All four combinations are tried, so the outlines may run in the same or in opposite
            // directions.
            const std::pair<const VORN::Vector3*, const VORN::Vector3*> tests[4] = {
                {&aPrev, &bPrev}, {&aNext, &bPrev}, {&aPrev, &bNext}, {&aNext, &bNext}};
            for (const auto& [pa, pb] : tests)
                if (pa->positionEquals(*pb)) {
                    ++c.count;
                    c.second = *pa;
                }
            // Puts the greater point first, by x, or by z where the x values agree within 0.001.
            // An edge between (2, 0) and (2, 0.3) therefore gives (2, 0.3) first, whichever wall
            // is passed first.
            const bool firstGreater = std::fabs(c.first.x - c.second.x) <= 0.001f ? c.first.z > c.second.z
                                                                                  : c.first.x > c.second.x;
            if (!firstGreater)
                std::swap(c.first, c.second);
            return c;
        }
    return c;
}

// Groups rectangles that share an edge, directly or through others, and replaces each group by its
// union. Once any two are joined, all the four-cornered walls are rebuilt as new results,
// including those that stand alone.
void BPCSearch::joinPrecastWalls(ResultList& precast) const
{
    std::vector<PrecastGroupNode> nodes;
    ResultList setAside;
    for (const auto& r : precast) {
        if (r->outline().size() == 4)
            nodes.push_back({r, -1, {}, {}});
        else
            setAside.push_back(r);
    }
    const auto rootOf = [&](int k) {
        while (nodes[size_t(k)].parent >= 0)
            k = nodes[size_t(k)].parent;
        return k;
    };
    for (int i = 0; i < int(nodes.size()); ++i)
        for (int j = i + 1; j < int(nodes.size()); ++j) {
            const WallContact c = sharedCorners(*nodes[size_t(i)].result, *nodes[size_t(j)].result);
            // Touching at one corner does not join two walls.
            if (c.count <= 1)
                continue;
            const int ri = rootOf(i), rj = rootOf(j);
            // These references hold because the node list does not grow inside the loops.
            PrecastGroupNode& root = nodes[size_t(ri)];
            if (ri != rj) {
                PrecastGroupNode& other = nodes[size_t(rj)];
                root.members.insert(root.members.end(), other.members.begin(), other.members.end());
                root.contacts.insert(root.contacts.end(), other.contacts.begin(), other.contacts.end());
                other.members.clear();
                other.contacts.clear();
                root.members.push_back(rj);
                other.parent = ri;
            }
            // The check keeps a node from becoming its own parent, which would make rootOf loop
            // forever. When j was its own root it is now listed twice: joining 0 and 1 gives
            // members 1, 1, which the sort and unique below reduce to 1.
            if (j != ri) {
                nodes[size_t(j)].parent = ri;
                root.members.push_back(j);
            }
            // Swapped so that the lesser point comes first, which is the one the sort below
            // compares.
            root.contacts.emplace_back(c.second, c.first);
        }
    size_t roots = 0;
    for (PrecastGroupNode& node : nodes) {
        if (node.parent >= 0)
            continue;
        ++roots;
        std::sort(node.members.begin(), node.members.end());
        node.members.erase(std::unique(node.members.begin(), node.members.end()), node.members.end());
        // By x, or by z where the x values lie within 0.1: not a strict order, so an insertion
        // sort (the lists are short) rather than std::sort, which needs one.
        auto& contacts = node.contacts;
        for (size_t k = 1; k < contacts.size(); ++k)
            for (size_t m = k; m > 0; --m) {
                const auto& u = contacts[m];
                const auto& v = contacts[m - 1];
                const bool before = std::fabs(u.first.x - v.first.x) <= 0.1f ? u.first.z < v.first.z
                                                                             : u.first.x < v.first.x;
                if (!before)
                    break;
                std::swap(contacts[m], contacts[m - 1]);
            }
        std::vector<std::pair<VORN::Vector3, VORN::Vector3>> unique;
        // Only neighbours are compared, which relies on the sort having brought equal contacts
        // together.
        for (const auto& contact : node.contacts)
            if (unique.empty() || !(contact.first.positionEquals(unique.back().first) &&
                                    contact.second.positionEquals(unique.back().second)))
                unique.push_back(contact);
        node.contacts = std::move(unique);
    }
    // No joins were made, so the list keeps its results, their order and the centre lines they
    // already have.
    if (roots == nodes.size())
        return;
    ResultList rebuilt;
    for (const PrecastGroupNode& node : nodes) {
        if (node.parent >= 0)
            continue;
        // The union does not depend on the order of the joins; a ring that crosses itself or
        // has no area is left out by the polygon set instead of reaching the kernel.
        std::vector<cgal::ClipStep> steps{{cgal::ClipOp::Join, exactQuad(*node.result)}};
        for (int k : node.members)
            steps.push_back({cgal::ClipOp::Join, exactQuad(*nodes[size_t(k)].result)});
        std::vector<cgal::PolygonWithHolesD> joined;
        cgal::runClipSteps(steps, joined);
        ResultList made;
        for (const cgal::PolygonWithHolesD& polygon : joined) {
            // Holes of a joined ring are not kept: a wall result has one outline.
            auto r = std::make_shared<SearchResult>(floor, kResultPrecastWall);
            for (const cgal::PointD& p : polygon.outer)
                r->recognisedOutline.push_back(VORN::Vector3(float(p.x), 0.0f, float(p.y)));
            // Two rectangles from 0 to 2 and 2 to 5 can leave points at x = 2 on the long sides of
            // their union. They lie on a straight line and go.
            removeCollinearPointsXZ(r->recognisedOutline);
            made.push_back(std::move(r));
        }
        // Contacts belong to the group as a whole, so they are passed on only when the union is a
        // single polygon. Each adds two points to the split lines.
        if (made.size() == 1)
            for (const auto& [a, b] : node.contacts) {
                made[0]->splitLines.push_back(a);
                made[0]->splitLines.push_back(b);
            }
        rebuilt.insert(rebuilt.end(), made.begin(), made.end());
    }
    // The rebuilt walls are new results: they take the centre lines of the pairs inside them
    // again, so a joined wall keeps its centre lines.
    if (const SegmentProcessor* lines = lineSet(8))
        attachWallCentreLines(*lines, rebuilt);
    // Added after the centre lines are attached: these results are the same objects as before and
    // already have theirs.
    rebuilt.insert(rebuilt.end(), setAside.begin(), setAside.end());
    precast = std::move(rebuilt);
}

}  // namespace zel
