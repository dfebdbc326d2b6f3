#include "wallpart/BarCranking.h"

#include <algorithm>
#include <cmath>

#include "geometry/SingleLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

using VORN::Vector3;

namespace zel {

namespace {

CrossingSegment orderedSegment(float radius, const Vector3& a, const Vector3& b)
{
    return a.y >= b.y ? CrossingSegment{radius, a, b} : CrossingSegment{radius, b, a};
}

void collect(const RebarBatch* batch, const Vector3& shift, std::vector<CrossingSegment>& out, bool hoopLegs)
{
    if (!batch)
        return;
    for (const auto& bar : batch->copyRebarList(true)) {
        if (bar->kindFlag == RebarKind::Hoop) {
            const auto* hoop = dynamic_cast<const RebarData_Hooping*>(bar.get());
            if (!hoopLegs || !hoop)
                continue;
            const Vector3 axis2 = hoop->hoopUp;
            const Vector3 depth = hoop->hoopNormal.crossProduct(axis2);
            const Vector3 centre = bar->offset + shift;
            const Vector3 half = axis2 * (hoop->hoopHeight / 2);
            for (float side : {-1.0f, 1.0f}) {
                const Vector3 move(0, 0, depth.z * side * hoop->hoopWidth / 2);
                out.push_back(orderedSegment(bar->radius, centre + half + move, centre - half + move));
            }
            continue;
        }
        if (bar->shape.lines.empty())
            continue;
        for (const SingleLine& line : bar->shape.lines)
            for (size_t i = 0; i + 1 < line.vertices.size(); ++i)
                out.push_back(orderedSegment(bar->radius, line.vertices[i].position() + bar->offset + shift,
                                             line.vertices[i + 1].position() + bar->offset + shift));
    }
}

}  // namespace

void collectCrossingSegments(const RebarBatch* batch, const Vector3& shift, std::vector<CrossingSegment>& out)
{
    collect(batch, shift, out, false);
}

void collectBeamCrossingSegments(const RebarBatch* batch, const Vector3& shift, std::vector<CrossingSegment>& out)
{
    collect(batch, shift, out, true);
}

bool crankHorizontalLine(SingleLine& line, const Vector3& offset, float r, const std::vector<CrossingSegment>& segments)
{
    if (line.vertices.size() < 2)
        return false;
    const Vector3 a = line.vertices.front().position() + offset, b = line.vertices.back().position() + offset;
    const float x0 = a.x, y0 = a.y, z0 = a.z, x1 = b.x, y1 = b.y, z1 = b.z;
    const float xm = (x0 + x1) / 2;
    float P = x0, N = z0, M = x1, W = z0;
    bool left = false, right = false;
    for (const CrossingSegment& s : segments) {
        const float q = s.radius, sx = s.lower.x, sz = s.lower.z;
        const bool conflicts = std::fabs(z0 - sz) < q + r;
        if (sx + q >= x0 && xm >= sx - q) {
            if (conflicts) {
                left = true;
                P = std::max(P, sx + q);
                N = z0 > 0 ? std::min(N, sz - q) : std::max(N, sz + q);
            }
        } else if (xm <= sx + q && x1 >= sx - q) {
            if (conflicts) {
                right = true;
                M = std::min(M, sx - q);
                W = z0 > 0 ? std::min(W, sz - q) : std::max(W, sz + q);
            }
        }
    }
    if (!left && !right)
        return false;
    const float away = z0 > 0 ? -r : r;
    N += away;
    W += away;
    std::vector<Vector3> points;
    if (left) {
        points.emplace_back(x0, y0, N);
        points.emplace_back(P, y0, N);
        points.emplace_back(std::min(xm, P + 6 * std::fabs(z0 - N)), y0, z0);
    } else {
        points.emplace_back(x0, y0, z0);
    }
    if (right) {
        const float back = M - 6 * std::fabs(z1 - W);
        if (back > points.back().x)
            points.emplace_back(back, y1, z1);
        points.emplace_back(M, y1, W);
        points.emplace_back(x1, y1, W);
    } else {
        points.emplace_back(x1, y1, z1);
    }
    SingleLine cranked;
    for (const Vector3& p : points)
        cranked.addPoint(p - offset);
    line = cranked;
    return true;
}

bool crankVerticalLine(SingleLine& line, const Vector3& offset, float r, const std::vector<CrossingSegment>& segments)
{
    for (size_t i = 0; i + 1 < line.vertices.size(); ++i) {
        const Vector3 p0 = line.vertices[i].position() + offset, p1 = line.vertices[i + 1].position() + offset;
        const Vector3 d = p1 - p0;
        const float len = d.length();
        if (!(len > 0) || std::fabs(d.y / len) < 0.9999f)
            continue;
        const bool upwards = p1.y >= p0.y;
        const Vector3 lo = upwards ? p0 : p1, hi = upwards ? p1 : p0;
        const float x = lo.x, yl = lo.y, z = lo.z, yu = hi.y, z2 = hi.z;
        const float A = yl;
        float E = yl, D = z, F = yu, C = z;
        bool bottom = false, top = false;
        for (const CrossingSegment& s : segments) {
            const float q = s.radius, v = s.lower.y;
            const float dx = s.upper.x - s.lower.x;
            const float J = std::fabs(dx) > 1e-9f ? s.lower.z + (s.upper.z - s.lower.z) * (x - s.lower.x) / dx
                                                  : s.lower.z;
            const bool conflicts = std::fabs(z - J) < q + r;
            if (yl <= v + q && A >= v - q && conflicts) {
                bottom = true;
                E = std::max(E, v + q);
                D = z > 0 ? std::min(D, J - q) : std::max(D, J + q);
            } else if (A <= v + q && yu >= v - q && conflicts) {
                top = true;
                F = std::min(F, v - q);
                C = z > 0 ? std::min(C, J - q) : std::max(C, J + q);
            }
        }
        if (!bottom && !top)
            continue;
        const float away = z > 0 ? -r : r;
        C += away;
        D += away;
        std::vector<Vector3> inner;
        if (bottom) {
            inner.emplace_back(x, yl, D);
            inner.emplace_back(x, E, D);
            inner.emplace_back(x, E + 6 * std::fabs(z - D), z);
        } else {
            inner.push_back(lo);
        }
        if (top) {
            const float back = F - 6 * std::fabs(z2 - C);
            if (back > inner.back().y)
                inner.emplace_back(x, back, z2);
            inner.emplace_back(x, F, C);
            inner.emplace_back(x, yu, C);
        } else {
            inner.push_back(hi);
        }
        if (!upwards)
            std::reverse(inner.begin(), inner.end());
        SingleLine out;
        for (size_t k = 0; k < line.vertices.size(); ++k) {
            if (k == i) {
                for (const Vector3& p : inner)
                    out.addPoint(p - offset);
                ++k;  // the piece's second point is part of `inner`
                continue;
            }
            out.addPoint(line.vertices[k].position(), line.vertices[k].arcValue);
        }
        out.closed = line.closed;
        line = out;
        return true;
    }
    return false;
}

}  // namespace zel
