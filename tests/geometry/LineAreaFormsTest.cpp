// The area of a line against the form it was first worked out in (FormerLineArea.h): random
// lines open and closed, of 0 to 40 corners and of one large outline with many reflex corners
// (taken by the constrained triangulation), straight and arc edges of both arc modes, in the
// three coordinate planes or turned freely, with coordinates next to zero; equal bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "FormerLineArea.h"
#include "geometry/PlainLineArea.h"
#include "geometry/SingleLine.h"
#include "vorn/core/Quaternion.h"

using namespace zel;
using VORN::Vector3;

namespace {

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

SingleLine randomLine(std::mt19937& random, bool large)
{
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    SingleLine line;
    line.arcMode = uint8_t(pick(0, 1));
    const int n = large ? 2400 : pick(0, 40);
    const int plane = pick(0, 3);  // XZ, YZ, XY, turned freely
    const float arcChance = large ? 0.0f : uniform(0.0f, 0.4f);
    const float cx = pick(0, 3) == 0 ? 0.0f : uniform(-30, 30), cz = uniform(-30, 30);
    for (int k = 0; k < n; ++k) {
        const float a = 6.2831853f * float(k) / float(std::max(n, 1));
        // Alternating radii give a large outline reflex corners.
        const float r = large ? (k % 2 ? 4.0f : 5.0f) : uniform(0.2f, 4.0f);
        float u = cx + r * std::cos(a), w = cz + r * std::sin(a);
        if (pick(0, 9) == 0)
            u = uniform(-2e-5f, 2e-5f);
        const float arc = uniform(0, 1) < arcChance ? uniform(-0.5f, 0.5f) : 0.0f;
        Vector3 p = plane == 0 ? Vector3(u, 0, w) : plane == 1 ? Vector3(0, u, w) : Vector3(u, w, 0);
        if (plane == 3)
            p = Vector3(u, uniform(-0.01f, 0.01f), w);
        line.vertices.emplace_back(p, arc);
    }
    line.closed = pick(0, 5) != 0;
    if (plane == 3)
        line.orientation = VORN::Quaternion(VORN::Radian(uniform(-3.2f, 3.2f)),
                                            Vector3(uniform(-1, 1), uniform(0.1f, 1), uniform(-1, 1)).normalisedCopy());
    else
        line.updateOrientation();
    line.markArcsStale();
    return line;
}

}  // namespace

TEST(LineAreaForms, RandomLinesHaveTheAreaOfTheFormerRing)
{
    std::mt19937 random(20270103);
    for (int trial = 0; trial < 3000; ++trial) {
        SCOPED_TRACE(trial);
        SingleLine line = randomLine(random, trial % 500 == 499);
        const float former = formerarea::lineArea(line);
        const float now = line.getArea();
        EXPECT_TRUE(sameBits(now, former)) << now << " against " << former;
    }
}

// The area measured from plain points against the line made of them point by point (addPoint,
// whose orientation follows the coordinates zero at every point so far), closed and measured by
// getArea and by the former ring: outlines in the coordinate planes, off them after their first
// corners or before, with coordinates next to the orientation's and the ring's zero tolerances.
TEST(LineAreaForms, PlainPointsHaveTheAreaOfTheLineMadeOfThem)
{
    std::mt19937 random(20270104);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    const float nearZero[] = {0.0f, -0.0f, 5e-6f, -9e-6f, 2e-5f, 9e-5f, -1e-4f, 1.5e-4f};
    for (int trial = 0; trial < 4000; ++trial) {
        SCOPED_TRACE(trial);
        const int n = pick(0, 24);
        // The plane the first `onPlane` corners keep to (0 none, then x, y, z zero), the rest free.
        const int plane = pick(0, 3);
        const int onPlane = pick(0, 2) == 0 ? n : pick(0, n);
        std::vector<Vector3> points;
        for (int k = 0; k < n; ++k) {
            const float a = 6.2831853f * float(k) / float(std::max(n, 1));
            const float r = uniform(0.2f, 6.0f);
            Vector3 p(uniform(-40, 40) * float(pick(0, 4) != 0) + r * std::cos(a), uniform(-3, 3),
                      uniform(-40, 40) * float(pick(0, 4) != 0) + r * std::sin(a));
            if (k < onPlane && plane > 0)
                p[size_t(plane - 1)] = nearZero[pick(0, 7)];
            if (pick(0, 11) == 0)
                p[size_t(pick(0, 2))] = nearZero[pick(0, 7)];
            points.push_back(p);
        }
        SingleLine line;
        for (const Vector3& p : points)
            line.addPoint(p, 0);
        line.closed = true;
        const float now = closedAreaOfPlainPoints(points.data(), points.size());
        const float byLine = line.getArea();
        EXPECT_TRUE(sameBits(now, byLine)) << now << " against " << byLine;
        EXPECT_TRUE(sameBits(now, formerarea::lineArea(line)));
    }
}
