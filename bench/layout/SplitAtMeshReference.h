// Bar splitting at a beam mesh: the seeded synthetic beam (200 triangles) and its 45 bars (about
// 1,300 edges), and the literal split that tries every edge against every triangle. The bench
// measures HiddenLineMesh::splitLinesAtMesh against it; the layout tests check that both give the
// same crossings in the same order.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/HiddenLineMesh.h"
#include "render/MeshArrays.h"

namespace zel::splitref {

using VORN::Vector3;

// A beam 6 m long along x with a 0.3 × 0.6 m section, its long faces cut into 24 bays (192
// triangles) and each end a fan of four triangles round its centre.
struct Beam {
    Vector3Array points;
    IndexArray indices;
    Beam()
    {
        const int bays = 24;
        const float corners[4][2] = {{0, 0}, {0.3f, 0}, {0.3f, 0.6f}, {0, 0.6f}};
        for (int i = 0; i <= bays; ++i)
            for (const auto& c : corners)
                points.push_back(Vector3(6.0f * float(i) / float(bays), c[0], c[1]));
        const int32_t start = int32_t(points.size()), end = start + 1;
        points.push_back(Vector3(0, 0.15f, 0.3f));
        points.push_back(Vector3(6, 0.15f, 0.3f));
        auto at = [](int i, int j) { return int32_t(4 * i + (j % 4)); };
        auto tri = [&](int32_t a, int32_t b, int32_t c) {
            indices.push_back(a);
            indices.push_back(b);
            indices.push_back(c);
        };
        for (int i = 0; i < bays; ++i)
            for (int j = 0; j < 4; ++j) {
                tri(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                tri(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
        for (int j = 0; j < 4; ++j) {
            tri(start, at(0, j + 1), at(0, j));
            tri(end, at(bays, j), at(bays, j + 1));
        }
    }
};

// Fifteen longitudinal bars sticking out past both ends and thirty stirrup-like loops round the
// section at random stations, some running through the faces; 30 points (29 edges) each.
inline MultiLine beamBars(unsigned seed = 46)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0, 1);
    MultiLine bars;
    for (int b = 0; b < 15; ++b) {
        SingleLine line;
        const float y = 0.03f + 0.24f * u(rng), z = 0.03f + 0.54f * u(rng);
        for (int k = 0; k < 30; ++k)
            line.addPoint(Vector3(-0.2f + 6.4f * float(k) / 29.0f, y + 0.01f * (u(rng) - 0.5f), z + 0.01f * (u(rng) - 0.5f)));
        line.sweepRadius = 0.008f;
        bars.lines.push_back(line);
    }
    for (int b = 0; b < 30; ++b) {
        SingleLine line;
        const float x = 0.1f + 5.8f * u(rng), ry = 0.1f + 0.1f * u(rng), rz = 0.2f + 0.15f * u(rng);
        for (int k = 0; k < 30; ++k) {
            const float a = 2.0f * float(M_PI) * float(k) / 30.0f;
            line.addPoint(Vector3(x + 0.02f * (u(rng) - 0.5f), 0.15f + ry * std::cos(a), 0.3f + rz * std::sin(a)));
        }
        line.sweepRadius = 0.005f;
        bars.lines.push_back(line);
    }
    return bars;
}

namespace detail {

// Two-sided ray-triangle test (Möller-Trumbore) in double precision, as the mesh's own.
inline double rayHitsTriangle(const Vector3& origin, const Vector3& direction, const Vector3& a, const Vector3& b,
                              const Vector3& c)
{
    const double o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
    const double e1[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double e2[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    if (std::abs(det) < 1e-15)
        return -1;
    const double inv = 1.0 / det;
    const double s[3] = {o[0] - a.x, o[1] - a.y, o[2] - a.z};
    const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
    if (u < 0 || u > 1)
        return -1;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
    if (v < 0 || u + v > 1)
        return -1;
    return (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
}

struct Target {
    MultiLine& out;
    float radius;
    SingleLine current;
    bool open = false;
    Vector3 end;

    void finish()
    {
        if (open) {
            current.closed = false;
            out.lines.push_back(current);
        }
        current = SingleLine();
        open = false;
    }
    void add(const Vector3& a, const Vector3& b)
    {
        if (open && !(end == a))
            finish();
        if (!open) {
            current.sweepRadius = radius;
            current.addPoint(a, 0);
            open = true;
        }
        current.addPoint(b, 0);
        end = b;
    }
};

}  // namespace detail

// The literal split: every edge of every line against every triangle of the mesh, the hits
// sorted along the edge, the pieces sorted into outside and inside by the mesh's point test.
inline void splitLinesAtMeshAllTriangles(const HiddenLineMesh& mesh, MultiLine& lines, MultiLine& outside,
                                         MultiLine& inside)
{
    if (!mesh.hasMesh())
        return;
    const auto& P = *mesh.meshPoints();
    const auto& I = *mesh.meshIndices();
    for (SingleLine& line : lines.lines) {
        if (line.hasArcEdges())
            line.buildArcCaches();
        const std::vector<Vector3> tessellated = line.getTessellatedPoints(6);
        if (tessellated.size() < 2)
            continue;
        struct SplitPoint {
            Vector3 p;
            bool crossing;
        };
        std::vector<SplitPoint> split;
        auto push = [&](const Vector3& p, bool crossing) {
            if (!split.empty() && split.back().p == p) {
                split.back().crossing = split.back().crossing || crossing;
                return;
            }
            split.push_back({p, crossing});
        };
        const size_t edges = line.closed ? tessellated.size() : tessellated.size() - 1;
        std::vector<double> hits;
        for (size_t e = 0; e < edges; ++e) {
            const Vector3 a = tessellated[e], b = tessellated[(e + 1) % tessellated.size()];
            const Vector3 ab = b - a;
            const double length = ab.length();
            push(a, false);
            if (length > 0) {
                const Vector3 dir = ab / float(length);
                hits.clear();
                for (size_t k = 0; k + 2 < I.size(); k += 3) {
                    const double t = detail::rayHitsTriangle(a, dir, P[size_t(I[k])], P[size_t(I[k + 1])], P[size_t(I[k + 2])]);
                    if (t >= 0 && t <= length)
                        hits.push_back(t);
                }
                std::sort(hits.begin(), hits.end());
                for (double t : hits)
                    push(t <= 0 ? a : (t >= length ? b : a + dir * float(t)), true);
            }
            push(b, false);
        }
        detail::Target out{outside, line.sweepRadius, {}, false, {}}, in{inside, line.sweepRadius, {}, false, {}};
        bool inner = false;
        for (size_t k = 0; k + 1 < split.size(); ++k) {
            const Vector3 a = split[k].p, b = split[k + 1].p;
            if (k == 0 || split[k].crossing)
                inner = mesh.classify((a + b) * 0.5f) == 1;
            (inner ? in : out).add(a, b);
        }
        out.finish();
        in.finish();
    }
    for (MultiLine* target : {&outside, &inside})
        for (SingleLine& line : target->lines) {
            auto& v = line.vertices;
            v.erase(std::unique(v.begin(), v.end(),
                                [](const SingleLine::Vertex& p, const SingleLine::Vertex& q) {
                                    return p.x == q.x && p.y == q.y && p.z == q.z;
                                }),
                    v.end());
        }
}

}  // namespace zel::splitref
