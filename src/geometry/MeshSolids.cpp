/*
 * Runs CGAL boolean operations on meshes and brings the result back. Each operand is first turned
 * outward, by probing just off its polygons against a solid query built from its own triangles,
 * and then flattened to a double-precision soup. The kernel's output becomes a new mesh with float
 * positions, single-loop polygons and a box, so updatePolygonNormals has to run before its
 * triangles, normals or edges are used. The turning changes the operands themselves, even when the
 * operation then fails.
 */
#include "geometry/MeshSolids.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace zel {

using VORN::Aabb;
using VORN::FastArray;
using VORN::Vector3;

void MoveableMesh::buildSolidQuery()
{
    // An existing query is kept as it is, so positions changed since then are not seen until
    // releaseSolidQuery has run.
    if (solidQuery) return;
    std::vector<cgal::Point3D> corners;
    corners.reserve(triangles->size());
    const Positions& p = *positions;
    for (size_t k = 0; k + 2 < triangles->size(); k += 3)
        for (size_t j = 0; j < 3; ++j) {
            const Vector3& v = p[size_t((*triangles)[k + j])];
            corners.push_back({double(v.x), double(v.y), double(v.z)});
        }
    solidQuery = cgal::createSolidQuery(corners);
}

void MoveableMesh::releaseSolidQuery()
{
    cgal::destroySolidQuery(solidQuery);
    solidQuery = nullptr;
}

int MoveableMesh::classifyPoint(const Vector3& point) const
{
    // The same -1 is read as "outside" by orientPolygonsOutwardTelling, so without a query the
    // polygons it judges keep their winding.
    if (!solidQuery) return -1;
    return cgal::classifyPoint(*solidQuery, {double(point.x), double(point.y), double(point.z)});
}

void MoveableMesh::orientPolygonsOutward() { orientPolygonsOutwardTelling(*this, nullptr); }

void orientPolygonsOutwardTelling(MoveableMesh& mesh, std::vector<uint8_t>* outcome)
{
    FastArray<int>& tris = *mesh.triangles;
    std::vector<uint8_t> own;
    std::vector<uint8_t>& state = outcome ? *outcome : own;
    // Filled before the early return, so the caller gets its entry per polygon even when nothing
    // can be judged, as after weldVertices has emptied the triangle lists.
    state.assign(mesh.polygons->size(), PolygonTurn::Undecided);
    if (tris.empty() || tris.size() != mesh.trianglePolygons->size() || mesh.polygonNormals->empty() ||
        mesh.polygons->empty())
        return;
    mesh.buildSolidQuery();
    const MoveableMesh::Positions& p = *mesh.positions;
    for (size_t k = 0; k + 2 < tris.size(); k += 3) {
        const size_t poly = size_t((*mesh.trianglePolygons)[k]);
        if (poly >= state.size()) continue;
        // The first triangle with enough area decides for its whole polygon; the later ones only
        // follow that decision.
        if (state[poly] == PolygonTurn::Flipped) {
            std::swap(tris[k], tris[k + 2]);
            continue;
        }
        if (state[poly] == PolygonTurn::Kept) continue;
        const Vector3& a = p[size_t(tris[k])];
        const Vector3& b = p[size_t(tris[k + 1])];
        const Vector3& c = p[size_t(tris[k + 2])];
        // For a=(0,0,0), b=(1,0,0), c=(0,1,0) this is (-1,1,0) x (-1,0,0) = (0,0,1):
        // counter-clockwise corners give a normal towards the viewer. Its length is twice the
        // area, and slivers are passed over because they have no dependable direction.
        Vector3 n = (c - b).crossProduct(a - b);
        if (n.length() < 1e-5f) continue;
        n.normalise();
        // The centroid moved 0.002 along the normal: if that point is outside the solid the
        // winding already faces outward, otherwise the polygon is turned.
        const Vector3 probe = (a + b + c) * 0.3333333f + n * 0.002f;
        PolygonData& pd = (*mesh.polygons)[poly];
        if (mesh.classifyPoint(probe) == -1) {
            state[poly] = PolygonTurn::Kept;
        } else {
            state[poly] = PolygonTurn::Flipped;
            n = -n;
            std::swap(tris[k], tris[k + 2]);
            for (FastArray<int>& loop : pd.loops) std::reverse(loop.begin(), loop.end());
            // The polygon holds its own triangle indices beside the mesh-wide list; both must be
            // turned or they would wind in opposite ways.
            for (size_t t = 0; t + 2 < pd.triangles.size(); t += 3) std::swap(pd.triangles[t], pd.triangles[t + 2]);
        }
        (*mesh.polygonNormals)[poly] = n;
        pd.normal = n;
    }
    mesh.releaseSolidQuery();
}

cgal::Soup toSurfaceMeshSoup(MoveableMesh& mesh)
{
    mesh.orientPolygonsOutward();
    cgal::Soup soup;
    soup.points.reserve(mesh.positions->size());
    // Unused positions go in too, so that mesh indices serve as soup indices unchanged.
    for (const Vector3& v : *mesh.positions) soup.points.push_back({double(v.x), double(v.y), double(v.z)});
    for (PolygonData& poly : *mesh.polygons) {
        if (poly.loops.size() == 1 && poly.loops[0].size() == 3) {
            const FastArray<int>& l = poly.loops[0];
            soup.polygons.push_back({size_t(l[0]), size_t(l[1]), size_t(l[2])});
            continue;
        }
        if (poly.triangles.empty()) {
            poly.updateCentroidAndNormal(*mesh.positions);
            poly.triangulate(*mesh.positions);
        }
        for (size_t t = 0; t + 2 < poly.triangles.size(); t += 3)
            soup.polygons.push_back(
                {size_t(poly.triangles[t]), size_t(poly.triangles[t + 1]), size_t(poly.triangles[t + 2])});
    }
    return soup;
}

namespace {

void meshOfSoup(const cgal::Soup& out, MoveableMesh& m)
{
    // Expects an empty mesh, since the face indices are taken over without an offset.
    m.positions->reserve(out.points.size());
    for (const cgal::Point3D& p : out.points) m.positions->push_back(Vector3(float(p[0]), float(p[1]), float(p[2])));
    m.polygons->reserve(out.polygons.size());
    for (const std::vector<size_t>& face : out.polygons) {
        PolygonData poly;
        FastArray<int> loop;
        loop.reserve(face.size());
        for (size_t i : face) loop.push_back(int(i));
        poly.loops.push_back(std::move(loop));
        m.polygons->push_back(std::move(poly));
    }
    m.computeBounds();
}

}  // namespace

MeshIntersection intersectMeshes(MoveableMesh& a, MoveableMesh& b)
{
    MeshIntersection result;
    result.mesh = std::make_shared<MoveableMesh>();
    cgal::Soup sa = toSurfaceMeshSoup(a);
    cgal::Soup sb = toSurfaceMeshSoup(b);
    cgal::Soup out;
    std::string why;
    if (cgal::intersectSoups(std::move(sa), std::move(sb), out, &why) != cgal::Status::Ok) {
        std::fprintf(stderr, "Warning: solid intersection failed (%s); the body stays uncut\n", why.c_str());
        std::fflush(stderr);
        return result;
    }
    result.ok = true;
    meshOfSoup(out, *result.mesh);
    return result;
}

MeshIntersection subtractMeshesInTurn(MoveableMesh& a, std::vector<MoveableMesh>& tools, std::vector<bool>& cut)
{
    MeshIntersection result;
    result.mesh = std::make_shared<MoveableMesh>();
    std::vector<cgal::Soup> soups;
    soups.reserve(tools.size());
    for (MoveableMesh& tool : tools) soups.push_back(toSurfaceMeshSoup(tool));
    cgal::Soup out;
    std::string why;
    cgal::Soup solid = toSurfaceMeshSoup(a);
    cgal::Status status = cgal::subtractSoupsInTurn(solid, soups, out, cut, &why);
    if (status == cgal::Status::Failed) {
        // The kernel threw: each tool on its own from the last good soup, so that only the
        // tools that make it throw stay uncut.
        status = cgal::Status::Ok;
        for (size_t i = 0; i < soups.size(); ++i) {
            cgal::Soup next;
            // The result goes to `next`, so a failed tool leaves `solid` as it was. With tools 0,
            // 1, 2 and only 1 failing, 2 is cut from A minus 0, and entries 0 and 2 are set.
            if (cgal::subtractSoups(solid, soups[i], next, &why) == cgal::Status::Ok) {
                solid = std::move(next);
                cut[i] = true;
            }
        }
        out = std::move(solid);
    }
    // The fallback resets the status to Ok, so only the cut flags tell whether it achieved
    // anything.
    const bool any = std::find(cut.begin(), cut.end(), true) != cut.end();
    if (status != cgal::Status::Ok || !any) {
        std::fprintf(stderr, "Warning: solid difference failed (%s); the body stays uncut\n", why.c_str());
        std::fflush(stderr);
        return result;
    }
    if (!why.empty()) {
        std::fprintf(stderr, "Warning: a solid difference failed (%s); that part stays uncut\n", why.c_str());
        std::fflush(stderr);
    }
    result.ok = true;
    meshOfSoup(out, *result.mesh);
    return result;
}

}  // namespace zel
