// Beam bodies with lap gaps and seat pockets, with and without the top groove, checked with CGAL
// called directly and with ADMesh: closed, outward-facing solids of the volume worked out by hand.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "CgalOracle.h"
#include "TestRegex.h"
#include "TestSupport.h"
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "geometry/MoveableMesh.h"
#include "recognition/SearchResult.h"

using namespace zel;

namespace {

using Mesh = cgaloracle::SurfaceMesh;
using VORN::Vector3;

// The body's triangles as a CGAL surface mesh: corners within 1e-5 joined, slivers dropped,
// nothing turned.
Mesh surfaceOf(const MoveableMesh& m)
{
    std::vector<cgaloracle::Point> points;
    std::map<std::array<long long, 3>, size_t> known;
    auto point = [&](int k) {
        const Vector3& v = (*m.positions)[size_t(k)];
        // Coordinates become whole multiples of 1e-5, which makes them exact map keys: 0.15 and
        // 0.150001 both give 15000 and so share one corner.
        const std::array<long long, 3> key{std::llround(v.x * 1e5), std::llround(v.y * 1e5), std::llround(v.z * 1e5)};
        // The index offered is the one a new corner would get. When the key is already known,
        // emplace keeps the stored index, and the coordinates met first stand for the corner.
        const auto [it, added] = known.emplace(key, points.size());
        if (added)
            points.push_back({v.x, v.y, v.z});
        return it->second;
    };
    std::vector<std::vector<size_t>> faces;
    const auto& t = *m.triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        const size_t a = point(t[k]), b = point(t[k + 1]), c = point(t[k + 2]);
        // Joining can leave a sliver with the same index twice. Such a face has no area and would
        // make the polygon mesh check below fail.
        if (a != b && b != c && c != a)
            faces.push_back({a, b, c});
    }
    // Must come before the mesh is built, which needs faces that fit together with consistent
    // orientation. The empty mesh returned on failure stops the caller at its isEmpty assertion.
    if (!cgaloracle::isPolygonSoupAPolygonMesh(faces)) {
        ADD_FAILURE() << "the body's triangles do not form a polygon mesh";
        return Mesh();
    }
    return Mesh(points, faces);
}

// ADMesh's report on the body written as ASCII STL: its volume, and whether it found backwards
// edges; volume -1 when it did not run.
struct AdmeshReport {
    // Both defaults are failing values: if the program does not run or a line is missing from its
    // report, the checks on volume and backwards edges fail instead of passing unnoticed.
    double volume = -1;
    bool backwards = true;
};

AdmeshReport admesh(const MoveableMesh& mesh, const std::filesystem::path& file)
{
    std::ofstream out(file);
    // Nine significant digits are enough to write a float as text and read the same value back.
    out.precision(9);
    out << "solid s\n";
    const auto& t = *mesh.triangles;
    const auto& p = *mesh.positions;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        // The normal is left at zero, so which way a facet faces follows from the order of its
        // corners alone.
        out << "facet normal 0 0 0\nouter loop\n";
        for (size_t j = 0; j < 3; ++j) {
            const Vector3& v = p[size_t(t[k + j])];
            out << "vertex " << v.x << ' ' << v.y << ' ' << v.z << '\n';
        }
        out << "endloop\nendfacet\n";
    }
    out << "endsolid s\n";
    // Closing flushes the buffered text; without it the program started below could read a
    // truncated file.
    out.close();
    AdmeshReport r;
    std::string report;
    if (testsupport::runProgram({"/usr/bin/admesh", "-e", "-v", file.string()}, &report) != 0)
        return r;
    if (auto m = testsupport::Regex(R"(Volume\s*:\s*(-?[0-9.]+))").search(report))
        r.volume = std::stod((*m)[1]);
    if (auto m = testsupport::Regex(R"(Backwards edges\s*:\s*([0-9]+))").search(report))
        r.backwards = std::stoi((*m)[1]) != 0;
    return r;
}

// A 6 m beam, 0.3 x 0.6, drawn with a drawing setting, its body detailed.
struct Fixture {
    std::shared_ptr<Beam2> beam = makeObject<Beam2>();
    std::shared_ptr<SearchResult> result = std::make_shared<SearchResult>(3);
    Fixture()
    {
        // The library is shared by the whole process. Clearing it here and in the destructor keeps
        // a "KL9" changed by one case from reaching the next.
        getPropertyLibrary(kPropertyBeamSection).clear();
        auto d = getOrCreateBeam2DData("KL9");
        d->width = 0.3f;
        d->height = 0.6f;
        d->heightOnsite_1 = 0.0f;
        result->beamSettingName = "KL9";
        // The outline is centred on z = 0 and reaches z = ±0.15, the outer limits used for the
        // pocket intervals in the expected volumes.
        for (Vector3 p : {Vector3(0, 0, -0.15f), Vector3(6, 0, -0.15f), Vector3(6, 0, 0.15f), Vector3(0, 0, 0.15f)})
            result->recognisedOutline.push_back(p);
        beam->linkReference(result);
        beam->setDetailFlag(1);
        beam->placeFromSearchResult();
        beam->setDetailFlag(1);
    }
    ~Fixture() { getPropertyLibrary(kPropertyBeamSection).clear(); }
};

// The groove of a cast-in-place height of 0.05: 0.15 deep, top corners at z = ±0.1.
constexpr double kPi = 3.14159265358979;
constexpr double kDepth = 0.15, kTop = 0.1;
// The groove walls lean by 22.5 degrees, so the half width shrinks from 0.1 at the top to 0.1 -
// 0.15 * 0.4142 = 0.0379 at the bottom.
const double kBottom = kTop - kDepth * std::tan(kPi / 8);
// The groove is a trapezoid, and depth times the sum of its two half widths is its area: 0.15 *
// 0.1379 = 0.0207. That leaves 0.1593 of the 0.18 section, or about 0.9591 over the length of
// 6.02.
const double kGrooved = 6.02 * (0.3 * 0.6 - kDepth * (kTop + kBottom));

// Section area of a seat pocket between z0 and z1, from the seat at 0.4 to the top outline of
// the section (grooved or not).
double pocketArea(double z0, double z1, bool groove)
{
    const double H = 0.6, s = 0.4;
    std::vector<std::pair<double, double>> top{{-0.15, H}, {0.15, H}};
    // The points must run in rising z, because the lookup below searches neighbouring pairs and
    // divides by their distance in z.
    if (groove)
        top = {{-0.15, H}, {-kTop, H}, {-kBottom, H - kDepth}, {kBottom, H - kDepth}, {kTop, H}, {0.15, H}};
    // Height of the top outline at z, interpolated along its segment. With the groove, z = 0.09
    // lies on the sloping wall and gives 0.45 + (0.09 - 0.0379) * 0.15 / 0.0621 = 0.576.
    auto at = [&](double z) {
        for (size_t i = 0; i + 1 < top.size(); ++i)
            if (z >= top[i].first && z <= top[i + 1].first)
                return top[i].second +
                       (z - top[i].first) * (top[i + 1].second - top[i].second) / (top[i + 1].first - top[i].first);
        return H;
    };
    std::vector<double> zs{z0, z1};
    // Outline corners inside the interval become strip borders, so the top is straight within a
    // strip and the trapezoid sum is exact. With the groove, 0.09 to 0.15 splits at 0.1: 0.00188 +
    // 0.01 = 0.01188, against 0.012 without it.
    for (const auto& c : top)
        if (c.first > z0 && c.first < z1)
            zs.push_back(c.first);
    std::sort(zs.begin(), zs.end());
    double area = 0;
    for (size_t i = 0; i + 1 < zs.size(); ++i)
        area += (zs[i + 1] - zs[i]) * ((at(zs[i]) + at(zs[i + 1])) / 2 - s);
    return area;
}

}  // namespace

TEST(BeamBodyCgal, GapsAndSeatPocketsAreClosedSolidsOfTheirVolume)
{
    testsupport::TempDir dir;
    const float right = 0.1f;  // a lapping beam on the +Z side
    struct Case {
        const char* name;
        bool groove;
        float lap;                   // EditBoxLapLength; 0: no seats (NotThrough clear)
        std::vector<float> sides;    // sides of the lapping beams in the gap
        double volume;
    };
    const double plain = 6.02 * 0.3 * 0.6;
    // A pocket's inner edge lies at 0.15 less the lap: 0.06 gives 0.09, and 0.2 reaches across the
    // axis to -0.05 or 0.05. The gap is 0.4 long, so the plain through gap leaves 5.62 * 0.18 +
    // 0.4 * 0.3 * 0.14 = 1.0284.
    const std::vector<Case> cases = {
        {"through gap on a bridge", false, 0, {}, (6.02 - 0.4) * 0.18 + 0.4 * 0.3 * 0.14},
        {"plain, pocket on +Z", false, 0.06f, {right}, plain - 0.4 * pocketArea(0.09, 0.15, false)},
        {"plain, pockets on both sides", false, 0.06f, {}, plain - 0.4 * 2 * pocketArea(0.09, 0.15, false)},
        {"groove, through gap on a bridge", true, 0, {}, kGrooved / 6.02 * (6.02 - 0.4) + 0.4 * 0.3 * 0.14},
        {"groove, pocket on +Z on the groove side", true, 0.06f, {right}, kGrooved - 0.4 * pocketArea(0.09, 0.15, true)},
        {"groove, pocket on -Z on the groove side", true, 0.06f, {-0.1f}, kGrooved - 0.4 * pocketArea(-0.15, -0.09, true)},
        {"groove, pockets on both groove sides", true, 0.06f, {},
         kGrooved - 0.4 * (pocketArea(0.09, 0.15, true) + pocketArea(-0.15, -0.09, true))},
        {"groove, pocket on +Z to the groove bottom", true, 0.13f, {right}, kGrooved - 0.4 * pocketArea(0.02, 0.15, true)},
        {"groove, pockets on both sides to the groove bottom", true, 0.13f, {},
         kGrooved - 0.4 * (pocketArea(0.02, 0.15, true) + pocketArea(-0.15, -0.02, true))},
        {"groove, pocket on -Z past the groove bottom", true, 0.2f, {-0.1f}, kGrooved - 0.4 * pocketArea(-0.15, 0.05, true)},
        {"groove, pocket on +Z outside the groove", true, 0.04f, {right}, kGrooved - 0.4 * pocketArea(0.11, 0.15, true)},
        {"groove, crossing beam", true, 0.06f, {0.3f}, kGrooved / 6.02 * (6.02 - 0.4) + 0.4 * 0.3 * 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new beam for each case, so the groove, lap and breaks set below do not carry over.
        Fixture f;
        beamSetting2& s = *f.beam->setting;
        if (c.groove)
            s.mHeightOnsite_1 = 0.05f;
        s.NotThrough = c.lap > 0;
        if (c.lap > 0)
            s.EditBoxLapLength = c.lap;
        BeamBreak notch{0.0f, 0.15f, 0.4f, {}};
        // The list holds 32-bit integers, so the float goes in as its bit pattern. A numeric
        // conversion would turn 0.1 into 0 and lose the side.
        for (float side : c.sides)
            notch.values.push_back(std::bit_cast<uint32_t>(side));
        f.beam->breaks = {notch};
        f.beam->buildBodyMesh();
        ASSERT_TRUE(f.beam->bodyMeshWithoutKeys);
        const MoveableMesh& body = *f.beam->bodyMeshWithoutKeys;
        const Mesh sm = surfaceOf(body);
        ASSERT_FALSE(sm.isEmpty());
        EXPECT_TRUE(sm.isValid());
        // Volume and outward orientation only have a meaning for a closed surface, so an open one
        // ends the test here.
        ASSERT_TRUE(sm.isClosed());
        EXPECT_TRUE(sm.isOutwardOriented());
        // The margin must stay below the small wedge that the groove wall takes from a 0.06
        // pocket, 0.4 * 0.00012 = 4.8e-5. The wider margin for ADMesh below would not notice it.
        EXPECT_NEAR(sm.volume(), c.volume, 1e-5);
        const AdmeshReport r = admesh(body, dir.path() / "b.stl");
        EXPECT_FALSE(r.backwards);
        EXPECT_NEAR(r.volume, c.volume, 1e-4);
    }
}
