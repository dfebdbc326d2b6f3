#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "geometry/SweepFrames.h"

namespace zel {
namespace {

using VORN::Matrix3;
using VORN::Vector3;

// A random path: empty, one point, or up to two dozen; with repeated points, straight runs,
// turns back, tiny steps and arcs of many short pieces, as bar centre lines have.
std::vector<Vector3> randomPath(std::mt19937& rng)
{
    auto coordinate = [&] { return float(int(rng() % 4001) - 2000) / 997.0f; };
    std::vector<Vector3> path;
    const int count = rng() % 8 == 0 ? int(rng() % 2) : 2 + int(rng() % 23);
    for (int k = 0; k < count; ++k) {
        Vector3 p(coordinate(), rng() % 3 == 0 ? 0.0f : coordinate(), coordinate());
        if (!path.empty()) {
            switch (rng() % 8) {
            case 0: p = path.back(); break;  // repeated
            case 1: p = path.back() + Vector3(1e-4f, 0, 0); break;  // tiny step
            case 2:
                if (path.size() >= 2) p = path[path.size() - 2];  // turns back
                break;
            case 3: {  // a bend of short pieces
                const float a = float(k) * 0.2617994f;
                p = Vector3(0.3f * std::cos(a), 0.3f * std::sin(a), float(k) * 0.01f);
                break;
            }
            case 4: p = path.back() + (path.back() - (path.size() >= 2 ? path[path.size() - 2] : p)); break;  // straight on
            default: break;
            }
        }
        path.push_back(p);
    }
    return path;
}

std::vector<float> randomScales(std::mt19937& rng, size_t count)
{
    std::vector<float> scales;
    const size_t n = rng() % 6 == 0 ? count / 2 : count;  // sometimes fewer than the points
    const float common = float(rng() % 50 + 1) / 1000.0f;
    for (size_t k = 0; k < n; ++k) {
        switch (rng() % 12) {
        case 0: scales.push_back(0.0f); break;
        case 1: scales.push_back(-common); break;
        case 2: scales.push_back(-0.0f); break;
        case 3: scales.push_back(std::numeric_limits<float>::infinity()); break;
        case 4: scales.push_back(std::numeric_limits<float>::quiet_NaN()); break;
        default: scales.push_back(common); break;
        }
    }
    return scales;
}

// The frames worked out with the products kept in registers are those of Matrix3's own
// products, bit for bit, with and without scales, open and closed, and the fold and success
// flags agree.
TEST(SweepFrames, ProductsInRegistersGiveTheFramesOfMatrixProducts)
{
    std::mt19937 rng(4096);
    for (int round = 0; round < 20000; ++round) {
        const std::vector<Vector3> path = randomPath(rng);
        const bool closed = rng() % 3 == 0;
        const int scaling = int(rng() % 3);  // none, one value everywhere, random values
        std::vector<float> scales;
        if (scaling == 1)
            scales.assign(path.size(), float(rng() % 30 + 1) / 1000.0f);
        else if (scaling == 2)
            scales = randomScales(rng, path.size());
        const std::vector<float>* given = scaling == 0 ? nullptr : &scales;
        // Frames left from an earlier path, as the display's scratch array keeps them.
        std::vector<Matrix3> fast(rng() % 5, Matrix3(2, 0, 0, 0, 2, 0, 0, 0, 2)), slow = fast;
        const auto a = computeSweepFrames(path, closed, fast, given);
        const auto b = computeSweepFramesByMatrixCalls(path, closed, slow, given);
        const std::string where = "round " + std::to_string(round);
        EXPECT_EQ(a, b) << where;
        ASSERT_EQ(fast.size(), slow.size()) << where;
        if (!fast.empty()) {
            EXPECT_EQ(std::memcmp(fast.data(), slow.data(), fast.size() * sizeof(Matrix3)), 0) << where;
        }
    }
}

// Both forms' flags and frames (into empty arrays), the same to the bit.
bool sameFramesAsMatrixProducts(const std::vector<Vector3>& path, bool closed, const std::vector<float>* scales)
{
    std::vector<Matrix3> fast, slow;
    const auto a = computeSweepFrames(path, closed, fast, scales);
    const auto b = computeSweepFramesByMatrixCalls(path, closed, slow, scales);
    return a == b && fast.size() == slow.size() &&
           (fast.empty() || std::memcmp(fast.data(), slow.data(), fast.size() * sizeof(Matrix3)) == 0);
}

// Paths that start straight down -Z (the first frame turns Z onto its opposite) and turn at
// joints mirrored about the Y axis (the joint's stretch axis then points down -X, opposite the
// axis it is turned onto): the rotations that fall back to an axis of their own give the same
// frames, bit for bit.
TEST(SweepFrames, OppositeTurnsGiveTheFramesOfMatrixProducts)
{
    std::mt19937 rng(8191);
    for (int round = 0; round < 5000; ++round) {
        std::vector<Vector3> path;
        Vector3 at(float(int(rng() % 201) - 100) / 10.0f, float(int(rng() % 201) - 100) / 10.0f, 0);
        path.push_back(at);
        if (rng() % 2 == 0) {
            at.z -= float(rng() % 9 + 1) / 4.0f;
            path.push_back(at);
        }
        const int joints = int(rng() % 6);
        for (int k = 0; k < joints; ++k) {
            // Up and right, then up and left by the same amounts: Out - In lies along -X.
            const float dx = float(rng() % 9 + 1) / 8.0f, dy = float(rng() % 9 + 1) / 8.0f;
            const float sign = rng() % 2 == 0 ? 1.0f : -1.0f;
            at += Vector3(sign * dx, dy, 0);
            path.push_back(at);
            at += Vector3(-sign * dx, dy, 0);
            path.push_back(at);
        }
        const bool closed = rng() % 4 == 0;
        std::vector<float> scales;
        if (rng() % 2 == 0) scales.assign(path.size(), float(rng() % 30 + 1) / 1000.0f);
        EXPECT_TRUE(sameFramesAsMatrixProducts(path, closed, scales.empty() ? nullptr : &scales)) << "round " << round;
    }
}

// Bars are drawn on several threads at once: each thread's frames are the first form's.
TEST(SweepFrames, FramesWorkedOutOnSeveralThreadsAreThoseOfMatrixProducts)
{
    constexpr int threads = 4;
    std::vector<int> mismatches(threads, 0);
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w)
        workers.emplace_back([w, &mismatches] {
            std::mt19937 rng(uint32_t(77 + w));
            for (int round = 0; round < 2000; ++round) {
                const std::vector<Vector3> path = randomPath(rng);
                const bool closed = rng() % 3 == 0;
                const std::vector<float> scales(path.size(), float(rng() % 30 + 1) / 1000.0f);
                if (!sameFramesAsMatrixProducts(path, closed, &scales)) ++mismatches[size_t(w)];
            }
        });
    for (std::thread& t : workers) t.join();
    for (int w = 0; w < threads; ++w) EXPECT_EQ(mismatches[size_t(w)], 0) << "thread " << w;
}

}  // namespace
}  // namespace zel
