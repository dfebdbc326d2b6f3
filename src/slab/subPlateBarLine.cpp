// Fitting a straight bar of a slab panel to the outline its bars are laid in: where the bar line
// enters and leaves the outline, cuts at holes pulled back by the cover, 1:6 cranks around the
// holes that do not cut it, the end treatments of the crossed edges and the panel edges, and
// bent-up ends with their companion lines.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/PlaneClassification.h"
#include "geometry/RaySides.h"
#include "rebar/RebarData.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

// One crossing of the bar's base line with an outline or hole-rectangle edge.
struct BarCrossing {
    float t = 0;
    SingleLine::Vertex vertex;
};

// The five values of a bar end the fitting works out (the rest of the end property is kept).
struct EndValues {
    int32_t type = 1;
    float extension = 0, hookLength = 0, hookParamA = 0, hookParamB = 0;

    static EndValues of(const RebarData::EndPointProperty& p)
    {
        return {p.type, p.extension, p.hookLength, p.hookParamA, p.hookParamB};
    }
    void writeInto(RebarData::EndPointProperty& p) const
    {
        p.type = type, p.extension = extension, p.hookLength = hookLength;
        p.hookParamA = hookParamA, p.hookParamB = hookParamB;
    }
};

// The end treatment an outline vertex carries for bars ending on its edge.
void takeVertexTreatment(EndValues& end, const SingleLine::Vertex& v)
{
    end.extension = v.edgeValue;
    end.type = v.edgeFlags;
    end.hookLength = v.edgeExtraA;
    end.hookParamA = v.edgeExtraB;
    end.hookParamB = v.edgeExtraC;
}

float coordinate(const Vector2& p, int axis) { return axis == 0 ? p.x : p.y; }
float& coordinate(Vector2& p, int axis) { return axis == 0 ? p.x : p.y; }

// A hole rectangle (minX, minZ, maxX, maxZ) as its corner list (minX, minZ), (minX, maxZ),
// (maxX, maxZ), (maxX, minZ).
struct HoleRectangle {
    float minX, minZ, maxX, maxZ;
    std::array<Vector2, 4> corners() const
    {
        return {Vector2(minX, minZ), Vector2(minX, maxZ), Vector2(maxX, maxZ), Vector2(maxX, minZ)};
    }
    // Strictly inside, farther than the tolerance from every side (the point-in-polygon answer 1).
    bool contains(const Vector2& p, float tolerance) const
    {
        return p.x > minX + tolerance && p.x < maxX - tolerance && p.y > minZ + tolerance && p.y < maxZ - tolerance;
    }
};

// A loop of the outline: its kind, whether it has vertices, and its bounding box.
struct LoopBox {
    int kind;
    bool hasVertices;
    HoleRectangle box;
};

// Distances along the ray to the rectangle's edges (previous corner to current one).
struct RectangleHits {
    float t[4];
    int count = 0;
    const float* begin() const { return t; }
    const float* end() const { return t + count; }
};
// everyEdge asks rayHitSegment2D of every edge, also of those beside the ray.
RectangleHits rayHitsOnRectangle(const HoleRectangle& r, const Vector2& origin, const Vector2& direction,
                                 bool everyEdge)
{
    RectangleHits hits;
    const auto c = r.corners();
    // The sides of the corners from the ray's line, each worked out once: an edge with both
    // corners well to one side is no hit.
    float side[4];
    for (size_t i = 0; i < 4; ++i)
        side[i] = raySide2D(origin, direction, c[i]);
    for (size_t i = 0; i < 4; ++i) {
        const size_t previous = (i + 3) % 4;
        if (!everyEdge && sidesBesideRay2D(side[previous], side[i], 1e-5f))
            continue;
        const RayHit2D hit = rayHitSegment2D(origin, direction, c[previous], c[i], 1e-5f);
        if (hit.kind == 1)
            hits.t[hits.count++] = hit.t;
    }
    return hits;
}

// Stable insertion sort: the lists are a handful of entries.
template <typename T, typename Less>
void sortSmall(std::vector<T>& v, Less less)
{
    for (size_t i = 1; i < v.size(); ++i)
        for (size_t k = i; k > 0 && less(v[k], v[k - 1]); --k)
            std::swap(v[k], v[k - 1]);
}

// Also makes the fitting ask rayHitSegment2D of every edge for its crossing, the edges beside the
// base line included.
thread_local bool plainPointTests = false;

}  // namespace

subPlate::PlainBarPointTests::PlainBarPointTests() : previous_(plainPointTests) { plainPointTests = true; }
subPlate::PlainBarPointTests::~PlainBarPointTests() { plainPointTests = previous_; }
bool subPlate::PlainBarPointTests::active() { return plainPointTests; }

// Builds the path of one bar segment that leads around holes with ramps of slope 1:6: along is
// the bar axis (0 x, 1 z), across the other one, base the first point of the segment.
class CrankPathBuilder {
public:
    CrankPathBuilder(int along, int across, const Vector2& base) : d_(along), e_(across), base_(base) {}
    // Starts a new path, keeping the point list's storage.
    void restart(int along, int across, const Vector2& base)
    {
        d_ = along, e_ = across, base_ = base;
        points.clear();
    }

    // mode -1 the first run, 0 a run between two holes, 1 the last run.
    void addRun(Vector2 from, Vector2 to, int mode, bool closing)
    {
        const float h = std::fabs(coordinate(to, d_) - coordinate(from, d_));
        const float m = 6.0f * std::fabs(coordinate(to, e_) - coordinate(from, e_));
        const float o = h - m;
        if (o > 0.0001f) {
            if (mode == 0) {
                const float gF = std::fabs(coordinate(base_, e_) - coordinate(from, e_));
                const float gT = std::fabs(coordinate(base_, e_) - coordinate(to, e_));
                if (h - 6.0f * (gF + gT) > 0.0001f) {
                    // Room for two full ramps: back to the base line between the holes.
                    Vector2 a = from, b = to;
                    coordinate(a, d_) += 6.0f * gF;
                    coordinate(a, e_) = coordinate(base_, e_);
                    coordinate(b, d_) -= 6.0f * gT;
                    coordinate(b, e_) = coordinate(base_, e_);
                    addPoint(from);
                    addPoint(a);
                    addPoint(b);
                    addPoint(to);
                    return;
                }
                mode = gT > gF ? -1 : 1;
            }
            Vector2 mid = mode == -1 ? from : to;
            if (mode == -1)
                coordinate(mid, d_) += o;
            else
                coordinate(mid, d_) -= o;
            if (closing || mode == 1)
                addPoint(from);
            addPoint(mid);
            if (closing || mode != 1)
                addPoint(to);
            return;
        }
        // Too short for a full ramp: the step across shrinks to what the run allows.
        if (closing && m > 0) {
            const float k = (m - h) / m * (coordinate(to, e_) - coordinate(from, e_));
            if (mode == -1)
                coordinate(from, e_) += k;
            else if (mode == 1)
                coordinate(to, e_) -= k;
        }
        addPoint(from);
        addPoint(to);
    }

    void addPoint(const Vector2& p)
    {
        if (!points.empty() && std::fabs(coordinate(p, d_) - coordinate(points.back(), d_)) <= 0.0001f)
            return;
        if (points.size() >= 2) {
            Vector2 a = points.back() - points[points.size() - 2];
            Vector2 b = p - points.back();
            const float la = a.length(), lb = b.length();
            if (la > 0 && lb > 0 && std::fabs(a.dotProduct(b) / (la * lb)) > 0.999f) {
                points.back() = p;
                return;
            }
        }
        points.push_back(p);
    }

    std::vector<Vector2> points;

private:
    int d_, e_;
    Vector2 base_;
};

void subPlate::buildBarLine(RebarData* bar, bool alongZ, bool avoid, RebarData* partner)
{
    buildBarLine(bar, alongZ, avoid, true, partner);
}

void subPlate::buildBarLine(RebarData* bar, bool alongZ, bool crankAroundHoles, bool applyHoles, RebarData* companion)
{
    if (!bar)
        return;
    // The region and its settings are gathered once for the whole fitting: the bar's settings
    // and both end queries read them.
    const EdgeQueryScope scope(*this);
    const auto S = effectivePlateSetting();
    const float cover = S->coverThickness;
    const int a = alongZ ? 1 : 0;  // along axis in (x, z)
    const int c = 1 - a;           // across axis

    // Widening of hole rectangles across the bar.
    float widen;
    if (alongZ) {
        const auto dx = xBarDiameters();
        widen = std::max(dx[0], dx[1]) / 2 + cover;
    } else {
        widen = barAxisDepth(false);
    }

    const std::shared_ptr<const MultiLine> outlinePtr = outlineWithoutColumns();
    const MultiLine& outline = *outlinePtr;
    if (outline.lines.empty() || outline.lines[0].vertices.empty())
        return;
    const SingleLine& outer = outline.lines[0];
    // The bounding boxes of the loops, worked out once per outline: a published outline does not
    // change, and the one this thread saw last is held so that its address stays its own.
    thread_local std::shared_ptr<const MultiLine> boxedOutline;
    thread_local std::vector<LoopBox> loopBoxes;
    // The outer loop as a rectangle along the axes, when it is one: most points of the bar's base
    // line lie deep inside it, where its box gives the point test's answer.
    thread_local AxisRectangleXZ outerRectangle;
    if (boxedOutline != outlinePtr) {
        outerRectangle = axisRectangleOf(outline.lines[0]);
        loopBoxes.clear();
        for (const SingleLine& loop : outline.lines) {
            LoopBox b{loop.kind, !loop.vertices.empty(), {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}};
            for (const auto& v : loop.vertices) {
                b.box.minX = std::min(b.box.minX, v.x), b.box.maxX = std::max(b.box.maxX, v.x);
                b.box.minZ = std::min(b.box.minZ, v.z), b.box.maxZ = std::max(b.box.maxZ, v.z);
            }
            loopBoxes.push_back(b);
        }
        boxedOutline = outlinePtr;
    }
    const float minX = loopBoxes[0].box.minX, maxX = loopBoxes[0].box.maxX;
    const float minZ = loopBoxes[0].box.minZ, maxZ = loopBoxes[0].box.maxZ;

    // Base line through the bar's offset.
    Vector3 offset = bar->offset;
    Vector2 origin, direction;
    if (alongZ) {
        origin = Vector2(offset.x, minZ - 0.2f);
        direction = Vector2(0, 1);
        offset.z = 0;
    } else {
        origin = Vector2(minX - 0.2f, offset.z);
        direction = Vector2(1, 0);
        offset.x = 0;
    }
    bar->setOffset(offset);
    const Vector3 dir3(direction.x, 0, direction.y);
    const auto pointAt = [&](float t) { return origin + direction * t; };

    // Scratch lists of this thread, reused from bar to bar.
    thread_local std::vector<BarCrossing> crossings;
    thread_local std::vector<HoleRectangle> cutting, cranks;
    thread_local std::vector<float> segmentT;
    thread_local std::vector<size_t> segmentStart;
    thread_local std::vector<std::vector<Vector2>> paths;
    crossings.clear();
    cutting.clear();
    cranks.clear();
    const size_t n = outer.vertices.size();
    // The side of each point from the base line is worked out once; an edge with both points
    // well to one side of it is no crossing.
    float previousSide =
        raySide2D(origin, direction, Vector2(outer.vertices[n - 1].x, outer.vertices[n - 1].z));
    for (size_t i = 0, previous = n - 1; i < n; previous = i++) {
        const auto& p = outer.vertices[previous];
        const auto& q = outer.vertices[i];
        const float side = raySide2D(origin, direction, Vector2(q.x, q.z));
        const bool beside = sidesBesideRay2D(previousSide, side, 1e-5f);
        previousSide = side;
        if (beside && !plainPointTests)
            continue;
        const RayHit2D hit = rayHitSegment2D(origin, direction, Vector2(p.x, p.z), Vector2(q.x, q.z), 1e-5f);
        if (hit.kind == 1)
            crossings.push_back({hit.t, q});
    }
    if (crossings.size() < 2)
        return;
    const auto byT = [](const BarCrossing& l, const BarCrossing& r) { return l.t < r.t; };
    sortSmall(crossings, byT);
    {
        const Vector2 first = pointAt(crossings.front().t), last = pointAt(crossings.back().t);
        Vector3 s(first.x, 0, first.y), e(last.x, 0, last.y);
        (alongZ ? s.x : s.z) = 0;
        (alongZ ? e.x : e.z) = 0;
        bar->axisStart = s;
        bar->axisEnd = e;
        bar->axisSet = true;
    }
    if (!applyHoles && !crankAroundHoles)
        return;

    // Inner loops: rectangles that cut the bar and rectangles it is led around.
    const float acrossPos = coordinate(origin, c);
    for (size_t li = 1; li < loopBoxes.size(); ++li) {
        if (!loopBoxes[li].hasVertices)
            continue;
        const int kind = loopBoxes[li].kind;
        bool takesPart;
        switch (kind) {
        case 3:
            takesPart = S->cableMoveType == 1 || (S->cableMoveType == 2 && S->cableBoxCutsBottomBars);
            break;
        case 1:
            takesPart = S->barsAvoidHoles;
            break;
        case 4:
            takesPart = S->barsAvoidWaterStops;
            break;
        case 2:
            takesPart = false;
            break;
        default:
            takesPart = true;
        }
        if (!takesPart)
            continue;
        HoleRectangle r = loopBoxes[li].box;
        const float extentAcross = alongZ ? r.maxX - r.minX : r.maxZ - r.minZ;
        if (alongZ)
            r.minX -= widen, r.maxX += widen;
        else
            r.minZ -= widen, r.maxZ += widen;
        const float lowSide = alongZ ? r.minX : r.minZ, highSide = alongZ ? r.maxX : r.maxZ;
        // A rectangle beside the base line neither adds crossings nor holds a point of it.
        if (acrossPos < lowSide - 1e-4f || acrossPos > highSide + 1e-4f)
            continue;
        const float outerLow = alongZ ? minX : minZ, outerHigh = alongZ ? maxX : maxZ;
        const float nearSide =
            std::fabs(acrossPos - lowSide) <= std::fabs(acrossPos - highSide) ? lowSide : highSide;
        const bool nearEdge = !S->skipBarMinDistanceFromEdge &&
                              (nearSide - outerLow < cover - 0.0001f || outerHigh - nearSide < cover - 0.0001f);
        const bool large = kind == 1 && extentAcross > S->clipHoleSizeMin - 0.0001f;
        const bool cableCut = kind == 3 && S->cableMoveType == 2 && S->cableBoxCutsBottomBars;
        if (nearEdge || large || cableCut) {
            for (float t : rayHitsOnRectangle(r, origin, direction, plainPointTests)) {
                BarCrossing x;
                x.t = t;
                x.vertex.runtimeWord = 24;
                x.vertex.edgeValue = -cover;
                x.vertex.edgeFlags = 0x100;
                crossings.push_back(x);
            }
            cutting.push_back(r);
        } else {
            cranks.push_back(r);
        }
    }
    sortSmall(crossings, byT);
    for (size_t i = 1; i + 1 < crossings.size();) {
        if (crossings[i].vertex.edgeFlags & 0x400)
            crossings.erase(crossings.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }

    // End properties.
    // The bar's own fixed end record when it has one, else the treatment of the crossed edge.
    EndValues startEnd, endEnd;
    if (bar->extraEndPoints[0])
        startEnd = EndValues::of(*bar->extraEndPoints[0]);
    else
        takeVertexTreatment(startEnd, crossings.front().vertex);
    if (bar->extraEndPoints[1])
        endEnd = EndValues::of(*bar->extraEndPoints[1]);
    else
        takeVertexTreatment(endEnd, crossings.back().vertex);
    if (S->slabType != 2) {
        if (S->edgeBarExtendType == 1 && (barSideIndex == 1 || barSideIndex == 2)) {
            startEnd.type = endEnd.type = 0x100;
            startEnd.extension = endEnd.extension = -0.025f;
        } else if (S->edgeBarExtendType == 0) {
            if (barSideIndex == 1)
                endEnd.type = 0x100, endEnd.extension = -0.025f;
            else if (barSideIndex == 2)
                startEnd.type = 0x100, startEnd.extension = -0.025f;
        }
    }
    if (alongZ && S->slabType == 2 && std::fabs(startEnd.extension) <= 1e-4f && std::fabs(endEnd.extension) <= 1e-4f) {
        startEnd.type = (startEnd.type & 0x10000000) | 0x200;
        endEnd.type = (endEnd.type & 0x10000000) | 0x200;
        startEnd.extension = endEnd.extension = S->tcBarExtensionZ;
    }
    for (auto* end : {&startEnd, &endEnd})
        if ((end->type & 0x100) && end->extension >= 0)
            end->extension = -cover;

    bool endShortened = false, startShortened = false;
    if (endEnd.extension < 0) {
        crossings.back().t += endEnd.extension;
        endShortened = true;
        while (crossings.size() >= 2 && crossings[crossings.size() - 2].t > crossings.back().t)
            crossings.erase(crossings.end() - 2);
    }
    if (startEnd.extension < 0) {
        crossings.front().t -= startEnd.extension;
        startShortened = true;
        while (crossings.size() >= 2 && crossings[0].t > crossings[1].t)
            crossings.erase(crossings.begin() + 1);
    }

    // Segments between the cuts: the distances of their points along the base line.
    segmentT.clear();
    segmentStart.assign(1, 0);
    segmentT.push_back(crossings.front().t);
    size_t lastTaken = 0;
    const auto pullBy = [cover](const BarCrossing& x) {
        return x.vertex.edgeValue < 0 ? x.vertex.edgeValue : cover;
    };
    const float tolerance = 0.0005f;
    const bool quickPointTests = outerRectangle.valid && !plainPointTests;
    for (size_t i = 1; i < crossings.size(); ++i) {
        const BarCrossing& cx = crossings[i];
        const Vector2 probe = pointAt(cx.t - 0.001f);
        bool inside = (quickPointTests && deepInsideAxisRectangle(probe, outerRectangle, &tolerance)) ||
                      pointInSingleLine2D(Vector3(probe.x, 0, probe.y), outer, &tolerance) >= 0;
        if (inside)
            for (const auto& r : cutting)
                if (r.contains(probe, tolerance)) {
                    inside = false;
                    break;
                }
        if (!inside) {
            // The segment ends at the crossing before; both ends are pulled back.
            const BarCrossing& e = crossings[lastTaken];
            if (e.vertex.edgeValue < 0 || (e.vertex.edgeFlags & 0x300))
                segmentT.back() += pullBy(e);
            segmentStart.push_back(segmentT.size());
        }
        float t = cx.t;
        if (!inside && (cx.vertex.edgeValue < 0 || (cx.vertex.edgeFlags & 0x300)))
            t -= pullBy(cx);
        segmentT.push_back(t);
        lastTaken = i;
    }
    paths.resize(segmentStart.size());
    for (size_t k = 0; k < segmentStart.size(); ++k) {
        const size_t from = segmentStart[k], to = k + 1 < segmentStart.size() ? segmentStart[k + 1] : segmentT.size();
        paths[k].clear();
        for (size_t i = from; i < to; ++i)
            paths[k].push_back(pointAt(segmentT[i]));
    }

    // Cranks around the holes that do not cut the bar.
    if (crankAroundHoles && !cranks.empty()) {
        sortSmall(cranks, [alongZ](const HoleRectangle& l, const HoleRectangle& r) {
            return alongZ ? l.minZ < r.minZ : l.minX < r.minX;
        });
        // Scratch lists of this thread, reused from path to path.
        thread_local std::vector<std::pair<Vector2, Vector2>> pairs;
        thread_local std::vector<float> ds;
        thread_local CrankPathBuilder builder(0, 0, Vector2());
        for (auto& pts : paths) {
            if (pts.size() < 2)
                continue;
            const Vector2 N = pts.front(), E = pts.back();
            const float reach = std::fabs(coordinate(E, a) - coordinate(N, a)) - 0.001f;
            pairs.clear();
            for (const auto& r : cranks) {
                ds.clear();
                for (float t : rayHitsOnRectangle(r, N, direction, plainPointTests))
                    if (t < reach)
                        ds.push_back(t);
                if (ds.empty())
                    continue;
                std::sort(ds.begin(), ds.end());
                const float lowSide = alongZ ? r.minX : r.minZ, highSide = alongZ ? r.maxX : r.maxZ;
                const float nAcross = coordinate(N, c);
                Vector2 s = N;
                coordinate(s, a) += ds.front();
                coordinate(s, c) = std::fabs(nAcross - lowSide) <= std::fabs(nAcross - highSide) ? lowSide : highSide;
                Vector2 rr = s;
                if (ds.size() == 1) {
                    const float lo = alongZ ? r.minZ : r.minX, hi = alongZ ? r.maxZ : r.maxX;
                    const float nAlong = coordinate(N, a);
                    if (nAlong >= lo && nAlong <= hi)
                        coordinate(s, a) = nAlong;
                    else
                        coordinate(rr, a) = coordinate(E, a);
                } else {
                    coordinate(rr, a) += ds.back() - ds.front();
                }
                pairs.emplace_back(s, rr);
            }
            if (pairs.empty())
                continue;
            builder.restart(a, c, N);
            builder.addRun(N, pairs.front().first, -1, true);
            for (size_t k = 1; k < pairs.size(); ++k)
                builder.addRun(pairs[k - 1].second, pairs[k].first, 0, false);
            builder.addRun(pairs.back().second, E, 1, true);
            pts.swap(builder.points);
        }
    }

    // End treatments asked of the panel edges.
    bool queriedStart = false, queriedEnd = false;
    int32_t bentStart = 0, bentEnd = 0;
    const auto treatEnd = [&](bool atStart) {
        EndValues& end = atStart ? startEnd : endEnd;
        // Every segment holds at least its first crossing.
        std::vector<Vector2>* path = atStart ? &paths.front() : &paths.back();
        if (path->empty())
            return;
        Vector2& tip = atStart ? path->front() : path->back();
        const float sign = atStart ? -1.0f : 1.0f;
        bool queried = false;
        if (!(end.type & 0x300) && end.extension == 0.0f) {
            queried = true;
            float extra = 0;
            int32_t bent = 0;
            const BarEndTreatment answer = queryEdgeEndTreatment(Vector3(tip.x, 0, tip.y), dir3 * sign, &extra, &bent);
            end.extension = answer.shift;
            end.hookParamA = answer.valueA;
            end.hookLength = answer.length;
            end.hookParamB = answer.valueB;
            end.type = answer.type;
            if (end.type == 8 || end.type == 9)
                steps.barEndRelayoutPending = 1;
            if ((answer.type & 0x100) && !(atStart ? startShortened : endShortened))
                tip = tip + direction * (sign * end.extension);
            if (extra > 0.001f)
                endExtraLengths[(alongZ ? 2 : 0) + (atStart ? 0 : 1)].push_back(extra);
            (atStart ? bentStart : bentEnd) = bent;
        }
        (atStart ? queriedStart : queriedEnd) = queried;
        if ((end.type & 0x100) || end.extension <= 0) {
            end.type = 1;
        } else {
            // The end reaches beyond the edge: its point moves out by the shift.
            tip = tip + direction * (sign * end.extension);
            if (queried)
                bar->barExtensionMark = 1;
        }
    };
    treatEnd(true);
    treatEnd(false);

    // Paths relative to the base line, written into the bar.
    const float acrossOrigin = coordinate(origin, c);
    SingleLineList& lines = bar->baseLines.empty() ? bar->editShape().lines : bar->editBaseLines();
    size_t written = 0;
    for (const auto& pts : paths)
        written += pts.size() >= 2 ? 1 : 0;
    lines.resize(written);
    size_t li = 0;
    for (const auto& pts : paths) {
        if (pts.size() < 2)
            continue;
        SingleLine& line = lines[li++];
        line.vertices.resize(pts.size());
        for (size_t k = 0; k < pts.size(); ++k) {
            Vector2 p = pts[k];
            coordinate(p, c) -= acrossOrigin;
            line.vertices[k].x = p.x;
            line.vertices[k].z = p.y;
        }
        line.markArcsStale();
    }

    // Bent-up ends with their companion lines.
    if (companion) {
        companion->getShape().lines.clear();
        const float h = S->bentBarHeight, run = 6.0f * h, L = S->bentBarStraightLength;
        const auto along = [alongZ](SingleLine::Vertex& v) -> float& { return alongZ ? v.z : v.x; };
        const auto straight = [&](float from, float to) {
            SingleLine line;
            Vector3 p0(0, 0, 0), p1(0, 0, 0);
            (alongZ ? p0.z : p0.x) = from;
            (alongZ ? p1.z : p1.x) = to;
            line.vertices.emplace_back(p0);
            line.vertices.emplace_back(p1);
            companion->getShape().lines.push_back(std::move(line));
        };
        if (bentStart && !lines.empty() && lines.front().vertices.size() >= 2) {
            auto& vs = lines.front().vertices;
            vs.insert(vs.begin(), vs.front());
            vs[0].y += h;
            along(vs[1]) += run;
            startEnd.extension = 0;
            if (vs.size() >= 3 && along(vs[2]) < along(vs[1])) {
                const float k = along(vs[2]) - along(vs[1]);
                vs[2] = vs[1];
                Vector3 u = alongZ ? Vector3(0, -1, 6) : Vector3(6, -1, 0);
                u.normalise();
                vs[1].setPosition(vs[1].position() + u * k);
            }
            straight(along(vs[1]), along(vs[1]) + L);
        }
        if (bentEnd && !lines.empty() && lines.back().vertices.size() >= 2) {
            auto& vs = lines.back().vertices;
            vs.push_back(vs.back());
            const size_t m = vs.size();
            vs[m - 1].y += h;
            along(vs[m - 2]) -= run;
            endEnd.extension = 0;
            if (m >= 3 && along(vs[m - 3]) > along(vs[m - 2])) {
                const float k = along(vs[m - 3]) - along(vs[m - 2]);
                vs[m - 3] = vs[m - 2];
                Vector3 u = alongZ ? Vector3(0, -1, -6) : Vector3(-6, -1, 0);
                u.normalise();
                vs[m - 2].setPosition(vs[m - 2].position() - u * k);
            }
            straight(along(vs[m - 2]), along(vs[m - 2]) - L);
        }
        if (bentStart || bentEnd) {
            companion->setRadius(S->bentBarRadius);
            companion->rebuildPending = true;
            companion->markOwnerDirty();
            companion->markOwnerDirty();
        }
    }

    // The end properties: the fixed record (or the present one) with the five values worked out.
    for (int i = 0; i < 2; ++i) {
        RebarData::EndPointProperty& target = bar->endPoints[i];
        if (bar->extraEndPoints[i])
            target = *bar->extraEndPoints[i];
        (i == 0 ? startEnd : endEnd).writeInto(target);
    }
    bar->bendFactor = S->bendRadiusFactor;
    bar->rebuildPending = true;
    bar->markOwnerDirty();
}

}  // namespace zel
