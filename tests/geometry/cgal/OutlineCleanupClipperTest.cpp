// Inward offsets against Clipper's mitred polygon offset, a second implementation nobody here
// wrote, on random star-shaped and rectilinear outlines.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <random>

#include "geometry/OutlineCleanup.h"

using namespace zel;
using VORN::FastArray;
using VORN::Vector2;

namespace {

constexpr double kScale = 1e6;  // Clipper works on integers

double area(const FastArray<Vector2>& r)
{
    double a = 0;
    for (size_t i = 0; i < r.size(); ++i) a += double(r[i].x) * r[(i + 1) % r.size()].y - double(r[(i + 1) % r.size()].x) * r[i].y;
    return a / 2;
}

double clipperInsetArea(const FastArray<Vector2>& ring, double d, size_t* count)
{
    ClipperLib::Path path;
    for (const Vector2& p : ring) path.push_back({ClipperLib::cInt(std::llround(p.x * kScale)), ClipperLib::cInt(std::llround(p.y * kScale))});
    ClipperLib::ClipperOffset offset(1000.0);
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    offset.Execute(out, -d * kScale);
    double total = 0;
    for (const ClipperLib::Path& p : out) total += ClipperLib::Area(p) / (kScale * kScale);
    *count = out.size();
    return total;
}

FastArray<Vector2> randomStar(std::mt19937& rng, int n)
{
    std::uniform_real_distribution<float> unit(0, 1);
    FastArray<Vector2> poly;
    for (int i = 0; i < n; ++i) {
        const float a = (float(i) + 0.2f + 0.6f * unit(rng)) * 6.2831853f / float(n);
        const float r = 1 + unit(rng) * 2;
        poly.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return poly;
}

// A staircase outline: rectilinear with reflex corners.
FastArray<Vector2> randomStaircase(std::mt19937& rng)
{
    std::uniform_real_distribution<float> step(0.6f, 1.5f);
    FastArray<Vector2> poly{{0, 0}};
    float x = 0, y = 0;
    const int steps = 2 + int(step(rng) * 2);
    for (int i = 0; i < steps; ++i) {
        x += step(rng);
        poly.push_back({x, y});
        y += step(rng);
        poly.push_back({x, y});
    }
    poly.push_back({0, y});
    return poly;
}

}  // namespace

TEST(OutlineCleanupClipperTest, InsetsAgreeWithClipper)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> dist(0.05f, 0.4f);
    for (int i = 0; i < 200; ++i) {
        const FastArray<Vector2> ring = i % 2 ? randomStar(rng, 5 + i % 9) : randomStaircase(rng);
        const float d = dist(rng);
        std::vector<FastArray<Vector2>> pieces;
        ASSERT_EQ(offsetPolygonAll2D(ring, -d, pieces), ShapeStatus::Ok) << "case " << i;
        double ours = 0;
        for (const auto& p : pieces) ours += area(p);
        size_t count = 0;
        const double theirs = clipperInsetArea(ring, d, &count);
        EXPECT_NEAR(ours, theirs, 1e-3 * std::max(1.0, theirs)) << "case " << i;
        EXPECT_EQ(pieces.size(), count) << "case " << i;
    }
}
