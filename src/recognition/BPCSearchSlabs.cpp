// The slab region search: one arrangement of everything that bounds a slab, probed beside every
// beam pair and beside the long edges of kept beams.
#include "recognition/BPCSearch.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/OutlineCleanup.h"
#include "geometry/PairCenterLine_DoublePrecission.h"
#include "geometry/cgal/SegmentArrangement.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"
#include "runtime/ThreadTaskBase.h"

namespace zel {

namespace {

void progressStep(ThreadTaskBase* task, double share)
{
    if (!task)
        return;
    task->progress().fetch_add(int(std::lround(share * kTaskProgressUnits)));
    task->reportProgress("");
}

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
        for (int number = 1; number <= 5; ++number)
            if (listHolds(p, number, 0))
                return true;
        return false;
    }

    // True when a result of the list from index `first` on holds the point.
    bool listHolds(const VORN::Vector2& p, int number, size_t first)
    {
        const BPCSearch::ResultList& results = search_.list(number);
        std::vector<Box>& boxes = boxes_[size_t(number)];
        for (size_t i = 0; i < results.size(); ++i) {
            const SearchResult* r = results[i].get();
            if (i == boxes.size())
                boxes.push_back(boxOf(r));
            if (i < first)
                continue;
            const Box& b = boxes[i];
            if (!r || (b.valid && (p.x < b.minX || p.x > b.maxX || p.y < b.minZ || p.y > b.maxZ)))
                continue;
            if (r->containsPoint(p))
                return true;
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
    std::array<std::vector<Box>, 6> boxes_;
};

}  // namespace

struct BPCSearch::SlabArrangement {
    // Located by walking: the probes are few against the edges, and the walk needs no landmarks
    // made first.
    cgal::SegmentArrangement arrangement{cgal::SegmentArrangement::Location::Walk};
    // A kept beam's long edge, probed beside.
    struct StoredEdge {
        Point2d end, start;
    };
    std::vector<StoredEdge> stored;
    // Insertions of the build (outlines and merged pair lines), each a progress step.
    size_t insertions = 0;
    // What it was made from: the pairs, the outline results and the kept beams, in order.
    std::vector<const void*> inputs;
};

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
    std::shared_ptr<SlabArrangement> prepared = std::move(slabArrangement);
    slabArrangement.reset();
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
        if (buildSlabArrangement(pairs, outlines, true)->inputs != prepared->inputs)
            prepared.reset();
    }
    if (!prepared) {
        searchSlabRegions(task, pairResults, outlines);
        return;
    }
    probeSlabRegions(task, pairResults, *prepared);
}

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
    inputs.assign(pairs.begin(), pairs.end());
    inputs.push_back(nullptr);
    inputs.insert(inputs.end(), outlineResults.begin(), outlineResults.end());
    inputs.push_back(nullptr);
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
            edges.emplace_back(-(dx * dx + dz * dz), i);
        }
        std::stable_sort(edges.begin(), edges.end(),
                         [](const auto& u, const auto& v) { return u.first < v.first; });
        for (size_t k = 0; k < 2 && k < edges.size(); ++k) {
            const size_t i = edges[k].second;
            const Point2d start{outline[(i + n - 1) % n].x, outline[(i + n - 1) % n].z};
            const Point2d end{outline[i].x, outline[i].z};
            local.addSegment(end.x, end.y, start.x, start.y, 0);
            stored.push_back({end, start});
        }
    }
    for (const PairCenterLine_DoublePrecission* pair : pairs) {
        if (!pair || !(pair->length >= 0.001))
            continue;
        std::vector<Point2d> c;
        pair->cornerPoints(c);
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

    cgal::SegmentArrangement& arrangement = prepared->arrangement;
    for (const SearchResult* r : outlineResults)
        insertOutlineEdges(arrangement, r->outline());
    for (const SegmentProcessor::Segment* s : local.mergedLines) {
        const double dx = s->dirX * 0.001, dy = s->dirY * 0.001;
        arrangement.insertSegment({s->x0 - dx, s->y0 - dy}, {s->x1 + dx, s->y1 + dy});
    }
    prepared->insertions = outlineResults.size() + local.mergedLines.size();
    arrangement.prepareLocation();
    return prepared;
}

void BPCSearch::probeSlabRegions(ThreadTaskBase* task, const std::vector<PairEntry>& pairs, SlabArrangement& prepared)
{
    cgal::SegmentArrangement& arrangement = prepared.arrangement;
    const std::vector<SlabArrangement::StoredEdge>& stored = prepared.stored;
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
            const Point2d side = pair->normal * pair->width;
            const Point2d q1 = pair->start + pair->dir * (0.1 * pair->length) + side;
            const Point2d q3 = pair->start + pair->dir * (0.9 * pair->length) + side;
            for (const Point2d& q : {q1, q1 - side * 2, q3, q3 - side * 2})
                probe(q);
        }
        progressStep(task, probeShare);
    }
    for (const SlabArrangement::StoredEdge& e : stored) {
        const Point2d v = e.start - e.end;
        const double l = v.length();
        const Point2d u = l > 0 ? v * (1 / l) : Point2d{};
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
        return !r || (!r->locked && !largeEnough(*r));
    });
}

// ---- The probes on the workers ------------------------------------------------------------------

struct BPCSearch::SlabProbePass {
    std::shared_ptr<SlabArrangement> prepared;
    // The pairs searchSlabs probes beside, and every probe point in the order it takes them.
    std::vector<PairEntry> pairs;
    std::vector<Point2d> points;
    // What the tasks found at each probe. Held: a result of lists 1 to 5 held the point when the
    // stage began; Located: the face was looked up (face: one of at least three points after its
    // antennas went, outline: its points as resultFromFaceAt takes them); Free: neither held nor
    // looked up (a face of the same task held it); Unknown: the task did not get there.
    enum State : uint8_t { Unknown, Held, Located, Free };
    struct Probe {
        State state = Unknown;
        bool face = false;
        VORN::FastArray<VORN::Vector3> outline;
    };
    std::vector<Probe> probes;
    // The probes by x (then y, then order): each task takes a strip of the plan, so that few
    // faces are looked up by two tasks.
    std::vector<size_t> byPosition;
    // Per task: its locator met a kernel error (the step then looks every face up itself).
    std::vector<uint8_t> kernelFailed;
    size_t tasks = 0;
    size_t slabsBefore = 0;
};

namespace {

// The probe points of probeSlabRegions, in its order: four beside every pair, four beside every
// kept beam edge.
std::vector<Point2d> slabProbePoints(const std::vector<BPCSearch::PairEntry>& pairs,
                                     const std::vector<Point2d>& storedEnds, const std::vector<Point2d>& storedStarts)
{
    std::vector<Point2d> out;
    out.reserve(4 * (pairs.size() + storedEnds.size()));
    for (const auto& entry : pairs) {
        const PairCenterLine_DoublePrecission* pair = entry.first;
        if (!pair)
            continue;
        const Point2d side = pair->normal * pair->width;
        const Point2d q1 = pair->start + pair->dir * (0.1 * pair->length) + side;
        const Point2d q3 = pair->start + pair->dir * (0.9 * pair->length) + side;
        for (const Point2d& q : {q1, q1 - side * 2, q3, q3 - side * 2})
            out.push_back(q);
    }
    for (size_t k = 0; k < storedEnds.size(); ++k) {
        const Point2d v = storedStarts[k] - storedEnds[k];
        const double l = v.length();
        const Point2d u = l > 0 ? v * (1 / l) : Point2d{};
        const Point2d r{u.y, -u.x};
        const Point2d q1 = storedEnds[k] + v * 0.1 + r * 0.001;
        const Point2d q3 = storedEnds[k] + v * 0.9 + r * 0.001;
        for (const Point2d& q : {q1, q1 - r * 0.002, q3, q3 - r * 0.002})
            out.push_back(q);
    }
    return out;
}

}  // namespace

std::shared_ptr<BPCSearch::SlabProbePass> BPCSearch::beginSlabProbes()
{
    if (replacedSlabRegionSearch)
        return nullptr;
    // The arrangement as searchSlabs takes it: the early build when it fits, else one built here.
    const std::vector<SearchResult*> outlines = slabBoundingResults();
    std::shared_ptr<SlabArrangement> prepared = std::move(slabArrangement);
    slabArrangement.reset();
    std::vector<const PairCenterLine_DoublePrecission*> lines;
    for (const auto& entry : pairResults)
        lines.push_back(entry.first);
    if (prepared && buildSlabArrangement(lines, outlines, true)->inputs != prepared->inputs)
        prepared.reset();
    if (!prepared)
        prepared = buildSlabArrangement(lines, outlines);

    auto pass = std::make_shared<SlabProbePass>();
    pass->prepared = std::move(prepared);
    pass->pairs = pairResults;
    std::vector<Point2d> ends, starts;
    for (const SlabArrangement::StoredEdge& e : pass->prepared->stored) {
        ends.push_back(e.end);
        starts.push_back(e.start);
    }
    pass->points = slabProbePoints(pass->pairs, ends, starts);
    pass->probes.resize(pass->points.size());
    pass->byPosition.resize(pass->points.size());
    for (size_t k = 0; k < pass->byPosition.size(); ++k)
        pass->byPosition[k] = k;
    std::sort(pass->byPosition.begin(), pass->byPosition.end(), [&points = pass->points](size_t a, size_t b) {
        const Point2d& p = points[a];
        const Point2d& q = points[b];
        return p.x != q.x ? p.x < q.x : p.y != q.y ? p.y < q.y : a < b;
    });
    // Stretches of about 32 probes, at most 8: enough to keep the workers busy, few enough that
    // the faces two stretches both look up stay few.
    pass->tasks = std::clamp<size_t>((pass->points.size() + 31) / 32, 1, 8);
    // Within its strip a task takes the probes in their own order, as the step does: a face it
    // finds then mostly holds the later probes the step would otherwise look up itself.
    for (size_t i = 0; i < pass->tasks; ++i) {
        const size_t n = pass->byPosition.size();
        std::sort(pass->byPosition.begin() + std::ptrdiff_t(i * n / pass->tasks),
                  pass->byPosition.begin() + std::ptrdiff_t((i + 1) * n / pass->tasks));
    }
    pass->kernelFailed.assign(pass->tasks, 0);
    pass->slabsBefore = list(5).size();
    return pass;
}

size_t BPCSearch::slabProbeTaskCount(const SlabProbePass& pass)
{
    return pass.tasks;
}

void BPCSearch::runSlabProbeTask(SlabProbePass& pass, size_t index) const
{
    const size_t n = pass.points.size();
    const size_t from = index * n / pass.tasks, to = (index + 1) * n / pass.tasks;
    try {
        ContainmentBoxes held(*this);
        cgal::SegmentArrangement::Locator locator(pass.prepared->arrangement);
        // The faces this task found so far, to skip the probes they hold: most faces hold
        // several probes. Whether the stage step takes them is for it to decide.
        std::vector<std::unique_ptr<SearchResult>> found;
        for (size_t j = from; j < to; ++j) {
            const size_t k = pass.byPosition[j];
            SlabProbePass::Probe& probe = pass.probes[k];
            const Point2d& q = pass.points[k];
            const VORN::Vector2 p(float(q.x), float(q.y));
            if (held.anyHolds(p)) {
                probe.state = SlabProbePass::Held;
                continue;
            }
            bool inFound = false;
            for (const auto& r : found)
                inFound = inFound || r->containsPoint(p);
            if (inFound) {
                probe.state = SlabProbePass::Free;
                continue;
            }
            const std::vector<cgal::RingD>& loops = locator.faceLoopsAt({q.x, q.y});
            if (locator.failed()) {
                pass.kernelFailed[index] = 1;
                return;
            }
            if (!loops.empty()) {
                cgal::RingD loop = loops[0];
                cgal::SegmentArrangement::removeAntennas(loop);
                if (loop.size() >= 3) {
                    probe.outline.reserve(loop.size());
                    for (const cgal::PointD& c : loop)
                        probe.outline.push_back(VORN::Vector3(float(c.x), 0.0f, float(c.y)));
                    removeCollinearPointsXZ(probe.outline);
                    probe.face = true;
                    if (probe.outline.size() >= 4) {
                        auto face = std::make_unique<SearchResult>(floor, kResultSlab, 0u);
                        face->recognisedOutline = probe.outline;
                        found.push_back(std::move(face));
                    }
                }
            }
            probe.state = SlabProbePass::Located;
        }
    } catch (const std::exception&) {
        // The probes not got to stay Unknown: the step takes them itself.
    }
}

std::shared_ptr<BPCSearch::SlabArrangement> BPCSearch::finishSlabProbes(ThreadTaskBase* task, SlabProbePass& pass)
{
    SlabArrangement& prepared = *pass.prepared;
    const std::vector<SlabArrangement::StoredEdge>& stored = prepared.stored;
    const double buildShare = 0.15 / double(std::max<size_t>(1, prepared.insertions));
    for (size_t i = 0; i < prepared.insertions; ++i)
        progressStep(task, buildShare);

    bool facesFound = std::none_of(pass.kernelFailed.begin(), pass.kernelFailed.end(), [](uint8_t f) { return f; });
    ContainmentBoxes held(*this);
    size_t k = 0;
    // probeSlabRegions' probe, with what the tasks found at the probe.
    const auto probe = [&](const Point2d& q) {
        SlabProbePass::Probe& found = pass.probes[k++];
        const VORN::Vector2 p(float(q.x), float(q.y));
        if (found.state == SlabProbePass::Unknown || !facesFound) {
            if (found.state == SlabProbePass::Held || held.anyHolds(p))
                return;
        } else if (found.state == SlabProbePass::Held || held.listHolds(p, 5, pass.slabsBefore)) {
            return;
        }
        if (facesFound && found.state == SlabProbePass::Located) {
            if (!found.face)
                return;
            auto slab = std::make_shared<SearchResult>(floor, 0);
            slab->recognisedOutline = std::move(found.outline);
            if (slab->recognisedOutline.size() < 4)
                return;
            slab->kind = kResultSlab;
            list(5).push_back(std::move(slab));
            return;
        }
        if (auto slab = resultFromFaceAt(q, prepared.arrangement)) {
            slab->kind = kResultSlab;
            list(5).push_back(std::move(slab));
        }
        // After a kernel error the arrangement answers no face, as it would to every later probe
        // of searchSlabs.
        if (prepared.arrangement.failed())
            facesFound = false;
    };
    const double probeShare = 0.15 / double(std::max<size_t>(1, pass.pairs.size() + stored.size()));
    for (const auto& [pair, beam] : pass.pairs) {
        if (pair)
            for (int i = 0; i < 4; ++i)
                probe(pass.points[k]);
        progressStep(task, probeShare);
    }
    for (size_t e = 0; e < stored.size(); ++e) {
        for (int i = 0; i < 4; ++i)
            probe(pass.points[k]);
        progressStep(task, probeShare);
    }
    std::erase_if(list(5), [](const std::shared_ptr<SearchResult>& r) {
        return !r || (!r->locked && !largeEnough(*r));
    });
    return std::move(pass.prepared);
}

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
