// SimpleMesh volumes measured by CGAL's PMP::volume and by ADMesh on the mesh the object builds.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "CgalOracle.h"
#include "TestRegex.h"
#include "TestSupport.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "model/Wall.h"
#include "recognition/SearchResult.h"

using namespace zel;
using VORN::Vector3;

namespace {

using Mesh = cgaloracle::SurfaceMesh;

// Adds nothing to SimpleMesh but a type flag, so the volumes measured through it come from the
// base class's own building code.
class PlainMesh : public SimpleMesh {
public:
    const uint32_t& getTypeFlag() const override
    {
        // Static because the function returns a reference, which must outlive the call.
        static const uint32_t f = 0x40;
        return f;
    }
};

// Each pair is a plan point (x, z) laid at y = 0. The first point is not repeated at the end; the
// closed flag joins last to first.
std::shared_ptr<MultiLine> polygon(std::initializer_list<std::pair<float, float>> xz)
{
    SingleLine line;
    for (auto [x, z] : xz) line.addPoint({x, 0, z});
    line.closed = true;
    auto m = std::make_shared<MultiLine>();
    m->addLine(line);
    return m;
}

// Changes the mesh in place, so a later admeshVolume call on it reads the welded, outward-facing
// triangles. Welding comes first because faces are matched by vertex index: corners that merely
// coincide would leave open edges, and isClosed would fail.
Mesh toSurface(MoveableMesh& mesh)
{
    mesh.weldVertices();
    mesh.removeUnusedVertices();
    mesh.updatePolygonNormals();
    mesh.orientPolygonsOutward();
    std::vector<cgaloracle::Point> points;
    for (const Vector3& v : *mesh.positions) points.push_back({v.x, v.y, v.z});
    std::vector<cgaloracle::Face> faces;
    const auto& t = *mesh.triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3) faces.push_back({size_t(t[k]), size_t(t[k + 1]), size_t(t[k + 2])});
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(cgaloracle::isPolygonSoupAPolygonMesh(faces));
    Mesh out(points, faces);
    return out;
}

// Returns -1 if ADMesh fails or prints no volume. The callers compare with an absolute volume, so
// -1 always lies outside their tolerance and fails the test.
double admeshVolume(const MoveableMesh& mesh, const std::filesystem::path& file)
{
    std::ofstream out(file);
    // Nine significant digits are enough to bring any float back unchanged from text.
    out.precision(9);
    out << "solid s\n";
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
    out << "endsolid s\n";
    // Closing flushes the buffer; ADMesh is a separate process and must find the whole file on
    // disk.
    out.close();
    std::string report;
    if (testsupport::runProgram({"/usr/bin/admesh", "-v", file.string()}, &report) != 0) return -1;
    const auto m = testsupport::Regex(R"(Volume\s*:\s*(-?[0-9.]+))").search(report);
    if (!m) return -1;
    return std::stod((*m)[1]);
}

}  // namespace

TEST(SimpleMeshCgal, BuiltVolumeAgreesWithCgalAndAdmesh)
{
    struct Case {
        const char* name;
        std::function<void(SimpleMesh&)> setUp;
    } cases[] = {
        {"slab", [](SimpleMesh& m) { m.setOutline(*polygon({{0, 0}, {3, 0}, {3, 2}, {0, 2}})); m.setThickness(0.2f); }},
        {"L-shaped slab",
         [](SimpleMesh& m) {
             m.setOutline(*polygon({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}));
             m.setThickness(0.15f);
         }},
        {"beam sweep",
         [](SimpleMesh& m) {
             m.profiles[0] = polygon({{0, 0}, {0.3f, 0}, {0.3f, 0.6f}, {0, 0.6f}});
             SingleLine path;
             path.addPoint({0, 0, 0});
             path.addPoint({0, 0, 5});
             m.sweepPath = std::make_shared<MultiLine>();
             m.sweepPath->addLine(path);
             // The profile and path are assigned directly to members, so the rebuild is requested
             // by hand before updateRenderData.
             m.markRenderDataDirty();
         }},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        PlainMesh m;
        c.setUp(m);
        m.updateRenderData();
        ASSERT_TRUE(m.mesh) << c.name;
        Mesh sm = toSurface(*m.mesh);
        ASSERT_TRUE(sm.isClosed()) << c.name;
        // The signed volume is negative when faces point inward; only the size is compared.
        const double cgal = std::abs(sm.volume());
        // The tolerance is absolute up to volume 1 and relative above it: 0.9 allows 1e-4, 1.2
        // allows 1.2e-4.
        EXPECT_NEAR(m.volume, cgal, 1e-4 * std::max(1.0, cgal)) << c.name;
        EXPECT_NEAR(admeshVolume(*m.mesh, dir.path() / "m.stl"), cgal, 1e-3 * std::max(1.0, cgal)) << c.name;
    }
}

TEST(SimpleMeshCgal, WallVolumesAgreeWithCgalAndAdmesh)
{
    // A wall 4 long, 0.2 thick on a 3.0 storey (2.4 high): in plan, and upright with a door at
    // its base (the notch is part of the outer boundary, so both measures agree).
    testsupport::TempDir dir;
    for (bool door : {false, true}) {
        auto floor = makeObject<FloorLayer>();
        auto wall = makeObject<Wall>();
        floor->addChild(wall);
        auto result = std::make_shared<SearchResult>(2);
        for (const Vector3& p : {Vector3(0, 0, -0.1f), Vector3(4, 0, -0.1f), Vector3(4, 0, 0.1f), Vector3(0, 0, 0.1f)})
            result->recognisedOutline.push_back(p);
        // Two opposite corners of the door: x from 2 to 3 and y from 0 to 2.1, an area of 2.1.
        if (door) result->openings.push_back({Vector3(3, 0, 0), Vector3(2, 2.1f, 0)});
        wall->linkReference(result);
        wall->markRenderDataDirty();
        wall->updateRenderData();
        ASSERT_TRUE(wall->mesh) << door;
        Mesh sm = toSurface(*wall->mesh);
        ASSERT_TRUE(sm.isClosed()) << door;
        const double cgal = std::abs(sm.volume());
        // Worked by hand: 9.6 * 0.2 = 1.92 without the door, (9.6 - 2.1) * 0.2 = 1.5 with it. This
        // also catches an error shared by all three measures.
        EXPECT_NEAR(cgal, door ? (4 * 2.4 - 2.1) * 0.2 : 4 * 2.4 * 0.2, 1e-4) << door;
        EXPECT_NEAR(wall->volume, cgal, 1e-4) << door;
        EXPECT_NEAR(admeshVolume(*wall->mesh, dir.path() / "w.stl"), cgal, 1e-3) << door;
    }
}
