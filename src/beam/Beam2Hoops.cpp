// The closed hoops of a beam: main hoops with dense zones at both ends, additional hoops beside
// every break where another beam frames in, their inner legs, and the notched shapes where the
// end of another beam is seated on this one.
#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/Beam2BarSteps.h"
#include "beam/beamSetting2.h"
#include "geometry/IntervalLists.h"
#include "rebar/RebarKinds.h"

namespace zel {

namespace {

using Outline = std::vector<VORN::Vector2>;  // first segment: points 0 and 1 (x along the axis, offset)

// Moves the outline's first segment perpendicular to itself by `distance` (right-hand normal,
// reversed when asked) and re-evaluates it at its former end x values.
Outline shiftSegment(Outline outline, float distance, bool reversed)
{
    // With fewer than two points the result is empty, which segmentValueAt rejects, so a missing
    // haunch leaves the hoop's rectangle unchanged.
    if (outline.size() < 2)
        return {};
    const VORN::Vector2 a = outline[0], b = outline[1];
    VORN::Vector2 d(b.x - a.x, b.y - a.y);
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Written as a negated comparison so that a NaN length is caught too; a segment without length
    // has no normal and is returned unmoved.
    if (!(len > 1e-9f))
        return outline;
    d = VORN::Vector2(d.x / len, d.y / len);
    VORN::Vector2 n(d.y, -d.x);
    if (reversed)
        n = VORN::Vector2(-n.x, -n.y);
    const VORN::Vector2 a2(a.x + n.x * distance, a.y + n.y * distance), b2(b.x + n.x * distance, b.y + n.y * distance);
    // The shifted segment also slides along x, so its line is evaluated again at the old x values.
    // A 45 degree segment from (0, 0) to (1, 1) moved by 0.1 gives -0.141 at x = 0, not -0.071:
    // the distance is kept square to the slope.
    auto at = [&](float x) {
        if (std::fabs(b2.x - a2.x) < 1e-9f)
            return VORN::Vector2(x, a2.y);
        const float t = (x - a2.x) / (b2.x - a2.x);
        return VORN::Vector2(x, a2.y + t * (b2.y - a2.y));
    };
    outline[0] = at(a.x);
    outline[1] = at(b.x);
    return outline;
}

// The value of the outline's first segment at x, when x lies strictly inside it.
bool segmentValueAt(const Outline& outline, float x, float& value)
{
    if (outline.size() < 2)
        return false;
    const float lo = std::min(outline[0].x, outline[1].x), hi = std::max(outline[0].x, outline[1].x);
    // The strict bounds also reject a segment whose two x values are equal, so the division below
    // never has a zero divisor. A hoop exactly at a segment's end keeps the value it had.
    if (!(x > lo && x < hi))
        return false;
    const float t = (x - outline[0].x) / (outline[1].x - outline[0].x);
    value = outline[0].y + t * (outline[1].y - outline[0].y);
    return true;
}

}  // namespace

// Working record of the hoop placer.
struct HoopLayout {
    explicit HoopLayout(Beam2& owner) : beam(owner) {}

    Beam2& beam;
    // The caller sets x before each placeHoop; yc and the sizes below stay the same for the whole
    // beam.
    float x = 0, yc = 0;
    // Width and height are measured between centre lines of the hoop bar, not between its outer
    // faces.
    float rh = 0, width = 0, height = 0, h = 0;
    std::vector<RebarData_Hooping::InnerHoop> inner;
    VORN::Vector3 normal{1, 0, 0};
    // Index 0 bounds the z0 side, 1 the z1 side and 2 the bottom, as clipToHaunches reads them.
    std::array<Outline, 3> left, right;

    struct Rect {
        float z0, z1, y0, y1;
    };

    // Each bound is replaced, not narrowed, by an outline that covers x. Since placeHoop applies
    // left and then right, the right outline wins where both cover the same x.
    void clipToHaunches(Rect& rect, const std::array<Outline, 3>& outlines) const
    {
        float v = 0;
        if (segmentValueAt(outlines[0], x, v))
            rect.z0 = v;
        if (segmentValueAt(outlines[1], x, v))
            rect.z1 = v;
        if (segmentValueAt(outlines[2], x, v))
            rect.y0 = v;
    }

    // Starts from the common rectangle, adapts it to the gap and the haunches at x, then writes
    // the result to the bar. A bar that is not a RebarData_Hooping still gets its offset, radius
    // and rebuild.
    void placeHoop(RebarData& bar, int32_t kind)
    {
        auto* hoop = dynamic_cast<RebarData_Hooping*>(&bar);
        const beamSetting2& s = *beam.setting;
        const bool upType = kind == 1 || kind == 5 || kind == 9;
        VORN::Vector3 up(0, upType ? 1.0f : -1.0f, 0);
        // With NotThrough off, q is -1 and no gap case below applies.
        const int q = s.NotThrough ? beam.gapTypeAt(x) : -1;
        const float f = h - beam.precastHeight;
        float hh = height;
        // Gap type 4 lowers the top only. The height shrinks by d = f + EditBoxLapHeight and the
        // rectangle then moves down by d / 2: with height 0.5, centre 0.25 and d = 0.2 it goes
        // from 0..0.5 to 0.1..0.4 and ends at 0..0.3.
        if (q == 4)
            hh -= s.EditBoxLapHeight + f;
        Rect rect{-width / 2, width / 2, yc - hh / 2, yc + hh / 2};
        if (q == 4)
            rect.y0 -= (f + s.EditBoxLapHeight) / 2, rect.y1 -= (f + s.EditBoxLapHeight) / 2;
        // The haunches come after the gap shift because they set absolute values; shifting
        // afterwards would move the bottom off the haunch line.
        clipToHaunches(rect, left);
        clipToHaunches(rect, right);
        const float w = rect.z1 - rect.z0, ht = rect.y1 - rect.y0;
        bar.setOffset(VORN::Vector3(x, (rect.y0 + rect.y1) / 2, (rect.z0 + rect.z1) / 2));
        bar.assignRadius(rh);
        int32_t type = kind;
        if (hoop) {
            // Differences up to 0.0001 leave the stored size as it is.
            if (std::fabs(hoop->hoopWidth - w) > 0.0001f)
                hoop->hoopWidth = w;
            if (std::fabs(hoop->hoopHeight - ht) > 0.0001f)
                hoop->hoopHeight = ht;
            hoop->innerHoops = inner;
            hoop->hoopNormal = normal;
            // Cleared first so that a hoop placed earlier in a gap does not keep its old notch.
            hoop->notchWidth = hoop->notchDepth = -1;
            if (q >= 1 && q <= 3) {
                // The requested kind is kept here because hoopType may be replaced by 13 or 14
                // below.
                hoop->innerHoopType = kind;
                if (q == 3) {
                    up = VORN::Vector3(0, 1, 0);
                    hoop->notchDepth = f + s.EditBoxLapHeight;
                    hoop->notchWidth = s.EditBoxLapLength;
                    type = 14;
                } else {
                    // The notch width is how far the hoop's side, cover included, reaches into the
                    // seat. With beam width 0.3, cover 0.025, radius 0.004, w = 0.242 and a lap of
                    // 0.05, it is 0.121 + 0.029 - (0.15 - 0.05) = 0.05. A hoop narrowed by a
                    // haunch may not reach the seat; then v <= 0 and it stays unnotched.
                    const float v = w / 2 + s.mProtection_Layer_Thickness + rh - (beam.width / 2 - s.EditBoxLapLength);
                    if (v > 0) {
                        up = VORN::Vector3(0, 1, 0);
                        type = 13;
                        hoop->notchDepth = f + s.EditBoxLapHeight;
                        hoop->notchWidth = v;
                        // The normal tells gap types 1 and 2 apart, so it overrides the
                        // alternating one set above.
                        hoop->hoopNormal = VORN::Vector3(q == 2 ? 1.0f : -1.0f, 0, 0);
                    }
                }
            }
            hoop->hoopUp = up;
            hoop->hoopType = type;
        }
        // Successive hoops face opposite ways. The flip happens for every bar, also where the gap
        // case replaced the normal.
        normal = -normal;
        bar.rebuildPending = true;
        bar.rebuild();
    }
};

// Appends positions for one span, grouped at the ends that face a break; the outer ends of the
// first and last span get no group. The positions are not in ascending order, so the caller sorts
// them.
void Beam2::addBreakHoops(float x0, float x1, bool isFirst, bool isLast, std::vector<float>& out)
{
    const beamSetting2& s = *setting;
    const float m = s.mRebarMagr_Hoop, a = x0 + m, b = x1 - m;
    const int n = boundedCount(s.mAdditionalHoop_count);
    const float sa = s.mAdditionalHoop_space;
    // A single span has no break. The spacing is checked last, so it is not examined when no
    // additional hoops are wanted.
    if (n == 0 || (isFirst && isLast) || !usableSpacing(*this, sa, "附加箍筋"))
        return;
    // Also catches margins that cross (b < a). With a = 0.03, b = 0.07 and sa = 0.1 the room of
    // 0.04 is below 0.05, and one hoop goes to 0.05.
    if (sa / 2 > b - a) {
        out.push_back((a + b) / 2);
        return;
    }
    // Three hoops at 0.05 need 0.1, or 0.2 in an inner span with a group at both ends. With less
    // room the groups would overlap or run past the span, so one distribution over the whole span
    // replaces them.
    float needed = float(n - 1) * sa;
    if (!isFirst && !isLast)
        needed *= 2;
    if (b - a < needed) {
        const auto positions = distributeBarPositions(a, b, sa, 0, 0.0f);
        out.insert(out.end(), positions.begin(), positions.end());
        return;
    }
    if (!isFirst)
        for (int k = 0; k < n; ++k)
            out.push_back(a + float(k) * sa);
    if (!isLast)
        for (int k = 0; k < n; ++k)
            out.push_back(b - float(k) * sa);
}

void Beam2::generateHoops()
{
    if (!dirtyHoops)
        return;
    dirtyHoops = 0;
    if (!isPrecast() || !findDrawingSetting()) {
        emptyBarSlot(BeamBarSlot::Hoops, RebarKind::Hoop);
        emptyBarSlot(BeamBarSlot::AdditionalHoops, RebarKind::Hoop);
        return;
    }
    // The bottom bars must be current first: the hoops take their width, lower edge and inner legs
    // from them.
    generateBottomBars();
    std::vector<std::shared_ptr<RebarData>> row = bottomBars ? bottomBars->copyBendRebarList() : decltype(row){};
    // Keeps the bars within 0.005 of the first one's height. Only the back is tested, so this
    // relies on higher layers standing at the end of the list.
    while (row.size() > 1 && row.back()->offset.y - row.front()->offset.y > 0.005f)
        row.pop_back();
    if (row.empty())
        return;
    const beamSetting2& s = *setting;
    const float rh = resolveRebarRadius_Hoop(), sd = resolveRebarSpaceDensty_Hoop(), sn = resolveRebarSpace_Hoop();
    const int legs = boundedCount(resolveRebarCount_HoopLimb());
    // Both spacings are checked before any use, since the dense length is divided by sd below.
    if (!usableSpacing(*this, sn, "箍筋") || !usableSpacing(*this, sd, "加密区箍筋")) {
        emptyBarSlot(BeamBarSlot::Hoops, RebarKind::Hoop);
        emptyBarSlot(BeamBarSlot::AdditionalHoops, RebarKind::Hoop);
        return;
    }
    const float h = resolveAutoDrawingValue(), c = s.mProtection_Layer_Thickness;
    const float el = s.mExtension_Into_Support_Length, er = s.mExtension_Into_Support_Length_right, m = s.mRebarMagr_Hoop;
    // Dense zone length.
    float dense = 0;
    // No dense zone when both spacings are practically equal or the set length is not positive;
    // the latter holds for the automatic length too.
    if (!(std::fabs(sd - sn) <= 0.001f || s.mRebarArea_DensityHoop <= 0 || !(sd > 1e-4f))) {
        if (s.mAutoRebarArea_DensityHoop) {
            const float k = s.mAnti_Earthquake_Level == 0 ? 2.0f : 1.5f;
            // Rounds the length up to whole steps of sd, at least 0.5 before rounding. With k =
            // 1.5 and sd = 0.1, h = 0.6 gives 0.9 and stays 0.9, while h = 0.62 gives 0.93 and
            // becomes 1.0. The 0.001 keeps an exact multiple from gaining a step.
            dense = std::trunc((sd + std::max(k * h, 0.5f) - 0.001f) / sd) * sd;
        } else {
            dense = s.mRebarArea_DensityHoop;
        }
    }
    const float xs = -(length / 2 + el - m), xe = length / 2 + er - m;
    // Both zones end equally far from the middle of the beam, where x is 0.
    const float xr = xe - dense, xl = -xr;
    // When the zones meet, or leave no more than one dense step between them, the whole beam takes
    // the dense spacing in a single run.
    const float ws = (xl + sd) >= (xr - 0.0001f) ? sd : sn;
    std::vector<float> mainPositions, extra;
    if (!((xl + sd) >= (xr - 0.0001f)) && dense != 0) {
        bool leftUsed = false, rightUsed = false;
        float start = xs, end = xe;
        if (xl > xs) {
            const auto zone = distributeBarPositions(xs, xl, sd, 0, 0.0f);
            if (!zone.empty()) {
                mainPositions.insert(mainPositions.end(), zone.begin(), zone.end());
                start = xl;
                leftUsed = true;
            }
        }
        // Worked out before the middle run, because it decides where that run ends.
        std::vector<float> rightZone;
        if (xe > xr) {
            rightZone = distributeBarPositions(xr, xe, sd, 0, 0.0f);
            if (!rightZone.empty()) {
                end = xr;
                rightUsed = true;
            }
        }
        std::vector<float> middle = distributeBarPositions(start, end, ws, 0, 0.0f);
        // The middle run starts and ends on the zone limits, where the zones already have hoops,
        // so its end positions are dropped beside a used zone. A lone middle position counts only
        // when neither zone was used.
        if (!middle.empty() && (middle.size() > 1 || (!leftUsed && !rightUsed))) {
            if (leftUsed && !middle.empty())
                middle.erase(middle.begin());
            if (rightUsed && !middle.empty())
                middle.pop_back();
            mainPositions.insert(mainPositions.end(), middle.begin(), middle.end());
        }
        mainPositions.insert(mainPositions.end(), rightZone.begin(), rightZone.end());
    } else {
        mainPositions = distributeBarPositions(xs, xe, ws, 0, 0.0f);
    }
    for (size_t i = 0; i < spans.size(); ++i)
        addBreakHoops(spans[i].startX, spans[i].endX, i == 0, i + 1 == spans.size(), extra);
    // Ascending order matters beyond tidiness: the identification record writes hoops in group
    // order and reverses them for the turned beam.
    std::sort(mainPositions.begin(), mainPositions.end());
    std::sort(extra.begin(), extra.end());
    setBarCount(BeamBarSlot::Hoops, int(mainPositions.size()), RebarKind::Hoop);
    setBarCount(BeamBarSlot::AdditionalHoops, int(extra.size()), RebarKind::Hoop);

    const float r1 = row.front()->radius, z1 = row.front()->offset.z;
    float zn = row.back()->offset.z;
    // Both are centre lines of the hoop bar: just under the bottom bars, and below the top by the
    // cover and one radius.
    const float yb = row.front()->offset.y - r1 - rh, yt = h - c - rh;
    HoopLayout layout{*this};
    layout.rh = rh;
    layout.h = h;
    layout.height = yt - yb;
    layout.yc = (yt + yb) / 2;
    // With fewer legs than bars, keeps the outer bars and those nearest to evenly spaced targets.
    // For bars at -0.1, -0.05, 0, 0.05, 0.1 and three legs the one target is 0, so the middle bar
    // is chosen.
    if (legs >= 2 && size_t(legs) < row.size()) {
        std::vector<std::shared_ptr<RebarData>> chosen{row.front()};
        std::vector<bool> taken(row.size(), false);
        taken[0] = true;
        for (int k = 1; k <= legs - 2; ++k) {
            const float target = z1 + float(k) * (zn - z1) / float(legs - 1);
            size_t best = 0;
            float bestDistance = 1e30f;
            for (size_t j = 1; j < row.size(); ++j)
                if (!taken[j] && std::fabs(row[j]->offset.z - target) < bestDistance)
                    best = j, bestDistance = std::fabs(row[j]->offset.z - target);
            // The search starts at 1, so 0 means that no free bar was left.
            if (best) {
                taken[best] = true;
                chosen.push_back(row[best]);
            }
        }
        // The last bar may already have been picked as the nearest to a target and must not be
        // listed twice.
        if (chosen.back() != row.back())
            chosen.push_back(row.back());
        row = chosen;
        zn = row.back()->offset.z;
    }
    layout.width = (zn + rh + r1) - (z1 - rh - r1);
    // Inner loops, staggered along the axis by multiples of the hoop diameter.
    {
        std::vector<std::shared_ptr<RebarData>> rest(row.begin(), row.end());
        if (rest.size() >= 2) {
            rest.erase(rest.begin());
            rest.pop_back();
        } else {
            rest.clear();
        }
        // The outer hoop supplies two legs; i counts those still to be made. Five legs leave
        // three: one loop around the outermost inner bars, then one around the middle bar, which
        // counts as a single leg.
        int i = legs - 2;
        float w = 2 * rh;
        while (i > 0) {
            // One bar cannot carry two or more remaining legs, so the loops end short of the
            // requested count.
            if (rest.size() < 2 && rest.size() < size_t(i))
                break;
            if (rest.empty())
                break;
            RebarData_Hooping::InnerHoop loop;
            if (i < 2 || rest.size() < 2) {
                const RebarData& bar = *rest[rest.size() / 2];
                loop.minX = bar.offset.z - (rh + bar.radius);
                loop.maxX = bar.offset.z + (rh + bar.radius);
                i -= 1;
            } else {
                loop.minX = rest.front()->offset.z - (rh + rest.front()->radius);
                loop.maxX = rest.back()->offset.z + (rh + rest.front()->radius);
                rest.erase(rest.begin());
                rest.pop_back();
                i -= 2;
            }
            loop.maxY = layout.height / 2;
            loop.minY = -layout.height / 2;
            loop.z = w;
            layout.inner.push_back(loop);
            // The offsets run 2rh, -2rh, 4rh, -4rh and so on; with rh = 0.004 that is 0.008,
            // -0.008, 0.016. Each loop therefore gets its own plane.
            w = w > 0 ? -w : 2 * rh - w;
        }
    }
    for (int j = 0; j < 3; ++j) {
        // Shifting by cover plus radius turns the concrete edge into a hoop centre line, as the
        // rectangle expects. For a segment running towards +x the plain normal lowers the value,
        // so sides 0 and 2, which must rise, use the reversed one.
        layout.left[size_t(j)] = shiftSegment(haunchLine(j, el, 0.0f), rh + c, j == 0 || j == 2);
        layout.right[size_t(j)] = shiftSegment(haunchLine(j + 3, er, 0.0f), rh + c, j == 0 || j == 2);
    }
    const int32_t type = s.mRebar_Type_Hooping;
    auto kindAt = [&](float x) {
        // The 0.001 keeps hoops on a zone limit inside the zone despite rounding. With a dense
        // length of 0, xr equals xe, so a hoop at xe still changes kind.
        const bool zone = x <= xl + 0.001f || x > xr - 0.001f;
        if (s.mAnti_Earthquake_Level <= 1 && (type == 1 || type == 5 || type == 9) && zone)
            return int32_t(6);
        return type;
    };
    // Fetched after setBarCount so that the bars match the positions; the loop stops at the
    // shorter of the two lists.
    const auto mainBars = liveBarsOfKind(hoops, RebarKind::Hoop);
    for (size_t i = 0; i < mainPositions.size() && i < mainBars.size(); ++i) {
        layout.x = mainPositions[i];
        layout.placeHoop(*mainBars[i], kindAt(layout.x));
    }
    const auto extraBars = liveBarsOfKind(additionalHoops, RebarKind::Hoop);
    // The same layout is used again, so the alternation of the normals carries on from the last
    // main hoop.
    for (size_t i = 0; i < extra.size() && i < extraBars.size(); ++i) {
        layout.x = extra[i];
        layout.placeHoop(*extraBars[i], kindAt(layout.x));
    }
}

}  // namespace zel
