// The boundary search against Shapely's polygonize of the same merged and lengthened segments, on
// random bay layouts with small and large gaps at member ends and a column standing in a bay.
#include <cmath>
#include <random>
#include <sstream>

#include "DrawFixture.h"
#include "TestSupport.h"
#include "commands/Command_SearchBoundery.h"

using namespace zel;
using drawtest::DrawTest;

namespace {

// For each seed: the polygon of the noded segments that holds it, as "area minx miny maxx
// maxy", or "none" when no polygon holds it or the one that does has holes.
const char* kPolygonize = R"(
import sys
from shapely.geometry import LineString, Point
from shapely.ops import polygonize, unary_union
lines, seeds = [], []
for row in sys.stdin:
    v = row.split()
    if v[0] == 's':
        lines.append(LineString([(float(v[1]), float(v[2])), (float(v[3]), float(v[4]))]))
    else:
        seeds.append(Point(float(v[1]), float(v[2])))
faces = list(polygonize(unary_union(lines)))
for seed in seeds:
    hit = [f for f in faces if f.contains(seed)]
    if not hit or len(hit[0].interiors) > 0:
        print('none')
    else:
        print('%.6f %.6f %.6f %.6f %.6f' % ((hit[0].area,) + hit[0].bounds))
)";

double area(const std::vector<VORN::Vector2>& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i)
        a += double(p[i].x) * p[(i + 1) % p.size()].y - double(p[(i + 1) % p.size()].x) * p[i].y;
    return std::abs(a) / 2;
}

}  // namespace

TEST_F(DrawTest, BoundarySearchAgreesWithShapelyPolygonize)
{
    size_t faces = 0, refusals = 0;  // both kinds of answer must have been compared
    for (unsigned layout = 1; layout <= 6; ++layout) {
        SCOPED_TRACE(layout);
        freshFloor();
        std::mt19937 random(layout);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
        const int nx = 2 + int(random() % 3), nz = 2 + int(random() % 2);
        std::vector<float> xs{0}, zs{0};
        for (int i = 0; i < nx; ++i)
            xs.push_back(xs.back() + uniform(1.5f, 4.0f));
        for (int j = 0; j < nz; ++j)
            zs.push_back(zs.back() + uniform(1.5f, 3.5f));
        const float half = 0.1f;
        // Beams along the grid, each stopping short of the next line by a gap: none, 15 mm or
        // 50 mm.
        const float gaps[] = {0.0f, 0.0f, 0.015f, 0.05f};
        for (int j = 0; j <= nz; ++j)
            for (int i = 0; i < nx; ++i)
                addMember(3, xs[i] + half + gaps[random() % 4], zs[j] - half, xs[i + 1] - half, zs[j] + half);
        for (int i = 0; i <= nx; ++i)
            for (int j = 0; j < nz; ++j)
                addMember(3, xs[i] - half, zs[j] - half, xs[i] + half, zs[j + 1] - half - gaps[random() % 4]);
        // A column in the first bay.
        const float cx = (xs[0] + xs[1]) / 2, cz = (zs[0] + zs[1]) / 2;
        addMember(1, cx - 0.2f, cz - 0.2f, cx + 0.2f, cz + 0.2f);

        std::vector<VORN::Vector2> seeds;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < nz; ++j)
                seeds.emplace_back(xs[i] + 0.4f, zs[j] + 0.4f);
        Command_SearchBoundery search;
        search.searchBoundaries(seeds);
        std::ostringstream input;
        input.precision(9);
        for (const auto& s : search.searchedSegments)
            input << "s " << s[0] << ' ' << s[1] << ' ' << s[2] << ' ' << s[3] << '\n';
        for (const auto& seed : seeds)
            input << "p " << seed.x << ' ' << seed.y << '\n';
        std::string out;
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3", "-c", kPolygonize}, &out, input.str()), 0) << out;

        std::istringstream answers(out);
        size_t expectedCount = 0;
        for (const auto& seed : seeds) {
            SCOPED_TRACE(testing::Message() << "seed " << seed.x << ", " << seed.y);
            std::string first;
            ASSERT_TRUE(answers >> first);
            // One search per seed, so that each seed is compared with its own face.
            Command_SearchBoundery single;
            single.searchBoundaries({seed});
            if (first == "none") {
                ++refusals;
                EXPECT_TRUE(single.boundaries.empty());
                continue;
            }
            double a = std::stod(first), minX = 0, minY = 0, maxX = 0, maxY = 0;
            answers >> minX >> minY >> maxX >> maxY;
            ASSERT_EQ(single.boundaries.size(), 1u);
            EXPECT_NEAR(area(single.boundaries[0]), a, 1e-3);
            float x0 = FLT_MAX, x1 = -FLT_MAX, y0 = FLT_MAX, y1 = -FLT_MAX;
            for (const auto& p : single.boundaries[0]) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
            EXPECT_NEAR(x0, minX, 1e-4);
            EXPECT_NEAR(y0, minY, 1e-4);
            EXPECT_NEAR(x1, maxX, 1e-4);
            EXPECT_NEAR(y1, maxY, 1e-4);
            ++expectedCount;
            ++faces;
        }
        // Together, seeds in one face give that face once.
        EXPECT_LE(search.boundaries.size(), expectedCount);
    }
    EXPECT_GT(faces, 5u);
    EXPECT_GT(refusals, 5u);
}
