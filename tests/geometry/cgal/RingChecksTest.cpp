// Our sweep-based simplicity test of rings against CGAL's own Polygon_2::is_simple.
#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>

#include <cmath>
#include <random>

#include "geometry/cgal/RingChecks.h"

using namespace zel::cgal;

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;

bool cgalSimple(const RingD& ring)
{
    CGAL::Polygon_2<K> p;
    for (const PointD& v : ring) p.push_back(K::Point_2(v.x, v.y));
    return p.is_simple();
}

}  // namespace

TEST(RingChecksTest, DocumentedCases)
{
    const struct {
        RingD ring;
        bool simple;
    } cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {{{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false},                  // bow tie
        {{{0, 0}, {2, 0}, {1, 0}, {1, 1}}, false},                  // spike folding back along an edge
        {{{0, 0}, {2, 0}, {2, 2}, {1, 0}, {0, 2}}, false},          // touches itself at a vertex... on an edge
        {{{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}}, false},  // the same point twice
        {{{0, 0}, {1, 0}, {0, 1}}, true},
        {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, true},   // L, with reflex corner
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSimpleRing(c.ring), c.simple);
        EXPECT_EQ(cgalSimple(c.ring), c.simple);
    }
    EXPECT_TRUE(ringHasNoArea({{0, 0}, {1, 1}, {3, 3}}));
    EXPECT_FALSE(ringHasNoArea({{0, 0}, {1, 1}, {3, 3.0000001}}));
    EXPECT_EQ(ringOrientation({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 1);
    EXPECT_EQ(ringOrientation({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), -1);
}

// Random rings on a small integer grid (many touch or cross themselves) and random stars.
TEST(RingChecksTest, AgreesWithCgalOnRandomRings)
{
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> grid(0, 6);
    std::uniform_real_distribution<double> unit(0, 1);
    int simple = 0, notSimple = 0;
    for (int i = 0; i < 3000; ++i) {
        RingD ring;
        if (i % 3 == 0) {
            const int n = 3 + i % 40;
            for (int k = 0; k < n; ++k) {
                const double a = (k + 0.5) * 6.283185307179586 / n, r = 1 + unit(rng);
                ring.push_back({double(float(r * std::cos(a))), double(float(r * std::sin(a)))});
            }
        } else {
            const int n = 3 + i % 6;
            for (int k = 0; k < n; ++k) {
                const PointD p{double(grid(rng)), double(grid(rng))};
                if (ring.empty() || !(ring.back() == p)) ring.push_back(p);
            }
            while (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
            if (ring.size() < 3) continue;
        }
        const bool want = cgalSimple(ring);
        EXPECT_EQ(isSimpleRing(ring), want) << "case " << i;
        (want ? simple : notSimple)++;
    }
    EXPECT_GT(simple, 800);
    EXPECT_GT(notSimple, 800);
}
