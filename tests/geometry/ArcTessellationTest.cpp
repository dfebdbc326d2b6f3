// Arcs tessellated at every level from one frame against one level at a time.
#include "geometry/ArcTessellation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry/SingleLine.h"

using namespace zel;
using VORN::Vector3;

namespace {

// One level at a time, worked out from scratch for each: the form the level walk replaced.
int pieceCountFirstForm(float count)
{
    // Checked as a float, because converting one outside the range of int is undefined. NaN fails
    // both comparisons and gives 0, which means no points.
    return count >= 1 && count <= 4096 ? int(count) : 0;
}

// Appends only the points between the ends of an arc that starts at S and ends at S + c * D, so n
// pieces give n - 1 points.
void tessellateOneLevelFirstForm(const Vector3& S, const Vector3& D, const Vector3& N, float c, float value,
                                 int levelSegments, std::vector<Vector3>& out)
{
    if (!std::isfinite(value))
        return;
    const Vector3 Y = N.crossProduct(D);
    const VORN::Quaternion F(D, Y, N);
    float r = std::fabs(value);
    // A radius below half the chord cannot span it, so it is raised to a half circle: c = 2 with
    // value 0.2 gives r = 1.
    if (c > 2 * r)
        r = c / 2;
    // Half the angle of the arc. The limit catches ratios rounded above 1. With c and value both 0
    // the ratio is NaN, and min then returns its first argument, so the order of the two matters.
    const float h = std::asin(std::min(1.0f, (c / 2) / r));
    // The level is the number of pieces in a full circle, at least 6. Level 8 with h = 1 gives 8 /
    // 3.14 = 2.55, so 3 pieces.
    const int n = pieceCountFirstForm(std::ceil(float(std::max(levelSegments, 6)) * h / VORN::Math::PI));
    if (n <= 0)
        return;
    float a0 = h + VORN::Math::HALF_PI;
    float step = 2 * h / float(n);
    // A negative value mirrors the angles, which puts the arc on the other side of its chord with
    // the same ends.
    if (value < 0) {
        a0 = -a0;
        step = -step;
    }
    // Places the centre so that k = 0 would land on S.
    const Vector3 C = S - F * Vector3(r * std::cos(a0), r * std::sin(a0), 0);
    for (int k = 1; k < n; ++k) {
        const float a = a0 - float(k) * step;
        out.push_back(C + F * Vector3(r * std::cos(a), r * std::sin(a), 0));
    }
}

void expectSameLevels(const Vector3& S, const Vector3& D, const Vector3& N, float c, float value,
                      const std::vector<int>& levels, const std::string& where)
{
    std::vector<std::vector<Vector3>> together(levels.size()), apart(levels.size());
    std::vector<std::vector<Vector3>*> outs;
    // Both sets of lists start out equal; the odd ones hold a point already, which must survive.
    for (size_t j = 0; j < levels.size(); ++j) {
        // Appended to what the lists already hold.
        if (j % 2) {
            together[j].push_back(Vector3(1, 2, 3));
            apart[j].push_back(Vector3(1, 2, 3));
        }
        outs.push_back(&together[j]);
    }
    tessellateArcByRadiusLevels(S, D, N, c, value, levels.data(), int(levels.size()), outs.data());
    for (size_t j = 0; j < levels.size(); ++j) {
        tessellateOneLevelFirstForm(S, D, N, c, value, levels[j], apart[j]);
        // The sizes must match before the bytes are compared. That comparison is bitwise, so even
        // a different order of float operations can show.
        ASSERT_EQ(together[j].size(), apart[j].size()) << where << " level " << j;
        // memcmp takes no null pointer, not even for no bytes.
        if (!apart[j].empty())
            ASSERT_EQ(std::memcmp(together[j].data(), apart[j].data(), apart[j].size() * sizeof(Vector3)), 0)
                << where << " level " << j;
    }
}

}  // namespace

TEST(ArcTessellation, AllLevelsAtOnceMatchEachLevelOnItsOwn)
{
    std::mt19937 rng(127);
    std::uniform_real_distribution<float> unit(-1, 1);
    const std::vector<int> cacheLevels = {24, 20, 16, 12, 8, 6};
    for (int round = 0; round < 3000; ++round) {
        const Vector3 S(unit(rng) * 5, unit(rng) * 5, unit(rng) * 5);
        Vector3 D(unit(rng), unit(rng), unit(rng));
        D.normalise();
        Vector3 N = D.crossProduct(Vector3(unit(rng), unit(rng), unit(rng)));
        N.normalise();
        const float c = round % 17 == 0 ? 0.0f : std::fabs(unit(rng)) * 2;
        float value = unit(rng) * (round % 3 == 0 ? 0.2f : 3.0f);
        // Forces the edge cases: no bulge, values that are not finite, and radii exactly at or far
        // below half the chord.
        switch (round % 23) {
        case 1: value = 0; break;
        case 2: value = std::numeric_limits<float>::quiet_NaN(); break;
        case 3: value = std::numeric_limits<float>::infinity(); break;
        case 4: value = -std::numeric_limits<float>::infinity(); break;
        case 5: value = c / 2; break;
        case 6: value = -c / 2; break;
        case 7: value = 1e-7f; break;
        default: break;
        }
        std::vector<int> levels = cacheLevels;
        if (round % 5 == 1) {
            levels.clear();
            // Zero to seven levels between -4 and 35, so empty lists, repeats and levels under the
            // minimum of 6 occur.
            for (int k = int(rng() % 8); k > 0; --k) levels.push_back(int(rng() % 40) - 4);
        }
        // The first level asks for far more than 4096 pieces unless the arc is very flat. It then
        // yields nothing, and the other levels must still get their points.
        if (round % 29 == 2) levels = {1 << 20, 32, 0};
        expectSameLevels(S, D, N, c, value, levels, "round " + std::to_string(round));
    }
}
