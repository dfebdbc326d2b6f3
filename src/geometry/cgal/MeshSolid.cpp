#include "geometry/cgal/MeshSolid.h"

#include <cmath>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/internal/Side_of_triangle_mesh/Point_inside_vertical_ray_cast.h>
#include <CGAL/Surface_mesh.h>

#include <exception>
#include <memory>

namespace zel::cgal {

namespace PMP = CGAL::Polygon_mesh_processing;

namespace {

using MeshKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using MeshPoint = MeshKernel::Point_3;
using MeshTriangle = MeshKernel::Triangle_3;
// The side query casts its rays through an AABB tree over the triangles themselves: no
// halfedge structure is needed to count crossings.
using Primitive = CGAL::AABB_triangle_primitive<MeshKernel, std::vector<MeshTriangle>::const_iterator>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<MeshKernel, Primitive>>;
// The vertical ray cast (random rays where it grazes an edge) of the side-of-mesh query.
using SideQuery = CGAL::internal::Point_inside_vertical_ray_cast<MeshKernel, Tree>;
using Mesh = CGAL::Surface_mesh<MeshPoint>;

}  // namespace

struct SolidQuery {
    std::vector<MeshTriangle> triangles;
    std::unique_ptr<Tree> tree;
    CGAL::Bbox_3 box;
};

namespace {

bool finitePoint(const Point3D& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

}  // namespace

SolidQuery* createSolidQuery(const std::vector<Point3D>& corners)
{
    auto* query = new SolidQuery;
    query->triangles.reserve(corners.size() / 3);
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        const Point3D& a = corners[i];
        const Point3D& b = corners[i + 1];
        const Point3D& c = corners[i + 2];
        // A corner that is no finite number (a damaged file) cannot be placed: the triangle is
        // left out rather than handed to the exact predicates, which refuse it.
        if (!finitePoint(a) || !finitePoint(b) || !finitePoint(c))
            continue;
        // Nor does a triangle without area (collinear corners) take part: the ray cast refuses it,
        // and it bounds nothing.
        const MeshTriangle triangle(MeshPoint(a[0], a[1], a[2]), MeshPoint(b[0], b[1], b[2]), MeshPoint(c[0], c[1], c[2]));
        if (triangle.is_degenerate())
            continue;
        query->triangles.push_back(triangle);
    }
    query->tree = std::make_unique<Tree>(query->triangles.cbegin(), query->triangles.cend());
    if (!query->triangles.empty()) {
        query->tree->build();
        query->box = query->tree->bbox();
    }
    return query;
}

void destroySolidQuery(SolidQuery* query)
{
    if (!query) return;
    query->tree.reset();
    query->triangles.clear();
    delete query;
}

int classifyPoint(const SolidQuery& query, const Point3D& p)
{
    if (!query.tree || query.triangles.empty() || !finitePoint(p)) return -1;
    const CGAL::Bbox_3& box = query.box;
    if (p[0] < box.xmin() || p[0] > box.xmax() || p[1] < box.ymin() || p[1] > box.ymax() || p[2] < box.zmin() ||
        p[2] > box.zmax())
        return -1;
    const CGAL::Bounded_side side = SideQuery()(MeshPoint(p[0], p[1], p[2]), *query.tree);
    if (side == CGAL::ON_BOUNDED_SIDE) return 1;
    if (side == CGAL::ON_BOUNDARY) return 0;
    return -1;
}

namespace {

void repairSoup(Soup& soup)
{
    std::vector<MeshPoint> points;
    points.reserve(soup.points.size());
    for (const Point3D& p : soup.points) points.emplace_back(p[0], p[1], p[2]);
    PMP::repair_polygon_soup(points, soup.polygons);
    soup.points.clear();
    for (const MeshPoint& p : points) soup.points.push_back({p.x(), p.y(), p.z()});
}

}  // namespace

void repairSoupIfNeeded(Soup& soup)
{
    if (!PMP::is_polygon_soup_a_polygon_mesh(soup.polygons)) repairSoup(soup);
}

namespace {

bool soupToMesh(const Soup& given, Mesh& mesh, std::string* why, const char* name)
{
    // A soup that is a polygon mesh is taken as it is; only a repaired copy is checked again.
    const Soup* chosen = &given;
    Soup repaired;
    if (!PMP::is_polygon_soup_a_polygon_mesh(given.polygons)) {
        repaired = given;
        repairSoup(repaired);
        if (!PMP::is_polygon_soup_a_polygon_mesh(repaired.polygons)) {
            if (why) *why = std::string(name) + " is not a polygon mesh after repair";
            return false;
        }
        chosen = &repaired;
    }
    const Soup& soup = *chosen;
    std::vector<MeshPoint> points;
    points.reserve(soup.points.size());
    for (const Point3D& p : soup.points) points.emplace_back(p[0], p[1], p[2]);
    PMP::polygon_soup_to_polygon_mesh(points, soup.polygons, mesh);
    if (!CGAL::is_closed(mesh)) {
        if (why) *why = std::string(name) + " is not closed";
        return false;
    }
    if (!CGAL::is_triangle_mesh(mesh)) {
        if (why) *why = std::string(name) + " is not a triangle mesh";
        return false;
    }
    return true;
}

}  // namespace

namespace {

enum class Boolean { Intersection, Difference };

// A soup made a closed triangle mesh that bounds a volume.
Status solidOfSoup(const Soup& soup, Mesh& mesh, std::string* why, const char* name)
{
    if (!soupToMesh(soup, mesh, why, name)) return Status::InvalidInput;
    if (!PMP::does_bound_a_volume(mesh)) {
        if (why) *why = "a solid does not bound a volume";
        return Status::InvalidInput;
    }
    return Status::Ok;
}

void meshToSoup(const Mesh& mesh, Soup& out)
{
    out.points.clear();
    out.polygons.clear();
    out.points.reserve(mesh.number_of_vertices());
    out.polygons.reserve(mesh.number_of_faces());
    std::vector<size_t> index(mesh.number_of_vertices() + mesh.number_of_removed_vertices(), 0);
    for (Mesh::Vertex_index v : mesh.vertices()) {
        index[size_t(v)] = out.points.size();
        const MeshPoint& p = mesh.point(v);
        out.points.push_back({p.x(), p.y(), p.z()});
    }
    for (Mesh::Face_index f : mesh.faces()) {
        std::vector<size_t> face;
        face.reserve(3);
        for (Mesh::Vertex_index v : CGAL::vertices_around_face(mesh.halfedge(f), mesh))
            face.push_back(index[size_t(v)]);
        out.polygons.push_back(std::move(face));
    }
}

Status corefineSoups(Soup a, Soup b, Soup& out, std::string* why, Boolean op)
{
    try {
        Mesh ma, mb, result;
        if (solidOfSoup(a, ma, why, "first solid") != Status::Ok ||
            solidOfSoup(b, mb, why, "second solid") != Status::Ok)
            return Status::InvalidInput;
        const bool done = op == Boolean::Intersection ? PMP::corefine_and_compute_intersection(ma, mb, result)
                                                      : PMP::corefine_and_compute_difference(ma, mb, result);
        if (!done) {
            if (why) *why = "corefinement failed";
            return Status::Failed;
        }
        meshToSoup(result, out);
    } catch (const std::exception& e) {
        if (why) *why = e.what();
        return Status::Failed;
    }
    return Status::Ok;
}

}  // namespace

Status intersectSoups(Soup a, Soup b, Soup& out, std::string* why)
{
    return corefineSoups(std::move(a), std::move(b), out, why, Boolean::Intersection);
}

Status subtractSoups(Soup a, Soup b, Soup& out, std::string* why)
{
    return corefineSoups(std::move(a), std::move(b), out, why, Boolean::Difference);
}

Status subtractSoupsInTurn(const Soup& a, const std::vector<Soup>& tools, Soup& out, std::vector<bool>& cut,
                           std::string* why)
{
    cut.assign(tools.size(), false);
    try {
        Mesh solid;
        if (const Status s = solidOfSoup(a, solid, why, "first solid"); s != Status::Ok) return s;
        // The solid stays a surface mesh between the cuts; a failed cut may have refined it
        // along the tool (the same surface), never changed its shape.
        for (size_t i = 0; i < tools.size(); ++i) {
            Mesh tool, result;
            if (solidOfSoup(tools[i], tool, why, "second solid") != Status::Ok) continue;
            if (!PMP::corefine_and_compute_difference(solid, tool, result)) {
                if (why) *why = "corefinement failed";
                continue;
            }
            solid = std::move(result);
            cut[i] = true;
        }
        meshToSoup(solid, out);
    } catch (const std::exception& e) {
        if (why) *why = e.what();
        cut.assign(tools.size(), false);
        return Status::Failed;
    }
    return Status::Ok;
}

}  // namespace zel::cgal
