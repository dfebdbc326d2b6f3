// Generation step 4 of a column: the lifting rings on its top face.
#include <cmath>
#include <numbers>

#include "catalogue/Column2D_Data.h"
#include "catalogue/RingRebarProperty.h"
#include "column/Column2.h"
#include "column/ColumnBarLayout.h"
#include "column/ColumnSetting2.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData_Ring.h"

namespace zel {

// Brings the number of ring bars in line with the computed positions, then moves the bars there.
// Positions in A take the ring as it is, those in B turn it a quarter about the vertical axis.
void Column2::placeLiftingRings()
{
    if (!ringsDirty) return;
    ringsDirty = 0;
    const auto detail = findDrawingSetting();
    // Without a drawing there is no plan size to work from, so the rings are removed.
    if (!detail || !layerColours) {
        ensureBarCount(ColumnBarSlot::LiftingRings, 0, RebarKind::Ring3);
        return;
    }
    generateVerticalBars();
    routeGroutPipes();
    const ColumnSetting2& s = *setting;
    const int32_t n = (s.columnType() != 1 && s.createRings()) ? s.ringCount() : 0;
    // With isCycle set, size_x serves for both directions: 0.6 gives 0.6 by 0.6.
    const float W = detail->size_x, D = detail->isCycle ? detail->size_x : detail->size_y;
    const auto [A, B] = liftingRingPositions(n, W, D, s.ringsMargin());
    // Two positions in A and two in B ask for four bars; place then hands them out in list order,
    // A first.
    ensureBarCount(ColumnBarSlot::LiftingRings, static_cast<int>(A.size() + B.size()), RebarKind::Ring3);
    const auto property = setting->normaliseRingType();
    const std::string name = property ? property->name : std::string();
    const auto rings = liftingRings ? liftingRings->copyRingRebarList() : std::vector<std::shared_ptr<RebarData>>{};
    const VORN::Quaternion turned(VORN::Radian(std::numbers::pi_v<float> / 2), VORN::Vector3::UNIT_Y);
    const float H = columnHeight();
    size_t next = 0;
    auto place = [&](const std::pair<float, float>& p, bool turn) {
        // The ring list is fetched separately and may be shorter than the positions; any left over
        // are skipped.
        if (next >= rings.size()) return;
        RebarData& bar = *rings[next++];
        // The height puts the ring on the top face.
        bar.setOffset(VORN::Vector3(p.first, H, p.second));
        if (auto* ring = dynamic_cast<RebarData_Ring*>(&bar)) {
            ring->setRingName(name);
            if (turn) {
                const VORN::Quaternion& q = ring->ringOrientation;
                const float eps = 1.1920929e-7f;
                // The orientation is written only if a component really differs, beyond float
                // rounding.
                if (std::fabs(q.w - turned.w) > eps || std::fabs(q.x - turned.x) > eps || std::fabs(q.y - turned.y) > eps
                    || std::fabs(q.z - turned.z) > eps)
                    ring->ringOrientation = turned;
            }
        }
        bar.rebuildPending = true;
        bar.markOwnerDirty();
    };
    for (const auto& p : A) place(p, false);
    for (const auto& p : B) place(p, true);
    if (liftingRings) liftingRings->markRenderDataDirty();
}

}  // namespace zel
