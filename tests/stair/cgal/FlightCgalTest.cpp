// The flight's concrete and bars checked with CGAL called directly: closed, outward-facing
// solids of the volume the flight reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "CgalOracle.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"

using namespace zel;
using VORN::Vector3;

namespace {

using Mesh = cgaloracle::SurfaceMesh;

std::shared_ptr<Stair> makeStair(bool flip = false)
{
    auto stair = makeObject<Stair>();
    stairSetting s = stair->getSetting();
    s.flipStartFlight = flip;
    EXPECT_TRUE(s.setTotalHeight(3.0f));
    stair->applySetting(s);
    return stair;
}

// A CGAL surface mesh of the flight's triangles: corners within 1e-5 joined, slivers with two
// equal corners dropped, nothing turned.
Mesh surfaceOf(const MoveableMesh& m)
{
    std::vector<cgaloracle::Point> points;
    std::map<std::array<long long, 3>, size_t> known;
    auto point = [&](int k) {
        const Vector3& v = (*m.positions)[size_t(k)];
        const std::array<long long, 3> key{std::llround(v.x * 1e5), std::llround(v.y * 1e5), std::llround(v.z * 1e5)};
        const auto [it, added] = known.emplace(key, points.size());
        if (added)
            points.push_back({v.x, v.y, v.z});
        return it->second;
    };
    std::vector<std::vector<size_t>> faces;
    const auto& t = *m.triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        const size_t a = point(t[k]), b = point(t[k + 1]), c = point(t[k + 2]);
        if (a != b && b != c && c != a)
            faces.push_back({a, b, c});
    }
    if (!cgaloracle::isPolygonSoupAPolygonMesh(faces)) {
        ADD_FAILURE() << "the flight's triangles do not form a polygon mesh";
        return Mesh();
    }
    return Mesh(points, faces);
}

}  // namespace

TEST(FlightCgal, PlainSkewedAndFlippedFlightsAreClosedOutwardSolids)
{
    // Seat heights of the plain flight's profile: a seat moved out by o adds o × height to the
    // side's area, and a skewed flight's volume is the mean of its two side areas times the width.
    auto plainStair = makeStair();
    subStairStair* plain = plainStair->collectFlights(true)[0];
    plain->setSideExtensionFlags(0);
    plain->markRenderDataDirty();
    plain->regenerate();
    plain->buildFlightMesh(true, false, false, nullptr, nullptr, nullptr, true);
    ASSERT_TRUE(plain->profile && !plain->profile->lines.empty());
    const auto& v = plain->profile->lines[0].vertices;
    ASSERT_GE(v.size(), 6u);
    const double bottomSeat = std::abs(double(v[0].y) - v[1].y), topSeat = std::abs(double(v[4].y) - v[5].y);
    const double width = plain->flightWidth();
    const double plainVolume = plain->concreteVolume;
    EXPECT_GT(bottomSeat, 0.05);
    EXPECT_GT(topSeat, 0.05);

    struct Case {
        const char* what;
        bool flip;
        int extensions;
        float bottomEdge, bottomShaft, topEdge, topShaft;
    };
    const Case cases[] = {
        {"plain", false, 0, 0, 0, 0, 0},
        {"plain with its side blocks", false, 1, 0, 0, 0, 0},
        {"skewed bottom", false, 0, 0.1f, 0.25f, 0, 0},
        {"skewed both ends", false, 0, 0, 0.3f, 0.1f, -0.05f},
        {"flipped", true, 1, 0, 0, 0, 0},
        {"flipped and skewed", true, 0, 0.2f, 0, 0, 0.15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stair = makeStair(c.flip);
        subStairStair* f = stair->collectFlights(true)[0];
        f->setSideExtensionFlags(c.extensions);
        f->bottomOffsetEdge = c.bottomEdge;
        f->bottomOffsetShaft = c.bottomShaft;
        f->topOffsetEdge = c.topEdge;
        f->topOffsetShaft = c.topShaft;
        f->markRenderDataDirty();
        f->regenerate();
        // The regenerated solid with its key holes, which the reported volume leaves in; then
        // the bare solid (without side blocks its triangles are final) of that volume.
        ASSERT_TRUE(f->meshData);
        std::shared_ptr<MoveableMesh> bare;
        double volume = 0;
        for (int pass = 0; pass < (c.extensions == 0 ? 2 : 1); ++pass) {
            const bool holed = pass == 0;
            SCOPED_TRACE(holed ? "with key holes" : "bare");
            if (!holed)
                bare = f->buildFlightMesh(true, false, false, nullptr, nullptr, nullptr, true);
            const Mesh sm = surfaceOf(holed ? *f->meshData : *bare);
            ASSERT_FALSE(sm.isEmpty());
            EXPECT_TRUE(sm.isValid());
            ASSERT_TRUE(sm.isClosed());
            EXPECT_TRUE(sm.isOutwardOriented());
            const double bodyVolume = sm.volume();
            EXPECT_GT(bodyVolume, 0);
            if (holed) {
                EXPECT_LT(bodyVolume, f->concreteVolume);
                EXPECT_GT(bodyVolume, 0.98 * f->concreteVolume);
            } else {
                EXPECT_NEAR(bodyVolume, f->concreteVolume, 1e-4 * f->concreteVolume);
                volume = bodyVolume;
            }
        }
        if (c.extensions == 0) {
            const double edgeArea = (plainVolume + width * (bottomSeat * c.bottomEdge + topSeat * c.topEdge)) / width;
            const double shaftArea = (plainVolume + width * (bottomSeat * c.bottomShaft + topSeat * c.topShaft)) / width;
            EXPECT_NEAR(volume, (edgeArea + shaftArea) / 2 * width, 1e-4 * plainVolume);
        }
    }
}

TEST(FlightCgal, BarsLieInsideTheConcreteAtCover)
{
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "plain");
        auto stair = makeStair(flip);
        subStairStair* f = stair->collectFlights(true)[0];
        // Against the flight's solid without its key holes and side blocks (which only add
        // concrete): the key holes have bars of their own around them.
        f->setSideExtensionFlags(0);
        f->markRenderDataDirty();
        f->regenerate();
        const float cover = stair->getSetting().coverThickness;
        const auto solid = f->buildFlightMesh(true, false, false, nullptr, nullptr, nullptr, false);
        const Mesh sm = surfaceOf(*solid);
        ASSERT_TRUE(sm.isClosed());
        const cgaloracle::SolidQueries concrete(sm);
        int checked = 0;
        std::array<double, subStairStair::kGroupCount> least;
        least.fill(1e9);
        std::array<std::string, subStairStair::kGroupCount> where;
        // The lifting rings and side loops stand out of the concrete by design.
        for (int slot = 0; slot < subStairStair::LS; ++slot) {
            const RebarBatch* g = f->group(slot);
            if (!g)
                continue;
            for (const auto& bar : g->copyRebarList(true)) {
                if (bar->removed)
                    continue;
                for (const SingleLine& line : bar->shape.lines)
                    for (size_t k = 0; k + 1 < line.vertices.size(); ++k) {
                        const Vector3 a = line.vertices[k].position() + bar->offset;
                        const Vector3 b = line.vertices[k + 1].position() + bar->offset;
                        // Points along the segment every 2 cm, its ends included.
                        const int n = std::max(1, int(std::ceil((b - a).length() / 0.02f)));
                        for (int j = 0; j <= n; ++j) {
                            const Vector3 q = a + (b - a) * (float(j) / float(n));
                            const cgaloracle::Point p{q.x, q.y, q.z};
                            ++checked;
                            ASSERT_EQ(concrete.side(p), cgaloracle::Side::Bounded)
                                << subStairStair::kGroupTags[size_t(slot)] << " bar at " << q.x << ' ' << q.y << ' ' << q.z;
                            // The bar's surface keeps at least most of the cover to the concrete's.
                            // Bars are laid with their axes at the cover from the faces.
                            const double clear = std::sqrt(concrete.squaredDistance(p));
                            if (clear < least[size_t(slot)]) {
                                least[size_t(slot)] = clear;
                                where[size_t(slot)] = std::string(subStairStair::kGroupTags[size_t(slot)]) + " bar at " +
                                        std::to_string(q.x) + ' ' + std::to_string(q.y) + ' ' + std::to_string(q.z);
                            }
                        }
                    }
            }
        }
        EXPECT_GT(checked, 100);
        for (int slot = 0; slot < subStairStair::LS; ++slot) {
            if (least[size_t(slot)] > 1e8)
                continue;
            // The key-hole hairpins run from the seat into the sloping soffit and come nearer it
            // there; they stay wholly inside.
            if (slot == subStairStair::KH) {
                EXPECT_GE(least[size_t(slot)], 2 * 0.005) << where[size_t(slot)];
            } else {
                EXPECT_GE(least[size_t(slot)], cover - 1e-4) << where[size_t(slot)];
            }
        }
    }
}

TEST(FlightCgal, BarWeightsAreTheNominalMasses)
{
    // Nominal mass per metre of a ribbed bar: 0.00617 d² kg/m, d in millimetres.
    auto stair = makeStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    int weighed = 0;
    for (int slot = 0; slot < subStairStair::kGroupCount; ++slot) {
        const RebarBatch* g = f->group(slot);
        if (!g)
            continue;
        for (const auto& bar : g->copyRebarList(true)) {
            if (bar->removed)
                continue;
            const float weight = bar->computeWeight(-1);
            double nominal = 0;
            for (SingleLine& line : bar->editShape().lines) {
                const double r = std::abs(line.sweepRadius) >= 1e-6f ? line.sweepRadius : bar->radius;
                const double d = 2000 * r;
                nominal += 0.00617 * d * d * line.getLength();
            }
            EXPECT_NEAR(weight, nominal, 3e-3 * nominal + 1e-6) << subStairStair::kGroupTags[size_t(slot)];
            ++weighed;
        }
    }
    EXPECT_GT(weighed, 10);
}
