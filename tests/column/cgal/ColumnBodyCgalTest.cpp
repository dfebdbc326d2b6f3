// Column bodies checked with CGAL called directly and with ADMesh: closed, outward-facing solids
// of the volume of the prism less the two key recesses, for square, circular and cavity columns;
// the recesses deep and gently sloped enough to key the joint.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "CgalOracle.h"
#include "TestRegex.h"
#include "TestSupport.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

using namespace zel;

namespace {

using Mesh = cgaloracle::SurfaceMesh;

// A CGAL surface mesh of the body's triangles as built: corners within 1e-5 joined, slivers
// dropped, nothing turned.
Mesh surfaceOf(const MoveableMesh& m)
{
    std::vector<cgaloracle::Point> points;
    std::map<std::array<long long, 3>, size_t> known;
    // Returns the index in points of mesh corner k. The key counts steps of 1e-5, so x = 0.3
    // becomes 30000; the first corner with a key supplies the coordinates and later ones reuse its
    // index. Without this joining, triangles would share no corners and the surface could not be
    // closed.
    auto point = [&](int k) {
        const VORN::Vector3& v = (*m.positions)[size_t(k)];
        const std::array<long long, 3> key{std::llround(v.x * 1e5), std::llround(v.y * 1e5), std::llround(v.z * 1e5)};
        // points.size() is read before the push below, so it is the index the new point is about
        // to get; for a known key emplace changes nothing and the stored index is returned.
        const auto [it, added] = known.emplace(key, points.size());
        if (added)
            points.push_back({v.x, v.y, v.z});
        return it->second;
    };
    std::vector<std::vector<size_t>> faces;
    const auto& t = *m.triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        const size_t a = point(t[k]), b = point(t[k + 1]), c = point(t[k + 2]);
        // A triangle with two corners joined into one has no area and would be a degenerate face.
        if (a != b && b != c && c != a)
            faces.push_back({a, b, c});
    }
    // The empty mesh returned on failure makes the caller's isEmpty assertion stop the test before
    // it asks for closedness or volume.
    if (!cgaloracle::isPolygonSoupAPolygonMesh(faces)) {
        ADD_FAILURE() << "the body's triangles do not form a polygon mesh";
        return Mesh();
    }
    return Mesh(points, faces);
}

// Writes the mesh as a text STL, runs ADMesh on it and reads the volume from its report. Failure
// to run or to find the number gives -1, which cannot pass the comparison with a positive volume.
double admeshVolume(const MoveableMesh& mesh, const std::filesystem::path& file)
{
    std::ofstream out(file);
    // Nine significant digits bring a float back unchanged, so a corner shared by several facets
    // stays the same corner in the file.
    out.precision(9);
    out << "solid s\n";
    const auto& t = *mesh.triangles;
    const auto& p = *mesh.positions;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        // The zero normal carries no direction; the order of the three vertices does.
        out << "facet normal 0 0 0\nouter loop\n";
        for (size_t j = 0; j < 3; ++j) {
            const VORN::Vector3& v = p[size_t(t[k + j])];
            out << "vertex " << v.x << ' ' << v.y << ' ' << v.z << '\n';
        }
        out << "endloop\nendfacet\n";
    }
    out << "endsolid s\n";
    // Closing flushes the text to disk before the other program opens the file.
    out.close();
    std::string report;
    if (testsupport::runProgram({"/usr/bin/admesh", "-v", file.string()}, &report) != 0)
        return -1;
    const auto m = testsupport::Regex(R"(Volume\s*:\s*(-?[0-9.]+))").search(report);
    if (!m)
        return -1;
    return std::stod((*m)[1]);
}

// A one-floor building to put columns in. The section library is reached through a free function,
// not through the manager, so the destructor empties it and the next site starts with a new
// section "C".
struct Site {
    ObjectManager manager;
    Site() { manager.currentBuilding().addFloor(1); }
    ~Site() { getPropertyLibrary(kPropertyColumnSection).clear(); }

    // Builds a detailed column from a section and a recognised outline. The type is set after
    // linkReference and before updateRenderData, so the mesh is built with it.
    std::shared_ptr<Column2> column(float sx, float sy, bool circular, int columnType)
    {
        auto d = std::dynamic_pointer_cast<Column2D_Data>(getPropertyLibrary(kPropertyColumnSection).getOrCreate("C"));
        d->size_x = sx;
        d->size_y = sy;
        d->isCycle = circular;
        d->autoSizeByPlane = false;
        auto& floor = static_cast<FloorLayer&>(*manager.currentBuilding().floors[0]);
        if (!floor.search)
            floor.search = std::make_shared<BPCSearch>();
        auto result = floor.search->createResult(1);
        // A circular column ignores sy and gets a square outline of side sx. With sx = 0.6 the
        // corners run from 3.7 to 4.3 in x and, if square, from -2.3 to -1.7 in z, so the body is
        // also tested away from the origin.
        const float a = sx / 2, b = (circular ? sx : sy) / 2;
        for (auto [x, z] : {std::pair{-a, -b}, {a, -b}, {a, b}, {-a, b}})
            result->recognisedOutline.push_back(VORN::Vector3(x + 4, 0, z - 2));
        result->columnSettingName = "C";
        auto c = makeObject<Column2>();
        floor.addChild(c);
        c->linkReference(result);
        c->setDetailFlag(true);
        c->setting->mColumnType = columnType;
        c->markRenderDataDirty();
        c->updateRenderData();
        return c;
    }
};

// Prismatoid between a mouth of half sizes (mx, mz) and an inner face (ix, iz), depth t.
double recess(double mx, double mz, double ix, double iz, double t)
{
    // am is the area halfway down: 4 * (mx + ix) / 2 * (mz + iz) / 2. The weights 1, 4, 1 over 6
    // are exact for a prismatoid; a mouth of 0.2 x 0.2, an inner face of 0.1793 x 0.1793 and t =
    // 0.05 give about 0.0072.
    const double a1 = 4 * mx * mz, a2 = 4 * ix * iz, am = (mx + ix) * (mz + iz);
    return t / 6 * (a1 + 4 * am + a2);
}

}  // namespace

TEST(ColumnBodyCgal, ClosedOutwardSolidsOfTheExpectedVolume)
{
    testsupport::TempDir dir;
    // slope is how far each side moves inwards over the depth t at 22.5 degrees: 0.4142 * 0.05 =
    // 0.0207.
    const double H = 3.0, b0 = 0.02, t = 0.05, slope = std::tan(M_PI / 8) * t;
    const double polygon24 = 12 * std::sin(2 * M_PI / 24);  // area of a 24-gon of radius 1
    struct Case {
        const char* name;
        float sx, sy;
        bool circular;
        int type;
        // Expected volume; a negative value means no formula is given and only the three computed
        // volumes are compared. For 600 x 600 it is 0.36 * 2.98 - 2 * 0.0072 = 1.0584, for the
        // cavity (0.36 - 0.1789) * 2.98 = 0.5397.
        double volume;
    } cases[] = {
        {"600 x 600", 0.6f, 0.6f, false, 0,
         0.36 * (H - b0) - 2 * recess(0.2, 0.2, 0.2 - slope, 0.2 - slope, t)},
        {"500 x 800", 0.5f, 0.8f, false, 0,
         0.4 * (H - b0) - 2 * recess(0.15, 0.3, 0.15 - slope, 0.3 - slope, t)},
        {"circular 600", 0.6f, 0.6f, true, 0, -1},
        {"cavity 600 x 600", 0.6f, 0.6f, false, 1, (0.36 - polygon24 * 0.24 * 0.24) * (H - b0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site site;
        auto column = site.column(c.sx, c.sy, c.circular, c.type);
        ASSERT_TRUE(column->mesh);
        const Mesh sm = surfaceOf(*column->mesh);
        ASSERT_FALSE(sm.isEmpty());
        EXPECT_TRUE(sm.isValid());
        // Orientation and enclosed volume have a meaning only for a closed surface, so an open one
        // ends the test here, with the remaining cases not run.
        ASSERT_TRUE(sm.isClosed());
        EXPECT_TRUE(sm.isOutwardOriented());
        const double volume = sm.volume();
        if (c.volume > 0) {
            EXPECT_NEAR(volume, c.volume, 1e-5);
        }
        EXPECT_NEAR(volume, column->getVolume(), 1e-4 * volume);
        EXPECT_NEAR(admeshVolume(*column->mesh, dir.path() / "c.stl"), volume, 1e-3 * volume);
    }
}

TEST(ColumnBodyCgal, KeyRecessesAreDeepAndGentlySloped)
{
    Site site;
    auto column = site.column(0.6f, 0.6f, false, 0);
    ASSERT_TRUE(column->mesh);
    const auto& polys = *column->mesh->polygons;
    const auto& p = *column->mesh->positions;
    // Ten polygons keep the two groups of four indices below apart: with n = 10 they are 2 to 5
    // and 6 to 9.
    ASSERT_GE(polys.size(), 10u);
    const size_t n = polys.size();
    // The recess sides are found by their place in the polygon list, so a change in the order the
    // body is built in must be followed here.
    for (size_t k : {size_t(2), size_t(3), size_t(4), size_t(5), n - 4, n - 3, n - 2, n - 1}) {
        float lo = 1e9f, hi = -1e9f;
        for (int i : polys[k].loops.front())
            lo = std::min(lo, p[size_t(i)].y), hi = std::max(hi, p[size_t(i)].y);
        EXPECT_GE(hi - lo, 0.03f - 1e-5f) << k;  // at least 30 mm deep
        const VORN::Vector3 normal = polys[k].normal;
        // The angle of a side from vertical equals that of its normal from horizontal: a side at
        // 22.5 degrees has |y| / length = 0.383. The min keeps rounding from pushing the ratio
        // above 1, where asin gives NaN.
        const double fromVertical = std::asin(std::min(1.0, std::fabs(double(normal.y)) / double(normal.length())));
        EXPECT_LE(fromVertical, M_PI / 6 + 1e-6) << k;  // sides at most 30 degrees off vertical
    }
}
