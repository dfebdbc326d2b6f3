// Rounding halves away from zero against std::lround, the call it stands in for: random
// millimetre values as the records make them from metres, exact halves and their neighbours,
// the edges of double's integer range and the values handed on to the library.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "foundation/RoundHalfAway.h"

using namespace zel;

namespace {

void expectAsLround(double x)
{
    EXPECT_EQ(roundHalfAway(x), int64_t(std::lround(x))) << std::hexfloat << x;
}

TEST(RoundHalfAway, RandomValuesRoundAsLround)
{
    std::mt19937_64 rng(107);
    std::uniform_real_distribution<float> metres(-40.0f, 40.0f);
    std::uniform_int_distribution<int64_t> whole(-4000000, 4000000);
    std::uniform_int_distribution<uint64_t> bits;
    for (int i = 0; i < 200000; ++i) {
        // As the records form them: a float in metres, in millimetres as a double.
        expectAsLround(double(metres(rng)) * 1000.0);
        // Exact halves and the doubles next to them.
        const double half = double(whole(rng)) + 0.5;
        for (double x : {half, -half, std::nextafter(half, 0.0), std::nextafter(half, 1e300),
                         std::nextafter(-half, 0.0), std::nextafter(-half, -1e300)})
            expectAsLround(x);
        // Any finite double (most of them out of range, handed on).
        const double any = std::bit_cast<double>(bits(rng));
        if (std::isfinite(any))
            expectAsLround(any);
    }
}

TEST(RoundHalfAway, EdgesRoundAsLround)
{
    const double big = 0x1p62;
    std::vector<double> edges{0.0, -0.0, 0.49999999999999994, -0.49999999999999994, 0.5, -0.5, 1.5, -1.5, 2.5,
                              -2.5, 0x1p52, -0x1p52, 0x1p52 + 1, 0x1p53 - 1, 0x1p53, std::nextafter(big, 0.0),
                              -std::nextafter(big, 0.0), big, -big, 0x1p63 - 1024, -0x1p63,
                              std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min()};
    for (double x : edges)
        expectAsLround(x);
    // Beyond the integers: the library's own answer, whatever it is.
    for (double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300})
        EXPECT_EQ(roundHalfAway(x), int64_t(std::lround(x)));
}

}  // namespace
