// The point-in-line classification skips the boundary test of chords whose box lies clear of the
// point; it must answer exactly as the walk that tests every chord, kept here as written first.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "geometry/SingleLine.h"

using namespace zel;
using VORN::Vector2;
using VORN::Vector3;

namespace {

bool everyChordCrossings(const Vector2& p, const SingleLine& line, const float* edgeTolerance, int& above, int& below)
{
    const auto& v = line.vertices;
    const size_t n = v.size();
    const float rangeTol = kPointTolerance;
    for (size_t i = 0; i < n; ++i) {
        const SingleLine::Vertex& va = v[i == 0 ? n - 1 : i - 1];
        const Vector2 a(va.x, va.z);
        const Vector2 b(v[i].x, v[i].z);
        if (classifyPointToSegment2D(p, a, b, edgeTolerance) == 0) return false;
        const int c = axisLineCrossing2D(p, a, b, 1, &rangeTol);
        if (c == 1) ++above;
        else if (c == -1) ++below;
    }
    return true;
}

int everyChordPointInSingleLine(const Vector3& p, const SingleLine& line, const float* tolerance)
{
    if (line.vertices.empty()) return -1;
    int above = 0, below = 0;
    if (!everyChordCrossings(planXZ(p), line, tolerance, above, below)) return 0;
    return (above % 2 == 1 && below % 2 == 1) ? 1 : -1;
}

int everyChordPointInMultiLine(const Vector3& p, const MultiLine& lines)
{
    if (lines.lines.empty()) return -1;
    const float tol = kPointTolerance;
    int above = 0, below = 0;
    for (const SingleLine& line : lines.lines) {
        if (line.vertices.empty()) continue;
        if (!everyChordCrossings(planXZ(p), line, &tol, above, below)) return 0;
    }
    return (above % 2 == 1 && below % 2 == 1) ? 1 : -1;
}

struct RandomLines {
    std::mt19937 random;
    explicit RandomLines(unsigned seed) : random(seed) {}

    float unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    // Loops of rectangles, panels with notches, stars, repeated and degenerate points, at small
    // and large coordinates, now and then with a point that is not finite.
    SingleLine line(float scale, float origin)
    {
        SingleLine out;
        out.closed = true;
        const int shape = below(5);
        const int n = shape == 4 ? below(3) : 3 + below(12);
        const float cx = origin + scale * unit(), cz = origin + scale * unit();
        for (int i = 0; i < n; ++i) {
            float x, z;
            if (shape == 0) {  // axis-parallel steps
                x = cx + scale * 0.1f * float(below(8));
                z = cz + scale * 0.1f * float(below(8));
            } else if (shape == 1) {  // star around the centre
                const float a = 6.2831853f * float(i) / float(n), r = scale * (0.2f + unit());
                x = cx + r * std::cos(a), z = cz + r * std::sin(a);
            } else {
                x = cx + scale * unit(), z = cz + scale * unit();
            }
            out.vertices.emplace_back(Vector3(x, 0, z));
            if (below(6) == 0)  // a repeated point
                out.vertices.emplace_back(Vector3(x, 0, z));
        }
        if (!out.vertices.empty() && below(40) == 0) {
            const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), 3e20f};
            out.vertices[size_t(below(int(out.vertices.size())))].x = odd[below(4)];
        }
        return out;
    }

    // Points near the line: on its vertices, on its chords, a tolerance or so off them, inside
    // and far away.
    Vector3 pointNear(const SingleLine& line, float scale, float origin)
    {
        const auto& v = line.vertices;
        const int kind = below(6);
        if (v.empty() || kind == 0)
            return Vector3(origin + scale * (unit() * 1.4f - 0.2f), 0, origin + scale * (unit() * 1.4f - 0.2f));
        const auto& a = v[size_t(below(int(v.size())))];
        const auto& b = v[size_t(below(int(v.size())))];
        if (kind == 1)
            return Vector3(a.x, 0, a.z);
        const float s = unit();
        Vector3 p(a.x + s * (b.x - a.x), 0, a.z + s * (b.z - a.z));
        if (kind >= 3) {
            const float off = kind == 3 ? 4e-5f : (kind == 4 ? 5e-4f : 3e-3f);
            p.x += off * float(below(7) - 3);
            p.z += off * float(below(7) - 3);
        }
        return p;
    }
};

std::string describe(const SingleLine& line)
{
    std::string out;
    for (const auto& v : line.vertices)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "(%.9g, %.9g) ", double(v.x), double(v.z));
        out += buffer;
    }
    return out;
}

}  // namespace

TEST(PointInLineEquivalenceTest, SingleLinesAnswerAsTheEveryChordWalk)
{
    RandomLines r(20261231);
    const float tolerances[] = {0.0f, kPointTolerance, 0.0005f, 0.01f, 1.0f, -0.001f,
                                std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    const float scales[] = {1e-3f, 1.0f, 30.0f, 2000.0f};
    const float origins[] = {0.0f, -5.0f, 300.0f, 9e4f};
    for (int round = 0; round < 20000; ++round) {
        const float scale = scales[r.below(4)], origin = origins[r.below(4)];
        const SingleLine line = r.line(scale, origin);
        for (int k = 0; k < 8; ++k) {
            const Vector3 p = r.pointNear(line, scale, origin);
            const int pick = r.below(9);
            const float* tolerance = pick == 8 ? nullptr : &tolerances[pick];
            ASSERT_EQ(pointInSingleLine2D(p, line, tolerance), everyChordPointInSingleLine(p, line, tolerance))
                << "round " << round << " point " << p.x << ", " << p.z << " tolerance "
                << (tolerance ? *tolerance : -99.0f) << " line " << describe(line);
        }
    }
}

TEST(PointInLineEquivalenceTest, LineSetsAnswerAsTheEveryChordWalk)
{
    RandomLines r(77);
    for (int round = 0; round < 5000; ++round) {
        const float scale = r.below(2) ? 1.0f : 40.0f, origin = r.below(2) ? 0.0f : 500.0f;
        MultiLine set;
        const int count = r.below(4);
        for (int i = 0; i < count; ++i)
            set.lines.push_back(r.line(scale, origin));
        for (int k = 0; k < 8; ++k) {
            const Vector3 p = set.lines.empty() ? Vector3(0, 0, 0)
                                                : r.pointNear(set.lines[size_t(r.below(count))], scale, origin);
            ASSERT_EQ(pointInMultiLine2D(p, set), everyChordPointInMultiLine(p, set)) << "round " << round;
        }
    }
}

TEST(PointInLineEquivalenceTest, EdgeCases)
{
    SingleLine empty;
    EXPECT_EQ(pointInSingleLine2D(Vector3(0, 0, 0), empty), -1);
    SingleLine one;
    one.vertices.emplace_back(Vector3(1, 0, 1));
    for (const Vector3& p : {Vector3(1, 0, 1), Vector3(1.00001f, 0, 1), Vector3(5, 0, 5)})
        EXPECT_EQ(pointInSingleLine2D(p, one), everyChordPointInSingleLine(p, one, nullptr));
    SingleLine square;
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 0, 2), Vector3(0, 0, 2)})
        square.vertices.emplace_back(p);
    for (const Vector3& p : {Vector3(1, 0, 1), Vector3(2, 0, 1), Vector3(2.0001f, 0, 1), Vector3(3, 0, 1),
                             Vector3(0, 0, 0), Vector3(-0.00003f, 0, 1)})
        EXPECT_EQ(pointInSingleLine2D(p, square), everyChordPointInSingleLine(p, square, nullptr));
}

namespace {

// Four points of a rectangle along the axes, each point moved by up to `jitter` (as rounding
// leaves a rectangle turned into place, or more), starting at any corner, in either direction.
SingleLine jitteredRectangle(RandomLines& r, float x0, float z0, float w, float d, float jitter)
{
    Vector2 corners[4] = {{x0, z0}, {x0 + w, z0}, {x0 + w, z0 + d}, {x0, z0 + d}};
    SingleLine out;
    out.closed = true;
    const int first = r.below(4), step = r.below(2) ? 1 : 3;
    for (int i = 0; i < 4; ++i) {
        const Vector2 c = corners[(first + step * i) % 4];
        out.vertices.emplace_back(Vector3(c.x + jitter * (2 * r.unit() - 1), 0, c.y + jitter * (2 * r.unit() - 1)));
    }
    return out;
}

}  // namespace

// Where the box of a rectangle along the axes says a point lies deep inside, the point-in-line
// test must answer 1: on rectangles rounded out of true, slanted, tiny and far from the origin,
// for points around every side at about the tolerances' distance, and every tolerance.
TEST(PointInLineEquivalenceTest, DeepInsideARectangleIsInsideForThePointTest)
{
    RandomLines r(58);
    const float tolerances[] = {0.0f, kPointTolerance, 0.0005f, 0.01f, 1.0f, -0.001f,
                                std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    // Most within the coordinates the box answers for, some beyond them.
    const float scales[] = {1e-3f, 1.0f, 30.0f, 100.0f, 2000.0f};
    const float origins[] = {0.0f, -5.0f, 60.0f, 300.0f, 9e4f};
    int deep = 0, valid = 0;
    for (int round = 0; round < 20000; ++round) {
        const float scale = scales[r.below(5)], origin = origins[r.below(5)];
        const float jitters[] = {0.0f, 1e-6f * (scale + std::fabs(origin)), 1e-4f * scale, 2e-3f * scale, 0.05f * scale};
        const float w = scale * (0.01f + r.unit()), d = scale * (0.01f + r.unit());
        const SingleLine line =
            jitteredRectangle(r, origin + scale * (r.unit() - 0.5f), origin + scale * (r.unit() - 0.5f), w, d,
                              jitters[r.below(5)]);
        const AxisRectangleXZ box = axisRectangleOf(line);
        valid += box.valid;
        // The same points as a plain list give the same box.
        VORN::FastArray<Vector3> points;
        for (const auto& v : line.vertices)
            points.push_back(Vector3(v.x, v.y, v.z));
        const AxisRectangleXZ listBox = axisRectangleOf(points);
        ASSERT_EQ(listBox.valid, box.valid);
        if (box.valid)
            ASSERT_TRUE(listBox.minX == box.minX && listBox.minZ == box.minZ && listBox.maxX == box.maxX &&
                        listBox.maxZ == box.maxZ && listBox.magnitude == box.magnitude);
        for (int k = 0; k < 16; ++k) {
            // Near a side of the box (a few tolerances in or out), or anywhere around it.
            Vector2 p(box.minX + (box.maxX - box.minX) * r.unit(), box.minZ + (box.maxZ - box.minZ) * r.unit());
            if (!box.valid)
                p = Vector2(line.vertices[0].x + w * (2 * r.unit() - 0.5f), line.vertices[0].z + d * (2 * r.unit() - 0.5f));
            const float offs[] = {2e-5f, 4e-5f, 5e-4f, 1e-3f, 0.0105f, 1.0f};
            const float off = offs[r.below(6)] * float(r.below(5) - 1) + 1e-5f * std::fabs(origin) * float(r.below(3));
            const int pick = r.below(9);
            const float* tolerance = pick == 8 ? nullptr : &tolerances[pick];
            // Or a few steps of rounding past the tolerance from a side.
            const float reach = std::max(tolerance && *tolerance >= 0 ? *tolerance : 0.0f, kPointTolerance);
            const auto past = [&](float side, float sign) {
                float q = side + sign * reach;
                for (int n = r.below(6); n > 0; --n)
                    q = std::nextafter(q, sign * std::numeric_limits<float>::infinity());
                return q;
            };
            switch (r.below(9)) {
            case 0: p.x = box.minX + off; break;
            case 1: p.x = box.maxX - off; break;
            case 2: p.y = box.minZ + off; break;
            case 3: p.y = box.maxZ - off; break;
            case 4: p.x = past(box.minX, 1); break;
            case 5: p.x = past(box.maxX, -1); break;
            case 6: p.y = past(box.minZ, 1); break;
            case 7: p.y = past(box.maxZ, -1); break;
            default: break;
            }
            if (!deepInsideAxisRectangle(p, box, tolerance))
                continue;
            ++deep;
            ASSERT_EQ(pointInSingleLine2D(Vector3(p.x, 0, p.y), line, tolerance), 1)
                << "round " << round << " point " << p.x << ", " << p.y << " tolerance "
                << (tolerance ? *tolerance : -99.0f) << " line " << describe(line);
            // So does the point-in-polygon test of the plain list, from the smallest tolerance on.
            if (!tolerance || *tolerance >= kPointTolerance)
                ASSERT_EQ(pointInPolygon2D(p, points, 1, tolerance), 1)
                    << "round " << round << " point " << p.x << ", " << p.y << " tolerance "
                    << (tolerance ? *tolerance : -99.0f) << " line " << describe(line);
        }
    }
    // The test reaches both answers often.
    EXPECT_GT(valid, 8000);
    EXPECT_GT(deep, 8000);
}

TEST(PointInLineEquivalenceTest, RectanglesAlongTheAxesAndOtherLines)
{
    {
        // Far from the origin the box gives no answer; the point test finds the point inside
        // (its crossing of the upper chord once came out a rounding step short and was lost).
        SingleLine far;
        for (const Vector3& p : {Vector3(5.56671619f, 0, 1928.0105f), Vector3(1567.8335f, 0, 1928.0105f),
                                 Vector3(1567.8335f, 0, 99.8859406f), Vector3(5.56671619f, 0, 99.8859406f)})
            far.vertices.emplace_back(p);
        const Vector2 p(462.56201171875f, 601.12646484375f);
        const AxisRectangleXZ box = axisRectangleOf(far);
        EXPECT_TRUE(box.valid);
        EXPECT_FALSE(deepInsideAxisRectangle(p, box) && pointInSingleLine2D(Vector3(p.x, 0, p.y), far) != 1);
        EXPECT_EQ(pointInSingleLine2D(Vector3(p.x, 0, p.y), far), 1);
    }
    const auto line = [](std::initializer_list<Vector2> points) {
        SingleLine out;
        out.closed = true;
        for (const Vector2& p : points)
            out.vertices.emplace_back(Vector3(p.x, 0, p.y));
        return out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        SingleLine line;
        bool valid;
        float minX, minZ, maxX, maxZ;
    };
    const Case cases[] = {
        {"square", line({{0, 0}, {2, 0}, {2, 1}, {0, 1}}), true, 0, 0, 2, 1},
        {"from a side along z, turning the other way", line({{2, 1}, {2, 0}, {0, 0}, {0, 1}}), true, 0, 0, 2, 1},
        {"rounded out of true", line({{3.0f, -2.4e-7f}, {3.0f, 2.4f}, {0, 2.4000001f}, {0, 0}}), true, 0, 0, 3.0f, 2.4f},
        {"sides sloping 1/100", line({{0, 0}, {2, 0.02f}, {2, 1}, {0, 1}}), false, 0, 0, 0, 0},
        {"three points", line({{0, 0}, {2, 0}, {2, 1}}), false, 0, 0, 0, 0},
        {"five points", line({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}), false, 0, 0, 0, 0},
        {"crossed", line({{0, 0}, {2, 0}, {0, 1}, {2, 1}}), false, 0, 0, 0, 0},
        {"flat", line({{0, 0}, {2, 0}, {2, 0}, {0, 0}}), false, 0, 0, 0, 0},
        {"not finite", line({{0, 0}, {nan, 0}, {2, 1}, {0, 1}}), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AxisRectangleXZ box = axisRectangleOf(c.line);
        ASSERT_EQ(box.valid, c.valid);
        if (!c.valid) {
            EXPECT_FALSE(deepInsideAxisRectangle(Vector2(1, 0.5f), box));
            continue;
        }
        EXPECT_EQ(box.minX, c.minX);
        EXPECT_EQ(box.minZ, c.minZ);
        EXPECT_EQ(box.maxX, c.maxX);
        EXPECT_EQ(box.maxZ, c.maxZ);
        // Deep inside in the middle, not on or just inside a side, never for a point not finite
        // nor far from the origin.
        EXPECT_TRUE(deepInsideAxisRectangle(Vector2(1, 0.5f), box));
        AxisRectangleXZ far = box;
        far.minX += 1000, far.maxX += 1000, far.magnitude += 1000;
        EXPECT_FALSE(deepInsideAxisRectangle(Vector2(1001, 0.5f), far));
        for (const Vector2& p : {Vector2(0, 0.5f), Vector2(5e-5f, 0.5f), Vector2(1, c.maxZ - 5e-5f), Vector2(nan, 0.5f)})
            EXPECT_FALSE(deepInsideAxisRectangle(p, box)) << p.x << ", " << p.y;
    }
}

// A point well inside a rectangle along the axes is inside wherever the rectangle lies: far from
// the origin a chord's crossing can come out a rounding step beyond the chord's end, and the
// tolerance must still take it in.
TEST(PointInLineEquivalenceTest, PointsWellInsideRectanglesFarFromTheOriginAreInside)
{
    RandomLines r(20270104);
    int outside = 0, tried = 0;
    for (int i = 0; i < 4000; ++i) {
        const float scale = std::pow(10.0f, 1.0f + 4.0f * r.unit());
        const float x0 = scale * (2 * r.unit() - 1), z0 = scale * (2 * r.unit() - 1);
        const float w = 1 + scale * r.unit(), d = 1 + scale * r.unit();
        SingleLine rect;
        rect.closed = true;
        for (const Vector2& c : {Vector2(x0, z0), Vector2(x0 + w, z0), Vector2(x0 + w, z0 + d), Vector2(x0, z0 + d)})
            rect.vertices.emplace_back(Vector3(c.x, 0, c.y));
        for (int j = 0; j < 4; ++j) {
            const Vector3 p(x0 + w * (0.1f + 0.8f * r.unit()), 0, z0 + d * (0.1f + 0.8f * r.unit()));
            ++tried;
            if (pointInSingleLine2D(p, rect) != 1) {
                ++outside;
                ADD_FAILURE() << "(" << p.x << ", " << p.z << ") in " << x0 << ", " << z0 << " + " << w << " x " << d;
                if (outside > 5) return;
            }
        }
    }
    EXPECT_EQ(outside, 0) << "of " << tried;
}
