// Scalar helpers and the ray tests of Math, the ray-triangle test checked against Eigen.
#include <gtest/gtest.h>

#include "MathOracle.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Ray.h"
#include "vorn/core/Sphere.h"

using namespace VORN;
using mathoracle::near;
using mathoracle::toEigen;

TEST(Math, RealEqualIsInclusiveAndDefaultsToFloatEpsilon)
{
    struct Case {
        float a, b, tol;
        bool equal;
    };
    // Next to 1.0 floats are 1.19e-7 apart, so the first pair differs by exactly the tolerance and
    // the second by two such steps. The third pair differs by exactly 1, which again has to count
    // as equal.
    const Case cases[] = {
        {1.0f, 1.0f + 1.1920929e-7f, 1.1920929e-7f, true},
        {1.0f, 1.0f + 2.4e-7f, 1.1920929e-7f, false},
        {-666666.0f, -666665.0f, 1.0f, true},
        {0.06f, 0.0603f, 0.0004f, true},
        {0.0f, 0.00005f, 0.00004f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Math::RealEqual(c.a, c.b, c.tol), c.equal) << c.a << " " << c.b;
    // Near 2.0 the float spacing is about 2.4e-7, so adding 1e-7 rounds back to 2.0 itself. Adding
    // 1e-6 moves four steps and exceeds the default tolerance, which does not grow with the
    // operands.
    EXPECT_TRUE(Math::RealEqual(2.0f, 2.0f + 1e-7f));
    EXPECT_FALSE(Math::RealEqual(2.0f, 2.0f + 1e-6f));
}

TEST(Math, AnglesAndClampedInverseTrigonometry)
{
    EXPECT_FLOAT_EQ(Radian(Degree(180)).valueRadians(), Math::PI);
    EXPECT_FLOAT_EQ(Degree(Radian(Math::HALF_PI)).valueDegrees(), 90.0f);
    EXPECT_FLOAT_EQ(Math::HALF_PI * 2, Math::PI);
    // Slightly out of range by rounding gives the end value, not NaN.
    EXPECT_EQ(Math::ACos(1.0000001f).valueRadians(), 0.0f);
    EXPECT_FLOAT_EQ(Math::ACos(-1.5f).valueRadians(), Math::PI);
    EXPECT_FLOAT_EQ(Math::ASin(2.0f).valueRadians(), Math::HALF_PI);
    EXPECT_FLOAT_EQ(Math::ASin(-2.0f).valueRadians(), -Math::HALF_PI);
}

TEST(Math, RayTriangleAgreesWithPlaneHitAndBarycentricTest)
{
    const Vector3 a(0, 0, 0), b(4, 0, 0), c(0, 4, 1);
    // The plane of the triangle is z = y / 4. The set includes hits from both sides, a miss beyond
    // the slanted edge, a triangle behind the origin, a ray aimed at corner a, and one lying in
    // the plane itself.
    const Ray rays[] = {
        Ray({1, 1, 5}, {0, 0, -1}),      Ray({1, 1, -5}, {0, 0, 1}),   Ray({3.9f, 3.9f, 5}, {0, 0, -1}),
        Ray({-1, 1, 5}, {0.3f, 0, -1}),  Ray({1, 1, 5}, {0, 0, 1}),    Ray({0.5f, 0.5f, 2}, {0.1f, 0.2f, -1}),
        Ray({10, 10, 10}, {-1, -1, -1}), Ray({1, 1, 0.25f}, {1, 0, 0}),
    };
    const Eigen::Vector3f ea = toEigen(a), eb = toEigen(b), ec = toEigen(c);
    auto plane = Eigen::Hyperplane<float, 3>::Through(ea, eb, ec);
    for (const Ray& r : rays) {
        Eigen::ParametrizedLine<float, 3> line(toEigen(r.getOrigin()), toEigen(r.getDirection()));
        float t = line.intersectionParameter(plane);
        bool expected = false;
        // A ray parallel to the plane divides by zero, so t is infinite or NaN and counts as a
        // miss. A negative t means the plane lies behind the origin.
        if (std::isfinite(t) && t >= 0) {
            // Barycentric coordinates of the plane hit.
            Eigen::Vector3f p = line.pointAt(t);
            Eigen::Matrix<float, 3, 2> edges;
            edges << eb - ea, ec - ea;
            // Solves p - a = u * (b - a) + v * (c - a), three equations for two unknowns, hence
            // the least-squares solver. The first ray meets the plane at (1, 1, 0.25), which gives
            // u = v = 0.25 and lies inside.
            Eigen::Vector2f uv = edges.colPivHouseholderQr().solve(p - ea);
            expected = uv.x() >= 0 && uv.y() >= 0 && uv.x() + uv.y() <= 1;
        }
        auto hit = Math::intersects(r, a, b, c, true, true);
        EXPECT_EQ(hit.first, expected) << "ray from " << r.getOrigin().x << "," << r.getOrigin().y << "," << r.getOrigin().z;
        if (expected) {
            EXPECT_TRUE(near(hit.second, t, 1e-5f));
        }

        // One-sided forms: the front is where the winding runs counter-clockwise.
        bool fromFront = (eb - ea).cross(ec - ea).dot(toEigen(r.getDirection())) < 0;
        // The two flags admit hits from the front and from the back. The first ray runs against
        // the normal (0, -4, 16), so it counts with the first flag alone and misses with the
        // second alone.
        EXPECT_EQ(Math::intersects(r, a, b, c, true, false).first, expected && fromFront);
        EXPECT_EQ(Math::intersects(r, a, b, c, false, true).first, expected && !fromFront);
    }
}

TEST(Math, RayAgainstPlaneSphereAndBox)
{
    const Plane ground(Vector3::UNIT_Y, 0.0f);
    EXPECT_EQ(Ray({0, 5, 0}, {0, -1, 0}).intersects(ground), std::make_pair(true, 5.0f));
    EXPECT_FALSE(Ray({0, 5, 0}, {0, 1, 0}).intersects(ground).first);  // plane behind
    EXPECT_FALSE(Ray({0, 5, 0}, {1, 0, 0}).intersects(ground).first);  // parallel

    const Sphere ball(Vector3(0, 0, -10), 2);
    EXPECT_TRUE(near(Ray({0, 0, 0}, {0, 0, -1}).intersects(ball).second, 8.0f));
    EXPECT_FALSE(Ray({0, 0, 0}, {0, 0, 1}).intersects(ball).first);  // sphere behind the ray
    // From inside the sphere the default reports distance 0. Passing false, as on the next line,
    // reports the way out instead, here the radius 2.
    EXPECT_EQ(Ray({0, 0, -10}, {0, 0, 1}).intersects(ball), std::make_pair(true, 0.0f));
    EXPECT_TRUE(near(Ray({0, 0, -10}, {0, 0, 1}).intersects(ball, false).second, 2.0f));

    struct Case {
        Ray ray;
        bool hit;
        float entry, exit;
    };
    // The arguments are the centre and the half sizes, so the box spans -1 to 1, -2 to 2 and -3 to
    // 3. A ray from x = -5 thus enters at 4 and leaves at 6.
    const Aabb box(Vector3(0, 0, 0), Vector3(1, 2, 3));
    const Case cases[] = {
        {Ray({-5, 0, 0}, {1, 0, 0}), true, 4, 6},
        {Ray({0, 0, 0}, {0, 1, 0}), true, 0, 2},      // origin inside
        {Ray({5, 0, 0}, {1, 0, 0}), false, 0, 0},     // box behind
        {Ray({-5, 3, 0}, {1, 0, 0}), false, 0, 0},    // parallel, outside the y slab
        {Ray({-5, 2, 0}, {1, 0, 0}), true, 4, 6},     // grazing the top face
        {Ray({-3, -3, 0}, {1, 1, 0}), true, 2, 4},
    };
    for (const Case& c : cases) {
        // Starting at -1, which no expected distance equals, exposes outputs that were not
        // written. On a miss they are not examined.
        float entry = -1, exit = -1;
        EXPECT_EQ(Math::intersects(c.ray, box, &entry, &exit), c.hit);
        if (c.hit) {
            EXPECT_TRUE(near(entry, c.entry));
            EXPECT_TRUE(near(exit, c.exit));
            EXPECT_TRUE(near(c.ray.intersects(box).second, c.entry));
        }
    }
    EXPECT_FALSE(Ray({0, 0, 0}, {1, 0, 0}).intersects(Aabb::BOX_NULL).first);
    float entry = -1, exit = -1;
    EXPECT_TRUE(Math::intersects(Ray({0, 0, 0}, {1, 0, 0}), Aabb::BOX_INFINITE, &entry, &exit));
    // The origin is already inside an endless box, so entry is 0 and there is no finite exit.
    EXPECT_EQ(entry, 0.0f);
    EXPECT_EQ(exit, Math::POS_INFINITY);
}
