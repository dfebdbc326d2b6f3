// The point-in-solid query decides most points by the vertical ray over its own grid; every
// answer must be the one CGAL's side-of-mesh query on the AABB tree gives (classifyPointByTree).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "geometry/cgal/MeshSolid.h"

using namespace zel;
using cgal::Point3D;

namespace {

struct QueryOwner {
    cgal::SolidQuery* query;
    explicit QueryOwner(const std::vector<Point3D>& corners) : query(cgal::createSolidQuery(corners)) {}
    ~QueryOwner() { cgal::destroySolidQuery(query); }
    QueryOwner(const QueryOwner&) = delete;
    QueryOwner& operator=(const QueryOwner&) = delete;
};

void addQuad(std::vector<Point3D>& c, const Point3D& a, const Point3D& b, const Point3D& d, const Point3D& e)
{
    c.insert(c.end(), {a, b, d, a, d, e});
}

// The boundary of a set of unit cubes on an integer grid, each face two triangles (in a random
// turn: the query does not care which way a triangle faces).
std::vector<Point3D> voxelSolid(std::mt19937& rng, int n, double scale)
{
    std::vector<std::array<int, 3>> cells;
    std::uniform_int_distribution<int> coord(0, 3);
    const int count = std::uniform_int_distribution<int>(1, n)(rng);
    for (int k = 0; k < count; ++k)
        cells.push_back({coord(rng), coord(rng), coord(rng)});
    auto filled = [&](int x, int y, int z) {
        for (const auto& c : cells)
            if (c[0] == x && c[1] == y && c[2] == z)
                return true;
        return false;
    };
    std::vector<Point3D> corners;
    std::bernoulli_distribution flip(0.5);
    for (int x = -1; x <= 4; ++x)
        for (int y = -1; y <= 4; ++y)
            for (int z = -1; z <= 4; ++z) {
                if (!filled(x, y, z))
                    continue;
                for (int axis = 0; axis < 3; ++axis)
                    for (int side : {0, 1}) {
                        std::array<int, 3> o{x, y, z};
                        o[size_t(axis)] += side ? 1 : -1;
                        if (filled(o[0], o[1], o[2]))
                            continue;
                        std::array<double, 3> base{double(x), double(y), double(z)};
                        base[size_t(axis)] += side;
                        const size_t u = size_t((axis + 1) % 3), v = size_t((axis + 2) % 3);
                        Point3D p0{base[0], base[1], base[2]}, p1 = p0, p2 = p0, p3 = p0;
                        p1[u] += 1;
                        p2[u] += 1;
                        p2[v] += 1;
                        p3[v] += 1;
                        for (Point3D* p : {&p0, &p1, &p2, &p3})
                            for (double& w : *p)
                                w *= scale;
                        if (flip(rng))
                            addQuad(corners, p0, p1, p2, p3);
                        else
                            addQuad(corners, p1, p2, p3, p0);
                    }
            }
    return corners;
}

// Random triangles on a coarse lattice (many shared corners, edges and planes) with a few
// collinear ones, duplicates and corners that are no number.
std::vector<Point3D> latticeTriangles(std::mt19937& rng)
{
    std::uniform_int_distribution<int> coord(-2, 2);
    std::uniform_int_distribution<int> count(0, 40);
    std::vector<Point3D> corners;
    const int n = count(rng);
    for (int k = 0; k < n; ++k) {
        const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
        if (kind == 0 && !corners.empty()) {
            const size_t t = std::uniform_int_distribution<size_t>(0, corners.size() / 3 - 1)(rng) * 3;
            corners.insert(corners.end(), {corners[t], corners[t + 1], corners[t + 2]});
            continue;
        }
        Point3D a{double(coord(rng)), double(coord(rng)), double(coord(rng))};
        Point3D b{double(coord(rng)), double(coord(rng)), double(coord(rng))};
        Point3D c{double(coord(rng)), double(coord(rng)), double(coord(rng))};
        if (kind == 1)
            c = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        if (kind == 2)
            c[1] = std::numeric_limits<double>::quiet_NaN();
        if (kind == 3)
            for (Point3D* p : {&a, &b, &c})
                (*p)[2] = a[2];
        corners.insert(corners.end(), {a, b, c});
    }
    return corners;
}

// A swept solid as the flights make theirs: a profile with steps, swept along z.
std::vector<Point3D> sweptSolid(std::mt19937& rng)
{
    SingleLine line;
    const int steps = std::uniform_int_distribution<int>(1, 6)(rng);
    std::uniform_real_distribution<float> size(0.1f, 0.4f);
    float x = 0, y = 0;
    line.addPoint({0, -0.2f, 0});
    line.addPoint({float(steps) * 0.3f, -0.2f, 0});
    for (int k = 0; k < steps; ++k) {
        line.addPoint({x, y, 0});
        y += size(rng);
        line.addPoint({x, y, 0});
        x += 0.3f;
    }
    std::reverse(line.vertices.begin() + 2, line.vertices.end());
    line.closed = true;
    MultiLine section, path;
    section.addLine(line);
    path.addPoint({0, 0, 0});
    path.addPoint({0, 0, std::uniform_real_distribution<float>(0.5f, 2.0f)(rng)});
    std::unique_ptr<MoveableMesh> mesh = buildSweptMesh({{0, &section}}, path, 3, true, 12);
    std::vector<Point3D> corners;
    const auto& t = *mesh->triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3)
        for (size_t j = 0; j < 3; ++j) {
            const VORN::Vector3& p = (*mesh->positions)[size_t(t[k + j])];
            corners.push_back({double(p.x), double(p.y), double(p.z)});
        }
    return corners;
}

// Points that meet the triangles in every way: their corners, edge midpoints and centroids,
// those moved a little off and along the axes, lattice points, and points outside.
std::vector<Point3D> probes(std::mt19937& rng, const std::vector<Point3D>& corners, double scale)
{
    std::vector<Point3D> out;
    std::uniform_int_distribution<int> lattice(-3, 9);
    std::uniform_real_distribution<double> off(-0.01, 0.01);
    for (int k = 0; k < 40; ++k)
        out.push_back({lattice(rng) * scale / 2, lattice(rng) * scale / 2, lattice(rng) * scale / 2});
    for (size_t t = 0; t + 2 < corners.size() && out.size() < 400; t += 3) {
        const Point3D& a = corners[t];
        const Point3D& b = corners[t + 1];
        const Point3D& c = corners[t + 2];
        const Point3D centre{(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
        const Point3D middle{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        for (const Point3D& p : {a, centre, middle}) {
            out.push_back(p);
            Point3D q = p;
            q[size_t(rng() % 3)] += off(rng);
            out.push_back(q);
            out.push_back({p[0] + off(rng), p[1] + off(rng), p[2] + off(rng)});
        }
    }
    out.push_back({std::numeric_limits<double>::quiet_NaN(), 0, 0});
    out.push_back({1e300, 0, 0});
    return out;
}

void expectSameAnswers(const std::vector<Point3D>& corners, const std::vector<Point3D>& points, int round)
{
    // One query asked first by the grid (the tree made on the first point it leaves), one asked
    // first through the tree.
    QueryOwner gridFirst(corners), treeFirst(corners);
    for (size_t k = 0; k < points.size(); ++k) {
        const Point3D& p = points[k];
        const int expected = cgal::classifyPointByTree(*treeFirst.query, p);
        ASSERT_EQ(cgal::classifyPoint(*gridFirst.query, p), expected) << "round " << round << " point " << k << " ("
                                                                      << p[0] << ", " << p[1] << ", " << p[2] << ")";
        ASSERT_EQ(cgal::classifyPoint(*treeFirst.query, p), expected) << "round " << round << " point " << k;
        ASSERT_EQ(cgal::classifyPointByTree(*gridFirst.query, p), expected) << "round " << round << " point " << k;
    }
}

}  // namespace

TEST(SolidQuery, VoxelSolidsAnswerAsTheTreeQuery)
{
    std::mt19937 rng(4711);
    for (int round = 0; round < 150; ++round) {
        const double scale = round % 3 == 0 ? 1.0 : round % 3 == 1 ? 0.1 : 0.37;
        const std::vector<Point3D> corners = voxelSolid(rng, 1 + round % 12, scale);
        expectSameAnswers(corners, probes(rng, corners, scale), round);
    }
}

TEST(SolidQuery, LatticeTrianglesAnswerAsTheTreeQuery)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        const std::vector<Point3D> corners = latticeTriangles(rng);
        expectSameAnswers(corners, probes(rng, corners, 1.0), round);
    }
}

TEST(SolidQuery, SweptSolidsAnswerAsTheTreeQuery)
{
    std::mt19937 rng(2027);
    for (int round = 0; round < 100; ++round) {
        const std::vector<Point3D> corners = sweptSolid(rng);
        expectSameAnswers(corners, probes(rng, corners, 0.3), round);
    }
}

TEST(SolidQuery, EmptyOneAndFlatSoups)
{
    const std::vector<Point3D> nothing;
    const std::vector<Point3D> one{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<Point3D> line{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const std::vector<Point3D> wall{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    std::mt19937 rng(5);
    int round = 0;
    for (const auto* corners : {&nothing, &one, &line, &wall}) {
        std::vector<Point3D> points = probes(rng, *corners, 1.0);
        points.push_back({0.25, 0.25, 0});
        points.push_back({0.25, 0.25, 1});
        points.push_back({0.5, 0, 0.5});
        expectSameAnswers(*corners, points, round++);
    }
    QueryOwner empty(nothing);
    EXPECT_EQ(cgal::classifyPoint(*empty.query, {0, 0, 0}), -1);
}

TEST(SolidQuery, ThreadsShareOneQuery)
{
    std::mt19937 rng(31);
    const std::vector<Point3D> corners = voxelSolid(rng, 12, 1.0);
    const std::vector<Point3D> points = probes(rng, corners, 1.0);
    QueryOwner reference(corners);
    std::vector<int> expected;
    for (const Point3D& p : points)
        expected.push_back(cgal::classifyPointByTree(*reference.query, p));
    // The points on edges and faces make every thread want the tree at once.
    QueryOwner shared(corners);
    std::vector<std::vector<int>> answers(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < answers.size(); ++t)
        threads.emplace_back([&, t] {
            for (const Point3D& p : points)
                answers[t].push_back(cgal::classifyPoint(*shared.query, p));
        });
    for (std::thread& t : threads)
        t.join();
    for (const std::vector<int>& a : answers)
        EXPECT_EQ(a, expected);
}

TEST(SolidQuery, RaysPerPointAreBounded)
{
    // A box so far along x that a unit step does not move a point there: every ray from a point
    // in its x-faces' plane runs in that plane, in a face or along its edges, and decides nothing.
    const double x0 = 1.2089845469759826e20, x1 = 1.2089846349369128e20;
    std::vector<Point3D> far;
    const Point3D a{x0, 0, 0}, b{x1, 0, 0}, c{x1, -0.18, 0}, d{x0, -0.18, 0};
    const Point3D e{x0, 0, 0.705}, f{x1, 0, 0.705}, g{x1, -0.18, 0.705}, h{x0, -0.18, 0.705};
    addQuad(far, a, b, c, d);
    addQuad(far, e, f, g, h);
    addQuad(far, a, d, h, e);
    addQuad(far, b, c, g, f);
    addQuad(far, a, b, f, e);
    addQuad(far, d, c, g, h);
    QueryOwner farBox(far);
    int rays = 0;
    EXPECT_EQ(cgal::classifyPointByTree(*farBox.query, {x0, -0.12, 0.703}, &rays), -1);
    EXPECT_EQ(rays, cgal::kSolidQueryRays);
    EXPECT_EQ(cgal::classifyPoint(*farBox.query, {x0, -0.058, 0.235}), -1);

    // A sound box whose faces' diagonals lie under its centre: the vertical ray meets an edge and
    // a random ray decides, long before the bound.
    std::vector<Point3D> box;
    const Point3D p{0, 0, 0}, q{1, 0, 0}, r{1, 1, 0}, s{0, 1, 0};
    const Point3D t{0, 0, 1}, u{1, 0, 1}, v{1, 1, 1}, w{0, 1, 1};
    addQuad(box, p, q, r, s);
    addQuad(box, t, u, v, w);
    addQuad(box, p, s, w, t);
    addQuad(box, q, r, v, u);
    addQuad(box, p, q, u, t);
    addQuad(box, s, r, v, w);
    QueryOwner sound(box);
    struct Case {
        Point3D point;
        int side;
        bool random;
    };
    const Case cases[] = {{{0.5, 0.5, 0.5}, 1, true}, {{0.25, 0.5, 0.5}, 1, false}, {{0.5, 0.5, 1}, 0, true},
                          {{0.25, 0.5, 1}, 0, false}, {{1.5, 0.5, 0.5}, -1, false}};
    for (const Case& k : cases) {
        EXPECT_EQ(cgal::classifyPointByTree(*sound.query, k.point, &rays), k.side) << k.point[0] << " " << k.point[2];
        EXPECT_EQ(rays > 1, k.random) << k.point[0] << " " << k.point[2];
        EXPECT_LT(rays, cgal::kSolidQueryRays);
        EXPECT_EQ(cgal::classifyPoint(*sound.query, k.point), k.side);
    }
}
