/*
 * Answers geometry questions with CGAL behind types that hold plain coordinates, so the CGAL types
 * stay inside this file. Polygon soups are repaired or oriented as point and face lists, then
 * turned into a SurfaceMesh, which the boolean operation and SolidQueries work on. TriangleTree
 * needs no mesh and takes loose triangles. Most work uses exact predicates with double
 * constructions; the segment distances named exact use a kernel whose constructions are exact too.
 */
#include "CgalOracle.h"

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/squared_distance_3.h>

#include <cmath>
#include <iterator>
#include <ostream>

namespace cgaloracle {

namespace {

namespace PMP = CGAL::Polygon_mesh_processing;
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using ExactKernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<K::Point_3>;

std::vector<K::Point_3> toCgal(const std::vector<Point>& points)
{
    std::vector<K::Point_3> out;
    out.reserve(points.size());
    for (const Point& p : points)
        out.emplace_back(p[0], p[1], p[2]);
    return out;
}

std::vector<Point> fromCgal(const std::vector<K::Point_3>& points)
{
    std::vector<Point> out;
    out.reserve(points.size());
    for (const K::Point_3& p : points)
        out.push_back({p.x(), p.y(), p.z()});
    return out;
}

K::Point_3 point(const Point& p)
{
    return K::Point_3(p[0], p[1], p[2]);
}

ExactKernel::Segment_3 exactSegment(const Segment& s)
{
    return ExactKernel::Segment_3(ExactKernel::Point_3(s.source[0], s.source[1], s.source[2]),
                                  ExactKernel::Point_3(s.target[0], s.target[1], s.target[2]));
}

}  // namespace

// Looks only at the face indices, not at coordinates, so a soup that passes can still intersect
// itself.
bool isPolygonSoupAPolygonMesh(const std::vector<Face>& faces)
{
    return PMP::is_polygon_soup_a_polygon_mesh(faces);
}

// Faces are turned in place. Where the surface is not manifold CGAL duplicates points and returns
// false, and the faces then index the longer list, so the points have to be copied back with them.
bool orientPolygonSoup(std::vector<Point>& points, std::vector<Face>& faces)
{
    std::vector<K::Point_3> p = toCgal(points);
    const bool oriented = PMP::orient_polygon_soup(p, faces);
    points = fromCgal(p);
    return oriented;
}

// Merging equal points and dropping unused ones renumbers the face indices, so points and faces
// are valid only as the pair returned here.
void repairPolygonSoup(std::vector<Point>& points, std::vector<Face>& faces)
{
    std::vector<K::Point_3> p = toCgal(points);
    PMP::repair_polygon_soup(p, faces);
    points = fromCgal(p);
}

struct SurfaceMesh::Impl {
    Mesh mesh;
};

SurfaceMesh::SurfaceMesh() : impl_(std::make_unique<Impl>()) {}

// Delegating to the default constructor creates impl_ before the body fills it. The soup must
// already pass isPolygonSoupAPolygonMesh, which is CGAL's precondition for the conversion.
SurfaceMesh::SurfaceMesh(const std::vector<Point>& points, const std::vector<Face>& faces) : SurfaceMesh()
{
    PMP::polygon_soup_to_polygon_mesh(toCgal(points), faces, impl_->mesh);
}

SurfaceMesh::~SurfaceMesh() = default;
// A moved-from mesh has no Impl left, so it may only be destroyed or assigned to.
SurfaceMesh::SurfaceMesh(SurfaceMesh&&) noexcept = default;
SurfaceMesh& SurfaceMesh::operator=(SurfaceMesh&&) noexcept = default;

bool SurfaceMesh::isEmpty() const
{
    return impl_->mesh.is_empty();
}

bool SurfaceMesh::isValid() const
{
    return CGAL::is_valid_polygon_mesh(impl_->mesh);
}

bool SurfaceMesh::isClosed() const
{
    return CGAL::is_closed(impl_->mesh);
}

// Meaningful for a closed mesh only; check isClosed first.
bool SurfaceMesh::isOutwardOriented() const
{
    return PMP::is_outward_oriented(impl_->mesh);
}

// The volume is signed: a closed mesh whose faces point inward gives a negative value.
double SurfaceMesh::volume() const
{
    return CGAL::to_double(PMP::volume(impl_->mesh));
}

bool SurfaceMesh::doesSelfIntersect() const
{
    return PMP::does_self_intersect(impl_->mesh);
}

size_t SurfaceMesh::numberOfVertices() const
{
    return impl_->mesh.number_of_vertices();
}

size_t SurfaceMesh::numberOfFaces() const
{
    return impl_->mesh.number_of_faces();
}

// Both inputs are changed as well: CGAL splits their faces along the intersection curves. False
// means the result could not be built as a manifold mesh.
bool corefineAndComputeIntersection(SurfaceMesh& a, SurfaceMesh& b, SurfaceMesh& out)
{
    return PMP::corefine_and_compute_intersection(a.impl().mesh, b.impl().mesh, out.impl().mesh);
}

struct SolidQueries::Impl {
    using Primitive = CGAL::AABB_face_graph_triangle_primitive<Mesh>;
    using Tree = CGAL::AABB_tree<CGAL::AABB_traits<K, Primitive>>;

    // The tree and the side test refer to the mesh instead of copying it, so the SurfaceMesh must
    // outlive the queries and stay unchanged. Its faces must be triangles, and the side test needs
    // it closed.
    explicit Impl(const Mesh& m) : tree(faces(m).first, faces(m).second, m), side(m)
    {
        tree.accelerate_distance_queries();
    }

    Tree tree;
    CGAL::Side_of_triangle_mesh<Mesh, K> side;
};

SolidQueries::SolidQueries(const SurfaceMesh& mesh) : impl_(std::make_unique<Impl>(mesh.impl().mesh)) {}

SolidQueries::~SolidQueries() = default;

Side SolidQueries::side(const Point& p) const
{
    switch (impl_->side(point(p))) {
    case CGAL::ON_BOUNDED_SIDE:
        return Side::Bounded;
    case CGAL::ON_BOUNDARY:
        return Side::Boundary;
    default:
        return Side::Unbounded;
    }
}

// Measured to the surface, so a point inside the solid also gets a positive value; only side()
// tells inside from outside.
double SolidQueries::squaredDistance(const Point& p) const
{
    return impl_->tree.squared_distance(point(p));
}

struct TriangleTree::Impl {
    using Primitive = CGAL::AABB_triangle_primitive<K, std::vector<K::Triangle_3>::const_iterator>;
    using Tree = CGAL::AABB_tree<CGAL::AABB_traits<K, Primitive>>;

    // The tree's primitives are iterators into this vector, so it must not grow or be reassigned
    // once the tree is built. Declared before the tree, it is also destroyed after it.
    std::vector<K::Triangle_3> triangles;
    Tree tree;
};

TriangleTree::TriangleTree(std::vector<Triangle> triangles) : impl_(std::make_unique<Impl>())
{
    impl_->triangles.reserve(triangles.size());
    for (const Triangle& t : triangles)
        impl_->triangles.emplace_back(point(t[0]), point(t[1]), point(t[2]));
    impl_->tree.insert(impl_->triangles.cbegin(), impl_->triangles.cend());
    impl_->tree.build();
}

TriangleTree::~TriangleTree() = default;

// The ray includes its origin, so an origin lying on a triangle counts as a hit. The length of the
// direction does not matter.
bool TriangleTree::rayHits(const Point& origin, const Point& direction) const
{
    const K::Ray_3 ray(point(origin), K::Direction_3(direction[0], direction[1], direction[2]));
    return impl_->tree.do_intersect(ray);
}

// Distances are measured from a and come in the tree's order, not sorted. From (0,0,0) to
// (10,0,0), a triangle crossed at x = 4 gives 4. A crossing on an edge shared by two triangles is
// reported once for each.
std::vector<double> TriangleTree::segmentCrossingDistances(const Point& a, const Point& e) const
{
    std::vector<double> out;
    if (impl_->triangles.empty())
        return out;
    const K::Point_3 pa = point(a);
    const K::Segment_3 segment(pa, point(e));
    std::vector<Impl::Tree::Intersection_and_primitive_id<K::Segment_3>::Type> hits;
    impl_->tree.all_intersections(segment, std::back_inserter(hits));
    for (const auto& hit : hits)
        if (const K::Point_3* q = boost::get<K::Point_3>(&hit.first))
            out.push_back(std::sqrt(CGAL::squared_distance(pa, *q)));
    return out;
}

double segmentLength(const Point& a, const Point& e)
{
    return std::sqrt(K::Segment_3(point(a), point(e)).squared_length());
}

// The double coordinates are taken over exactly and rounding happens only in to_double. Segments
// (0,0,0)-(1,0,0) and (0,3,4)-(1,3,4) give 25, and exactSegmentDistance 5.
double exactSquaredSegmentDistance(const Segment& a, const Segment& b)
{
    return CGAL::to_double(CGAL::squared_distance(exactSegment(a), exactSegment(b)));
}

double exactSegmentDistance(const Segment& a, const Segment& b)
{
    return std::sqrt(exactSquaredSegmentDistance(a, b));
}

// Digits follow the stream's precision: at the default of six, 0.1234567 prints as 0.123457, so
// raise it when the coordinates must be reproduced.
std::ostream& operator<<(std::ostream& out, const Segment& s)
{
    return out << s.source[0] << ' ' << s.source[1] << ' ' << s.source[2] << ' ' << s.target[0] << ' '
               << s.target[1] << ' ' << s.target[2];
}

}  // namespace cgaloracle
