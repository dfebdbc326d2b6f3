// The quick ray casts of RaySides.h against the full tests they stand for, bit for bit, on random
// segments, polygons and vectors: points on the ray's line, a rounding step beside the tolerance,
// repeated points, axis and slanted rays, huge and not-finite coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "geometry/PlaneClassification.h"
#include "geometry/RaySides.h"

using namespace zel;
using VORN::Vector2;
using VORN::Vector3;

namespace raySidesTest {

bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct RandomPlan {
    std::mt19937 random;
    explicit RandomPlan(unsigned seed) : random(seed) {}
    float unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    Vector2 direction()
    {
        switch (below(4)) {
        case 0: {
            const Vector2 axes[4] = {Vector2(1, 0), Vector2(-1, 0), Vector2(0, 1), Vector2(0, -1)};
            return axes[below(4)];
        }
        case 1: {
            const float a = 6.2831853f * unit();
            return Vector2(std::cos(a), std::sin(a));
        }
        case 2: {
            Vector2 d(unit() - 0.5f, unit() - 0.5f);
            d.normalise();
            return d;
        }
        default:
            return Vector2(2.0f * (unit() - 0.5f), 2.0f * (unit() - 0.5f));  // not of unit length
        }
    }
    // A point near the ray's line: on it, a rounding step or a tolerance beside it, or anywhere.
    Vector2 pointNear(const Vector2& o, const Vector2& d, float scale)
    {
        const Vector2 normal(d.y, -d.x);
        const float along = scale * (2.0f * unit() - 0.5f);
        float off;
        switch (below(6)) {
        case 0: off = 0.0f; break;
        case 1: off = (below(2) ? 1.0f : -1.0f) * 1e-5f; break;
        case 2: off = (below(2) ? 1.0f : -1.0f) * std::nextafter(1e-5f, below(2) ? 1.0f : 0.0f); break;
        case 3: off = 1e-5f * (4.0f * unit() - 2.0f); break;
        default: off = scale * (2.0f * unit() - 1.0f);
        }
        Vector2 p = o + d * along + normal * off;
        if (below(40) == 0)
            p.x = below(2) ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
        return p;
    }
    Vector2 origin(float scale) { return Vector2(scale * (unit() - 0.5f), scale * (unit() - 0.5f)); }
    float scale()
    {
        const float scales[] = {1.0f, 30.0f, 2000.0f, 1e7f};
        return scales[below(4)];
    }
};

}  // namespace raySidesTest

using raySidesTest::RandomPlan;
using raySidesTest::sameFloat;

// Whenever the two ends' sides tell a segment beside the ray, the full test finds no hit.
TEST(RaySides, SegmentsBesideTheRayAreNoHits)
{
    RandomPlan plan(11);
    size_t beside = 0, asked = 0;
    for (int k = 0; k < 200000; ++k) {
        const float scale = plan.scale();
        const Vector2 o = plan.origin(scale), d = plan.direction();
        const Vector2 p1 = plan.pointNear(o, d, scale), p2 = plan.below(8) ? plan.pointNear(o, d, scale) : p1;
        const float tolerance = plan.below(2) ? 1e-5f : kRayTolerance * float(1 + plan.below(100));
        const RayHit2D full = rayHitSegment2D(o, d, p1, p2, tolerance);
        ++asked;
        if (!sidesBesideRay2D(raySide2D(o, d, p1), raySide2D(o, d, p2), tolerance))
            continue;
        ++beside;
        ASSERT_EQ(full.kind, -1) << k;
        ASSERT_TRUE(sameFloat(full.t, -1.0f)) << k;
    }
    // Both answers occur often.
    EXPECT_GT(beside, asked / 10);
    EXPECT_LT(beside, asked * 4 / 5);
}

// The polygon cast that passes over edges beside the ray appends the full cast's hits, in order.
TEST(RaySides, PolygonCastGivesTheFullHits)
{
    RandomPlan plan(12);
    size_t hitsSeen = 0;
    for (int k = 0; k < 40000; ++k) {
        const float scale = plan.scale();
        const Vector2 o = plan.origin(scale), d = plan.direction();
        VORN::FastArray<Vector3> polygon;
        const int n = plan.below(9);
        for (int i = 0; i < n; ++i) {
            if (i > 0 && plan.below(8) == 0) {
                polygon.push_back(polygon.back());  // a repeated point
                continue;
            }
            const Vector2 p = plan.pointNear(o, d, scale);
            polygon.push_back(Vector3(p.x, 0.5f, p.y));
        }
        VORN::FastArray<float> full, quick;
        full.push_back(7.0f);  // both append to what the list holds
        quick.push_back(7.0f);
        const bool fullFound = castRayAgainstPolygonXZ(o, d, polygon, full, 0.0f);
        const bool quickFound = castRayAgainstPolygonXZSkippingBeside(o, d, polygon, quick);
        ASSERT_EQ(fullFound, quickFound) << k;
        ASSERT_EQ(full.size(), quick.size()) << k;
        for (size_t i = 0; i < full.size(); ++i)
            ASSERT_TRUE(sameFloat(full[i], quick[i])) << k << " hit " << i;
        hitsSeen += full.size() - 1;
    }
    EXPECT_GT(hitsSeen, 20000u);
}

// normaliseUnlessUnit leaves the vector and returns the length exactly as normalise does.
TEST(RaySides, NormaliseUnlessUnitIsNormalise)
{
    RandomPlan plan(13);
    size_t unit = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Vector2 fixed[] = {Vector2(0, 0), Vector2(-0.0f, 0), Vector2(1, 0), Vector2(0, -1), Vector2(1, 1e-30f),
                             Vector2(1e-20f, 1e-20f), Vector2(3e19f, 3e19f), Vector2(nan, 0), Vector2(inf, 0),
                             Vector2(0.6f, 0.8f), Vector2(std::nextafter(1.0f, 2.0f), 0)};
    for (int k = 0; k < 200000; ++k) {
        Vector2 v;
        if (k < int(std::size(fixed)))
            v = fixed[k];
        else if (plan.below(2))
            v = plan.direction();
        else
            v = Vector2(plan.scale() * (plan.unit() - 0.5f), plan.scale() * (plan.unit() - 0.5f));
        Vector2 a = v, b = v;
        const float la = a.normalise();
        const float lb = normaliseUnlessUnit(b);
        ASSERT_TRUE(sameFloat(la, lb)) << k;
        ASSERT_TRUE(sameFloat(a.x, b.x)) << k;
        ASSERT_TRUE(sameFloat(a.y, b.y)) << k;
        unit += v.x * v.x + v.y * v.y == 1.0f ? 1 : 0;
    }
    EXPECT_GT(unit, 20000u);
}
