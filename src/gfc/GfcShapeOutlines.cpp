// Plan outlines of GFC swept shapes: a horizontal sweep gives a band around its path, a vertical
// sweep the profile itself as a footprint.
#include "gfc/GFC_IO_Import.h"

#include <algorithm>
#include <cmath>

#include "geometry/SingleLine.h"
#include "gfc/Element.h"
#include "gfc/GfcOutlineHelpers.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

using GFCIO::Element;

// Start, end and width are filled for joints, beams and walls; for other kinds, such as a column,
// only when the caller sets absoluteEnds. Otherwise they keep their initial values.
bool endsWanted(int kind, bool absoluteEnds)
{
    return absoluteEnds || kind == GFCIO::kSlabJoint || kind == GFCIO::kBeam || kind == GFCIO::kWall;
}

// One polygon per profile loop with vertices; arcs tessellated at the finest level.
std::vector<std::vector<VORN::Vector2>> profilePolygons(const Element::shapmesh_extrud& shape)
{
    std::vector<std::vector<VORN::Vector2>> out;
    for (const auto& loop : shape.profile) {
        if (loop.empty())
            continue;
        const bool hasArc = std::any_of(loop.begin(), loop.end(), [](const GFCIO::ProfileVertex& v) { return v.radius != 0; });
        std::vector<VORN::Vector2> polygon;
        if (hasArc) {
            // The file's radius belongs to the edge leaving a vertex; a line vertex carries the
            // edge ending at it, hence the shift by one.
            SingleLine line;
            line.arcMode = 0;
            line.closed = true;
            const size_t n = loop.size();
            for (size_t i = 0; i < n; ++i) {
                // Vertex 0 takes the radius of the last vertex, the one on the closing edge;
                // adding n keeps i - 1 from wrapping below zero. The sign in the file has no
                // effect, since the absolute value is negated for every vertex.
                const double r = loop[(i + n - 1) % n].radius;
                line.addPoint(VORN::Vector3(float(loop[i].x), float(loop[i].y), 0.0f), -float(std::fabs(r)));
            }
            line.buildArcCaches();
            for (const VORN::Vector3& p : line.getTessellatedPoints(SingleLine::kLevelSegments[0]))
                polygon.emplace_back(p.x, p.y);
        } else {
            for (const GFCIO::ProfileVertex& v : loop)
                polygon.emplace_back(float(v.x), float(v.y));
        }
        out.push_back(std::move(polygon));
    }
    return out;
}

struct VerticalSweep {
    VORN::Vector3 p0, p1;
    float bottom = 0;
    float length = 0;
};

// Within +-1e9 (millimetres or metres alike, far beyond any building), finite.
bool plausible(float v) { return std::isfinite(v) && std::fabs(v) <= 1e9f; }

// Values are checked for being finite before the extents are judged, because a NaN could slip
// through min and max. A flat outline fails: three points all at y = 2 have an extent of 0 in y.
bool usableOutline(const ShapeOutline& o)
{
    if (o.outline.size() < 3 || !plausible(o.bottom) || !plausible(o.height) || !(o.height > 1e-6f) ||
        !plausible(o.width) || !plausible(o.start.x) || !plausible(o.start.y) || !plausible(o.start.z) ||
        !plausible(o.end.x) || !plausible(o.end.y) || !plausible(o.end.z))
        return false;
    float minX = o.outline[0].x, maxX = minX, minY = o.outline[0].y, maxY = minY;
    for (const VORN::Vector2& p : o.outline) {
        if (!plausible(p.x) || !plausible(p.y))
            return false;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return maxX - minX > 1e-6f && maxY - minY > 1e-6f;
}

}  // namespace

VORN::Quaternion gfcElementRotation(const GFCIO::Element& element)
{
    const auto v = [](const GFCIO::Vec3& a) { return VORN::Vector3(float(a[0]), float(a[1]), float(a[2])); };
    const VORN::Vector3 x = v(element.xAxis), y = v(element.yAxis), z = v(element.zAxis);
    if (x.squaredLength() < 1e-12f || y.squaredLength() < 1e-12f || z.squaredLength() < 1e-12f)
        return VORN::Quaternion::IDENTITY;
    return VORN::Quaternion(x, y, z);
}

// Gives at most one outline per pair of profile loop and path, and none for a path of fewer than
// two points. Y is up: plan points are x and z, while bottom and height run along y. A missing
// shape, or one that is no shapmesh_extrud, gives an empty list.
std::vector<ShapeOutline> GFC_IO_Import::shapeOutlines(const GFCIO::Element& element, bool transformOutline,
                                                       bool absoluteEnds)
{
    std::vector<ShapeOutline> result;
    const auto* shape = dynamic_cast<const Element::shapmesh_extrud*>(element.shape.get());
    if (!shape)
        return result;
    const VORN::Quaternion R = gfcElementRotation(element);
    const VORN::Vector3 O(float(element.origin[0]), float(element.origin[1]), float(element.origin[2]));
    const bool withEnds = endsWanted(element.kind, absoluteEnds);

    const auto polygons = profilePolygons(*shape);
    if (polygons.empty())
        return result;

    std::vector<std::vector<VORN::Vector3>> paths;
    paths.reserve(shape->path.size());
    for (const auto& curve : shape->path) {
        std::vector<VORN::Vector3> path;
        path.reserve(curve.size());
        for (const GFCIO::Vec3& p : curve)
            path.push_back(R * VORN::Vector3(float(p[0]), float(p[1]), float(p[2])));
        paths.push_back(std::move(path));
    }

    std::vector<VerticalSweep> vertical;
    bool horizontal = false;
    for (const auto& path : paths) {
        if (path.size() < 2)
            continue;
        // The first segment alone decides. Upright means that over 0.9 of its length goes along y:
        // (1000, 3000, 0) has 3000 / 3162 = 0.95 and is vertical, (2000, 3000, 0) has 0.83 and is
        // not.
        const VORN::Vector3 d = path[1] - path[0];
        const float len = d.length();
        const float share = len > 0 ? std::fabs(d.y) / len : d.y;
        if (share > 0.9f) {
            vertical.push_back({path[0], path[1], path[0].y, len});
            continue;
        }
        // One path that is not upright settles the whole shape: the sweeps gathered so far go
        // unused, and every path of two or more points is drawn as a band.
        horizontal = true;
        break;
    }

    if (!horizontal) {
        for (const auto& q : polygons)
            for (const VerticalSweep& v : vertical) {
                ShapeOutline o;
                for (const VORN::Vector2& p : q)
                    o.outline.emplace_back(p.x, -p.y);
                o.bottom = v.bottom;
                o.height = v.length;
                if (withEnds) {
                    o.start = v.p0;
                    o.end = v.p1;
                    auto [lo, hi] = std::minmax_element(q.begin(), q.end(), [](auto& a, auto& b) { return a.x < b.x; });
                    o.width = hi->x - lo->x;
                }
                result.push_back(std::move(o));
            }
    } else {
        for (const auto& q : polygons) {
            float minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
            for (const VORN::Vector2& p : q) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            const float w = (maxX - minX) / 2;
            for (const auto& path : paths) {
                if (path.size() < 2)
                    continue;
                std::vector<VORN::Vector2> plus, minus;
                for (size_t k = 0; k + 1 < path.size(); ++k) {
                    const VORN::Vector2 a(path[k].x, path[k].z), b(path[k + 1].x, path[k + 1].z);
                    VORN::Vector2 n = b - a;
                    const float len = n.length();
                    // A segment without length in plan keeps a zero normal; both offsets then fall
                    // on the path point and nothing is divided by zero.
                    if (len > 0)
                        n = n / len;
                    // Half the profile's width goes to each side. For a path from (0, 0) to (1000,
                    // 0) and a profile 300 wide, w is 150 and o is (0, -150): plus runs along -150
                    // and minus along 150.
                    const VORN::Vector2 o(n.y * w, -n.x * w);
                    plus.push_back(a + o);
                    plus.push_back(b + o);
                    minus.push_back(a - o);
                    minus.push_back(b - o);
                }
                // One segment gives two points per side, which are already the corners. Several
                // segments leave a gap or an overlap at a bend, which has to be joined.
                if (path.size() > 2) {
                    plus = joinOffsetSegments(plus);
                    minus = joinOffsetSegments(minus);
                }
                ShapeOutline o;
                o.outline = minus;
                // Going out along minus and back along plus closes the ring without crossing; the
                // straight path above gives (0, 150), (1000, 150), (1000, -150), (0, -150).
                o.outline.insert(o.outline.end(), plus.rbegin(), plus.rend());
                o.bottom = minY + path[0].y + O.y;
                o.height = maxY - minY;
                if (withEnds) {
                    o.start = path[0];
                    o.end = path[1];
                    o.width = maxX - minX;
                }
                result.push_back(std::move(o));
            }
        }
    }

    for (ShapeOutline& o : result) {
        if (withEnds) {
            o.start += O;
            o.end += O;
        }
        if (transformOutline)
            for (VORN::Vector2& p : o.outline) {
                const VORN::Vector3 X = R * VORN::Vector3(p.x, 0.0f, p.y);
                p = VORN::Vector2(X.x + O.x, X.z + O.z);
            }
    }
    // A section of no size, of no height or beyond any building (3e38, 1e30, values that overflow)
    // makes no member: left out here, the element is named among the skipped ones.
    result.erase(std::remove_if(result.begin(), result.end(), [](const ShapeOutline& o) { return !usableOutline(o); }),
                 result.end());
    return result;
}

// Expects the start and end of each segment in turn, so an even number of points. n segments give
// n + 1 points: the first start, one per joint and the last end; 6 points become 4.
std::vector<VORN::Vector2> joinOffsetSegments(const std::vector<VORN::Vector2>& points)
{
    if (points.size() <= 2)
        return points;
    const size_t n = points.size() / 2;
    std::vector<VORN::Vector2> out;
    out.reserve(n + 1);
    out.push_back(points[0]);
    const auto unit = [](VORN::Vector2 v) {
        const float len = v.length();
        return len > 0 ? v / len : v;
    };
    for (size_t k = 0; k + 1 < n; ++k) {
        const VORN::Vector2 sk = points[2 * k], ek = points[2 * k + 1];
        const VORN::Vector2 sk1 = points[2 * k + 2], ek1 = points[2 * k + 3];
        const VORN::Vector2 d1 = unit(ek - sk);
        // d2 runs backwards along the next segment, from its end, so the dot product below tells
        // whether X lies on the near side of that end.
        const VORN::Vector2 d2 = unit(sk1 - ek1);
        const float t = d1.y * d2.x - d1.x * d2.y;
        // t is the sine of the angle between the two directions, up to sign; near zero they are
        // parallel and have no usable crossing. A segment without length also gives 0.
        if (std::fabs(t) > 4e-5f) {
            // The distance from sk along d1 to the crossing. For (0, 150) to (1000, 150) followed
            // by (850, 0) to (850, 1000), d1 is (1, 0), d2 is (0, -1), t is 1 and u is 850, so X
            // is (850, 150).
            const float u = ((ek1.y - sk.y) * d2.x - (ek1.x - sk.x) * d2.y) / t;
            const VORN::Vector2 X = sk + u * d1;
            if (u >= 0 && (X - ek1).dotProduct(d2) >= 0) {
                out.push_back(X);
                continue;
            }
        }
        // Reached for parallel lines, or a crossing behind sk or past ek1: the end of this segment
        // stands for the joint, and the start of the next is left out.
        out.push_back(ek);
    }
    out.push_back(points[2 * n - 1]);
    return out;
}

}  // namespace zel
