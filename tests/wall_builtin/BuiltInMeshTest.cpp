// The built-in item mesh: its swept solids written as STL and read back by ADMesh (an STL reader
// nobody here wrote) for closure, orientation and volume against the analytic solids; where each
// item kind lands in the wall frame; the wires and lines of position limiters and tie plates;
// the face split; and the owner-gone and bad key-hole cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "BuiltInFixtures.h"
#include "RecordingConsole.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WallBuildInProperty.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/Shape3D.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using VORN::Vector2;
using VORN::Vector3;
using builtintest::makeWall;
using builtintest::Types;

namespace {

// ---- STL and ADMesh --------------------------------------------------------------------------------

using Triangles = std::vector<std::array<Vector3, 3>>;

// The mesh's triangles together with those of the polygons the face split took out.
Triangles trianglesOf(const WallBuildIn_Mesh& object)
{
    // The face split moves faces out of the mesh's own triangle list into facePolygons, but both
    // index the same positions. Neither list alone bounds the solid after a split, so volume and
    // closure can be judged only on the two together. Testing k + 2 < size drops an incomplete
    // last triple and, unlike size() - 2, can't wrap round on an empty list.
    Triangles out;
    const MoveableMesh& m = *object.mesh;
    const auto& p = *m.positions;
    const auto& t = *m.triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3)
        out.push_back({p[size_t(t[k])], p[size_t(t[k + 1])], p[size_t(t[k + 2])]});
    for (const auto& list : object.facePolygons)
        for (const PolygonData& polygon : list)
            for (size_t k = 0; k + 2 < polygon.triangles.size(); k += 3)
                out.push_back({p[size_t(polygon.triangles[k])], p[size_t(polygon.triangles[k + 1])],
                               p[size_t(polygon.triangles[k + 2])]});
    return out;
}

// Takes a bare mesh, which has no split-off polygons to add back, so the result is a closed
// surface only where no face was taken out.
Triangles trianglesOf(const MoveableMesh& m)
{
    Triangles out;
    const auto& p = *m.positions;
    const auto& t = *m.triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3)
        out.push_back({p[size_t(t[k])], p[size_t(t[k + 1])], p[size_t(t[k + 2])]});
    return out;
}

// Sums the tetrahedra from the origin to each triangle, a . (b x c) / 6: the corners (1,0,0),
// (0,1,0), (0,0,1) give 1/6. The sum is independent of the origin only for a closed surface.
// Triangles wound the other way count negative, so comparing with a positive volume checks the
// winding too. The casts keep the products in double, as float rounding would build up over the
// differences.
double signedVolume(const Triangles& triangles)
{
    double v = 0;
    for (const auto& [a, b, c] : triangles)
        v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
              double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
             6.0;
    return v;
}

// The counts start at -1, a value no test expects, so a line ADMesh never printed fails the checks
// instead of passing as zero.
struct AdmeshReport {
    int parts = -1, backwardsEdges = -1, facetsReversed = -1, disconnected = -1;
    double volume = 0;
};

// Writes the triangles, scaled to millimetres, as binary STL and reads ADMesh's report of it.
AdmeshReport admesh(const Triangles& triangles, const std::string& name)
{
    const std::string path = testing::TempDir() + name + ".stl";
    {
        // The inner block destroys the stream before ADMesh starts, so the file is flushed and
        // closed when it is read.
        std::ofstream out(path, std::ios::binary);
        // Binary STL is an 80-byte header, a 4-byte count and 50 bytes per facet (normal 12,
        // corners 36, attribute 2), without padding: 12 triangles make 84 + 600 = 684 bytes.
        const std::string header(80, '\0');
        out.write(header.data(), 80);
        const uint32_t count = uint32_t(triangles.size());
        out.write(reinterpret_cast<const char*>(&count), 4);
        for (const auto& triangle : triangles) {
            // The normal is left at zero, so the order of the corners alone tells which side faces
            // out.
            const float zero[3] = {0, 0, 0};
            out.write(reinterpret_cast<const char*>(zero), 12);
            for (const Vector3& v : triangle) {
                const float xyz[3] = {v.x * 1000, v.y * 1000, v.z * 1000};
                out.write(reinterpret_cast<const char*>(xyz), 12);
            }
            const char attribute[2] = {0, 0};
            out.write(attribute, 2);
        }
    }
    // The exact check alone counts backwards edges as read; the default run (which would repair
    // what it finds) counts parts, reversed facets and the volume.
    AdmeshReport r;
    for (const char* options : {"-e ", ""}) {
        // Error output joins the pipe. If the program can't be run, the shell's message matches
        // none of the keys below and the report keeps its -1 values.
        FILE* pipe = popen(("/usr/bin/admesh " + std::string(options) + "'" + path + "' 2>&1").c_str(), "r");
        if (!pipe)
            return r;
        const bool exact = *options != 0;
        char line[512];
        while (fgets(line, sizeof line, pipe)) {
            const std::string s = line;
            // Returns what follows the first colon after the key; stoi and stod skip the blanks
            // and stop at the end of the number. A missing key would give the whole line, since
            // npos + 1 wraps to 0, so look for the key first.
            auto after = [&](const char* key) { return s.substr(s.find(':', s.find(key)) + 1); };
            if (!exact && s.find("Number of parts") != std::string::npos) {
                r.parts = std::stoi(after("Number of parts"));
                // Parts and volume are read from the same line, hence the second key. Cubic
                // millimetres become cubic metres: 1920000 * 1e-9 = 0.00192.
                r.volume = std::stod(after("Volume")) * 1e-9;
            } else if (exact && s.find("Backwards edges") != std::string::npos) {
                r.backwardsEdges = std::stoi(after("Backwards edges"));
            } else if (!exact && s.find("Facets reversed") != std::string::npos) {
                r.facetsReversed = std::stoi(after("Facets reversed"));
            } else if (exact && s.find("Total disconnected facets") != std::string::npos) {
                r.disconnected = std::stoi(after("Total disconnected facets"));
            }
        }
        // Waits for ADMesh to exit, so the second run starts on the file only after the first is
        // done.
        pclose(pipe);
    }
    return r;
}

// ---- Fixtures ------------------------------------------------------------------------------------

// The wall's first item mesh holding exactly the items, built.
WallBuildIn_Mesh& build(Wall_prefab3D& wall, std::vector<std::shared_ptr<WallBuildIn_base>> items)
{
    WallBuildIn_Mesh& mesh = *wall.prepareItemMesh(wall.itemMeshA);
    mesh.items = std::move(items);
    // The items were assigned straight to the field, so the dirty flag is raised by hand before
    // the update.
    mesh.renderDirty = 1;
    mesh.updateRenderData();
    return mesh;
}

std::shared_ptr<WallBuildIn_base> item(const std::string& name, Vector2 at, uint8_t front = 1)
{
    return std::make_shared<WallBuildIn_base>(at, front, name);
}

// size.x and topWidth are the parallel sides of a trapezoid, size.y its height and size.z the
// depth; equal sides give a plain box.
std::shared_ptr<WallBuildIn_HandHole> handHole(Vector2 at, Vector3 size, float topWidth, uint8_t front)
{
    auto hole = makeWallBuildInHandHole(front);
    hole->position = at;
    hole->size = size;
    hole->topWidth = topWidth;
    return hole;
}

// Orientations 0 to 3 point towards +x, -x, +y and -y. The depth is size.x for the first two and
// size.y for the others. Angles are in radians: the first pair narrows z (x for the vertical
// ones), the second pair the remaining side.
std::shared_ptr<WallBuildIn_KeyHole> keyHole(Vector2 at, int orientation, Vector3 size, std::array<float, 4> angles,
                                             float depthPosition = 0)
{
    auto hole = makeWallBuildInKeyHole(at, orientation);
    hole->size = size;
    for (int i = 0; i < 4; ++i)
        hole->angles[i] = angles[size_t(i)];
    hole->depthPosition = depthPosition;
    return hole;
}

}  // namespace

// ---- Solids read back by ADMesh ---------------------------------------------------------------------

TEST(BuiltInMeshTest, SweptSolidsAreClosedOrientedAndOfTheAnalyticVolume)
{
    Types types;
    types.add("86", 0, 0.043f, 0.043f);
    types.box("86", 86, 90, 100);
    // These are half sizes: 0.05 and 0.08 make a section of 0.1 by 0.16.
    types.add("RECT", 3, 0.05f, 0.08f);
    const float T = 0.2f;
    const double pi = M_PI;
    const auto tan = [](float a) { return double(std::tan(a)); };
    // Key hole pocket as a prismatoid: d/6 (A1 + 4 Am + A2) over the full and the shrunk section.
    const auto prismatoid = [&](double d, double f, double s, std::array<float, 4> t) {
        // Each side moves in by depth times its tangent. For d 0.03, f 0.12, s 0.2 at 15 and 10
        // degrees, f2 is 0.1039 and s2 0.1894, giving about 0.000654 against 0.00072 for straight
        // walls.
        const double f2 = f - d * (tan(t[0]) + tan(t[1])), s2 = s - d * (tan(t[2]) + tan(t[3]));
        return d / 6 * (f * s + 4 * ((f + f2) / 2) * ((s + s2) / 2) + f2 * s2);
    };
    struct Case {
        const char* what;
        std::shared_ptr<WallBuildIn_base> item;
        double volume;
    };
    const float a15 = float(15 * pi / 180), a10 = float(10 * pi / 180);
    // A box keeps its own depth whatever the wall, while the through item is 0.0008 longer than
    // the wall is thick: 0.1 * 0.16 * 0.2008 = 0.0032128.
    const Case cases[] = {
        {"hand hole trapezoid, front", handHole({1.0f, 0.5f}, {0.2f, 0.15f, 0.08f}, 0.12f, 1), (0.2 + 0.12) / 2 * 0.15 * 0.08},
        {"hand hole trapezoid, back", handHole({1.0f, 0.5f}, {0.2f, 0.15f, 0.06f}, 0.1f, 0), (0.2 + 0.1) / 2 * 0.15 * 0.06},
        {"hand hole rectangle", handHole({1.0f, 0.5f}, {0.2f, 0.15f, 0.08f}, 0.2f, 1), 0.2 * 0.15 * 0.08},
        {"key hole towards +x", keyHole({0.0f, 1.0f}, 0, {0.03f, 0.2f, 0.12f}, {a15, a15, a10, a10}),
         prismatoid(0.03, 0.12, 0.2, {a15, a15, a10, a10})},
        {"key hole towards -x, uneven", keyHole({3.0f, 1.0f}, 1, {0.04f, 0.25f, 0.1f}, {a15, 0, a10, 0.3f}),
         prismatoid(0.04, 0.1, 0.25, {a15, 0, a10, 0.3f})},
        {"key hole towards -y (top)", keyHole({1.5f, 2.9f}, 3, {0.3f, 0.03f, 0.1f}, {a15, a15, 0, 0}, 0.02f),
         prismatoid(0.03, 0.3, 0.1, {a15, a15, 0, 0})},
        {"key hole towards +y", keyHole({1.5f, 0.0f}, 2, {0.3f, 0.03f, 0.1f}, {0, a15, a10, 0}),
         prismatoid(0.03, 0.3, 0.1, {0, a15, a10, 0})},
        {"cable box, front", item("86", {1.0f, 1.2f}, 1), 0.086 * 0.090 * 0.100},
        {"cable box, back", item("86", {1.0f, 1.2f}, 0), 0.086 * 0.090 * 0.100},
        {"rectangular through item", item("RECT", {1.0f, 1.2f}, 1), 0.1 * 0.16 * (T + 0.0008)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto wall = makeWall(3.0f, 2.9f, T);
        WallBuildIn_Mesh& mesh = build(*wall, {c.item});
        ASSERT_TRUE(mesh.mesh);
        const Triangles triangles = trianglesOf(mesh);
        EXPECT_NEAR(signedVolume(triangles), c.volume, 1e-6 * 0.5 + c.volume * 1e-4);
        // The index comes from the address of c, so c has to stay a reference into the array; it
        // gives each case its own file.
        const AdmeshReport r = admesh(triangles, std::string("builtin_") + std::to_string(&c - cases));
        EXPECT_EQ(r.parts, 1);
        EXPECT_EQ(r.backwardsEdges, 0);
        EXPECT_EQ(r.facetsReversed, 0);
        EXPECT_EQ(r.disconnected, 0);
        EXPECT_NEAR(r.volume, c.volume, c.volume * 1e-3);
    }
}

TEST(BuiltInMeshTest, ProfilesWithHolesAndHalfDiscsSweepClosed)
{
    Types types;
    types.add("TIE", 7, 0.04f, 0.06f, 2);
    types.add("TIEX", 7, 0.04f, 0.06f, 0);
    auto groove = types.add("GROOVE", 6, 0.02f, 0.1f);
    // With size_z at zero the groove is expected to run the full height of the merged part, which
    // is why its volume is worked out only after the build.
    groove->size_z = 0;
    const float T = 0.2f;
    const double pi = M_PI;
    // The 24-gon of the table has area 24/2 sin(2 pi / 24) r^2; the half disc is its upper half.
    const double polygonFactor = 12 * std::sin(2 * pi / 24);
    struct Case {
        const char* what;
        std::shared_ptr<WallBuildIn_base> item;
        double volume;
    };
    // The hole has radius 0.01, so a plate holds 0.005 * (0.024 - 0.00031) = 0.000118. The polygon
    // factor is about 3.106, 1.1 % below pi; with pi the groove would miss the 0.1 % tolerance.
    const double hole = polygonFactor * 0.01 * 0.01;
    const Case cases[] = {
        {"tie plate across x", item("TIE", {1.0f, 1.2f}), 0.005 * (0.12 * T - hole)},
        {"tie plate across y", item("TIEX", {1.0f, 1.2f}), 0.005 * (0.12 * T - hole)},
        {"half-disc groove", item("GROOVE", {1.0f, 1.2f}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto wall = makeWall(3.0f, 2.9f, T);
        WallBuildIn_Mesh& mesh = build(*wall, {c.item});
        ASSERT_TRUE(mesh.mesh);
        const Triangles triangles = trianglesOf(mesh);
        double want = c.volume;
        // Zero marks the case whose height is known only from the built wall; the half disc of
        // radius 0.02 gives about 0.000621 per metre of it.
        if (want == 0) {
            const float h = wall->mergedPart->size.y;
            want = polygonFactor / 2 * 0.02 * 0.02 * h;
        }
        EXPECT_NEAR(signedVolume(triangles), want, want * 1e-3);
        const AdmeshReport r = admesh(triangles, std::string("builtin_profile_") + std::to_string(&c - cases));
        EXPECT_EQ(r.parts, 1);
        EXPECT_EQ(r.backwardsEdges, 0);
        EXPECT_EQ(r.facetsReversed, 0);
        EXPECT_NEAR(r.volume, want, want * 2e-3);
    }
}
