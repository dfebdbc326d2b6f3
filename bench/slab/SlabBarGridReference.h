// The bar grid of a slab region computed afresh on every call, step by step as the layout is
// described (every panel's corners and edges moved into the region frame, the zones merged and
// shifted, the positions laid out, then cut to the asking panel): the baseline the region's own
// grid, which reuses the region-wide part while nothing changed, is measured against.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "slab/BarPositions.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel::barGridReference {

using VORN::Quaternion;
using VORN::Vector3;


using VORN::Quaternion;
using VORN::Vector3;


// Rounds to the nearest multiple of 0.005: 0.137 gives 27.4, then 27, then 0.135. The result can
// be smaller than the input, which is why shiftIntervalsOff tests for collisions again after
// rounding.
inline float roundTo5mm(float x) { return std::round(x * 200.0f) * 0.005f; }
inline float floorTo5mm(float x) { return std::floor((x + 0.0005f) / 0.005f) * 0.005f; }

// Shifts max(b - c) to the left and max(e - a) to the right that free the bar zones, from one
// forward walk over both sorted lists.
inline void overlapShifts(const IntervalList& blocked, const IntervalList& bars, float& left, float& right)
{
    size_t k = 0;
    for (const Interval& z : bars) {
        // k never moves back, so both lists must be in ascending order. A blocked zone that ends
        // exactly where the bar zone starts does not overlap it.
        while (k < blocked.size() && blocked[k].max <= z.min)
            ++k;
        if (k == blocked.size())
            return;
        if (blocked[k].min < z.max) {
            // The maxima build on the values passed in, so the caller starts both at 0. A bar zone
            // 0.196 to 0.204 against a blocked zone 0.19 to 0.22 needs 0.014 to the left or 0.024
            // to the right.
            left = std::max(left, z.max - blocked[k].min);
            right = std::max(right, blocked[k].max - z.min);
        }
    }
}

// The same forward walk with every bar zone moved by one shift, which keeps their order. It stops
// at the first real overlap; touching ends do not count.
inline bool collidesShifted(const IntervalList& blocked, const IntervalList& bars, float shift)
{
    size_t k = 0;
    for (const Interval& z0 : bars) {
        const Interval z{z0.min + shift, z0.max + shift};
        while (k < blocked.size() && blocked[k].max <= z.min)
            ++k;
        if (k == blocked.size())
            return false;
        if (blocked[k].min < z.max)
            return true;
    }
    return false;
}

// Works on a copy, so the left and the right candidate can both start from the unshifted bar
// zones.
inline IntervalList shifted(const IntervalList& list, float by)
{
    IntervalList out = list;
    for (Interval& i : out)
        i.min += by, i.max += by;
    return out;
}

// Converts points between a panel's own frame and the region frame, with the tilt correction
// applied on the region side. When corrected is false the correction is skipped.
struct Frame {
    bool corrected = false;
    Quaternion correction = Quaternion::IDENTITY;
    Vector3 toRegion(const subPlate& panel, const Vector3& p) const
    {
        Vector3 r = panel.getOrientation() * p + panel.getPosition();
        return corrected ? correction * r : r;
    }
    Vector3 toPanel(const subPlate& panel, const Vector3& r) const
    {
        // Undoes toRegion in reverse order: correction first, then position, then orientation.
        Vector3 p = corrected ? correction.UnitInverse() * r : r;
        return panel.getOrientation().UnitInverse() * (p - panel.getPosition());
    }
};

// The maximum comes first in the argument order. Callers take hi.x < lo.x as an outline without
// extent.
inline void outerBounds(const subPlate& panel, Vector3& max, Vector3& min) { panel.activeOutline().getBounds(max, min); }


// Finds one common shift to the left and one to the right that would free the bars, each rounded
// to 5 mm and tested again. Rounding can fall short, as 0.012 becomes 0.01, and then collides is
// set. An overlap below 2.5 mm rounds to a shift of 0 and is not reported as a collision.
inline std::pair<IntervalShift, IntervalShift> shiftIntervalsOff(const IntervalList& blocked, const IntervalList& bars)
{
    float left = 0, right = 0;
    overlapShifts(blocked, bars, left, right);
    IntervalShift l, r;
    if (left != 0) {
        left = roundTo5mm(left);
        l.shift = -left;
        l.collides = left != 0 && collidesShifted(blocked, bars, -left);
    }
    if (right != 0) {
        right = roundTo5mm(right);
        r.shift = right;
        r.collides = right != 0 && collidesShifted(blocked, bars, right);
    }
    return {l, r};
}

// Lays a row of bars, moves it off the panel edges, cuts it to the asking panel and returns the
// points in that panel's own frame. Bars running mainly along the region's Z are laid for this
// panel alone; the others form one row over the whole region, so that neighbouring panels get
// matching positions. margin is a copy that the region case may reduce before the cut.
inline BarPositions layoutBarPositions(const Plate& plate, bool alongZ, const subPlate& panel, float spacing, float margin,
                                       float edgeZone, float barHalfWidth)
{
    BarPositions out;
    const std::vector<subPlate*> all = plate.panels();
    if (all.empty()) {
        out.acrossJoints = true;
        return out;
    }
    // The spacing is a divisor below and the quotient is cast to int, so non-finite values and
    // spacings near zero must leave here.
    if (!std::isfinite(spacing) || !std::isfinite(margin) || spacing <= 1e-4f)
        return out;
    const auto S = plate.effectivePlateSetting();
    float m = 0, lastGapMin = 0;
    if (S->jointMode != 0 && all.size() > 1) {
        m = 0.02f, lastGapMin = 0.02f;
        out.acrossJoints = true;
    }

    // Bar direction in the region frame and the tilt correction measured on the first panel.
    const Vector3 d = panel.getOrientation() * (alongZ ? Vector3::UNIT_Z : Vector3::UNIT_X);
    Frame frame;
    {
        const Vector3 u = all.front()->getOrientation() * Vector3::UNIT_X;
        const float ax = std::fabs(u.x), az = std::fabs(u.z);
        // Turns the first panel's X axis onto the nearest region axis and keeps its sign: (0.8, 0,
        // 0.6) goes to +X, (-0.6, 0, -0.8) to -Z. Axes already aligned within 1e-5, and an exact
        // tie, get no correction.
        if ((ax > az && az > 1e-5f) || (ax < az && ax > 1e-5f)) {
            const Vector3 target = ax > az ? Vector3(u.x > 0 ? 1.0f : -1.0f, 0, 0) : Vector3(0, 0, u.z > 0 ? 1.0f : -1.0f);
            frame.corrected = true;
            frame.correction = Vector3(u.x, 0, u.z).normalisedCopy().getRotationTo(target, Vector3::UNIT_Y);
        }
    }
    // The bounds start inverted, so if every panel is skipped the aMax.x < aMin.x test further
    // down still recognises the empty region.
    Vector3 aMin(FLT_MAX, FLT_MAX, FLT_MAX), aMax(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const subPlate* p : all) {
        Vector3 hi, lo;
        outerBounds(*p, hi, lo);
        if (hi.x < lo.x)
            continue;
        // All four corners are needed, since after a rotation any of them can be the extreme one.
        for (const Vector3& c : {Vector3(hi.x, 0, hi.z), Vector3(lo.x, 0, hi.z), Vector3(lo.x, 0, lo.z),
                                 Vector3(hi.x, 0, lo.z)}) {
            const Vector3 r = frame.toRegion(*p, c);
            aMin.makeFloor(r);
            aMax.makeCeil(r);
        }
    }

    // The flags of a vertex describe the edge that ends at it, so both loops below pass the second
    // vertex of the edge. The whole value is compared with 0x400, not a single bit.
    const auto zoneHalf = [edgeZone](const SingleLine::Vertex& v) { return v.edgeFlags == 0x400 ? 0.005f : edgeZone; };
    IntervalList blocked;
    const bool panelCase = std::fabs(d.z) > std::fabs(d.x);
    Vector3 base;
    float A, h, f, g, start;
    int n;
    int axis;  // 0 x, 2 z
    if (panelCase) {
        // This case stays in the panel's own frame: bars along Z are spaced along X, and bars
        // along X are spaced along Z.
        axis = alongZ ? 0 : 2;
        const auto& loops = panel.activeOutline().lines;
        if (!loops.empty()) {
            const auto& vs = loops[0].vertices;
            for (size_t i = 0; i < vs.size(); ++i) {
                // For i = 0 this wraps to the last vertex, so the closing edge is included.
                const auto& p = vs[(i + vs.size() - 1) % vs.size()];
                const auto& q = vs[i];
                const float dk = axis == 0 ? q.x - p.x : q.z - p.z;
                // Only edges that run along the bars, within 0.5 mm, block a strip across the
                // spacing axis.
                if (std::fabs(dk) <= 0.0005f) {
                    const float v = axis == 0 ? q.x : q.z;
                    blocked.push_back({v - zoneHalf(q), v + zoneHalf(q)});
                }
            }
        }
        Vector3 hi, lo;
        outerBounds(panel, hi, lo);
        if (hi.x < lo.x)
            return out;
        base = lo;
        const float lok = axis == 0 ? lo.x : lo.z, hik = axis == 0 ? hi.x : hi.z;
        A = hik - lok - 2 * margin;
        // The row gets n - 2 full spacings, and h is half of what remains for the two end gaps.
        // With a width of 2.4, margin 0.025 and spacing 0.2, A is 2.35, n is 12 and h is 0.175.
        // The 0.001 stops an exact multiple from gaining a spacing: A = 2.0 gives n = 10 and h =
        // 0.2, not n = 11 and h = 0.1.
        n = static_cast<int>(std::floor((A + spacing - 0.001f) / spacing));
        h = (A - (n - 2) * spacing) / 2;
        f = g = spacing;
        start = lok + margin;
        // A row within one panel crosses no joint, so the joint values set above are withdrawn.
        m = 0, lastGapMin = 0;
        out.acrossJoints = false;
    } else {
        axis = 2;
        for (const subPlate* p : all) {
            const auto& loops = p->activeOutline().lines;
            if (loops.empty())
                continue;
            const auto& vs = loops[0].vertices;
            for (size_t i = 0; i < vs.size(); ++i) {
                const auto& pv = vs[(i + vs.size() - 1) % vs.size()];
                const auto& qv = vs[i];
                // Edges of all panels must be in the region frame before their z values can be
                // compared or merged.
                const Vector3 a = frame.toRegion(*p, pv.position()), b = frame.toRegion(*p, qv.position());
                if (std::fabs(a.z - b.z) <= 0.0005f)
                    blocked.push_back({b.z - zoneHalf(qv), b.z + zoneHalf(qv)});
            }
        }
        if (aMax.x < aMin.x)
            return out;
        base = aMin;
        A = aMax.z - aMin.z - 2 * margin;
        const int nBase = static_cast<int>(std::floor((A + spacing - 0.001f) / spacing));
        const float hBase = (A - (nBase - 2) * spacing) / 2;
        const bool e23 = S->edgeBarExtendType == 2 || S->edgeBarExtendType == 3;
        g = e23 ? spacing + m / 2 : (spacing + 0.1f) / 2;
        f = e23 ? spacing - m / 2 : (spacing + 0.1f) / 2;
        // If the two end gaps together exceed their limits, one more full spacing is taken out of
        // them. For A = 4.15, spacing 0.2 and limits of 0.15 each, 2 * hBase is 0.35, so n goes
        // from 21 to 22 and h from 0.175 to 0.075.
        if (2 * hBase > g + f + 0.0001f) {
            n = nBase + 1;
            h = (A - (nBase - 1) * spacing) / 2;
        } else {
            n = nBase;
            h = hBase;
        }
        start = aMin.z + margin;
        // A and start are already fixed, so the smaller margin affects only the cut to the panel.
        if (e23 && m + margin > 0.05f)
            margin -= m;
    }

    // M is the gap between the first two bars; the last gap takes the rest, 2 * h - M, so the row
    // still spans A.
    float M = roundTo5mm(std::min(g, h));
    if (S->bottomBarStartType) {
        if (S->edgeBarExtendType == 2)
            M = std::min(f, M);
    } else if (S->edgeBarExtendType != 0 && S->edgeBarExtendType != 1) {
        // This replaces the rounded M. The f and g set below no longer move bars directly, but
        // they still decide when an end gap is split.
        M = spacing - m / 2;
        if (std::fabs(d.x) > std::fabs(d.z)) {
            if (S->edgeBarExtendType == 2)
                f = spacing + m / 2;
            else if (S->edgeBarExtendType == 3)
                f = spacing + 1.5f * m;
            g = M;
        }
    }

    std::vector<float> positions;
    IntervalList barZones;
    if (n > 0) {
        positions.push_back(start);
        positions.push_back(start + M);
        for (int i = 0; i < n - 2; ++i) {
            const float p = positions.back() + spacing;
            positions.push_back(p);
            // Zones are kept only for the bars laid in this loop, not for the first two or the
            // closing one.
            barZones.push_back({p - barHalfWidth, p + barHalfWidth});
        }
        const float last = positions.back() + 2 * h - M;
        // If the closing bar would come too near its predecessor, the predecessor moves to the end
        // position instead, so the row still ends at the margin.
        if (last > positions.back() + lastGapMin + 0.0001f)
            positions.push_back(last);
        else
            positions.back() = last;
    }
    const float firstGapMax = g + 0.001f, lastGapMax = f + 0.001f;

    // Keep the bars off the panel edges.
    if (S->keepBarsAwayFromEdge && !positions.empty() && !barZones.empty()) {
        // Both shift walks rely on ascending blocked zones, so the list is sorted and merged
        // before they run.
        std::sort(blocked.begin(), blocked.end(), [](const Interval& l, const Interval& r) { return l.min < r.min; });
        blocked = mergeIntervals(blocked, 0.0f);
        const auto [l, r] = shiftIntervalsOff(blocked, barZones);
        if (l.shift != 0 || r.shift != 0) {
            std::vector<IntervalShift> candidates{l, r};
            // If neither direction is free after one shift, a second shift is tried from each. The
            // sums are measured from the original positions, because the chosen shift is applied
            // to those.
            if (l.collides && r.collides) {
                for (const IntervalShift& from : {l, r}) {
                    const auto [l2, r2] = shiftIntervalsOff(blocked, shifted(barZones, from.shift));
                    candidates.push_back({l2.collides, l2.shift + from.shift});
                    candidates.push_back({r2.collides, r2.shift + from.shift});
                }
            }
            // Free candidates come first, then the shorter move. The stable sort keeps the left
            // shift ahead of the right one when both are equally long.
            std::stable_sort(candidates.begin(), candidates.end(), [](const IntervalShift& x, const IntervalShift& y) {
                if (x.collides != y.collides)
                    return !x.collides;
                return std::fabs(x.shift) < std::fabs(y.shift);
            });
            const IntervalShift& best = candidates.front();
            const size_t k = positions.size();
            if (!best.collides && best.shift != 0 && k >= 3 && positions[1] - positions[0] > 0.05f &&
                positions[k - 1] - positions[k - 2] > 0.05f) {
                // The first and last bars hold the margins and stay. The inner bars move together,
                // so one end gap grows while the other shrinks.
                for (size_t i = 1; i + 1 < k; ++i)
                    positions[i] += best.shift;
                const float lastGap = positions[k - 1] - positions[k - 2];
                // An end gap that grew past its limit gets an extra bar near its middle: 0.173 is
                // split at 0.085. The last gap goes first, while k still matches the list.
                if (lastGap > lastGapMax)
                    positions.insert(positions.end() - 1, positions[k - 2] + floorTo5mm(lastGap / 2));
                const float firstGap = positions[1] - positions[0];
                if (firstGap > firstGapMax)
                    positions.insert(positions.begin() + 1, positions[0] + floorTo5mm(firstGap / 2));
            }
        }
    }

    // Cut to the asking panel.
    float lo, hi;
    {
        Vector3 pHi, pLo;
        outerBounds(panel, pHi, pLo);
        if (panelCase) {
            lo = axis == 0 ? pLo.x : pLo.z;
            hi = axis == 0 ? pHi.x : pHi.z;
        } else {
            // The row lies in the region frame here, so the panel's extent along z comes from its
            // four transformed corners.
            lo = FLT_MAX, hi = -FLT_MAX;
            for (const Vector3& c : {Vector3(pHi.x, 0, pHi.z), Vector3(pLo.x, 0, pHi.z), Vector3(pLo.x, 0, pLo.z),
                                     Vector3(pHi.x, 0, pLo.z)}) {
                const float z = frame.toRegion(panel, c).z;
                lo = std::min(lo, z), hi = std::max(hi, z);
            }
        }
    }
    std::vector<float> kept;
    {
        // first equal to the size means that no bar lies inside the panel.
        size_t first = positions.size(), last = 0;
        for (size_t i = 0; i < positions.size(); ++i)
            if (positions[i] > lo + margin - 0.0005f && positions[i] < hi - margin + 0.0005f) {
                first = std::min(first, i);
                last = i;
            }
        // With fewer than three bars inside, the whole row is returned uncut, and the end gaps are
        // not split.
        if (first == positions.size() || last - first + 1 < 3) {
            kept = positions;
        } else {
            const float headRoom = positions[first] - lo;
            // A bar that passed only through the 0.5 mm tolerance is set exactly on the margin. If
            // the space to the edge is larger than 0.0505, the bar just outside is pulled in: with
            // lo = 0 and margin 0.025, a first bar at 0.12 brings its predecessor to 0.025.
            if (headRoom < margin) {
                positions[first] = lo + margin;
            } else if (headRoom > margin + 0.0005f && headRoom > 0.0505f && first > 0) {
                --first;
                positions[first] = lo + margin;
            }
            const float tailRoom = hi - positions[last];
            if (tailRoom < margin) {
                positions[last] = hi - margin;
            } else if (tailRoom > margin + 0.0005f && tailRoom > 0.0505f && first != positions.size() - 1 &&
                       last + 1 < positions.size()) {
                ++last;
                positions[last] = hi - margin;
            }
            kept.assign(positions.begin() + static_cast<std::ptrdiff_t>(first),
                        positions.begin() + static_cast<std::ptrdiff_t>(last) + 1);
            if (kept.size() >= 2) {
                const float firstGap = kept[1] - kept[0];
                if (firstGap > firstGapMax)
                    kept.insert(kept.begin() + 1, kept[0] + roundTo5mm(firstGap / 2));
                // The size is read again because the first gap may just have gained a bar.
                const size_t k = kept.size();
                const float lastGap = kept[k - 1] - kept[k - 2];
                if (lastGap > lastGapMax)
                    kept.insert(kept.end() - 1, kept[k - 1] - roundTo5mm(lastGap / 2));
            }
        }
    }

    // Bars too close at the ends move to the middle of their neighbours.
    if (S->tooCloseBarAction == 2 && kept.size() > 2) {
        // End bars keep their places and only their neighbours move. With a minimum of 0.05, bars
        // at 0.025, 0.055 and 0.255 put the middle one at 0.14.
        const float R = S->minValidBarDistance + 0.0001f;
        const size_t k = kept.size();
        if (std::fabs(kept[k - 1] - kept[k - 2]) < R)
            kept[k - 2] = (kept[k - 3] + kept[k - 1]) / 2;
        if (std::fabs(kept[1] - kept[0]) < R)
            kept[1] = (kept[0] + kept[2]) / 2;
    }

    for (float p : kept) {
        // base supplies the other coordinates; only the one along the spacing axis is replaced.
        Vector3 q = base;
        (axis == 0 ? q.x : q.z) = p;
        out.points.push_back(q);
    }
    // Region rows still need converting to the asking panel's frame, while single-panel rows are
    // already in it.
    if (!panelCase) {
        for (Vector3& q : out.points)
            q = frame.toPanel(panel, q);
        if (out.points.size() >= 2) {
            const Vector3& a = out.points.front();
            const Vector3& b = out.points.back();
            // In a panel turned against the region the row can come out descending, so it is
            // reversed to run upwards in the panel's own coordinates.
            if (a.x > b.x + 0.1f || a.z > b.z + 0.1f)
                std::reverse(out.points.begin(), out.points.end());
        }
    }
    return out;
}


}  // namespace zel::barGridReference
