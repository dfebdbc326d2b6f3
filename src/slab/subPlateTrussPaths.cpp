// Truss paths and outline lines: crossings of a line with an outline loop and the detours of a
// truss path around the openings it crosses.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/PlaneClassification.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "slab/subPlateTrussLayout.h"

namespace zel {

using VORN::Vector3;

// Where the line through p along d meets segment a-b (plan), within the segment (tolerance t).
bool lineHitSegment(const Vector3& p, const Vector3& d, const Vector3& a, const Vector3& b, float t, Vector3& hit)
{
    // Solves p + u·d = a + s·(b - a) in plan with cross products: u runs along the line and s
    // along the segment. Neither the sign nor the size of u is tested, so points behind p count
    // too, and callers that want a bounded path must check the distance themselves.
    const float ex = b.x - a.x, ez = b.z - a.z;
    const float den = d.x * ez - d.z * ex;
    // A zero denominator means the directions are parallel. It also catches a segment of zero
    // length, so repeated outline vertices give no hit.
    if (std::fabs(den) < 1e-12f)
        return false;
    const float wx = a.x - p.x, wz = a.z - p.z;
    const float u = (wx * ez - wz * ex) / den;
    const float s = (wx * d.z - wz * d.x) / den;
    const float len = std::sqrt(ex * ex + ez * ez);
    // The tolerance t is a length while s runs from 0 to 1, so t is divided by the segment length:
    // 0.001 on a 2 m edge lets s run from -0.0005 to 1.0005.
    const float slack = len > 0 ? t / len : 0.0f;
    if (s < -slack || s > 1 + slack)
        return false;
    hit = Vector3(p.x + u * d.x, p.y, p.z + u * d.z);
    return true;
}

namespace {

// Crossings of the segment a-b with the edges of a closed loop.
std::vector<Vector3> pathSegmentCrossings(const Vector3& a, const Vector3& b, const SingleLine& loop)
{
    // Hits come back in edge order, not in path order, and both ends of an edge count. A path
    // through a corner can therefore yield the same point twice.
    std::vector<Vector3> out;
    Vector3 d = b - a;
    const float len = d.length();
    if (!(len > 0))
        return out;
    d /= len;
    const auto& v = loop.vertices;
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& p = v[(i + n - 1) % n];
        const auto& q = v[i];
        Vector3 hit;
        if (!lineHitSegment(a, d, Vector3(p.x, 0, p.z), Vector3(q.x, 0, q.z), 0.0f, hit))
            continue;
        // lineHitSegment treats the path as endless, so the hit is projected back on the path and
        // kept only between its two ends.
        const float along = (hit - a).dotProduct(d);
        if (along >= -1e-5f && along <= len + 1e-5f)
            out.push_back(hit);
    }
    return out;
}

// Takes both minima first and then both maxima, while lineExtent returns minX, maxX, minZ, maxZ. A
// caller that passes an extent on has to reorder it.
SingleLine rectangleLine(float minX, float minZ, float maxX, float maxZ)
{
    SingleLine line;
    for (const Vector3& p : {Vector3(minX, 0, minZ), Vector3(minX, 0, maxZ), Vector3(maxX, 0, maxZ), Vector3(maxX, 0, minZ)}) {
        SingleLine::Vertex v;
        v.x = p.x, v.y = p.y, v.z = p.z;
        line.vertices.push_back(v);
    }
    line.closed = true;
    return line;
}

}  // namespace

// Appends to out without clearing it, and the result counts the points that were already there.
// Pass an empty list to learn whether this line alone has two hits.
bool clipLineToOutline(const Vector3& start, const Vector3& end, const SingleLine& loop, std::vector<Vector3>& out)
{
    Vector3 d = end - start;
    d.y = 0;
    if (d.normalise() <= 0)
        return out.size() > 1;
    const auto& v = loop.vertices;
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& a = v[i];
        const auto& b = v[(i + 1) % n];
        Vector3 hit;
        if (!lineHitSegment(start, d, Vector3(a.x, 0, a.z), Vector3(b.x, 0, b.z), 0.001f, hit))
            continue;
        // Flags and value of an edge sit on the vertex that ends it, here b. The hit slides along
        // the edge by edgeValue towards a, or by the same distance towards b when the first point
        // does not test as inside the loop.
        if (b.edgeFlags & 0x100) {
            Vector3 back = Vector3(a.x - b.x, 0, a.z - b.z);
            back.normalise();
            const Vector3 inward = hit + back * b.edgeValue;
            hit = pointInSingleLine2D(inward, loop) == 1 ? inward : hit - back * b.edgeValue;
        }
        out.push_back(hit);
    }
    return out.size() > 1;
}

std::array<float, 4> subPlate::lineExtent(const SingleLine& line, bool grow) const
{
    // A line without vertices keeps these inverted limits and is not grown, so a range test such
    // as the one in avoidHoles rejects it.
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
    for (const auto& v : line.vertices) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
    }
    if (grow && !line.vertices.empty()) {
        const float gx = barAxisDepth(false);
        const auto dx = xBarDiameters();
        const float gz = std::max(dx[0], dx[1]) / 2 + effectivePlateSetting()->coverThickness;
        minX -= gx, maxX += gx, minZ -= gz, maxZ += gz;
    }
    return {minX, maxX, minZ, maxZ};
}

namespace {

// The twin routines: along Z the path runs in z and is placed by x (trussSegment), along X the
// reverse (barSegment).
bool avoidHoles(subPlate& panel, std::vector<Vector3>& path, bool alongZ, bool searched)
{
    panel.avoidLines.clear();
    const Vector3* segment = alongZ ? panel.trussSegment : panel.barSegment;
    const auto across = [&](const Vector3& p) { return alongZ ? p.x : p.z; };
    const auto along = [&](const Vector3& p) { return alongZ ? p.z : p.x; };
    const float a = across(segment[0]);
    const auto s = panel.effectivePlateSetting();
    bool changed = searched;
    const MultiLine& outline = panel.activeOutline();
    for (size_t i = 1; i < outline.lines.size(); ++i) {
        const SingleLine& loop = outline.lines[i];
        if ((loop.kind == 3 && s->cableBoxMoveTrussType != 1) ||
            ((loop.kind == 1 || loop.kind == 2) && !s->trussAvoidsHoles) || (loop.kind == 4 && !s->trussAvoidsWaterStops))
            continue;
        const auto e = panel.lineExtent(loop, true);
        const float low = alongZ ? e[0] : e[2], high = alongZ ? e[1] : e[3];
        if (a < low - 0.04f || a > high + 0.04f)
            continue;
        // A circle is replaced by its grown bounding rectangle, while other loops are crossed at
        // their true edges.
        const SingleLine obstacle = loop.isCircle ? rectangleLine(e[0], e[2], e[1], e[3]) : loop;
        if (path.empty())
            path = {segment[0], segment[1]};
        std::vector<Vector3> crossings;
        // Tries the path 40 mm to either side as well as on its own line, so an opening that it
        // only passes closely is still found. The first shift with two crossings wins.
        for (float shift : {-0.04f, 0.0f, 0.04f}) {
            const Vector3 offset = alongZ ? Vector3(shift, 0, 0) : Vector3(0, 0, shift);
            crossings = pathSegmentCrossings(segment[0] + offset, segment[1] + offset, obstacle);
            if (crossings.size() >= 2)
                break;
        }
        if (crossings.size() < 2)
            continue;
        // Adds the crossings to the path points and sorts them along the path: a path from 0 to 6
        // with an opening crossed at 2 and 3 becomes 0, 2, 3, 6. Only the coordinate along the
        // path matters here, since the loop below puts all points back on a and drops the sideways
        // shift.
        std::vector<Vector3> next = crossings;
        for (const Vector3& p : path)
            next.push_back(alongZ ? Vector3(0, 0, along(p)) : Vector3(along(p), 0, 0));
        std::sort(next.begin(), next.end(), [&](const Vector3& l, const Vector3& r) { return along(l) < along(r); });
        for (Vector3& p : next) {
            (alongZ ? p.x : p.z) = a;
            p.y = 0;
        }
        path = std::move(next);
        SingleLine grown = obstacle;
        grown.offsetOutline(-0.04f);
        panel.avoidLines.push_back(std::move(grown));
        changed = true;
    }
    return changed;
}

}  // namespace

bool subPlate::avoidHolesAlongZ(std::vector<Vector3>& path)
{
    // The search must run first, because avoidHoles extends the path it leaves and starts from the
    // plain segment only if that path is empty. The result is true when either step changed
    // something.
    const bool searched = findTrussLineAlongZ(path);
    return avoidHoles(*this, path, true, searched);
}

bool subPlate::avoidHolesAlongX(std::vector<Vector3>& path)
{
    const bool searched = findTrussLineAlongX(path);
    return avoidHoles(*this, path, false, searched);
}

}  // namespace zel
