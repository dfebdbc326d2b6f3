// Bars of the reinforcement plan from the double lines of the bottom-bar layer: the pairs of
// parallel strokes as centre lines, pieces of one bar joined, the span across the slab outline
// and the end treatments from the short end strokes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "geometry/SingleLine.h"
#include "recognition/SegmentProcessor.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "vorn/core/Vector2.h"

namespace zel {

namespace {

using Point = std::array<float, 2>;

VORN::Vector2 vec(const Point& p) { return {p[0], p[1]}; }
Point pt(const VORN::Vector2& v) { return {v.x, v.y}; }

// A zero-length vector gives (0, 0) instead of a division by zero. Its dot product with anything
// is 0, so the direction test in joinBarPieces then fails.
VORN::Vector2 unitOf(const VORN::Vector2& v)
{
    const float l = v.length();
    return l > 0 ? v / l : VORN::Vector2(0, 0);
}

// Cosine of about 11.3 degrees, the largest bend at which two pieces still count as one bar.
constexpr float kJoinCosine = 0.98061466f;

// p's last point goes to the crossing of its last piece with the other bar's piece, or away.
void meetAtCrossing(rebarData2D& p, const VORN::Vector2& q, const VORN::Vector2& qDir)
{
    // p needs at least two points. Its endDir must still be that of its own last piece, so callers
    // change it only afterwards.
    const size_t n = p.points.size();
    const VORN::Vector2 from = vec(p.points[n - 2]);
    const VORN::Vector2 dir = vec(p.endDir);
    // Without a crossing, as between two pieces in line, the last point is dropped and the
    // caller's appended points carry the bar on. A bar (0,0)-(1,0) joined with (1.001,0)-(3,0)
    // becomes (0,0)-(3,0), with no leftover point at the seam.
    const RayRayHit2D hit = rayRayIntersection2D(from, dir, q, qDir);
    if (hit.hit)
        p.points.back() = pt(from + dir * hit.t);
    else
        p.points.pop_back();
}

}  // namespace

// Each bar absorbs later ones that continue from its last point, and passes repeat until one
// changes nothing. Absorbed bars are only marked discarded, which keeps the indices valid. The
// first point of p is never tried, which is why findBars reverses the bars and calls this a second
// time.
void joinBarPieces(SheetView& view)
{
    std::vector<std::shared_ptr<rebarData2D>>& bars = view.bars;
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < bars.size(); ++i) {
            rebarData2D& p = *bars[i];
            if (p.discarded || p.points.size() < 2)
                continue;
            const float a = p.halfSpacing;
            const VORN::Vector2 e = unitOf(vec(p.points.back()) - vec(p.points[p.points.size() - 2]));
            for (size_t j = i + 1; j < bars.size(); ++j) {
                rebarData2D& q = *bars[j];
                // Pieces of one bar have the same stroke spacing; half spacings more than 0.4 mm
                // apart mean different bars.
                if (q.discarded || q.points.size() < 2 || std::fabs(q.halfSpacing - a) > 0.0004f || p.points.size() < 2)
                    continue;
                const size_t m = q.points.size();
                const VORN::Vector2 last = vec(p.points.back());
                // The gap must be smaller than the full distance between the strokes: a half
                // spacing of 0.004 allows less than 0.008. Squared values spare the root.
                if ((last - vec(q.points.front())).squaredLength() < 4 * a * a &&
                    unitOf(vec(q.points[1]) - vec(q.points[0])).dotProduct(e) > kJoinCosine) {
                    // q's ray starts at its second point and runs back against its start
                    // direction, towards the seam.
                    meetAtCrossing(p, vec(q.points[1]), -vec(q.startDir));
                    p.endDir = q.endDir;
                    p.length2 = q.length2;
                    p.points.insert(p.points.end(), q.points.begin() + 1, q.points.end());
                    q.discarded = true;
                    joined = true;
                } else if ((last - vec(q.points.back())).squaredLength() < 4 * a * a &&
                           unitOf(vec(q.points[m - 2]) - vec(q.points[m - 1])).dotProduct(e) > kJoinCosine) {
                    meetAtCrossing(p, vec(q.points[m - 2]), vec(q.endDir));
                    // Here q is joined back to front, so its start becomes p's end: the direction
                    // is negated and length1 takes the place of length2.
                    p.endDir = {-q.startDir[0], -q.startDir[1]};
                    p.length2 = q.length1;
                    // Runs from m - 2 down to 0, leaving out q's last point, which the crossing
                    // has replaced. For three points it appends points 1 and 0.
                    for (size_t k = m - 1; k-- > 0;)
                        p.points.push_back(q.points[k]);
                    q.discarded = true;
                    joined = true;
                }
            }
        }
    }
}

// Result 0 means no treatment, 1 more than two near strokes, 2 far strokes only or with up to two
// near ones, and 3 both. One or two near strokes alone still give 0, yet they are used up.
int classifyBarEnd(BarEndClassifier& classifier, const std::array<float, 2>& end, const std::array<float, 2>& neighbour)
{
    int nearCount = 0, farCount = 0;
    const VORN::Vector2 E = vec(end), N = vec(neighbour);
    const std::vector<SegmentProcessor::Segment*>& strokes = classifier.processor->unpairedLines;
    // Strokes claimed for one end stay claimed for later calls, so the order of the bars matters.
    // Resizing keeps the flags already set.
    classifier.used.resize(strokes.size(), false);
    for (size_t k = 0; k < strokes.size(); ++k) {
        const SegmentProcessor::Segment& s = *strokes[k];
        if (classifier.used[k] || s.length > classifier.nearDistance)
            continue;
        const VORN::Vector2 S(float(s.x0), float(s.y0));
        // The stroke's start point must lie close to the bar's end piece; its distance from the
        // end itself then decides between near and far.
        if (!(pointSegmentDistance2D(S, E, N) < classifier.nearDistance))
            continue;
        const float d = (S - E).length();
        if (d < classifier.nearDistance) {
            ++nearCount;
            classifier.used[k] = true;
        } else if (d < classifier.farDistance) {
            ++farCount;
            classifier.used[k] = true;
        }
    }
    if (farCount == 0)
        return nearCount > 2 ? 1 : 0;
    return nearCount > 2 ? 3 : 2;
}

void DwgDraw_SingleSubPlate::findBars()
{
    float rMin = 100, rMax = 0;
    if (result)
        for (const auto& row : result->rebars)
            if (row) {
                rMin = std::min(rMin, row->radius);
                rMax = std::max(rMax, row->radius);
            }
    if (!result || result->rebars.empty())
        return;
    // The radii in the table bound the search, widened by 1.51 mm. With radius 0.004 in every row,
    // the doubled limits are 0.00498 and 0.01102.
    const float lo = rMin - 0.00151f, hi = rMax + 0.00151f;
    for (SheetView& view : views) {
        if (view.kind != 1)
            continue;
        SegmentProcessor processor;
        for (const SingleLine* line : view.barLines)
            if (line)
                processor.addSingleLine(*line);
        // Broken strokes are merged first, so that pairs form between whole strokes and not
        // between fragments.
        processor.mergeCollinearSegments(0.0034906514920294285, 0.0002);
        processor.findParallelPairs(2 * lo, 2 * lo, 2 * hi, 0.0002f, 4 * hi);
        for (const PairCenterLine_DoublePrecission& pair : processor.pairs) {
            auto bar = std::make_shared<rebarData2D>();
            const Point d{float(pair.dir.x), float(pair.dir.y)};
            const Point s{float(pair.start.x), float(pair.start.y)};
            const float L = float(pair.length);
            bar->points = {s, {s[0] + L * d[0], s[1] + L * d[1]}};
            bar->halfSpacing = float(pair.width / 2);
            bar->length1 = bar->length2 = L;
            bar->startDir = bar->endDir = d;
            view.bars.push_back(std::move(bar));
        }
        // Longest first, because joinBarPieces lets an earlier bar absorb later ones and so the
        // longest piece becomes the base. The stable sort keeps equal lengths in their order.
        std::stable_sort(view.bars.begin(), view.bars.end(),
                         [](const auto& a, const auto& b) { return a->length1 > b->length1; });
        joinBarPieces(view);
        // Turning each bar round brings its former start to the end, where the second call can
        // extend it.
        for (const auto& bar : view.bars)
            if (!bar->discarded)
                bar->reverse();
        joinBarPieces(view);
        if (view.outline && !view.outline->lines.empty()) {
            const SingleLine::VertexList& ring = view.outline->lines.front().vertices;
            for (const auto& barPtr : view.bars) {
                rebarData2D& bar = *barPtr;
                if (bar.discarded || bar.points.size() < 2)
                    continue;
                // The longer of the two end pieces gives the bar's direction; a short hooked end
                // would point the wrong way.
                VORN::Vector2 t = vec(bar.length1 >= bar.length2 ? bar.startDir : bar.endDir);
                const int axis = std::fabs(t.x) < 0.0004f ? 1 : 0;
                // Bars are turned to run towards rising x, or rising y when they are nearly
                // vertical, and t has to turn with them.
                if (bar.points[0][size_t(axis)] > bar.points[1][size_t(axis)]) {
                    bar.reverse();
                    t = -t;
                }
                const VORN::Vector2 A = vec(bar.length1 >= bar.length2 ? bar.points.front() : bar.points.back());
                // The ray starts 50 units behind the bar, so that outline edges behind A are also
                // met at a positive t.
                const VORN::Vector2 O = A - t * 50.0f;
                std::vector<float> hits;
                for (size_t k = 0; k < ring.size(); ++k) {
                    // For k = 0 the previous vertex is the last one, which closes the ring.
                    const SingleLine::Vertex& u = ring[(k + ring.size() - 1) % ring.size()];
                    const SingleLine::Vertex& v = ring[k];
                    const RayHit2D hit = rayHitSegment2D(O, t, {u.x, u.z}, {v.x, v.z}, 1e-5f);
                    if (hit.kind == 1)
                        hits.push_back(hit.t);
                }
                std::sort(hits.begin(), hits.end());
                // Fewer than two crossings give no span across the slab, so the bar is dropped.
                if (hits.size() < 2) {
                    bar.discarded = true;
                    continue;
                }
                // The outermost crossings are used, so a notch in between does not shorten the
                // span. Hits at 49.9 and 53.1 put the start 0.1 behind A and give a span of 3.2.
                bar.startPoint = pt(O + t * hits.front());
                bar.endPoint = pt(O + t * hits.back());
            }
        }
        view.bars.erase(std::remove_if(view.bars.begin(), view.bars.end(), [](const auto& b) { return b->discarded; }),
                        view.bars.end());
        // One classifier serves the whole view so that its used flags carry over from bar to bar.
        // It points to the local processor and must not outlive this iteration.
        BarEndClassifier classifier;
        classifier.processor = &processor;
        for (const auto& barPtr : view.bars) {
            rebarData2D& bar = *barPtr;
            if (bar.points.size() < 2)
                continue;
            // Distances follow each bar's own spacing: a half spacing of 0.004 gives 0.0084 for
            // near and 0.0426 for far.
            classifier.nearDistance = 2 * bar.halfSpacing + 0.0004f;
            classifier.farDistance = bar.halfSpacing * 15 * 0.71f;
            const int first = classifyBarEnd(classifier, bar.points[0], bar.points[1]);
            if (first != 0) {
                // Code 2 leaves the end type as it was, but the point below still moves outwards
                // by half the stroke spacing, as for every non-zero code.
                bar.startEnd = first == 1 ? 3 : first == 3 ? 4 : bar.startEnd;
                bar.points[0][0] -= bar.halfSpacing * bar.startDir[0];
                bar.points[0][1] -= bar.halfSpacing * bar.startDir[1];
            }
            const size_t n = bar.points.size();
            // For a bar with two points the neighbour passed here is the start point, already
            // moved if the first end was treated.
            const int last = classifyBarEnd(classifier, bar.points[n - 1], bar.points[n - 2]);
            if (last != 0) {
                bar.endEnd = last == 1 ? 3 : last == 3 ? 4 : bar.endEnd;
                bar.points[n - 1][0] += bar.halfSpacing * bar.endDir[0];
                bar.points[n - 1][1] += bar.halfSpacing * bar.endDir[1];
            }
        }
    }
}

}  // namespace zel
