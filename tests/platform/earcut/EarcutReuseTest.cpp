// triangulateInto keeps the thread's work lists from call to call: its triangles must be those of
// a fresh triangulate whatever came before on the thread — rings large and small in random order
// (the lists shrinking and growing), with and without holes, self-crossing rings, rings that give
// nothing, and an output list that held other triangles.
#include "earcut/Earcut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "StarRing.h"

namespace {

using earcut::Point;
using earcut::Ring;
using earcuttest::starRing;

std::vector<Ring> randomRings(std::mt19937& rng)
{
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    std::vector<Ring> rings;
    switch (pick(0, 4)) {
    case 0: {  // arbitrary points, many coincidences and crossings
        rings.resize(size_t(pick(1, 3)));
        std::uniform_real_distribution<double> coord(-10, 10);
        for (Ring& r : rings) {
            r.resize(size_t(pick(0, 60)));
            for (Point& p : r)
                p = {std::round(coord(rng)), std::round(coord(rng))};
        }
        break;
    }
    case 1:  // nothing to fill
        rings.push_back({{0, 0}, {2, 0}, {2, pick(0, 1) ? std::nan("") : 0.0}, {0, 2}});
        if (pick(0, 1))
            rings.clear();
        break;
    default: {  // a star outline of 3 to 3000 points with up to 30 star holes
        const int n = pick(0, 3) == 0 ? pick(500, 3000) : pick(3, 90);
        rings.push_back(starRing(rng, 0, 0, 60, 100, n, pick(0, 1) == 1));
        const int holes = pick(0, 1) ? pick(1, 30) : 0;
        const int side = int(std::ceil(std::sqrt(double(std::max(holes, 1)))));
        const double cell = 80.0 / side;
        for (int h = 0; h < holes; ++h)
            rings.push_back(starRing(rng, -40 + cell * (h % side + 0.5), -40 + cell * (h / side + 0.5), cell * 0.15,
                                     cell * 0.45, pick(3, 12), pick(0, 1) == 1));
        break;
    }
    }
    return rings;
}

TEST(EarcutReuse, RandomRingsInSequenceGiveTheTrianglesOfAFreshRun)
{
    std::mt19937 rng(20270103);
    std::vector<uint32_t> out{7, 7, 7};
    for (int trial = 0; trial < 1500; ++trial) {
        SCOPED_TRACE(trial);
        const std::vector<Ring> rings = randomRings(rng);
        const std::vector<uint32_t> fresh = earcut::triangulate(rings);
        earcut::triangulateInto(rings, out);
        ASSERT_EQ(out, fresh);
        if (trial % 7 == 0)
            out.assign(size_t(trial % 20), 3u);  // a list that held something else
    }
}

}  // namespace
