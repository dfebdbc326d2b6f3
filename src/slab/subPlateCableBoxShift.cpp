// Moving the cable boxes of a slab panel off its bottom bars and trusses during regeneration,
// by the smallest admissible shift, and keeping box centres on the 5 mm grid.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

constexpr double kGrid = 0.005;
constexpr float kZero = 0.0005f;
constexpr int kRefinements = 5;
// Rounding noise (in grid steps) below which a coordinate counts as on its grid line.
constexpr double kOnGrid = 1e-3;

bool inside(const std::array<float, 4>& f, const Vector3& p) { return p.x > f[0] && p.x < f[1] && p.z > f[2] && p.z < f[3]; }

// Proper crossing of the segment with one of the frame's four edges.
bool crossesFrame(const std::array<float, 4>& f, const Vector3& a, const Vector3& b)
{
    const Vector2 corners[4] = {{f[0], f[2]}, {f[1], f[2]}, {f[1], f[3]}, {f[0], f[3]}};
    const Vector2 p(a.x, a.z), q(b.x, b.z);
    const auto side = [](const Vector2& o, const Vector2& d, const Vector2& x) {
        return (d.x - o.x) * (x.y - o.y) - (d.y - o.y) * (x.x - o.x);
    };
    for (int i = 0; i < 4; ++i) {
        const Vector2 c = corners[i], d = corners[(i + 1) % 4];
        const float s1 = side(p, q, c), s2 = side(p, q, d), s3 = side(c, d, p), s4 = side(c, d, q);
        if (((s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0)) && ((s3 > 0 && s4 < 0) || (s3 < 0 && s4 > 0)))
            return true;
    }
    return false;
}

std::array<float, 4> moved(const std::array<float, 4>& f, float x, float z) { return {f[0] + x, f[1] + x, f[2] + z, f[3] + z}; }

float gridUp(float centre, float shift) { return float(std::ceil(double(centre + shift) / kGrid - kOnGrid) * kGrid - centre); }
float gridDown(float centre, float shift) { return float(std::floor(double(centre + shift) / kGrid + kOnGrid) * kGrid - centre); }

}  // namespace

void subPlate::collectBarLines(const RebarBatch* group, std::vector<BarLine>& lines) const
{
    if (!group)
        return;
    const auto addShape = [&](RebarData& bar) {
        MultiLine shape;
        {
            std::lock_guard<VORN::LightweightMutex> guard(bar.mutex);
            shape = bar.shape;
        }
        for (const SingleLine& line : shape.lines) {
            const auto& v = line.vertices;
            const int32_t number = lines.empty() ? 0 : lines.back().line + 1;
            for (size_t i = 1; i < v.size(); ++i)
                lines.push_back({Vector3(v[i - 1].x, v[i - 1].y, v[i - 1].z) + bar.offset,
                                 Vector3(v[i].x, v[i].y, v[i].z) + bar.offset, bar.radius, number});
        }
    };
    for (const auto& bar : group->copyRebarList(false))
        addShape(*bar);
    for (const auto& truss : group->copyWalkingList())
        for (const auto& holder : truss->getChordShape())
            if (holder)
                addShape(*holder);
}

subPlate::BoxShift subPlate::findBoxShift(const std::array<float, 4>& frame, const std::vector<BarLine>& lines,
                                          float centreX, float centreZ, bool grid)
{
    BoxShift r;
    bool lineDone = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const BarLine& line = lines[i];
        if (i > 0 && lines[i - 1].line != line.line)
            lineDone = false;
        // Only the first conflicting segment of each bar line counts.
        if (lineDone)
            continue;
        if (!inside(frame, line.a) && !inside(frame, line.b) && !crossesFrame(frame, line.a, line.b))
            continue;
        r.conflict = true;
        lineDone = true;
        // Clear of the segment across its direction, to the nearer side.
        if (std::fabs(line.b.x - line.a.x) >= std::fabs(line.b.z - line.a.z)) {
            const float up = std::max(line.a.z, line.b.z) - frame[2], down = std::min(line.a.z, line.b.z) - frame[3];
            if (up <= -down)
                r.plusZ = std::max(r.plusZ, up);
            else
                r.minusZ = std::min(r.minusZ, down);
        } else {
            const float right = std::max(line.a.x, line.b.x) - frame[0], left = std::min(line.a.x, line.b.x) - frame[1];
            if (right <= -left)
                r.plusX = std::max(r.plusX, right);
            else
                r.minusX = std::min(r.minusX, left);
        }
    }
    if (grid) {
        if (r.plusX != 0)
            r.plusX = gridUp(centreX, r.plusX);
        if (r.minusX != 0)
            r.minusX = gridDown(centreX, r.minusX);
        if (r.plusZ != 0)
            r.plusZ = gridUp(centreZ, r.plusZ);
        if (r.minusZ != 0)
            r.minusZ = gridDown(centreZ, r.minusZ);
    }
    return r;
}

subPlate::BoxShift subPlate::resolveBoxShift(const std::array<float, 4>& frame, const std::vector<BarLine>& lines,
                                             const Vector2& centre, bool grid, float limit)
{
    BoxShift r = findBoxShift(frame, lines, centre.x, centre.y, grid);
    if (!r.conflict)
        return r;
    // Each direction is followed on: a moved frame may meet the next bar.
    const auto refine = [&](float& total, bool alongX, bool positive) {
        for (int step = 0; step < kRefinements && total != 0 && std::fabs(total) < limit; ++step) {
            const float x = alongX ? total : 0, z = alongX ? 0 : total;
            const BoxShift next = findBoxShift(moved(frame, x, z), lines, centre.x + x, centre.y + z, grid);
            if (!next.conflict)
                return;
            const float more = alongX ? (positive ? next.plusX : next.minusX) : (positive ? next.plusZ : next.minusZ);
            if (more == 0) {
                // Clear only the other way: this direction does not get free.
                total = positive ? FLT_MAX : -FLT_MAX;
                return;
            }
            total += more;
        }
    };
    refine(r.plusX, true, true);
    refine(r.minusX, true, false);
    refine(r.plusZ, false, true);
    refine(r.minusZ, false, false);
    return r;
}

bool subPlate::shiftCableBoxesOffBars()
{
    if (!steps.edgeGeometryDirty)
        return false;
    steps.edgeGeometryDirty = 0;
    if (baseOutline.lines.empty())
        return false;
    const auto s = effectivePlateSetting();
    const bool A = s->cableMoveType != 0, T = s->cableBoxMoveTrussType != 0, G = s->cableBoxRoundHalf;
    const float M = s->cableBoxValidMoveDistance + kZero;
    if (A && T && !G)
        return false;
    std::vector<BarLine> xSet, zSet;
    if (!A) {
        collectBarLines(rxBars, xSet);
        collectBarLines(cxBars, xSet);
        collectBarLines(rzBars, zSet);
        collectBarLines(czBars, zSet);
    }
    if (!T)
        collectBarLines(trusses, xSet);
    const bool alt = s->cableMoveType != 2 && s->cableBoxMoveCustomOn;
    const float hZ = barClearanceZ(alt), hX = barClearanceX(alt);
    bool anyMoved = false;
    // The outline is read under the lock it is edited under.
    std::unique_lock<VORN::LightweightMutex> guard(lock);
    if (baseOutline.lines.empty())
        return false;
    Vector3 outlineMax, outlineMin;
    baseOutline.lines[0].getBounds(outlineMax, outlineMin);
    for (size_t i = 1; i < baseOutline.lines.size(); ++i) {
        SingleLine& box = baseOutline.lines[i];
        if (box.kind != 3 || box.vertices.empty())
            continue;
        Vector3 max, min;
        box.getBounds(max, min);
        const Vector2 centre((min.x + max.x) / 2, (min.z + max.z) / 2);
        float shiftX = 0, shiftZ = 0;
        if (!A || !T) {
            const std::array<float, 4> frame{min.x - hZ, max.x + hZ, min.z - hX, max.z + hX};
            const BoxShift bx = resolveBoxShift(frame, xSet, centre, G, M);
            const BoxShift bz = resolveBoxShift(frame, zSet, centre, G, M);
            if (!bx.conflict && !bz.conflict)
                continue;
            const auto larger = [](float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; };
            const float px = larger(bx.plusX, bz.plusX), mx = larger(bx.minusX, bz.minusX);
            const float pz = larger(bx.plusZ, bz.plusZ), mz = larger(bx.minusZ, bz.minusZ);
            // Per axis the smaller and the larger needed shift; a side that needs none is no choice.
            const auto pair = [](float a, float b) -> std::pair<float, float> {
                if (a == 0)
                    return {b, b};
                if (b == 0)
                    return {a, a};
                return std::fabs(a) <= std::fabs(b) ? std::pair{a, b} : std::pair{b, a};
            };
            const auto [x1, x2] = pair(px, mx);
            const auto [z1, z2] = pair(pz, mz);
            std::array<Vector2, 4> candidates{Vector2(x1, z1), Vector2(x2, z1), Vector2(x1, z2), Vector2(x2, z2)};
            if (std::fabs(x2) + std::fabs(z1) > std::fabs(z2) + std::fabs(x1))
                std::swap(candidates[1], candidates[2]);
            for (const Vector2& c : candidates) {
                if (std::fabs(c.x) <= kZero && std::fabs(c.y) <= kZero)
                    break;
                if (std::fabs(c.x) > M || std::fabs(c.y) > M)
                    continue;
                const auto f = moved(frame, c.x, c.y);
                if (f[0] < outlineMin.x || f[1] > outlineMax.x || f[2] < outlineMin.z || f[3] > outlineMax.z)
                    continue;
                if (findBoxShift(f, xSet, centre.x + c.x, centre.y + c.y, false).conflict ||
                    findBoxShift(f, zSet, centre.x + c.x, centre.y + c.y, false).conflict)
                    continue;
                shiftX = c.x, shiftZ = c.y;
                break;
            }
        } else {
            const float gx = float(std::ceil(double(centre.x) / kGrid - kOnGrid) * kGrid) - centre.x;
            const float gz = float(std::ceil(double(centre.y) / kGrid - kOnGrid) * kGrid) - centre.y;
            if (std::fabs(gx) > kZero || std::fabs(gz) > kZero)
                shiftX = gx, shiftZ = gz;
        }
        if (shiftX == 0 && shiftZ == 0)
            continue;
        for (auto& v : box.vertices)
            v.x += shiftX, v.z += shiftZ;
        box.centre += Vector3(shiftX, 0, shiftZ);
        box.cacheStale = true;
        anyMoved = true;
    }
    guard.unlock();
    if (anyMoved)
        markRenderDataDirty();
    return anyMoved;
}

}  // namespace zel
