/*
 * Works out the heights at which hoops sit in a wall part and sets hoop bars at those heights
 * around a group of vertical bars. The level functions only compute lists; barGroupPlanBox
 * measures the group in plan, preparedHoops readies the bars, and placeHoopRun joins levels, box
 * and bars. Hoops must therefore be prepared before a run is placed, and one prepared group can
 * take several runs through the start index.
 */
#include "wallpart/WallHoopLevels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "wallpart/WallBarPositions.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_flatHoopSetting.h"

using VORN::Vector3;

namespace zel {

SplitHoopLevels splitHoopLevels(float H, float Hb, float c, const subwall_flatHoopSetting& S)
{
    SplitHoopLevels out;
    const float s = S.hoopSpace, s2 = s / 2, top = H - S.hoopTopMargin, w = 2 * S.hoopRadius + 0.02f;
    if (!std::isfinite(s) || !(s > 1e-4f) || !std::isfinite(H)) {
        guardedBarPositions(0, 1, s, 0, 0);  // reports the broken spacing
        return out;
    }
    const std::vector<float> L1{S.hoopBottomMargin, S.hoopBottomMargin + S.hoopSecondSpace};
    // Levels then continue at spacing s above the two bottom ones. With top 1.0, bottom levels
    // 0.05 and 0.1 and s 0.2 the count is 5.495, so n is 5 and L2 becomes 0.3, 0.5, 0.7, 0.9, plus
    // 1.0 if the top is at least w away.
    const double count = (double(top) - double(L1.back()) + double(s) - 0.001) / double(s);
    // Kept within -1 .. kMaxBarsPerRow + 1 before the conversion (NaN as -1): what lies outside is
    // refused either way.
    const double bounded = std::isnan(count) ? -1.0 : std::clamp(count, -1.0, double(kMaxBarsPerRow) + 1.0);
    if (!usableBarCount(int64_t(bounded)))
        return out;
    const int n = int(bounded);
    std::vector<float> L2{L1.back() + s};
    for (int i = 0; i < n - 2; ++i)
        L2.push_back(L2.back() + s);
    if (top - L2.back() >= w)
        L2.push_back(top);
    std::vector<float> L3;
    for (int i = 0; i <= n - 2 && size_t(i) < L2.size(); ++i)
        L3.push_back(L2[size_t(i)] - s2);
    // The top gap gets its own mid level only if it is wider than half a spacing plus w. In the
    // example 0.1 is too narrow, so 1.0 moves from the main levels to the mid levels, keeping main
    // and mid hoops alternating.
    if (L2.size() > 2) {
        const float o = L2.back(), p = L2[L2.size() - 2];
        if (w + s2 < o - p) {
            L3.push_back(p + s2);
        } else {
            L3.push_back(o);
            L2.pop_back();
        }
    }
    std::sort(L3.begin(), L3.end());
    for (float v : L1)
        (v < c ? out.D : out.C).push_back(v);
    for (float v : L2) {
        if (v > H - Hb)
            out.B.push_back(v);
        else
            (v < c ? out.D : out.C).push_back(v);
    }
    // Adds the offset level only if no bottom or mid level lies between the sleeve top and it. For
    // c 0.35, offset 0.02 and neighbours 0.2 and 0.4, F gets 0.37; a level at 0.36 would prevent
    // it.
    if (S.setSleeveTopOffset) {
        const float o = c + S.sleeveTopOffset;
        std::vector<float> all = L3;
        all.insert(all.end(), L1.begin(), L1.end());
        std::sort(all.begin(), all.end());
        for (size_t i = 0; i < all.size(); ++i)
            if (o + 0.000001f < all[i] && (i == 0 || c - 0.000001f > all[i - 1])) {
                out.F.push_back(o);
                break;
            }
    }
    // B already holds the beam-zone main levels, so its mid levels are appended after them and the
    // list need not be ascending.
    for (float v : L3) {
        if (v > c + S.sleeveTopEnhanceRange - s2)
            out.A.push_back(v);
        else if (v < c)
            out.E.push_back(v);
        else
            out.B.push_back(v);
    }
    return out;
}

namespace {

// Mid levels are one fewer than the levels. The extension starts from the last level, whose
// position is dropped again because that hoop exists already.
void midAndExtension(HoopLevelLists& out, float top, float a, float s)
{
    for (size_t i = 1; i < out.levels.size(); ++i)
        out.mid.push_back((out.levels[i - 1] + out.levels[i]) / 2);
    if (a != 0 && !out.levels.empty()) {
        std::vector<float> ext = guardedBarPositions(out.levels.back(), top + a, s, 0, 0.0f);
        if (!ext.empty())
            out.extension.assign(ext.begin() + 1, ext.end());
    }
}

}  // namespace

HoopLevelLists plainHoopLevels(float H, float a, const subwall_flatHoopSetting& S)
{
    HoopLevelLists out;
    const float top = H - S.hoopTopMargin;
    out.levels = guardedBarPositions(S.hoopBottomMargin, top, S.hoopSpace, 0, 0.0f);
    midAndExtension(out, top, a, S.hoopSpace);
    return out;
}

// The bottom and top levels are put around the distribution afterwards, so they remain even when
// it is refused. The extension therefore starts from the top level.
HoopLevelLists zonedHoopLevels(float H, float a, const subwall_flatHoopSetting& S)
{
    HoopLevelLists out;
    const float top = H - S.hoopTopMargin;
    out.levels = guardedBarPositions(S.hoopBottomMargin + S.hoopSpaceBottom12, top - S.hoopSpaceTop12, S.hoopSpace,
                                     1, 0.0f);
    out.levels.insert(out.levels.begin(), S.hoopBottomMargin);
    out.levels.push_back(top);
    midAndExtension(out, top, a, S.hoopSpace);
    return out;
}

PlanBox barGroupPlanBox(const RebarBatch* group, float m)
{
    PlanBox box;
    if (!group)
        return box;
    // Only the first point of each bar's first line counts, moved by the bar's offset. The flag
    // keeps the starting extremes from reaching the caller when no bar has a point.
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX, grow = 0;
    bool any = false;
    for (const auto& bar : group->copyRebarList(true)) {
        if (bar->shape.lines.empty() || bar->shape.lines[0].vertices.empty())
            continue;
        const Vector3 p = bar->shape.lines[0].vertices[0].position() + bar->offset;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
        grow = bar->radius + m;
        any = true;
    }
    if (any)
        box = {minX - grow, maxZ + grow, maxX + grow, minZ - grow, grow};
    return box;
}

void placeHoopRun(float radius, const std::vector<float>& levels, const PlanBox& box,
                  const std::vector<std::shared_ptr<RebarData>>& bars, size_t first, int32_t shapeType,
                  const Vector3& axis1, const Vector3& axis2, float endValue)
{
    // A run that does not fit in the prepared bars is dropped whole rather than placed in part.
    if (levels.empty() || first + levels.size() > bars.size())
        return;
    auto along = [](const Vector3& a, const Vector3& d) {
        return a.positionEquals(d, 0.001f) || a.positionEquals(-d, 0.001f);
    };
    // The indices 0, 1 and 2 stand for x, y and z and sum to 3, so 3 - u - v is the remaining
    // axis. A normal along y with the second side along x gives u 1, v 0 and remainder 2: the box
    // centre fills x and z, each level y. The two axes must differ.
    const int u = along(axis1, Vector3::UNIT_X) ? 0 : along(axis1, Vector3::UNIT_Z) ? 2 : 1;
    const int v = along(axis2, Vector3::UNIT_Y) ? 1 : along(axis2, Vector3::UNIT_Z) ? 2 : 0;
    float O[3] = {0, 0, 0};
    O[v] = (box.left + box.right) / 2;
    O[3 - u - v] = (box.top + box.bottom) / 2;
    auto* head = dynamic_cast<RebarData_Hooping*>(bars[first].get());
    if (!head)
        return;
    head->setRadius(radius);
    head->hoopWidth = box.top - box.bottom;
    head->hoopHeight = box.right - box.left;
    head->hoopNormal = axis1;
    head->hoopUp = axis2;
    head->hookLengthA = endValue;
    head->hoopType = shapeType;
    for (size_t i = 0; i < levels.size(); ++i) {
        auto* hoop = dynamic_cast<RebarData_Hooping*>(bars[first + i].get());
        if (!hoop)
            continue;
        if (i > 0) {
            // The head's values without its lines, which the rebuild below makes anew.
            hoop->setRadius(head->radius);
            hoop->hoopWidth = head->hoopWidth;
            hoop->hoopHeight = head->hoopHeight;
            hoop->hoopNormal = head->hoopNormal;
            hoop->hoopUp = head->hoopUp;
            hoop->hookLengthA = head->hookLengthA;
            hoop->hookLengthB = head->hookLengthB;
            hoop->hoopType = head->hoopType;
            hoop->bendRadius = head->bendRadius;
        }
        O[u] = levels[i];
        // From a clean offset: setOffset ignores moves under 0.1 mm, and a reused hoop must end
        // where a new one would, whatever it held before.
        hoop->assignOffset(Vector3::ZERO);
        hoop->setOffset(Vector3(O[0], O[1], O[2]));
        hoop->rebuild();
        hoop->markOwnerDirty();
    }
}

std::vector<std::shared_ptr<RebarData>> preparedHoops(subwall_base& part, RebarBatch*& slot, size_t count)
{
    if (!usableBarCount(int64_t(count)))
        count = 0;
    RebarBatch* batch = part.prepareBars(slot, 4, int32_t(count), RebarKind::Hoop);
    std::vector<std::shared_ptr<RebarData>> bars = batch->copyRebarList(true);
    // The group may return more bars than asked for; the rest are cut off so that callers index
    // only their own hoops.
    bars.resize(std::min(bars.size(), count));
    return bars;
}

}  // namespace zel
