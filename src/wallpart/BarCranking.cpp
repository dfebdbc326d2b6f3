/*
 * Reduces rebar batches to lists of straight crossing segments and bends a bar's line out of their
 * way. Segments are collected first, with a shift that brings them into the bar's frame, and the
 * list then goes to the horizontal or the vertical crank. The horizontal one works on signed
 * depths and repeats profile building and distance checks until no further segment is taken in;
 * the vertical one settles a piece in one pass over the segments. Both compute with the offset
 * added, subtract it before storing, and leave the line untouched when they return false.
 */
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

// At equal heights `a` becomes the upper point, so a level piece keeps the order in which it was
// given.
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
            // Only the z part of this direction is used below, so the two legs differ from each
            // other in depth alone, by up to the hoop's width.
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
        // Each pair of neighbouring vertices gives a segment; arc values are not looked at, so a
        // curved edge counts as its chord.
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

namespace {

// Closest distance of the segments p0-p1 and q0-q1, with the point of q0-q1 that is closest.
double crankPieceDistance(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1,
                          Vector3& nearestOnQ)
{
    // The differences are taken in double, so that float rounding does not swamp the small gaps
    // compared with the sum of the radii.
    const double d1[3] = {double(p1.x) - p0.x, double(p1.y) - p0.y, double(p1.z) - p0.z};
    const double d2[3] = {double(q1.x) - q0.x, double(q1.y) - q0.y, double(q1.z) - q0.z};
    const double w[3] = {double(p0.x) - q0.x, double(p0.y) - q0.y, double(p0.z) - q0.z};
    auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, w);
    double s = 0, t = 0;
    // Squared lengths this small mean a piece has shrunk to a point; the branches keep such a
    // length out of the divisions.
    if (a <= 1e-18 && e <= 1e-18) {
        s = t = 0;
    } else if (a <= 1e-18) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = dot(d1, w);
        if (e <= 1e-18) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = dot(d1, d2), denom = a * e - b * b;
            // For parallel pieces the denominator vanishes and any s would do for the infinite
            // lines, so s starts at 0 and t follows from it.
            s = denom > 1e-18 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            // When t leaves the segment it is clamped to that end, and s must be solved again for
            // the end point, since the earlier s belonged to the unclamped t.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    double gap[3];
    for (int k = 0; k < 3; ++k)
        gap[k] = w[k] + d1[k] * s - d2[k] * t;
    nearestOnQ = Vector3(float(q0.x + d2[0] * t), float(q0.y + d2[1] * t), float(q0.z + d2[2] * t));
    return std::sqrt(dot(gap, gap));
}

// One cranked end of a horizontal bar: the bar runs at `level` up to `edge` (the left end) or
// from `edge` on (the right end). Levels are depths measured towards the bar's own face, so a
// crank always goes to a lower level.
struct CrankEnd {
    bool on = false;
    float edge = 0;
    float level = 0;
};

// The cranked path of a bar from x0 to x1 whose straight line has level base0 + slope * (x - x0):
// the highest path that keeps to the cranked ends' levels and climbs or falls no steeper than
// 1 in 6. Corner points only, as (x, level).
std::vector<std::pair<float, float>> crankedProfile(float x0, float x1, float base0, float slope, const CrankEnd& left,
                                                    const CrankEnd& right)
{
    constexpr float kRun = 6;
    // The lowest of the straight line and the two ramps wins. With a flat line at 0 and a left end
    // of edge 1 and level -0.05, the level is -0.05 up to x = 1, -0.025 at 1.15 and 0 again from
    // 1.3 on.
    auto level = [&](float x) {
        float h = base0 + slope * (x - x0);
        if (left.on)
            h = std::min(h, left.level + std::max(0.0f, x - left.edge) / kRun);
        if (right.on)
            h = std::min(h, right.level + std::max(0.0f, right.edge - x) / kRun);
        return h;
    };
    // Gathers the x values where the path may turn; `level` decides the height at each, so surplus
    // candidates do no harm and are dropped below as collinear.
    std::vector<float> xs{x0, x1};
    const float base = base0 - slope * x0;  // the straight line's level at x = 0
    if (left.on) {
        xs.push_back(left.edge);
        // The ramp meets the straight line where their levels are equal; a line that itself runs
        // at 1 in 6 has no single meeting point and would divide by zero.
        if (std::fabs(1 / kRun - slope) > 1e-9f)
            xs.push_back((base - left.level + left.edge / kRun) / (1 / kRun - slope));
    }
    if (right.on) {
        xs.push_back(right.edge);
        if (std::fabs(1 / kRun + slope) > 1e-9f)
            xs.push_back((right.level + right.edge / kRun - base) / (1 / kRun + slope));
    }
    if (left.on && right.on) {
        // First the crest where both ramps are equally high, then the points where each ramp
        // reaches the other end's flat level.
        xs.push_back(kRun / 2 * (right.level - left.level) + (left.edge + right.edge) / 2);
        xs.push_back(left.edge + kRun * (right.level - left.level));
        xs.push_back(right.edge - kRun * (left.level - right.level));
    }
    std::sort(xs.begin(), xs.end());
    std::vector<std::pair<float, float>> out;
    for (float x : xs) {
        if (!(x >= x0 && x <= x1))
            continue;
        // Candidates that nearly coincide are merged, but x1 replaces its neighbour so that the
        // path ends exactly at the bar's end.
        if (!out.empty() && x - out.back().first < 1e-6f) {
            if (x == x1)
                out.back() = {x1, level(x1)};
            continue;
        }
        const std::pair<float, float> p{x, level(x)};
        if (out.size() >= 2) {
            const auto& a = out[out.size() - 2];
            const auto& b = out.back();
            // Cross product of the last two steps: near zero means the middle point lies on a
            // straight run and is no corner.
            const double turn = (double(b.first) - a.first) * (double(p.second) - b.second) -
                                (double(b.second) - a.second) * (double(p.first) - b.first);
            if (std::fabs(turn) < 1e-9)
                out.pop_back();
        }
        out.push_back(p);
    }
    return out;
}

}  // namespace

bool crankHorizontalLine(SingleLine& line, const Vector3& offset, float r, const std::vector<CrossingSegment>& segments)
{
    // Only the first and last vertices are read, and the result is built from them alone, so
    // points between them do not survive a crank. The line must run towards larger x.
    if (line.vertices.size() < 2)
        return false;
    const Vector3 a = line.vertices.front().position() + offset, b = line.vertices.back().position() + offset;
    const float x0 = a.x, y0 = a.y, z0 = a.z, x1 = b.x, y1 = b.y, z1 = b.z;
    if (!(x1 > x0))
        return false;
    const float xm = (x0 + x1) / 2;
    // Levels: depths counted towards the bar's face, so that cranks go down on either side.
    const float face = z0 > 0 ? 1.0f : -1.0f;
    // Both ends start at the bar's own ends and level, so the max and min below can only widen a
    // crank inwards and lower it.
    CrankEnd left{false, x0, face * z0}, right{false, x1, face * z0};
    std::vector<char> met(segments.size(), 0);
    for (size_t i = 0; i < segments.size(); ++i) {
        const CrossingSegment& s = segments[i];
        const float q = s.radius, sx = s.lower.x, sz = s.lower.z;
        // The crossing bar's place and depth are read at its lower point, as for an upright bar.
        const bool conflicts = std::fabs(z0 - sz) < q + r;
        // A bar reaching the middle counts for the left end. On a bar from 0 to 4, a crossing bar
        // of radius 0.01 at x = 1 sets the left edge to 1.01, and one at x = 3 the right edge to
        // 2.99.
        if (sx + q >= x0 && xm >= sx - q) {
            if (conflicts) {
                left.on = true;
                left.edge = std::max(left.edge, sx + q);
                left.level = std::min(left.level, face * sz - q);
                met[i] = 1;
            }
        } else if (xm <= sx + q && x1 >= sx - q) {
            if (conflicts) {
                right.on = true;
                right.edge = std::min(right.edge, sx - q);
                right.level = std::min(right.level, face * sz - q);
                met[i] = 1;
            }
        }
    }
    if (!left.on && !right.on)
        return false;
    // So far the levels mark the near side of the crossing bars; the cranked bar's axis has to lie
    // its own radius further away. This is done once, after the minimum over all bars is known.
    left.level -= r;
    right.level -= r;

    // The cranks were set against the bars met at the bar's own depth; along the cranked path the
    // bar can come near other bars (at its new depth, on a return ramp). Each such bar is taken in
    // as a crossing of the crank it comes near, once, until the path clears them all.
    const float slope = face * (z1 - z0) / (x1 - x0);
    const float y1Slope = (y1 - y0) / (x1 - x0);
    auto pointAt = [&](const std::pair<float, float>& p) {
        return Vector3(p.first, y0 + y1Slope * (p.first - x0), face * p.second);
    };
    std::vector<std::pair<float, float>> profile;
    // A round that moves an end marks at least one more segment as met, so the bound leaves room
    // for a last round that rebuilds the profile and finds nothing to move.
    for (size_t round = 0; round <= segments.size(); ++round) {
        profile = crankedProfile(x0, x1, face * z0, slope, left, right);
        bool moved = false;
        for (size_t i = 0; i < segments.size(); ++i) {
            const CrossingSegment& s = segments[i];
            if (met[i] || std::max(s.upper.x, s.lower.x) < x0 - s.radius - r ||
                std::min(s.upper.x, s.lower.x) > x1 + s.radius + r)
                continue;
            for (size_t k = 0; k + 1 < profile.size(); ++k) {
                // Pieces on the bar's own line were checked above.
                const auto onLine = [&](const std::pair<float, float>& p) {
                    return p.second >= face * z0 + slope * (p.first - x0) - 1e-6f;
                };
                if (onLine(profile[k]) && onLine(profile[k + 1]))
                    continue;
                Vector3 closest;
                const double d =
                    crankPieceDistance(pointAt(profile[k]), pointAt(profile[k + 1]), s.upper, s.lower, closest);
                // The small tolerance keeps a bar that just touches after cranking from being
                // taken in again by rounding.
                if (d >= double(s.radius + r) - 1e-6)
                    continue;
                // The level that clears the closest point. It already includes the bar's own
                // radius, as the end levels do by now.
                const float cx = closest.x, lift = face * closest.z - s.radius - r;
                // The end whose ramp is lower at this x shapes the path there, so that end is the
                // one to change; an end without a crank gets a huge level and loses.
                const float byLeft = left.on ? left.level + std::max(0.0f, cx - left.edge) / 6 : 1e30f;
                const float byRight = right.on ? right.level + std::max(0.0f, right.edge - cx) / 6 : 1e30f;
                const bool toLeft = byLeft < byRight || (byLeft == byRight && cx <= xm);
                CrankEnd& end = toLeft ? left : right;
                end.on = true;
                end.edge = toLeft ? std::max(end.edge, cx + s.radius) : std::min(end.edge, cx - s.radius);
                end.level = std::min(end.level, lift);
                met[i] = 1;
                moved = true;
                break;
            }
        }
        if (!moved)
            break;
    }

    SingleLine cranked;
    for (const auto& p : profile)
        cranked.addPoint(pointAt(p) - offset);
    line = cranked;
    return true;
}

// Pieces are tried in order and the first one with a conflict is rebuilt; later pieces stay as
// they are even if something crosses them.
bool crankVerticalLine(SingleLine& line, const Vector3& offset, float r, const std::vector<CrossingSegment>& segments)
{
    for (size_t i = 0; i + 1 < line.vertices.size(); ++i) {
        const Vector3 p0 = line.vertices[i].position() + offset, p1 = line.vertices[i + 1].position() + offset;
        const Vector3 d = p1 - p0;
        const float len = d.length();
        // The length test comes first to keep the division from zero; the other accepts pieces
        // within about 0.8 degrees of vertical.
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
            // Depth of the crossing bar where it passes this piece: from z = 0.10 at x = 0 to 0.12
            // at x = 2, a piece at x = 1 meets it at 0.11. Without extent in x the lower point's
            // depth serves.
            const float J = std::fabs(dx) > 1e-9f ? s.lower.z + (s.upper.z - s.lower.z) * (x - s.lower.x) / dx
                                                  : s.lower.z;
            const bool conflicts = std::fabs(z - J) < q + r;
            // Only a bar at the height of the piece's lower end cranks the bottom; one met higher
            // up cranks everything from its underside to the upper end.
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
        // Adds the bar's own radius on the side away from its face, once the outermost depth over
        // all segments is settled.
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
        // The points were built from the bottom up; a piece drawn downwards gets its own direction
        // back, so it still joins its neighbours.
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
