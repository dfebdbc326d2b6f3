// SingleLine::removeRedundantVertices against its first form: the same vertices, bit for bit, and
// the same arc cache state over random open and closed lines with right, sharp and blunt
// corners, folds, repeated and nearly repeated points, short edges, arcs and non-finite values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "geometry/SingleLine.h"

namespace zel {
namespace {

using VORN::Vector3;

std::vector<uint32_t> cleanupVertexBits(const SingleLine& line)
{
    std::vector<uint32_t> out;
    for (const SingleLine::Vertex& v : line.vertices)
        for (float f : {v.x, v.y, v.z, v.arcValue, v.edgeValue, v.edgeExtraA, v.edgeExtraB, v.edgeExtraC})
            out.push_back(std::bit_cast<uint32_t>(f));
    return out;
}

// A coordinate step: mostly bar-like lengths, sometimes tiny, zero, huge or not finite.
float cleanupStep(std::mt19937& random)
{
    switch (random() % 24) {
    case 0: return 0.0f;
    case 1: return std::uniform_real_distribution<float>(-2e-4f, 2e-4f)(random);
    case 2: return std::uniform_real_distribution<float>(-2e-3f, 2e-3f)(random);
    case 3: return (random() % 2 ? 1.0f : -1.0f) * 1e16f;
    case 4: return std::numeric_limits<float>::quiet_NaN();
    case 5: return (random() % 2 ? 1.0f : -1.0f) * std::numeric_limits<float>::infinity();
    case 6: return (random() % 2 ? 1.0f : -1.0f) * 1e-20f;
    default: return std::uniform_real_distribution<float>(-3.0f, 3.0f)(random);
    }
}

SingleLine randomCleanupLine(std::mt19937& random)
{
    SingleLine line;
    const int n = int(random() % 9);
    Vector3 p(std::uniform_real_distribution<float>(-5.0f, 5.0f)(random), 0.05f, 0.05f);
    Vector3 direction(0, 1, 0);
    for (int i = 0; i < n; ++i) {
        switch (random() % 8) {
        case 0: break;  // the same point again
        case 1: direction = -direction; break;  // a fold back
        case 2:  // a right angle
            direction = random() % 2 ? Vector3(direction.y, -direction.x, direction.z)
                                     : Vector3(direction.z, direction.y, -direction.x);
            break;
        case 3:  // a turn close to a fold or close to straight on
            direction = Vector3(direction.x + cleanupStep(random) * 0.01f, direction.y, direction.z + 0.02f);
            break;
        default: direction = Vector3(cleanupStep(random), cleanupStep(random), cleanupStep(random)); break;
        }
        const float length = random() % 5 == 0 ? cleanupStep(random) : std::uniform_real_distribution<float>(0.0f, 3.0f)(random);
        p = p + direction * length;
        SingleLine::Vertex v(p, 0.0f);
        if (random() % 7 == 0)
            v.arcValue = random() % 4 == 0 ? std::numeric_limits<float>::quiet_NaN() : cleanupStep(random);
        v.edgeValue = float(i);
        v.edgeExtraA = float(random() % 100);
        line.vertices.push_back(v);
    }
    line.closed = random() % 6 == 0;
    line.cacheStale.store(random() % 2 == 0);
    return line;
}

TEST(RedundantVerticesForms, CleanUpDropsWhatTheFirstFormDrops)
{
    std::mt19937 random(7203);
    int dropped = 0, kept = 0;
    for (int round = 0; round < 200000; ++round) {
        SingleLine a = randomCleanupLine(random);
        SingleLine b = a;
        b.cacheStale.store(a.cacheStale.load());
        const size_t before = a.vertices.size();
        a.removeRedundantVertices();
        b.removeRedundantVerticesFirstForm();
        ASSERT_EQ(cleanupVertexBits(a), cleanupVertexBits(b)) << "round " << round;
        ASSERT_EQ(a.cacheStale.load(), b.cacheStale.load()) << "round " << round;
        ASSERT_EQ(a.closed, b.closed);
        ++(b.vertices.size() == before ? kept : dropped);
    }
    // The lines cover both outcomes.
    EXPECT_GT(dropped, 1000);
    EXPECT_GT(kept, 1000);
}

TEST(RedundantVerticesForms, EdgeCases)
{
    const auto both = [](std::vector<Vector3> points, bool closed = false, std::vector<float> arcs = {}) {
        SingleLine a;
        for (size_t i = 0; i < points.size(); ++i)
            a.vertices.emplace_back(points[i], i < arcs.size() ? arcs[i] : 0.0f);
        a.closed = closed;
        a.cacheStale.store(false);
        SingleLine b = a;
        b.cacheStale.store(false);
        a.removeRedundantVertices();
        b.removeRedundantVerticesFirstForm();
        EXPECT_EQ(cleanupVertexBits(a), cleanupVertexBits(b));
        EXPECT_EQ(a.cacheStale.load(), b.cacheStale.load());
        return a.vertices.size();
    };
    EXPECT_EQ(both({}), 0u);
    EXPECT_EQ(both({{1, 2, 3}}), 0u);
    EXPECT_EQ(both({{1, 2, 3}}, true), 1u);
    EXPECT_EQ(both({{0, 0, 0}, {0, 0, 0}}), 2u);
    // the bar of the wall records: up, then a right angle
    EXPECT_EQ(both({{1, 0.05f, 0.05f}, {1, 2.8f, 0.05f}, {1.1f, 2.8f, 0.05f}}), 3u);
    // a repeated corner, a fold back, a short edge of 1e-4 and one just above it
    EXPECT_EQ(both({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 3u);
    EXPECT_EQ(both({{0, 0, 0}, {10, 0, 0}, {-5, 0, 0}}), 2u);
    both({{0, 0, 0}, {1e-4f, 0, 0}, {1e-4f, 1, 0}});
    both({{0, 0, 0}, {1.01e-4f, 0, 0}, {1.01e-4f, 1, 0}});
    both({{0, 0, 0}, {1e-3f, 0, 0}, {1e-3f, 1, 0}});
    // a blunt corner (kept) and a sharp one of nearly a fold (dropped) and one just wider
    EXPECT_EQ(both({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}), 3u);
    both({{0, 0, 0}, {1, 0, 0}, {0, 0.01f, 0}});
    both({{0, 0, 0}, {1, 0, 0}, {0, 0.05f, 0}});
    // arcs keep their corners; non-finite points go the first form's way
    both({{0, 0, 0}, {10, 0, 0}, {-5, 0, 0}}, false, {0, 0.5f, 0});
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    both({{0, 0, 0}, {nan, 0, 0}, {1, 1, 0}});
    both({{0, 0, 0}, {inf, 0, 0}, {inf, 1, 0}});
    both({{-1e20f, 0, 0}, {0, 0, 0}, {0, 1e20f, 0}});
    both({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false, {0, 0, nan});
}

}  // namespace
}  // namespace zel
