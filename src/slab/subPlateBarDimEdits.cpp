// Edits of the panel's bars typed into its live dimensions: re-spacing the bottom bars.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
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
    UndoBase* undo = nullptr;
    recordBarGroupUndo(undo, group);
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

}  // namespace zel
