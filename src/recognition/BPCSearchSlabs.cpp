// The slab region search: one arrangement of everything that bounds a slab, probed beside every
// beam pair and beside the long edges of kept beams.
#include "recognition/BPCSearch.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/PairCenterLine_DoublePrecission.h"
#include "geometry/cgal/SegmentArrangement.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"
#include "runtime/ThreadTaskBase.h"

namespace zel {

namespace {

// A share is a fraction of kTaskProgressUnits, rounded to whole units on each call. With a null
// task the call does nothing, so callers need no check of their own.
void progressStep(ThreadTaskBase* task, double share)
{
    if (!task)
        return;
    task->progress().fetch_add(int(std::lround(share * kTaskProgressUnits)));
    task->reportProgress("");
}

// Takes the outline as a closed ring in plan, with z as the second coordinate: i = 0 gives the
// edge from the last point to the first. Each edge is lengthened by 0.01 at both ends so that
// neighbours cross at a corner instead of only touching. An edge from (0, 0) to (2, 0) goes in as
// (-0.01, 0) to (2.01, 0). An outline of fewer than two points inserts nothing.
void insertOutlineEdges(cgal::SegmentArrangement& arrangement, const VORN::FastArray<VORN::Vector3>& outline)
{
    const size_t n = outline.size();
    for (size_t i = 0; i < n && n > 1; ++i) {
        const Point2d a{outline[(i + n - 1) % n].x, outline[(i + n - 1) % n].z};
        const Point2d b{outline[i].x, outline[i].z};
        const Point2d u = (b - a).unit();
        const Point2d p = a - u * 0.01, q = b + u * 0.01;
        arrangement.insertSegment({p.x, p.y}, {q.x, q.y});
    }
}

// Measures the box along the x and z axes, and both sides must pass. A strip of 5 by 0.2 along x
// fails on z. The limit sits just under 0.3 so that a side of 0.3 is not lost to float rounding.
bool largeEnough(const SearchResult& r)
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

// Plan boxes of the results of lists 1 to 5, made as the probes first meet each result and
// grown by more than containsPoint's point tolerance: a point outside the box of a result other
// than a wall (whose holes count apart) lies outside its outline. The lists only grow meanwhile.
class ContainmentBoxes {
public:
    explicit ContainmentBoxes(const BPCSearch& search) : search_(search) {}

    // True when a result of lists 1 to 5 holds the point (containsPoint).
    bool anyHolds(const VORN::Vector2& p)
    {
        for (int number = 1; number <= 5; ++number) {
            const BPCSearch::ResultList& results = search_.list(number);
            std::vector<Box>& boxes = boxes_[size_t(number)];
            for (size_t i = 0; i < results.size(); ++i) {
                const SearchResult* r = results[i].get();
                // Boxes run parallel to the list. Indices are visited from 0 upwards, so even
                // after an earlier call returned halfway, the first missing box is the one for i.
                // Null results get a box too, which keeps the indices aligned.
                if (i == boxes.size())
                    boxes.push_back(boxOf(r));
                const Box& b = boxes[i];
                // The box can only rule a result out. A point inside it, or a result without a
                // valid box, still goes to containsPoint. The point's y is the plan z.
                if (!r || (b.valid && (p.x < b.minX || p.x > b.maxX || p.y < b.minZ || p.y > b.maxZ)))
                    continue;
                if (r->containsPoint(p))
                    return true;
            }
        }
        return false;
    }

private:
    struct Box {
        float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
        bool valid = false;
    };
    static Box boxOf(const SearchResult* r)
    {
        Box b;
        // An invalid box means "cannot rule out", so walls and outlines of fewer than two points
        // are left to containsPoint.
        if (!r || r->kind == kResultWall)
            return b;
        const auto& outline = r->outline();
        if (outline.size() < 2)
            return b;
        b.minX = b.maxX = outline[0].x;
        b.minZ = b.maxZ = outline[0].z;
        for (const auto& q : outline) {
            b.minX = std::min(b.minX, q.x), b.maxX = std::max(b.maxX, q.x);
            b.minZ = std::min(b.minZ, q.z), b.maxZ = std::max(b.maxZ, q.z);
        }
        const float margin = 0.001f;
        b.minX -= margin, b.maxX += margin, b.minZ -= margin, b.maxZ += margin;
        b.valid = true;
        return b;
    }

    const BPCSearch& search_;
    // Indexed directly by list number, so slot 0 stays empty.
    std::array<std::vector<Box>, 6> boxes_;
};

}  // namespace

// Carries everything from buildSlabArrangement to probeSlabRegions, so that the build can run
// ahead of the stage that probes. The inputs are compared by address and order, which means the
// bounding objects must stay unchanged between the two.
struct BPCSearch::SlabArrangement {
    // Located by walking: the probes are few against the edges, and the walk needs no landmarks
    // made first.
    cgal::SegmentArrangement arrangement{cgal::SegmentArrangement::Location::Walk};
    // A kept beam's long edge, probed beside.
    struct StoredEdge {
        // The end comes first, and the build fills this by position as {end, start}.
        Point2d end, start;
    };
    std::vector<StoredEdge> stored;
    // Insertions of the build (outlines and merged pair lines), each a progress step.
    size_t insertions = 0;
    // What it was made from: the pairs, the outline results and the kept beams, in order.
    std::vector<const void*> inputs;
};

// The order is part of the result, because searchSlabs compares it element by element with the
// early build. The lists keep ownership, and nulls are dropped because the build reads each
// outline without a check.
std::vector<SearchResult*> BPCSearch::slabBoundingResults() const
{
    std::vector<SearchResult*> outlines;
    for (int number : {1, 2, 3})
        for (const auto& r : list(number))
            if (r)
                outlines.push_back(r.get());
    return outlines;
}

void BPCSearch::searchSlabs(ThreadTaskBase* task)
{
    const std::vector<SearchResult*> outlines = slabBoundingResults();
    // Taken out of the member before anything else, so an early build serves one search at most,
    // whichever branch follows.
    std::shared_ptr<SlabArrangement> prepared = std::move(slabArrangement);
    slabArrangement.reset();
    // A replacement takes over the whole stage: neither the probes nor the size filter below run
    // after it.
    if (replacedSlabRegionSearch) {
        replacedSlabRegionSearch(*this, task, pairResults, outlines);
        return;
    }
    if (prepared) {
        // The early build serves only when it was made from the same pairs, outlines and kept
        // beams as this stage would take.
        std::vector<const PairCenterLine_DoublePrecission*> pairs;
        for (const auto& entry : pairResults)
            pairs.push_back(entry.first);
        // With inputsOnly set, the build returns after listing its inputs, so this check costs no
        // geometry.
        if (buildSlabArrangement(pairs, outlines, true)->inputs != prepared->inputs)
            prepared.reset();
    }
    if (!prepared) {
        searchSlabRegions(task, pairResults, outlines);
        return;
    }
    probeSlabRegions(task, pairResults, *prepared);
}

// Does the build and the probing in one go. The temporary pointer keeps the arrangement alive
// until probeSlabRegions returns.
void BPCSearch::searchSlabRegions(ThreadTaskBase* task, const std::vector<PairEntry>& pairs,
                                  const std::vector<SearchResult*>& outlineResults)
{
    std::vector<const PairCenterLine_DoublePrecission*> lines;
    for (const auto& entry : pairs)
        lines.push_back(entry.first);
    probeSlabRegions(task, pairs, *buildSlabArrangement(lines, outlineResults));
}

std::shared_ptr<BPCSearch::SlabArrangement> BPCSearch::buildSlabArrangement(
    const std::vector<const PairCenterLine_DoublePrecission*>& pairs, const std::vector<SearchResult*>& outlineResults,
    bool inputsOnly) const
{
    auto prepared = std::make_shared<SlabArrangement>();
    std::vector<const void*>& inputs = prepared->inputs;
    // The nulls mark where one group ends and the next begins: pairs A and B, outline R and locked
    // beam K give A, B, null, R, null, K.
    inputs.assign(pairs.begin(), pairs.end());
    inputs.push_back(nullptr);
    inputs.insert(inputs.end(), outlineResults.begin(), outlineResults.end());
    inputs.push_back(nullptr);
    // Must pick the same beams as the loop that adds their edges below, or the comparison in
    // searchSlabs would not describe what was built.
    for (const auto& beam : list(4))
        if (beam && beam->locked)
            inputs.push_back(beam.get());
    if (inputsOnly)
        return prepared;

    SegmentProcessor local;
    std::vector<SlabArrangement::StoredEdge>& stored = prepared->stored;
    // Kept beams bound slabs by their two longest edges only.
    for (const auto& beam : list(4)) {
        if (!beam || !beam->locked)
            continue;
        const auto& outline = beam->outline();
        const size_t n = outline.size();
        std::vector<std::pair<double, size_t>> edges;
        for (size_t i = 0; i < n && n > 1; ++i) {
            const auto& a = outline[(i + n - 1) % n];
            const auto& b = outline[i];
            const double dx = double(b.x) - a.x, dz = double(b.z) - a.z;
            // The squared length is negated so that an ascending sort puts the longest edge first.
            // A beam of 4 by 0.3 gives two keys of -16 and two of -0.09, and the stable sort keeps
            // equal edges in outline order.
            edges.emplace_back(-(dx * dx + dz * dz), i);
        }
        std::stable_sort(edges.begin(), edges.end(),
                         [](const auto& u, const auto& v) { return u.first < v.first; });
        for (size_t k = 0; k < 2 && k < edges.size(); ++k) {
            const size_t i = edges[k].second;
            const Point2d start{outline[(i + n - 1) % n].x, outline[(i + n - 1) % n].z};
            const Point2d end{outline[i].x, outline[i].z};
            // The edge goes both into the line set, where it may be merged with others, and into
            // the stored list, which keeps it as it was for the probes.
            local.addSegment(end.x, end.y, start.x, start.y, 0);
            stored.push_back({end, start});
        }
    }
    for (const PairCenterLine_DoublePrecission* pair : pairs) {
        // Written as a negated comparison so that a length that is not a number is skipped too.
        if (!pair || !(pair->length >= 0.001))
            continue;
        std::vector<Point2d> c;
        pair->cornerPoints(c);
        // Corners 0 and 3 lie at the start, 1 and 2 at the end. The long sides use the snapped
        // copy, while the end caps use the corners in c. Each snap takes its opposite corner from
        // c, so the order of the snaps does not matter.
        std::vector<Point2d> snapped = c;
        if (pair->startOutline) {
            SegmentProcessor::extendPointToOutline(snapped[0], c[1], *pair->startOutline);
            SegmentProcessor::extendPointToOutline(snapped[3], c[2], *pair->startOutline);
        }
        if (pair->endOutline) {
            SegmentProcessor::extendPointToOutline(snapped[1], c[0], *pair->endOutline);
            SegmentProcessor::extendPointToOutline(snapped[2], c[3], *pair->endOutline);
        }
        local.addSegment(snapped[0].x, snapped[0].y, snapped[1].x, snapped[1].y, 0);
        local.addSegment(snapped[2].x, snapped[2].y, snapped[3].x, snapped[3].y, 0);
        // Where an end meets an outline or a join, its cap is moved 0.01 back into the pair. A
        // pair along x from 0 to 5 with an end join gets its cap at x = 4.99. The snapped sides
        // are already added and do not move.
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
    // Runs after all segments are added, since the insertions below read only the merged lines.
    local.mergeCollinearSegments(0.008726535, 0.001);

    cgal::SegmentArrangement& arrangement = prepared->arrangement;
    for (const SearchResult* r : outlineResults)
        insertOutlineEdges(arrangement, r->outline());
    for (const SegmentProcessor::Segment* s : local.mergedLines) {
        // Lengthened a little at both ends, as the outline edges are, so that lines meeting at a
        // point cross there.
        const double dx = s->dirX * 0.001, dy = s->dirY * 0.001;
        arrangement.insertSegment({s->x0 - dx, s->y0 - dy}, {s->x1 + dx, s->y1 + dy});
    }
    // An outline counts once, however many edges it has.
    prepared->insertions = outlineResults.size() + local.mergedLines.size();
    arrangement.prepareLocation();
    return prepared;
}

void BPCSearch::probeSlabRegions(ThreadTaskBase* task, const std::vector<PairEntry>& pairs, SlabArrangement& prepared)
{
    cgal::SegmentArrangement& arrangement = prepared.arrangement;
    const std::vector<SlabArrangement::StoredEdge>& stored = prepared.stored;
    // The build takes no task and may have run early, so its 0.15 share is reported here: 30
    // insertions give 0.005 each. The lower bound of 1 avoids a division by zero.
    const double buildShare = 0.15 / double(std::max<size_t>(1, prepared.insertions));
    for (size_t i = 0; i < prepared.insertions; ++i)
        progressStep(task, buildShare);

    ContainmentBoxes held(*this);
    // findOrCreateSlabAt with the boxes in front of the outline tests.
    const auto probe = [&](const Point2d& q) {
        if (held.anyHolds(VORN::Vector2(float(q.x), float(q.y))))
            return;
        if (auto slab = resultFromFaceAt(q, arrangement)) {
            slab->kind = kResultSlab;
            list(5).push_back(std::move(slab));
        }
    };
    const double probeShare = 0.15 / double(std::max<size_t>(1, pairs.size() + stored.size()));
    for (const auto& [pair, beam] : pairs) {
        if (pair) {
            // Probes one width to either side of the centre line, at a tenth and nine tenths of
            // its length. From (0, 0) along x with length 10, width 0.3 and normal (0, 1), the
            // points are (1, 0.3), (1, -0.3), (9, 0.3) and (9, -0.3).
            const Point2d side = pair->normal * pair->width;
            const Point2d q1 = pair->start + pair->dir * (0.1 * pair->length) + side;
            const Point2d q3 = pair->start + pair->dir * (0.9 * pair->length) + side;
            for (const Point2d& q : {q1, q1 - side * 2, q3, q3 - side * 2})
                probe(q);
        }
        // Null pairs count as well, because the share was divided over all entries.
        progressStep(task, probeShare);
    }
    for (const SlabArrangement::StoredEdge& e : stored) {
        const Point2d v = e.start - e.end;
        const double l = v.length();
        const Point2d u = l > 0 ? v * (1 / l) : Point2d{};
        // The edge direction turned by a right angle. Both sides are probed 0.001 off the edge, so
        // the winding of the outline does not matter: an edge between (0, 0) and (4, 0) is probed
        // at x = 0.4 and 3.6, with y = 0.001 and -0.001.
        const Point2d r{u.y, -u.x};
        const Point2d q1 = e.end + v * 0.1 + r * 0.001;
        const Point2d q3 = e.end + v * 0.9 + r * 0.001;
        for (const Point2d& q : {q1, q1 - r * 0.002, q3, q3 - r * 0.002})
            probe(q);
        progressStep(task, probeShare);
    }
    // Narrow strips between close lines go; a locked region kept from an earlier search stays
    // whatever its size, as the user chose to keep it.
    std::erase_if(list(5), [](const std::shared_ptr<SearchResult>& r) {
        // Removal waits until all probes are done. Until then a narrow strip in the list keeps
        // later probes from making it again, and the boxes depend on indices that do not shift.
        return !r || (!r->locked && !largeEnough(*r));
    });
}

// An existing result wins over a new slab, and it may be of another kind, since lists 1 to 5 are
// tested in order. Returns null when the point yields no face. With addToList false the new slab
// is held only by the caller, and no size limit is applied.
std::shared_ptr<SearchResult> BPCSearch::findOrCreateSlabAt(const Point2d& point, cgal::SegmentArrangement& arrangement,
                                                            bool addToList)
{
    const VORN::Vector2 p(float(point.x), float(point.y));
    for (int number = 1; number <= 5; ++number)
        for (const auto& r : list(number))
            if (r && r->containsPoint(p))
                return r;
    auto slab = resultFromFaceAt(point, arrangement);
    if (!slab)
        return nullptr;
    slab->kind = kResultSlab;
    if (addToList)
        list(5).push_back(slab);
    return slab;
}

}  // namespace zel
