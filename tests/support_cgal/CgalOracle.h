// CGAL as a referee for the oracle tests (tests/*/cgal), behind plain functions and classes:
// the surface meshes, measures, AABB trees and exact distances are compiled once here, in
// kvta_test_cgal, rather than instantiated again by every test unit that checks against them.
// Points are doubles, as the tests hand them to CGAL (floats of the model widened exactly).
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <vector>

namespace cgaloracle {

using Point = std::array<double, 3>;
using Face = std::vector<size_t>;
using Triangle = std::array<Point, 3>;

// CGAL::Polygon_mesh_processing on polygon soups (faces index points).
bool isPolygonSoupAPolygonMesh(const std::vector<Face>& faces);
// Orients the soup's faces consistently, duplicating points where needed; false when the soup
// cannot form a manifold surface.
bool orientPolygonSoup(std::vector<Point>& points, std::vector<Face>& faces);
// Merges duplicate points, drops degenerate and duplicate faces and unused points.
void repairPolygonSoup(std::vector<Point>& points, std::vector<Face>& faces);

// A CGAL surface mesh over the inexact-constructions kernel (Surface_mesh<Epick::Point_3>).
class SurfaceMesh {
public:
    SurfaceMesh();
    // polygon_soup_to_polygon_mesh of the soup.
    SurfaceMesh(const std::vector<Point>& points, const std::vector<Face>& faces);
    ~SurfaceMesh();
    SurfaceMesh(SurfaceMesh&&) noexcept;
    SurfaceMesh& operator=(SurfaceMesh&&) noexcept;

    bool isEmpty() const;
    bool isValid() const;            // CGAL::is_valid_polygon_mesh
    bool isClosed() const;           // CGAL::is_closed
    bool isOutwardOriented() const;  // PMP::is_outward_oriented
    double volume() const;           // PMP::volume
    bool doesSelfIntersect() const;  // PMP::does_self_intersect
    size_t numberOfVertices() const;
    size_t numberOfFaces() const;

    struct Impl;
    const Impl& impl() const { return *impl_; }
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// PMP::corefine_and_compute_intersection: corefines a and b in place and makes out their
// intersection; false when CGAL reports that it could not be computed.
bool corefineAndComputeIntersection(SurfaceMesh& a, SurfaceMesh& b, SurfaceMesh& out);

// Where a point lies against a closed surface mesh (CGAL::Bounded_side).
enum class Side { Bounded, Boundary, Unbounded };

// Side_of_triangle_mesh and an AABB tree over the faces with distance queries accelerated, for a
// closed mesh that outlives this.
class SolidQueries {
public:
    explicit SolidQueries(const SurfaceMesh& mesh);
    ~SolidQueries();
    SolidQueries(const SolidQueries&) = delete;
    SolidQueries& operator=(const SolidQueries&) = delete;

    Side side(const Point& p) const;
    double squaredDistance(const Point& p) const;  // to the nearest face

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// An AABB tree over loose triangles (AABB_triangle_primitive).
class TriangleTree {
public:
    explicit TriangleTree(std::vector<Triangle> triangles);
    ~TriangleTree();
    TriangleTree(const TriangleTree&) = delete;
    TriangleTree& operator=(const TriangleTree&) = delete;

    // Whether the ray from origin along direction meets a triangle (do_intersect).
    bool rayHits(const Point& origin, const Point& direction) const;
    // The distance from a to each point where the segment a-e crosses a triangle (the crossings
    // that are points; segments lying in a triangle are left out), in the tree's order.
    std::vector<double> segmentCrossingDistances(const Point& a, const Point& e) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The length of the segment a-e, sqrt(Segment_3::squared_length()).
double segmentLength(const Point& a, const Point& e);

// A segment for exact distances; coordinates held as given.
struct Segment {
    Point source, target;
};
// sqrt of the exact squared distance of two segments (exact-constructions kernel), rounded once
// to a double.
double exactSegmentDistance(const Segment& a, const Segment& b);
// The exact squared distance of two segments rounded to a double.
double exactSquaredSegmentDistance(const Segment& a, const Segment& b);
// "x y z x y z", as CGAL writes a Segment_3.
std::ostream& operator<<(std::ostream& out, const Segment& s);

}  // namespace cgaloracle
