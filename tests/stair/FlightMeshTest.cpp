// The flight's concrete checked by ADMesh (an STL reader nobody here wrote): closed, one part,
// consistently oriented, and of the volume the flight reports.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "RecordingConsole.h"
#include "foundation/LogBase.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "stair/Stair.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"
#include "TempDir.h"

using namespace zel;
using VORN::Vector3;

namespace {

std::shared_ptr<Stair> flightMeshStair(bool flip = false)
{
    auto stair = makeObject<Stair>();
    stairSetting s = stair->getSetting();
    s.flipStartFlight = flip;
    EXPECT_TRUE(s.setTotalHeight(3.0f));
    stair->applySetting(s);
    return stair;
}

// Signed volume by the divergence theorem: positive when the triangles face outwards.
double signedVolume(const MoveableMesh& m)
{
    double v = 0;
    const auto& p = *m.positions;
    const auto& t = *m.triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        const Vector3 a = p[size_t(t[k])], b = p[size_t(t[k + 1])], c = p[size_t(t[k + 2])];
        v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
              double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
             6.0;
    }
    return v;
}

// Directed edges used twice: a consistently oriented closed mesh has none.
size_t repeatedDirectedEdges(const MoveableMesh& m)
{
    std::map<std::array<float, 6>, int> uses;
    const auto& p = *m.positions;
    const auto& t = *m.triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3)
    {
        const Vector3 c[3] = {p[size_t(t[k])], p[size_t(t[k + 1])], p[size_t(t[k + 2])]};
        // Slivers with two equal corners have no side to face.
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
            continue;
        for (size_t j = 0; j < 3; ++j) {
            const Vector3 a = c[j], b = c[(j + 1) % 3];
            ++uses[{a.x, a.y, a.z, b.x, b.y, b.z}];
        }
    }
    size_t repeated = 0;
    for (const auto& [edge, n] : uses)
        repeated += n > 1 ? 1 : 0;
    return repeated;
}

struct AdmeshReport {
    int parts = -1, backwardsEdges = -1, facetsReversed = -1, disconnected = -1;
    double volume = 0;
};

AdmeshReport admesh(const MoveableMesh& m, const std::string& name)
{
    const std::string path = (testsupport::programTempDir().string() + "/") + name + ".stl";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string header(80, '\0');
        out.write(header.data(), 80);
        const auto& p = *m.positions;
        const auto& t = *m.triangles;
        const uint32_t count = uint32_t(t.size() / 3);
        out.write(reinterpret_cast<const char*>(&count), 4);
        for (size_t k = 0; k + 2 < t.size(); k += 3) {
            const float zero[3] = {0, 0, 0};
            out.write(reinterpret_cast<const char*>(zero), 12);
            for (int j = 0; j < 3; ++j) {
                const Vector3 v = p[size_t(t[k + size_t(j)])];
                const float xyz[3] = {v.x, v.y, v.z};
                out.write(reinterpret_cast<const char*>(xyz), 12);
            }
            const char attribute[2] = {0, 0};
            out.write(attribute, 2);
        }
    }
    AdmeshReport r;
    FILE* pipe = popen(("/usr/bin/admesh '" + path + "' 2>&1").c_str(), "r");
    if (!pipe)
        return r;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        const std::string s = line;
        auto after = [&](const char* key) { return s.substr(s.find(':', s.find(key)) + 1); };
        if (s.find("Number of parts") != std::string::npos) {
            r.parts = std::stoi(after("Number of parts"));
            r.volume = std::stod(after("Volume"));
        } else if (s.find("Backwards edges") != std::string::npos) {
            r.backwardsEdges = std::stoi(after("Backwards edges"));
        } else if (s.find("Facets reversed") != std::string::npos) {
            r.facetsReversed = std::stoi(after("Facets reversed"));
        } else if (s.find("Total disconnected facets") != std::string::npos) {
            r.disconnected = std::stoi(after("Total disconnected facets"));
        }
    }
    pclose(pipe);
    return r;
}

}  // namespace

TEST(FlightMesh, PlainSkewedAndFlippedFlightsAreClosedSolids)
{
    struct Case {
        const char* what;
        bool flip;
        float bottomEdge, bottomShaft, topEdge, topShaft;
    };
    const Case cases[] = {
        {"plain", false, 0, 0, 0, 0},
        {"skewed ends", false, 0, 0.3f, 0.1f, -0.05f},
        {"flipped", true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto stair = flightMeshStair(c.flip);
        subStairStair* f = stair->collectFlights(true)[0];
        f->bottomOffsetEdge = c.bottomEdge;
        f->bottomOffsetShaft = c.bottomShaft;
        f->topOffsetEdge = c.topEdge;
        f->topOffsetShaft = c.topShaft;
        f->markRenderDataDirty();
        f->regenerate();
        ASSERT_TRUE(f->meshData) << c.what;
        const MoveableMesh& m = *f->meshData;
        const double own = signedVolume(m);
        EXPECT_GT(own, 0) << c.what << ": faces point inwards";
        EXPECT_NEAR(own, f->concreteVolume, 2e-3 * f->concreteVolume) << c.what;
        const AdmeshReport r = admesh(m, std::string("flight_") + std::to_string(int(&c - cases)));
        EXPECT_EQ(r.parts, 1) << c.what;
        EXPECT_EQ(r.disconnected, 0) << c.what;
        EXPECT_EQ(r.backwardsEdges, 0) << c.what;
        EXPECT_EQ(repeatedDirectedEdges(m), 0u) << c.what;
        EXPECT_NEAR(r.volume, f->concreteVolume, 2e-3 * f->concreteVolume) << c.what;
        // The top block reaches over the stairwell gap: 0.1 - 0.015 beyond the flight's width.
        const float w = f->flightWidth() + 0.085f;
        if (c.flip) {
            EXPECT_NEAR(m.bounds.getMinimum().z, -w, 1e-5f);
            EXPECT_NEAR(m.bounds.getMaximum().z, 0, 1e-5f);
        } else {
            EXPECT_NEAR(m.bounds.getMinimum().z, 0, 1e-5f);
            EXPECT_NEAR(m.bounds.getMaximum().z, w, 1e-5f);
        }
    }
}

TEST(FlightMesh, SideExtensionsAddTheirBlocks)
{
    auto stair = flightMeshStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->setSideExtensionFlags(0);
    f->regenerate();
    const float plain = f->concreteVolume;
    const auto& v = f->profile->lines[0].vertices;
    // Top block: above the top seat's underside and beyond the last nosing (two-point nosing).
    const float top = (v[4].x - v[7].x) * (v[5].y - v[4].y) - 0.5f * 0.01f * 0.01f;
    // Bottom block: the seat, and the soffit wedge up to the first riser.
    const float xr = v[v.size() - 2].x;
    const float yr = v[2].y + (xr - v[2].x) / (v[3].x - v[2].x) * (v[3].y - v[2].y);
    const float bottom = xr * (v[0].y - v[1].y) - 0.5f * (xr - v[2].x) * (yr - v[1].y);
    for (int flags : {1, 2, 3}) {
        f->setSideExtensionFlags(flags);
        f->regenerate();
        const float added = ((flags & 1) ? top : 0.0f) + ((flags & 2) ? bottom : 0.0f);
        EXPECT_NEAR(f->concreteVolume, plain + added * 0.085f, 1e-5f) << flags;
        EXPECT_NEAR(signedVolume(*f->meshData), f->concreteVolume, 2e-3 * f->concreteVolume) << flags;
        EXPECT_EQ(repeatedDirectedEdges(*f->meshData), 0u) << flags;
        const AdmeshReport r = admesh(*f->meshData, "extension_" + std::to_string(flags));
        EXPECT_EQ(r.parts, 1) << flags;
        EXPECT_EQ(r.disconnected, 0) << flags;
        EXPECT_EQ(r.backwardsEdges, 0) << flags;
        EXPECT_NEAR(r.volume, f->concreteVolume, 2e-3 * f->concreteVolume) << flags;
        // The bottom block reaches as far as the top block over the stairwell gap.
        EXPECT_NEAR(f->meshData->bounds.getMaximum().z, f->flightWidth() + 0.085f, 1e-5f) << flags;
    }
    // Skewed bottom end: the block follows the shaft-side end face and leans over the gap.
    f->bottomOffsetEdge = 0.0f;
    f->bottomOffsetShaft = 0.2f;
    f->setSideExtensionFlags(2);
    f->markRenderDataDirty();
    f->regenerate();
    EXPECT_NEAR(signedVolume(*f->meshData), f->concreteVolume, 2e-3 * f->concreteVolume);
    EXPECT_EQ(repeatedDirectedEdges(*f->meshData), 0u);
    EXPECT_EQ(admesh(*f->meshData, "extension_skewed").disconnected, 0);
    f->bottomOffsetShaft = 0.0f;
    // A second piece of a cut flight gets no extension.
    f->settingLink = 1;
    f->markRenderDataDirty();
    f->regenerate();
    EXPECT_NEAR(f->concreteVolume, plain, 1e-6f);
}

TEST(FlightMesh, KeyHolesAndRecessesOpenTheSolid)
{
    auto stair = flightMeshStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    const MoveableMesh& m = *f->meshData;
    size_t holeLoops = 0;
    for (const PolygonData& polygon : *m.polygons)
        holeLoops += polygon.loops.size() - 1;
    // Four key holes through the seats (a loop at each end), the two bottom ones counterbored (a
    // loop at the step too), and two side recesses (a loop in the edge-side face).
    EXPECT_EQ(holeLoops, 4u * 2u + 2u + 2u);
    EXPECT_EQ(repeatedDirectedEdges(m), 0u);
    EXPECT_GT(signedVolume(m), 0);
    EXPECT_LT(signedVolume(m), f->concreteVolume);
}

TEST(FlightMesh, SkewedVolumeIsTheMeanOfTheEndAreas)
{
    auto stair = flightMeshStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->setSideExtensionFlags(0);
    f->regenerate();
    const float plain = f->concreteVolume;
    f->bottomOffsetEdge = 0;
    f->bottomOffsetShaft = 0.2f;
    f->markRenderDataDirty();
    f->regenerate();
    // The shaft side's bottom seat is 0.2 longer over the seat's 0.18 depth.
    EXPECT_NEAR(f->concreteVolume, plain + 0.2f * 0.18f / 2 * f->flightWidth(), 1e-4f);
}

TEST(FlightMesh, StepShiftIsDroppedWhenASeatGetsTooShort)
{
    auto stair = flightMeshStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    f->setStepShift(0.5f);
    f->regenerate();
    EXPECT_EQ(f->stepShift, 0);
    // A build that does not store keeps the value and shifts unchecked.
    f->stepShift = 0.5f;
    auto mesh = f->buildFlightMesh(false, false, false, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(f->stepShift, 0.5f);
    EXPECT_FALSE(mesh->positions->empty());
}

TEST(FlightMesh, MirroringTwiceRestoresTheFlight)
{
    auto stair = flightMeshStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    const std::vector<Vector3> before(f->meshData->positions->begin(), f->meshData->positions->end());
    const Vector3 at = f->getPosition();
    f->labelDirty = 0;
    f->mirrorAcrossWidth();
    // The label moves with the flight at the next regeneration.
    EXPECT_EQ(f->labelDirty, 1);
    EXPECT_GT(signedVolume(*f->meshData), 0);
    EXPECT_EQ(repeatedDirectedEdges(*f->meshData), 0u);
    EXPECT_NEAR(f->getPosition().z, 3.0f - at.z, 1e-6f);
    f->mirrorAcrossWidth();
    const std::vector<Vector3> after(f->meshData->positions->begin(), f->meshData->positions->end());
    EXPECT_EQ(after, before);
    EXPECT_NEAR(f->getPosition().z, at.z, 1e-6f);
}

TEST(FlightMesh, LandingsAreClosedSolids)
{
    auto stair = flightMeshStair();
    for (subStariPlatform* l : stair->collectPlatforms(true)) {
        l->updateRenderData();
        ASSERT_TRUE(l->meshData);
        EXPECT_GT(signedVolume(*l->meshData), 0);
        const AdmeshReport r = admesh(*l->meshData, "landing" + std::to_string(l->flightIndex));
        EXPECT_EQ(r.parts, 1);
        EXPECT_EQ(r.backwardsEdges, 0);
        EXPECT_EQ(repeatedDirectedEdges(*l->meshData), 0u);
    }
}

TEST(FlightMesh, AFlightThatCannotBeOutlinedIsEmpty)
{
    auto stair = flightMeshStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->ownSetting->mEditBoxPlatformDownThickness = 5.0f;
    f->markRenderDataDirty();
    f->regenerate();
    ASSERT_TRUE(f->meshData);
    EXPECT_TRUE(f->meshData->positions->empty());
    EXPECT_EQ(f->concreteVolume, 0);
}

TEST(FlightMesh, AFlightWhoseProfileCrossesItselfIsEmpty)
{
    // Step tables of flight 0 (top group first) whose steps cross the soffit or one another.
    std::vector<StepComp> zigzag;
    for (int k = 0; k < 12; ++k)
        zigzag.push_back(k % 2 == 0 ? StepComp{-0.35f, -0.1f, 1} : StepComp{0.3f, 0.15f, 1});
    const std::vector<std::vector<StepComp>> tables = {
        {{0.26f, 0.15f, 6}, {0.26f, -0.7f, 1}, {0.26f, 0.15f, 6}},
        zigzag,
    };
    for (size_t c = 0; c < tables.size(); ++c) {
        auto stair = flightMeshStair();
        stair->setting.steps.back() = tables[c];
        subStairStair* f = stair->collectFlights(true)[0];
        ASSERT_EQ(f->flightIndex, 0);
        ASSERT_FALSE(stair->setting.buildFlightProfile(0, false, f->ownSetting.get()).empty()) << c;
        testsupport::RecordingConsole console;
        f->markRenderDataDirty();
        f->regenerate();
        ASSERT_TRUE(f->meshData) << c;
        EXPECT_TRUE(f->meshData->positions->empty()) << c;
        EXPECT_EQ(f->concreteVolume, 0) << c;
        EXPECT_GE(console.count(kConsoleError), 1) << c;
    }
}

TEST(FlightMesh, GroovesAndRailingHoles)
{
    auto stair = flightMeshStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    ASSERT_TRUE(f->detailMesh);
    auto holeLoops = [](const MoveableMesh& m) {
        size_t n = 0;
        for (const PolygonData& polygon : *m.polygons)
            n += polygon.loops.size() - 1;
        return n;
    };
    // Two grooves on each of the ten treads.
    EXPECT_EQ(holeLoops(*f->detailMesh), holeLoops(*f->meshData) + 20u);
    // Four railing holes by the 20 % and 80 % steps, as solids of their own.
    ASSERT_TRUE(f->stepHoleMesh);
    EXPECT_GT(f->stepHoleMesh->positions->size(), 0u);
    EXPECT_NEAR(f->stepHoleMesh->getBounds().getMaximum().z, 1.43f - 0.07f + 0.035f, 1e-4f);
    // Grooves off: the grooved solid is the main solid; railing holes off: no railing solid.
    f->ownSetting->mSetSlip = false;
    f->ownSetting->mIsCreateStepHole = false;
    f->markRenderDataDirty();
    f->regenerate();
    EXPECT_EQ(f->detailMesh->positions->size(), f->meshData->positions->size());
    EXPECT_FALSE(f->stepHoleMesh);
    // Embedded plates on the stairwell-side face, 6 mm thick.
    f->ownSetting->mIsCreateStepHole_M3 = true;
    f->markRenderDataDirty();
    f->regenerate();
    ASSERT_TRUE(f->stepHoleMesh);
    EXPECT_NEAR(f->stepHoleMesh->getBounds().getMaximum().z, 1.43f + 0.006f, 1e-5f);
    EXPECT_NEAR(f->stepHoleMesh->getBounds().getMinimum().z, 1.43f + 0.0001f, 1e-5f);
}

TEST(FlightMesh, EdgeHolesAreCutOutOfTheSolid)
{
    auto stair = flightMeshStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    const double whole = signedVolume(*f->meshData);
    // Over the bottom seat: in the flight's frame x -0.13 ... 0.17, z 0.48 ... 0.78.
    EdgeHole hole{1.0f, 0.8f, 1.3f, 0.5f};
    ASSERT_TRUE(stair->addEdgeHole(hole));
    f->regenerate();
    const MoveableMesh& m = *f->meshData;
    EXPECT_NEAR(signedVolume(m), whole - 0.17 * 0.18 * 0.3, 1e-4);
    EXPECT_EQ(repeatedDirectedEdges(m), 0u);
    const AdmeshReport r = admesh(m, "flight_with_hole");
    EXPECT_EQ(r.parts, 1);
    EXPECT_EQ(r.backwardsEdges, 0);
    EXPECT_NEAR(r.volume, whole - 0.17 * 0.18 * 0.3, 1e-4);
    // A second hole, over the top seat (x 2.97 ... 3.27 in the flight, past its end at 3.14): both
    // go in one difference.
    EdgeHole top{4.1f, 0.8f, 4.4f, 0.5f};
    ASSERT_TRUE(stair->addEdgeHole(top));
    f->regenerate();
    EXPECT_NEAR(signedVolume(*f->meshData), whole - 0.17 * 0.18 * 0.3 - (3.14 - 2.97) * 0.18 * 0.3, 1e-4);
    EXPECT_EQ(repeatedDirectedEdges(*f->meshData), 0u);
    // The landing above the flight keeps its solid where no hole reaches it.
    for (subStariPlatform* l : stair->collectPlatforms(true)) {
        l->updateRenderData();
        EXPECT_GT(signedVolume(*l->meshData), 0);
    }
}

TEST(FlightMesh, RailingHolesMergedIntoTheCutTargetsTreads)
{
    auto stair = flightMeshStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    auto holeLoops = [](const MoveableMesh& m) {
        size_t n = 0;
        for (const PolygonData& polygon : *m.polygons)
            n += polygon.loops.size() - 1;
        return n;
    };
    // The drawings' call: grooved copy, railing items and the cut solid, nothing stored.
    for (bool withGrooved : {true, false}) {
        MoveableMesh grooved, items, cut;
        const float volume = f->concreteVolume;
        f->buildFlightMesh(true, true, true, withGrooved ? &grooved : nullptr, &items, &cut, false);
        EXPECT_EQ(f->concreteVolume, volume);
        ASSERT_GT(items.positions->size(), 0u);
        const size_t groovedHoles = holeLoops(*f->detailMesh);
        // Four railing holes open four treads; their walls and bottoms join the solid.
        EXPECT_EQ(holeLoops(cut), groovedHoles + 4u) << withGrooved;
        EXPECT_EQ(cut.positions->size(), f->detailMesh->positions->size() + items.positions->size()) << withGrooved;
        EXPECT_EQ(cut.polygons->size(), f->detailMesh->polygons->size() + items.polygons->size() - 4u) << withGrooved;
        if (withGrooved) {
            EXPECT_EQ(holeLoops(grooved), groovedHoles);
        }
        // The hole tops lie on the treads at the shaft-side distance.
        EXPECT_NEAR(cut.getBounds().getMaximum().z, f->meshData->getBounds().getMaximum().z, 1e-5f);
    }
    // Railing holes off: the cut solid is the grooved solid.
    f->ownSetting->mIsCreateStepHole = false;
    MoveableMesh cut;
    f->buildFlightMesh(true, true, true, nullptr, nullptr, &cut, false);
    EXPECT_EQ(holeLoops(cut), holeLoops(*f->detailMesh));
}
