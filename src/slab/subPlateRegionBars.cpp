// The region bars: the straight bars a slab region lists as point pairs in its recognition record,
// laid in every panel they cross (clipped and fitted to the panel outline like a bottom bar).
#include <cmath>

#include "geometry/GroundPlaneRelations.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Vector3;

// Rebuilds a panel's region bars when steps.regionBarsDirty is set. The flag is cleared and the
// group emptied before the region and its record are checked, so a panel without them ends with no
// region bars and does not try again until the flag is set. Point pairs are carried from the
// region frame through world space into the panel frame, and the pairs that the outline test does
// not reject become bars for buildBarLine to finish.
void subPlate::layoutRegionBars()
{
    if (recordSteps.load(std::memory_order_relaxed))
        stepLog.emplace_back("layoutRegionBars");
    if (!steps.regionBarsDirty)
        return;
    steps.regionBarsDirty = 0;
    if (regionBars)
        regionBars->clear();

    const std::shared_ptr<Plate> plate = region();
    if (!plate || plate->getTypeFlag() != Plate::kTypeFlag)
        return;
    const SearchResult* record = plate->getSearchResult();
    if (!record || record->regionBarPoints.empty())
        return;
    const VORN::FastArray<Vector3> points = record->regionBarPoints;
    ensureBarGroup(regionBars);
    if (!regionBars)
        return;

    // Region frame -> world -> panel frame.
    Vector3 regionPosition, regionScale, panelPosition, panelScale;
    VORN::Quaternion regionOrientation, panelOrientation;
    plate->worldTransform(regionPosition, regionOrientation, regionScale);
    worldTransform(panelPosition, panelOrientation, panelScale);
    const VORN::Quaternion toPanel = panelOrientation.Inverse();
    const auto panelPoint = [&](const Vector3& p) {
        const Vector3 world = regionPosition + regionOrientation * (p * regionScale);
        Vector3 local = toPanel * (world - panelPosition);
        // A zero scale component leaves the coordinate undivided, which keeps infinities out of
        // the outline test below.
        local.x = panelScale.x != 0 ? local.x / panelScale.x : local.x;
        local.z = panelScale.z != 0 ? local.z / panelScale.z : local.z;
        local.y = 0;
        return local;
    };

    const MultiLine& outline = activeOutline();
    if (outline.lines.empty())
        return;
    VORN::FastArray<Vector3> polygon;
    for (const auto& v : outline.lines[0].vertices)
        polygon.push_back(v.position());

    const auto s = effectivePlateSetting();
    // Points are taken two at a time and an unpaired last one is ignored: five points give the
    // pairs 0-1 and 2-3.
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        const Vector3 S = panelPoint(points[i]), E = panelPoint(points[i + 1]);
        // A line with equal extents counts as along X.
        const bool alongZ = std::fabs(S.z - E.z) > std::fabs(S.x - E.x);
        if (classifySegmentInPolygonXZ(S, E, polygon) < 0)
            continue;
        const auto bar = regionBars->addRebar(RebarKind::Plain);
        // The offset holds the coordinate the bar is constant in and the shape holds the rest: S
        // (1, 0, 2) and E (1, 0, 5) run along Z, so O is (1, 0, 0) and the shape runs from (0, 0,
        // 2) to (0, 0, 5).
        const Vector3 O = alongZ ? Vector3(S.x, S.y, 0) : Vector3(0, S.y, S.z);
        bar->setOffset(O);
        bar->editShape().addPoint(S - O);
        bar->markOwnerDirty();
        bar->editShape().addPoint(E - O);
        bar->markOwnerDirty();
        bar->setRadius(s->customStiffenerRadius);
        bar->rebuildPending = true;
        bar->markOwnerDirty();
        barSideIndex = 0;
        buildBarLine(bar.get(), alongZ, false, s->customStiffenerAutoExtend, nullptr);
    }
}

}  // namespace zel
