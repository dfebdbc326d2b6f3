// Bar groups projected into drawing views: source tags and their wrap, bar selection, section
// circles, the rebar view with the body hidden behind bars, and the written drawing read back by
// ezdxf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "ProjectionFixtures.h"
#include "TestSupport.h"
#include "TubeStageSeeds.h"
#include "dxf/DXF_IO.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/BarTubeModel.h"
#include "layout/GeometryBounds.h"
#include "layout/HiddenLineMesh.h"
#include "layout/LineProjection.h"
#include "layout/RebarViewProjection.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"

using namespace zel;
using VORN::Matrix4;
using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

namespace {

constexpr float kPiF = 3.14159265358979323846f;

std::shared_ptr<RebarData> addBar(RebarBatch& batch, std::initializer_list<std::pair<Vector3, float>> vertices,
                                  float radius = 0.005f, bool closed = false)
{
    auto bar = batch.addRebar(RebarKind::Plain);
    MultiLine shape;
    SingleLine line;
    for (const auto& [p, arc] : vertices)
        line.addPoint(p, arc);
    line.closed = closed;
    shape.lines.push_back(line);
    bar->getShape() = shape;
    bar->assignRadius(radius);
    return bar;
}

// Tags of the segments whose both ends lie at the given y (within 1 mm).
std::set<uint64_t> tagsAtY(const ProjectionResult& result, float y)
{
    std::set<uint64_t> out;
    const auto& points = *result.segments;
    for (size_t i = 0; i + 1 < points.size(); i += 2)
        if (std::abs(points[i].point.y - y) < 0.001f && std::abs(points[i + 1].point.y - y) < 0.001f)
            out.insert(points[i].tag);
    return out;
}

struct Segment {
    float v[4];
};

// Segments with their ends in a fixed order, sorted, so that results merged in another order
// compare (coordinates rounded to 0.1 mm for the ordering only).
std::vector<Segment> sortedSegments(const ProjectionResult& result)
{
    std::vector<Segment> out;
    const auto& p = *result.segments;
    for (size_t i = 0; i + 1 < p.size(); i += 2) {
        Vector2 a = p[i].point, b = p[i + 1].point;
        if (std::round(b.x * 1e4f) < std::round(a.x * 1e4f) ||
            (std::round(b.x * 1e4f) == std::round(a.x * 1e4f) && b.y < a.y))
            std::swap(a, b);
        out.push_back({{a.x, a.y, b.x, b.y}});
    }
    std::sort(out.begin(), out.end(), [](const Segment& x, const Segment& y) {
        for (int k = 0; k < 4; ++k) {
            const float qx = std::round(x.v[k] * 1e4f), qy = std::round(y.v[k] * 1e4f);
            if (qx != qy)
                return qx < qy;
        }
        return false;
    });
    return out;
}

}  // namespace

TEST(RebarViewProjection, TagsWrapAfterSixtyFourSources)
{
    auto batch = std::make_shared<RebarBatch>();
    for (int i = 0; i < 70; ++i)
        addBar(*batch, {{{0, float(i), -1}, 0}, {{1, float(i), -1}, 0}}, 0.005f);
    HiddenLineMesh mesh;
    const ProjectionResult result = projectMeshView(mesh, *batch, Matrix4::IDENTITY, nullptr, nullptr, {});
    // Each bar's two silhouettes lie 5 mm either side of its axis.
    EXPECT_EQ(tagsAtY(result, 0.005f), (std::set<uint64_t>{1}));
    EXPECT_EQ(tagsAtY(result, 64.005f), (std::set<uint64_t>{1}));
    EXPECT_EQ(tagsAtY(result, 63.005f), (std::set<uint64_t>{uint64_t(1) << 63}));
    EXPECT_TRUE(result.sections->lines.empty());
}

TEST(RebarViewProjection, CoincidentSilhouettesMergeWithBothTags)
{
    // Two bars 10 mm apart whose inner silhouettes coincide.
    auto batch = std::make_shared<RebarBatch>();
    addBar(*batch, {{{0, 0, -1}, 0}, {{1, 0, -1}, 0}});
    addBar(*batch, {{{0, 0.01f, -1}, 0}, {{1, 0.01f, -1}, 0}});
    HiddenLineMesh mesh;
    const ProjectionResult result = projectMeshView(mesh, *batch, Matrix4::IDENTITY, nullptr, nullptr, {});
    EXPECT_EQ(tagsAtY(result, 0.005f), (std::set<uint64_t>{3}));
}

TEST(RebarViewProjection, BarIndexSelectsOneBar)
{
    auto batch = std::make_shared<RebarBatch>();
    for (int i = 0; i < 3; ++i)
        addBar(*batch, {{{0, float(i), -1}, 0}, {{1, float(i), -1}, 0}});
    HiddenLineMesh mesh;
    MeshViewOptions third;
    third.barIndex = 2;
    const ProjectionResult one = projectMeshView(mesh, *batch, Matrix4::IDENTITY, nullptr, nullptr, third);
    EXPECT_TRUE(tagsAtY(one, 0.005f).empty());
    EXPECT_EQ(tagsAtY(one, 2.005f), (std::set<uint64_t>{4}));
    MeshViewOptions none;
    none.barIndex = 5;
    EXPECT_TRUE(projectMeshView(mesh, *batch, Matrix4::IDENTITY, nullptr, nullptr, none).segments->empty());
}

TEST(RebarViewProjection, HostMeshRemovesTheBarInsideIt)
{
    // A bar through a box seen from the front: its silhouettes stop at the box's walls.
    test::BoxMesh box;
    auto batch = std::make_shared<RebarBatch>();
    addBar(*batch, {{{-1, 0.5f, 0.5f}, 0}, {{2, 0.5f, 0.5f}, 0}});
    HiddenLineMesh mesh;
    const ProjectionResult result = projectMeshView(mesh, *batch, Matrix4::IDENTITY, &box.points, &box.triangles, {});
    EXPECT_TRUE(mesh.hasMesh());
    const auto& points = *result.segments;
    ASSERT_FALSE(points.empty());
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        const float mid = (points[i].point.x + points[i + 1].point.x) / 2;
        EXPECT_TRUE(mid <= 1e-4f || mid >= 1 - 1e-4f) << mid;
    }
}

TEST(RebarViewProjection, SectionCircles)
{
    struct Case {
        const char* name;
        std::vector<Vector3> points;
        bool closed;
        std::vector<Vector2> centres;
    };
    for (const Case& c : {Case{"straight bar across the plane", {{0.2f, 0.3f, -1}, {0.2f, 0.3f, 1}}, false, {{0.2f, 0.3f}}},
                          Case{"closed loop crossing twice",
                               {{0, 0, -1}, {1, 0, -1}, {1, 0, 1}, {0, 0, 1}},
                               true,
                               {{0, 0}, {1, 0}}},
                          Case{"open loop is not closed", {{0, 0, -1}, {1, 0, -1}, {1, 0, 1}, {0, 0, 1}}, false, {{1, 0}}},
                          Case{"edge lying in the plane", {{0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {1, 0, -1}}, false,
                               {{0, 0}, {1, 0}}}}) {
        SCOPED_TRACE(c.name);
        auto batch = std::make_shared<RebarBatch>();
        auto bar = batch->addRebar(RebarKind::Plain);
        SingleLine line;
        for (const Vector3& p : c.points)
            line.addPoint(p);
        line.closed = c.closed;
        bar->getShape().lines.push_back(line);
        bar->assignRadius(0.008f);
        const ProjectionResult result = projectBarSections(*batch, Matrix4::IDENTITY);
        EXPECT_TRUE(result.segments->empty());
        const auto& circles = result.sections->circles;
        ASSERT_EQ(circles.size(), c.centres.size());
        for (size_t i = 0; i < circles.size(); ++i) {
            EXPECT_TRUE(std::isfinite(circles[i].centre.x) && std::isfinite(circles[i].centre.y));
            EXPECT_NEAR(circles[i].centre.x, c.centres[i].x, 1e-5f);
            EXPECT_NEAR(circles[i].centre.y, c.centres[i].y, 1e-5f);
            EXPECT_NEAR(circles[i].radius, 0.008f, 1e-7f);
            EXPECT_EQ(circles[i].tag, ~uint64_t(0));
        }
    }
}

TEST(RebarViewProjection, TurningMemberAndViewTogetherChangesNothing)
{
    const auto project = [](const Quaternion& turn) {
        auto batch = std::make_shared<RebarBatch>();
        const float r = 0.05f;
        addBar(*batch, {{{0, 0, -0.3f}, 0}, {{1 - r, 0, -0.3f}, 0}, {{1, r, -0.3f}, -r}, {{1, 1, -0.3f}, 0}}, 0.006f);
        Matrix4 extra;
        extra.makeTransform(Vector3::ZERO, Vector3(1, 1, 1), turn);
        Matrix4 view;
        view.makeTransform(Vector3::ZERO, Vector3(1, 1, 1), turn.Inverse());
        MeshViewOptions options;
        options.extraMatrix = &extra;
        HiddenLineMesh mesh;
        return projectMeshView(mesh, *batch, view, nullptr, nullptr, options);
    };
    const ProjectionResult plain = project(Quaternion::IDENTITY);
    for (const Quaternion& turn : {Quaternion(VORN::Radian(0.7f), Vector3(1, 2, 3).normalisedCopy()),
                                   Quaternion(VORN::Radian(2.5f), Vector3(-1, 0.2f, 0.5f).normalisedCopy())}) {
        const ProjectionResult turned = project(turn);
        const std::vector<Segment> a = sortedSegments(plain), b = sortedSegments(turned);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(b[i].v[k], a[i].v[k], 1e-5f) << i << " " << k;
        ASSERT_EQ(turned.sections->arcs.size(), plain.sections->arcs.size());
        for (size_t i = 0; i < plain.sections->arcs.size(); ++i) {
            EXPECT_NEAR(turned.sections->arcs[i].radius, plain.sections->arcs[i].radius, 1e-5f);
            EXPECT_NEAR(turned.sections->arcs[i].startAngle, plain.sections->arcs[i].startAngle, 1e-4f);
        }
    }
}

TEST(RebarView, BodyOutlineIsInterruptedBehindABar)
{
    // Body: the box [0,1]^2 x [-1,0]; a bar in front of it along y = 0.5 at z 0.1, from x -0.5 to 1.5.
    test::BoxMesh body({0, 0, -1}, {1, 1, 0});
    auto batch = std::make_shared<RebarBatch>();
    addBar(*batch, {{{0.5f, -0.5f, 0.1f}, 0}, {{0.5f, 1.5f, 0.1f}, 0}}, 0.02f);
    HiddenLineMesh mesh;
    std::map<int64_t, std::shared_ptr<std::vector<Vector2>>> output;
    SectionData sections;
    projectRebarView(mesh, body.points, body.polygons, Matrix4::IDENTITY, {}, output, sections, nullptr, nullptr);
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output.at(-1)->size(), 8u);  // the front square, whole
    EXPECT_TRUE(sections.arcs.empty() && sections.circles.empty() && sections.ellipses.empty());

    projectRebarView(mesh, body.points, body.polygons, Matrix4::IDENTITY, {RebarViewEntry{0, 0, Matrix4::IDENTITY, batch}},
                     output, sections, nullptr, nullptr);
    // The top and bottom edges are cut where the bar (x 0.48 .. 0.52) passes in front.
    const auto& outline = *output.at(-1);
    EXPECT_EQ(outline.size(), 12u);
    for (size_t i = 0; i + 1 < outline.size(); i += 2) {
        const float mid = (outline[i].x + outline[i + 1].x) / 2;
        if (std::abs(outline[i].y - outline[i + 1].y) < 1e-6f) {
            EXPECT_FALSE(mid > 0.48f && mid < 0.52f) << mid;
        }
    }
    // The bar's own lines stay whole.
    ASSERT_TRUE(output.count(0));
    const auto& bar = *output.at(0);
    ASSERT_GE(bar.size(), 4u);
    for (size_t i = 0; i + 1 < bar.size(); i += 2)
        if (std::abs(bar[i].x - bar[i + 1].x) < 1e-6f) {
            EXPECT_NEAR(std::abs(bar[i].y - bar[i + 1].y), 2.0f, 1e-4f);
        }
}

TEST(RebarViewProjection, DrawingReadBackByEzdxf)
{
    // Three views into one drawing: an L-bar face-on, a bar tilted 60 degrees out of the view
    // plane ending in an elliptic cap, and a beam section with two bar circles.
    const float r = 0.05f;
    auto lbar = std::make_shared<RebarBatch>();
    addBar(*lbar, {{{0, 0, -0.3f}, 0}, {{1 - r, 0, -0.3f}, 0}, {{1, r, -0.3f}, -r}, {{1, 1, -0.3f}, 0}}, 0.006f);
    HiddenLineMesh mesh;
    const ProjectionResult face = projectMeshView(mesh, *lbar, Matrix4::IDENTITY, nullptr, nullptr, {});

    auto tilted = std::make_shared<RebarBatch>();
    const float phi = kPiF / 3;
    addBar(*tilted, {{{3, 0, -2}, 0}, {Vector3(3, 0, -2) + Vector3(std::sin(phi), 0, std::cos(phi)), 0}}, 0.01f);
    const ProjectionResult tiltedView = projectMeshView(mesh, *tilted, Matrix4::IDENTITY, nullptr, nullptr, {});

    auto beam = std::make_shared<RebarBatch>();
    addBar(*beam, {{{5.05f, 0.05f, -1}, 0}, {{5.05f, 0.05f, 1}, 0}}, 0.01f);
    addBar(*beam, {{{5.2f, 0.05f, -1}, 0}, {{5.2f, 0.05f, 1}, 0}}, 0.01f);
    const ProjectionResult section = projectBarSections(*beam, Matrix4::IDENTITY);

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "bars.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    doc.blockSwitch = true;
    mergeOverlappingBitMasks(face, doc, "PC-钢筋", "BYLAYER");
    mergeOverlappingBitMasks(tiltedView, doc, "PC-钢筋", "BYLAYER");
    mergeOverlappingBitMasks(section, doc, "PC-钢筋", "BYLAYER");
    ASSERT_TRUE(doc.save()) << doc.lastError();

    std::string out;
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/layout/projection_readback.py";
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), script, path}, &out), 0) << out;
    std::istringstream in(out);
    int audit = -1;
    std::vector<std::vector<std::string>> lines, arcs, circles, ellipses;
    for (std::string row; std::getline(in, row);) {
        std::vector<std::string> f;
        std::istringstream ls(row);
        for (std::string x; std::getline(ls, x, '\t');)
            f.push_back(x);
        if (f[0] == "AUDIT")
            audit = std::stoi(f[1]);
        else if (f[0] == "LINE")
            lines.push_back(f);
        else if (f[0] == "ARC")
            arcs.push_back(f);
        else if (f[0] == "CIRCLE")
            circles.push_back(f);
        else if (f[0] == "ELLIPSE")
            ellipses.push_back(f);
    }
    EXPECT_EQ(audit, 0);
    // The L-bar: two silhouettes per leg and two cap lines; the bend as two arcs |R| -+ tube.
    ASSERT_EQ(arcs.size(), 2u);
    std::multiset<double> radii;
    for (const auto& a : arcs) {
        EXPECT_EQ(a[1], "PC-钢筋");
        EXPECT_NEAR(std::stod(a[2]), (1 - r) * 1000, 0.01);
        EXPECT_NEAR(std::stod(a[3]), r * 1000, 0.01);
        radii.insert(std::stod(a[4]));
    }
    EXPECT_EQ(radii, (std::multiset<double>{44, 56}));
    // The beam section: two circles of the bar radius at the bars.
    ASSERT_EQ(circles.size(), 2u);
    std::multiset<std::pair<double, double>> centres;
    for (const auto& c : circles) {
        EXPECT_NEAR(std::stod(c[4]), 10, 1e-3);
        centres.insert({std::round(std::stod(c[2]) * 100) / 100, std::round(std::stod(c[3]) * 100) / 100});
    }
    EXPECT_EQ(centres, (std::multiset<std::pair<double, double>>{{5050, 50}, {5200, 50}}));
    // The tilted bar's caps are ellipses of ratio cos 60 and major axis the radius, lying on the
    // projected circle.
    ASSERT_FALSE(ellipses.empty());
    for (const auto& e : ellipses) {
        EXPECT_NEAR(std::stod(e[4]), 10, 1e-3);
        EXPECT_NEAR(std::stod(e[5]), 0.5, 1e-4);
        EXPECT_LT(std::stod(e[6]), 0.1);  // 1e-4 m in drawing millimetres
    }
    // Every line lies on the L-bar's legs or caps, or along the tilted bar.
    for (const auto& l : lines) {
        const double x0 = std::stod(l[2]), y0 = std::stod(l[3]), x1 = std::stod(l[4]), y1 = std::stod(l[5]);
        const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        const bool bottomLeg = std::abs(my) <= 6.01 && mx <= 950.01;
        const bool sideLeg = std::abs(mx - 1000) <= 6.01 && my >= 49.99;
        const bool tiltedBar = mx >= 2980 && mx <= 3900 && std::abs(my) <= 10.01;
        EXPECT_TRUE(bottomLeg || sideLeg || tiltedBar) << mx << " " << my;
    }
}

TEST(RebarViewProjection, HostFacesCutAndHideTheBar)
{
    // Body [0,1]^2 x [-1,0]; a bar slanting through its front face at x 0 and its back face at x 1.
    test::BoxMesh body({0, 0, -1}, {1, 1, 0});
    auto batch = std::make_shared<RebarBatch>();
    addBar(*batch, {{{-0.5f, 0.5f, 0.5f}, 0}, {{1.5f, 0.5f, -1.5f}, 0}}, 0.01f);
    HiddenLineMesh mesh;
    const ProjectionResult result =
        projectMeshViewWithFaces(mesh, *batch, Matrix4::IDENTITY, &body.points, &body.polygons, {});
    EXPECT_FALSE(mesh.hasMesh());
    const auto& points = *result.segments;
    ASSERT_FALSE(points.empty());
    bool left = false, right = false;
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        const float mid = (points[i].point.x + points[i + 1].point.x) / 2;
        // Nothing of the bar shows through the front face.
        EXPECT_FALSE(mid > 0.02f && mid < 0.98f) << mid << " " << points[i].point.x << "," << points[i].point.y << " "
                                                  << points[i + 1].point.x << "," << points[i + 1].point.y;
        left = left || mid < 0;
        right = right || mid > 1;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
    // The cap in the front face is drawn (it faces the viewer); the one in the back face lies
    // behind the front face and is gone.
    const SectionData& s = *result.sections;
    const auto near = [](const Vector3& c, float x) { return std::abs(c.x - x) < 1e-3f && std::abs(c.y - 0.5f) < 1e-3f; };
    int front = 0, back = 0;
    for (const auto& c : s.circles)
        front += near(c.centre, 0), back += near(c.centre, 1);
    for (const auto& a : s.arcs)
        front += near(a.centre, 0), back += near(a.centre, 1);
    for (const auto& e : s.ellipses)
        front += near(e.centre, 0), back += near(e.centre, 1);
    EXPECT_GT(front, 0);
    EXPECT_EQ(back, 0);
}

// A host's faces may carry plane images, of their own or one shared by copies of a polygon given
// other loops: the faces cut and hide the bar as they do without images, and the host's images
// stay as they were.
TEST(RebarViewProjection, HostFacesCutTheBarWhateverImagesTheyCarry)
{
    // Two unit squares across the bar's way, in the planes x 0 and x 1, the second 5 m aside: the
    // bar along x pierces the first and passes the second.
    Vector3Array points;
    for (const Vector3& p : {Vector3(0, 0, -1), Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(0, 1, -1),
                             Vector3(1, 5, -1), Vector3(1, 6, -1), Vector3(1, 6, 0), Vector3(1, 5, 0)})
        points.push_back(p);
    VORN::FastArray<PolygonData> plain;
    for (int first : {0, 4}) {
        PolygonData face;
        face.loops.push_back(VORN::FastArray<int>{first, first + 1, first + 2, first + 3});
        face.updateCentroidAndNormal(points);
        face.triangulate(points);
        plain.push_back(face);
    }
    auto batch = std::make_shared<RebarBatch>();
    addBar(*batch, {{{-0.5f, 0.5f, -0.5f}, 0}, {{1.5f, 0.5f, -0.5f}, 0}}, 0.01f);
    Matrix4 view;
    view.makeTransform(Vector3(0.2f, -0.1f, 0.3f), Vector3(1, 1, 1), Quaternion(VORN::Radian(0.5f), Vector3::UNIT_Y));
    HiddenLineMesh mesh;
    const std::string expected =
        tubetest::resultText(projectMeshViewWithFaces(mesh, *batch, view, &points, &plain, {}));
    ASSERT_NE(expected.rfind("segments 0\n", 0), 0u);

    for (const bool shared : {false, true}) {
        VORN::FastArray<PolygonData> host = plain;
        host[0].update2DPoints(points);
        if (shared) {
            host[1] = host[0];
            host[1].loops = plain[1].loops;
            host[1].normal = plain[1].normal;
            host[1].centroid = plain[1].centroid;
            host[1].triangles = plain[1].triangles;
        } else {
            host[1].update2DPoints(points);
        }
        std::vector<PolygonData::PointData2D> images;
        for (const PolygonData& face : host)
            images.push_back(*face.points2D);
        EXPECT_EQ(tubetest::resultText(projectMeshViewWithFaces(mesh, *batch, view, &points, &host, {})), expected)
            << (shared ? "shared image" : "own images");
        for (size_t k = 0; k < host.size(); ++k) {
            const PolygonData::PointData2D& image = *host[k].points2D;
            EXPECT_EQ(image.origin, images[k].origin) << shared << " face " << k;
            EXPECT_EQ(image.toPlane, images[k].toPlane) << shared << " face " << k;
            const auto& loops = image.loops2D;
            const auto& before = images[k].loops2D;
            EXPECT_TRUE(loops.size() == before.size() &&
                        std::equal(loops.begin(), loops.end(), before.begin(), [](const auto& a, const auto& b) {
                            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
                        }))
                << shared << " face " << k;
        }
    }
}

TEST(LineProjection, BarShapeMappedIntoTheDrawingPlane)
{
    // Without an owner the placement is the identity.
    RebarData loose;
    loose.assignOffset(Vector3(0, 0, 0.5f));
    SingleLine line;
    line.addPoint({0, 0, 0});
    line.addPoint({1, 2, 3}, 0.25f);
    loose.getShape().lines.push_back(line);
    Matrix4 view;
    view.makeTransform(Vector3(10, 0, 0), Vector3(1, 1, 1), Quaternion::IDENTITY);
    const auto mapped = transformMultiLine(loose, view);
    ASSERT_EQ(mapped->lines.size(), 1u);
    const auto& v = mapped->lines[0].vertices;
    EXPECT_EQ(v[0].position(), Vector3(10, 0, 0));
    EXPECT_EQ(v[1].position(), Vector3(11, 2, 0));
    EXPECT_EQ(v[1].arcValue, 0.25f);
    // A bar of a group placed at (0, 5, 0) moves with it.
    auto batch = std::make_shared<RebarBatch>();
    auto bar = addBar(*batch, {{{1, 0, 0}, 0}, {{2, 0, 0}, 0}});
    batch->setPositionPlain(Vector3(0, 5, 0));
    const auto placed = transformMultiLine(*bar, Matrix4::IDENTITY);
    EXPECT_EQ(placed->lines[0].vertices[0].position(), Vector3(1, 5, 0));
}

TEST(RebarViewProjection, AnchorPlatesAsTurnedBodies)
{
    auto batch = std::make_shared<RebarBatch>();
    auto first = addBar(*batch, {{{0, 0, -1}, 0}, {{1, 0, -1}, 0}});
    auto second = addBar(*batch, {{{0, 1, -1}, 0}, {{1, 1, -1}, 0}});
    const auto plateAt = [](const Vector3& position) {
        auto plate = std::make_shared<AnchorPlate>();
        plate->type = 4;
        plate->barRadius = 0.01f;
        plate->position = position;
        return plate;
    };
    first->editEndPlate() = plateAt({1, 0, -1});
    second->editStartPlate() = plateAt({0, 1, -1});
    second->editEndPlate() = plateAt({1, 1, -1});
    second->endPlate->removed = true;
    ASSERT_NE(first->endPlate->getShapeRecord(), nullptr);
    HiddenLineMesh mesh;
    const ProjectionResult result = projectObject(mesh, *batch, Matrix4::IDENTITY, nullptr, nullptr, {});
    std::set<uint64_t> tags;
    for (const TaggedPoint& p : *result.segments) {
        tags.insert(p.tag);
        EXPECT_TRUE(std::isfinite(p.point.x) && std::isfinite(p.point.y));
    }
    // Two live plates, one bit each; the removed plate is not drawn.
    EXPECT_EQ(tags, (std::set<uint64_t>{1, 2}));
    for (const TaggedPoint& p : *result.segments)
        EXPECT_LT(std::abs(p.point.y - (p.tag == 1 ? 0.0f : 1.0f)), 0.5f);
}

// Truss bars of two rows of the national truss table (top chord, bottom chords and height in
// millimetres, bottom chords 80 mm across out to out), cut square across their run: the chords
// give three circles of their diameters, the top one above the middle of the bottom pair, the
// height and the bottom-chord width out to out as in the table within 0.5 mm.
TEST(RebarViewProjection, TrussCutAcrossMatchesItsTableRow)
{
    struct Row {
        const char* name;
        int32_t type;
        float height, top, bottom, web, width;
    };
    for (const Row& row : {Row{"A80", 1, 80, 8, 8, 6, 80}, Row{"B90", 10, 90, 10, 8, 6, 80}}) {
        SCOPED_TRACE(row.name);
        auto batch = std::make_shared<RebarBatch>();
        auto truss = batch->addWalkingReinforcement();
        truss->setTypeIndex(row.type);
        ASSERT_EQ(truss->getSpecificationName(), row.name);
        truss->setPathPoints({{Vector3(-0.43f, 0.1f, 0.2f), 1.0f}});
        // The view looks along the run: world x becomes the view's depth, world y stays up.
        Matrix4 view;
        view.makeTransform(Vector3::ZERO, Vector3(1, 1, 1), Quaternion(VORN::Radian(kPiF / 2), Vector3::UNIT_Y));
        const ProjectionResult result = projectBarSections(*batch, view);
        std::vector<SectionData::Circle> chords;
        for (const auto& c : result.sections->circles) {
            ASSERT_TRUE(std::isfinite(c.centre.x) && std::isfinite(c.centre.y));
            if (c.radius > 0.5e-3f * row.web + 0.25e-3f)
                chords.push_back(c);
            else
                EXPECT_NEAR(c.radius * 2000, row.web, 0.5f);  // a web bar crossing the cut
        }
        ASSERT_EQ(chords.size(), 3u);
        std::sort(chords.begin(), chords.end(), [](const auto& a, const auto& b) { return a.centre.y < b.centre.y; });
        const auto& left = chords[0].centre.x < chords[1].centre.x ? chords[0] : chords[1];
        const auto& right = chords[0].centre.x < chords[1].centre.x ? chords[1] : chords[0];
        const auto& top = chords[2];
        EXPECT_NEAR(left.radius * 2000, row.bottom, 0.5f);
        EXPECT_NEAR(right.radius * 2000, row.bottom, 0.5f);
        EXPECT_NEAR(top.radius * 2000, row.top, 0.5f);
        EXPECT_NEAR(left.centre.y * 1000, right.centre.y * 1000, 0.5f);
        EXPECT_NEAR(top.centre.x * 1000, (left.centre.x + right.centre.x) * 500, 0.5f);
        EXPECT_NEAR(((top.centre.y + top.radius) - (left.centre.y - left.radius)) * 1000, row.height, 0.5f);
        EXPECT_NEAR(((right.centre.x + right.radius) - (left.centre.x - left.radius)) * 1000, row.width, 0.5f);
        // The bottom chords lie on the bar's own level, y = 0.1 m.
        EXPECT_NEAR(left.centre.y * 1000, 100, 0.5f);
    }
}
