// The import's transforms against their first forms, bit for bit: the product of two matrices
// taken two entries at a time against entry by entry, and a point placed on the floor plane
// without the division by a fourth row of one against dividing always, and a point applied
// without working out an affine fourth row against working it out, and the x scale alone
// against the whole decomposition. Random matrices of
// insert-like transforms (translations, turns, scalings, mirrors) and of arbitrary entries,
// with signed zeros, subnormals, infinities and NaNs among them (a NaN agrees with a NaN: which
// operand's payload a sum passes on is the processor's choice).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>

#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Base.h"

namespace zel {
namespace {

double randomEntry(std::mt19937& rng)
{
    switch (rng() % 12) {
    case 0:
        return 0.0;
    case 1:
        return -0.0;
    case 2:
        return 1.0;
    case 3:
        return -1.0;
    case 4:
        return rng() % 2 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    case 5:
        return std::numeric_limits<double>::quiet_NaN();
    case 6:
        return std::ldexp(double(int(rng() % 2001) - 1000), -1074 + int(rng() % 8));  // subnormal
    default:
        return std::ldexp(double(int64_t(rng()) - int64_t(1u << 31)), int(rng() % 60) - 40);
    }
}

Matrix4d randomMatrix(std::mt19937& rng)
{
    Matrix4d m;
    switch (rng() % 4) {
    case 0: {
        const double h = double(rng() % 6283) / 2000;
        m = Matrix4d::multiply(Matrix4d::translation(randomEntry(rng), randomEntry(rng), 0),
                               Matrix4d::fromQuaternion(std::cos(h), 0, 0, std::sin(h)));
        m = Matrix4d::multiply(m, Matrix4d::scaling(rng() % 2 ? -1.5 : 0.3, 2, rng() % 2 ? -1 : 1));
        break;
    }
    case 1:
        m = Matrix4d::translation(randomEntry(rng), randomEntry(rng), randomEntry(rng));
        break;
    default:
        for (auto& row : m.m)
            for (double& v : row)
                v = rng() % 3 ? randomEntry(rng) : double(int(rng() % 2001) - 1000) / 7;
        break;
    }
    return m;
}

// NaNs agree as NaNs; everything else bit for bit.
template <class T>
::testing::AssertionResult sameBits(T got, T want)
{
    using Bits = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
    if (std::isnan(got) || std::isnan(want) ? std::isnan(got) && std::isnan(want)
                                            : std::bit_cast<Bits>(got) == std::bit_cast<Bits>(want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " against " << want;
}

TEST(ImportTransform, ProductTwoEntriesAtATimeMatchesEntryByEntry)
{
    std::mt19937 rng(6303);
    for (int round = 0; round < 20000; ++round) {
        const Matrix4d a = randomMatrix(rng), b = randomMatrix(rng);
        const Matrix4d fast = Matrix4d::multiply(a, b), first = Matrix4d::multiplyFirstForm(a, b);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                ASSERT_TRUE(sameBits(fast.m[i][j], first.m[i][j])) << round << " " << i << j;
    }
}

// The save's measure places every point of a block through apply: with an affine fourth row
// it leaves that row out, and must give what working it out and dividing by it gives.
TEST(ImportTransform, PointAppliedWithoutTheFourthRowMatchesDividingAlways)
{
    std::mt19937 rng(6305);
    int shortCut = 0;
    for (int round = 0; round < 50000; ++round) {
        Matrix4d m = randomMatrix(rng);
        if (rng() % 4) {
            m.m[3][0] = rng() % 2 ? 0.0 : -0.0;
            m.m[3][1] = m.m[3][2] = 0;
            m.m[3][3] = 1;
        }
        const DRW_Coord p(randomEntry(rng), randomEntry(rng), rng() % 2 ? 0.0 : randomEntry(rng));
        shortCut += m.m[3][0] == 0 && m.m[3][1] == 0 && m.m[3][2] == 0 && m.m[3][3] == 1 && std::isfinite(p.x) &&
                    std::isfinite(p.y) && std::isfinite(p.z);
        const DRW_Coord fast = m.apply(p), first = m.applyFirstForm(p);
        const double got[3] = {fast.x, fast.y, fast.z}, want[3] = {first.x, first.y, first.z};
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(sameBits(got[k], want[k])) << round << " " << k;
    }
    EXPECT_GT(shortCut, 10000);
}

// A circle's radius is scaled by the x scale alone, without the rest of the decomposition.
TEST(ImportTransform, XScaleAloneMatchesTheDecomposition)
{
    std::mt19937 rng(6306);
    for (int round = 0; round < 20000; ++round) {
        const Matrix4d m = randomMatrix(rng);
        Matrix4d rotation;
        DRW_Coord scale, shear;
        m.decompose(rotation, scale, shear);
        ASSERT_TRUE(sameBits(m.scaleX(), scale.x)) << round;
    }
}

TEST(ImportTransform, PointPlacedWithoutDividingByOneMatchesDividingAlways)
{
    std::mt19937 rng(6304);
    int affine = 0;
    for (int round = 0; round < 50000; ++round) {
        Matrix4d m = randomMatrix(rng);
        // Most transforms of a drawing are affine: a fourth row of (0, 0, 0, 1).
        if (rng() % 4) {
            m.m[3][0] = m.m[3][1] = m.m[3][2] = 0;
            m.m[3][3] = 1;
        }
        const DRW_Coord p(randomEntry(rng), randomEntry(rng), rng() % 2 ? 0.0 : randomEntry(rng));
        const double offset[3] = {rng() % 2 ? 0.0 : randomEntry(rng), rng() % 2 ? 0.0 : randomEntry(rng), 0};
        const VORN::Vector3 fast = placeImportedPoint(m, p, offset), first = placeImportedPointFirstForm(m, p, offset);
        const double w = m.m[3][0] * (p.x + offset[0]) + m.m[3][1] * (p.y + offset[1]) +
                         m.m[3][2] * (p.z + offset[2]) + m.m[3][3];
        affine += w == 1;
        const float got[3] = {fast.x, fast.y, fast.z}, want[3] = {first.x, first.y, first.z};
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(sameBits(got[k], want[k])) << round << " " << k;
    }
    EXPECT_GT(affine, 10000);
}

}  // namespace
}  // namespace zel
