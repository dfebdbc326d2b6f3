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
#include "beam/Beam2.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WallBuildInProperty.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "render/CollisionData3.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_mainSetting.h"
#include "TempDir.h"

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
    // Copies the corner positions out of the index buffers, so the result no longer depends on the
    // mesh. The `k + 2` bound leaves out an incomplete triple at the end.
    Triangles out;
    const MoveableMesh& m = *object.mesh;
    const auto& p = *m.positions;
    const auto& t = *m.triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3)
        out.push_back({p[size_t(t[k])], p[size_t(t[k + 1])], p[size_t(t[k + 2])]});
    // Split-off polygons carry their own triangle lists but still index the mesh's one position
    // buffer. Without them a solid with a split face would be open: its volume would be wrong and
    // ADMesh would find unconnected facets.
    for (const auto& list : object.facePolygons)
        for (const PolygonData& polygon : list)
            for (size_t k = 0; k + 2 < polygon.triangles.size(); k += 3)
                out.push_back({p[size_t(polygon.triangles[k])], p[size_t(polygon.triangles[k + 1])],
                               p[size_t(polygon.triangles[k + 2])]});
    return out;
}

Triangles trianglesOf(const MoveableMesh& m)
{
    // Same walk over a bare mesh. Faces held in an item mesh's `facePolygons` are not seen here,
    // so this overload gives a closed solid only where nothing was split off.
    Triangles out;
    const auto& p = *m.positions;
    const auto& t = *m.triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3)
        out.push_back({p[size_t(t[k])], p[size_t(t[k + 1])], p[size_t(t[k + 2])]});
    return out;
}

double signedVolume(const Triangles& triangles)
{
    // Sums the signed tetrahedra between the origin and each triangle. For a closed surface the
    // choice of origin cancels out; for an open one it does not. The result is positive when
    // triangles run counter-clockwise seen from outside, so an inside-out solid gives a negative
    // volume and fails the comparison. The products are taken in double because the terms are
    // large against the small solids far from the origin.
    double v = 0;
    for (const auto& [a, b, c] : triangles)
        v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
              double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
             6.0;
    return v;
}

// What the tests read from ADMesh's printed report. A count left at -1 means its line never
// appeared, for instance because the program could not be started, and it then fails the tests'
// comparisons with 0 or 1. The volume is in cubic metres.
struct AdmeshReport {
    int parts = -1, backwardsEdges = -1, facetsReversed = -1, disconnected = -1;
    double volume = 0;
};

// Writes the triangles, scaled to millimetres, as binary STL and reads ADMesh's report of it.
AdmeshReport admesh(const Triangles& triangles, const std::string& name)
{
    // The name must differ between calls whose files should both survive, as an equal name
    // overwrites the earlier file. It also ends up inside single quotes in a shell command, so it
    // must not contain a quote itself.
    const std::string path = (testsupport::programTempDir().string() + "/") + name + ".stl";
    {
        // The inner block closes and flushes the stream before ADMesh opens the file.
        std::ofstream out(path, std::ios::binary);
        // Binary STL starts with an 80-byte header whose content is free, followed by the facet
        // count as a 32-bit number and then 50 bytes per facet: 12 for the normal, 36 for the
        // corners, 2 for the attribute.
        const std::string header(80, '\0');
        out.write(header.data(), 80);
        const uint32_t count = uint32_t(triangles.size());
        out.write(reinterpret_cast<const char*>(&count), 4);
        for (const auto& triangle : triangles) {
            // The normal is written as zero, so the corner order is what carries the orientation
            // of a facet.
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
    // Each pass reads only the lines it is meant for: the `-e` pass fills `backwardsEdges` and
    // `disconnected`, the default pass `parts`, `volume` and `facetsReversed`.
    for (const char* options : {"-e ", ""}) {
        // Error output is merged into the pipe, so a message from the shell is read like report
        // text, matches none of the keys and leaves the fields at -1.
        FILE* pipe = popen(("/usr/bin/admesh " + std::string(options) + "'" + path + "' 2>&1").c_str(), "r");
        if (!pipe)
            return r;
        const bool exact = *options != 0;
        char line[512];
        while (fgets(line, sizeof line, pipe)) {
            const std::string s = line;
            // Returns the text behind the first colon after the key. The number parsers skip
            // leading blanks and stop at the first character that does not fit, so one line can
            // hold several values. The key must be in the line: otherwise the whole line comes
            // back and parsing may throw.
            auto after = [&](const char* key) { return s.substr(s.find(':', s.find(key)) + 1); };
            if (!exact && s.find("Number of parts") != std::string::npos) {
                r.parts = std::stoi(after("Number of parts"));
                // The volume stands on the same line as the part count. It is in cubic millimetres
                // because the corners were scaled by 1000, hence the factor 1e-9 back to cubic
                // metres.
                r.volume = std::stod(after("Volume")) * 1e-9;
            } else if (exact && s.find("Backwards edges") != std::string::npos) {
                r.backwardsEdges = std::stoi(after("Backwards edges"));
            } else if (!exact && s.find("Facets reversed") != std::string::npos) {
                r.facetsReversed = std::stoi(after("Facets reversed"));
            } else if (exact && s.find("Total disconnected facets") != std::string::npos) {
                r.disconnected = std::stoi(after("Total disconnected facets"));
            }
        }
        pclose(pipe);
    }
    return r;
}

// ---- Fixtures ------------------------------------------------------------------------------------

// The wall's first item mesh holding exactly the items, built.
WallBuildIn_Mesh& build(Wall_prefab3D& wall, std::vector<std::shared_ptr<WallBuildIn_base>> items)
{
    // Repeated calls on one wall work on the same mesh object, which several tests use to check a
    // rebuild. The returned reference is good only as long as that object lives, so a test that
    // drops the wall has to take shared ownership first.
    WallBuildIn_Mesh& mesh = *wall.prepareItemMesh(wall.itemMeshA);
    // The list is replaced, not extended: items of an earlier build on this wall are gone.
    mesh.items = std::move(items);
    // The items are assigned directly to the member, so the rebuild has to be requested by hand
    // before the update call.
    mesh.renderDirty = 1;
    mesh.updateRenderData();
    return mesh;
}

std::shared_ptr<WallBuildIn_base> item(const std::string& name, Vector2 at, uint8_t front = 1)
{
    // The name is the key under which the catalogue record is looked up, so a test has to register
    // a type of that name first if the item is to be built.
    return std::make_shared<WallBuildIn_base>(at, front, name);
}

std::shared_ptr<WallBuildIn_HandHole> handHole(Vector2 at, Vector3 size, float topWidth, uint8_t front)
{
    // `size` holds width, height and depth. `topWidth` is the width at the upper edge: equal to
    // `size.x` it gives a rectangle, smaller a trapezoid, 0 a triangle.
    auto hole = makeWallBuildInHandHole(front);
    hole->position = at;
    hole->size = size;
    hole->topWidth = topWidth;
    return hole;
}

std::shared_ptr<WallBuildIn_KeyHole> keyHole(Vector2 at, int orientation, Vector3 size, std::array<float, 4> angles,
                                             float depthPosition = 0)
{
    // `size` is given along the wall axes, so the depth is `size.x` for orientations 0 and 1 and
    // `size.y` for 2 and 3. The angles are in radians. The first pair narrows z for orientations 0
    // and 1 and x for 2 and 3; the second pair narrows the remaining direction, y or z.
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
    // Declared first and therefore destroyed last, so the catalogue records stay in the libraries
    // until the items and walls below are gone.
    Types types;
    // Both records share the name "86" but differ in y: 43 mm here as a half size, 90 mm as the
    // full length in the box record. The expected volume uses 0.090, so it shows that the box
    // record decides the size.
    types.add("86", 0, 0.043f, 0.043f);
    types.box("86", 86, 90, 100);
    types.add("RECT", 3, 0.05f, 0.08f);
    const float T = 0.2f;
    const double pi = M_PI;
    const auto tan = [](float a) { return double(std::tan(a)); };
    // Key hole pocket as a prismatoid: d/6 (A1 + 4 Am + A2) over the full and the shrunk section.
    const auto prismatoid = [&](double d, double f, double s, std::array<float, 4> t) {
        // Section sides at the pocket floor: each side wall moves in by depth times the tangent of
        // its angle. For the first key hole 0.12 shrinks to about 0.1039 and 0.2 to about 0.1894,
        // which gives about 6.54e-4 cubic metres. The formula is exact because the section area is
        // a quadratic function of the depth.
        const double f2 = f - d * (tan(t[0]) + tan(t[1])), s2 = s - d * (tan(t[2]) + tan(t[3]));
        return d / 6 * (f * s + 4 * ((f + f2) / 2) * ((s + s2) / 2) + f2 * s2);
    };
    struct Case {
        const char* what;
        std::shared_ptr<WallBuildIn_base> item;
        double volume;
    };
    const float a15 = float(15 * pi / 180), a10 = float(10 * pi / 180);
    // Key holes sit on the wall edge they open from: x = 0 or 3.0, y = 0 or 2.9. The through item
    // is 0.8 mm longer than the wall is thick, 0.4 mm beyond each face.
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
        // A new wall per case, so nothing built for one case can reach the next.
        auto wall = makeWall(3.0f, 2.9f, T);
        WallBuildIn_Mesh& mesh = build(*wall, {c.item});
        ASSERT_TRUE(mesh.mesh);
        const Triangles triangles = trianglesOf(mesh);
        // Half a cubic centimetre absolute plus 0.01 % relative. For the rectangular hand hole of
        // 0.0024 cubic metres that allows 7.4e-7.
        EXPECT_NEAR(signedVolume(triangles), c.volume, 1e-6 * 0.5 + c.volume * 1e-4);
        // The distance from the start of the array is the case's index, which keeps the file names
        // apart.
        const AdmeshReport r = admesh(triangles, std::string("builtin_") + std::to_string(&c - cases));
        // One part means that the surface forms a single connected shell; the three zeros mean
        // that neighbouring facets agree in direction and none lacks a neighbour.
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
    // The two tie plates differ only in the flag value, which decides along which wall axis the
    // plate runs. Their expected volume is the same.
    types.add("TIE", 7, 0.04f, 0.06f, 2);
    types.add("TIEX", 7, 0.04f, 0.06f, 0);
    // With `size_z` at 0 the groove gets a half-disc section of radius `halfSize_x`, here 20 mm.
    auto groove = types.add("GROOVE", 6, 0.02f, 0.1f);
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
    // The hole through the plate has a radius of 10 mm. It takes about 1.3 % off the plate, so a
    // plate built without it fails the 0.1 % tolerance.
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
        // A volume of 0 in the table stands for "depends on the wall": the groove runs over the
        // height of the merged part, which is known only once the wall has been laid out.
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

// ---- Where the solids land ----------------------------------------------------------------------------

TEST(BuiltInMeshTest, SolidsLandWhereTheWallFrameSays)
{
    Types types;
    types.cableBox("86", 86, 90, 100);
    // The record is created first and then changed through the returned pointer, so the item built
    // later sees the half-disc section.
    types.add("TOP", 4, 0.02f, 0.1f)->size_z = 0;
    types.add("BOTTOM", 5, 0.02f, 0.1f)->size_z = 0;
    auto full = types.add("FULL", 6, 0.03f, 0.1f);
    full->size_z = 0.015f;
    full->size_Edge_x = 0.01f;
    // Cable boxes and strips are measured from 0.4 mm in front of the concrete face, here z =
    // 0.1004. The hand hole starts at the face itself, z = 0.1.
    const float T = 0.2f, face = T / 2 + 0.0004f;
    struct Case {
        const char* what;
        std::shared_ptr<WallBuildIn_base> item;
        float heightDifference;
        Vector3 min, max;  // y of strips relative to the merged part: filled below
    };
    // One wall serves all cases, because the expected strip heights are taken from its merged part
    // before the table is filled.
    auto wall = makeWall(3.0f, 2.9f, T);
    ASSERT_TRUE(wall->mergedPart);
    const float y0 = wall->mergedPart->getPosition().y, y1 = y0 + wall->mergedPart->size.y;
    // The strips ignore the item's y of 1.2 and take their height from the merged part. TOP and
    // BOTTOM cover 2b = 0.2 of it. The height difference of 0.05 lifts the top strip as a whole,
    // while the full-height strip is given the same value and is still expected to end at `y1`.
    const Case cases[] = {
        {"hand hole, back face", handHole({1.0f, 0.5f}, {0.2f, 0.15f, 0.08f}, 0.2f, 0), 0,
         {0.9f, 0.425f, -T / 2}, {1.1f, 0.575f, -(T / 2 - 0.08f)}},
        {"cable box, front: 0.4 mm proud", item("86", {1.0f, 1.2f}, 1), 0,
         {1.0f - 0.043f, 1.2f - 0.045f, face - 0.1f}, {1.0f + 0.043f, 1.2f + 0.045f, face}},
        {"cable box, back", item("86", {1.0f, 1.2f}, 0), 0,
         {1.0f - 0.043f, 1.2f - 0.045f, -face}, {1.0f + 0.043f, 1.2f + 0.045f, -face + 0.1f}},
        {"bottom strip: its lowest 2b", item("BOTTOM", {1.0f, 1.2f}, 1), 0,
         {0.98f, y0, face}, {1.02f, y0 + 0.2f, face + 0.02f}},
        {"top strip on the back face, raised by the height difference", item("TOP", {1.0f, 1.2f}, 0), 0.05f,
         {0.98f, y1 + 0.05f - 0.2f, -face - 0.02f}, {1.02f, y1 + 0.05f, -face}},
        {"full-height strip with a trapezoid section", item("FULL", {1.0f, 1.2f}, 1), 0.05f,
         {0.97f, y0, face}, {1.03f, y1, face + 0.015f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the build, which reads it. The layout is not run again, so `y0` and `y1` stay
        // valid for the following cases.
        wall->mainSetting->outSidePanelHeightDifference = c.heightDifference;
        WallBuildIn_Mesh& mesh = build(*wall, {c.item});
        ASSERT_TRUE(mesh.mesh);
        // The bounds of everything built, the face polygons included.
        Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        for (const auto& triangle : trianglesOf(mesh))
            for (const Vector3& p : triangle) {
                // Floor and ceiling work per component, so the two corners grow into the box
                // around all points.
                lo.makeFloor(p);
                hi.makeCeil(p);
            }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(lo[size_t(axis)], c.min[size_t(axis)], 1e-5f) << "axis " << axis;
            EXPECT_NEAR(hi[size_t(axis)], c.max[size_t(axis)], 1e-5f) << "axis " << axis;
        }
    }
}

TEST(BuiltInMeshTest, HandHoleWithTopWidthZeroIsATriangle)
{
    // As specified: the stored top width is used, so a top width of 0 narrows to a point.
    auto wall = makeWall();
    // The hole spans y from 0.425 to 0.575 around its position, and its centre line is x = 1.0.
    WallBuildIn_Mesh& mesh = build(*wall, {handHole({1.0f, 0.5f}, {0.2f, 0.15f, 0.08f}, 0.0f, 1)});
    ASSERT_TRUE(mesh.mesh);
    const Triangles triangles = trianglesOf(mesh);
    EXPECT_NEAR(signedVolume(triangles), 0.2 / 2 * 0.15 * 0.08, 1e-7);
    for (const auto& triangle : triangles)
        for (const Vector3& p : triangle)
            if (std::fabs(p.y - 0.575f) < 1e-5f) {
                // Corners at the upper edge must all fall on the centre line; a remaining width
                // there would show as an offset in x.
                EXPECT_NEAR(p.x, 1.0f, 1e-5f);
            }
}

TEST(BuiltInMeshTest, FaceSplitTakesOutThePolygonsOnThePrecastFacesAndHandHolePlanes)
{
    Types types;
    types.cableBox("86", 86, 90, 100);
    auto wall = makeWall(3.0f, 2.9f, 0.2f);
    // Cable boxes alone: nothing is split off.
    WallBuildIn_Mesh& boxes = build(*wall, {item("86", {1.0f, 1.2f}, 1), item("86", {2.0f, 1.2f}, 0)});
    for (const auto& list : boxes.facePolygons)
        EXPECT_TRUE(list.empty());
    // Six polygons per box. The count is checked before the next build, which replaces the
    // geometry in the same mesh object.
    const size_t boxPolygons = boxes.mesh->polygons->size();
    EXPECT_EQ(boxPolygons, 12u);

    // A key hole on the start face and one on the precast top, a hand hole on the back face.
    const float top = wall->precastOffset().y + wall->precastSize().y;
    // The key holes are placed exactly on the planes x = 0 and y = `top`, so that their mouths lie
    // in a precast face. The hand hole gives up two polygons, its mouth and the plane at its
    // depth.
    WallBuildIn_Mesh& split = build(*wall, {keyHole({0.0f, 1.0f}, 0, {0.03f, 0.2f, 0.12f}, {0.2f, 0.2f, 0.1f, 0.1f}),
                                            keyHole({1.5f, top}, 3, {0.3f, 0.03f, 0.1f}, {0.2f, 0.2f, 0, 0}),
                                            handHole({2.0f, 0.5f}, {0.2f, 0.15f, 0.08f}, 0.12f, 0)});
    using F = WallBuildIn_Mesh;
    // The sizes are asserted, not just expected, because the loops below index element 0 of each
    // list.
    ASSERT_EQ(split.facePolygons[F::kFaceMinusX].size(), 1u);
    ASSERT_EQ(split.facePolygons[F::kFacePlusY].size(), 1u);
    ASSERT_EQ(split.facePolygons[F::kHandHoleFace].size(), 1u);
    ASSERT_EQ(split.facePolygons[F::kHandHoleInner].size(), 1u);
    EXPECT_TRUE(split.facePolygons[F::kFacePlusX].empty());
    EXPECT_TRUE(split.facePolygons[F::kFaceMinusY].empty());
    // The split polygons still refer to the positions of the mesh, so their loops can be looked up
    // there.
    const auto& p = *split.mesh->positions;
    for (int i : split.facePolygons[F::kFaceMinusX][0].loops[0])
        EXPECT_NEAR(p[size_t(i)].x, 0.0f, 1e-6f);
    for (int i : split.facePolygons[F::kFacePlusY][0].loops[0])
        EXPECT_NEAR(p[size_t(i)].y, top, 1e-5f);
    for (int i : split.facePolygons[F::kHandHoleFace][0].loops[0])
        EXPECT_NEAR(p[size_t(i)].z, -0.1f, 1e-6f);
    // The inner plane lies one hole depth inside the back face: -0.1 + 0.08 = -0.02.
    for (int i : split.facePolygons[F::kHandHoleInner][0].loops[0])
        EXPECT_NEAR(p[size_t(i)].z, -0.02f, 1e-6f);
    // Three closed solids less four faces stay in the mesh.
    EXPECT_EQ(split.mesh->polygons->size(), 6u + 6u + 6u - 4u);
}

TEST(BuiltInMeshTest, BrokenKeyHolesAreSkippedWithAHint)
{
    struct Case {
        const char* what;
        Vector3 size;
        std::array<float, 4> angles;
    };
    const float steep = float(std::atan(2.0));  // over a depth of 0.03 each side closes 0.06
    // The two sides together take 0.12 off the section. A width of 0.12 leaves nothing, 0.1209
    // leaves 0.9 mm and 0.1 along the run leaves -20 mm; each of these is refused.
    const Case cases[] = {
        {"no length", {0.03f, 0.0f, 0.12f}, {0, 0, 0, 0}},
        {"negative length", {0.03f, -0.1f, 0.12f}, {0, 0, 0, 0}},
        {"no depth", {0.0f, 0.2f, 0.12f}, {0, 0, 0, 0}},
        {"floor closes up", {0.03f, 0.2f, 0.12f}, {steep, steep, 0, 0}},
        {"floor just under 1 mm", {0.03f, 0.2f, 0.1209f}, {steep, steep, 0, 0}},
        {"floor inverted along the run", {0.03f, 0.1f, 0.12f}, {0, 0, steep, steep}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created before the build so that it receives the hint, and anew for each case so that
        // the count starts at zero.
        testsupport::RecordingConsole console;
        auto wall = makeWall();
        WallBuildIn_Mesh& mesh = build(*wall, {keyHole({0.0f, 1.0f}, 0, c.size, c.angles),
                                               keyHole({0.0f, 2.0f}, 0, {0.03f, 0.2f, 0.12f}, {0.2f, 0.2f, 0, 0})});
        // Exactly one hint: the broken key hole reports itself once and the good one beside it
        // stays silent.
        EXPECT_EQ(console.count(kConsoleHint), 1);
        // The good key hole alone is built.
        ASSERT_TRUE(mesh.mesh);
        // The good key hole is 0.2 long around y = 2.0. The broken one at y = 1.0 would pull the
        // minimum down.
        EXPECT_NEAR(mesh.mesh->bounds.getMinimum().y, 1.9f, 1e-5f);
        EXPECT_NEAR(mesh.mesh->bounds.getMaximum().y, 2.1f, 1e-5f);
    }
    // A floor of just over 1 mm is kept.
    testsupport::RecordingConsole console;
    auto wall = makeWall();
    // 0.1211 less 0.12 leaves 1.1 mm, just on the accepted side of the limit.
    WallBuildIn_Mesh& mesh = build(*wall, {keyHole({0.0f, 1.0f}, 0, {0.03f, 0.2f, 0.1211f}, {steep, steep, 0, 0})});
    EXPECT_EQ(console.count(kConsoleHint), 0);
    EXPECT_TRUE(mesh.mesh);
}

// ---- Wires and lines -------------------------------------------------------------------------------------

TEST(BuiltInMeshTest, PositionLimitersAreTwoWiresAndABend)
{
    auto wall = makeWall(3.0f, 2.9f, 0.2f);
    const auto limiter = [](Vector2 at) {
        auto made = makeWallBuildInPositionLimter();
        made->position = at;
        return made;
    };
    WallBuildIn_Mesh& mesh = build(*wall, {limiter({1.0f, 1.0f})});
    // A limiter has no solid. It yields bars in the wire group and a bend in the line shape, so
    // the mesh pointer stays empty.
    EXPECT_FALSE(mesh.mesh);
    ASSERT_TRUE(mesh.wireGroup && mesh.lineShape);
    // `u` is the wall face at z = -0.1 where the wires start, `v` = 0.0925 the depth at which they
    // end, 7.5 mm short of the opposite face.
    const float c = float(std::cos(M_PI / 4)), u = -0.1f, v = 0.1f - 0.0075f;
    // Point at distance `k` from the limiter's position along the 45 degree diagonal of the wall
    // plane, at depth `z`.
    const auto at = [&](float k, float z) { return Vector3(1.0f + k * c, 1.0f + k * c, z); };
    const auto bars = builtintest::liveBars(mesh.wireGroup);
    ASSERT_EQ(bars.size(), 2u);
    for (size_t w = 0; w < 2; ++w) {
        // The second wire mirrors the first across the position. 7.5 mm is the normal distance
        // from the centre, 11.25 mm the outward kinks.
        const float s = w == 0 ? 1.0f : -1.0f, k1 = s * 0.0075f, k2 = s * 0.01125f;
        EXPECT_FLOAT_EQ(bars[w]->radius, 0.0015f);
        // Near the starting face the wire zigzags in steps of 7.5 mm: z = -0.1, -0.0925, -0.085,
        // -0.0775, -0.07, -0.0625. From there it runs straight to `v`.
        const std::vector<Vector3> want = {at(k1, u),          at(k1, u + 0.0075f), at(k2, u + 0.015f), at(k1, u + 0.0225f),
                                           at(k2, u + 0.03f),  at(k1, u + 0.0375f), at(k1, v)};
        const auto got = builtintest::linesOf(*bars[w]);
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_LT(got[0][i].distance(want[i]), 1e-6f) << w << " " << i;
    }
    ASSERT_EQ(mesh.lineShape->outline->lines.size(), 1u);
    const SingleLine& bend = mesh.lineShape->outline->lines[0];
    ASSERT_EQ(bend.vertices.size(), 4u);
    const float arcs[4] = {0, 0, 0.0075f, 0};
    // The bend joins the two wire ends, which are 15 mm apart. Its arc value of 7.5 mm is half
    // that distance.
    const Vector3 points[4] = {at(0.0075f, v - 0.0015f), at(0.0075f, v), at(-0.0075f, v - 0.0015f), at(-0.0075f, v)};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_LT(bend.vertices[i].position().distance(points[i]), 1e-6f) << i;
        EXPECT_FLOAT_EQ(bend.vertices[i].arcValue, arcs[i]) << i;
    }

    // Three limiters: six wires; then one: the first two bars are reused and four flagged removed.
    build(*wall, {limiter({0.5f, 1.0f}), limiter({1.0f, 1.0f}), limiter({1.5f, 1.0f})});
    // A copy of the list, so the bars can be compared one by one after the next build has changed
    // the group.
    const auto six = mesh.wireGroup->rebars;
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(builtintest::liveBars(mesh.wireGroup).size(), 6u);
    EXPECT_EQ(mesh.lineShape->outline->lines.size(), 3u);
    build(*wall, {limiter({2.0f, 1.0f})});
    // Read from the group directly, since `liveBars` would leave out the bars flagged as removed.
    const auto after = mesh.wireGroup->rebars;
    ASSERT_EQ(after.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(after[i], six[i]) << i;
        EXPECT_EQ(after[i]->removed, i >= 2) << i;
    }
    // A reused bar must also have its new shape: its first point has moved with the limiter to x =
    // 2.0. The outline keeps no removed entries and shrinks to one line.
    EXPECT_NEAR(after[0]->shape.lines[0].vertices[0].x, 2.0f + 0.0075f * c, 1e-6f);
    EXPECT_EQ(mesh.lineShape->outline->lines.size(), 1u);
}

TEST(BuiltInMeshTest, TiePlateWiresByHand)
{
    Types types;
    types.add("TIE", 7, 0.04f, 0.06f, 2);  // bit 2: k runs along y
    auto wall = makeWall(3.0f, 2.9f, 0.2f);
    // `b` is the half size along the plate, direction k, and `a` the half size across it,
    // direction j.
    const float a = 0.04f, b = 0.06f, cover = wall->mainSetting->protection_Layer_Thickness;
    WallBuildIn_Mesh& mesh = build(*wall, {item("TIE", {1.0f, 1.2f})});
    ASSERT_TRUE(mesh.mesh);
    // The plate: 5 mm across x, 2b along y, through the thickness.
    EXPECT_NEAR(mesh.mesh->bounds.getMinimum().x, 0.9975f, 1e-6f);
    EXPECT_NEAR(mesh.mesh->bounds.getMaximum().x, 1.0025f, 1e-6f);
    EXPECT_NEAR(mesh.mesh->bounds.getMinimum().y, 1.2f - b, 1e-6f);
    EXPECT_NEAR(mesh.mesh->bounds.getMaximum().z, 0.1f, 1e-6f);
    const auto bars = builtintest::liveBars(mesh.wireGroup);
    ASSERT_EQ(bars.size(), 12u);  // two depths without an outer leaf, six wires each
    // With b = 0.06 the wires lie at -0.073, -0.043, -0.015, 0.015, 0.043 and 0.073. The first and
    // last are thus 13 mm beyond the plate's ends at 0.06 on either side.
    const float e[6] = {-1.25f * b + 0.002f, -0.75f * b + 0.002f, -0.25f * b, 0.25f * b, 0.75f * b - 0.002f,
                        1.25f * b - 0.002f};
    // The wire axis lies one wire radius of 2 mm behind the concrete cover, so that the wire's
    // surface and not its axis keeps the cover.
    const float depths[2] = {0.1f - (cover + 0.002f), -(0.1f - (cover + 0.002f))};
    for (size_t set = 0; set < 2; ++set) {
        const float z = depths[set];
        const auto at = [&](float k, float j) { return Vector3(1.0f + j, 1.2f + k, z); };
        // The end wires are bent towards the plate: their middle point stops 4 mm short of the
        // neighbouring wire's axis, one wire diameter, so the two just touch. With the numbers
        // above that is -0.047 beside -0.043.
        const std::vector<std::vector<Vector3>> want = {
            {at(e[0], -a), at(e[1] - 0.004f, 0), at(e[0], a)}, {at(e[1], -a), at(e[1], a)},
            {at(e[2], -a), at(e[2], a)},                       {at(e[3], -a), at(e[3], a)},
            {at(e[4], -a), at(e[4], a)},                       {at(e[5], -a), at(e[4] + 0.004f, 0), at(e[5], a)},
        };
        for (size_t w = 0; w < 6; ++w) {
            // Bars are stored depth by depth, six at a time, so the order of creation is part of
            // what is checked.
            const RebarData& bar = *bars[set * 6 + w];
            EXPECT_FLOAT_EQ(bar.radius, 0.002f);
            const auto got = builtintest::linesOf(bar);
            ASSERT_EQ(got[0].size(), want[w].size()) << set << " " << w;
            for (size_t i = 0; i < want[w].size(); ++i)
                EXPECT_LT(got[0][i].distance(want[w][i]), 1e-6f) << set << " " << w << " " << i;
        }
    }
}

TEST(BuiltInMeshTest, BeamItemsOfTypeOneOnly)
{
    Types types;
    // Beam items are looked up in a library of their own with its own record class, so the helpers
    // of `Types` do not fit here. The library is still cleared by its destructor.
    auto hole = std::dynamic_pointer_cast<BeamBuildInProperty>(getPropertyLibrary(kPropertyBeamBuildIn).getOrCreate("SQ"));
    hole->type = 1;
    hole->halfSize_x = 0.05f;
    hole->halfSize_y = 0.08f;
    // ROUND has a record of another type and NONE has no record at all. Both must be passed over
    // without adding geometry.
    std::dynamic_pointer_cast<BeamBuildInProperty>(getPropertyLibrary(kPropertyBeamBuildIn).getOrCreate("ROUND"))->type = 0;
    auto beam = makeObject<Beam2>();
    beam->width = 0.3f;
    auto mesh = makeWallBuildInMesh();
    // The mesh is hung under the beam before the update, because the build takes its dimensions
    // from the owner.
    beam->addChild(mesh);
    mesh->items = {item("SQ", {2.0f, 0.4f}), item("ROUND", {3.0f, 0.4f}), item("NONE", {4.0f, 0.4f})};
    mesh->renderDirty = 1;
    mesh->updateRenderData();
    ASSERT_TRUE(mesh->mesh);
    // The triangles come from the mesh alone, without `facePolygons`, so the full volume also
    // shows that no face was split off for a beam.
    const Triangles triangles = trianglesOf(*mesh->mesh);
    EXPECT_NEAR(signedVolume(triangles), 0.1 * 0.16 * 0.3008, 1e-7);
    // Half the beam width of 0.3 plus 0.4 mm. The other end lies opposite, which gives the length
    // of 0.3008 used in the volume.
    EXPECT_NEAR(mesh->mesh->bounds.getMaximum().z, 0.1504f, 1e-6f);
    EXPECT_NEAR(mesh->mesh->bounds.getMinimum().x, 1.95f, 1e-6f);
    const AdmeshReport r = admesh(triangles, "builtin_beam");
    EXPECT_EQ(r.parts, 1);
    EXPECT_EQ(r.backwardsEdges, 0);
}

TEST(BuiltInMeshTest, OwnerGoneClearsEverythingOnTheNextBuild)
{
    auto wall = makeWall();
    auto limiter = makeWallBuildInPositionLimter();
    limiter->position = {1.0f, 1.0f};
    WallBuildIn_Mesh& built = build(*wall, {limiter, handHole({1.0f, 0.5f}, {0.2f, 0.15f, 0.08f}, 0.2f, 1)});
    // Shared ownership keeps the mesh alive after the wall is released; the plain reference from
    // `build` would dangle.
    std::shared_ptr<WallBuildIn_Mesh> mesh = std::static_pointer_cast<WallBuildIn_Mesh>(built.shared_from_this());
    ASSERT_TRUE(mesh->mesh);
    EXPECT_FALSE(builtintest::liveBars(mesh->wireGroup).empty());
    wall.reset();
    // `build` needs a wall, so the rebuild is requested by hand here.
    mesh->renderDirty = 1;
    mesh->updateRenderData();
    // The item list is emptied as well, not just what was built from it.
    EXPECT_TRUE(mesh->items.empty());
    EXPECT_FALSE(mesh->mesh);
    // The bars are really dropped, unlike in a rebuild with fewer limiters, where surplus bars
    // stay in the list with their removed flag set.
    EXPECT_TRUE(mesh->wireGroup->rebars.empty());
    EXPECT_TRUE(mesh->lineShape->outline->lines.empty());
}

TEST(BuiltInMeshTest, CollisionUpdatesHandOverTheMeshOrNothing)
{
    auto wall = makeWall();
    WallBuildIn_Mesh& mesh = build(*wall, {handHole({1.0f, 0.5f}, {0.2f, 0.15f, 0.08f}, 0.2f, 1)});
    // All three flags are raised but `updateRenderData` is not called. That `renderDirty` is 0
    // afterwards shows that the collision updates bring the render data up to date themselves.
    mesh.renderDirty = mesh.collisionDirty = mesh.collisionDirtyEx = 1;
    mesh.updateCollisionData();
    mesh.updateCollisionDataEx();
    EXPECT_EQ(mesh.collisionDirty, 0);
    EXPECT_EQ(mesh.collisionDirtyEx, 0);
    EXPECT_EQ(mesh.renderDirty, 0);
    ASSERT_TRUE(mesh.collisionMesh);
    // Compares the buffer pointers, not their contents: the collision mesh has to share the index
    // buffers of the render mesh.
    EXPECT_EQ(mesh.collisionMesh->triangleIndices, mesh.mesh->triangles);
    EXPECT_EQ(mesh.collisionMesh->lineIndices, mesh.mesh->edges);
    // Emptied: the null box and no buffers.
    mesh.items.clear();
    // The flags were cleared by the first round and changing the items does not go through a
    // setter, so they are raised again.
    mesh.renderDirty = mesh.collisionDirty = mesh.collisionDirtyEx = 1;
    mesh.updateCollisionData();
    mesh.updateCollisionDataEx();
    EXPECT_FALSE(mesh.collisionMesh->triangleIndices);
    EXPECT_FALSE(mesh.collisionMesh->lineIndices);
}

TEST(BuiltInMeshTest, OuterLeafMovesLimitersAndTiePlatesOutwards)
{
    Types types;
    types.add("TIE", 7, 0.04f, 0.06f, 0);  // k runs along x
    // Built without `makeWall`, because the outer leaf and the insulation have to be switched on
    // before `layoutSegments` runs.
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {3.0f, 2.9f, 0.2f};
    wall->mainSetting->haveOutsideComponent = 1;
    wall->mainSetting->haveWarmComponent = 1;
    wall->layoutSegments(true);
    ASSERT_TRUE(wall->outerLeafPart);
    // Outer face: past half the thickness, the insulation and the whole leaf.
    const float outer = -0.1f - wall->mainSetting->warmComponentWidth - wall->mainSetting->outsideComponentWidth;
    const float cover = wall->mainSetting->protection_Layer_Thickness;
    auto limiter = makeWallBuildInPositionLimter();
    limiter->position = {1.0f, 1.0f};
    WallBuildIn_Mesh& mesh = build(*wall, {limiter});
    auto bars = builtintest::liveBars(mesh.wireGroup);
    ASSERT_EQ(bars.size(), 2u);
    // The wire starts at the outer face of the leaf, while its inner end stays at 0.0925 as in a
    // wall without a leaf.
    EXPECT_NEAR(bars[0]->shape.lines[0].vertices.front().z, outer, 1e-5f);
    EXPECT_NEAR(bars[0]->shape.lines[0].vertices.back().z, 0.1f - 0.0075f, 1e-6f);

    build(*wall, {item("TIE", {1.0f, 1.2f})});
    ASSERT_TRUE(mesh.mesh);
    // The plate runs across y, from the leaf's outer face to the inner face.
    EXPECT_NEAR(mesh.mesh->bounds.getMinimum().z, outer, 1e-5f);
    EXPECT_NEAR(mesh.mesh->bounds.getMaximum().z, 0.1f, 1e-6f);
    // With flag 0 the plate runs along x, so its 5 mm lie across y: 1.2 - 0.0025 = 1.1975.
    EXPECT_NEAR(mesh.mesh->bounds.getMinimum().y, 1.1975f, 1e-6f);
    EXPECT_NEAR(mesh.mesh->bounds.getMinimum().x, 1.0f - 0.06f, 1e-6f);
    // Fetched again because the build has changed the group and the pointers held so far belong to
    // the limiter's bars.
    bars = builtintest::liveBars(mesh.wireGroup);
    ASSERT_EQ(bars.size(), 18u);  // a third set of wires in the leaf
    // Index 12 is the first wire of the third set. It keeps the cover and its own radius from the
    // leaf's outer face, measured inwards.
    EXPECT_NEAR(bars[12]->shape.lines[0].vertices.front().z, outer + cover + 0.002f, 1e-5f);
    const Triangles triangles = trianglesOf(mesh);
    const double hole = 12 * std::sin(2 * M_PI / 24) * 0.01 * 0.01;
    // The plate volume of the plain wall with the depth 0.2 replaced by the distance from the
    // inner to the outer face. The hole keeps its size and is taken off once.
    EXPECT_NEAR(signedVolume(triangles), 0.005 * (0.12 * (0.1 - outer) - hole), 1e-8);
}
