/*
 * Turns lengths, spacings and counts into bar positions, plain floats along a row, and refuses
 * broken input before it can ask for an unbounded number of bars. The staggered and zoned rows
 * take a raw distribution from guardedBarPositions and then drop or add bars at the ends to suit
 * the neighbours. The edge member and truss rows step out their own positions and so repeat the
 * spacing and size checks. A refusal prints a console error and leaves the row, or that part of
 * it, empty, so callers must cope with missing bars.
 */
#include "wallpart/WallBarPositions.h"

#include <algorithm>
#include <cmath>

#include "foundation/LogBase.h"
#include "geometry/IntervalLists.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

void reportBrokenRow()
{
    consolePrint("墙钢筋布置参数无效（间距或数量超出范围），该组钢筋未布置", kConsoleError, kConsoleBlack);
}

}  // namespace

// The size is estimated before anything is allocated: 0 to 10 at spacing 0.001 would give about
// 10002 positions, over the limit of 10000, and is refused. Working in double keeps far-apart
// float ends from overflowing the estimate.
std::vector<float> guardedBarPositions(float a, float b, float spacing, int mode, float ratio)
{
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(spacing) || !(spacing > 1e-4f)) {
        reportBrokenRow();
        return {};
    }
    // The distribution makes about (b - a) / spacing + 2 positions.
    if (std::fabs(double(b) - double(a)) / double(spacing) + 2.0 > double(kMaxBarsPerRow)) {
        reportBrokenRow();
        return {};
    }
    return distributeBarPositions(a, b, spacing, mode, ratio);
}

bool usableBarCount(int64_t count)
{
    if (count >= 0 && count <= kMaxBarsPerRow)
        return true;
    reportBrokenRow();
    return false;
}

std::vector<float> edgeMemberRowPositions(float length, float m1, float m2, float s, float extensionAllowance,
                                          float neighbourLength, bool fromFarEnd)
{
    std::vector<float> out;
    if (!std::isfinite(s) || !(s > 1e-4f) || !std::isfinite(length) || !std::isfinite(m1) || !std::isfinite(m2)) {
        reportBrokenRow();
        return out;
    }
    // The 0.0001 keeps a last bar that fits exactly from being lost to rounding: length 0.4, both
    // margins 0.05 and spacing 0.1 give 3.001 gaps, so bars stand at 0.05, 0.15, 0.25 and 0.35.
    const double gaps = (double(length) + 0.0001 - double(m1) - double(m2)) / double(s);
    if (gaps > double(kMaxBarsPerRow)) {
        reportBrokenRow();
        return out;
    }
    // Truncated toward zero; a member shorter than its margins (however far) gets the first bar only.
    const int n = gaps > 0.0 ? int(gaps) : 0;
    float x = m1;
    out.push_back(x);
    for (int i = 0; i < n; ++i) {
        x += s;
        out.push_back(x);
    }
    // With length 0.2 and spacing 0.1, a last bar at 0.15 puts the next one 0.05 beyond the end;
    // the neighbour must be longer than that plus the allowance. Mirroring follows, so this bar
    // can end up at a negative position.
    if (out.size() < 3 && neighbourLength >= 0.0f) {
        const float last = out.back();
        const float limit = s - (length - last) + extensionAllowance;
        if (double(neighbourLength) + 0.0001 > double(limit))
            out.push_back(last + s);
    }
    if (fromFarEnd)
        for (float& p : out)
            p = length - p;
    return out;
}

std::vector<float> staggeredRowPositions(const StaggeredRowInput& in)
{
    // A neighbour only before the row gives mode 1, only after it -1, both or none 0. The mode
    // also decides which ends get the inset correction below.
    int mode = 0;
    if (in.hasPrevious != in.hasNext)
        mode = in.hasPrevious ? 1 : -1;
    std::vector<float> p = guardedBarPositions(in.start, in.end, in.spacing, mode, 0.0f);
    if (in.createBrandRebar) {
        if (!p.empty())
            p.pop_back();
        if (!p.empty())
            p.erase(p.begin());
    } else {
        if (in.hasNext && !p.empty())
            p.pop_back();
        if (in.hasPrevious && !p.empty())
            p.erase(p.begin());
    }
    const float L = in.length;
    // Removal comes first because the gap test must see the new last bar. With L 3, minimum 0.05
    // and maximum 0.1, a bar at 2.97 goes; if the one before it stands at 2.77, a bar is added at
    // 2.95.
    if (mode != -1) {
        if (!p.empty() && p.back() > L - in.edgeSpaceMin + 0.0001f)
            p.pop_back();
        if (!p.empty() && p.back() < L - in.edgeSpaceMax + 0.0001f)
            p.push_back(L - in.edgeSpaceMin);
    }
    if (mode != 1) {
        if (!p.empty() && p.front() < in.edgeSpaceMin - 0.0001f)
            p.erase(p.begin());
        if (!p.empty() && p.front() > in.edgeSpaceMax + 0.0001f)
            p.insert(p.begin(), in.edgeSpaceMin);
    }
    return p;
}

std::vector<std::array<bool, 2>> boldSlotPattern(size_t positions, int32_t aPSpan)
{
    std::vector<std::array<bool, 2>> out(positions, std::array<bool, 2>{false, false});
    if (positions == 0)
        return out;
    // A span below 0 is taken as 0 (every slot bold); a huge one marks only the first slots.
    const int64_t step = int64_t(std::max(aPSpan, 0)) + 1;
    // Six positions with a span of 2 give step 3: face 0 is bold at 0 and 3, face 1 at 1 and 4.
    // Position 5 is hit by neither, so the rule for the last position makes its face 1 bold.
    for (int64_t j = 0; j < int64_t(positions); j += step)
        out[size_t(j)][0] = true;
    for (int64_t j = 1; j < int64_t(positions); j += step)
        out[size_t(j)][1] = true;
    if (!out.back()[0] && !out.back()[1])
        out.back()[1] = true;
    return out;
}

ZonedRow zonedRowPositions(const ZonedRowInput& in)
{
    ZonedRow row;
    const float L = in.length, s = in.spacing, d = in.zoneSpacing;
    const bool startHasBars = in.hasPrevious || (in.zoneLeft && in.zoneCountLeft != 0);
    const bool endHasBars = in.hasNext || (in.zoneRight && in.zoneCountRight != 0);
    float t = in.hasPrevious ? -in.previousOffset : in.bandMargin;
    float u = in.hasNext ? L + in.nextOffset : L - in.bandMargin;
    if ((in.zoneLeft && !usableBarCount(in.zoneCountLeft)) || (in.zoneRight && !usableBarCount(in.zoneCountRight)))
        return row;
    if (!std::isfinite(d) || !(d > 1e-4f)) {
        guardedBarPositions(0, 1, d, 0, 0);  // reports the broken spacing
        return row;
    }
    if (!in.hasPrevious && !in.hasNext) {
        float F = 0;
        if (in.zoneLeft)
            F += float(in.zoneCountLeft - 1) * d;
        if (in.zoneRight)
            F += float(in.zoneCountRight - 1) * d;
        // The zones fit when more than one zone gap remains between them. Length 3, margin 0.05,
        // zone spacing 0.1 and four bars a side need 0.7 of 2.9: the zones fill 0.05 to 0.35 and
        // 2.65 to 2.95, and t and u move to their inner bars, where the middle row begins and
        // ends.
        if (F + d < (u - t) - 0.001f) {
            if (startHasBars) {
                const int32_t count = std::max(in.zoneCountLeft, 1);
                float x = t;
                row.zone.push_back(x);
                for (int32_t i = 1; i < count; ++i) {
                    x += d;
                    row.zone.push_back(x);
                }
                t = x;
            }
            if (endHasBars) {
                const int32_t count = std::max(in.zoneCountRight, 1);
                float x = u;
                row.zone.push_back(x);
                for (int32_t i = 1; i < count; ++i) {
                    x -= d;
                    row.zone.push_back(x);
                }
                u = x;
            }
            row.middle = guardedBarPositions(t, u, s, in.trussWall ? 1 : 0, 0.0f);
        } else {
            std::vector<float> all = guardedBarPositions(t, u, d, 0, 0.0f);
            if (all.size() > 2)
                row.zone.assign(all.begin() + 1, all.end() - 1);
        }
    } else {
        if (!in.hasPrevious && in.hasNext && startHasBars) {
            float x = t;
            row.zone.push_back(x);
            for (int32_t added = 1; added < in.zoneCountLeft && x + d < u - 0.001f; ++added) {
                x += d;
                row.zone.push_back(x);
            }
            t = x;
        }
        if (in.hasPrevious && !in.hasNext && endHasBars) {
            float x = u;
            row.zone.push_back(x);
            for (int32_t added = 1; added < in.zoneCountRight && x - d > t + 0.001f; ++added) {
                x -= d;
                row.zone.push_back(x);
            }
            u = x;
        }
        int mode = 0;
        if (startHasBars != endHasBars)
            mode = startHasBars ? 1 : -1;
        row.middle = guardedBarPositions(t, u, s, mode, 0.0f);
    }
    // The first and last positions stand for t and u, where a zone or neighbour may already supply
    // a bar. Bars closer to them than 0.2 of the spacing go as well; t and u return only where
    // nothing else supplies a bar.
    std::vector<float>& m = row.middle;
    if (!m.empty())
        m.pop_back();
    if (!m.empty())
        m.erase(m.begin());
    if (!m.empty() && u - m.back() < 0.2f * s + 0.0001f)
        m.pop_back();
    if (!m.empty() && m.front() - t < 0.2f * s + 0.0001f)
        m.erase(m.begin());
    if (!startHasBars)
        m.push_back(t);
    if (!endHasBars)
        m.push_back(u);
    std::sort(row.zone.begin(), row.zone.end());
    std::sort(m.begin(), m.end());
    return row;
}

std::vector<float> trussBarPositions(float c, float l, float s, const std::vector<std::pair<float, float>>& closed)
{
    if (!std::isfinite(c) || !std::isfinite(l) || !std::isfinite(s) || !(s > 1e-4f) ||
        (double(c) - double(l)) / double(s) + 2.0 > double(kMaxBarsPerRow)) {
        reportBrokenRow();
        return {};
    }
    const float half = c - l;
    auto clamp = [half](float d) { return d >= half - 0.001f ? half : d; };
    // The centred pattern has a bar at c, the staggered one a pair half a spacing either side. For
    // c 1.5, l 0.1 and s 0.6 the centred one has offsets 0, 0.6, 1.2 and 1.4 (7 bars), the
    // staggered one 0.3, 0.9 and 1.4 (6 bars), which wins if no span is closed.
    std::vector<float> p1{c};
    if (c - 0.003f - l >= 0)
        for (int k = 1;; ++k) {
            const float d = clamp(float(k) * s);
            p1.push_back(c - d);
            p1.push_back(c + d);
            if (float(k) * s > c - 0.003f - l)
                break;
        }
    std::vector<float> p2;
    float h = std::min(c, s / 2);
    p2.push_back(c - h);
    p2.push_back(c + h);
    while (h <= c - 0.003f - l) {
        const float d = clamp(h + s);
        p2.push_back(c - d);
        p2.push_back(c + d);
        h += s;
    }
    // Evens out the two outermost gaps on each side by moving the last pair but one: offsets 0.6,
    // 1.2, 1.4 become 0.6, 1.0, 1.4. It relies on the order in which pairs were added, so sorting
    // must wait. Closed spans are removed last, and the patterns are compared by what is left.
    auto finish = [&](std::vector<float>& p) {
        const size_t n = p.size();
        if (n >= 5) {
            const float g = std::fabs(p[n - 4] - p[n - 2]);
            const float e = (s - g) / 2;
            for (size_t i : {n - 4, n - 3})
                p[i] += p[i] < c ? e : -e;
        }
        std::sort(p.begin(), p.end());
        std::erase_if(p, [&](float x) {
            return std::any_of(closed.begin(), closed.end(),
                               [x](const auto& span) { return x >= span.first && x <= span.second; });
        });
    };
    finish(p1);
    finish(p2);
    return p2.size() < p1.size() ? p2 : p1;
}

void applyTopHook(RebarData::EndPointProperty& end, const subwall_mainSetting& main, float barRadius, float zSign)
{
    end.type = 3;
    // Either a fixed length or a multiple of the bar diameter: a factor of 12 and radius 0.008
    // give 0.192.
    end.hookLength = main.topWallDirctionAnchorType != 0 ? main.aTopWallDirctionAnchorLen
                                                         : main.rTopWallDirctionAnchorLen * 2.0f * barRadius;
    end.hookDirection = VORN::Vector3(0, 0, zSign);
}

MultiLine straightBarShape(float y0, float y1)
{
    SingleLine line;
    line.addPoint(VORN::Vector3(0, y0, 0));
    line.addPoint(VORN::Vector3(0, y1, 0));
    MultiLine shape;
    shape.addLine(line);
    return shape;
}

}  // namespace zel
