// Search regions, the arrangement probes shared by the searches, and the column search of one
// region.
#include "recognition/BPCSearch.h"

#include <algorithm>
#include <cmath>

#include "geometry/OutlineCleanup.h"
#include "geometry/cgal/SegmentArrangement.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"

namespace zel {

namespace {

// A new result of kind 0 owned by the floor from a loop of arrangement points, dangling line ends
// and collinear points removed; null when fewer than minPoints remain.
std::shared_ptr<SearchResult> resultFromLoop(FloorLayer* floor, cgal::RingD loop, size_t minPoints)
{
    // The loop is a copy taken by value, so this trimming leaves the arrangement's own loops as
    // they were.
    cgal::SegmentArrangement::removeAntennas(loop);
    if (loop.size() < 3)
        return nullptr;
    auto result = std::make_shared<SearchResult>(floor, 0);
    result->recognisedOutline.reserve(loop.size());
    // Plan x and y become world x and z, with height 0, and the coordinates narrow from double to
    // float.
    for (const cgal::PointD& p : loop)
        result->recognisedOutline.push_back(VORN::Vector3(float(p.x), 0.0f, float(p.y)));
    // The corner count is tested only after this: a square with an extra point halfway along one
    // side goes from five points to four and still passes a minimum of 4, while a triangle does
    // not.
    removeCollinearPointsXZ(result->recognisedOutline);
    if (result->recognisedOutline.size() < minPoints)
        return nullptr;
    return result;
}

struct LoopBox {
    double minX, minY, maxX, maxY;
};

// The loop must hold at least one point, since the first one seeds the extents.
LoopBox loopBox(const cgal::RingD& loop)
{
    LoopBox b{loop[0].x, loop[0].y, loop[0].x, loop[0].y};
    for (const cgal::PointD& p : loop) {
        b.minX = std::min(b.minX, p.x), b.maxX = std::max(b.maxX, p.x);
        b.minY = std::min(b.minY, p.y), b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

// Compares extents only, each within 0.01, so a loop of another shape that reaches all four sides
// also counts as the box. The box is ordered low x, low y, high x, high y.
bool loopIsBox(const cgal::RingD& loop, const float box[4])
{
    if (loop.empty())
        return false;
    const LoopBox b = loopBox(loop);
    return std::fabs(b.minX - box[0]) <= 0.01 && std::fabs(b.minY - box[1]) <= 0.01 &&
           std::fabs(b.maxX - box[2]) <= 0.01 && std::fabs(b.maxY - box[3]) <= 0.01;
}

bool strictlyInside(const BPCSearch::Region& r, double x, double y)
{
    return r.left < x && x < r.right && r.bottom < y && y < r.top;
}

}  // namespace

// Appends to both lists, so several line sets can be gathered in turn. The 0.001 added at each end
// gives an upright or level line an interval of some width.
void BPCSearch::collectLineExtents(const SegmentProcessor& lineSet, IntervalList& xIntervals, IntervalList& yIntervals)
{
    for (const SegmentProcessor::Segment* s : lineSet.mergedLines) {
        xIntervals.push_back({float(std::min(s->x0, s->x1) - 0.001), float(std::max(s->x0, s->x1) + 0.001)});
        yIntervals.push_back({float(std::min(s->y0, s->y1) - 0.001), float(std::max(s->y0, s->y1) + 0.001)});
    }
}

// Cuts fall in the middle of gaps between intervals, which must be disjoint and ascending. For
// 0-10, 12-20 and 25-40 with two cells, the step is 20, the first interval starting at or after 20
// is 25-40, and the cuts are 0, 22.5 and 40.
void BPCSearch::placeRegionCuts(const IntervalList& intervals, int cellCount, std::vector<float>& cuts)
{
    const int n = std::min<int>(cellCount, int(intervals.size()));
    if (n <= 0 || intervals.empty())
        return;
    cuts.push_back(intervals.front().min);
    const float step = (intervals.back().max - intervals.front().min) / float(n);
    for (int i = 1; i < n; ++i) {
        // Measured from the last cut actually placed, not from an even grid, so fewer cells than
        // asked for can result.
        const float target = cuts.back() + step;
        const auto it = std::lower_bound(intervals.begin(), intervals.end(), target,
                                         [](const Interval& iv, float t) { return iv.min < t; });
        if (it == intervals.end() || it == intervals.begin())
            break;
        const float cut = ((it - 1)->max + it->min) * 0.5f;
        // A wide gap can be found twice: for 0-1, 100-101 and 102-103 with three cells, both
        // targets lead to 50.5. Stopping here avoids a cell of no width.
        if (std::fabs(cut - cuts.back()) <= 0.001f)
            break;
        cuts.push_back(cut);
    }
    cuts.push_back(intervals.back().max);
}

std::vector<BPCSearch::Region> BPCSearch::computeSearchRegions() const
{
    IntervalList xs, ys;
    size_t n = 0;
    for (int32_t category : {0, 4, 8})
        if (const SegmentProcessor* set = lineSet(category)) {
            collectLineExtents(*set, xs, ys);
            n += set->mergedLines.size();
        }
    std::vector<Region> out;
    if (xs.empty() || ys.empty())
        return out;
    const auto byLow = [](const Interval& a, const Interval& b) { return a.min < b.min; };
    std::sort(xs.begin(), xs.end(), byLow);
    std::sort(ys.begin(), ys.end(), byLow);
    // One cell per 200 lines begun, at most five, along each axis: 450 lines give 3, so up to nine
    // regions.
    const int cells = int(std::min<size_t>(5, (n + 199) / 200));
    std::vector<float> xCuts, yCuts;
    placeRegionCuts(mergeIntervals(xs, 0.0f), cells, xCuts);
    placeRegionCuts(mergeIntervals(ys, 0.0f), cells, yCuts);
    for (size_t j = 1; j < yCuts.size(); ++j)
        for (size_t i = 1; i < xCuts.size(); ++i)
            out.push_back(Region(xCuts[i - 1], yCuts[j], xCuts[i], yCuts[j - 1]));
    return out;
}

// Runs on several workers at once, each writing only to its own list. A line that touches or
// crosses the region's edge is left out.
int BPCSearch::searchColumnsInRegion(ThreadTaskBase*, const Region& region, ResultList& out) const
{
    cgal::SegmentArrangement arrangement(fewProbesByWalk ? cgal::SegmentArrangement::Location::Walk
                                                         : cgal::SegmentArrangement::Location::Landmarks);
    if (const SegmentProcessor* columns = lineSet(0))
        for (const SegmentProcessor::Segment* s : columns->mergedLines)
            if (strictlyInside(region, s->x0, s->y0) && strictlyInside(region, s->x1, s->y1))
                arrangement.insertSegment({s->x0, s->y0}, {s->x1, s->y1});
    const float box[4] = {region.left, region.bottom, region.right, region.top};
    collectRegionOutlines(arrangement, out, box);
    for (const auto& result : out)
        result->kind = kResultColumn;
    return 0;
}

// The box is inserted as lines too, so that the face around the shapes is bounded. Once a probe
// lands in that face, its first loop is the outer border and the further ones are the outlines
// sought.
void BPCSearch::collectRegionOutlines(cgal::SegmentArrangement& arrangement, ResultList& out, const float box[4]) const
{
    arrangement.insertBox({box[0], box[1]}, {box[2], box[3]});
    const double dx = double(box[2]) - box[0], dy = double(box[3]) - box[1];
    const double m = std::sqrt(dx * dx + dy * dy);
    // Written this way round so that a NaN length also returns before the divisions below.
    if (!(m > 0))
        return;
    const double ux = dx / m, uy = dy / m;
    // Ten probes span the diagonal with both ends 0.001 inside the box: a length of 9.002 gives
    // steps of 1, from 0.001 to 9.001.
    const double step = (m - 0.002) / 9;
    double px = box[0] + 0.001 * ux, py = box[1] + 0.001 * uy;
    for (int i = 0; i < 10; ++i) {
        const auto& loops = arrangement.faceLoopsAt({px, py});
        if (loops.size() > 1 || (loops.size() == 1 && loopIsBox(loops[0], box)))
            break;
        px += step * ux;
        py += step * uy;
    }
    const std::vector<cgal::RingD>& loops = arrangement.loops();
    if (loops.size() == 1) {
        // The box's own rectangle is no shape of the lines: a narrow region without lines would
        // otherwise come back as a column of its own size.
        if (loopIsBox(loops[0], box))
            return;
        const LoopBox b = loopBox(loops[0]);
        // With a single loop that is not the box, only a shape at most 1.0 across in x or y is
        // taken.
        if (b.maxY - b.minY <= 1.0 || b.maxX - b.minX <= 1.0)
            if (auto r = resultFromLoop(floor, loops[0], 4))
                out.push_back(std::move(r));
        return;
    }
    for (size_t k = 1; k < loops.size(); ++k)
        if (auto r = resultFromLoop(floor, loops[k], 4))
            out.push_back(std::move(r));
}

// Takes the outer loop of the face and ignores loops inside it; null when there is no loop or
// fewer than four corners remain.
std::shared_ptr<SearchResult> BPCSearch::resultFromFaceAt(const Point2d& point,
                                                          cgal::SegmentArrangement& arrangement) const
{
    const auto& loops = arrangement.faceLoopsAt({point.x, point.y});
    if (loops.empty())
        return nullptr;
    return resultFromLoop(floor, loops[0], 4);
}

// Only sets the mark. finishAfterLinks combines the returned values of its batch with a bitwise
// or, so 0 adds no failure.
int BPCSearch::markResultRefreshTask(ThreadTaskBase*, SearchResult& result)
{
    result.modelShapeDirty = true;
    return 0;
}

}  // namespace zel
