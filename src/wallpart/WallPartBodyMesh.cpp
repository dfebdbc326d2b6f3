/*
 * Builds the concrete body of a wall part as a polygon mesh: face regions with their openings are
 * extruded across the thickness, one prism per layer, and joined into one body. buildBodyMesh
 * drives this, asking thicknessLayers for the depths and wallPartFaceRegion for the outlines, and
 * addLayerStepFaces closes the plane where two touching layers differ. A shared flag, first, tells
 * whether the next piece replaces the body or is appended. Each extruded piece is turned outwards
 * before it is joined, because afterwards its profile and depth are no longer at hand.
 * finishBodyMesh sets normals and triangle order from the polygon loops, so it belongs after the
 * last change to them.
 */
#include "wallpart/WallPartBodyMesh.h"

#include <algorithm>
#include <cmath>

#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {


// Runs counter-clockwise when x0 < x1 and y0 < y1.
std::shared_ptr<MultiLine> rectangle(float x0, float y0, float x1, float y1)
{
    auto line = std::make_shared<MultiLine>();
    line->addPoint(VORN::Vector3(x0, y0, 0));
    line->addPoint(VORN::Vector3(x1, y0, 0));
    line->addPoint(VORN::Vector3(x1, y1, 0));
    line->addPoint(VORN::Vector3(x0, y1, 0));
    line->closeCurrentLine(true);
    return line;
}

MultiLine pathAcross(const VORN::Vector3& at, float z0, float z1)
{
    MultiLine path;
    path.addPoint(VORN::Vector3(at.x, at.y, z0));
    path.addPoint(VORN::Vector3(at.x, at.y, z1));
    path.closeCurrentLine(false);
    return path;
}

void orientPrism(MoveableMesh& piece, const MultiLine& profile, const VORN::Vector3& at, float zStart, float zEnd);

// Orients the piece and merges it into the body. A null piece leaves first untouched, so a caller
// that still finds it true knows that nothing was built and that the body holds its old content.
// Only the first usable line of the path sets the start and end depth, so a path with several
// depth ranges must be passed one line at a time.
void takeOrAppend(MoveableMesh& body, bool& first, const std::unique_ptr<MoveableMesh>& piece,
                  const MultiLine& profile, const MultiLine& path)
{
    if (!piece)
        return;
    for (const SingleLine& line : path.lines)
        if (line.vertices.size() >= 2) {
            // Every path line runs straight along z from the same point.
            const VORN::Vector3 a = line.vertices.front().position();
            orientPrism(*piece, profile, a, a.z, line.vertices.back().z);
            break;
        }
    if (first) {
        body.assign(*piece);
        first = false;
    } else {
        body.append(*piece);
    }
}

// Newell normal and centroid of a polygon's outer loop.
void loopFrame(const MoveableMesh& mesh, const PolygonData& polygon, VORN::Vector3& normal, VORN::Vector3& centre)
{
    // The normal is left unnormalised, its length being twice the loop's area, and points to the
    // side from which the loop runs counter-clockwise. The centre is the mean of the corners, not
    // the centroid of the area. An empty polygon yields zero for both, which callers catch by the
    // length.
    normal = VORN::Vector3::ZERO;
    centre = VORN::Vector3::ZERO;
    if (polygon.loops.empty() || polygon.loops[0].size() == 0)
        return;
    const auto& loop = polygon.loops[0];
    const auto& p = *mesh.positions;
    for (size_t i = 0; i < loop.size(); ++i) {
        const VORN::Vector3& a = p[size_t(loop[i])];
        const VORN::Vector3& b = p[size_t(loop[(i + 1) % loop.size()])];
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
        centre += a;
    }
    centre /= float(loop.size());
}

// Even-odd test with a ray along x: each edge crossing it flips the result. The first condition
// demands ends on different sides of y, so horizontal edges are skipped and the division never
// meets a zero height.
bool insideLine(const SingleLine& line, float x, float y)
{
    bool inside = false;
    const auto& v = line.vertices;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        if (((v[i].y > y) != (v[j].y > y)) && (x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x))
            inside = !inside;
    }
    return inside;
}

// Inside the profile's first line and outside its holes.
bool insideProfile(const MultiLine& profile, float x, float y)
{
    if (profile.lines.empty() || !insideLine(profile.lines[0], x, y))
        return false;
    for (size_t i = 1; i < profile.lines.size(); ++i)
        if (insideLine(profile.lines[i], x, y))
            return false;
    return true;
}

// Holes are reversed together with the outer loop, which keeps their sense relative to it.
void reverseLoops(PolygonData& polygon)
{
    for (auto& loop : polygon.loops)
        std::reverse(loop.begin(), loop.end());
}

// The sweep gives its caps one loop order and its sides the section's; turns every face of a
// prism swept along z outwards: caps by the end they close, sides away from the section.
void orientPrism(MoveableMesh& piece, const MultiLine& profile, const VORN::Vector3& at, float zStart, float zEnd)
{
    const float dir = zEnd >= zStart ? 1.0f : -1.0f;
    for (size_t i = 0; i < piece.polygons->size(); ++i) {
        PolygonData& polygon = (*piece.polygons)[i];
        VORN::Vector3 n, c;
        loopFrame(piece, polygon, n, c);
        const float len = n.length();
        if (len < 1e-12f)
            continue;
        // A normal mostly along z marks a cap. For a sweep from -0.1 to 0.1 the cap nearer -0.1
        // must look towards -z and the other towards +z; a sweep running downwards swaps the two
        // through dir.
        if (std::fabs(n.z) > 0.5f * len) {
            const bool atStart = std::fabs(c.z - zStart) < std::fabs(c.z - zEnd);
            const float wanted = atStart ? -dir : dir;
            if (n.z * wanted < 0)
                reverseLoops(polygon);
        } else {
            // Dividing by the normal's length makes the probe 0.0001 long whatever the face's
            // size. If that small step from the face's centre lands in the concrete, the face
            // looks inwards. The profile is relative to the path's start, so at is subtracted
            // first.
            const float eps = 1e-4f / len;
            if (insideProfile(profile, c.x + n.x * eps - at.x, c.y + n.y * eps - at.y))
                reverseLoops(polygon);
        }
    }
}

// The wall's depth lines across the thickness (first the outer layer).
std::vector<std::pair<float, float>> thicknessLayers(const Wall_prefab3D& wall, const subwall_mainSetting& m, float t)
{
    // Depths are measured from the middle of the thickness. With t 0.3 and p 0.06, types 1 and 3
    // get two skins, -0.15 to -0.09 and 0.09 to 0.15, the first left out when there is an outside
    // component. Other walls split at -0.09 without a gap, and only if a height difference or
    // openings can make the layers differ; otherwise they stay one piece.
    const float p = m.outsidePanelThickness;
    std::vector<std::pair<float, float>> out;
    if (m.wallPrefabType == 1 || m.wallPrefabType == 3) {
        if (!m.haveOutsideComponent)
            out.emplace_back(-t / 2, p - t / 2);
        out.emplace_back(t / 2 - p, t / 2);
    } else if (m.outSidePanelHeightDifference != 0.0f || !wall.openingOutlines.empty()) {
        out.emplace_back(-t / 2, p - t / 2);
        out.emplace_back(p - t / 2, t / 2);
    } else {
        out.emplace_back(-t / 2, t / 2);
    }
    return out;
}

}  // namespace

// The profile is given relative to at, which supplies the x and y of the sweep, while z0 and z1
// are absolute. Pass the same first through a series of calls to collect the prisms in one body.
void addBodyPrism(MoveableMesh& body, bool& first, const std::shared_ptr<MultiLine>& profile, const VORN::Vector3& at,
                  float z0, float z1, int capMode)
{
    if (!profile)
        return;
    const MultiLine path = pathAcross(at, z0, z1);
    takeOrAppend(body, first, buildExtrudedMesh(profile, path, capMode, false, 24), *profile, path);
}

std::vector<std::pair<float, float>> wallThicknessLayers(const subwall_base& part, float t)
{
    std::shared_ptr<Wall_prefab3D> wall = part.owningWall();
    if (!wall || !wall->mainSetting)
        return {};
    return thicknessLayers(*wall, *wall->mainSetting, t);
}

void finishBodyMesh(MoveableMesh& mesh)
{
    mesh.computeBounds();
    mesh.updatePolygonNormals();
    // The corner normal of updatePolygonNormals points the wrong way when a loop starts at a
    // concave corner (L- and U-shaped faces); the area normal follows the loop's turning sense.
    for (size_t k = 0; k < mesh.polygons->size(); ++k) {
        PolygonData& polygon = (*mesh.polygons)[k];
        VORN::Vector3 n, c;
        loopFrame(mesh, polygon, n, c);
        // A polygon without area keeps the normal it got from updatePolygonNormals, since its loop
        // gives no direction.
        if (n.normalise() <= 1e-12f)
            continue;
        polygon.normal = n;
        if (k < mesh.polygonNormals->size())
            (*mesh.polygonNormals)[k] = n;
    }
    // Triangles follow the corrected normals, so this has to come after the loop above. Swapping
    // two corners reverses a triangle's side without moving it. The mesh-wide list and each
    // polygon's own list are separate and both need the turn.
    auto& tris = *mesh.triangles;
    const auto& owner = *mesh.trianglePolygons;
    const auto& p = *mesh.positions;
    for (size_t k = 0; k + 2 < tris.size(); k += 3) {
        const VORN::Vector3& a = p[size_t(tris[k])];
        const VORN::Vector3& b = p[size_t(tris[k + 1])];
        const VORN::Vector3& c = p[size_t(tris[k + 2])];
        const VORN::Vector3 n = (b - a).crossProduct(c - a);
        if (n.dotProduct((*mesh.polygonNormals)[size_t(owner[k])]) < 0)
            std::swap(tris[k + 1], tris[k + 2]);
    }
    for (PolygonData& polygon : *mesh.polygons)
        for (size_t k = 0; k + 2 < polygon.triangles.size(); k += 3) {
            const VORN::Vector3& a = p[size_t(polygon.triangles[k])];
            const VORN::Vector3& b = p[size_t(polygon.triangles[k + 1])];
            const VORN::Vector3& c = p[size_t(polygon.triangles[k + 2])];
            if ((b - a).crossProduct(c - a).dotProduct(polygon.normal) < 0)
                std::swap(polygon.triangles[k + 1], polygon.triangles[k + 2]);
        }
}

namespace {

struct Box2 {
    float x0, y0, x1, y1;
};

Box2 boxOf(const SingleLine& line)
{
    // Starts inside out so that the first vertex sets all four sides; a line without vertices
    // stays inside out and overlaps no ordinary box.
    Box2 b{1e30f, 1e30f, -1e30f, -1e30f};
    for (const auto& v : line.vertices) {
        b.x0 = std::min(b.x0, v.x);
        b.y0 = std::min(b.y0, v.y);
        b.x1 = std::max(b.x1, v.x);
        b.y1 = std::max(b.y1, v.y);
    }
    return b;
}

// Boxes closer than the margin count as overlapping, even if they do not touch.
bool overlaps(const Box2& a, const Box2& b, float margin)
{
    return a.x0 < b.x1 + margin && b.x0 < a.x1 + margin && a.y0 < b.y1 + margin && b.y0 < a.y1 + margin;
}

// The region without the polygon services when no opening comes near the rectangle's edges:
// the rectangle, with the openings that lie well inside it (apart from each other) as holes.
// False when an opening touches or crosses the edge, openings meet, or a segment opening comes
// near: the polygon services then decide.
bool plainFaceRegion(const Wall_prefab3D& wall, int layerMask, const Box2& rect, const VORN::Vector2& offset,
                     std::vector<std::shared_ptr<MultiLine>>& out)
{
    constexpr float margin = 0.002f;
    for (const auto& segment : wall.segments)
        for (const auto& [key, o] : segment->openings)
            if (overlaps(Box2{o.x0, o.bottom, o.x1, o.top}, rect, margin))
                return false;
    std::vector<const SingleLine*> holes;
    std::vector<Box2> boxes;
    if (layerMask != 0)
        for (const SingleLine& line : wall.openingOutlines) {
            if (!(line.kind & layerMask) || line.vertices.size() < 3)
                continue;
            const Box2 b = boxOf(line);
            if (!overlaps(b, rect, margin))
                continue;
            // An opening just outside the rectangle but within the margin also ends up here,
            // because the overlap test above lets it through. The 2 mm band leaves near-touching
            // edges to the polygon services.
            if (b.x0 <= rect.x0 + margin || b.x1 >= rect.x1 - margin || b.y0 <= rect.y0 + margin ||
                b.y1 >= rect.y1 - margin)
                return false;
            for (const Box2& other : boxes)
                if (overlaps(b, other, margin))
                    return false;
            holes.push_back(&line);
            boxes.push_back(b);
        }
    auto face = rectangle(rect.x0 + offset.x, rect.y0 + offset.y, rect.x1 + offset.x, rect.y1 + offset.y);
    for (const SingleLine* line : holes) {
        // Works on a copy, since the wall's own outline must stay in wall coordinates while the
        // hole moves into those of the face.
        SingleLine hole = *line;
        for (auto& v : hole.vertices) {
            v.x += offset.x;
            v.y += offset.y;
            v.z = 0;
        }
        hole.closed = true;
        face->addLine(hole);
    }
    out.push_back(face);
    return true;
}

// The step faces end part-way along the edges of the layers' faces in the step's plane; each such
// edge gets the step's corners that lie on it, so that every edge of the body meets exactly one
// other.
void splitEdgesAtDepth(MoveableMesh& mesh, float z)
{
    // Only loops are changed: existing vertex indices are inserted, no vertices are added and
    // triangles are left alone. Coinciding vertices should have been welded before, or both copies
    // would be inserted into the same edge.
    const auto& p = *mesh.positions;
    std::vector<int> onPlane;
    for (size_t i = 0; i < p.size(); ++i)
        if (std::fabs(p[i].z - z) < 1e-5f)
            onPlane.push_back(int(i));
    if (onPlane.size() < 3)
        return;
    for (PolygonData& polygon : *mesh.polygons)
        for (auto& loop : polygon.loops) {
            VORN::FastArray<int> out;
            bool changed = false;
            for (size_t k = 0; k < loop.size(); ++k) {
                const int a = loop[k], b = loop[(k + 1) % loop.size()];
                out.push_back(a);
                const VORN::Vector3 pa = p[size_t(a)], pb = p[size_t(b)];
                if (std::fabs(pa.z - z) >= 1e-5f || std::fabs(pb.z - z) >= 1e-5f)
                    continue;
                const VORN::Vector3 d = pb - pa;
                const float len2 = d.squaredLength();
                if (len2 < 1e-12f)
                    continue;
                std::vector<std::pair<float, int>> inner;
                for (int c : onPlane) {
                    if (c == a || c == b)
                        continue;
                    const VORN::Vector3 v = p[size_t(c)] - pa;
                    // t is the place along the edge, 0 at a and 1 at b: on an edge from (0, 0) to
                    // (4, 0) the vertex (1, 0) has t 0.25. Values at the ends are rejected, and a
                    // vertex may lie at most 0.00001 off the line.
                    const float t = v.dotProduct(d) / len2;
                    if (t <= 1e-5f || t >= 1 - 1e-5f)
                        continue;
                    if ((v - d * t).squaredLength() < 1e-10f)
                        inner.emplace_back(t, c);
                }
                // Sorting by t puts the new corners in the order in which the edge is walked;
                // otherwise the loop would double back.
                std::sort(inner.begin(), inner.end());
                for (const auto& [t, c] : inner)
                    out.push_back(c);
                changed = changed || !inner.empty();
            }
            if (changed)
                loop = std::move(out);
        }
}

// Both regions one rectangle over the same length and bottom with the same holes: the step is
// the strip between their tops (empty when they end level).
bool plainStep(const std::vector<std::shared_ptr<MultiLine>>& outer, const std::vector<std::shared_ptr<MultiLine>>& inner,
               std::vector<std::shared_ptr<MultiLine>>& out)
{
    // Returning false means that this shortcut does not apply and the general difference is
    // needed; true with nothing added means that there is no step. Coordinates are compared
    // exactly, so the slightest deviation also takes the general way.
    if (outer.size() != 1 || inner.size() != 1 || !outer[0] || !inner[0])
        return false;
    const auto& a = outer[0]->lines;
    const auto& b = inner[0]->lines;
    if (a.empty() || a.size() != b.size() || a[0].vertices.size() != 4 || b[0].vertices.size() != 4)
        return false;
    for (size_t i = 1; i < a.size(); ++i) {
        if (a[i].vertices.size() != b[i].vertices.size())
            return false;
        for (size_t k = 0; k < a[i].vertices.size(); ++k)
            if (a[i].vertices[k].position() != b[i].vertices[k].position())
                return false;
    }
    const Box2 ra = boxOf(a[0]), rb = boxOf(b[0]);
    if (ra.x0 != rb.x0 || ra.x1 != rb.x1 || ra.y0 != rb.y0)
        return false;
    // A hole reaching the lower top would cut into the strip or its edge. With tops at 3.1 and 2.9
    // all holes must end below 2.9, and the step is the plain rectangle from 2.9 to 3.1.
    for (size_t i = 1; i < a.size(); ++i)
        if (boxOf(a[i]).y1 >= std::min(ra.y1, rb.y1))
            return false;
    if (ra.y1 != rb.y1)
        out.push_back(rectangle(ra.x0, std::min(ra.y1, rb.y1), ra.x1, std::max(ra.y1, rb.y1)));
    return true;
}

}  // namespace

void splitBodyEdgesAtDepth(MoveableMesh& mesh, float depth) { splitEdgesAtDepth(mesh, depth); }

// Gives the part's front outline in coordinates relative to its own position, less the openings
// whose kind matches the mask. The simple construction is tried first, and the wall's polygon
// routine takes over when openings come too close to an edge or to each other. A part without a
// wall, settings or size gives an empty list.
std::vector<std::shared_ptr<MultiLine>> wallPartFaceRegion(const subwall_base& part, int layerMask, bool raiseTop)
{
    std::shared_ptr<Wall_prefab3D> wall = part.owningWall();
    if (!wall || !wall->mainSetting || (part.size.x == 0 && part.size.y == 0 && part.size.z == 0))
        return {};
    const VORN::Vector3 o = part.getPosition();
    const float top = o.y + part.size.y + (raiseTop ? wall->mainSetting->outSidePanelHeightDifference : 0.0f);
    const VORN::Vector2 offset(-o.x, -o.y);
    std::vector<std::shared_ptr<MultiLine>> plain;
    if (plainFaceRegion(*wall, layerMask, Box2{o.x, o.y, o.x + part.size.x, top}, offset, plain))
        return plain;
    // This rectangle takes left, top, right, bottom, whereas Box2 takes the low corner first and
    // then the high one.
    const Wall_prefab3D::Rect rect(o.x, top, o.x + part.size.x, o.y);
    return wall->outlinesWithoutOpenings({rect}, layerMask, offset);
}

void addLayerStepFaces(MoveableMesh& mesh, const std::vector<std::shared_ptr<MultiLine>>& outer,
                       const std::vector<std::shared_ptr<MultiLine>>& inner, float z)
{
    std::vector<std::shared_ptr<MultiLine>> steps;
    if (!plainStep(outer, inner, steps))
        steps = symmetricDifferenceOutlines(outer, inner);
    if (steps.empty())
        return;
    for (const auto& region : steps) {
        if (!region || region->lines.empty() || region->lines[0].vertices.size() < 3)
            continue;
        // A face where only the outer layer (lower z) has concrete looks towards +z, one where
        // only the inner layer has it towards -z.
        const SingleLine& boundary = region->lines[0];
        float cx = 0, cy = 0;
        for (const auto& v : boundary.vertices) {
            cx += v.x;
            cy += v.y;
        }
        cx /= float(boundary.vertices.size());
        cy /= float(boundary.vertices.size());
        // The steps cover places where just one layer has concrete, so finding the centre in an
        // outer region is enough to rule out the inner one.
        bool outerOnly = false;
        for (const auto& o : outer)
            if (o && insideProfile(*o, cx, cy))
                outerOnly = true;
        PolygonData polygon;
        for (const SingleLine& line : region->lines) {
            VORN::FastArray<int> loop;
            for (const auto& v : line.vertices) {
                loop.push_back(int(mesh.positions->size()));
                mesh.positions->push_back(VORN::Vector3(v.x, v.y, z));
            }
            polygon.loops.push_back(std::move(loop));
        }
        VORN::Vector3 n, c;
        loopFrame(mesh, polygon, n, c);
        // Turns the loop when it looks the wrong way: downwards although only the outer layer is
        // there, or upwards although only the inner one is.
        if ((n.z < 0) == outerOnly)
            reverseLoops(polygon);
        mesh.polygons->push_back(std::move(polygon));
    }
    // The step faces came with their own vertices. Welding joins them to those of the layers, and
    // only then can the edge split find shared corners by index.
    mesh.weldVertices();
    mesh.removeUnusedVertices();
    splitEdgesAtDepth(mesh, z);
    mesh.computeBounds();
}

// Rebuilds the body only when the part's flag asks for it. True means that the body was dealt
// with, even if it ended up empty; false means that nothing was due, the wall or its settings are
// absent, or the part is too small, in which case the body is cleared. o is the origin of the face
// and the middle of the thickness, s the size.
bool buildBodyMesh(subwall_base& part, const VORN::Vector3& o, const VORN::Vector3& s, bool singleLayer)
{
    if (!part.dirtyFlags[2])
        return false;
    // Cleared before the checks below, so a failed attempt is not repeated until the flag is set
    // again.
    part.dirtyFlags[2] = 0;
    std::shared_ptr<Wall_prefab3D> wall = part.owningWall();
    if (!wall || !wall->mainSetting)
        return false;
    MoveableMesh& body = *part.bodyMesh;
    // The small allowance lets a part of exactly the minimum size through despite rounding.
    const float m = kMinWallPartSize - 0.0001f;
    if (s.x <= m || s.y <= m || s.z == 0) {
        body.clear();
        return false;
    }
    const subwall_mainSetting& ms = *wall->mainSetting;
    const int32_t t = ms.wallPrefabType;
    const bool doubleSkin = t == 1 || t == 3;
    const auto layers = thicknessLayers(*wall, ms, s.z);
    bool first = true;
    // Without openings or a height difference both layers would have the same plain rectangle, so
    // the face regions are not needed. A single layer has no step either.
    if ((wall->openingOutlines.empty() && ms.outSidePanelHeightDifference == 0.0f) || layers.size() < 2) {
        MultiLine path;
        if (singleLayer || !doubleSkin) {
            path = pathAcross(o, o.z - s.z / 2, o.z + s.z / 2);
        } else {
            const float p = ms.outsidePanelThickness;
            if (!ms.haveOutsideComponent)
                path.addLine(pathAcross(o, o.z - s.z / 2, o.z - s.z / 2 + p).lines.front());
            path.addLine(pathAcross(o, o.z + s.z / 2 - p, o.z + s.z / 2).lines.front());
        }
        std::shared_ptr<MultiLine> profile = rectangle(0, 0, s.x, s.y);
        // Each skin is extruded separately because the outward turning in takeOrAppend works with
        // one start and one end depth.
        for (const SingleLine& line : path.lines) {
            MultiLine one;
            one.addLine(line);
            takeOrAppend(body, first, buildExtrudedMesh(profile, one, 3, false, 24), *profile, one);
        }
        if (first)
            body.clear();
        return true;
    }
    // Bit 16 selects the openings cut from the inner layer and bit 32 those cut from the outer
    // one, which alone is raised by the height difference.
    const auto r16 = wallPartFaceRegion(part, 16, false);
    const auto r32 = wallPartFaceRegion(part, 32, true);
    // Separate skins are closed bodies and both use cap mode 3. Touching layers use modes 1 and 2
    // instead, and the plane between them gets faces only where the regions differ, from
    // addLayerStepFaces.
    const int c1 = doubleSkin ? 3 : 1;
    const int c2 = doubleSkin ? c1 : 2;
    const MultiLine outerPath = pathAcross(o, o.z + layers[0].first, o.z + layers[0].second);
    const MultiLine innerPath = pathAcross(o, o.z + layers[1].first, o.z + layers[1].second);
    for (const auto& region : r32)
        takeOrAppend(body, first, buildExtrudedMesh(region, outerPath, c1, false, 24), *region, outerPath);
    for (const auto& region : r16)
        takeOrAppend(body, first, buildExtrudedMesh(region, innerPath, c2, false, 24), *region, innerPath);
    if (first) {
        body.clear();
        return true;
    }
    if (!doubleSkin)
        addLayerStepFaces(body, r32, r16, o.z + layers[0].second);
    return true;
}

// low must be below high on all three axes, or the fixed face loops would look inwards. Corner 5,
// for example, has bits 1 and 4 set and so lies at high x, low y and high z. The faces arrive
// already turned outwards, so no orientation step is needed.
void appendBoxMesh(MoveableMesh& body, bool& first, const VORN::Vector3& low, const VORN::Vector3& high)
{
    MoveableMesh box;
    const float xs[2] = {low.x, high.x}, ys[2] = {low.y, high.y}, zs[2] = {low.z, high.z};
    for (int i = 0; i < 8; ++i)
        box.positions->push_back(VORN::Vector3(xs[i & 1], ys[(i >> 1) & 1], zs[(i >> 2) & 1]));
    // Corner index bits: 1 x, 2 y, 4 z; each loop runs counter-clockwise seen from outside.
    static const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        PolygonData polygon;
        VORN::FastArray<int> loop;
        for (int k : f)
            loop.push_back(k);
        polygon.loops.push_back(std::move(loop));
        box.polygons->push_back(std::move(polygon));
    }
    if (first) {
        body.assign(box);
        first = false;
    } else {
        body.append(box);
    }
}

}  // namespace zel
