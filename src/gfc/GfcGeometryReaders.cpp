/*
 * Follows the numbered references between GFC entities and copies what they hold into plain double
 * coordinates. An entity names its points, axes, curves and polygons by number, so a step looks
 * the number up, casts the result to the kind it needs and passes over what is absent or of
 * another kind. Vector reading is the base layer: axes, placements, section profiles and line ends
 * are built on it. Nothing is kept between calls. Results go to the caller's element or vectors,
 * which are appended to, except that a circle or rectangle replaces the whole profile.
 */
#include "gfc/GfcGeometryReaders.h"

#include "gfc/GfcLookup.h"
#include "vorn/core/Quaternion.h"

#include <cmath>

namespace zel {

using namespace gfc::classes::x3;
using GFCIO::Vec3;

namespace {

// Right-handed, so X cross Y gives Z. The callers depend on the argument order, since swapping a
// and b flips the result.
Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double length(const Vec3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// Left squared, so the tolerances in readBrepFaces are squared too: 0.0001 there stands for a
// distance of 0.01.
double squaredDistance(const Vec3& a, const Vec3& b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

Vec3 components(const GfcVector3d& v) { return {v.getX(), v.getY(), v.getZ()}; }

}  // namespace

GfcVectorRead readVector3d(int number)
{
    GfcVectorRead r;
    // A number that names no 3D vector leaves r invalid with zero coordinates, so a caller must
    // test valid to tell it from a real (0, 0, 0).
    if (const GfcVector3d* v = getVector3d(number)) {
        r.valid = true;
        r.x = v->hasX() ? v->getX() : 0;
        r.y = v->hasY() ? v->getY() : 0;
        r.z = v->hasZ() ? v->getZ() : 0;
    }
    return r;
}

GfcVectorRead readVector2d(int number)
{
    GfcVectorRead r;
    if (const GfcVector2d* v = lookupGfcEntity<GfcVector2d>(number)) {
        r.valid = true;
        r.x = v->hasX() ? v->getX() : 0;
        r.y = v->hasY() ? v->getY() : 0;
    }
    return r;
}

std::optional<std::array<Vec3, 3>> readAxes(const GfcCoordinates3d& c)
{
    std::array<Vec3, 3> axes{};
    std::array<bool, 3> valid{false, false, false};
    // Stores an axis only when its reference resolves; the valid flags, not the zeroed vectors,
    // decide afterwards which axis is missing.
    const auto read = [&](bool has, int number, int i) {
        if (!has)
            return;
        const GfcVectorRead v = readVector3d(number);
        if (v.valid) {
            axes[static_cast<std::size_t>(i)] = {v.x, v.y, v.z};
            valid[static_cast<std::size_t>(i)] = true;
        }
    };
    read(c.hasX(), c.getX(), 0);
    read(c.hasY(), c.getY(), 1);
    read(c.hasZ(), c.getZ(), 2);
    const int count = int(valid[0]) + int(valid[1]) + int(valid[2]);
    if (count < 2)
        return std::nullopt;
    // The operands follow the cyclic order X, Y, Z, so the derived axis completes a right-handed
    // frame. When all three are given they are taken as they are, with no check of handedness or
    // right angles.
    if (count == 2) {
        if (!valid[0])
            axes[0] = cross(axes[1], axes[2]);
        else if (!valid[1])
            axes[1] = cross(axes[2], axes[0]);
        else
            axes[2] = cross(axes[0], axes[1]);
    }
    // Scaling comes last so that it also covers the derived axis: X (2, 0, 0) and Y (0, 3, 0) give
    // Z (0, 0, 6), then (0, 0, 1). A zero axis, such as the product of two parallel ones, stays
    // zero instead of being divided by 0.
    for (Vec3& a : axes)
        if (const double len = length(a); len > 0)
            a = {a[0] / len, a[1] / len, a[2] / len};
    return axes;
}

// Origin and axes are set independently, and a part that cannot be read leaves the element's
// earlier value in place. True therefore does not mean that both were read.
bool readPlacement(const GfcCoordinates3d* c, GFCIO::Element& element)
{
    if (!c)
        return false;
    bool set = false;
    if (c->hasOrigin()) {
        const GfcVectorRead o = readVector3d(c->getOrigin());
        if (o.valid) {
            element.origin = {o.x, o.y, o.z};
            set = true;
        }
    }
    if (const auto frame = readAxes(*c)) {
        element.xAxis = (*frame)[0];
        element.yAxis = (*frame)[1];
        element.zAxis = (*frame)[2];
        set = true;
    }
    return set;
}

bool readSection(const GfcSection* section, std::vector<std::vector<GFCIO::ProfileVertex>>& profile)
{
    if (!section)
        return false;
    // A section with an arbitrary polygon is settled in this branch and returns from it, so the
    // position handling further down applies only to parameterized sections.
    if (const auto* arbitrary = entity_cast<GfcArbitrarySection>(section); arbitrary && arbitrary->hasPoly()) {
        const auto* poly = lookupGfcEntity<GfcPolygon>(arbitrary->getPoly());
        const auto* simple = entity_cast<GfcSimplePolygon>(poly);
        // Only a plain simple polygon goes on; the two common kinds are rejected even where the
        // cast to GfcSimplePolygon accepts them.
        if (!simple || entity_cast<GfcCommonPolygon>(poly) || entity_cast<GfcCommonPolygonEx>(poly))
            return false;
        bool anyLoop = false;
        for (int i = 0; i < simple->getLoopsCount(); ++i) {
            // Added before its reference is resolved, so an unresolved loop stays as an empty
            // entry and the later loops keep their positions.
            auto& loop = profile.emplace_back();
            const auto* simpleLoop = lookupGfcEntity<GfcSimpleLoop>(simple->getLoops(i));
            if (!simpleLoop)
                continue;
            anyLoop = true;
            for (int k = 0; k < simpleLoop->getVertexesCount(); ++k) {
                // Likewise, a vertex that cannot be resolved, or whose point cannot, stays in the
                // loop with its default values.
                GFCIO::ProfileVertex& vertex = loop.emplace_back();
                const auto* v = lookupGfcEntity<GfcSimpleVertex>(simpleLoop->getVertexes(k));
                if (!v)
                    continue;
                if (v->hasRadius())
                    vertex.radius = v->getRadius();
                if (v->hasArcType())
                    vertex.arcType = v->getArcType();
                if (v->hasPoint()) {
                    const GfcVectorRead p = readVector2d(v->getPoint());
                    if (p.valid) {
                        vertex.x = p.x;
                        vertex.y = p.y;
                    }
                }
            }
        }
        return anyLoop;
    }
    const auto* parameterized = entity_cast<GfcParameterizedSection>(section);
    if (!parameterized)
        return false;
    bool result = false;
    if (const auto* circle = entity_cast<GfcCircleSection>(section)) {
        if (circle->hasRadius()) {
            const double r = circle->getRadius();
            // The circle becomes its bounding square with -r as the third value of each corner: a
            // radius of 50 gives corners from (-50, -50) to (50, 50).
            profile = {{{-r, -r, -r, 0}, {r, -r, -r, 0}, {r, r, -r, 0}, {-r, r, -r, 0}}};
        }
    } else if (const auto* rect = entity_cast<GfcRectangleSection>(section)) {
        // Centred on the origin: 400 by 600 runs from (-200, -300) to (200, 300). A missing length
        // counts as 0 and gives a flat profile that is still reported as read.
        const double x = rect->hasXLength() ? rect->getXLength() : 0;
        const double y = rect->hasYLength() ? rect->getYLength() : 0;
        profile = {{{-x / 2, -y / 2, 0, 0}, {x / 2, -y / 2, 0, 0}, {x / 2, y / 2, 0, 0}, {-x / 2, y / 2, 0, 0}}};
        result = true;
    }
    if (parameterized->hasPosition())
        if (const auto* position = lookupGfcEntity<GfcCoordinates2d>(parameterized->getPosition())) {
            GfcVectorRead o;
            if (position->hasOrigin())
                o = readVector2d(position->getOrigin());
            if (position->hasX()) {
                const GfcVectorRead xAxis = readVector2d(position->getX());
                if (xAxis.valid) {
                    double cx = xAxis.x, cy = xAxis.y;
                    // Brought to unit length so that the turn below does not also scale the
                    // profile.
                    if (const double len = std::hypot(cx, cy); len > 0) {
                        cx /= len;
                        cy /= len;
                    }
                    for (auto& loop : profile)
                        for (auto& v : loop) {
                            // Both old values are copied first, since the new x would otherwise
                            // feed into the new y.
                            const double x = v.x, y = v.y;
                            v.x = cx * x + cy * y;
                            v.y = cx * y - cy * x;
                        }
                }
            }
            // The shift follows the turn, so the origin is added as it stands in the file and is
            // not turned itself.
            if (o.valid)
                for (auto& loop : profile)
                    for (auto& v : loop) {
                        v.x += o.x;
                        v.y += o.y;
                    }
        }
    return result;
}

bool readLine2d(const GfcCurve2d* curve, std::vector<Vec3>& points)
{
    const auto* line = entity_cast<GfcLine2d>(curve);
    if (!line)
        return false;
    // A missing end is left out without failing, so a line can add no, one or two points and still
    // return true; readBrepFaces passes over the empty lists.
    if (line->hasStartPt())
        if (const GfcVectorRead p = readVector2d(line->getStartPt()); p.valid)
            points.push_back({p.x, p.y, 0});
    if (line->hasEndPt())
        if (const GfcVectorRead p = readVector2d(line->getEndPt()); p.valid)
            points.push_back({p.x, p.y, 0});
    return true;
}

bool readBrepFaces(const GfcBrepBody& body, std::vector<std::vector<Vec3>>& faces)
{
    const std::size_t before = faces.size();
    for (int i = 0; i < body.getFacesCount(); ++i) {
        const auto* face = lookupGfcEntity<GfcFace>(body.getFaces(i));
        if (!face || !face->hasSurface())
            continue;
        const auto* plane = lookupGfcEntity<GfcPlane>(face->getSurface());
        if (!plane || !plane->hasPos() || !plane->hasDirU() || !plane->hasDirV())
            continue;
        const GfcVector3d* pos = getVector3d(plane->getPos());
        const GfcVector3d* dirU = getVector3d(plane->getDirU());
        const GfcVector3d* dirV = getVector3d(plane->getDirV());
        if (!pos || !dirU || !dirV)
            continue;
        const Vec3 o = components(*pos), u = components(*dirU), v = components(*dirV), n = cross(u, v);
        const auto vec = [](const Vec3& a) {
            return VORN::Vector3(static_cast<VORN::Real>(a[0]), static_cast<VORN::Real>(a[1]),
                                 static_cast<VORN::Real>(a[2]));
        };
        VORN::Quaternion q;
        // For unit, perpendicular u and v, q turns a plane point (x, y, 0) into x * u + y * v. The
        // normal n only completes the frame, as the points read by readLine2d have z = 0.
        q.FromAxes(vec(u), vec(v), vec(n));

        std::vector<std::vector<Vec3>> lists;
        const auto* polygon = entity_cast<GfcCommonPolygonEx>(face);
        for (int l = 0; l < polygon->getLoopExsCount(); ++l) {
            const auto* coedges = lookupGfcEntity<GfcCoedgeListEx>(polygon->getLoopExs(l));
            if (!coedges)
                continue;
            for (int c = 0; c < coedges->getCoedgeExsCount(); ++c) {
                const auto* coedge = lookupGfcEntity<GfcCoedge>(coedges->getCoedgeExs(c));
                if (!coedge || !coedge->hasCurve())
                    continue;
                std::vector<Vec3> points;
                if (readLine2d(getCurve2d(coedge->getCurve()), points))
                    lists.push_back(std::move(points));
            }
        }
        // Chain the lists head to tail, turning a list round when its end meets the chain.
        std::vector<Vec3> polyline;
        for (const auto& list : lists) {
            if (list.empty())
                continue;
            // With the chain ending at (10, 0), the list (10, 5), (10, 0) is read backwards: its
            // (10, 0) is dropped as a repeat and (10, 5) is added. The first list has no chain to
            // meet and keeps its own direction.
            const bool reverse = !polyline.empty() && squaredDistance(list.back(), polyline.back()) < 0.0001;
            const auto add = [&](const Vec3& p) {
                if (polyline.empty() || squaredDistance(p, polyline.back()) > 0.0001)
                    polyline.push_back(p);
            };
            if (reverse)
                for (auto it = list.rbegin(); it != list.rend(); ++it)
                    add(*it);
            else
                for (const Vec3& p : list)
                    add(p);
        }
        // A closed outline comes back to its first point, and the repeat is removed because loops
        // are stored open. The tolerance is wider than in the chain, about 0.03 against 0.01.
        if (polyline.size() > 2 && squaredDistance(polyline.front(), polyline.back()) < 0.001)
            polyline.pop_back();
        // Fewer than three points enclose no area, so such a face adds no loop.
        if (polyline.size() > 2) {
            for (Vec3& p : polyline) {
                const VORN::Vector3 r = q * vec(p);
                // The plane's position is added in double after the rotation, so it does not pass
                // through VORN::Real.
                p = {r.x + o[0], r.y + o[1], r.z + o[2]};
            }
            faces.push_back(std::move(polyline));
        }
    }
    // Compared with the size at entry because faces may already hold loops when the call begins.
    return faces.size() > before;
}

void readBrepEdges(const GfcBrepBody& body, std::vector<Vec3>& edges)
{
    for (int i = 0; i < body.getEdgesCount(); ++i) {
        const auto* edge = lookupGfcEntity<GfcEdge>(body.getEdges(i));
        if (!edge || !edge->hasCurve())
            continue;
        const GfcLine3d* line = getLine3d(edge->getCurve());
        if (!line || !line->hasStartPt() || !line->hasEndPt())
            continue;
        const GfcVector3d* start = getVector3d(line->getStartPt());
        const GfcVector3d* end = getVector3d(line->getEndPt());
        if (!start || !end)
            continue;
        // Points are stored flat, two per edge, with nothing between the pairs. An edge with only
        // one readable end is therefore skipped whole, or every later pair would be shifted.
        edges.push_back(components(*start));
        edges.push_back(components(*end));
    }
}

}  // namespace zel
