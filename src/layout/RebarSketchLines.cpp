/*
 * Turns one line of a bar's shape into a flat sketch fitted to a box. buildRebarSketchLines cleans
 * a copy of the line, rotates it into its own plane, inserts marker vertices and closes it where
 * the ends meet. It then records the leg lengths, which has to happen before scaling and
 * stretching change the coordinates. RebarSketchFitter divides an axis into rigid ranges, marker
 * spans and free parts; scaleFor and stretch both start from layout, so they weigh the same
 * pieces. Centring and refitting the arcs come last.
 */
#include "layout/RebarSketchLines.h"

#include <algorithm>
#include <cmath>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarData.h"
#include "vorn/core/Math.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr float kEps = 1.1920929e-7f;

float component(const Vector3& v, int axis) { return axis == 0 ? v.x : v.y; }
void setComponent(Vector3& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
float sketchCross2(const Vector3& a, const Vector3& b) { return a.x * b.y - a.y * b.x; }

size_t edgeCount(const SingleLine& line)
{
    const size_t n = line.vertices.size();
    // Four vertices make four edges on a closed line and three on an open one.
    return n < 2 ? 0 : (line.closed ? n : n - 1);
}

// Edge k runs from vertex k - 1 (wrapping for k = 0 on a closed line) to vertex k.
void edgeEnds(const SingleLine& line, size_t k, size_t& from, size_t& to)
{
    const size_t n = line.vertices.size();
    if (line.closed) {
        to = k;
        from = (k + n - 1) % n;
    } else {
        // On an open line edge 0 runs from vertex 0 to vertex 1, with no wrapping.
        to = k + 1;
        from = k;
    }
}

float totalLength(const IntervalList& list)
{
    float sum = 0;
    for (const Interval& i : list)
        sum += i.max - i.min;
    return sum;
}

// Removes vertices between two straight edges that make no turn or fold back.
void removeStraightPassThroughs(SingleLine& line)
{
    auto& v = line.vertices;
    bool changed = true;
    while (changed && v.size() > 2) {
        changed = false;
        const size_t n = v.size();
        for (size_t i = 0; i < n; ++i) {
            // The ends of an open line have one neighbour each and must stay.
            if (!line.closed && (i == 0 || i + 1 == n))
                continue;
            const size_t prev = (i + n - 1) % n, next = (i + 1) % n;
            // An arc value belongs to the edge that ends at its vertex, so both edges at i are
            // straight only if i and next carry zero.
            if (v[i].arcValue != 0 || v[next].arcValue != 0)
                continue;
            const Vector3 a = v[prev].position() - v[i].position(), b = v[next].position() - v[i].position();
            const float la = a.length(), lb = b.length();
            bool remove = la < 0.0001f || lb < 0.0001f;
            // Both vectors start at vertex i, so a straight run gives a cosine near -1 and a fold
            // back one near +1; the absolute value catches both.
            if (!remove)
                remove = std::abs(a.dotProduct(b) / (la * lb)) > 0.999f;
            if (remove) {
                v.erase(v.begin() + std::ptrdiff_t(i));
                changed = true;
                // The erase shifts the indices and gives the neighbours new edges, so the scan
                // starts again with the new size.
                break;
            }
        }
    }
}

}  // namespace

// Takes the line's extent on both axes at construction, so a fitter fits only the coordinates the
// line has then. The smallest span of a part beyond a marker is 18% of the cell width: 0.018 for a
// cell of 0.1.
RebarSketchFitter::RebarSketchFitter(const SingleLine& line, float cellWidth, bool rigidOblique)
    : minSpan_(0.18f * cellWidth), rigidOblique_(rigidOblique)
{
    for (int axis = 0; axis < 2; ++axis) {
        float lo = INFINITY, hi = -INFINITY;
        for (const auto& v : line.vertices) {
            lo = std::min(lo, component(v.position(), axis));
            hi = std::max(hi, component(v.position(), axis));
        }
        // The range is drawn in by 0.001 at both ends. Without vertices the extremes would stay
        // infinite, hence the zero range.
        range_[axis] = line.vertices.empty() ? Interval{0, 0} : Interval{lo + 0.001f, hi - 0.001f};
    }
}

// Projects each edge onto the axis and collects the ranges that must keep their size: arcs, short
// extents and, on request, oblique legs. An edge square to the axis has no extent there and so
// counts as rigid, which protects the gap around it.
IntervalList RebarSketchFitter::rigidIntervals(const SingleLine& line, int axis) const
{
    IntervalList rigid;
    for (size_t k = 0; k < edgeCount(line); ++k) {
        size_t from, to;
        edgeEnds(line, k, from, to);
        const Vector3 a = line.vertices[from].position(), b = line.vertices[to].position();
        const float ca = component(a, axis), cb = component(b, axis);
        const Interval range{std::min(ca, cb) - kGap, std::max(ca, cb) + kGap};
        // The range already holds a gap on either side, so a straight edge needs an extent of at
        // least four gaps of its own to be stretchable.
        bool stretchable = line.vertices[to].arcValue == 0 && range.max - range.min >= 6 * kGap;
        // Stretching one axis would change the slope of an oblique leg, so with rigidOblique_ such
        // a leg is held rigid on both axes.
        if (stretchable && rigidOblique_) {
            const Vector3 d = (b - a).normalisedCopy();
            if (std::abs(d.x) > 0.0001f && std::abs(d.y) > 0.0001f)
                stretchable = false;
        }
        if (!stretchable)
            rigid.push_back(range);
    }
    std::sort(rigid.begin(), rigid.end(), [](const Interval& x, const Interval& y) { return x.min < y.min; });
    return mergeIntervals(rigid, 0);
}

// Divides the axis into pieces with a factor each. Rigid ranges get 1, the free parts beyond a
// marker get the factor that brings that side to the minimum span, and what remains is returned in
// freeParts for the caller to deal with.
void RebarSketchFitter::layout(const SingleLine& line, int axis, const Vector3* marker1, const Vector3* marker2,
                               std::vector<Record>& records, IntervalList& freeParts) const
{
    const IntervalList rigid = rigidIntervals(line, axis);
    for (const Interval& r : rigid)
        records.push_back({1.0f, r});
    const Interval range = range_[axis];
    freeParts = subtractIntervals({range}, rigid);
    const auto span = [&](const Interval& part, bool before) {
        IntervalList parts = intersectIntervalListsWithin(freeParts, {part}, 0);
        parts.erase(std::remove_if(parts.begin(), parts.end(), [](const Interval& i) { return i.max <= i.min; }),
                    parts.end());
        if (parts.empty())
            return;
        // Parts claimed for one marker leave the free list, so the second marker cannot claim them
        // again.
        freeParts = subtractIntervals(freeParts, parts);
        const float lastEnd = parts.back().max;
        float R = 0;
        // Rigid ranges on the marker's side already fill part of the minimum span, so their length
        // is taken off before the free parts share the rest.
        for (const Interval& r : rigid)
            if (before ? r.max <= lastEnd + 0.001f : r.max >= lastEnd - 0.001f)
                R += r.max - r.min;
        const float F = totalLength(parts);
        // With a minimum of 0.018, 0.008 rigid and 0.005 free, the factor is 2. A free length of
        // 0.02 gives 0.5, so a long part is shortened to the minimum too. If the rigid ranges
        // reach the minimum alone, the factor stays 1.
        const float factor = minSpan_ - R > 0 && F > 0 ? (minSpan_ - R) / F : 1.0f;
        for (const Interval& p : parts)
            records.push_back({factor, p});
    };
    if (axis == 0 && marker1)
        span({range.min, component(*marker1, axis)}, true);
    if (axis == 0 && marker2)
        span({component(*marker2, axis), range.max}, false);
}

// Compares the room available with S, the length of the rigid ranges and marker spans. Free parts
// are left out of S because stretch can shrink them afterwards.
float RebarSketchFitter::scaleFor(const SingleLine& line, float available, int axis, const Vector3* marker1,
                                  const Vector3* marker2) const
{
    if (available < 0)
        return 1;
    std::vector<Record> records;
    IntervalList freeParts;
    layout(line, axis, marker1, marker2, records, freeParts);
    float S = 0;
    for (const Record& r : records)
        S += r.factor * (r.range.max - r.range.min);
    // Written as a negation so that a NaN sum also gives the neutral scale.
    if (!(S > 0))
        return 1;
    // Along the first axis 30% of the room is held back for the free parts: 0.1 available and S =
    // 0.05 give 1.4. The second axis is not enlarged. When S is too long, 0.03 available and S =
    // 0.05 give 0.6 on either axis.
    if (available >= S)
        return axis == 0 ? 0.7f * available / S : 1.0f;
    return available / S;
}

// Moves vertices and markers along one axis by a piecewise linear map, so that rigid ranges keep
// their length and the free parts take up the remaining room. marker1 and marker2 must not point
// into markers, whose elements are rewritten here.
void RebarSketchFitter::stretch(SingleLine& line, float available, int axis, std::vector<Vector3>& markers,
                                const Vector3* marker1, const Vector3* marker2) const
{
    if (available < 0)
        return;
    std::vector<Record> records;
    IntervalList freeParts;
    layout(line, axis, marker1, marker2, records, freeParts);
    float T = 0;
    for (const Record& r : records)
        T += r.factor * (r.range.max - r.range.min);
    const float F = totalLength(freeParts);
    if (F > 0) {
        // The free parts share what the fixed pieces leave, but at least two gaps in total, so
        // they do not collapse when the room is used up.
        float t = std::max(available - T, 2 * kGap) / F;
        if (axis == 0)
            t = t > 1 ? 0.7f * t : t;
        else
            t = std::min(t, 1.0f);
        for (const Interval& p : freeParts)
            records.push_back({t, p});
    }
    if (records.empty())
        return;
    // The map below adds up pieces from low to high, so the records must be in that order.
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.range.min < b.range.min; });
    // Adds the scaled lengths of the pieces below v, counted from coordinate 0. With 0 to 1 at
    // factor 1 and 1 to 3 at factor 0.5, v = 2 maps to 1.5. Values before the first piece or past
    // the last one use the factor of that piece.
    const auto map = [&](float v) {
        if (v < records.front().range.max)
            return v * records.front().factor;
        float out = 0, previousEnd = 0;
        size_t i = 0;
        for (; i < records.size() && records[i].range.max <= v; ++i) {
            out += (records[i].range.max - previousEnd) * records[i].factor;
            previousEnd = records[i].range.max;
        }
        if (i < records.size()) {
            // A value in a gap between two records stays at the end of the earlier one; the gap's
            // length is counted with the later record.
            if (v > records[i].range.min)
                out += (v - previousEnd) * records[i].factor;
        } else {
            out += (v - previousEnd) * records.back().factor;
        }
        return out;
    };
    // Arc values are not changed here, so refitSketchArcs has to run once the stretching is done.
    for (auto& vertex : line.vertices) {
        Vector3 p = vertex.position();
        setComponent(p, axis, map(component(p, axis)));
        vertex.setPosition(p);
    }
    for (Vector3& m : markers)
        setComponent(m, axis, map(component(m, axis)));
}

// Recomputes each arc's radius from its neighbouring legs after the end points have moved,
// shifting one end where needed so that the arc touches both legs. Arcs are handled in order on
// the same vertices, so a later one sees the ends moved by an earlier one.
void refitSketchArcs(SingleLine& line)
{
    auto& v = line.vertices;
    const size_t n = v.size();
    if (n < 2)
        return;
    for (size_t p = 0; p < n; ++p) {
        // Vertex 0 of an open line has no edge ending at it, so its arc value describes nothing.
        if (v[p].arcValue == 0 || (p == 0 && !line.closed))
            continue;
        const size_t s = (p + n - 1) % n, r = (s + n - 1) % n, next = (p + 1) % n;
        Vector3 S = v[s].position(), P = v[p].position();
        // Both directions point away from the arc, back along the leg before it and on along the
        // leg after it.
        const Vector3 dIn = (v[r].position() - S).normalisedCopy();
        const Vector3 dOut = (v[next].position() - P).normalisedCopy();
        const float m = sketchCross2(dIn, dOut);
        // Parallel legs have no corner; the arc becomes a half circle over its chord, so a chord
        // of 0.04 gives a radius of 0.02. The sign keeps the side it bulges to.
        if (std::abs(m) <= kEps) {
            const float half = (P - S).length() / 2;
            v[p].arcValue = v[p].arcValue < 0 ? -half : half;
            continue;
        }
        const float det = dIn.x * dOut.y - dIn.y * dOut.x;
        if (std::abs(det) <= 0.00004f)
            continue;
        // Corner C: the line through n along dOut meets the line through r along dIn.
        const Vector3 R = v[r].position(), N = v[next].position();
        const Vector3 w = N - R;
        const float a = (w.x * dOut.y - w.y * dOut.x) / det;
        const Vector3 C = R + dIn * a;
        // Seen from its far end, each leg has to run towards the corner. If one does not, no arc
        // between them fits and the old values stay.
        if ((C - N).dotProduct(-dOut) < -1e-6f || (C - R).dotProduct(-dIn) < -1e-6f)
            continue;
        const float ds = (S - C).length(), dp = (P - C).length();
        // A circle touching both legs meets them at equal distances from the corner, so the nearer
        // end moves out to match: with 0.02 and 0.03, both end at 0.03.
        if (ds < dp)
            S = C + (S - C).normalisedCopy() * dp;
        else if (dp < ds)
            P = C + (P - C).normalisedCopy() * ds;
        v[s].setPosition(S);
        v[p].setPosition(P);
        const Vector3 u = (dIn + dOut).normalisedCopy();
        const float cosine = std::abs(u.dotProduct(dIn));
        if (!(cosine > 0))
            continue;
        // The cosine is that of half the angle between the legs. For a right angle with both ends
        // 0.03 from the corner, half the chord is 0.0212, and divided by 0.707 it gives a radius
        // of 0.03.
        const float radius = ((P - S).length() / 2) / cosine;
        // The arc bulges towards the corner: to the left of the chord a positive value.
        v[p].arcValue = sketchCross2(P - S, C - S) > 0 ? radius : -radius;
    }
}

// Returns one fitted line, or an empty list for a missing bar, a bad index or too few vertices.
// markers is input and output: any number other than two is discarded, and on success only those
// between the bar's ends come back, in sketch coordinates. ringRadius is nonzero for a mostly
// round bar and has the size before scaling.
std::vector<std::shared_ptr<SingleLine>> buildRebarSketchLines(RebarData* bar, int lineIndex, const SketchBox& box,
                                                               std::vector<Vector3>& markers, bool outerLengths,
                                                               float& ringRadius, bool rigidOblique)
{
    ringRadius = 0;
    if (!bar || lineIndex < 0)
        return {};
    MultiLine& shape = bar->getShape();
    if (size_t(lineIndex) >= shape.lines.size() || shape.lines[size_t(lineIndex)].vertices.size() < 2)
        return {};
    // Works on a copy, because vertices are erased, inserted and moved below.
    auto line = std::make_shared<SingleLine>(shape.lines[size_t(lineIndex)]);
    auto& v = line->vertices;
    if (markers.size() != 2)
        markers.clear();
    removeStraightPassThroughs(*line);
    if (v.size() < 2)
        return {};

    // Into the line's own plane.
    const size_t n0 = v.size();
    const auto edgeDirection = [&](size_t k) { return v[k + 1].position() - v[k].position(); };
    Vector3 d1 = Vector3::ZERO, d2 = Vector3::ZERO;
    size_t k = 0;
    // Edges up to 0.005 long are passed over, as their direction is too uncertain to define the
    // plane.
    for (; k + 1 < n0; ++k)
        if (edgeDirection(k).length() > 0.005f) {
            d1 = edgeDirection(k).normalisedCopy();
            break;
        }
    d2 = d1;
    for (++k; k + 1 < n0; ++k) {
        const Vector3 e = edgeDirection(k);
        if (e.length() <= 0.005f)
            continue;
        const Vector3 d = e.normalisedCopy();
        // The squared sine must exceed 0.0001, an angle of about 0.6 degrees. The search goes on
        // after a hit, so the last such edge counts unless one that ends in an arc stops it.
        if (d.crossProduct(d1).squaredLength() > 0.0001f) {
            d2 = d;
            if (v[k + 1].arcValue != 0)
                break;
        }
    }
    VORN::Quaternion rotation;
    // With a single direction the bar is straight and fixes no plane, so it is simply turned onto
    // the x axis.
    if (std::abs(d2.x - d1.x) <= 0.001f && std::abs(d2.y - d1.y) <= 0.001f && std::abs(d2.z - d1.z) <= 0.001f) {
        rotation = d1.getRotationTo(Vector3::UNIT_X);
    } else {
        Vector3 normal = d1.crossProduct(d2).normalisedCopy();
        Vector3 main = Vector3::ZERO, longestAny = Vector3::ZERO;
        float best = -1, bestAny = -1;
        for (size_t e = 0; e + 1 < n0; ++e) {
            const Vector3 d = edgeDirection(e);
            const float length = d.length();
            if (length > bestAny)
                bestAny = length, longestAny = d;
            // Two zero components mean the edge runs along a coordinate axis. The longest such
            // edge becomes the sketch's horizontal, even if an oblique one is longer; without any,
            // the longest edge is taken.
            const int zeros = (std::abs(d.x) <= 0.0001f) + (std::abs(d.y) <= 0.0001f) + (std::abs(d.z) <= 0.0001f);
            if (zeros == 2 && length > best)
                best = length, main = d;
        }
        if (best < 0)
            main = longestAny;
        Vector3 Y = normal.crossProduct(main).normalisedCopy();
        // Y and the normal are reversed together, which leaves X = Y x normal unchanged and the
        // frame right-handed.
        if (Y.y < 0) {
            Y = -Y;
            normal = -normal;
        }
        const Vector3 X = Y.crossProduct(normal);
        // The quaternion built from the axes leads from the sketch to the bar's space; its inverse
        // brings the points into the sketch.
        rotation = VORN::Quaternion(X, Y, normal).Inverse();
    }
    for (auto& vertex : v)
        vertex.setPosition(rotation * vertex.position());
    for (Vector3& m : markers)
        m = rotation * m;

    // Markers on straight legs become vertices.
    std::vector<bool> inUse(markers.size(), false);
    if (!markers.empty()) {
        const Vector3 a = v.front().position(), b = v.back().position();
        // Markers are judged along the axis on which the bar's two ends lie farther apart, x if
        // equal.
        const int mainAxis = std::abs(b.y - a.y) > std::abs(b.x - a.x) ? 1 : 0;
        const float lo = std::min(component(a, mainAxis), component(b, mainAxis)) + 0.001f;
        const float hi = std::max(component(a, mainAxis), component(b, mainAxis)) - 0.001f;
        for (size_t i = 0; i < markers.size(); ++i) {
            const float c = component(markers[i], mainAxis);
            // A marker at or beyond an end of the bar separates nothing, so it must lie more than
            // 0.001 inside.
            inUse[i] = c > lo && c < hi;
        }
        std::vector<bool> placed(markers.size(), false);
        for (size_t e = 1; e < v.size(); ++e) {
            if (v[e].arcValue != 0)
                continue;
            const Vector3 p = v[e - 1].position(), q = v[e].position();
            for (size_t i = 0; i < markers.size(); ++i) {
                if (!inUse[i] || placed[i])
                    continue;
                const Vector3& m = markers[i];
                const Vector3 pq = q - p;
                const float length = pq.length();
                if (!(length > 0))
                    continue;
                // t is the marker's foot on the edge as a fraction of its length, and off its
                // distance from there.
                const float t = (m - p).dotProduct(pq) / (length * length);
                const float off = (p + pq * t - m).length();
                const bool onEdge = (off <= 0.00004f && t >= 0 && t <= 1) || (m - p).length() <= 0.00004f ||
                                    (m - q).length() <= 0.00004f;
                // A marker within 0.001 of an existing vertex needs none of its own. This also
                // keeps span below well away from zero.
                const float c = component(m, mainAxis);
                if (!onEdge || std::abs(c - component(p, mainAxis)) <= 0.001f ||
                    std::abs(c - component(q, mainAxis)) <= 0.001f)
                    continue;
                const float span = component(q, mainAxis) - component(p, mainAxis);
                // The position is taken again from the main coordinate so that the new vertex lies
                // exactly at the marker's: an edge from 0 to 2 and a marker at 0.5 give 0.25.
                const float s = (c - component(p, mainAxis)) / span;
                Vector3 inserted = p + pq * s;
                setComponent(inserted, mainAxis, c);
                const int other = 1 - mainAxis;
                const float oc = component(inserted, other);
                if (oc < std::min(component(p, other), component(q, other)) - 0.00004f ||
                    oc > std::max(component(p, other), component(q, other)) + 0.00004f)
                    continue;
                v.insert(v.begin() + std::ptrdiff_t(e), SingleLine::Vertex(inserted));
                placed[i] = true;
                break;
            }
        }
    }

    // Coincident vertices go; everything into the sketch plane.
    for (size_t i = 1; i < v.size();) {
        // The limit is a squared distance and stands for about 0.0003.
        if ((v[i].position() - v[i - 1].position()).squaredLength() < 0.0000001f)
            v.erase(v.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    for (auto& vertex : v)
        vertex.z = 0;
    for (Vector3& m : markers)
        m.z = 0;

    // Closing.
    if (v.size() >= 2 && (v.front().position() - v.back().position()).squaredLength() < 0.0004f) {
        line->closed = true;
        // With a straight last edge the end vertex only repeats the start and goes. If it carries
        // an arc value it stays, since that value describes the edge leading to it.
        if (v.back().arcValue == 0)
            v.pop_back();
        if (v.size() > 3 && v.front().arcValue == 0) {
            const Vector3 first = v.front().position(), last = v.back().position(), second = v[1].position();
            const Vector3 ls = second - last;
            const float length = ls.length();
            // After closing, the old start point may lie in the middle of a side and would split
            // its length in two. It goes if it is within 0.001 of a neighbour or of the line
            // joining both.
            bool drop = (first - last).length() <= 0.001f || (first - second).length() <= 0.001f;
            if (!drop && length > 0) {
                const float t = (first - last).dotProduct(ls) / (length * length);
                drop = (last + ls * t - first).length() <= 0.001f && t * length >= -0.001f &&
                       t * length <= length + 0.001f;
            }
            if (drop)
                v.erase(v.begin());
        }
    }

    // Leg lengths.
    const size_t n = v.size();
    float arcSum = 0, straightSum = 0, largestArc = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t p = (i + n - 1) % n;
        const float r = v[i].arcValue;
        const Vector3 chordVector = v[i].position() - v[p].position();
        const float c = chordVector.length();
        if (i == 0 && !line->closed) {
            v[i].edgeValue = 0;
            continue;
        }
        if (r != 0) {
            const float ar = std::abs(r);
            largestArc = std::max(largestArc, ar);
            // A chord within 0.0001 of the diameter is taken as a half circle. Otherwise radius
            // 0.05 and chord 0.0707 give 0.1 x asin(0.707) = 0.0785; the clamp keeps a chord
            // longer than the diameter from yielding NaN.
            const float length = std::abs(c - 2 * ar) <= 0.0001f ? VORN::Math::PI * ar
                                                                 : 2 * ar * std::asin(std::clamp(c / (2 * ar), -1.0f, 1.0f));
            arcSum += length;
            // Outer lengths run past the bends, so the arcs get no length of their own.
            v[i].edgeValue = outerLengths ? 0 : length;
        } else {
            float length = c;
            straightSum += c;
            const Vector3 d = c > 0 ? chordVector / c : Vector3::ZERO;
            // Each adjoining arc extends an axis-parallel leg to the outer face: 0.3 between two
            // arcs of 0.02 on a bar of radius 0.005 becomes 0.3 + 2 x 0.025 = 0.35.
            if (outerLengths && (std::abs(d.x) <= 0.001f || std::abs(d.y) <= 0.001f)) {
                if (v[p].arcValue != 0 && (p > 0 || line->closed))
                    length += std::abs(v[p].arcValue) + bar->radius;
                const size_t next = (i + 1) % n;
                // On an open line the last leg has no successor, and the wrapped index 0 must not
                // count as one.
                if ((next > i || line->closed) && v[next].arcValue != 0)
                    length += std::abs(v[next].arcValue) + bar->radius;
            }
            v[i].edgeValue = length;
        }
    }
    ringRadius = arcSum > 2 * straightSum ? largestArc : 0;
    // Limits the largest arc to 0.02 in the sketch: a radius of 0.05 gives a factor of 0.4.
    const float D = largestArc <= 0.02f ? 1.0f : 0.02f / largestArc;

    // Uniform scale.
    const Vector3* m1 = !markers.empty() && inUse[0] ? &markers[0] : nullptr;
    const Vector3* m2 = markers.size() > 1 && inUse[1] ? &markers[1] : nullptr;
    {
        const RebarSketchFitter fitter(*line, box.width(), rigidOblique);
        const float sx = fitter.scaleFor(*line, box.width(), 0, m1, m2);
        const float sy = fitter.scaleFor(*line, box.height(), 1, nullptr, nullptr);
        // D is at most 1, so this step does not enlarge the bar, except that a ring is then drawn
        // six times larger.
        float U = std::min({D, sx, sy});
        if (ringRadius != 0)
            U *= 6;
        if (U != 1) {
            for (auto& vertex : v) {
                vertex.setPosition(vertex.position() * U);
                // The arc value is a length and scales along, while edgeValue keeps the true leg
                // length.
                vertex.arcValue *= U;
            }
            for (size_t i = 0; i < markers.size(); ++i)
                if (inUse[i])
                    markers[i] = markers[i] * U;
        }
    }
    // A marker keeps its side in the stretch: the first one bounds the part before it, the second
    // the part after it, also when the other one is not in use (a bar that passes one panel edge
    // only), so that the part beyond the edge gets the minimum span and the panel's own part the
    // rest of the cell, as in the uniform scale above.
    const Vector3 before1 = m1 ? *m1 : Vector3::ZERO, before2 = m2 ? *m2 : Vector3::ZERO;
    const bool first = m1 != nullptr, second = m2 != nullptr;
    std::vector<Vector3> used;
    for (size_t i = 0; i < markers.size(); ++i)
        if (inUse[i])
            used.push_back(markers[i]);
    // m1 and m2 point into the old list, so their values had to be copied before this assignment.
    markers = used;
    {
        // A new fitter is needed because the uniform scale has changed the extents.
        const RebarSketchFitter fitter(*line, box.width(), rigidOblique);
        // Copies: the stretch moves the markers it reads.
        fitter.stretch(*line, box.width(), 0, markers, first ? &before1 : nullptr, second ? &before2 : nullptr);
        std::vector<Vector3> none;
        fitter.stretch(*line, box.height(), 1, none, nullptr, nullptr);
    }

    // Centre in the box.
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (const auto& vertex : v)
        for (int axis = 0; axis < 2; ++axis) {
            lo[axis] = std::min(lo[axis], component(vertex.position(), axis));
            hi[axis] = std::max(hi[axis], component(vertex.position(), axis));
        }
    // The stretch counts from coordinate 0, so the line can lie anywhere; its new extent is
    // measured and its middle moved to the box's middle.
    const Vector3 shift((box.left + box.right) / 2 - (lo[0] + hi[0]) / 2, (box.top + box.bottom) / 2 - (lo[1] + hi[1]) / 2,
                        0);
    for (auto& vertex : v)
        vertex.setPosition(vertex.position() + shift);
    for (Vector3& m : markers)
        m = m + shift;

    refitSketchArcs(*line);
    for (auto& vertex : v)
        vertex.z = 0;
    return {line};
}

// Draws the bar's first line without markers and lets oblique legs stretch, so their slope may
// change.
std::vector<std::shared_ptr<SingleLine>> makeRebarSketchGeometry(RebarData* bar, const SketchBox& box,
                                                                 bool outerLengths, float& ringRadius)
{
    std::vector<Vector3> markers;
    return buildRebarSketchLines(bar, 0, box, markers, outerLengths, ringRadius, false);
}

}  // namespace zel
