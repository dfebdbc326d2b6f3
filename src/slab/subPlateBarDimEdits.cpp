// Edits of the panel's bars typed into its live dimensions: re-spacing the bottom bars, moving a
// stiffener, a truss bar or a lifting bar, and trimming a truss end.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>

#include "foundation/LogBase.h"
#include "geometry/PlaneClassification.h"
#include "layout/DimItem.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/subPlate.h"

namespace zel {

std::vector<float> respaceBottomBarPositions(std::vector<float> p, size_t k, float t, float spacing)
{
    const size_t n = p.size();
    if (n < 2 || k >= n)
        return p;
    float lo = p.front() + 0.001f, hi = p.back() - 0.001f;
    enum class Fill { none, towardsEnd, towardsStart } fill = Fill::none;
    if (k == 0) {
        lo += t;
        for (size_t i = 0; i + 1 < n; ++i)
            p[i] += t;
        fill = Fill::towardsEnd;
    } else if (k == 1) {
        for (size_t i = 1; i + 1 < n; ++i)
            p[i] += t;
        fill = Fill::towardsEnd;
    } else if (k == n - 1) {
        hi += t;
        for (size_t i = 1; i <= k; ++i)
            p[i] += t;
        fill = Fill::towardsStart;
    } else if (k == n - 2) {
        for (size_t i = 1; i <= k; ++i)
            p[i] += t;
        fill = Fill::towardsStart;
    } else {
        p[k] += t;
        if (k < n / 2 && p[k + 1] - p[k] > spacing)
            p.insert(p.begin() + std::ptrdiff_t(k) + 1, p[k] + spacing);
        else if (k >= n / 2 && p[k] - p[k - 1] > spacing)
            p.insert(p.begin() + std::ptrdiff_t(k), p[k] - spacing);
    }
    // The end bars go back at their (possibly moved) places; bars that reached them go.
    std::erase_if(p, [&](float v) { return v <= lo || v >= hi; });
    std::sort(p.begin(), p.end());
    p.insert(p.begin(), lo - 0.001f);
    p.push_back(hi + 0.001f);
    if (spacing > 0) {
        if (fill == Fill::towardsEnd) {
            for (float c = p[p.size() - 2] + spacing; c < p.back() - 0.01f; c += spacing)
                p.insert(p.end() - 1, c);
        } else if (fill == Fill::towardsStart) {
            for (float c = p[1] - spacing; c > p.front() + 0.01f; c -= spacing)
                p.insert(p.begin() + 1, c);
        }
    }
    return p;
}

void subPlate::onBottomBarDimChanged(RebarBatch* group, int32_t index, float, const VORN::Vector3& shift)
{
    if (!group || (group != rxBars && group != rzBars) || index < 0 || size_t(index) >= group->copyRebarList(true).size())
        return;
    const bool xGroup = group == rxBars;
    RebarBatch* companionGroup = xGroup ? rxcBars : rzcBars;
    std::vector<std::shared_ptr<RebarData>> bars = group->copyRebarList(true);
    std::vector<std::shared_ptr<RebarData>> companions;
    if (companionGroup) {
        companions = companionGroup->copyRebarList(true);
        if (companions.size() != bars.size())
            companions.clear();
    }
    if (bars.size() < 2 || index < 0 || size_t(index) >= bars.size())
        return;
    UndoBase* undo = nullptr;
    recordBarGroupUndo(undo, group);
    std::vector<float> p;
    for (const auto& bar : bars)
        p.push_back(xGroup ? bar->offset.z : bar->offset.x);
    const float spacing = xGroup ? barGroupXSpacing() : barGroupZSpacing();
    p = respaceBottomBarPositions(std::move(p), size_t(index), xGroup ? shift.z : shift.x, spacing);

    // The lay direction follows the first bar's shape.
    bool alongZ = !xGroup;
    if (!bars.front()->shape.lines.empty() && bars.front()->shape.lines.front().vertices.size() >= 2) {
        const auto& line = bars.front()->shape.lines.front();
        const VORN::Vector3 a = line.vertices.front().position(), b = line.vertices.back().position();
        alongZ = std::fabs(b.z - a.z) > std::fabs(b.x - a.x);
    }
    const bool withCompanions = !companions.empty();
    while (bars.size() < p.size()) {
        bars.push_back(group->addRebar(1));
        if (withCompanions)
            companions.push_back(companionGroup->addRebar(1));
        steps.diametersDirty = 1;
    }
    for (size_t j = 0; j < bars.size(); ++j) {
        const std::shared_ptr<RebarData>& bar = bars[j];
        const std::shared_ptr<RebarData> partner = withCompanions ? companions[j] : nullptr;
        if (j >= p.size()) {
            bar->setRemoved(true, true);
            if (partner)
                partner->setRemoved(true, true);
            continue;
        }
        if (bar->removed)
            bar->setRemoved(false, true);
        if (partner && partner->removed)
            partner->setRemoved(false, true);
        VORN::Vector3 at = bar->offset;
        (xGroup ? at.z : at.x) = p[j];
        placeBarLine(bar, at, alongZ, true, partner);
    }
    markEditedForRegeneration();
}

void subPlate::markEditedForRegeneration()
{
    steps.dimensionsDirty = 1;
    steps.userEdited = 1;
    needsRefresh = 1;
    regenerateRequested = 1;
    queueObjectUpdate(*this);
}

namespace {

constexpr const char* kBarEditErrorColour = "FF000000";
constexpr const char* kLiftingBarOffPanelText = "输入数据错误，不能将吊筋移到板外...";

// The live truss bars: those along X first, then those along Z; nX counts the leading X ones.
struct LiveTrussList {
    std::vector<std::shared_ptr<walkingReinforcement>> all;
    size_t nX = 0;
};

LiveTrussList liveTrussesOf(const RebarBatch* group)
{
    LiveTrussList out;
    if (!group)
        return out;
    for (auto& truss : group->copyWalkingList())
        if (truss && !truss->removed)
            out.all.push_back(std::move(truss));
    while (out.nX < out.all.size() && !out.all[out.nX]->alongZ)
        ++out.nX;
    return out;
}

// Extent of line 0 of the outline in force along x (z with the flag); (0, 0) without vertices.
std::pair<float, float> outlineRangeOf(subPlate& panel, bool alongZ)
{
    std::lock_guard<VORN::LightweightMutex> guard(panel.lock);
    const MultiLine& outline = panel.activeOutline();
    if (outline.lines.empty() || outline.lines.front().vertices.empty())
        return {0.0f, 0.0f};
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (const auto& v : outline.lines.front().vertices) {
        lo = std::min(lo, alongZ ? v.z : v.x);
        hi = std::max(hi, alongZ ? v.z : v.x);
    }
    return {lo, hi};
}

// Whether the plan point lies inside line 0 of the outline in force (not on its edge).
bool insidePanelOutline(subPlate& panel, const VORN::Vector3& point)
{
    std::lock_guard<VORN::LightweightMutex> guard(panel.lock);
    const MultiLine& outline = panel.activeOutline();
    return !outline.lines.empty() && pointInSingleLine2D(point, outline.lines.front()) == 1;
}

bool isStiffenerGroupOf(const subPlate& panel, const RebarBatch* group)
{
    if (!group)
        return false;
    for (const RebarBatch* field : {panel.cxBars, panel.czBars, panel.edgeStiffenerBars, panel.regionBars})
        if (field == group)
            return true;
    return false;
}

}  // namespace

void subPlate::onStiffenerDimChanged(RebarBatch* group, int32_t index, float, const VORN::Vector3& shift,
                                     DimItem* item)
{
    if (!isStiffenerGroupOf(*this, group) || index < 0)
        return;
    const std::vector<std::shared_ptr<RebarData>> bars = group->copyRebarList(true);
    if (size_t(index) >= bars.size())
        return;
    const std::shared_ptr<RebarData>& bar = bars[size_t(index)];
    if (bar->shape.lines.empty() || bar->shape.lines.front().vertices.empty() ||
        bar->shape.lines.back().vertices.empty())
        return;
    const VORN::Vector3 first = bar->shape.lines.front().vertices.front().position();
    const VORN::Vector3 last = bar->shape.lines.back().vertices.back().position();
    const VORN::Vector3 q = first + bar->offset + shift + group->getPosition();
    const bool runsAlongX = std::fabs(first.x - last.x) > std::fabs(first.z - last.z);
    const auto [lo, hi] = outlineRangeOf(*this, runsAlongX);
    const float across = runsAlongX ? q.z : q.x;
    if (!(across > lo && across < hi)) {
        consolePrint("输入数据错误，不能将加强筋移到板外...", 2, kBarEditErrorColour);
        if (item)
            item->revertLength();
        return;
    }
    // The edited group itself is recorded, so that a moved edge or region stiffener undoes too.
    UndoBase* undo = nullptr;
    recordBarGroupUndo(undo, group);
    bar->setOffset(bar->offset + shift);
    steps.dimensionsDirty = 1;
    needsRefresh = 1;
    regenerateRequested = 1;
}

void subPlate::onZTrussDimChanged(RebarBatch*, int32_t index, float len, const VORN::Vector3& shift, DimItem*, bool)
{
    LiveTrussList list = liveTrussesOf(trusses);
    if (index < 0 || size_t(index) < list.nX || size_t(index) >= list.all.size())
        return;
    UndoBase* undo = nullptr;
    recordBarGroupUndo(undo, trusses);
    std::vector<float> x;
    for (size_t i = list.nX; i < list.all.size(); ++i)
        x.push_back(list.all[i]->getPosition().x);
    x[size_t(index) - list.nX] += shift.x;
    const auto [lo, hi] = outlineRangeOf(*this, false);
    for (size_t i = list.nX; i < list.all.size(); ++i) {
        const auto& truss = list.all[i];
        if (truss->removed)
            continue;
        const float at = x[i - list.nX];
        if (at < lo || at > hi) {
            truss->setRemoved(true);
            continue;
        }
        VORN::Vector3 point = truss->getPosition();
        point.x = at;
        placeTrussBar(truss, point);
        for (size_t j = 0; j < list.nX; ++j)
            list.all[j]->trimEnd(len, j == 0, VORN::Vector3::UNIT_X);
    }
    layoutTrussEndBars();
    steps.barHeightsDirty = 1;
    markEditedForRegeneration();
}

void subPlate::onXTrussDimChanged(RebarBatch*, int32_t index, float len, const VORN::Vector3& shift, DimItem*,
                                  bool boundAtHighEnd)
{
    LiveTrussList list = liveTrussesOf(trusses);
    if (index < 0 || size_t(index) >= list.nX)
        return;
    UndoBase* undo = nullptr;
    recordBarGroupUndo(undo, trusses);
    const size_t n = list.all.size(), k = size_t(index);
    std::vector<float> z;
    for (size_t i = 0; i < list.nX; ++i)
        z.push_back(list.all[i]->getPosition().z);
    // The dimension across the middle gap moves both of its trusses by half the change.
    if (boundAtHighEnd && n >= 2 && n % 2 == 0 && list.nX >= 2 && k + 1 == list.nX / 2) {
        z[k] -= len / 2;
        z[k + 1] += len / 2;
    } else {
        z[k] += shift.z;
    }
    const auto [lo, hi] = outlineRangeOf(*this, true);
    for (size_t i = 0; i < list.nX; ++i) {
        const auto& truss = list.all[i];
        if (truss->removed)
            continue;
        if (z[i] < lo || z[i] > hi) {
            consolePrint("无法将桁架钢筋修改至板外", 2, kBarEditErrorColour);
            break;
        }
        const VORN::Vector3 at = truss->getPosition();
        placeTrussBar(truss, VORN::Vector3(at.x, at.y, z[i]));
    }
    layoutTrussEndBars();
    markEditedForRegeneration();
}

void subPlate::onZTrussEndDimChanged(RebarBatch*, int32_t index, float len, const VORN::Vector3&, DimItem*,
                                     bool boundAtHighEnd)
{
    LiveTrussList list = liveTrussesOf(trusses);
    const size_t k = size_t(index & 0xFF);
    const bool farEnd = (index & 0x100) != 0;
    if (index < 0 || k >= list.all.size())
        return;
    UndoBase* undo = nullptr;
    recordBarGroupUndo(undo, trusses);
    if (!(boundAtHighEnd && list.nX >= 2 && list.nX % 2 == 0 && k + 1 == list.nX / 2))
        list.all[k]->trimEnd(len, !farEnd, VORN::Vector3::UNIT_X);
    steps.barHeightsDirty = 1;
    markEditedForRegeneration();
}

void subPlate::onXTrussEndDimChanged(RebarBatch*, int32_t index, float len, const VORN::Vector3&, DimItem*, bool)
{
    LiveTrussList list = liveTrussesOf(trusses);
    const size_t k = size_t(index & 0xFF);
    if (index < 0 || k >= list.all.size())
        return;
    UndoBase* undo = nullptr;
    recordBarGroupUndo(undo, trusses);
    list.all[k]->trimEnd(len, (index & 0x100) == 0, VORN::Vector3::UNIT_X);
    steps.barHeightsDirty = 1;
    markEditedForRegeneration();
}

void subPlate::onPointBarDimChanged(RebarBatch* group, int32_t index, float, const VORN::Vector3& shift,
                                    DimItem* item)
{
    if (!group || (group != liftingBars && group != liftPointBars) || index < 0)
        return;
    const std::vector<std::shared_ptr<RebarData>> bars = group->copyRebarList(true);
    if (size_t(index) >= bars.size())
        return;
    const std::shared_ptr<RebarData> bar = bars[size_t(index)];
    // The bar stays on the panel: where its shape starts, moved, must lie inside the outline.
    if (!bar->shape.lines.empty() && !bar->shape.lines.front().vertices.empty()) {
        const VORN::Vector3 q =
            bar->shape.lines.front().vertices.front().position() + bar->offset + shift + group->getPosition();
        if (!insidePanelOutline(*this, q)) {
            consolePrint(kLiftingBarOffPanelText, 2, kBarEditErrorColour);
            if (item)
                item->revertLength();
            return;
        }
    }
    std::shared_ptr<subPlate> self = std::dynamic_pointer_cast<subPlate>(shared_from_this());
    if (self) {
        UndoBase* undo = FillValueUndo2::create(
            [self] {
                self->steps.dimensionsDirty = 1;
                self->needsRefresh = 1;
            },
            false);
        undo->addChild(ModifyUndo2<VORN::Vector3>::create([bar] { return bar->offset; },
                                                          [bar](const VORN::Vector3& v) { bar->setOffset(v); },
                                                          VORN::Vector3::ZERO, nullptr, false));
        if (UndoStack* stack = UndoStack::getSingletonPtr())
            stack->push(undo);
        else
            delete undo;
    }
    bar->setOffset(bar->offset + shift);
    steps.dimensionsDirty = 1;
    needsRefresh = 1;
}

}  // namespace zel
