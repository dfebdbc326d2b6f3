// The bottom bars of a slab panel: the X and Z layers on the region's grid (slab types 0 and 1),
// the TC bars of standard-width panels and their heights, the transverse bars of the PK3 slab,
// the TC spacer pads, and the alignment of the tips of bars extended beyond the panel edges.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>

#include "foundation/LogBase.h"
#include "model/ConsolidatePlateBatch.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/BarPositions.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "slab/subPlateBarSteps.h"

namespace zel {

using VORN::Vector3;

namespace {

// The bounds of the panel's outline (active: of the outline in force), read under the panel's
// lock: the application thread may edit the outline under it while the panel regenerates on a
// worker.
void outlineBoundsUnderLock(const subPlate& panel, bool active, Vector3& hi, Vector3& lo)
{
    // Locking changes the mutex although the panel is passed as const, hence the cast.
    std::lock_guard<VORN::LightweightMutex> guard(const_cast<VORN::LightweightMutex&>(panel.lock));
    (active ? panel.activeOutline() : panel.baseOutline).getBounds(hi, lo);
}

// Sorts the group's bars by one offset component (0 x, 2 z) under the group's lock.
void sortGroupBars(RebarBatch* group, int component)
{
    if (!group)
        return;
    std::lock_guard<VORN::LightweightMutex> guard(group->mutex);
    // The sort is stable, so bars at the same coordinate keep the order in which they were laid.
    std::ranges::stable_sort(group->editRebars(),
                     [component](const std::shared_ptr<RebarData>& a, const std::shared_ptr<RebarData>& b) {
                         return a->offset[component] < b->offset[component];
                     });
}

// A spacing that can lay bars: finite and above 1e-4. Otherwise the panel notes it once.
bool usableSpacing(subPlate& panel, float spacing)
{
    if (std::isfinite(spacing) && spacing > 1e-4f)
        return true;
    // exchange returns the previous value, so when several calls meet a bad spacing, the one that
    // finds the flag still false prints the notice and the rest stay quiet.
    if (!panel.badSpacingNoted.exchange(true))
        consolePrint("预制板 " + escapeConsoleMarkup(panel.getName()) + " 的钢筋间距无效，未布置底筋", kConsoleNotice);
    return false;
}

// The bar's path lines: its separate base lines when it has any, else the lines of its shape.
SingleLineList& pathLines(RebarData& bar) { return bar.baseLines.empty() ? bar.editShape().lines : bar.editBaseLines(); }
const SingleLineList& pathLines(const RebarData& bar)
{
    // The choice must match the one for a bar that is edited. Otherwise barTipPoint would read one
    // list while moveBarTip changes the other.
    return bar.baseLines.empty() ? bar.shape.lines : bar.baseLines;
}

// Keeps only the first and the last point of the fitted bar: one straight line. The two points
// where the fitting found the panel edges stay the bar's axis line: they are where the bar
// crosses the panel's outline, which the bar's own ends (pulled back by the cover, or pushed into
// a support) are not, and the sketches mark the panel edges at them.
void reduceToStraight(RebarData& bar)
{
    auto& lines = pathLines(bar);
    if (lines.empty() || lines.front().vertices.empty() || lines.back().vertices.empty())
        return;
    // Both points are copied before the resize, because the resize can destroy the last line and
    // the assignment replaces the vertices of the first.
    const SingleLine::Vertex a = lines.front().vertices.front(), b = lines.back().vertices.back();
    lines.resize(1);
    lines[0].vertices = {a, b};
    lines[0].markArcsStale();
}

}  // namespace

// ---- tip alignment -----------------------------------------------------------------------------

float typicalValue(std::vector<float> values)
{
    // Finds the densest run of nearly equal values and returns its average, so a few outliers do
    // not pull the result. An empty list gives 0.
    if (values.empty())
        return 0;
    // One or two values form no majority, so the first one given is returned, before any sorting.
    if (values.size() < 3)
        return values.front();
    std::sort(values.begin(), values.end());
    // The range divided by the count is the width a run must stay under. For 0.10, 0.11, 0.12 and
    // 0.30 it is 0.05, so the first three form the longest run and the result is 0.11.
    const float step = (values.back() - values.front()) / static_cast<float>(values.size());
    size_t bestStart = 0, bestCount = 0, start = 0;
    for (size_t i = 1; i <= values.size(); ++i) {
        // The end of the list closes the last run, and testing it first keeps values[i] in range.
        // If all values are equal the step is 0 and each value becomes a run of its own, which
        // still returns that value.
        if (i == values.size() || !(values[i] - values[start] < step)) {
            // The strict comparison lets the lower run win when two have the same length.
            if (i - start > bestCount)
                bestStart = start, bestCount = i - start;
            start = i;
        }
    }
    float sum = 0;
    for (size_t i = bestStart; i < bestStart + bestCount; ++i)
        sum += values[i];
    return sum / static_cast<float>(bestCount);
}

// Vertices are stored relative to the bar's offset, so the offset is added to get the tip in the
// coordinates of the group. A bar without lines or vertices answers with its offset alone.
Vector3 barTipPoint(int tip, const RebarData& bar)
{
    const auto& lines = pathLines(bar);
    if (lines.empty())
        return bar.offset;
    const SingleLine& line = tip == 0 ? lines.front() : lines.back();
    if (line.vertices.empty())
        return bar.offset;
    return (tip == 0 ? line.vertices.front() : line.vertices.back()).position() + bar.offset;
}

// The counterpart of barTipPoint: takes a point in group coordinates and stores it relative to the
// offset. A move of 0.001 or less is ignored and causes no rebuild.
void moveBarTip(int tip, float bendFactor, RebarData& bar, const Vector3& point)
{
    auto& lines = pathLines(bar);
    if (lines.empty())
        return;
    SingleLine& line = tip == 0 ? lines.front() : lines.back();
    if (line.vertices.empty())
        return;
    SingleLine::Vertex& v = tip == 0 ? line.vertices.front() : line.vertices.back();
    const Vector3 local = point - bar.offset;
    if (local.distance(v.position()) <= 0.001f)
        return;
    v.setPosition(local);
    line.markArcsStale();
    bar.bendFactor = bendFactor;
    markChanged(bar);
}

// Brings tips of extended bars that lie close together onto common lines, one end of the bars at a
// time. Bars without barExtensionMark take no part, and fewer than two marked bars leave nothing
// to align.
void alignExtendedBarTips(subPlate& panel, RebarBatch* group, bool alongX)
{
    const auto S = panel.effectivePlateSetting();
    if (!S || !S->combineOblique || !group)
        return;
    const float F = S->bendRadiusFactor;
    const int32_t mode = S->obliqueMode;
    std::vector<std::shared_ptr<RebarData>> L;
    for (const auto& bar : group->copyRebarList(true))
        if (bar->barExtensionMark)
            L.push_back(bar);
    if (L.size() < 2)
        return;
    const int c = alongX ? 0 : 2;
    const size_t n = L.size();
    for (int tip = 0; tip < 2; ++tip) {
        // Lists 0 and 1 belong to the start and end tips of bars along X, lists 2 and 3 to those
        // of bars along Z. An end without recorded lengths is left alone.
        const std::vector<float>& K = panel.endExtraLengths[(alongX ? 0 : 2) + tip];
        if (K.empty())
            continue;
        // Half the typical extra length is the distance within which two tips count as belonging
        // together.
        const float e = typicalValue(K) / 2;
        // The coordinate is read from the bar on each call, so tips that moveTo has already
        // shifted are seen at their new place.
        const auto at = [&](size_t i) { return barTipPoint(tip, *L[i])[c]; };
        // The grouping below compares neighbours in the list, so it needs ascending tips. The
        // order is made anew for each end because the two ends of slanted edges can rank the bars
        // differently.
        std::stable_sort(L.begin(), L.end(), [&](const std::shared_ptr<RebarData>& a, const std::shared_ptr<RebarData>& b) {
            return barTipPoint(tip, *a)[c] < barTipPoint(tip, *b)[c];
        });
        const auto moveTo = [&](size_t i, float target) {
            Vector3 p = barTipPoint(tip, *L[i]);
            p[c] = target;
            moveBarTip(tip, F, *L[i], p);
        };
        size_t j = 0;
        while (j < n) {
            const float w = at(j);
            size_t l = j;
            // The group is measured from its first tip, not from neighbour to neighbour. With e
            // 0.05 and tips at 1.00, 1.03, 1.04 and 1.20 it holds the first three, and they move
            // to 1.04.
            for (size_t k = j + 1; k < n && std::fabs(at(k) - w) <= e; ++k)
                l = k;
            if (l > j) {
                const float C = at(l);
                // The group is already in line. The search goes on from its last tip, which can
                // still join with tips further on; since l is larger than j, the loop advances.
                if (std::fabs(C - w) < 0.001f) {
                    j = l;
                    if (j + 1 >= n)
                        break;
                    continue;
                }
                for (size_t k = j; k <= l; ++k)
                    moveTo(k, C);
                size_t last = l;
                // In mode 0 the line also draws in the tips that follow within e of it. With the
                // line at 1.04 and e 0.05, a tip at 1.08 moves back to 1.04. The line itself stays
                // put, so the group cannot creep along.
                if (mode == 0)
                    while (last + 1 < n && std::fabs(at(last + 1) - C) < e)
                        moveTo(++last, C);
                j = last + 1;
                continue;
            }
            if (j + 1 >= n)
                break;
            // A tip with no neighbour within e looks once more, in mode 0 out to twice that
            // distance. With e 0.05 a tip at 1.00 now finds one at 1.08.
            const float r = mode == 0 ? 2 * e : e;
            for (size_t k = j + 1; k < n && at(k) >= w && at(k) <= w + r; ++k)
                l = k;
            if (l > j) {
                // Start tips go to the lowest coordinate of the group and end tips to the highest.
                // The pair 1.00 and 1.08 meets at 1.00 for start tips and at 1.08 for end tips.
                const float target = tip == 0 ? std::min(at(j), at(l)) : std::max(at(j), at(l));
                for (size_t k = j; k <= l; ++k)
                    moveTo(k, target);
                j = l + 1;
            } else {
                j = j + 1;
            }
        }
    }
    for (const auto& bar : L)
        markChanged(*bar);
    // The recorded lengths have been used. The lists of both directions are emptied, not just
    // those of the direction aligned here.
    for (auto& list : panel.endExtraLengths)
        list.clear();
}

// Shifts the positions of a grid that runs across joints and leaves other grids untouched. The two
// values of direction give the two opposite shifts, which layoutZBottomBars compares with each
// other.
void nudgeBarPositions(const plateSetting& s, BarPositions& grid, bool direction)
{
    if (!grid.acrossJoints)
        return;
    auto& p = grid.points;
    float a = direction ? 0.01f : -0.01f;
    // The sign follows the order of the list: with direction set, a points from the first position
    // towards the last, otherwise from the last towards the first.
    if (!p.empty() && p.front().x > p.back().x)
        a = -a;
    float extra = 0;
    // The extra shift applies with bottomBarStartType zero. For ascending positions, type 2 and
    // direction false, a is -0.01 and extra is 0.04, so the inner bars move by 0.03.
    if (!s.bottomBarStartType) {
        if (s.edgeBarExtendType == 2)
            extra = direction ? 0.0f : -4 * a;
        else if (s.edgeBarExtendType == 3)
            extra = direction ? 2 * a : -2 * a;
    }
    // The first and last positions are treated separately below, so there must be at least three
    // for an inner one to exist.
    if (p.size() >= 3)
        for (size_t i = 1; i + 1 < p.size(); ++i)
            p[i].x += a + extra;
    // An end position that moves goes 0.02 towards the inside of the grid. With direction false,
    // type 2 moves both ends and type 3 just the last; with direction true, type 3 moves the first
    // and type 2 neither.
    if (!p.empty() && (s.edgeBarExtendType == 2 || s.edgeBarExtendType == 3)) {
        if (direction) {
            if (s.edgeBarExtendType == 3)
                p.front().x += 2 * a;
        } else {
            if (s.edgeBarExtendType == 2)
                p.front().x -= 2 * a;
            p.back().x += 2 * a;
        }
    }
}

// ---- X bottom bars ------------------------------------------------------------------------------

void subPlate::layoutXBottomBars()
{
    traceStep(*this, "layoutXBottomBars");
    // Nothing happens unless a new layout was asked for, so the bars of an earlier pass stay in
    // place.
    if (!steps.xBarsDirty)
        return;
    steps.xBarsDirty = 0;
    steps.xBarsInitial = 0;
    steps.spacerPadsDirty = 1;
    ensureBarGroup(rxBars);
    ensureBarGroup(rxcBars);
    if (rxBars)
        rxBars->clear();
    if (rxcBars)
        rxcBars->clear();
    const auto S = effectivePlateSetting();
    const auto plate = region();
    if (S->slabType == 2) {
        layoutTcXBars();
        return;
    }
    if (!rxBars || !rxcBars) {
        // From here on each way out of this method asks for the diameters, also when no bar was
        // laid.
        steps.diametersDirty = 1;
        return;
    }
    Vector3 hi, lo;
    outlineBoundsUnderLock(*this, false, hi, lo);
    const float extentX = hi.x - lo.x, extentZ = hi.z - lo.z;
    const Vector3 worldX = getWorldXAxis();
    // The margins are set per plan direction, not per panel axis. A panel turned by a quarter
    // takes bottomBarMarginZ for its X bars, and layoutZBottomBars makes the opposite choice.
    const bool alongPlanX = std::fabs(worldX.x) > std::fabs(worldX.z);
    const float f = alongPlanX ? S->bottomBarMarginX : S->bottomBarMarginZ;
    float spacing = barGroupXSpacing();
    // The depth between the margins is divided by the number of gaps, one less than the number of
    // bars. A depth of 2.3 with margins of 0.05 and 12 bars gives 2.2 / 11 = 0.2. Fewer than two
    // bars leave no gap to divide by, so no bars are laid.
    if (S->slabType == 1 && S->prestressByCount) {
        // The spacing that gives the asked count holds for this panel only.
        spacing = S->prestressBarCount >= 2 ? (extentZ - 2 * f) / static_cast<float>(S->prestressBarCount - 1) : 0.0f;
        if (S->prestressBarCount < 2) {
            steps.diametersDirty = 1;
            return;
        }
    }
    BarPositions grid;
    // Without a region or a usable spacing the grid stays empty, and the method leaves at the next
    // test.
    if (plate && usableSpacing(*this, spacing)) {
        const auto d = xBarDiameters();
        grid = plate->layoutBarPositions(false, *this, spacing, f, S->coverThickness, std::max(d[0], d[1]) / 2);
    }
    auto& points = grid.points;
    if (points.empty()) {
        steps.diametersDirty = 1;
        return;
    }
    if (grid.acrossJoints) {
        // The shift follows the list order as in nudgeBarPositions, here on z. With barShiftSide
        // set, edgeBarExtendType 3 and bottomBarStartType zero, ascending inner bars move by 0.03
        // and the first bar by 0.02.
        float m = barShiftSide ? 0.01f : -0.01f;
        if (points.front().z > points.back().z)
            m = -m;
        float B = 0;
        if (!S->bottomBarStartType) {
            if (S->edgeBarExtendType == 2)
                B = barShiftSide ? 0.0f : -4 * m;
            else if (S->edgeBarExtendType == 3)
                B = barShiftSide ? 2 * m : -2 * m;
        }
        if (points.size() > 3)
            for (size_t i = 1; i + 1 < points.size(); ++i)
                points[i].z += B + m;
        (barShiftSide ? points.front() : points.back()).z += 2 * m;
    }
    // Looks at the last pair and then the first pair of bars. Action 1 drops the inner bar of a
    // pair that is too close, action 3 the outer one. With a minimum of 0.05 and bars ending at
    // 0.45 and 0.47, action 1 drops 0.45 and action 3 drops 0.47.
    if (points.size() > 2 && (S->tooCloseBarAction == 1 || S->tooCloseBarAction == 3)) {
        const float c = S->minValidBarDistance;
        const bool dropInner = S->tooCloseBarAction == 1;
        if (std::fabs(points[points.size() - 1].z - points[points.size() - 2].z) < c)
            points.erase(points.end() - (dropInner ? 2 : 1));
        // The size is tested again because the erase above may have removed a bar.
        if (points.size() >= 2 && std::fabs(points[1].z - points[0].z) < c)
            points.erase(points.begin() + (dropInner ? 1 : 0));
    }
    xBarsOffset = grid.acrossJoints ? 1 : 0;
    barSideIndex = 0;
    const bool holes = barsAvoidOpenings();
    const EdgeQueryScope scope(*this);  // the bars of the pass ask one region
    for (const Vector3& p : points) {
        auto bar = rxBars->addRebar(RebarKind::Plain);
        // Each bar gets a companion at the same offset in the second group, and both are handed to
        // the same fitting call.
        auto companion = rxcBars->addRebar(RebarKind::Plain);
        barSegment[0] = Vector3(0, 0, p.z);
        barSegment[1] = Vector3(extentX, 0, p.z);
        bar->setOffset(Vector3(0, 0, p.z));
        companion->setOffset(Vector3(0, 0, p.z));
        buildBarLine(bar.get(), false, holes, true, companion.get());
    }
    alignExtendedBarTips(*this, rxBars, true);
    // The order matters beyond tidiness: applyBottomBarDiameters alternates the diameters by index
    // in this list.
    sortGroupBars(rxBars, 2);
    sortGroupBars(rxcBars, 2);
    steps.diametersDirty = 1;
}

void subPlate::layoutTcXBars()
{
    ensureBarGroup(rxBars);
    if (!rxBars)
        return;
    rxBars->clear();
    const auto S = effectivePlateSetting();
    // A panel of non-standard width gets no TC bars along X. The group has been cleared by then,
    // so bars from an earlier width do not linger.
    if (!isNonStandardWidth() && usableSpacing(*this, S->tcBarSpacingX)) {
        Vector3 hi, lo;
        outlineBoundsUnderLock(*this, false, hi, lo);
        const float extentZ = hi.z - lo.z;
        // A depth within 0.01 of 1.2 is distributed in mode 3 and any other in mode 1, so 1.205
        // still counts as 1.2 while 1.22 does not.
        const int mode = std::fabs(extentZ - 1.2f) <= 0.01f ? 3 : 1;
        const std::vector<float> positions =
            distributeBarPositions(lo.z + S->tcBarMarginX, hi.z - S->tcBarMarginX, S->tcBarSpacingX, mode, 0);
        barSideIndex = 0;
        const EdgeQueryScope scope(*this);  // the bars of the pass ask one region
        for (float z : positions) {
            auto bar = rxBars->addRebar(RebarKind::Plain);
            bar->setOffset(Vector3(0, 0, z));
            // The radius is set before the fitting and equals what applyBottomBarDiameters gives
            // later, so the bar does not change thickness afterwards.
            bar->setRadius(S->tcBarDiameterX * 0.5f);
            markChanged(*bar);
            buildBarLine(bar.get(), false, false, true, nullptr);
            reduceToStraight(*bar);
        }
        sortGroupBars(rxBars, 2);
    }
    steps.diametersDirty = 1;
}

// ---- Z bottom bars ------------------------------------------------------------------------------

void subPlate::layoutZBottomBars()
{
    traceStep(*this, "layoutZBottomBars");
    if (!steps.zBarsDirty)
        return;
    steps.zBarsDirty = 0;
    steps.zBarsInitial = 0;
    // The spacer pads of a standard-width TC panel stand along these bars, so a new bar layout
    // makes the pads out of date.
    steps.spacerPadsDirty = 1;
    ensureBarGroup(rzBars);
    ensureBarGroup(rzcBars);
    if (rzBars)
        rzBars->clear();
    if (rzcBars)
        rzcBars->clear();
    const auto plate = region();
    const auto S = effectivePlateSetting();
    if (S->slabType == 2) {
        layoutTcZBars();
        return;
    }
    if (!rzBars || !rzcBars) {
        steps.diametersDirty = 1;
        return;
    }
    Vector3 hi, lo;
    // The bounds come from the outline in force, whereas the X layout reads those of the base
    // outline.
    outlineBoundsUnderLock(*this, true, hi, lo);
    const float depth = hi.z - lo.z;
    const Vector3 worldX = getWorldXAxis();
    const float margin = std::fabs(worldX.x) > std::fabs(worldX.z) ? S->bottomBarMarginZ : S->bottomBarMarginX;
    const float spacing = barGroupZSpacing();
    const bool holes = barsAvoidOpenings();
    BarPositions grid;
    if (plate && usableSpacing(*this, spacing)) {
        const auto d = zBarDiameters();
        grid = plate->layoutBarPositions(true, *this, spacing, margin, S->coverThickness, std::max(d[0], d[1]) / 2);
    }
    if (!grid.points.empty()) {
        // The copy gets the opposite shift below. A bar is dropped as superfluous if that holds
        // for both shifts, so the choice does not depend on the side this panel is shifted to.
        BarPositions copy = grid;
        nudgeBarPositions(*S, grid, barShiftSide);
        auto& p = grid.points;
        auto& q = copy.points;
        if (S->edgeBarExtendType == 2 || (S->edgeBarExtendType == 3 && p.size() > 2)) {
            nudgeBarPositions(*S, copy, !barShiftSide);
            // The small surplus keeps rounding from deciding when two bars stand exactly one
            // spacing apart.
            const double limit = static_cast<double>(spacing) + 0.0001;
            const auto close = [limit](const std::vector<Vector3>& v, size_t i, size_t k) {
                return std::fabs(static_cast<double>(v[i].x) - static_cast<double>(v[k].x)) <= limit;
            };
            // The second bar is not needed if the first and third are already within one spacing.
            // With spacing 0.2 and bars at 0.05, 0.12 and 0.24, the outer two are 0.19 apart and
            // 0.12 goes. Both lists lose the same index, which keeps them comparable.
            if (p.size() > 2 && q.size() > 2 && close(p, 0, 2) && close(q, 0, 2)) {
                p.erase(p.begin() + 1);
                q.erase(q.begin() + 1);
            }
            // The same test for the last three bars. It needs lists of equal length because one
            // size serves as index into both.
            if (p.size() > 2 && q.size() == p.size() && close(p, p.size() - 3, p.size() - 1) &&
                close(q, q.size() - 3, q.size() - 1)) {
                p.erase(p.end() - 2);
                q.erase(q.end() - 2);
            }
        }
        // Same rule as for the X bars: action 1 gives up the inner bar of a close pair at either
        // end, action 3 the outer one.
        if (p.size() > 2 && (S->tooCloseBarAction == 1 || S->tooCloseBarAction == 3)) {
            const float w = S->minValidBarDistance;
            const bool dropInner = S->tooCloseBarAction == 1;
            if (std::fabs(p[p.size() - 1].x - p[p.size() - 2].x) < w)
                p.erase(p.end() - (dropInner ? 2 : 1));
            if (p.size() >= 2 && std::fabs(p[1].x - p[0].x) < w)
                p.erase(p.begin() + (dropInner ? 1 : 0));
        }
        zBarsOffset = grid.acrossJoints ? 1 : 0;
        barSideIndex = 0;
        // The side index names the edge by its x and not by list order: 1 is the low end, 2 the
        // high end, 0 an inner bar. In a descending list the first bar therefore gets 2.
        const bool ascending = p.back().x >= p.front().x;
        const EdgeQueryScope scope(*this);  // the bars of the pass ask one region
        for (size_t i = 0; i < p.size(); ++i) {
            const float x = p[i].x;
            barSideIndex = 0;
            if (i == 0)
                barSideIndex = ascending ? 1 : 2;
            else if (i + 1 == p.size())
                barSideIndex = ascending ? 2 : 1;
            auto bar = rzBars->addRebar(RebarKind::Plain);
            auto companion = rzcBars->addRebar(RebarKind::Plain);
            barSegment[0] = Vector3(x, 0, 0);
            barSegment[1] = Vector3(x, 0, depth);
            bar->setOffset(Vector3(x, 0, 0));
            companion->setOffset(Vector3(x, 0, 0));
            buildBarLine(bar.get(), true, holes, true, companion.get());
        }
        // The index is panel state that outlives the loop, so it goes back to 0 before anything
        // else builds a bar.
        barSideIndex = 0;
        alignExtendedBarTips(*this, rzBars, false);
        sortGroupBars(rzBars, 0);
    }
    steps.diametersDirty = 1;
}

void subPlate::layoutTcZBars()
{
    ensureBarGroup(rzBars);
    if (!rzBars)
        return;
    rzBars->clear();
    const auto S = effectivePlateSetting();
    if (!isNonStandardWidth() && usableSpacing(*this, S->tcBarSpacingZ)) {
        Vector3 hi, lo;
        outlineBoundsUnderLock(*this, false, hi, lo);
        const float minX = lo.x, maxX = hi.x, b = S->tcBarSpacingZ;
        // The panel is cut at its joint lines into intervals. With no joints just the two panel
        // edges remain, and the simpler branch below applies.
        std::vector<float> breaks{minX};
        std::vector<Vector3> joints;
        tcModuleJointLines(joints, false);
        for (size_t i = 0; i < joints.size(); i += 2)
            breaks.push_back(joints[i].x);
        breaks.push_back(maxX);
        std::vector<float> positions;
        if (breaks.size() == 2) {
            positions = distributeBarPositions(minX + S->tcBarMarginZ, maxX, b, 1, 0);
            if (positions.size() >= 2) {
                const float gap = positions.back() - positions[positions.size() - 2];
                // A wide last gap gets one more bar, a multiple of 0.2 after the previous one. The
                // rest must be at most 0.3 and no longer than that multiple. For a gap of 0.5, one
                // step leaves 0.3, which exceeds 0.2; two steps leave 0.1, so the bar stands 0.4
                // after the previous one.
                if (gap > 0.300001f) {
                    for (int l = 1; l < 1000; ++l) {
                        const float h = gap - 0.2f * l;
                        if (h <= 0.300001f && 0.2f * l >= h - 1e-4f) {
                            positions.insert(positions.end() - 1, positions.back() - h);
                            break;
                        }
                    }
                }
                // The last position served to measure the closing gap and is not laid as a bar.
                positions.pop_back();
            }
        } else {
            for (size_t k = 0; k + 1 < breaks.size(); ++k) {
                // Inner intervals keep the margin at both ends. The last one runs up to the panel
                // edge itself.
                const bool lastInterval = k + 2 == breaks.size();
                const float f = breaks[k] + S->tcBarMarginZ;
                const float end = lastInterval ? breaks[k + 1] : breaks[k + 1] - S->tcBarMarginZ;
                // An interval no longer than a fifth of the spacing gets no bars. Testing the
                // spacing here also protects the division below.
                if (!(b > 1e-4f) || 0.2f * b >= end - f)
                    continue;
                // Counts the positions that lie before the end. From 0.05 to 1.25 with spacing 0.2
                // this is 1.399 / 0.2, cut to 6, so bars stand from 0.05 to 1.05. Taking off 0.001
                // keeps a bar that would land on the end from being laid twice.
                const int n = static_cast<int>((end - f + b - 0.001f) / b);
                for (int i = 0; i < n; ++i)
                    positions.push_back(f + static_cast<float>(i) * b);
                if (!lastInterval)
                    positions.push_back(end);
                // The final position of the last interval (its end) is left out.
            }
            // If more than 0.2 is left to the panel edge, one bar is added a multiple of 0.2
            // further on. With 0.5 left, one step leaves 0.3, which is too much; two steps leave
            // 0.1, so the bar goes 0.4 beyond the last.
            if (!positions.empty() && maxX - positions.back() > 0.200001f) {
                const float rest = maxX - positions.back();
                for (int k = 1; k < 1000; ++k) {
                    if (rest - 0.2f * k <= 0.200001f && 0.2f * k >= rest - 0.2f * k - 1e-4f) {
                        positions.push_back(positions.back() + 0.2f * k);
                        break;
                    }
                }
            }
        }
        // A last bar within 0.05 of the edge moves back by 0.2 if the gap before it exceeds 0.25,
        // so it stays behind its neighbour. With the edge at 3.0 and bars at 2.6 and 2.97, the
        // last moves to 2.77.
        if (positions.size() >= 2) {
            const float last = positions.back(), previous = positions[positions.size() - 2];
            if (maxX - last <= 0.05f && last - previous > 0.25f)
                positions.back() -= 0.2f;
        }
        barSideIndex = 0;
        const EdgeQueryScope scope(*this);  // the bars of the pass ask one region
        for (float x : positions) {
            auto bar = rzBars->addRebar(RebarKind::Plain);
            bar->setOffset(Vector3(x, 0, 0));
            bar->setRadius(S->tcBarDiameterZ * 0.5f);
            markChanged(*bar);
            buildBarLine(bar.get(), true, false, true, nullptr);
            reduceToStraight(*bar);
        }
        sortGroupBars(rzBars, 0);
    }
    steps.diametersDirty = 1;
}

// ---- PK3 transverse bars ----------------------------------------------------------------------------

void subPlate::layoutPrestressedZBars()
{
    traceStep(*this, "layoutPrestressedZBars");
    if (!steps.zBarsDirty)
        return;
    steps.zBarsDirty = 0;
    steps.zBarsInitial = 0;
    ensureBarGroup(rzBars);
    if (!rzBars)
        return;
    rzBars->clear();
    const auto S = effectivePlateSetting();
    Vector3 hi, lo;
    outlineBoundsUnderLock(*this, false, hi, lo);
    // Bounds whose high side lies below the low side enclose no panel, so there is nothing to lay.
    if (hi.x < lo.x) {
        steps.diametersDirty = 1;
        return;
    }
    const float W = hi.z - lo.z;
    // Bars stand half a wave to either side of a node, and g is that distance.
    const float wave = S->pipeTrussWaveLength, g = wave / 2;
    std::vector<float> positions;
    const auto trussList = trusses ? trusses->copyWalkingList() : std::vector<std::shared_ptr<walkingReinforcement>>{};
    const auto firstX = [](const walkingReinforcement& t) {
        const TrussPath& path = t.alongZ ? t.pathZ : t.pathX;
        return path.empty() ? 0.0f : path.front().first.x;
    };
    if (!trussList.empty()) {
        if (S->barInEveryTrough) {
            // The longest truss sets the troughs: one bar on each side of every web node.
            std::shared_ptr<walkingReinforcement> ref;
            // Starting below zero lets even a truss of length zero be chosen.
            float L = -1;
            for (const auto& t : trussList)
                if (const float l = t->computeLength(-1); l > L)
                    L = l, ref = t;
            const float u = firstX(*ref);
            std::vector<float> nodes;
            for (const Vector3& n : ref->topContactPoints)
                nodes.push_back(n.x);
            std::sort(nodes.begin(), nodes.end());
            for (size_t i = 0; i < nodes.size(); ++i) {
                const float v = nodes[i];
                // Just the first node needs a bar before it: for nodes one wave apart, the bar
                // after one node is also the bar before the next. With wave 0.2, nodes at 0.3, 0.5
                // and 0.7 and a truss from 0.1 to 0.9, the bars stand at 0.2, 0.4, 0.6 and 0.8.
                if (i == 0 && u < v - g)
                    positions.push_back(v - g);
                if (u + L > v + g)
                    positions.push_back(v + g);
            }
        } else {
            // The truss with the most lifting points sets the troughs beside them.
            std::shared_ptr<walkingReinforcement> ref;
            size_t most = 0;
            float L = -1;
            for (const auto& t : trussList) {
                std::vector<BaseObject*> linked;
                t->collectLinkedObjects(linked);
                const float l = t->computeLength(-1);
                // The number of linked objects decides, and the length settles a tie. The test for
                // a missing ref lets the first truss in even if it has no linked objects.
                if (!ref || linked.size() > most || (linked.size() == most && l > L))
                    ref = t, most = linked.size(), L = l;
            }
            std::vector<BaseObject*> linked;
            ref->collectLinkedObjects(linked);
            std::vector<float> nodes;
            for (BaseObject* o : linked)
                nodes.push_back(o->getPosition().x);
            std::sort(nodes.begin(), nodes.end());
            const float u = firstX(*ref);
            // A bar is laid on each side of a lifting point, unless it would fall beyond that end
            // of the truss.
            for (float F : nodes) {
                if (u < F - g)
                    positions.push_back(F - g);
                if (u + L > F + g)
                    positions.push_back(F + g);
            }
            const size_t n = nodes.size();
            for (size_t i = 0; i < n; ++i) {
                // Points in the first half of the list look ahead to the next point, the others
                // back to the previous one, so the filling bars are counted outward from a lifting
                // point.
                const bool forward = i < n / 2;
                if (forward ? i + 1 >= n : i == 0)
                    continue;
                const float from = nodes[i], other = forward ? nodes[i + 1] : nodes[i - 1];
                // Gaps of up to three waves need no filling. A wave near zero has to be turned
                // away as well, because the loop below would then not advance.
                if (std::fabs(other - from) <= 3 * wave + 0.005f || !(wave > 1e-4f))
                    continue;
                const float step = forward ? 2 * wave : -2 * wave;
                // The first filling bar stands two and a half waves from the point and the others
                // follow at two waves, ending 0.005 short of the next point. With wave 0.2 and
                // points at 1.0 and 2.4 the bars stand at 1.5, 1.9 and 2.3.
                for (float p = from + (forward ? 1.0f : -1.0f) * (2 * wave + g);
                     forward ? p < other - 0.005f : p > other + 0.005f; p += step)
                    positions.push_back(p);
            }
        }
    }
    // End bars at the cumulative end spacings.
    const float ends[4] = {S->crossBarSpacing1, S->crossBarSpacing2, S->crossBarSpacing3, S->crossBarSpacing4};
    // Each spacing counts from the bar before it, inward from both edges. Spacings of 0.05, 0.1,
    // 0.2 and 0.2 put bars 0.05, 0.15, 0.35 and 0.55 from the edge.
    float a = lo.x, b = hi.x;
    for (float c : ends) {
        a += c;
        positions.push_back(a);
    }
    for (float c : ends) {
        b -= c;
        positions.push_back(b);
    }
    zBarsOffset = 0;
    const bool holes = barsAvoidOpenings();
    // The list cannot be empty here, since the end spacings add eight positions even without a
    // truss.
    const bool ascending = positions.back() >= positions.front();
    const EdgeQueryScope scope(*this);  // the bars of the pass ask one region
    for (size_t i = 0; i < positions.size(); ++i) {
        const float x = positions[i];
        barSideIndex = 0;
        if (i == 0)
            barSideIndex = ascending ? 1 : 2;
        else if (i + 1 == positions.size())
            barSideIndex = ascending ? 2 : 1;
        auto bar = rzBars->addRebar(RebarKind::Plain);
        barSegment[0] = Vector3(x, 0, 0);
        barSegment[1] = Vector3(x, 0, W);
        bar->setOffset(Vector3(x, 0, 0));
        buildBarLine(bar.get(), true, holes, true, nullptr);
    }
    barSideIndex = 0;
    alignExtendedBarTips(*this, rzBars, false);
    sortGroupBars(rzBars, 0);
    steps.diametersDirty = 1;
}

// ---- TC heights and spacer pads -------------------------------------------------------------------

void subPlate::setTcHeights()
{
    traceStep(*this, "setTcHeights");
    if (!steps.barHeightsDirty)
        return;
    steps.barHeightsDirty = 0;
    if (getOwner().expired())
        return;
    const auto S = effectivePlateSetting();
    const float dX = S->tcBarDiameterX, dZ = S->tcBarDiameterZ, t = S->panelThickness, h = S->tcHeelHeight;
    // Changes just the height of a group and leaves its x and z as they were. Groups that do not
    // exist are passed over.
    const auto lift = [](RebarBatch* group, float y) {
        if (!group)
            return;
        Vector3 p = group->getPosition();
        p.y = y;
        group->setPosition(p, false, true);
    };
    // The layers are stacked on the panel's top face: the heel, the Z bars, and then the X bars
    // and the trusses resting on the Z bars. With thickness 0.06, heel 0.02, dZ 0.008 and dX 0.01,
    // the Z bars lie at 0.084 and the X bars at 0.093.
    lift(rxBars, t + dZ + dX / 2 + h);
    lift(rzBars, t + dZ / 2 + h);
    const std::string* name = S->trussSpecName.empty() ? nullptr : &S->trussSpecName;
    lift(trusses, t + dZ + h + lookupWalkingChordDiameterB(S->trussTypeIndex, name, false) / 2);
}

void subPlate::layoutSpacerPads()
{
    traceStep(*this, "layoutSpacerPads");
    if (!steps.spacerPadsDirty)
        return;
    steps.spacerPadsDirty = 0;
    if (!spacerPads) {
        // The group is made once and reused. spacerPads is a plain pointer, so the group lives
        // through its place among the panel's children.
        auto made = makeObject<ConsolidatePlateBatch>();
        addChild(made);
        spacerPads = made.get();
        spacerPads->setLayerIndex(10);
        // The two highest bits of the mask are kept and the rest is replaced by a single bit.
        spacerPads->queryMask = (spacerPads->queryMask & 0xC0000000u) | 0x4000000u;
        spacerPads->updateQueryFlags(false);
        spacerPads->setOptionBits5(false);
    }
    const auto S = effectivePlateSetting();
    const std::string* name = S->trussSpecName.empty() ? nullptr : &S->trussSpecName;
    const auto trussList = trusses ? trusses->copyWalkingList() : std::vector<std::shared_ptr<walkingReinforcement>>{};
    const auto trussZ = [](const walkingReinforcement& t) {
        const TrussPath& path = t.alongZ ? t.pathZ : t.pathX;
        return path.empty() ? 0.0f : path.front().first.z;
    };
    std::vector<std::pair<float, float>> pads;
    const bool standard = !isNonStandardWidth();
    // A panel of non-standard width has no TC bars to stand pads along, so its pads follow the
    // first truss instead.
    if (!standard) {
        if (trussList.empty()) {
            spacerPads->markRenderDataDirty();
            return;
        }
        const walkingReinforcement& first = *trussList.front();
        const float zt = trussZ(first);
        // Half the distance between the centres of the two lower chords, which places a pad under
        // each. A width of 0.08 with a chord of 0.008 gives 0.036.
        const float g = (lookupWalkingWidth(S->trussTypeIndex, name, false) -
                         lookupWalkingChordDiameterB(S->trussTypeIndex, name, false)) /
                        2;
        const TrussPath& path = first.alongZ ? first.pathZ : first.pathX;
        if (!path.empty()) {
            // From the first to the last web node; a truss not yet built spans its path.
            float x0 = path.front().first.x, x1 = x0;
            for (const auto& [start, length] : path)
                x1 = std::max(x1, start.x + length);
            if (!first.topContactPoints.empty()) {
                x0 = first.topContactPoints.front().x;
                x1 = first.topContactPoints.back().x;
            }
            for (float x : distributeBarPositions(x0, x1, 0.4f, 1, 0)) {
                pads.emplace_back(x, zt - g);
                pads.emplace_back(x, zt + g);
            }
        }
    } else {
        const float a = S->tcHeelOffset;
        for (const auto& bar : rzBars ? rzBars->copyRebarList(true) : std::vector<std::shared_ptr<RebarData>>{}) {
            const Vector3 s = barTipPoint(0, *bar), e = barTipPoint(1, *bar);
            // The tips may come in either order, so the range is sorted before it is compared.
            const float z0 = std::min(s.z, e.z), z1 = std::max(s.z, e.z), xb = bar->offset.x;
            for (size_t i = 0; i < trussList.size(); ++i) {
                const float zt = trussZ(*trussList[i]);
                // The two pads of a truss stand on opposite sides of the bar, and the sides swap
                // from one truss to the next. For the first truss at z 0.6, an offset of 0.05 and
                // a bar at x 1.0, they stand at (1.01, 0.65) and (0.99, 0.55).
                const float sx = i % 2 == 0 ? 0.01f : -0.01f;
                // A pad is placed where the bar really passes; one that would lie beyond a tip is
                // left out.
                if (zt + a >= z0 && zt + a <= z1)
                    pads.emplace_back(xb + sx, zt + a);
                if (zt - a >= z0 && zt - a <= z1)
                    pads.emplace_back(xb - sx, zt - a);
            }
        }
    }

    std::vector<std::shared_ptr<ConsolidateData>> items;
    for (const auto& r : spacerPads->records)
        if (r)
            items.push_back(r);
    // Existing records are used again, removed ones included, and new ones are added just for the
    // shortfall.
    while (items.size() < pads.size())
        items.push_back(spacerPads->addConsolidateData());
    Vector3 groupPosition = spacerPads->getPosition();
    groupPosition.y = S->panelThickness;
    spacerPads->setPosition(groupPosition, false, false);
    // The pads start at the panel's top face, so this height takes them 0.003 above the top of the
    // Z bars. A diameter of 0.008 and a heel of 0.02 give 0.031.
    const float height = S->tcBarDiameterZ + S->tcHeelHeight + 0.003f;
    for (size_t i = 0; i < items.size(); ++i) {
        ConsolidateData& item = *items[i];
        // Surplus records are flagged as removed but stay in the list, so a later layout with more
        // pads can take them up again.
        if (i >= pads.size()) {
            if (!item.removed) {
                item.removed = true;
                item.markStale();
            }
            continue;
        }
        item.removed = false;
        const Vector3 at(pads[i].first, 0, pads[i].second);
        if (!item.position.positionEquals(at, 1e-5f))
            item.position = at;
        item.sectionIndex = 28;
        // The footprint is turned by a quarter between the two cases: long in one direction for
        // pads along bars, in the other for pads under a truss.
        item.length = standard ? 0.04f : 0.02f;
        item.width = standard ? 0.02f : 0.04f;
        if (std::fabs(item.height - height) > 1.1920929e-7f)
            item.height = height;
        item.markStale();
    }
    spacerPads->markRenderDataDirty();
}

}  // namespace zel
