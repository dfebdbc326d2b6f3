// The beam's longitudinal bars in the precast part: bottom bars in one or two rows, side bars in
// pairs on both side faces, and the cutting of side bars at stepped breaks.
#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/Beam2BarSteps.h"
#include "beam/beamSetting2.h"
#include "geometry/PlaneClassification.h"
#include "vorn/core/Math.h"

namespace zel {

namespace {

// Lays out one row: n bars at equal spacing across [-half, +half] (one bar at z = 0); the second
// size goes to the inner positions, taken alternately from both ends.
void placeBarRow(const std::vector<std::shared_ptr<RebarData>>& bars, size_t& next, float y, float half, float ra,
                 float rb, int na, int nb, float length)
{
    const int n = na + nb;
    if (n <= 0)
        return;
    // Every position starts with the first size, and only the nb inner ones are overwritten below.
    std::vector<float> radius(size_t(n), ra);
    if (nb > 0) {
        // For n = 5 the order is 0, 4, 1, 3, 2. With na = 2 the outermost bars 0 and 4 keep ra,
        // and 1, 3 and 2 take rb.
        std::vector<int> order;
        for (int lo = 0, hi = n - 1; lo <= hi; ++lo, --hi) {
            order.push_back(lo);
            if (hi != lo)
                order.push_back(hi);
        }
        for (size_t k = size_t(na); k < order.size(); ++k)
            radius[size_t(order[k])] = rb;
    }
    // `next` belongs to the caller, so the second row continues where the first one stopped.
    for (int i = 0; i < n && next < bars.size(); ++i, ++next) {
        RebarData& bar = *bars[next];
        const float z = n == 1 ? 0.0f : -half + 2.0f * half * float(i) / float(n - 1);
        bar.setOffset(VORN::Vector3(0, y, z));
        bar.assignRadius(radius[size_t(i)]);
        // Only a bar without a usable line gets a new one; an existing shape is kept.
        if (bar.shape.lines.empty() || bar.shape.lines.front().vertices.size() < 2)
            setStraightShape(bar, -length * 0.5f, length * 0.5f);
        bar.rebuildPending = true;
    }
}

}  // namespace

// Lays both bottom rows when they are marked dirty and finishes with their end treatments. Other
// steps can call it freely to make sure the bars are current.
void Beam2::generateBottomBars()
{
    if (!dirtyBottomBars)
        return;
    // Cleared first because applyBottomBarEnds may raise the flag again at the end; clearing it
    // later would lose that request.
    dirtyBottomBars = 0;
    // A beam that is not precast or has no setting must not keep bars from an earlier state.
    if (!isPrecast() || !findDrawingSetting()) {
        emptyBarSlot(BeamBarSlot::BottomBars, RebarKind::Bend);
        return;
    }
    const beamSetting2& s = *setting;
    const float r1a = resolveRebarRadius_Bottom(), r1b = resolveRebarRadius_Bottom2();
    const float r2a = resolveRebarRadius2_Bottom(), r2b = resolveRebarRadius2_Bottom2();
    const int n1a = boundedCount(resolveRebarCount_Bottom()), n1b = boundedCount(resolveRebarCount_Bottom2());
    const int n2a = boundedCount(resolveRebarCount2_Bottom()), n2b = boundedCount(resolveRebarCount2_Bottom2());
    const int n = n1a + n1b + n2a + n2b;
    const float rh = resolveRebarRadius_Hoop(), c = s.mProtection_Layer_Thickness, w = resolveWidth();
    // The automatic margins use the larger of the radii concerned, so the thicker bar also keeps
    // its cover.
    float yb = s.mAutoRebarMarg_bottom ? 2 * rh + c + std::max(r1a, r1b) : s.mRebarMargin_bottom;
    const float side = s.mAutoRebarMarg_left ? 2 * rh + c + std::max(r1a, r2a) : s.mRebarMargin_left;
    const float half = w * 0.5f - side;
    // The count has to be set before the bars are fetched, or the rows would be laid on the old
    // list.
    setBarCount(BeamBarSlot::BottomBars, n, RebarKind::Bend);
    const auto bars = liveBarsOfKind(bottomBars, RebarKind::Bend);
    size_t next = 0;
    placeBarRow(bars, next, yb, half, r1a, r1b, n1a, n1b, length);
    yb += s.mRebarVSpace_Bottom;
    placeBarRow(bars, next, yb, half, r2a, r2b, n2a, n2b, length);
    // Comes last, since the end treatments work on the offsets and lines set by placeBarRow.
    applyBottomBarEnds(0);
}

// An explicit count wins. If it is zero and the threshold is in use, the count follows from the
// depth of the bottom bars, so those must have been laid; without them it stays zero.
int Beam2::sideBarCount()
{
    if (!findDrawingSetting())
        return 0;
    const beamSetting2& s = *setting;
    int k = boundedCount(resolveRebarCount_Twist());
    const auto bars = liveBarsOfKind(bottomBars, RebarKind::Bend);
    if (k == 0 && s.mUseHwThreshold && !bars.empty()) {
        // Averages the depth below the precast top, weighted by bar area. With equal bars at 0.04
        // and 0.10 in a height of 0.6, h0 is 0.53.
        double moment = 0, area = 0;
        float top = -1e30f;
        for (const auto& bar : bars) {
            const double a = double(VORN::Math::PI) * bar->radius * bar->radius;
            moment += (double(precastHeight) - bar->offset.y) * a;
            area += a;
            top = std::max(top, bar->offset.y);
        }
        const double h0 = area > 0 ? moment / area : 0.0;
        if (h0 > s.mHwThresholdValue) {
            // The distance left between the lowest and the highest side row. The small deduction
            // keeps an exact multiple of 0.2 from rounding up to another row.
            const double room =
                double(precastHeight) - s.mRebarVMargin_Twist_top - (top + s.mRebarVMargin_Twist_bottom) - 1e-6;
            // Converted only once known to fit: a depth beyond all reason takes the most bars a
            // row holds, and a room that is not a number none.
            const double wanted = 2 * std::ceil(room / 0.2) + 2;
            k = boundedCount(!(wanted > 0) ? 0 : wanted > 99 ? 99 : int32_t(wanted));
        }
    }
    return k;
}

// Lays the side bars in pairs, from the lowest row up. It reads the bottom bars as they stand, so
// generateBottomBars has to run before it.
void Beam2::generateSideBars()
{
    if (!dirtySideBars)
        return;
    dirtySideBars = 0;
    if (!isPrecast() || !findDrawingSetting()) {
        emptyBarSlot(BeamBarSlot::SideBars, RebarKind::BendStructural);
        return;
    }
    const auto bottom = liveBarsOfKind(bottomBars, RebarKind::Bend);
    // With no bottom bars there is no reference for height or side distance, and the side bars
    // stay as they are.
    if (bottom.empty())
        return;
    const beamSetting2& s = *setting;
    const int k = sideBarCount();
    const int rows = k / 2;
    // A count that differs from the resolved one came from the depth threshold, which has its own
    // radius.
    const float radius = k == resolveRebarCount_Twist() ? resolveRebarRadius_Twist() : s.mHwRebarRadius;
    const float g = std::max(resolveRebarRadius_Bottom(), resolveRebarRadius2_Bottom());
    // The first bottom bar gives the side distance, the last one the height of the uppermost
    // bottom row.
    const float z0 = bottom.front()->offset.z, y0 = bottom.back()->offset.y;
    float first = 0, step = 0;
    if (rows > 1) {
        first = y0 + s.mRebarVMargin_Twist_bottom;
        step = (precastHeight - s.mRebarVMargin_Twist_top - first) / float(rows - 1);
    } else {
        // A single row goes halfway between the last bottom bar and the precast top; this branch
        // also avoids dividing by rows - 1 = 0.
        first = (precastHeight + y0) * 0.5f;
    }
    setBarCount(BeamBarSlot::SideBars, 2 * rows, RebarKind::BendStructural);
    const auto bars = liveBarsOfKind(sideBars, RebarKind::BendStructural);
    // Lines up the outer faces of side and bottom bars, so a thinner side bar sits further out
    // than the bottom bar's centre.
    const float z1 = z0 - g + radius;
    for (int j = 0; j < rows; ++j)
        for (int side = 0; side < 2 && size_t(2 * j + side) < bars.size(); ++side) {
            RebarData& bar = *bars[size_t(2 * j + side)];
            bar.setOffset(VORN::Vector3(0, first + float(j) * step, side ? -z1 : z1));
            bar.assignRadius(radius);
            if (bar.shape.lines.empty() || bar.shape.lines.front().vertices.size() < 2)
                setStraightShape(bar, -length * 0.5f, length * 0.5f);
            bar.rebuildPending = true;
        }
    // Must come before the special-end lengthening, which adds to the end points set here.
    applySideBarEnds(0);
    // Only the top pair is lengthened, at both ends: with rows = 3 these are bars 4 and 5.
    if (s.UseSpecialEnd && rows > 0)
        for (size_t i = size_t(2 * (rows - 1)); i < bars.size() && i < size_t(2 * rows); ++i) {
            SingleLine& line = bars[i]->editShape().lines.front();
            if (line.vertices.size() < 2)
                continue;
            line.vertices.front().x -= s.EditBoxEndLength;
            line.vertices.back().x += s.EditBoxEndLength;
            bars[i]->rebuildPending = true;
        }
    // The cuts depend on the height and length just set, so they are due again.
    dirtySideBarBreaks = 1;
}

// Cuts the side bars where they run into the gaps between spans. It starts from whole bars each
// time, so repeated runs do not add cuts to cuts.
void Beam2::splitSideBarsAtBreaks()
{
    if (!dirtySideBarBreaks)
        return;
    dirtySideBarBreaks = 0;
    if (!sideBars)
        return;
    const beamSetting2& s = *setting;
    const auto bars = liveBarsOfKind(sideBars, RebarKind::BendStructural);
    // Join earlier cuts back into one line.
    for (const auto& bar : bars) {
        // Keeps the outer ends of the first and last piece and drops the points at the cuts:
        // pieces from -3 to 0.9 and from 1.38 to 3 become one line from -3 to 3.
        auto& lines = bar->editShape().lines;
        if (lines.size() > 1 && lines.front().vertices.size() > 1 && lines.back().vertices.size() > 1) {
            SingleLine joined = lines.front();
            joined.vertices.pop_back();
            joined.vertices.insert(joined.vertices.end(), lines.back().vertices.begin() + 1, lines.back().vertices.end());
            lines.clear();
            lines.push_back(joined);
            bar->rebuildPending = true;
        }
    }
    // Placed after the joining, so that switching this setting on also restores bars cut earlier.
    if (s.mTwistIngoreBreak)
        return;
    struct Segment {
        float x, low;
        int32_t kind;
    };
    // Missing entries count as -1, which makes every crossing a cut; the last known kind is
    // repeated once.
    std::vector<int32_t> kinds = spanBoundaryKinds;
    kinds.push_back(kinds.empty() ? -1 : kinds.back());
    std::vector<std::pair<Segment, Segment>> boundaries;
    for (size_t i = 0; i + 1 < spans.size(); ++i) {
        const int32_t kind = i < kinds.size() ? kinds[i] : -1;
        const Segment a{spans[i].endX, spans[i].endStep, kind}, b{spans[i + 1].startX, spans[i + 1].startStep, kind};
        // Spans less than 0.01 apart are treated as continuous.
        if (std::fabs(a.x - b.x) >= 0.01f)
            boundaries.push_back({a, b});
    }
    const float c = s.mProtection_Layer_Thickness, half = width * 0.5f, e = sideBarExtensionAtBreak();
    for (const auto& bar : bars) {
        if (bar->shape.lines.empty() || bar->shape.lines.front().vertices.size() < 2)
            continue;
        const SingleLine& line = bar->shape.lines.front();
        const float y = bar->offset.y, z = bar->offset.z, r = bar->radius;
        const float x0 = bar->offset.x + line.vertices.front().x, x1 = bar->offset.x + line.vertices.back().x;
        std::vector<float> cuts;
        for (const auto& [a, b] : boundaries)
            for (const Segment& seg : {a, b}) {
                // The bar is tested as a horizontal line against the upright edge from the step up
                // to the precast top.
                const SegmentIntersection2D hit = segmentIntersection2D(
                    VORN::Vector2(x0, y), VORN::Vector2(x1, y), VORN::Vector2(seg.x, seg.low), VORN::Vector2(seg.x, precastHeight));
                if (hit.kind < 0)
                    continue;
                bool counts = false;
                if (seg.kind == -1) {
                    counts = true;
                } else if (seg.kind != 0 && s.NotThrough) {
                    const bool plusSide = z > 0;
                    // On a lapped side the free half width shrinks by the lap length: 0.15 - 0.1 =
                    // 0.05. A bar at z = 0.1 with radius 0.006 and cover 0.02 reaches 0.126, so it
                    // is cut there but fits on the other side.
                    const float reach = half - (((plusSide && (seg.kind & 1)) || (!plusSide && (seg.kind & 2))) ? s.EditBoxLapLength : 0.0f);
                    counts = reach < std::fabs(z) + r + c && y + r + c > precastHeight - s.EditBoxLapHeight;
                } else {
                    // Otherwise the bar is cut if its top plus cover rises above the step.
                    counts = y + r + c > seg.low;
                }
                if (counts)
                    cuts.push_back(seg.x);
            }
        if (cuts.empty())
            continue;
        std::sort(cuts.begin(), cuts.end());
        auto allowed = [&](float x) {
            // Allowed: before the first crossing, between the second and third, ..., after the last.
            size_t before = 0;
            // With cuts at 0.9 and 1.38, x = 1.1 has one cut before it and is refused, while 0 and
            // 2 have none and both before them and are allowed.
            while (before < cuts.size() && cuts[before] < x)
                ++before;
            return before % 2 == 0 || before == cuts.size();
        };
        auto inSpan = [this](float x) {
            for (const BeamSpan& span : spans)
                if (x >= span.startX && x <= span.endX)
                    return true;
            return false;
        };
        std::vector<std::pair<float, float>> pieces;
        float from = x0;
        for (float cut : cuts) {
            const float mid = (from + cut) * 0.5f;
            // A piece no longer than two covers plus 0.05 is dropped; with a cover of 0.02 that is
            // 0.09.
            if (allowed(mid) && cut - from > 2 * c + 0.05f)
                pieces.push_back({from, cut});
            from = cut;
        }
        // The rest after the last cut is kept only if its middle lies in a span, with no minimum
        // length.
        if (inSpan((from + x1) * 0.5f))
            pieces.push_back({from, x1});
        // With fewer than two pieces the bar keeps its single line.
        if (pieces.size() < 2)
            continue;
        SingleLineList lines;
        for (size_t i = 0; i < pieces.size(); ++i) {
            SingleLine piece;
            // Only ends at a cut move by e, outwards when e is positive; the bar's outer ends
            // stay. Subtracting the offset returns to the bar's local x.
            const float a = pieces[i].first - (i > 0 ? e : 0.0f) - bar->offset.x;
            const float b = pieces[i].second + (i + 1 < pieces.size() ? e : 0.0f) - bar->offset.x;
            piece.addPoint(VORN::Vector3(a, line.vertices.front().y, line.vertices.front().z));
            piece.addPoint(VORN::Vector3(b, line.vertices.back().y, line.vertices.back().z));
            lines.push_back(std::move(piece));
        }
        // Replaced only once all pieces are built, since `line` refers into the shape being
        // overwritten.
        bar->editShape().lines = std::move(lines);
        bar->rebuildPending = true;
        bar->rebuild();
    }
}

}  // namespace zel
