// Partial updates of the bottom and side bars: their cross-section positions and their end
// treatments (extension into the supports, bends, unextended bars, staggering) without a full
// rebuild of the group; a count that no longer matches hands over to the full step.
#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/Beam2BarSteps.h"
#include "beam/beamSetting2.h"
#include "rebar/AnchorPlate.h"

namespace zel {

namespace {

// Rewrites positions and end treatments on bars that already exist. The position functions compute
// a fresh list of offsets and pair it with the group's bars by index, so bar order is the contract
// between them. The end functions build one start and one end treatment from the setting, hand
// them to setLongitudinalBarEnds for each bar, and adjust the extension with rowStep between rows.
// The side-bar computations run generateBottomBars first because they measure from the bottom
// bars. On a count mismatch the end functions only raise a dirty flag and leave the bars
// untouched.
float rowStep(int32_t type, float extension)
{
    // Only the low byte selects the step, so type 256 has a step of zero.
    const int32_t t = type & 0xFF;
    if (t == 3 && extension > 0.05f)
        return 0.05f;
    // Negative on purpose: callers subtract the step, so for this type an extension of 0.30 grows
    // to 0.35 on the next row, while type 3 shrinks it to 0.25.
    if (t == 6 && extension > 0.05f)
        return -0.05f;
    if (t == 4 && extension > 0.07071068f)
        return 0.07071068f;
    return 0.0f;
}

// Bundles one end's values; the hook direction is +y whatever the type.
RebarData::EndPointProperty treatment(int32_t type, float extension, float endLength)
{
    RebarData::EndPointProperty end;
    end.type = type;
    end.extension = extension;
    end.hookLength = endLength;
    end.hookDirection = VORN::Vector3(0, 1, 0);
    return end;
}

}  // namespace

// Writes the end treatments of one bottom-bar row (the bar index runs on across rows).
struct BottomBarEndWriter {
    Beam2& beam;
    const std::vector<std::shared_ptr<RebarData>>& bars;
    size_t next = 0;

    // Consumes n bars from the shared index `next`, so rows must be written in the order in which
    // the bars were laid. Running out of bars ends the row early.
    void applyRow(int n, int u, const RebarData::EndPointProperty& s, const RebarData::EndPointProperty& e,
                  bool neverExtend, int arg)
    {
        const beamSetting2& set = *beam.setting;
        std::vector<bool> unextended(size_t(std::max(n, 0)), false);
        // The u unextended bars form a block in the middle: n = 6 and u = 2 mark bars 2 and 3.
        // With u larger than n, d goes negative and the bounds checks leave the whole row marked.
        const int d = (n - u) / 2;
        for (int i = d; i < d + u && i < n; ++i)
            if (i >= 0)
                unextended[size_t(i)] = true;
        // Works inwards from both ends and adds to the middle block: n = 6 marks bars 1 and 4, n =
        // 7 marks 1, 3 and 5.
        if (set.mGapEndPointExtendOut && n > 4) {
            for (int i = 1; 2 * i < n; i += 2)
                unextended[size_t(i)] = true;
            for (int i = n - 2; 2 * i > n; i -= 2)
                unextended[size_t(i)] = true;
        }
        // A bar is staggered only at an end that lies beyond these limits, the beam end plus the
        // support extension.
        const float left = -beam.length * 0.5f - set.mExtension_Into_Support_Length;
        const float right = beam.length * 0.5f + set.mExtension_Into_Support_Length_right;
        for (int i = 0; i < n && next < bars.size(); ++i, ++next) {
            RebarData& bar = *bars[next];
            // Copied for each bar, so that type 256 on one bar does not carry over to the next.
            RebarData::EndPointProperty a = s, b = e;
            if (neverExtend || unextended[size_t(i)])
                a.type = b.type = 256;
            // Must come before the stagger, which tests and shifts the end points this call
            // leaves.
            beam.setLongitudinalBarEnds(bar, a, b, true, arg != 0, true);
            if (set.mBootomRebar_stagger && (i % 2) == 1 && !bar.shape.lines.empty()) {
                SingleLine& first = bar.editShape().lines.front();
                SingleLine& last = bar.editShape().lines.back();
                if (!first.vertices.empty() && bar.offset.x + first.vertices.front().x < left)
                    first.vertices.front().x -= set.mBootomRebar_stagger_distance;
                if (!last.vertices.empty() && bar.offset.x + last.vertices.back().x > right)
                    last.vertices.back().x += set.mBootomRebar_stagger_distance;
            }
            bar.rebuildPending = true;
            // A bar with an owner keeps only the pending flag; one without is rebuilt here.
            if (!bar.owner)
                bar.rebuild();
        }
    }
};

// Returns the first row, then the second, in the order generateBottomBars lays them; empty when
// the beam is not precast or has no setting.
std::vector<VORN::Vector3> Beam2::computeBottomBarPositions()
{
    std::vector<VORN::Vector3> out;
    if (!isPrecast() || !findDrawingSetting())
        return out;
    const beamSetting2& s = *setting;
    const float rb = resolveRebarRadius_Bottom(), rh = resolveRebarRadius_Hoop(), c = s.mProtection_Layer_Thickness;
    // Automatic margin is cover plus hoop diameter plus bar radius: 0.02 + 2 * 0.004 + 0.01 =
    // 0.038.
    const float y1 = s.mAutoRebarMarg_bottom ? rb + 2 * rh + c : s.mRebarMargin_bottom;
    const float g = s.mAutoRebarMarg_left ? rb + 2 * rh + c : s.mRebarMargin_left;
    const float hs = resolveWidth() * 0.5f - g;
    const int n1 = boundedCount(resolveRebarCount_Bottom()) + boundedCount(resolveRebarCount_Bottom2());
    const int n2 = boundedCount(resolveRebarCount2_Bottom()) + boundedCount(resolveRebarCount2_Bottom2());
    // A single bar sits at z = 0, which also avoids dividing by n - 1 = 0.
    for (const auto& [n, y] : {std::pair<int, float>{n1, y1}, std::pair<int, float>{n2, y1 + s.mRebarVSpace_Bottom}})
        for (int i = 0; i < n; ++i)
            out.emplace_back(0.0f, y, n == 1 ? 0.0f : -hs + 2 * hs * float(i) / float(n - 1));
    return out;
}

std::vector<VORN::Vector3> Beam2::computeSideBarPositions()
{
    std::vector<VORN::Vector3> out;
    if (!isPrecast() || !findDrawingSetting())
        return out;
    // The offsets read below must be current; this returns at once when the bottom bars are not
    // dirty.
    generateBottomBars();
    const auto bottom = liveBarsOfKind(bottomBars, RebarKind::Bend);
    // Bars come in pairs, so an odd count loses one: 5 gives two rows.
    const int k = sideBarCount() / 2;
    if (k == 0 || bottom.empty())
        return out;
    const beamSetting2& s = *setting;
    const float e = std::max(resolveRebarRadius_Bottom(), resolveRebarRadius2_Bottom());
    // Puts the outer faces flush: bottom bar at z = -0.1, e = 0.0125 and a side radius of 0.006
    // give -0.1065, and both faces lie at -0.1125.
    const float zs = bottom.front()->offset.z - (e - resolveRebarRadius_Twist());
    // The last bottom bar belongs to the second row if there is one, so side bars start above both
    // rows.
    float y0 = bottom.back()->offset.y, step = 0;
    if (k > 1) {
        y0 += s.mRebarVMargin_Twist_bottom;
        step = (precastHeight - s.mRebarVMargin_Twist_top - y0) / float(k - 1);
    } else {
        y0 = (precastHeight + y0) * 0.5f;
    }
    for (int j = 0; j < k; ++j) {
        // The order within a pair matches the index 2 * j + side used by the other side-bar steps.
        out.emplace_back(0.0f, y0 + float(j) * step, zs);
        out.emplace_back(0.0f, y0 + float(j) * step, -zs);
    }
    return out;
}

void Beam2::applyBottomBarPositions()
{
    if (!bottomBars)
        return;
    const auto bars = bottomBars->copyBendRebarList();
    const auto positions = computeBottomBarPositions();
    // Surplus bars or positions are ignored; counts are not corrected here.
    for (size_t i = 0; i < std::min(bars.size(), positions.size()); ++i)
        bars[i]->setOffset(positions[i]);
}

void Beam2::applySideBarPositions()
{
    if (!sideBars)
        return;
    const auto bars = sideBars->copyBendRebarList();
    const auto positions = computeSideBarPositions();
    for (size_t i = 0; i < std::min(bars.size(), positions.size()); ++i)
        bars[i]->setOffset(positions[i]);
    // Bars at a new height may meet other notches, so the cuts have to be worked out again.
    if (setting->mCreateAngleEdgeAtBreak)
        dirtySideBarBreaks = 1;
}

void Beam2::applyBottomBarEnds(int arg)
{
    if (!bottomBars || !isPrecast() || !findDrawingSetting())
        return;
    const beamSetting2& s = *setting;
    const int n1 = boundedCount(resolveRebarCount_Bottom()) + boundedCount(resolveRebarCount_Bottom2());
    const int n2 = boundedCount(resolveRebarCount2_Bottom()) + boundedCount(resolveRebarCount2_Bottom2());
    const auto bars = bottomBars->copyBendRebarList();
    // Rows are told apart by index alone, so with another count treatments would land on the wrong
    // bars.
    if (size_t(n1 + n2) != bars.size()) {
        dirtyBottomBars = 1;
        return;
    }
    RebarData::EndPointProperty start =
        treatment(s.mRebarExtendType_Bottom_left, bottomBarExtensionLeft(), bottomBarEndLengthLeft());
    RebarData::EndPointProperty end =
        treatment(s.mRebarExtendType_Bottom_right, bottomBarExtensionRight(), bottomBarEndLengthRight());
    BottomBarEndWriter writer{*this, bars};
    writer.applyRow(n1, boundedCount(resolveRebarCount_Bottom_UnExtended()), start, end, false, arg);
    // Changed between the two calls, so the first row keeps the full extension.
    start.extension -= rowStep(start.type, start.extension);
    end.extension -= rowStep(end.type, end.extension);
    writer.applyRow(n2, boundedCount(resolveRebarCount2_Bottom_UnExtended()), start, end,
                    s.mOnlyExtendBottomMainRebar != 0, arg);
}

void Beam2::applySideBarEnds(int arg)
{
    if (!sideBars || !isPrecast() || !findDrawingSetting())
        return;
    generateBottomBars();
    const beamSetting2& s = *setting;
    const int k = sideBarCount() / 2;
    const auto bars = sideBars->copyBendRebarList();
    if (size_t(2 * k) != bars.size()) {
        dirtySideBars = 1;
        return;
    }
    RebarData::EndPointProperty start =
        treatment(s.mRebarExtendType_Twist_left, sideBarExtensionLeft(), sideBarEndLengthLeft());
    RebarData::EndPointProperty end =
        treatment(s.mRebarExtendType_Twist_right, sideBarExtensionRight(), sideBarEndLengthRight());
    // Both bars of a pair share one extension; the step is applied before moving up a row.
    for (int j = 0; j < k; ++j) {
        for (int side = 0; side < 2; ++side) {
            RebarData& bar = *bars[size_t(2 * j + side)];
            setLongitudinalBarEnds(bar, start, end, false, arg != 0, false);
            bar.rebuildPending = true;
            bar.rebuild();
        }
        start.extension -= rowStep(start.type, start.extension);
        end.extension -= rowStep(end.type, end.extension);
    }
}

void Beam2::emptyBarSlot(BeamBarSlot slot, int32_t kind)
{
    // Without a group in the slot there is nothing to empty and setBarCount is not called.
    if (barSlot(slot))
        setBarCount(slot, 0, kind);
}

void clearBarEndPlates(RebarBatch* group)
{
    if (!group)
        return;
    for (const auto& bar : group->copyRebarList(false)) {
        if (bar->startPlate)
            bar->editStartPlate().reset();
        if (bar->endPlate)
            bar->editEndPlate().reset();
        // Set for every bar, with or without plates; the rebuild itself is left to later.
        bar->rebuildPending = true;
    }
}

}  // namespace zel
