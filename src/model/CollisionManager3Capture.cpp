// Point capture: which point the cursor snaps to while a command asks for one. Edges under the
// cursor give end, mid, intersection, foot and closest points; faces give points on them;
// acquired tracking points add extension lines and axis guides; with nothing near, the cursor
// lands on a work plane through the base point. The result may then be held to a world or view
// axis through the base point.
#include <algorithm>
#include <cmath>
#include <functional>

#include "geometry/PlaneClassification.h"
#include "geometry/SpatialTests.h"
#include "model/CollisionManager3.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Vector3;
using Primitive = CollisionManager3::PointCaptureData;
using PrimitivePtr = std::shared_ptr<Primitive>;
using CaptureRecord = CollisionManager3::CaptureRecord;

namespace {

// Starting value for the best distance and depth, so high that the first candidate is held back by
// neither.
constexpr float kFar = 3.4028235e38f;
constexpr double kEps = 1e-4;

// Compares with 1e-4 of slack, in double. Points at practically the same distance from the ray all
// pass, which leaves the choice between them to the depth test that most callers add.
bool below(float k, float limit) { return static_cast<double>(k) < static_cast<double>(limit) + kEps; }

// The right vector of a view along dir whose up is world Y (the program's cameras do not
// roll); looking straight up or down, world X.
Vector3 viewRightOf(const Vector3& dir)
{
    // The cross product shrinks to zero as dir nears the vertical and then has no direction worth
    // normalising, hence the fixed answer for that case.
    const Vector3 r = dir.crossProduct(Vector3::UNIT_Y);
    return r.squaredLength() < 1e-12f ? Vector3::UNIT_X : r.normalisedCopy();
}

// A candidate that qualified under the generic rule; tracking merges their primitives.
struct Recorded {
    Vector3 point;
    std::vector<PrimitivePtr> primitives;
};

// The order of the pair counts: stageEdges takes the kind from the first edge and secondKind from
// the second.
struct Intersection {
    Vector3 point;
    PrimitivePtr first, second;
};

// One capture call's working state.
struct Capture {
    // Held by reference, so the ray must outlive the capture.
    const VORN::Ray& ray;
    // a is the pick tolerance and o, twice as much, the outer reach: with a tolerance of 0.1,
    // offer still takes a point 0.15 from the ray but refuses one at 0.2.
    float a, o;
    // The distance from the ray (h) and the view depth (g) that the next candidate has to beat.
    // The stages share them, so each competes with what earlier stages found and their order
    // matters.
    float h = kFar, g = kFar;
    VORN::Quaternion q;
    float cx = 0, cy = 0;
    bool tracking;
    CaptureRecord result;
    std::vector<Recorded> recorded;

    Capture(const VORN::Ray& r, float tolerance, bool track) : ray(r), a(tolerance), o(2 * tolerance), tracking(track)
    {
        // Turns the ray's direction onto +Z. In this view frame x and y lie across the ray and z
        // grows away from the eye, so a smaller z is nearer. The ray itself becomes the single
        // point (cx, cy), and lengths stay in world units.
        q = r.getDirection().getRotationTo(Vector3::UNIT_Z);
        const Vector3 c = q * r.getOrigin();
        cx = c.x;
        cy = c.y;
    }
    Vector3 view(const Vector3& p) const { return q * p; }
    // As the view frame is only rotated, the distance from (cx, cy) is the point's distance from
    // the ray's line.
    float screenOfView(const Vector3& v) const { return std::hypot(v.x - cx, v.y - cy); }
    Vector3 rayPoint(float t) const { return ray.getPoint(t); }

    // The generic rule: qualifying candidates are recorded for tracking, the nearest one wins.
    void offer(float k, float z, const Vector3& point, int32_t kind, std::vector<PrimitivePtr> primitives,
               int32_t secondKind = 0)
    {
        // Tracking needs more than the winner, so anything within one tolerance of the best
        // distance so far, and inside the outer reach, goes on to be recorded.
        if (!(k < h + a && k < o))
            return;
        if (tracking)
            recorded.push_back({point, primitives});
        // To win, a candidate must be no farther from the ray than the winner (give or take 1e-4)
        // and also strictly nearer in depth. With a winner at distance 0.05 and depth 10, one at
        // 0.05 and depth 8 replaces it, while one at 0.02 and depth 12 is only recorded.
        if (below(k, h) && z < g) {
            result.point = point;
            result.kind = kind;
            result.secondKind = secondKind;
            result.primitives = std::move(primitives);
            h = k;
            g = z;
        }
    }
};

// Leaves viewPoints and squaredLength unset; stageEdges fills them for all candidates at once.
PrimitivePtr makeEdge(const Vector3& p0, const Vector3& p1, float rayDistance, int32_t trackingKind)
{
    auto u = std::make_shared<Primitive>();
    u->points[0] = p0;
    u->points[1] = p1;
    u->pointCount = 2;
    u->rayDistance = rayDistance;
    u->trackingKind = trackingKind;
    return u;
}

// Extension lines of the acquired tracking points' edges and axis guides through the points
// themselves, each as a candidate edge where the ray passes near it.
void addTrackingLines(Capture& c, const CollisionManager3& m, std::vector<PrimitivePtr>& out)
{
    const float v = 400 * c.a;
    auto test = [&](const Vector3& from, const Vector3& to, int32_t trackingKind, const Primitive* copyOf) {
        const RayNearMeasure hit = rayNearSegmentMeasure3D(c.ray, c.o, from, to, true);
        if (!hit.hit)
            return;
        // The edge is copied because the tracking record shares it through its pointer; writing
        // the extension's points into the original would change the acquired edge.
        auto u = copyOf ? std::make_shared<Primitive>(*copyOf) : std::make_shared<Primitive>();
        u->points[0] = from;
        u->points[1] = to;
        u->pointCount = 2;
        u->rayDistance = hit.t;
        u->trackingKind = trackingKind;
        out.push_back(std::move(u));
    };
    for (const auto& record : m.captureHistory) {
        if (!record->active)
            continue;
        bool zEdge = false, xEdge = false;
        for (const auto& w : record->primitives) {
            if (!w || w->pointCount != 2)
                continue;
            const Vector3 d = (w->points[1] - w->points[0]).normalisedCopy();
            // Extensions begin where the edge stops and do not overlap it. For an edge from
            // (0,0,0) to (1,0,0) and v = 20, this one runs to (21,0,0) and the next from (0,0,0)
            // to (-20,0,0).
            test(w->points[1], w->points[1] + d * v, 0x200, w.get());
            test(w->points[0], w->points[0] - d * v, 0x100, w.get());
            // An edge within about 2.5 degrees of the Z axis already has extensions along it, so
            // the axis guides in that direction would only double them. The same goes for X below.
            if (std::fabs(d.z) > 0.999f)
                zEdge = true;
            if (std::fabs(d.x) > 0.999f)
                xEdge = true;
        }
        const Vector3& p = record->point;
        if (!zEdge) {
            test(p, p + Vector3(0, 0, v), 0x200, nullptr);
            test(p, p - Vector3(0, 0, v), 0x200, nullptr);
        }
        if (!xEdge) {
            test(p, p + Vector3(v, 0, 0), 0x200, nullptr);
            test(p, p - Vector3(v, 0, 0), 0x200, nullptr);
        }
    }
}

// Where two candidate edges cross, in the view plane or in space.
bool intersect(const Capture& c, const Primitive& u, const Primitive& w, bool viewPlane, Vector3& point)
{
    if (!viewPlane) {
        Vector3 contact;
        const ClearanceResult r =
            segmentClearance3D(u.points[0], u.points[1], w.points[0], w.points[1], 0.0005f, 0.0005f, &contact);
        if (!r.hit)
            return false;
        point = contact;
        return true;
    }
    const VORN::Vector2 u0(u.viewPoints[0].x, u.viewPoints[0].y), u1(u.viewPoints[1].x, u.viewPoints[1].y);
    const VORN::Vector2 w0(w.viewPoints[0].x, w.viewPoints[0].y), w1(w.viewPoints[1].x, w.viewPoints[1].y);
    const SegmentIntersection2D r = segmentIntersection2D(u0, u1, w0, w1);
    if (r.kind != 1)
        return false;
    // Depth of each edge at the crossing, measured along its longer view axis.
    auto depthAt = [&](const Primitive& e) {
        const Vector3& p0 = e.viewPoints[0];
        const Vector3& p1 = e.viewPoints[1];
        // Dividing by the larger of the two extents keeps the quotient sound for edges that are
        // upright or level in the view. From (0,0,5) to (1,4,9) with the crossing at y = 2, s is
        // 0.5 and the depth 7.
        const bool alongY = std::fabs(p1.y - p0.y) > std::fabs(p1.x - p0.x);
        const float s = alongY ? (r.point.y - p0.y) / (p1.y - p0.y) : (r.point.x - p0.x) / (p1.x - p0.x);
        return p0.z + s * (p1.z - p0.z);
    };
    // The edges may pass each other at different depths; the smaller z puts the point on the edge
    // nearer the eye before it is turned back into the world.
    const float z = std::min(depthAt(u), depthAt(w));
    point = c.q.Inverse() * Vector3(r.point.x, r.point.y, z);
    return true;
}

// Collects the edges near the ray, then tries end points, mid points, crossings, feet, acquired
// points and closest points in that order, all against the same c.h and c.g.
void stageEdges(Capture& c, CollisionManager3& m, uint32_t mask, CollisionHitList& hits,
                std::vector<PrimitivePtr>& prims)
{
    CollisionObjectContainer3::queryRay(m.currentSceneTree(), c.ray, hits, c.a, false, true);
    // Tracking lines go in ahead of the model edges, so in a crossing of the two kinds the
    // tracking line is always the first of the pair.
    if (c.tracking)
        addTrackingLines(c, m, prims);
    if (hits.empty() && prims.empty())
        return;
    for (const CollisionHit& hit : hits) {
        // Only trees of kind 0 hold segments; the ids of a triangle tree would mean nothing to
        // fetchSegment.
        if (!hit.tree || hit.tree->kind != 0 || !hit.snapshot)
            continue;
        for (const PrimitiveHit& item : hit.items) {
            Vector3 v[2];
            fetchSegment(*hit.snapshot, item.id, v);
            prims.push_back(makeEdge(hit.transform.toWorld(v[0]), hit.transform.toWorld(v[1]), item.distance, 0));
        }
    }
    // The view points must be ready before the steps below, as the crossings and the end and mid
    // point tests all read them.
    for (auto& u : prims) {
        for (int i = 0; i < u->pointCount; ++i)
            u->viewPoints[i] = c.view(u->points[i]);
        if (u->pointCount == 2)
            u->squaredLength = u->viewPoints[0].squaredDistance(u->viewPoints[1]);
    }

    std::vector<Intersection> crossings;
    if (mask & 0x8) {
        // Edges shorter than the outer reach are left out of the crossings. Squared lengths are
        // compared to save the roots.
        const float minSquared = c.o * c.o;
        for (size_t i = 0; i < prims.size(); ++i) {
            const Primitive& u = *prims[i];
            if (u.pointCount != 2 || u.squaredLength < minSquared)
                continue;
            for (size_t j = i + 1; j < prims.size(); ++j) {
                const Primitive& w = *prims[j];
                if (w.pointCount != 2 || w.squaredLength < minSquared)
                    continue;
                Vector3 point;
                if (intersect(c, u, w, (mask & 0x20) != 0, point))
                    crossings.push_back({point, prims[i], prims[j]});
            }
        }
    }
    if (mask & 0x1)
        for (const auto& u : prims) {
            // The ends of tracking lines are no model points: one repeats the edge's end or the
            // acquired point, the other is just where the guide stops.
            if (u->trackingKind != 0)
                continue;
            for (int i = 0; i < u->pointCount; ++i)
                c.offer(c.screenOfView(u->viewPoints[i]), u->viewPoints[i].z, u->points[i], 0x1, {u});
        }
    if (mask & 0x2)
        for (const auto& u : prims) {
            if (u->trackingKind != 0 || u->pointCount != 2)
                continue;
            // The view is a pure rotation, so the middle of the view points is the view of the
            // world middle used as the snap point.
            const Vector3 mid = (u->viewPoints[0] + u->viewPoints[1]) * 0.5f;
            c.offer(c.screenOfView(mid), mid.z, (u->points[0] + u->points[1]) * 0.5f, 0x2, {u});
        }
    if (mask & 0x8)
        for (const Intersection& x : crossings) {
            const float k = pointRayDistance3D(c.ray, x.point).distance;
            const int32_t kind = 0x8 | (x.first->trackingKind != 0 ? 0x100 : 0);
            const int32_t second = x.second->trackingKind != 0 ? 0x100 : 0;
            c.offer(k, c.view(x.point).z, x.point, kind, {x.first, x.second}, second);
        }
    if ((mask & 0x10) && m.basePoint) {
        const Vector3& base = m.basePoint->point;
        for (const auto& u : prims) {
            if (u->pointCount != 2)
                continue;
            const Vector3 e = u->points[1] - u->points[0];
            const float length = e.length();
            const Vector3 d = e.normalisedCopy();
            // The base point's position along the edge's endless line, measured from its start.
            // For an edge from (0,0,0) to (4,0,0), a base at (1,0,3) gives s = 1 and a foot on the
            // edge; one at (6,0,3) gives s = 6, beyond its end.
            const float s = d.dotProduct(base - u->points[0]);
            const Vector3 foot = u->points[0] + d * s;
            // The edge merely passing near the ray is not enough: the foot itself has to be near
            // the spot where the ray meets the edge.
            const float k = (c.rayPoint(u->rayDistance) - foot).length();
            if (!(below(k, c.h) && k < c.o))
                continue;
            // Recorded before the kind is settled, so a foot beyond the edge's ends can lend its
            // edge to tracking even when the extension bits are off.
            if (c.tracking)
                c.recorded.push_back({foot, {u}});
            int32_t kind = 0;
            if (s >= 0 && s <= length)
                kind = 0x10;
            else if (s > length && (mask & 0x200))
                kind = 0x210;
            else if (s < 0 && (mask & 0x100))
                kind = 0x110;
            if (kind && u->trackingKind != 0)
                kind |= 0x100;
            const float z = c.view(foot).z;
            if (kind != 0 && z < c.g) {
                c.result.point = foot;
                c.result.kind = kind;
                c.result.secondKind = 0;
                c.result.primitives = {u};
                c.h = k;
                c.g = z;
            }
        }
    }
    // Acquired points are tried only when no end, mid point, crossing or foot was taken. Distance
    // alone decides between them and c.g stays as it was.
    if (c.result.kind == 0)
        for (const auto& record : m.captureHistory) {
            if (!record->active)
                continue;
            const float k = pointRayDistance3D(c.ray, record->point).distance;
            if (below(k, c.h)) {
                c.result.point = record->point;
                c.result.kind = record->kind;
                c.result.secondKind = 0;
                c.result.primitives = record->primitives;
                c.h = k;
            }
        }
    if (mask & 0x4) {
        // Some point of a nearby edge is nearly always closer to the ray than its end, so a
        // closest point must come within 35% of the best distance to displace a better kind of
        // snap: against an end at 0.1 it needs about 0.035. The reduced value stays in c.h for the
        // stages that follow.
        c.h = 0.35f * c.h;
        for (const auto& u : prims) {
            if (u->pointCount != 2)
                continue;
            const Vector3 hPoint = c.rayPoint(u->rayDistance);
            const Vector3 e = u->points[1] - u->points[0];
            const float length = e.length();
            const Vector3 d = e.normalisedCopy();
            const float s = d.dotProduct(hPoint - u->points[0]);
            const Vector3 foot = s > 0 ? u->points[0] + d * s : u->points[0];
            const float k = (hPoint - foot).length();
            if (!(below(k, c.h) && k < c.o))
                continue;
            const Vector3 closest = u->points[0] + d * s;
            const float z = c.view(closest).z;
            if (!(z < c.g))
                continue;
            int32_t kind = 0;
            if (s >= 0 && s <= length)
                kind = 0x4;
            else if (s > length && (mask & 0x200))
                kind = 0x204;
            else if (s < 0 && (mask & 0x100))
                kind = 0x104;
            // Beyond the edge's ends with the matching extension bit off there is nothing to snap
            // to.
            if (kind == 0)
                continue;
            if (u->trackingKind != 0)
                kind |= 0x100;
            c.result.point = closest;
            c.result.kind = kind;
            c.result.secondKind = 0;
            c.result.primitives = {u};
            c.h = k;
            c.g = z;
        }
    }
}

void stageFaces(Capture& c, CollisionManager3& m, CollisionHitList& hits)
{
    // With zero tolerance and triangles preferred, this asks for faces under the cursor, not
    // beside it.
    CollisionObjectContainer3::queryRay(m.currentSceneTree(), c.ray, hits, 0.0f, true, true);
    std::vector<PrimitivePtr> faces;
    for (const CollisionHit& hit : hits) {
        if (!hit.tree || hit.tree->kind != 1 || !hit.snapshot)
            continue;
        for (const PrimitiveHit& item : hit.items) {
            Vector3 v[3];
            fetchTriangle(*hit.snapshot, item.id, v);
            auto t = std::make_shared<Primitive>();
            for (int i = 0; i < 3; ++i)
                t->points[i] = hit.transform.toWorld(v[i]);
            t->pointCount = 3;
            t->rayDistance = item.distance;
            faces.push_back(std::move(t));
        }
    }
    if (faces.empty())
        return;
    if (!m.basePoint) {
        const auto& t = faces.front();
        const Vector3 p = c.rayPoint(t->rayDistance);
        // Without a base point, a snap closer than the tolerance is kept, and a face takes over
        // from a weaker one only when it lies in front. With a = 0.1 and c.h = 0.05 the snap
        // stays; with c.h = 0.15 a nearer face replaces it.
        if (c.h > c.a - kEps && c.view(p).z < c.g) {
            c.result.point = p;
            c.result.kind = 0x40;
            c.result.secondKind = 0;
            c.result.primitives = {t};
            c.h = c.a;
        }
        return;
    }
    const Vector3& base = m.basePoint->point;
    for (size_t i = 0; i < faces.size(); ++i) {
        const auto& t = faces[i];
        const VORN::Plane plane(t->points[0], t->points[1], t->points[2]);
        // The distance from the base point to the face's plane acts as a penalty, so faces in line
        // with the base point are favoured.
        const float v = std::fabs(plane.getDistance(base));
        // The first face may be taken at any penalty, later ones only when their plane holds the
        // base point. With a = 0.1 and c.h = 0.15, a first face 0.2 off fails (0.15 is not above
        // 0.3), but a second one through the base point passes.
        if ((i == 0 || v < 0.001f) && c.h > c.a + v) {
            c.result.point = c.rayPoint(t->rayDistance);
            c.result.kind = 0x40;
            c.result.secondKind = 0;
            c.result.primitives = {t};
            c.h = c.a + v;
            break;
        }
    }
}

// The plane a point lands on when nothing is near the cursor: the view plane when points are
// held to the view axes, else the world plane that faces the view most (the ground in a plan or
// a steep view, an upright plane in a side view).
struct WorkPlane {
    Vector3 normal;
    int32_t kind;
};

// Shared by stageFallbacks and workPlanePoint so that both use the same plane. applyOrtho repeats
// the 0.35 limit and the x against z choice for its axes; change them together, or the axes leave
// the plane.
WorkPlane workPlaneOf(const Vector3& dir, uint32_t mask)
{
    if (mask & 0x1000)
        return {-dir, 0x80000};
    // True for a unit direction within about 20 degrees of level. A view along roughly (0.8, -0.2,
    // 0.57) counts as a side view and gets the plane across X; equal x and z go to Z.
    if (std::fabs(dir.dotProduct(Vector3::UNIT_Y)) < 0.35f) {
        if (std::fabs(dir.x) > std::fabs(dir.z))
            return {Vector3::UNIT_X, 0x40000};
        return {Vector3::UNIT_Z, 0x20000};
    }
    return {Vector3::UNIT_Y, 0x10000};
}

// Runs only when nothing was captured. The edges and faces the base point was taken from come
// first, so the cursor can go on along them, and the work plane last.
void stageFallbacks(Capture& c, CollisionManager3& m, uint32_t mask)
{
    const Vector3& dir = c.ray.getDirection();
    if (m.basePoint)
        for (const auto& u : m.basePoint->primitives) {
            if (!u)
                continue;
            if (u->pointCount == 2) {
                const RayNearMeasure r = rayNearSegmentMeasure3D(c.ray, c.o, u->points[0], u->points[1], false);
                if (!r.hit || !(r.separation < c.o) || !(r.separation < c.h) || !(mask & 0x4))
                    continue;
                const Vector3 e = u->points[1] - u->points[0];
                const float length = e.length();
                int32_t kind = 0;
                if (r.along >= 0 && r.along <= length)
                    kind = 0x4;
                else if (r.along > length && (mask & 0x200))
                    kind = 0x204;
                else if (r.along < 0 && (mask & 0x100))
                    kind = 0x104;
                if (kind == 0)
                    continue;
                c.result.point = u->points[0] + e.normalisedCopy() * r.along;
                c.result.kind = kind;
                c.result.primitives = {u};
                // Later edges must now be closer than this one, and the faces below are tried only
                // while c.h exceeds 1.5 tolerances.
                c.h = r.separation;
            } else if (u->pointCount == 3 && c.h > 1.5f * c.a) {
                // Tests the face's whole plane, not the triangle, so the point can follow the face
                // past its borders.
                const auto hit = c.ray.intersects(VORN::Plane(u->points[0], u->points[1], u->points[2]));
                if (!hit.first)
                    continue;
                c.result.point = c.rayPoint(hit.second);
                c.result.kind = 0x40;
                c.result.primitives = {u};
            }
        }
    if (c.result.kind != 0)
        return;
    const WorkPlane plane = workPlaneOf(dir, mask);
    const auto hit = c.ray.intersects(VORN::Plane(plane.normal, m.workPlaneThrough()));
    // A ray that misses the plane leaves the kind at 0, and capturePoint then reports failure.
    if (!hit.first)
        return;
    c.result.point = c.rayPoint(hit.second);
    c.result.kind = plane.kind;
    c.result.primitives = m.basePoint ? m.basePoint->primitives : std::vector<PrimitivePtr>();
}

// Holds the captured point to the axis through the base point it lies nearest to.
void applyOrtho(CaptureRecord& r, const Vector3& base, const Vector3& dir, const Vector3& viewRight, uint32_t mask)
{
    Vector3 x, y, z;
    int32_t flags;
    if (mask & 0x1000) {
        y = dir.crossProduct(viewRight).normalisedCopy();
        x = y.crossProduct(dir).normalisedCopy();
        z = x.crossProduct(y);
        // The flags name the two axes still open: 0x100000 and 0x200000 are x and y here, and
        // world X and Y in the cases below, where 0x400000 is world Z. One of the two is cleared
        // once the axis is chosen.
        flags = 0x300000;
    } else if (std::fabs(dir.dotProduct(Vector3::UNIT_Y)) < 0.35f) {
        if (std::fabs(dir.x) > std::fabs(dir.z)) {
            x = Vector3::NEGATIVE_UNIT_Z;
            y = Vector3::UNIT_Y;
            z = Vector3::UNIT_X;
            flags = 0x600000;
        } else {
            x = Vector3::UNIT_X;
            y = Vector3::UNIT_Y;
            z = Vector3::UNIT_Z;
            flags = 0x300000;
        }
    } else {
        x = Vector3::UNIT_X;
        // Negative Z keeps the three axes right-handed, which a quaternion needs, as it cannot
        // express a mirrored frame. The X-facing case above does the same.
        y = Vector3::NEGATIVE_UNIT_Z;
        z = Vector3::UNIT_Y;
        flags = 0x500000;
    }
    VORN::Quaternion rotation;
    rotation.FromAxes(x, y, z);
    const VORN::Quaternion inverse = rotation.Inverse();
    Vector3 p = inverse * r.point;
    const Vector3 b = inverse * base;
    // The larger offset from the base point wins and the other is dropped. In a plan with the base
    // at the origin, (3, 0.2, 1) has offsets 3 and -1, becomes (3, 0, 0) and keeps only 0x100000.
    if (std::fabs(p.y - b.y) > std::fabs(p.x - b.x)) {
        p.x = b.x;
        flags &= (flags & 0x100000) ? ~0x100000 : ~0x400000;
    } else {
        p.y = b.y;
        flags &= (flags & 0x200000) ? ~0x200000 : ~0x400000;
    }
    // The offset across the plane goes too, so the point ends exactly on the axis through the base
    // point.
    p.z = b.z;
    r.unconstrainedPoint = r.point;
    r.point = rotation * p;
    // A point already on the axis keeps its kind, so the ortho bits tell that the point was really
    // moved.
    if (!r.point.positionEquals(r.unconstrainedPoint, 1e-4f))
        r.kind |= flags | 0x800;
}

// std::less gives pointers a total order, which the plain operator does not promise for unrelated
// objects.
bool byAddress(const PrimitivePtr& a, const PrimitivePtr& b) { return std::less<const Primitive*>()(a.get(), b.get()); }

bool samePrimitives(const std::vector<PrimitivePtr>& a, const std::vector<PrimitivePtr>& b)
{
    return a == b;
}

// Feeds a capture into the tracking points: a point on geometry becomes (or stays) the last,
// hovered record and starts its dwell; candidates seen at the same screen position lend it
// their edges.
void trackCapture(CollisionManager3& m, const Capture& c)
{
    const CaptureRecord& r = c.result;
    auto& list = m.captureHistory;
    // Only ends, mid points, crossings and feet can be tracked. For other kinds, the dwell is
    // called off once the point has left the last record.
    if (!(r.kind & (0x1 | 0x2 | 0x8 | 0x10))) {
        if (!list.empty() && !list.back()->point.positionEquals(r.point, 1e-4f))
            m.dwellPending = false;
        return;
    }
    size_t found = list.size();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->point.positionEquals(r.point, 1e-4f)) {
            found = i;
            break;
        }
    if (found == list.size()) {
        // An inactive last record is only being hovered, so a new point overwrites it; an active
        // one was acquired and must stay, so the new point is appended behind it.
        if (list.empty() || list.back()->active) {
            list.push_back(std::make_unique<CaptureRecord>(r));
            list.back()->active = false;
        } else {
            *list.back() = r;
        }
        CaptureRecord& last = *list.back();
        last.time = m.clock;
        m.dwellPending = true;
        const Vector3 lastView = c.q * last.point;
        for (const Recorded& candidate : c.recorded) {
            if (samePrimitives(candidate.primitives, last.primitives))
                continue;
            // Only x and y are compared, so a candidate straight behind or in front of the point
            // still lends its edges.
            const Vector3 view = c.q * candidate.point;
            if (std::fabs(static_cast<double>(view.x) - lastView.x) > kEps ||
                std::fabs(static_cast<double>(view.y) - lastView.y) > kEps)
                continue;
            std::vector<PrimitivePtr> sorted = candidate.primitives;
            std::sort(sorted.begin(), sorted.end(), byAddress);
            for (const auto& p : sorted) {
                auto at = std::lower_bound(last.primitives.begin(), last.primitives.end(), p, byAddress);
                if (at != last.primitives.end() && *at == p)
                    continue;
                last.primitives.insert(at, p);
            }
        }
        return;
    }
    if (found + 1 != list.size()) {
        // A hovered record that was never acquired is dropped, not left in the middle of the list.
        // The found index stays valid because it lies before the last element.
        if (!list.back()->active) {
            list.pop_back();
        }
        std::swap(list[found], list.back());
        list.back()->time = m.clock;
        m.dwellPending = true;
        return;
    }
    // The cursor came back to the last record after leaving it, so its dwell starts afresh. While
    // a dwell is pending the time is left alone, or resting on the point would never complete it.
    if (!m.dwellPending) {
        list.back()->time = m.clock;
        m.dwellPending = true;
    }
}

}  // namespace

bool CollisionManager3::capturePoint(const VORN::Ray& ray, float tolerance, VORN::Vector3& pointOut)
{
    const uint32_t mask = captureMask;
    Capture c(ray, tolerance, (mask & 0x300) != 0);
    CollisionHitList hits;
    std::vector<PrimitivePtr> prims;
    // Needs capture on and at least one point kind. The default mask 11 lacks 0x400, so with it
    // both geometry stages are skipped and stageFallbacks supplies the point.
    if ((mask & 0x400) && (mask & 0x1F))
        stageEdges(c, *this, mask, hits, prims);
    if ((mask & 0x400) && (c.result.kind == 0 || (mask & 0x40)))
        stageFaces(c, *this, hits);
    if (c.result.kind == 0)
        stageFallbacks(c, *this, mask);

    // Must come before applyOrtho, which moves the point off the geometry, and before c.result is
    // moved away.
    if (c.tracking)
        trackCapture(*this, c);
    // Ortho applies with 0x800 set and 0x800000 clear; with both set the comparison fails and the
    // point stays free.
    if (c.result.kind != 0 && basePoint && (mask & 0x800800) == 0x800)
        applyOrtho(c.result, basePoint->point, ray.getDirection(), viewRightOf(ray.getDirection()), mask);
    // On failure the caller's point is left untouched, though currentCapture is still replaced and
    // shown with kind 0.
    if (c.result.kind != 0)
        pointOut = c.result.point;
    currentCapture = std::move(c.result);
    showCaptureResult(currentCapture);
    return currentCapture.kind != 0;
}

Vector3 CollisionManager3::workPlaneThrough() const
{
    return basePoint ? basePoint->point : Vector3(0.0f, workPlaneHeight, 0.0f);
}

Vector3 CollisionManager3::workPlanePoint(const VORN::Ray& ray) const
{
    const Vector3& dir = ray.getDirection();
    const Vector3& origin = ray.getOrigin();
    const Vector3 normal = workPlaneOf(dir, captureMask).normal;
    const Vector3 through = workPlaneThrough();
    const float along = normal.dotProduct(dir);
    // The signed height of the ray's start over the plane. At height 10 with along = -0.5 the ray
    // meets the plane at t = 20; with along = 0.5, t is -20, behind the start, and the foot is
    // returned.
    const float height = normal.dotProduct(origin - through);
    if (std::fabs(along) > 1e-6f) {
        const float t = -height / along;
        if (t >= 0.0f && std::isfinite(t))
            return ray.getPoint(t);
    }
    // Along the plane or away from it: the foot of the ray's start, which still follows the
    // cursor in the program's parallel views.
    return origin - normal * height;
}

}  // namespace zel
