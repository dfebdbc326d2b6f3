// Our single-precision spatial tests against CGAL's exact kernel: segment distances and ray/box
// intersections on random cases.
#include <gtest/gtest.h>

#include <CGAL/Bbox_3.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>

#include <cmath>
#include <random>

#include "geometry/SpatialTests.h"

using namespace zel;
using VORN::Aabb;
using VORN::Ray;
using VORN::Vector3;

namespace {

using EK = CGAL::Exact_predicates_exact_constructions_kernel;

EK::Point_3 exact(const Vector3& v) { return {v.x, v.y, v.z}; }

Vector3 randomUnit(std::mt19937& rng)
{
    std::normal_distribution<float> n(0, 1);
    Vector3 v(n(rng), n(rng), n(rng));
    v.normalise();
    return v;
}

}  // namespace

// Bar axes whose closest points lie inside both segments: the distance we measure is CGAL's
// exact segment distance, and contact is decided against r1 + r2 - 0.00001.
TEST(SpatialTestsCgalTest, SegmentClearanceMatchesExactDistance)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-3, 3), gap(0.001f, 0.2f), reach(0.2f, 2);
    int compared = 0;
    for (int i = 0; i < 400; ++i) {
        const Vector3 d1 = randomUnit(rng);
        Vector3 d2 = randomUnit(rng);
        if (d1.crossProduct(d2).length() < 0.05f) continue;  // not parallel
        const Vector3 n = d1.crossProduct(d2).normalisedCopy();
        const Vector3 c1(u(rng), u(rng), u(rng));
        const Vector3 c2 = c1 + n * gap(rng);
        const Vector3 p1 = c1 - d1 * reach(rng), p2 = c1 + d1 * reach(rng);
        const Vector3 q1 = c2 - d2 * reach(rng), q2 = c2 + d2 * reach(rng);
        const double exactDist = std::sqrt(CGAL::to_double(CGAL::squared_distance(EK::Segment_3(exact(p1), exact(p2)),
                                                                               EK::Segment_3(exact(q1), exact(q2)))));
        const float r = float(exactDist) / 2;
        const ClearanceResult touching = segmentClearance3D(p1, p2, q1, q2, r + 0.001f, r + 0.001f);
        ASSERT_TRUE(touching.hit) << "case " << i;
        EXPECT_NEAR(touching.distance, exactDist, 2e-5) << "case " << i;
        EXPECT_FALSE(segmentClearance3D(p1, p2, q1, q2, r - 0.001f, r - 0.001f).hit) << "case " << i;
        ++compared;
    }
    EXPECT_GT(compared, 300);
}

// Bar axes anywhere, most of them closest at an end of one or both (end-on and T-shaped): with
// radii large enough for every limit, the distance is CGAL's exact segment distance.
TEST(SpatialTestsCgalTest, EndRegionClearanceMatchesExactDistance)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(-1.5f, 1.5f);
    int compared = 0;
    for (int i = 0; i < 2000; ++i) {
        const Vector3 p1(u(rng), u(rng), u(rng)), p2(u(rng), u(rng), u(rng));
        Vector3 q1(u(rng), u(rng), u(rng)), q2(u(rng), u(rng), u(rng));
        // Every fourth pair starts the second bar next to the first one's side (T-shaped).
        if (i % 4 == 0) q1 = p1 + (p2 - p1) * 0.5f + randomUnit(rng) * 0.05f;
        Vector3 d1 = p2 - p1, d2 = q2 - q1;
        if (d1.length() < 0.05f || d2.length() < 0.05f) continue;
        if (d1.normalisedCopy().crossProduct(d2.normalisedCopy()).length() < 0.05f) continue;
        const double exactDist = std::sqrt(CGAL::to_double(CGAL::squared_distance(EK::Segment_3(exact(p1), exact(p2)),
                                                                               EK::Segment_3(exact(q1), exact(q2)))));
        Vector3 contact;
        const ClearanceResult r = segmentClearance3D(p1, p2, q1, q2, 10, 10, &contact);
        ASSERT_TRUE(r.hit) << "case " << i;
        EXPECT_NEAR(r.distance, exactDist, 2e-5) << "case " << i;
        // Equal radii: the contact point is halfway, so no farther than half the distance from
        // either segment.
        const double half = std::sqrt(CGAL::to_double(CGAL::squared_distance(EK::Segment_3(exact(p1), exact(p2)),
                                                                          exact(contact))));
        EXPECT_NEAR(half, exactDist / 2, 2e-5) << "case " << i;
        ++compared;
    }
    EXPECT_GT(compared, 1500);
}

// Parallel bars: the exact distance between the overlapping spans.
TEST(SpatialTestsCgalTest, ParallelClearanceMatchesExactDistance)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-3, 3), gap(0.01f, 0.2f), len(0.5f, 2);
    for (int i = 0; i < 200; ++i) {
        const Vector3 d = randomUnit(rng);
        Vector3 side = d.crossProduct(randomUnit(rng)).normalisedCopy();
        const Vector3 p1(u(rng), u(rng), u(rng));
        const Vector3 p2 = p1 + d * len(rng);
        const Vector3 q1 = p1 + side * gap(rng) + d * 0.2f;
        const Vector3 q2 = q1 + d * len(rng);
        const double exactDist = std::sqrt(CGAL::to_double(CGAL::squared_distance(EK::Segment_3(exact(p1), exact(p2)),
                                                                               EK::Segment_3(exact(q1), exact(q2)))));
        const float r = float(exactDist) / 2;
        const ClearanceResult hit = segmentClearance3D(p1, p2, q1, q2, r + 0.001f, r + 0.001f);
        ASSERT_TRUE(hit.hit) << "case " << i;
        EXPECT_NEAR(hit.distance, exactDist, 5e-5) << "case " << i;
        EXPECT_FALSE(segmentClearance3D(p1, p2, q1, q2, r - 0.001f, r - 0.001f).hit) << "case " << i;
    }
}

// Rays against boxes: hit or miss as CGAL says, for rays that do not graze the box (the answer
// is the same for the box grown and shrunk by 0.001).
TEST(SpatialTestsCgalTest, RayHitAabbAgreesWithCgal)
{
    std::mt19937 rng(13);
    std::uniform_real_distribution<float> u(-4, 4), half(0.1f, 2);
    int hits = 0, compared = 0;
    for (int i = 0; i < 2000; ++i) {
        const Vector3 centre(u(rng), u(rng), u(rng));
        const Vector3 halfSize(half(rng), half(rng), half(rng));
        const Vector3 origin(u(rng), u(rng), u(rng));
        Vector3 dir = randomUnit(rng);
        // Half the rays aim near the box, so that hits and near misses are common.
        if (i % 2 == 0) dir = (centre + Vector3(u(rng), u(rng), u(rng)) * 0.5f - origin).normalisedCopy();
        if (i % 10 == 0) dir = Vector3(dir.x, 0, dir.z).normalisedCopy();  // some rays parallel to a face
        auto cgalHit = [&](float grow) {
            const Vector3 mn = centre - halfSize - Vector3(grow), mx = centre + halfSize + Vector3(grow);
            const EK::Ray_3 ray(exact(origin), EK::Vector_3(dir.x, dir.y, dir.z));
            return CGAL::do_intersect(ray, CGAL::Bbox_3(mn.x, mn.y, mn.z, mx.x, mx.y, mx.z));
        };
        const bool grown = cgalHit(0.001f), shrunk = cgalHit(-0.001f);
        if (grown != shrunk) continue;
        ++compared;
        float nearT = 0, farT = 0;
        const bool ours = rayHitAabb(Ray(origin, dir), Aabb(centre, halfSize), &nearT, &farT);
        EXPECT_EQ(ours, grown) << "case " << i;
        if (ours && grown) {
            ++hits;
            EXPECT_LE(nearT, farT);
            const Vector3 entry = origin + dir * nearT;
            const Vector3 d = entry - centre;
            EXPECT_LE(std::fabs(d.x), halfSize.x + 1e-4f);
            EXPECT_LE(std::fabs(d.y), halfSize.y + 1e-4f);
            EXPECT_LE(std::fabs(d.z), halfSize.z + 1e-4f);
        }
    }
    EXPECT_GT(compared, 1800);
    EXPECT_GT(hits, 300);
}
