/*
 * Checks four plan-geometry helpers against small hand-made shapes: reading a circle from a closed
 * outline, averaging the largest group of close values, finding the circle nearest a point, and
 * telling whether bars cross. The two outline builders lay their points in the plane y = 0 around
 * the origin, so expected centres and distances can be read off directly. A diameter of -1 stands
 * for "no circle" throughout.
 */
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "rebar/RebarData.h"
#include "ui/ShapeMeasures.h"
#include "vorn/core/Matrix4.h"

using namespace zel;

namespace {

// Regular polygon whose corners lie on the circle of the given radius; closed supplies the last
// edge, so the first point is not repeated.
SingleLine polygon(int count, float radius)
{
    SingleLine line;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        line.addPoint(VORN::Vector3(radius * static_cast<float>(std::cos(a)), 0, radius * static_cast<float>(std::sin(a))));
    }
    line.closed = true;
    return line;
}

// A circle of radius r drawn as two half-circle arcs (bulge 1 each).
SingleLine twoHalfArcs(float r)
{
    SingleLine line;
    line.arcMode = 1;
    line.addPoint(VORN::Vector3(-r, 0, 0), 1.0f);
    line.addPoint(VORN::Vector3(r, 0, 0), 1.0f);
    line.closed = true;
    return line;
}

TEST(ShapeMeasures, CircleOfOutline)
{
    // Seven corners are still too few to count as a circle, while 36 corners at radius 0.5 give
    // diameter 1.0.
    EXPECT_EQ(circleOfOutline(polygon(7, 1.0f)).diameter, -1);
    EXPECT_EQ(circleOfOutline(polygon(4, 1.0f)).diameter, -1);
    const CircleRecord arcs = circleOfOutline(twoHalfArcs(0.1f));
    EXPECT_NEAR(arcs.diameter, 0.2, 1e-6);
    EXPECT_NEAR(arcs.centre.x, 0.0f, 1e-6);
    const CircleRecord fine = circleOfOutline(polygon(36, 0.5f));
    EXPECT_NEAR(fine.diameter, 1.0, 1e-5);
}

TEST(ShapeMeasures, DominantClusterMean)
{
    // 5.0 stands apart and is left out: (1.0 + 1.1 + 1.2) / 3 = 1.1.
    EXPECT_FLOAT_EQ(dominantClusterMean({1.0f, 1.1f, 1.2f, 5.0f}), 1.1f);
    EXPECT_FLOAT_EQ(dominantClusterMean({3.0f, 1.0f}), 3.0f);
    // Equally large groups: the first (smallest values) wins.
    EXPECT_FLOAT_EQ(dominantClusterMean({10.0f, 10.0f, 0.0f, 0.0f}), 0.0f);
    EXPECT_FLOAT_EQ(dominantClusterMean({2.0f, 2.0f, 2.0f}), 2.0f);
}

TEST(ShapeMeasures, NearestCircleHonoursTheSizeLimit)
{
    auto small = makeShape3D();
    small->outline->addLine(twoHalfArcs(0.1f));
    std::vector<std::shared_ptr<Shape3D>> entities{small};
    const VORN::Matrix4 identity = VORN::Matrix4::IDENTITY;
    // Diameter 0.2 < 5 x 1 x 0.05, distance 0.1 < 2 x 0.2.
    EXPECT_NEAR(findNearestCircle(VORN::Vector3(0.1f, 0, 0), 0.05, entities, identity, 1).diameter, 0.2, 1e-6);
    // Diameter 0.2 is not below 5 x 1 x 0.04.
    EXPECT_EQ(findNearestCircle(VORN::Vector3(0.1f, 0, 0), 0.04, entities, identity, 1).diameter, -1);
    // Too far for k = 1, near enough for k = 3.
    EXPECT_EQ(findNearestCircle(VORN::Vector3(0.5f, 0, 0), 0.05, entities, identity, 1).diameter, -1);
    // At k = 1 the reach of 2 x 0.2 = 0.4 falls short of the distance 0.5.
    EXPECT_NEAR(findNearestCircle(VORN::Vector3(0.5f, 0, 0), 0.05, entities, identity, 3).diameter, 0.2, 1e-6);
}

TEST(ShapeMeasures, BarsCrossingInPlan)
{
    auto bar = [](float x0, float z0, float x1, float z1, float y) {
        auto b = std::make_shared<RebarData>();
        b->axisStart = VORN::Vector3(x0, y, z0);
        b->axisEnd = VORN::Vector3(x1, y, z1);
        return b;
    };
    auto along = bar(0, 0, 2, 0, 0);
    EXPECT_FALSE(along->crossesBarsInPlan({}));
    // Heights do not matter: the test is in plan.
    EXPECT_TRUE(along->crossesBarsInPlan({bar(1, -1, 1, 1, 0.5f)}));
    // The first bar runs parallel at z = 1; the second crosses the line of the bar at x = 3, past
    // its end at x = 2.
    EXPECT_FALSE(along->crossesBarsInPlan({bar(0, 1, 2, 1, 0), bar(3, -1, 3, 1, 0)}));
    // The offset moves the bar.
    auto moved = bar(1, -1, 1, 1, 0);
    // Without the offset this bar would cross at x = 1; shifted by 5 it lies at x = 6.
    moved->assignOffset(VORN::Vector3(5, 0, 0));
    EXPECT_FALSE(along->crossesBarsInPlan({moved}));
}

}  // namespace
