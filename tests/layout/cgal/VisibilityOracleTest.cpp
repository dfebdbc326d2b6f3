// Hidden-edge removal checked against an independent referee: CGAL shoots a ray towards the
// viewer from sampled points of every kept and every removed piece of a mesh's edges; a kept
// piece may meet no face, a removed one must meet one. Samples near another outline are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "CgalOracle.h"
#include "layout/MeshEdgeHiding.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"

namespace {

using namespace zel;
using VORN::Matrix4;
using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

using Triangle = cgaloracle::Triangle;

// Loops in `polygons` hold indices into `points`, which all polygons share. The add functions only
// append and offset their indices by the point count they find, so several solids can sit in one
// mesh.
struct Mesh {
    VORN::FastArray<Vector3> points;
    VORN::FastArray<PolygonData> polygons;
};

// A box as six outward quads.
void addBox(Mesh& mesh, const Vector3& lo, const Vector3& hi)
{
    // Taken before the corners are pushed. The second box in a mesh gets base 8, and its quads
    // then refer to points 8 to 15.
    const int base = int(mesh.points.size());
    // The bits of k choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary
    // 101) is (hi.x, lo.y, hi.z). The quad table below depends on this numbering.
    for (int k = 0; k < 8; ++k)
        mesh.points.push_back(Vector3(k & 1 ? hi.x : lo.x, (k >> 1) & 1 ? hi.y : lo.y, (k >> 2) & 1 ? hi.z : lo.z));
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        // The loop and the corner points must be in place first, as the normal and the triangles
        // are worked out from them. The referee builds its occluding faces from those triangles.
        PolygonData polygon;
        polygon.loops.push_back(VORN::FastArray<int>{base + q[0], base + q[1], base + q[2], base + q[3]});
        polygon.updateCentroidAndNormal(mesh.points);
        polygon.triangulate(mesh.points);
        mesh.polygons.push_back(polygon);
    }
}

// A square prism with a square hole through it: top and bottom faces of two loops, outer and
// inner side faces.
void addPrismWithHole(Mesh& mesh, float outer, float inner, float height)
{
    // Sixteen points follow, ordered by level, then ring (outer before inner), then corner, which
    // is the order the index formula in `at` assumes.
    const int base = int(mesh.points.size());
    const float ring[2] = {outer, inner};
    for (int level = 0; level < 2; ++level)
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 4; ++k) {
                const float h = ring[r];
                const float x = (k == 1 || k == 2) ? h : -h, z = (k >= 2) ? h : -h;
                mesh.points.push_back(Vector3(x, level * height, z));
            }
    // The remainder lets callers pass k + 1 without wrapping it themselves: at(1, 1, 4) is base +
    // 8 + 4 + 0, the same point as at(1, 1, 0), so the fourth side closes the ring.
    const auto at = [&](int level, int r, int k) { return base + level * 8 + r * 4 + (k % 4); };
    const auto addPolygon = [&](std::vector<std::vector<int>> loops) {
        PolygonData polygon;
        for (const auto& l : loops) {
            VORN::FastArray<int> loop;
            for (int i : l)
                loop.push_back(i);
            polygon.loops.push_back(loop);
        }
        polygon.updateCentroidAndNormal(mesh.points);
        polygon.triangulate(mesh.points);
        mesh.polygons.push_back(polygon);
    };
    // Top (y = height) faces up, bottom down; the hole loop runs the other way.
    addPolygon({{at(1, 0, 0), at(1, 0, 3), at(1, 0, 2), at(1, 0, 1)}, {at(1, 1, 0), at(1, 1, 1), at(1, 1, 2), at(1, 1, 3)}});
    addPolygon({{at(0, 0, 0), at(0, 0, 1), at(0, 0, 2), at(0, 0, 3)}, {at(0, 1, 0), at(0, 1, 3), at(0, 1, 2), at(0, 1, 1)}});
    // The inner quads wind opposite to the outer ones, so their normals point into the hole, away
    // from the solid.
    for (int k = 0; k < 4; ++k) {
        addPolygon({{at(0, 0, k), at(1, 0, k), at(1, 0, k + 1), at(0, 0, k + 1)}});
        addPolygon({{at(0, 1, k), at(0, 1, k + 1), at(1, 1, k + 1), at(1, 1, k)}});
    }
}

// A straight stair flight: the side profile (steps on top, a soffit parallel to the pitch, a
// vertical cut at the top landing) extruded across the width along z, outward faces.
void addStairFlight(Mesh& mesh, int steps, float going, float rise, float waist, float width)
{
    // Each step adds the foot and the head of its riser; the tread is the edge to the next step's
    // foot. Three more points close the underside, so 6 steps give 15 points.
    std::vector<Vector2> profile;
    for (int i = 0; i < steps; ++i) {
        profile.push_back(Vector2(float(i) * going, float(i) * rise));
        profile.push_back(Vector2(float(i) * going, float(i + 1) * rise));
    }
    const float top = float(steps) * rise;
    profile.push_back(Vector2(float(steps) * going, top));
    profile.push_back(Vector2(float(steps) * going, top - waist));
    // The soffit falls from the landing cut at rise / going until it meets y = 0, at x = waist *
    // going / rise. With going 0.3, rise 0.17 and waist 0.18 that is about 0.318. The waist is
    // thus measured vertically, not square to the soffit.
    profile.push_back(Vector2(float(steps) * going - (top - waist) * going / rise, 0));
    // Counter-clockwise seen from +z.
    float area = 0;
    // The shoelace sum gives twice the signed area, and only its sign is used. Up the steps and
    // back along the soffit runs clockwise, so the sum is negative and the profile is reversed.
    // The windings of all faces below rely on the counter-clockwise order.
    for (size_t i = 0; i < profile.size(); ++i) {
        const Vector2& a = profile[i];
        const Vector2& b = profile[(i + 1) % profile.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0)
        std::reverse(profile.begin(), profile.end());
    const int base = int(mesh.points.size()), n = int(profile.size());
    for (float z : {0.0f, width})
        for (const Vector2& p : profile)
            mesh.points.push_back(Vector3(p.x, p.y, z));
    const auto addPolygon = [&](const std::vector<int>& l) {
        PolygonData polygon;
        VORN::FastArray<int> loop;
        for (int i : l)
            loop.push_back(i);
        polygon.loops.push_back(loop);
        polygon.updateCentroidAndNormal(mesh.points);
        polygon.triangulate(mesh.points);
        mesh.polygons.push_back(polygon);
    };
    // The profile at z = 0 is walked backwards so that its face looks towards -z; the copy at z =
    // width, n points further on, keeps its order and looks towards +z.
    std::vector<int> near, far;
    for (int i = 0; i < n; ++i) {
        near.push_back(base + n - 1 - i);
        far.push_back(base + n + i);
    }
    addPolygon(near);
    addPolygon(far);
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        addPolygon({base + i, base + j, base + n + j, base + n + i});
    }
}

// Used on view-space x and y, so it measures how close things look to the viewer whatever their
// depth. A segment of no length, as an edge seen end-on becomes, is treated as the point a.
float distanceToSegment2D(const Vector2& p, const Vector2& a, const Vector2& b)
{
    const Vector2 ab = b - a;
    const float l2 = ab.x * ab.x + ab.y * ab.y;
    float t = l2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / l2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const Vector2 q = a + ab * t;
    return (p - q).length();
}

// Also takes depth into account, which tells an edge from another one that merely projects onto
// it.
float distanceToSegment3D(const Vector3& p, const Vector3& a, const Vector3& b)
{
    const Vector3 ab = b - a;
    const float l2 = ab.squaredLength();
    const float t = l2 > 0 ? std::clamp((p - a).dotProduct(ab) / l2, 0.0f, 1.0f) : 0;
    return (p - (a + ab * t)).length();
}

// Projects the mesh with the view matrix, removes the hidden edges and referees every sample.
void referee(const Mesh& mesh, const Matrix4& view, int& keptChecked, int& removedChecked)
{
    ViewPoints points;
    ViewPolygons polygons;
    std::vector<MeshEdge> kept;
    // From here on everything is in view space: the loops and the kept edges index the `points`
    // filled here, not mesh.points.
    buildVisibleMeshEdges(mesh.points, mesh.polygons, view, points, polygons, kept);

    // The view-space faces for CGAL (fans of the convex quads), without those seen edge-on.
    std::vector<Triangle> triangles;
    // `outlines` leaves out faces seen edge-on, while `allEdges` has the loops of every face and
    // is what gets sampled. An edge shared by two faces is therefore sampled and counted twice.
    std::vector<std::pair<Vector3, Vector3>> outlines;
    std::vector<std::pair<Vector3, Vector3>> allEdges;
    for (const PolygonData& polygon : polygons) {
        for (const auto& loop : polygon.loops)
            for (size_t i = 0; i < loop.size(); ++i)
                allEdges.push_back({points[size_t(loop[i])], points[size_t(loop[(i + 1) % loop.size()])]});
        if (std::abs(polygon.normal.z) < 1e-6f)
            continue;
        for (const auto& loop : polygon.loops)
            for (size_t i = 0; i < loop.size(); ++i)
                outlines.push_back({points[size_t(loop[i])], points[size_t(loop[(i + 1) % loop.size()])]});
        const auto P = [&](int i) {
            const Vector3& p = points[size_t(i)];
            return cgaloracle::Point{p.x, p.y, p.z};
        };
        // The model-space triangulation (holes cut out) holds in view space too.
        const auto& t = polygon.triangles;
        for (size_t i = 0; i + 2 < t.size(); i += 3)
            triangles.push_back({P(t[i]), P(t[i + 1]), P(t[i + 2])});
    }
    const cgaloracle::TriangleTree tree(std::move(triangles));
    // The viewer is towards +z. The ray starts slightly in front of the sample so that it does not
    // hit the faces that meet at the sampled edge itself.
    const auto seenFromViewer = [&](const Vector3& s) {
        return !tree.rayHits({s.x, s.y, s.z + 2e-4}, {0, 0, 1});
    };
    // Visibility changes where another outline crosses the edge in the picture, and rounding could
    // decide a sample there either way. The two exceptions cover an outline lying within the edge
    // a-b, and an edge lying within a longer outline; without them each edge would rule out its
    // own samples.
    const auto nearAnotherOutline = [&](const Vector3& s, const Vector3& a, const Vector3& b) {
        for (const auto& [f, g] : outlines) {
            if (distanceToSegment2D(s.xy(), f.xy(), g.xy()) > 2e-4f)
                continue;
            // The sampled edge's own outline does not count.
            if (distanceToSegment3D(f, a, b) < 1e-5f && distanceToSegment3D(g, a, b) < 1e-5f)
                continue;
            if (distanceToSegment3D(s, f, g) < 1e-5f && distanceToSegment3D(a, f, g) < 1e-5f &&
                distanceToSegment3D(b, f, g) < 1e-5f)
                continue;
            return true;
        }
        return false;
    };
    // A kept piece may be only part of a mesh edge, so samples are matched by distance rather than
    // by comparing end indices.
    const auto onKept = [&](const Vector3& s) {
        for (const MeshEdge& e : kept)
            if (distanceToSegment3D(s, points[size_t(e.first)], points[size_t(e.second)]) < 1e-5f)
                return true;
        return false;
    };
    for (const auto& [a, b] : allEdges) {
        if (std::abs(a.x - b.x) <= 0.00006f && std::abs(a.y - b.y) <= 0.00006f)
            continue;  // seen end-on
        // Nineteen samples, from 0.05 to 0.95 of the edge. The ends are left out because other
        // edges meet there.
        for (int k = 1; k < 20; ++k) {
            const Vector3 s = a + (b - a) * (float(k) / 20);
            if (nearAnotherOutline(s, a, b))
                continue;
            if (onKept(s)) {
                EXPECT_TRUE(seenFromViewer(s)) << "kept but hidden at " << s.x << " " << s.y << " " << s.z;
                ++keptChecked;
            } else {
                EXPECT_FALSE(seenFromViewer(s)) << "removed but seen at " << s.x << " " << s.y << " " << s.z;
                ++removedChecked;
            }
        }
    }
}

// Rotation only, with no shift and unit scale, so lengths survive and the referee's fixed
// tolerances mean the same in every view.
Matrix4 turned(const Quaternion& q)
{
    Matrix4 m;
    m.makeTransform(Vector3::ZERO, Vector3(1, 1, 1), q);
    return m;
}

}  // namespace

// In the identity view the front and back edges project onto one another and their samples are
// skipped, so the counts have to come from the two turned views.
TEST(VisibilityOracle, UnitCubeFromSeveralSides)
{
    Mesh cube;
    addBox(cube, {0, 0, 0}, {1, 1, 1});
    // The referee adds to these counters across all views. Requiring both to be positive at the
    // end keeps the test from passing with every sample skipped.
    int kept = 0, removed = 0;
    for (const Quaternion& q : {Quaternion::IDENTITY, Quaternion(VORN::Radian(0.6f), Vector3(1, 1, 0).normalisedCopy()),
                                Quaternion(VORN::Radian(2.2f), Vector3(-0.3f, 1, 0.5f).normalisedCopy())})
        referee(cube, turned(q), kept, removed);
    EXPECT_GT(kept, 0);
    EXPECT_GT(removed, 0);
}

TEST(VisibilityOracle, RandomBoxes)
{
    std::mt19937 random(4646);
    std::uniform_real_distribution<float> unit(0, 1);
    int kept = 0, removed = 0;
    for (int scene = 0; scene < 6; ++scene) {
        Mesh mesh;
        // Boxes apart from one another (a grid of cells, one box per cell), at random depths.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Cells are 2 apart, the offset stays below 0.3 and the size below 1.5, so a box
                // ends before 1.8 in its cell and leaves a gap of at least 0.2 in x and y. Depth
                // spreads with i + j, up to 8 for the last cell, so turned boxes can cover one
                // another.
                const Vector3 lo(2.0f * float(i) + 0.3f * unit(random), 2.0f * float(j) + 0.3f * unit(random),
                                 2.0f * float(i + j) * unit(random));
                addBox(mesh, lo, lo + Vector3(0.5f + unit(random), 0.5f + unit(random), 0.5f + unit(random)));
            }
        const Quaternion q(VORN::Radian(0.2f + 0.8f * unit(random)),
                           Vector3(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f).normalisedCopy());
        referee(mesh, turned(q), kept, removed);
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(removed, 0);
}

// The hole runs along y, so a view straight along z would show only a side face. The turns about x
// tip an end of the hole towards the viewer, which tests edges seen through it and faces with two
// loops.
TEST(VisibilityOracle, PrismWithAHole)
{
    Mesh prism;
    addPrismWithHole(prism, 1.0f, 0.4f, 0.6f);
    int kept = 0, removed = 0;
    for (const Quaternion& q : {Quaternion(VORN::Radian(-0.9f), Vector3::UNIT_X),
                                Quaternion(VORN::Radian(0.5f), Vector3(0.4f, 1, 0.3f).normalisedCopy()) *
                                    Quaternion(VORN::Radian(-0.7f), Vector3::UNIT_X)})
        referee(prism, turned(q), kept, removed);
    EXPECT_GT(kept, 0);
    EXPECT_GT(removed, 0);
}

// The profile is not convex, so parts of the flight can hide other parts of the same solid. The
// views differ widely so that steps, soffit and side faces take turns in front.
TEST(VisibilityOracle, StairFlight)
{
    Mesh flight;
    addStairFlight(flight, 6, 0.3f, 0.17f, 0.18f, 1.2f);
    int kept = 0, removed = 0;
    for (const Quaternion& q : {Quaternion(VORN::Radian(0.7f), Vector3(0.3f, 1, 0.2f).normalisedCopy()),
                                Quaternion(VORN::Radian(-0.5f), Vector3(1, 0.4f, 0).normalisedCopy()) *
                                    Quaternion(VORN::Radian(0.9f), Vector3::UNIT_Y),
                                Quaternion(VORN::Radian(2.6f), Vector3(-0.2f, 1, 0.6f).normalisedCopy())})
        referee(flight, turned(q), kept, removed);
    EXPECT_GT(kept, 0);
    EXPECT_GT(removed, 0);
}
