// The merged body of whole walls written as STL: admesh reports it closed, CGAL reads it back as a
// closed mesh, and its volume is the one computed by hand: the wall less its openings, plus the
// bay-window bulge, less the key-hole and built-in pockets (filled in by hand here).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AdmeshFigures.h"
#include "CgalOracle.h"
#include "TestSupport.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"

using namespace zel;
using VORN::Vector3;

namespace {

using Mesh = cgaloracle::SurfaceMesh;

Mesh cgalMesh(const MoveableMesh& m)
{
    std::vector<cgaloracle::Point> points;
    for (size_t i = 0; i < m.positions->size(); ++i) {
        const Vector3& v = (*m.positions)[i];
        points.push_back({v.x, v.y, v.z});
    }
    std::vector<std::vector<size_t>> faces;
    const auto& t = *m.triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3)
        faces.push_back({size_t(t[k]), size_t(t[k + 1]), size_t(t[k + 2])});
    cgaloracle::repairPolygonSoup(points, faces);
    return Mesh(points, faces);
}

struct StlCheck {
    double volume = -1;
    int disconnected = -1, backwards = -1;
};

StlCheck admeshOf(const MoveableMesh& mesh, const std::filesystem::path& file)
{
    std::ofstream out(file);
    out.precision(9);
    out << "solid merged\n";
    const auto& t = *mesh.triangles;
    const auto& p = *mesh.positions;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        out << "facet normal 0 0 0\nouter loop\n";
        for (size_t j = 0; j < 3; ++j) {
            const Vector3& v = p[size_t(t[k + j])];
            out << "vertex " << v.x << ' ' << v.y << ' ' << v.z << '\n';
        }
        out << "endloop\nendfacet\n";
    }
    out << "endsolid merged\n";
    out.close();
    StlCheck r;
    std::string report;
    if (testsupport::runProgram({"/usr/bin/admesh", "--exact", "-v", file.string()}, &report) != 0)
        return r;
    const testsupport::AdmeshFigures figures = testsupport::admeshFigures(report);
    r.volume = figures.volume;
    r.disconnected = figures.disconnected;
    r.backwards = figures.backwards;
    return r;
}

double mergedBodyVolume(const MoveableMesh& m)
{
    double v = 0;
    const auto& t = *m.triangles;
    const auto& p = *m.positions;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        const Vector3 &a = p[size_t(t[k])], &b = p[size_t(t[k + 1])], &c = p[size_t(t[k + 2])];
        v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
              double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
             6.0;
    }
    return v;
}

// Area of a union of rectangles (left, bottom, right, top) by coordinate compression.
double unionArea(const std::vector<std::array<double, 4>>& rects)
{
    std::vector<double> xs, ys;
    for (const auto& r : rects) {
        xs.insert(xs.end(), {r[0], r[2]});
        ys.insert(ys.end(), {r[1], r[3]});
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    double area = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            const double cx = (xs[i] + xs[i + 1]) / 2, cy = (ys[j] + ys[j + 1]) / 2;
            for (const auto& r : rects)
                if (r[0] < cx && cx < r[2] && r[1] < cy && cy < r[3]) {
                    area += (xs[i + 1] - xs[i]) * (ys[j + 1] - ys[j]);
                    break;
                }
        }
    return area;
}

std::shared_ptr<Wall_prefab3D> laidOutWall(bool window, bool plates, bool door = false)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6.0f, 2.9f, 0.2f};
    if (window)
        wall->addOpening(wall->clampOpening({2.0f, 2.0f, 3.0f, 0.9f, 0}, -1));
    if (door)
        wall->addOpening(wall->clampOpening({2.0f, 2.1f, 3.0f, 0.0f, 0}, -1));
    wall->layoutSegments(true);
    if (plates)
        wall->setWindowPlates(true, true, true, true);
    return wall;
}

// A pocket solid in the wall's frame: the face at `mouth` (normal axis `axis`, pointing out of
// the wall by `outward`), `depth` into the wall, its floor shrunk by `taper` (a fraction of the
// mouth's half sizes). The mouth polygon goes into the face list, the other five stay in the mesh.
struct Pocket {
    int axis;
    float outward;
    Vector3 mouth;  // centre of the mouth
    float halfU, halfV, depth, taper;
    double volume() const
    {
        const double a1 = 4.0 * halfU * halfV, s = 1.0 - taper, a2 = a1 * s * s;
        return depth / 3.0 * (a1 + a2 + std::sqrt(a1 * a2));
    }
};

void addPocket(WallBuildIn_Mesh& object, int faceList, const Pocket& p)
{
    if (!object.mesh)
        object.mesh = std::make_shared<MoveableMesh>();
    MoveableMesh& m = *object.mesh;
    const int u = (p.axis + 1) % 3, v = (p.axis + 2) % 3;
    auto point = [&](float du, float dv, float d) {
        float c[3] = {p.mouth.x, p.mouth.y, p.mouth.z};
        c[u] += du;
        c[v] += dv;
        c[p.axis] -= p.outward * d;
        return Vector3(c[0], c[1], c[2]);
    };
    const int base = int(m.positions->size());
    const float s = 1.0f - p.taper;
    for (float d : {0.0f, p.depth}) {
        const float f = d == 0 ? 1.0f : s;
        m.positions->push_back(point(-p.halfU * f, -p.halfV * f, d));
        m.positions->push_back(point(p.halfU * f, -p.halfV * f, d));
        m.positions->push_back(point(p.halfU * f, p.halfV * f, d));
        m.positions->push_back(point(-p.halfU * f, p.halfV * f, d));
    }
    // Loops turned out of the pocket solid by their area normal.
    const Vector3 centre = point(0, 0, p.depth / 2);
    auto polygon = [&](std::initializer_list<int> corners) {
        PolygonData poly;
        VORN::FastArray<int> loop;
        for (int c : corners)
            loop.push_back(base + c);
        Vector3 n = Vector3::ZERO, mid = Vector3::ZERO;
        for (size_t i = 0; i < loop.size(); ++i) {
            const Vector3& a = (*m.positions)[size_t(loop[i])];
            const Vector3& b = (*m.positions)[size_t(loop[(i + 1) % loop.size()])];
            n += a.crossProduct(b);
            mid += a;
        }
        if (n.dotProduct(mid / float(loop.size()) - centre) < 0)
            std::reverse(loop.begin(), loop.end());
        poly.loops.push_back(std::move(loop));
        return poly;
    };
    object.facePolygons[size_t(faceList)].push_back(polygon({0, 1, 2, 3}));
    for (PolygonData poly : {polygon({4, 5, 6, 7}), polygon({0, 1, 5, 4}), polygon({1, 2, 6, 5}), polygon({2, 3, 7, 6}),
                             polygon({3, 0, 4, 7})})
        m.polygons->push_back(std::move(poly));
}

WallBuildIn_Mesh* handMadeObject(Wall_prefab3D& wall, WallBuildIn_Mesh*& slot)
{
    auto object = makeWallBuildInMesh();
    wall.addChild(object);
    slot = object.get();
    slot->renderDirty = 0;  // filled by hand, not from items
    // The wall's own steps would make the item meshes anew when the merged body runs them.
    for (auto& flag : wall.regenFlags)
        flag = 0;
    return slot;
}

}  // namespace

TEST(MergedBodyCgal, ClosedBodiesWithTheVolumeByHand)
{
    struct Case {
        const char* name;
        bool window, plates, pockets, door = false;
        float heightDifference = 0.0f;
    } cases[] = {
        {"bay window, outer layer 0.1 higher", true, true, false, false, 0.1f},
        {"door, built-ins on its concave faces", false, false, true, true},
        {"plain wall", false, false, false},
        {"one window", true, false, false},
        {"bay window", true, true, false},
        {"key holes and built-ins", false, false, true},
        {"bay window with key holes and built-ins", true, true, true},
    };
    const testsupport::TempDir scratch("merged-body");
    const auto& dir = scratch.path();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wall = laidOutWall(c.window, c.plates, c.door);
        if (c.heightDifference != 0) {
            wall->mainSetting->outSidePanelHeightDifference = c.heightDifference;
            wall->mergedPart->markRenderDataDirty();
        }
        ASSERT_TRUE(wall->mergedPart);
        subwall_allMerged& merged = *wall->mergedPart;
        const Vector3 at = merged.getPosition(), s = merged.size;
        double expected = double(s.x) * s.y * s.z;
        if (c.heightDifference != 0)  // the outer layer's strip above the inner one
            expected += double(s.x) * c.heightDifference * wall->mainSetting->outsidePanelThickness;
        if (c.window)
            expected -= 1.0 * 1.1 * s.z;
        if (c.door) {
            const SegmentOpening* o = nullptr;
            for (const auto& segment : wall->segments)
                if (segment->hasOpening())
                    o = segment->firstOpening();
            ASSERT_TRUE(o);
            expected -= double(o->x1 - o->x0) * (std::min(o->top, at.y + s.y) - std::max(o->bottom, at.y)) * s.z;
        }
        if (c.plates) {
            std::vector<std::array<double, 4>> rects;
            wall->forEachSubWall(
                [&rects](subwall_base& p) {
                    const ElevationRect r = p.getElevationRect();
                    if (r.right > r.left && r.top > r.bottom)
                        rects.push_back({r.left, r.bottom, r.right, r.top});
                },
                subwall_base::kWindowPlateBottom | subwall_base::kWindowPlateTop | subwall_base::kWindowPlateSide);
            ASSERT_EQ(rects.size(), 4u);
            const subwall_mainSetting& m = *wall->mainSetting;
            const double depth = (m.haveOutsideComponent ? m.outsideComponentWidth : 0.0) +
                                 (m.haveWarmComponent ? m.warmComponentWidth : 0.0) + m.windowPlateBulgWidth;
            expected += unionArea(rects) * depth;
        }
        if (c.pockets) {
            // Two key holes (one tapered) on the start end and one on the top, a built-in pocket
            // on the front face and one on the back face; all placed clear of the window.
            const float T = s.z;
            std::vector<std::pair<int, Pocket>> keyHoles{
                {0, {0, 1.0f, Vector3(at.x, at.y + 0.6f, 0), 0.15f, 0.05f, 0.03f, 0.0f}},
                {0, {0, 1.0f, Vector3(at.x, at.y + 1.6f, 0), 0.15f, 0.05f, 0.04f, 0.5f}},
                {3, {1, -1.0f, Vector3(at.x + 0.8f, at.y + s.y, 0), 0.05f, 0.1f, 0.03f, 0.0f}},
            };
            // axis 1 with outward -1 would point into +y; the top face looks up.
            keyHoles[2].second.outward = 1.0f;
            keyHoles[2].second.mouth.y = at.y + s.y;
            WallBuildIn_Mesh* keyObject = handMadeObject(*wall, wall->itemMeshD);
            for (auto& [list, pocket] : keyHoles) {
                if (list == 0)
                    pocket.outward = -1.0f;  // the start end looks towards -x
                addPocket(*keyObject, list, pocket);
                expected -= pocket.volume();
            }
            WallBuildIn_Mesh* front = handMadeObject(*wall, wall->itemMeshB);
            const Pocket box{2, 1.0f, Vector3(at.x + 4.5f, at.y + 1.0f, T / 2), 0.1f, 0.15f, 0.05f, 0.0f};
            addPocket(*front, 4, box);
            expected -= box.volume();
            WallBuildIn_Mesh* back = handMadeObject(*wall, wall->itemMeshC);
            const Pocket hole{2, -1.0f, Vector3(at.x + 5.0f, at.y + 0.5f, -T / 2), 0.08f, 0.08f, 0.06f, 0.0f};
            addPocket(*back, 4, hole);
            expected -= hole.volume();
        }
        merged.markRenderDataDirty();
        merged.updateRenderData();
        const MoveableMesh& mesh = *merged.bodyMesh;
        ASSERT_GT(mesh.triangles->size(), 0u);
        EXPECT_NEAR(mergedBodyVolume(mesh), expected, 1e-5);
        const StlCheck r = admeshOf(mesh, dir / ("m" + std::to_string(n++) + ".stl"));
        EXPECT_EQ(r.disconnected, 0);
        EXPECT_EQ(r.backwards, 0);
        EXPECT_NEAR(r.volume, expected, 1e-4);
        Mesh cg = cgalMesh(mesh);
        EXPECT_TRUE(cg.isClosed());
        EXPECT_NEAR(cg.volume(), expected, 1e-5);
        if (c.pockets) {
            EXPECT_GT(mesh.polygons->size(), merged.polygonsBeforeCuts.size());
        } else {
            EXPECT_EQ(mesh.polygons->size(), merged.polygonsBeforeCuts.size());
        }
    }
}

// Outlines away from every face leave the body as it was; a body of size zero is empty and still
// passes its collision update on to the wall.
TEST(MergedBodyCgal, StrayOutlinesAndEmptyBodies)
{
    auto wall = laidOutWall(false, false);
    subwall_allMerged& merged = *wall->mergedPart;
    merged.markRenderDataDirty();
    merged.updateRenderData();
    const size_t polygons = merged.bodyMesh->polygons->size();
    const double volume = mergedBodyVolume(*merged.bodyMesh);
    WallBuildIn_Mesh* keyObject = handMadeObject(*wall, wall->itemMeshD);
    const Vector3 at = merged.getPosition();
    addPocket(*keyObject, 0, {0, -1.0f, Vector3(at.x, at.y + merged.size.y + 1.0f, 0), 0.1f, 0.05f, 0.03f, 0.0f});
    merged.markRenderDataDirty();
    merged.updateRenderData();
    EXPECT_EQ(merged.bodyMesh->polygons->size(), polygons);
    EXPECT_NEAR(mergedBodyVolume(*merged.bodyMesh), volume, 1e-6);

    // A type 0 wall whose only bottom plate has no height gets no bulge.
    auto flat = laidOutWall(true, false);
    flat->setWindowPlates(true, false, false, false);
    for (subwall_base* p : flat->subWallsOfKind(subwall_base::kWindowPlateBottom))
        p->setSize({p->size.x, 0.0f, p->size.z});
    flat->mergedPart->markRenderDataDirty();
    flat->mergedPart->updateRenderData();
    const Vector3 s = flat->mergedPart->size;
    EXPECT_NEAR(mergedBodyVolume(*flat->mergedPart->bodyMesh), double(s.x) * s.y * s.z - 1.1 * s.z, 1e-5);

    merged.setSize(Vector3::ZERO);
    merged.markRenderDataDirty();
    merged.updateRenderData();
    EXPECT_EQ(merged.bodyMesh->positions->size(), 0u);
    wall->regenFlags[0] = 0;
    merged.updateCollisionData();
}

// The outer facing's stepped joint: the outer edge hangs down by the key height at the bottom and
// is lowered by it at the top; the leaf stays closed and keeps its volume (what the step adds at
// the bottom it takes away at the top).
TEST(MergedBodyCgal, FacingJointIsClosed)
{
    const testsupport::TempDir scratch("facing-joint");
    const auto& dir = scratch.path();
    for (bool openings : {false, true}) {
        SCOPED_TRACE(openings ? "door and window" : "plain");
        auto wall = makeObject<Wall_prefab3D>();
        wall->size = {3.0f, 2.8f, 0.2f};
        subwall_mainSetting& m = *wall->mainSetting;
        m.outSideWall_mKeyPointHeight = 0.02f;
        auto facing = makeObject<subwall_outside>();
        wall->addChild(facing);
        wall->outerLeafPart = facing.get();
        const float L = 3.0f, H = 2.8f, T = 0.06f;
        double expected = double(L) * H * T;
        if (openings) {
            // A door reaching the facing's bottom and a window: the bottom joint runs on either
            // side of the door only.
            for (auto [x0, x1, bottom, top] : {std::tuple{0.5f, 1.3f, 0.0f, 2.1f}, std::tuple{1.8f, 2.6f, 0.9f, 2.0f}}) {
                wall->segments.push_back(std::make_unique<WallSegment>(wall.get(), 1.0f));
                SegmentOpening o;
                o.x0 = x0;
                o.x1 = x1;
                o.bottom = bottom;
                o.top = top;
                wall->segments.back()->setSingleOpening(o);
                expected -= double(x1 - x0) * (top - bottom) * T;
            }
            const double k = m.outSideWall_mKeyPointHeight, w1 = m.keyStepWidth, w2 = m.keyInnerWidth;
            expected -= k * (w1 + T - w2) / 2 * 0.8;
        }
        facing->setSize({L, H, T});
        facing->updateRenderData();
        const MoveableMesh& mesh = *facing->bodyMesh;
        ASSERT_GT(mesh.triangles->size(), 0u);
        float outerLow = 1e9f, outerHigh = -1e9f, innerLow = 1e9f;
        for (const Vector3& p : *mesh.positions) {
            if (std::fabs(p.z + T / 2) < 1e-6f) {
                outerLow = std::min(outerLow, p.y);
                outerHigh = std::max(outerHigh, p.y);
            }
            if (std::fabs(p.z - T / 2) < 1e-6f)
                innerLow = std::min(innerLow, p.y);
        }
        EXPECT_NEAR(outerLow, -0.02f, 1e-6f);
        EXPECT_NEAR(outerHigh, 2.78f, 1e-6f);
        EXPECT_NEAR(innerLow, 0.0f, 1e-6f);
        if (!openings) {
            // Six faces of the leaf and two per joint.
            EXPECT_EQ(mesh.polygons->size(), 10u);
        }
        EXPECT_NEAR(mergedBodyVolume(mesh), expected, 1e-6);
        const StlCheck r = admeshOf(mesh, dir / (openings ? "facing_open.stl" : "facing.stl"));
        EXPECT_EQ(r.disconnected, 0);
        EXPECT_EQ(r.backwards, 0);
        EXPECT_NEAR(r.volume, expected, 1e-5);
        Mesh cg = cgalMesh(mesh);
        EXPECT_TRUE(cg.isClosed());

        facing->setSize(Vector3::ZERO);
        facing->updateRenderData();
        EXPECT_EQ(facing->bodyMesh->positions->size(), 0u);
    }
}

TEST(MergedBodyCgal, JoinRectangleUnitesAndSkipsEmptyRectangles)
{
    auto areaOf = [](const std::vector<std::shared_ptr<MultiLine>>& region) {
        double a = 0;
        for (const auto& outline : region)
            for (const SingleLine& line : outline->lines) {
                double s = 0;
                const auto& v = line.vertices;
                for (size_t i = 0; i < v.size(); ++i)
                    s += double(v[i].x) * v[(i + 1) % v.size()].y - double(v[(i + 1) % v.size()].x) * v[i].y;
                a += s / 2;  // holes run the other way round
            }
        return std::fabs(a);
    };
    std::vector<std::shared_ptr<MultiLine>> region;
    joinRectangle(region, {0.0f, 1.0f, 2.0f, 0.0f});
    joinRectangle(region, {1.0f, 2.0f, 3.0f, 0.5f});
    joinRectangle(region, {5.0f, 1.0f, 5.0f, 0.0f});  // no width
    joinRectangle(region, {5.0f, 1.0f, 6.0f, 1.0f});  // no height
    ASSERT_EQ(region.size(), 1u);
    EXPECT_NEAR(areaOf(region), 2.0 + 3.0 - 0.5, 1e-6);
    // A ring of four plates around an opening is one region with a hole.
    std::vector<std::shared_ptr<MultiLine>> ring;
    for (const ElevationRect& r : {ElevationRect{0, 0.1f, 3, 0}, ElevationRect{0, 2.1f, 3, 2}, ElevationRect{0, 2, 0.1f, 0.1f},
                                   ElevationRect{2.9f, 2, 3, 0.1f}})
        joinRectangle(ring, r);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0]->lines.size(), 2u);
}

// A cavity wall: pockets cut into each skin from its outer face and from its face towards the
// cavity; the two skins stay closed.
TEST(MergedBodyCgal, CavityWallSkinsTakeTheirPockets)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6.0f, 2.9f, 0.3f};
    wall->mainSetting->wallPrefabType = 1;
    wall->mainSetting->outsidePanelThickness = 0.06f;
    wall->layoutSegments(true);
    ASSERT_TRUE(wall->mergedPart);
    subwall_allMerged& merged = *wall->mergedPart;
    const Vector3 at = merged.getPosition(), s = merged.size;
    const float T = s.z, p = wall->mainSetting->outsidePanelThickness;
    double expected = 2.0 * s.x * s.y * p;
    WallBuildIn_Mesh* front = handMadeObject(*wall, wall->itemMeshB);
    WallBuildIn_Mesh* back = handMadeObject(*wall, wall->itemMeshC);
    const Pocket outer{2, 1.0f, Vector3(at.x + 1.0f, at.y + 1.0f, T / 2), 0.1f, 0.1f, 0.03f, 0.0f};
    const Pocket inner{2, -1.0f, Vector3(at.x + 2.0f, at.y + 1.0f, T / 2 - p), 0.1f, 0.1f, 0.02f, 0.0f};
    const Pocket backOuter{2, -1.0f, Vector3(at.x + 3.0f, at.y + 1.5f, -T / 2), 0.05f, 0.1f, 0.03f, 0.0f};
    const Pocket backInner{2, 1.0f, Vector3(at.x + 4.0f, at.y + 1.5f, -(T / 2 - p)), 0.05f, 0.1f, 0.02f, 0.0f};
    addPocket(*front, 4, outer);
    addPocket(*front, 5, inner);
    addPocket(*back, 4, backOuter);
    addPocket(*back, 5, backInner);
    for (const Pocket* pocket : {&outer, &inner, &backOuter, &backInner})
        expected -= pocket->volume();
    merged.markRenderDataDirty();
    merged.updateRenderData();
    const MoveableMesh& mesh = *merged.bodyMesh;
    EXPECT_NEAR(mergedBodyVolume(mesh), expected, 1e-5);
    const testsupport::TempDir scratch("merged-cavity");
    const auto& dir = scratch.path();
    const StlCheck r = admeshOf(mesh, dir / "cavity.stl");
    EXPECT_EQ(r.disconnected, 0);
    EXPECT_EQ(r.backwards, 0);
    EXPECT_NEAR(r.volume, expected, 1e-4);
}
