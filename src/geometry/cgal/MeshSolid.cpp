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
#include <CGAL/point_generators_3.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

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
using Mesh = CGAL::Surface_mesh<MeshPoint>;

}  // namespace

// The triangles, their box, and a grid over the box's x-y extent listing in each cell the
// triangles whose x-y box reaches it: a vertical ray meets only triangles listed in its cell.
// The AABB tree is built on the first query the grid cannot decide.
struct SolidQuery {
    std::vector<MeshTriangle> triangles;
    mutable std::unique_ptr<Tree> tree;
    mutable std::once_flag treeBuilt;
    CGAL::Bbox_3 box;
    size_t cellsX = 1, cellsY = 1;
    double scaleX = 0, scaleY = 0;
    std::vector<uint32_t> cellStart;  // cellsX * cellsY + 1 offsets into cellTriangles
    std::vector<uint32_t> cellTriangles;
    std::vector<CGAL::Bbox_3> boxes;  // each triangle's, as the ray cast takes it

    // The cell of x (y) along its axis; monotone in x, so that a box's cells hold every point's.
    size_t cellX(double x) const { return cellOf(x, box.xmin(), scaleX, cellsX); }
    size_t cellY(double y) const { return cellOf(y, box.ymin(), scaleY, cellsY); }
    static size_t cellOf(double v, double low, double scale, size_t cells)
    {
        const double t = (v - low) * scale;
        if (!(t > 0)) return 0;
        return t >= double(cells - 1) ? cells - 1 : size_t(t);
    }
    const Tree& builtTree() const
    {
        std::call_once(treeBuilt, [this] {
            tree = std::make_unique<Tree>(triangles.cbegin(), triangles.cend());
            tree->build();
        });
        return *tree;
    }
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
    const std::vector<MeshTriangle>& triangles = query->triangles;
    if (triangles.empty())
        return query;
    std::vector<CGAL::Bbox_3>& boxes = query->boxes;
    boxes.reserve(triangles.size());
    std::array<double, 6> all{triangles[0][0].x(), triangles[0][0].y(), triangles[0][0].z(),
                              triangles[0][0].x(), triangles[0][0].y(), triangles[0][0].z()};
    for (const MeshTriangle& t : triangles) {
        std::array<double, 6> b{t[0].x(), t[0].y(), t[0].z(), t[0].x(), t[0].y(), t[0].z()};
        for (int v = 1; v < 3; ++v)
            for (int a = 0; a < 3; ++a) {
                b[size_t(a)] = std::min(b[size_t(a)], t[v][a]);
                b[size_t(a) + 3] = std::max(b[size_t(a) + 3], t[v][a]);
            }
        for (size_t a = 0; a < 3; ++a) {
            all[a] = std::min(all[a], b[a]);
            all[a + 3] = std::max(all[a + 3], b[a + 3]);
        }
        boxes.emplace_back(b[0], b[1], b[2], b[3], b[4], b[5]);
    }
    query->box = CGAL::Bbox_3(all[0], all[1], all[2], all[3], all[4], all[5]);
    // About four triangles a cell where they are spread evenly.
    const CGAL::Bbox_3& box = query->box;
    const size_t side = std::clamp(size_t(std::sqrt(double(triangles.size()) / 4)), size_t(1), size_t(64));
    const double dx = box.xmax() - box.xmin(), dy = box.ymax() - box.ymin();
    if (dx > 0 && std::isfinite(dx) && std::isfinite(double(side) / dx)) {
        query->cellsX = side;
        query->scaleX = double(side) / dx;
    }
    if (dy > 0 && std::isfinite(dy) && std::isfinite(double(side) / dy)) {
        query->cellsY = side;
        query->scaleY = double(side) / dy;
    }
    const size_t nx = query->cellsX, cells = nx * query->cellsY;
    std::vector<uint32_t>& start = query->cellStart;
    start.assign(cells + 1, 0);
    for (const CGAL::Bbox_3& b : boxes)
        for (size_t y = query->cellY(b.ymin()), y1 = query->cellY(b.ymax()); y <= y1; ++y)
            for (size_t x = query->cellX(b.xmin()), x1 = query->cellX(b.xmax()); x <= x1; ++x)
                ++start[y * nx + x + 1];
    for (size_t c = 0; c < cells; ++c)
        start[c + 1] += start[c];
    query->cellTriangles.resize(start[cells]);
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t k = 0; k < boxes.size(); ++k) {
        const CGAL::Bbox_3& b = boxes[k];
        for (size_t y = query->cellY(b.ymin()), y1 = query->cellY(b.ymax()); y <= y1; ++y)
            for (size_t x = query->cellX(b.xmin()), x1 = query->cellX(b.xmax()); x <= x1; ++x)
                query->cellTriangles[fill[y * nx + x]++] = uint32_t(k);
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

namespace {

// One ray through the tree, counted as CGAL's side-of-mesh query counts it: 1 or -1 by the
// parity of the faces it crosses, 0 when it starts on a face, and nothing when it meets an edge
// or a vertex or runs in a face.
template <bool Vertical>
std::optional<int> castRay(const SolidQuery& query, const MeshKernel::Ray_3& ray)
{
    using Traits = Tree::AABB_traits;
    using Helper = CGAL::internal::Default_tree_helper<Tree>;
    using Traversal = CGAL::internal::Ray_3_Triangle_3_traversal_traits<Traits, MeshKernel, Helper,
                                                                         CGAL::Boolean_tag<Vertical>>;
    const Tree& tree = query.builtTree();
    std::pair<boost::logic::tribool, std::size_t> status(boost::logic::tribool(boost::logic::indeterminate), 0);
    Traversal traversal(status, tree.traits(), Helper());
    tree.traversal(ray, traversal);
    if (boost::logic::indeterminate(status.first)) return std::nullopt;
    if (!status.first) return 0;
    return (status.second & 1) == 1 ? 1 : -1;
}

// CGAL's side-of-mesh query on the AABB tree, with its rays bounded: the vertical ray, then rays
// toward random points of the unit sphere in the order CGAL draws them (its own seed), so that
// every point decided within the bound gets CGAL's answer. CGAL itself draws without end; a
// point whose every ray meets an edge or runs in a face (one so far from the origin that a unit
// step does not move it, or one among triangles that all pass through it) would never be
// decided. Such a point counts as outside.
int classifyOnTree(const SolidQuery& query, const MeshPoint& p, int* raysCast)
{
    const MeshKernel kernel;
    const auto makeRay = kernel.construct_ray_3_object();
    const auto makeVector = kernel.construct_vector_3_object();
    const CGAL::Bbox_3 box = query.builtTree().bbox();
    int rays = 1;
    std::optional<int> side =
        castRay<true>(query, makeRay(p, makeVector(0, 0, (2 * p.z() < box.zmax() + box.zmin() ? -1 : 1))));
    if (!side) {
        CGAL::Random random(kSolidQuerySeed);
        CGAL::Random_points_on_sphere_3<MeshPoint> onSphere(1., random);
        while (!side && rays < kSolidQueryRays) {
            ++rays;
            side = castRay<false>(query, makeRay(p, makeVector(CGAL::ORIGIN, *onSphere++)));
        }
    }
    if (raysCast) *raysCast = rays;
    return side ? *side : -1;
}

bool outsideBox(const SolidQuery& query, const Point3D& p)
{
    const CGAL::Bbox_3& box = query.box;
    return p[0] < box.xmin() || p[0] > box.xmax() || p[1] < box.ymin() || p[1] > box.ymax() || p[2] < box.zmin() ||
           p[2] > box.zmax();
}

}  // namespace

int classifyPointByTree(const SolidQuery& query, const Point3D& p, int* raysCast)
{
    if (raysCast) *raysCast = 0;
    if (query.triangles.empty() || !finitePoint(p) || outsideBox(query, p)) return -1;
    return classifyOnTree(query, MeshPoint(p[0], p[1], p[2]), raysCast);
}

int classifyPoint(const SolidQuery& query, const Point3D& p)
{
    if (query.triangles.empty() || !finitePoint(p) || outsideBox(query, p)) return -1;
    const MeshPoint point(p[0], p[1], p[2]);
    // The tree query's first ray, met with the triangles of the point's cell, each tested as the
    // tree's traversal tests it. A ray that crosses faces only decides by its count, whatever
    // the order; one that meets an edge, a vertex or the point on a face stops the traversal,
    // and what it then returns depends on the order: the tree query decides those.
    using Traits = Tree::AABB_traits;
    using Helper = CGAL::internal::Default_tree_helper<Tree>;
    using Vertical = CGAL::internal::Ray_3_Triangle_3_traversal_traits<Traits, MeshKernel, Helper, CGAL::Tag_true>;
    const CGAL::Bbox_3& box = query.box;
    const MeshKernel kernel;
    const MeshKernel::Ray_3 ray = kernel.construct_ray_3_object()(
        point, kernel.construct_vector_3_object()(0, 0, (2 * point.z() < box.zmax() + box.zmin() ? -1 : 1)));
    std::pair<boost::logic::tribool, std::size_t> status(boost::logic::tribool(boost::logic::indeterminate), 0);
    const Traits traits;
    Vertical vertical(status, traits, Helper());
    const size_t cell = query.cellY(p[1]) * query.cellsX + query.cellX(p[0]);
    // The traversal's own box test first (its intersection test starts with it): a triangle
    // whose box the ray misses changes nothing.
    const double sx = ray.source().x(), sy = ray.source().y(), sz = ray.source().z();
    const bool up = ray.point(1).z() > sz;
    for (uint32_t k = query.cellStart[cell], end = query.cellStart[cell + 1]; k < end && vertical.go_further(); ++k) {
        const uint32_t t = query.cellTriangles[k];
        const CGAL::Bbox_3& b = query.boxes[t];
        if ((up && sz > b.zmax()) || (!up && sz < b.zmin()) || sx > b.xmax() || sx < b.xmin() || sy > b.ymax() ||
            sy < b.ymin())
            continue;
        vertical.intersection(ray, Primitive(query.triangles.cbegin() + t));
    }
    if (!vertical.go_further()) return classifyOnTree(query, point, nullptr);
    return (status.second & 1) == 1 ? 1 : -1;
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
