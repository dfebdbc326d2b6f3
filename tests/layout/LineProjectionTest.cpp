// Polylines, line sets, mesh outlines and mesh cuts projected into a drawing view, and the
// hidden-edge removal under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/HiddenLineMesh.h"
#include "layout/LineProjection.h"
#include "layout/MeshEdgeHiding.h"
#include "layout/ViewMatrices.h"
#include "ProjectionFixtures.h"

using namespace zel;
using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

struct Seg {
    Vector2 a, b;
};

// Segments with their ends ordered (smaller x, then smaller y, first), sorted, for comparison.
std::vector<Seg> canonical(const Segment2DList& list)
{
    std::vector<Seg> out;
    for (size_t i = 0; i + 1 < list.size(); i += 2) {
        Seg s{list[i], list[i + 1]};
        if (s.b.x < s.a.x - 1e-6f || (std::abs(s.b.x - s.a.x) <= 1e-6f && s.b.y < s.a.y))
            std::swap(s.a, s.b);
        out.push_back(s);
    }
    std::sort(out.begin(), out.end(), [](const Seg& x, const Seg& y) {
        if (std::abs(x.a.x - y.a.x) > 1e-6f)
            return x.a.x < y.a.x;
        if (std::abs(x.a.y - y.a.y) > 1e-6f)
            return x.a.y < y.a.y;
        if (std::abs(x.b.x - y.b.x) > 1e-6f)
            return x.b.x < y.b.x;
        return x.b.y < y.b.y;
    });
    return out;
}

void expectSegments(const Segment2DList& list, std::vector<Seg> expected, float tolerance = 1e-5f)
{
    const std::vector<Seg> got = canonical(list);
    Segment2DList flat;
    for (const Seg& s : expected) {
        flat.push_back(s.a);
        flat.push_back(s.b);
    }
    expected = canonical(flat);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].a.x, expected[i].a.x, tolerance) << i;
        EXPECT_NEAR(got[i].a.y, expected[i].a.y, tolerance) << i;
        EXPECT_NEAR(got[i].b.x, expected[i].b.x, tolerance) << i;
        EXPECT_NEAR(got[i].b.y, expected[i].b.y, tolerance) << i;
    }
}

MultiLine polyline(std::initializer_list<Vector3> points, bool closed = false)
{
    MultiLine m;
    SingleLine line;
    for (const Vector3& p : points)
        line.addPoint(p);
    line.closed = closed;
    m.lines.push_back(line);
    return m;
}

}  // namespace

TEST(LineProjection, PolylinesBecomeMergedChords)
{
    HiddenLineMesh none;
    const Matrix4 view = Matrix4::IDENTITY;
    expectSegments(*projectMultiLine(none, polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true), view, false),
                   {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}});
    expectSegments(*projectMultiLine(none, polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), view, false),
                   {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}});
    EXPECT_TRUE(projectMultiLine(none, polyline({{0, 0, 0}}), view, false)->empty());
    // Touching collinear pieces join; a piece shorter than 0.0002 goes.
    expectSegments(*projectMultiLine(none, polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), view, false), {{{0, 0}, {2, 0}}});
    EXPECT_TRUE(projectMultiLine(none, polyline({{0, 0, 0}, {0.0001f, 0, 0}}), view, false)->empty());
    // A quarter arc is drawn as its chord.
    MultiLine arc;
    SingleLine quarter;
    quarter.addPoint({1, 0, 0});
    quarter.addPoint({0, 1, 0}, 1.0f);
    arc.lines.push_back(quarter);
    expectSegments(*projectMultiLine(none, arc, view, false), {{{1, 0}, {0, 1}}});
    // The view matrix maps first: a view turned a quarter about y sees x as depth.
    Matrix4 turned;
    turned.makeTransform(Vector3::ZERO, Vector3(1, 1, 1), VORN::Quaternion(VORN::Radian(1.5707963f), Vector3::UNIT_Y));
    expectSegments(*projectMultiLine(none, polyline({{0, 0, 0}, {0, 0, 1}}), turned, false), {{{0, 0}, {1, 0}}});
}

TEST(LineProjection, ClipKeepsThePartBehindTheViewPlane)
{
    HiddenLineMesh none;
    const Matrix4 view = Matrix4::IDENTITY;
    struct Case {
        Vector3 a, b;
        std::vector<Seg> expected;
    };
    for (const Case& c : {Case{{0, 0, -1}, {2, 0, 1}, {{{0, 0}, {1, 0}}}}, Case{{0, 0, 0.5f}, {2, 0, 2}, {}},
                          Case{{0, 0, 0}, {2, 0, 0}, {{{0, 0}, {2, 0}}}}, Case{{0, 1, -2}, {0, 3, -1}, {{{0, 1}, {0, 3}}}}}) {
        expectSegments(*projectMultiLine(none, polyline({c.a, c.b}), view, true), c.expected);
        // Without clip nothing is cut.
        expectSegments(*projectMultiLine(none, polyline({c.a, c.b}), view, false), {{c.a.xy(), c.b.xy()}});
    }
}

TEST(LineProjection, LineSetsInABox)
{
    HiddenLineMesh none;
    Vector3Array points;
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 2, 0), Vector3(1.01f, 2, 0)})
        points.push_back(p);
    IndexArray pairs;
    for (int32_t i : {0, 1, 2, 3})
        pairs.push_back(i);
    const Matrix4 view = Matrix4::IDENTITY;
    expectSegments(*projectMultiLineInBox(none, points, pairs, view, false, std::nullopt, std::nullopt),
                   {{{0, 0}, {1, 0}}, {{0, 2}, {1.01f, 2}}});
    // The box [0,1]x[0,2]x[0,0] grows by 0.01: the point at x 1.01 lies on its boundary and its
    // segment goes.
    expectSegments(*projectMultiLineInBox(none, points, pairs, view, false, Vector3(0, 0, 0), Vector3(1, 2, 0)),
                   {{{0, 0}, {1, 0}}});
    EXPECT_TRUE(projectMultiLineInBox(none, points, pairs, view, false, Vector3(0, 0, 0), std::nullopt)->empty());
}

TEST(LineProjection, MeshCutByTheViewPlane)
{
    // A unit cube centred on the view plane, two faces parallel to it: its square cross-section.
    test::BoxMesh cube({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    const Matrix4 view = Matrix4::IDENTITY;
    expectSegments(*cutMeshWithPlane(cube.points, cube.triangles, view, std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt),
                   {{{-0.5f, -0.5f}, {0.5f, -0.5f}},
                    {{0.5f, -0.5f}, {0.5f, 0.5f}},
                    {{0.5f, 0.5f}, {-0.5f, 0.5f}},
                    {{-0.5f, 0.5f}, {-0.5f, -0.5f}}});
    // Rectangle A around the left edge only; B given alone serves as both.
    expectSegments(*cutMeshWithPlane(cube.points, cube.triangles, view, Vector3(-0.6f, -0.6f, 0), Vector3(-0.4f, 0.6f, 0),
                                     std::nullopt, std::nullopt),
                   {{{-0.5f, -0.5f}, {-0.5f, 0.5f}}});
    expectSegments(*cutMeshWithPlane(cube.points, cube.triangles, view, std::nullopt, std::nullopt,
                                     Vector3(-0.6f, 0.4f, 0), Vector3(0.6f, 0.6f, 0)),
                   {{{-0.5f, 0.5f}, {0.5f, 0.5f}}});
}

TEST(MeshEdgeHiding, UnitCubeSeenAlongAFaceNormal)
{
    test::BoxMesh cube({0, 0, -1}, {1, 1, 0});
    const Matrix4 view = Matrix4::IDENTITY;
    ViewPoints viewPoints;
    ViewPolygons viewPolygons;
    std::vector<MeshEdge> edges;
    buildVisibleMeshEdges(cube.points, cube.polygons, view, viewPoints, viewPolygons, edges);
    // Back face edges hidden, the four edges along the view axis seen end-on: only the front
    // square's edges are left (each collected by the front face and one side face).
    ASSERT_FALSE(edges.empty());
    for (const MeshEdge& e : edges) {
        EXPECT_EQ(viewPoints[size_t(e.first)].z, 0.0f);
        EXPECT_EQ(viewPoints[size_t(e.second)].z, 0.0f);
    }
    expectSegments(*projectMeshOutline(cube.points, cube.polygons, view, false),
                   {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}});
    // All of the cube lies behind the view plane: skipFarSide keeps the edges touching z = 0.
    EXPECT_EQ(canonical(*projectMeshOutline(cube.points, cube.polygons, view, true)).size(), 4u);
    EXPECT_EQ(projectMeshOutline(cube.points, {}, view, false), nullptr);
}

TEST(MeshEdgeHiding, EdgeBehindAPolygonIsSplitAtItsOutline)
{
    // A square at z 0 over [0,1]^2 and an edge at z -1 from x -1 to 2 at y 0.5.
    ViewPoints points;
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0), Vector3(-1, 0.5f, -1),
                      Vector3(2, 0.5f, -1)})
        points.push_back(p);
    ViewPolygons polygons(1);
    polygons[0].loops.push_back(VORN::FastArray<int>{0, 1, 2, 3});
    polygons[0].updateCentroidAndNormal(points);
    const std::vector<Vector3> cuts = splitEdgeBehindPolygon(points, polygons[0], {4, 5});
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_NEAR(cuts[0].x, 0, 1e-5f);
    EXPECT_NEAR(cuts[1].x, 1, 1e-5f);
    EXPECT_NEAR(cuts[0].z, -1, 1e-5f);
    std::vector<MeshEdge> edges{{4, 5}};
    removeHiddenEdges(points, edges, polygons, 0.0001f);
    Segment2DList list;
    for (const MeshEdge& e : edges) {
        list.push_back(points[size_t(e.first)].xy());
        list.push_back(points[size_t(e.second)].xy());
    }
    expectSegments(list, {{{-1, 0.5f}, {0, 0.5f}}, {{1, 0.5f}, {2, 0.5f}}});
    // The same edge in front of the square is not split and stays whole.
    points[4].z = points[5].z = 1;
    EXPECT_TRUE(splitEdgeBehindPolygon(points, polygons[0], {4, 5}).empty());
    // A point within the tolerance of the plane is not hidden; one clearly behind is.
    EXPECT_FALSE(isPointHiddenByPolygon({0.5f, 0.5f, -0.00005f}, points, polygons[0], 0.0001f));
    EXPECT_TRUE(isPointHiddenByPolygon({0.5f, 0.5f, -0.01f}, points, polygons[0], 0.0001f));
    EXPECT_FALSE(isPointHiddenByPolygon({1.5f, 0.5f, -0.01f}, points, polygons[0], 0.0001f));
}

TEST(MeshEdgeHiding, BoxedPassMatchesTheAllPairsPass)
{
    // Random boxes turned towards the viewer and random segments among them.
    std::mt19937 random(46);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int scene = 0; scene < 5; ++scene) {
        ViewPoints points;
        ViewPolygons polygons;
        for (int b = 0; b < 12; ++b) {
            const Vector3 lo(unit(random) * 4, unit(random) * 4, -unit(random) * 3);
            test::BoxMesh box(lo, lo + Vector3(0.2f + unit(random), 0.2f + unit(random), 0.2f + unit(random)));
            Matrix4 turn;
            turn.makeTransform(Vector3::ZERO, Vector3(1, 1, 1),
                               VORN::Quaternion(VORN::Radian(unit(random)), Vector3(unit(random), unit(random), 1).normalisedCopy()));
            const int base = int(points.size());
            for (const Vector3& p : box.points)
                points.push_back(turn * p);
            for (PolygonData polygon : box.polygons) {
                for (auto& loop : polygon.loops)
                    for (int& i : loop)
                        i += base;
                polygon.updateCentroidAndNormal(points);
                polygons.push_back(polygon);
            }
        }
        std::vector<MeshEdge> edges;
        for (int s = 0; s < 60; ++s) {
            edges.push_back({int32_t(points.size()), int32_t(points.size()) + 1});
            points.push_back(Vector3(unit(random) * 5, unit(random) * 5, -unit(random) * 4));
            points.push_back(Vector3(unit(random) * 5, unit(random) * 5, -unit(random) * 4));
        }
        ViewPoints fastPoints = points, plainPoints = points;
        std::vector<MeshEdge> fastEdges = edges, plainEdges = edges;
        removeHiddenEdges(fastPoints, fastEdges, polygons, 0.0001f);
        removeHiddenEdgesAllPairs(plainPoints, plainEdges, polygons, 0.0001f);
        ASSERT_EQ(fastEdges.size(), plainEdges.size());
        ASSERT_EQ(fastPoints.size(), plainPoints.size());
        for (size_t i = 0; i < fastEdges.size(); ++i) {
            EXPECT_EQ(fastEdges[i].first, plainEdges[i].first);
            EXPECT_EQ(fastEdges[i].second, plainEdges[i].second);
        }
        for (size_t i = 0; i < fastPoints.size(); ++i)
            EXPECT_EQ(fastPoints[i], plainPoints[i]);
        EXPECT_LT(fastEdges.size(), 400u);
    }
}

// A random scene for the hidden-edge passes: boxes (turned at random, or upright on a coarse grid
// so that their sides are seen edge-on and their outlines meet and overlap along lines), a square
// with a square hole, every loop edge of every polygon as buildVisibleMeshEdges lists it, and long
// free segments across the lot; with ill-formed indices, one polygon names a point past the
// initial ones and one a negative index.
struct HidingScene {
    ViewPoints points;
    ViewPolygons polygons;
    std::vector<MeshEdge> edges;
};

HidingScene randomHidingScene(std::mt19937& random, bool upright, bool illFormed)
{
    std::uniform_real_distribution<float> unit(0, 1);
    std::uniform_int_distribution<int> cell(0, 12);
    HidingScene scene;
    const auto addPolygon = [&](PolygonData polygon) {
        polygon.updateCentroidAndNormal(scene.points);
        scene.polygons.push_back(polygon);
    };
    for (int b = 0; b < 10; ++b) {
        Vector3 lo, hi;
        Matrix4 turn = Matrix4::IDENTITY;
        if (upright) {
            lo = Vector3(0.25f * float(cell(random)), 0.25f * float(cell(random)), -0.25f * float(cell(random)));
            hi = lo + Vector3(0.25f * float(1 + cell(random) % 4), 0.25f * float(1 + cell(random) % 4),
                              0.25f * float(1 + cell(random) % 4));
        }
        else {
            lo = Vector3(unit(random) * 4, unit(random) * 4, -unit(random) * 3);
            hi = lo + Vector3(0.2f + unit(random), 0.2f + unit(random), 0.2f + unit(random));
            turn.makeTransform(Vector3::ZERO, Vector3(1, 1, 1),
                               VORN::Quaternion(VORN::Radian(unit(random)),
                                                Vector3(unit(random), unit(random), 1).normalisedCopy()));
        }
        test::BoxMesh box(lo, hi);
        const int base = int(scene.points.size());
        for (const Vector3& p : box.points)
            scene.points.push_back(turn * p);
        for (PolygonData polygon : box.polygons) {
            for (auto& loop : polygon.loops)
                for (int& i : loop)
                    i += base;
            addPolygon(polygon);
        }
    }
    {
        const int base = int(scene.points.size());
        const float z = -unit(random) * 2;
        for (Vector3 p : {Vector3(0.5f, 0.5f, z), Vector3(3.5f, 0.5f, z), Vector3(3.5f, 3.5f, z), Vector3(0.5f, 3.5f, z),
                          Vector3(1.5f, 1.5f, z), Vector3(1.5f, 2.5f, z), Vector3(2.5f, 2.5f, z), Vector3(2.5f, 1.5f, z)})
            scene.points.push_back(p);
        PolygonData ring;
        ring.loops.push_back(VORN::FastArray<int>{base, base + 1, base + 2, base + 3});
        ring.loops.push_back(VORN::FastArray<int>{base + 4, base + 5, base + 6, base + 7});
        addPolygon(ring);
    }
    for (const PolygonData& polygon : scene.polygons)
        for (const auto& loop : polygon.loops)
            for (size_t i = 0; i < loop.size(); ++i)
                scene.edges.push_back({loop[i], loop[(i + loop.size() - 1) % loop.size()]});
    for (int s = 0; s < 30; ++s) {
        const int32_t at = int32_t(scene.points.size());
        scene.edges.push_back({at, at + 1});
        scene.points.push_back(Vector3(unit(random) * 5 - 0.5f, unit(random) * 5 - 0.5f, -unit(random) * 4));
        scene.points.push_back(Vector3(unit(random) * 5 - 0.5f, unit(random) * 5 - 0.5f, -unit(random) * 4));
    }
    if (illFormed) {
        PolygonData late, negative;
        // Their planes are taken from the well-formed loops first.
        late.loops.push_back(VORN::FastArray<int>{0, 9, 10, 17});
        negative.loops.push_back(VORN::FastArray<int>{8, 12, 14, 15, 13});
        late.updateCentroidAndNormal(scene.points);
        negative.updateCentroidAndNormal(scene.points);
        late.loops[0][2] = int(scene.points.size()) + 3;
        negative.loops[0][1] = -1;
        scene.polygons.push_back(late);
        scene.polygons.push_back(negative);
    }
    return scene;
}

bool sameBits(const Vector3& a, const Vector3& b)
{
    return std::memcmp(&a, &b, sizeof(Vector3)) == 0;
}

TEST(MeshEdgeHiding, PassMatchesThePerPolygonCallsBitForBit)
{
    std::mt19937 random(106);
    for (int round = 0; round < 60; ++round) {
        const HidingScene scene = randomHidingScene(random, round % 2 == 0, round % 3 == 2);
        ViewPoints fastPoints = scene.points, formerPoints = scene.points, plainPoints = scene.points;
        std::vector<MeshEdge> fastEdges = scene.edges, formerEdges = scene.edges, plainEdges = scene.edges;
        removeHiddenEdges(fastPoints, fastEdges, scene.polygons, 0.0001f);
        removeHiddenEdgesPerPolygonCalls(formerPoints, formerEdges, scene.polygons, 0.0001f);
        ASSERT_EQ(fastEdges.size(), formerEdges.size()) << "round " << round;
        ASSERT_EQ(fastPoints.size(), formerPoints.size()) << "round " << round;
        for (size_t i = 0; i < fastEdges.size(); ++i) {
            ASSERT_EQ(fastEdges[i].first, formerEdges[i].first) << "round " << round << " edge " << i;
            ASSERT_EQ(fastEdges[i].second, formerEdges[i].second) << "round " << round << " edge " << i;
        }
        for (size_t i = 0; i < fastPoints.size(); ++i)
            ASSERT_TRUE(sameBits(fastPoints[i], formerPoints[i])) << "round " << round << " point " << i;
        if (round % 3 != 2) {
            // Without ill-formed indices the boxes cull nothing that matters either.
            removeHiddenEdgesAllPairs(plainPoints, plainEdges, scene.polygons, 0.0001f);
            ASSERT_EQ(fastEdges.size(), plainEdges.size()) << "round " << round;
            for (size_t i = 0; i < fastEdges.size(); ++i)
                ASSERT_EQ(fastEdges[i].second, plainEdges[i].second) << "round " << round << " edge " << i;
        }
        // The scene is not trivial: parts are split off and parts hidden.
        EXPECT_GT(fastPoints.size(), scene.points.size()) << "round " << round;
        EXPECT_LT(fastEdges.size(), scene.edges.size() + fastPoints.size() - scene.points.size())
            << "round " << round;
    }
}

TEST(MeshEdgeHiding, PlaneFirstHidingAnswersAsTheOutlineFirst)
{
    // Points at and about every polygon's corners, side midpoints and centre, and at random in
    // its box, each set on the polygon's plane, on its highest corner and just off both by the
    // tolerance's order; the polygons those of the random hiding scenes, ill-formed ones among
    // them, and the points sometimes past the ones the polygons index.
    std::mt19937 random(116);
    std::uniform_real_distribution<float> unit(0, 1);
    size_t hidden = 0, shown = 0, insideInFront = 0, behindOutside = 0;
    for (int round = 0; round < 12; ++round) {
        const HidingScene scene = randomHidingScene(random, round % 2 == 0, round % 3 == 2);
        ViewPoints points = scene.points;
        for (int extra = 0; extra < 6; ++extra)
            points.push_back(Vector3(unit(random) * 5, unit(random) * 5, -unit(random) * 4));
        for (const PolygonData& polygon : scene.polygons) {
            std::vector<Vector2> spots;
            float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY}, highest = -INFINITY;
            for (const auto& loop : polygon.loops)
                for (size_t i = 0; i < loop.size(); ++i) {
                    if (loop[i] < 0 || size_t(loop[i]) >= points.size())
                        continue;
                    const Vector3& p = points[size_t(loop[i])];
                    const int32_t j = loop[(i + 1) % loop.size()];
                    spots.push_back(p.xy());
                    if (j >= 0 && size_t(j) < points.size())
                        spots.push_back(((p + points[size_t(j)]) * 0.5f).xy());
                    lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
                    hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
                    highest = std::max(highest, p.z);
                }
            spots.push_back(polygon.centroid.xy());
            for (int k = 0; k < 12; ++k)
                spots.push_back(Vector2(lo[0] + (hi[0] - lo[0]) * (unit(random) * 1.4f - 0.2f),
                                        lo[1] + (hi[1] - lo[1]) * (unit(random) * 1.4f - 0.2f)));
            const Vector3& n = polygon.normal;
            for (const Vector2& spot : spots)
                for (float tolerance : {0.0001f, 0.005f}) {
                    const float plane =
                        n.z != 0 ? polygon.centroid.z - (n.x * (spot.x - polygon.centroid.x) +
                                                         n.y * (spot.y - polygon.centroid.y)) / n.z
                                 : polygon.centroid.z;
                    for (float base : {plane, highest - tolerance, plane - 1.0f})
                        for (float dz : {-2 * tolerance, -tolerance, -1e-6f, 0.0f, 1e-6f, tolerance, 0.5f}) {
                            const Vector3 p(spot.x, spot.y, base + dz);
                            const bool now = isPointHiddenByPolygon(p, points, polygon, tolerance);
                            ASSERT_EQ(now, isPointHiddenByPolygonOutlineFirst(p, points, polygon, tolerance))
                                << "round " << round << " at " << p.x << " " << p.y << " " << p.z;
                            ++(now ? hidden : shown);
                            // Both halves of the test decide some points on their own.
                            const bool inFront = p.z >= plane;
                            const bool inside = spot.x > lo[0] && spot.x < hi[0] && spot.y > lo[1] && spot.y < hi[1];
                            insideInFront += inFront && inside && p.z < highest - tolerance;
                            behindOutside += !inFront && !inside;
                        }
                }
        }
    }
    EXPECT_GT(hidden, 2000u);
    EXPECT_GT(shown, 2000u);
    EXPECT_GT(insideInFront, 200u);
    EXPECT_GT(behindOutside, 200u);
    // Edge-on, with no corner in range, and with a point that is not a number: never hidden.
    const HidingScene scene = randomHidingScene(random, false, false);
    PolygonData edgeOn = scene.polygons.front(), outOfRange = scene.polygons.front();
    edgeOn.normal = Vector3(1, 0, 0);
    for (auto& loop : outOfRange.loops)
        for (int& i : loop)
            i = int(scene.points.size()) + 2;
    const Vector3 below = scene.polygons.front().centroid - Vector3(0, 0, 1);
    for (const PolygonData* polygon : {&edgeOn, &outOfRange}) {
        EXPECT_FALSE(isPointHiddenByPolygon(below, scene.points, *polygon, 0.0001f));
        EXPECT_FALSE(isPointHiddenByPolygonOutlineFirst(below, scene.points, *polygon, 0.0001f));
    }
    const Vector3 notANumber(below.x, below.y, NAN);
    EXPECT_FALSE(isPointHiddenByPolygon(notANumber, scene.points, scene.polygons.front(), 0.0001f));
    EXPECT_FALSE(isPointHiddenByPolygonOutlineFirst(notANumber, scene.points, scene.polygons.front(), 0.0001f));
}

TEST(LineProjection, BoxOutlineInViewKinds)
{
    test::BoxMesh box;
    const auto view = [](int kind) {
        return makeViewMatrixForKind(kind, Matrix4::IDENTITY, Vector3::ZERO, VORN::Vector2(0, 0), 0);
    };
    const auto square = [](float x0, float y0) {
        return std::vector<Seg>{{{x0, y0}, {x0 + 1, y0}},
                                {{x0 + 1, y0}, {x0 + 1, y0 + 1}},
                                {{x0 + 1, y0 + 1}, {x0, y0 + 1}},
                                {{x0, y0 + 1}, {x0, y0}}};
    };
    expectSegments(*projectMeshOutline(box.points, box.polygons, view(1), false), square(0, -1));  // plan
    expectSegments(*projectMeshOutline(box.points, box.polygons, view(2), false), square(0, 0));   // front
    expectSegments(*projectMeshOutline(box.points, box.polygons, view(9), false), square(-1, 0));  // rear
    // Oblique: the outline hexagon and the three edges meeting at the nearest corner.
    const std::vector<Seg> oblique = canonical(*projectMeshOutline(box.points, box.polygons, view(5), false));
    EXPECT_EQ(oblique.size(), 9u);
    float longest = 0;
    for (const Seg& s : oblique)
        longest = std::max(longest, (s.b - s.a).length());
    EXPECT_LE(longest, 1.0f + 1e-5f);
}
