// A horizontal bar cranked around crossing bars, checked along the whole cranked path with CGAL's
// exact squared distance of two segments: every crossing bar keeps at least the sum of the radii
// from every piece of the path (not only from the bar's first depth), no piece is steeper than
// 1 in 6, and the bar keeps its ends along x.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CgalOracle.h"
#include "geometry/SingleLine.h"
#include "wallpart/BarCranking.h"

using namespace zel;

namespace {

cgaloracle::Point crankPoint(const VORN::Vector3& p)
{
    return {p.x, p.y, p.z};
}

struct CrankCase {
    std::string name;
    float x0, x1, z;  // the bar along x at y = 1
    std::vector<CrossingSegment> crossing;
};

// A vertical crossing bar from y = 0 to y = 2 at (x, z).
CrossingSegment upright(float x, float z, float radius)
{
    return {radius, VORN::Vector3(x, 2, z), VORN::Vector3(x, 0, z)};
}

}  // namespace

TEST(BarCrankingPath, ClearsEveryCrossingBarAlongThePathAtOneInSix)
{
    const float r = 0.005f;
    const std::vector<CrankCase> cases{
        {"one bar, room to return", 0, 1, 0.07f, {upright(0.3f, 0.065f, 0.007f)}},
        {"return ramp longer than half the bar", 0, 0.3f, 0.07f, {upright(0.1f, 0.065f, 0.007f)}},
        {"edge-member bar at the new depth", 0, 1, 0.07f,
         {upright(0.2f, 0.065f, 0.007f), upright(0.1f, 0.045f, 0.008f)}},
        {"edge-member bar at the new depth, negative half", 0, 1, -0.07f,
         {upright(0.2f, -0.065f, 0.007f), upright(0.1f, -0.045f, 0.008f)}},
        {"bar under the return ramp", 0, 1, 0.07f,
         {upright(0.3f, 0.065f, 0.007f), upright(0.35f, 0.058f, 0.006f)}},
        {"bar under the right return ramp", 0, 1, 0.07f,
         {upright(0.7f, 0.065f, 0.007f), upright(0.65f, 0.058f, 0.006f)}},
        {"both ends cranked, ramps meet", 0, 0.3f, 0.07f,
         {upright(0.05f, 0.065f, 0.007f), upright(0.25f, 0.065f, 0.007f)}},
        {"bar beyond the right crank at its new depth", 0, 0.5f, 0.07f,
         {upright(0.05f, 0.065f, 0.007f), upright(0.45f, 0.075f, 0.008f), upright(0.47f, 0.053f, 0.006f)}},
    };
    for (const CrankCase& c : cases) {
        SCOPED_TRACE(c.name);
        SingleLine line;
        line.addPoint(VORN::Vector3(c.x0, 1, c.z));
        line.addPoint(VORN::Vector3(c.x1, 1, c.z));
        ASSERT_TRUE(crankHorizontalLine(line, VORN::Vector3::ZERO, r, c.crossing));
        const auto& v = line.vertices;
        ASSERT_GE(v.size(), 2u);
        EXPECT_NEAR(v.front().x, c.x0, 1e-6);
        EXPECT_NEAR(v.back().x, c.x1, 1e-6);
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            const VORN::Vector3 a = v[i].position(), b = v[i + 1].position();
            EXPECT_NEAR(a.y, 1.0f, 1e-6) << "point " << i;
            EXPECT_GT(b.x, a.x) << "piece " << i;
            EXPECT_LE(6 * std::fabs(double(b.z) - a.z), double(b.x) - a.x + 1e-6)
                << "piece " << i << " from (" << a.x << ", " << a.z << ") to (" << b.x << ", " << b.z << ")";
            const cgaloracle::Segment piece{crankPoint(a), crankPoint(b)};
            for (const CrossingSegment& s : c.crossing) {
                const double d =
                        cgaloracle::exactSegmentDistance(piece, cgaloracle::Segment{crankPoint(s.upper), crankPoint(s.lower)});
                EXPECT_GE(d, double(s.radius + r) - 1e-5)
                    << "piece " << i << " (" << a.x << ", " << a.z << ") - (" << b.x << ", " << b.z
                    << ") and the bar at (" << s.lower.x << ", " << s.lower.z << ")";
            }
        }
    }
}
