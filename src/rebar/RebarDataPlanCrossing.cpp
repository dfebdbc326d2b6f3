// The plan crossing test of bars: whether a bar meets any bar of a list when seen from above.
#include "rebar/BarCrossesList.h"

#include "geometry/PlaneClassification.h"
#include "rebar/RebarData.h"
#include "vorn/core/Vector2.h"

namespace zel {

namespace {

void planSegment(const RebarData& bar, VORN::Vector2& a, VORN::Vector2& b)
{
    a = VORN::Vector2(bar.offset.x + bar.axisStart.x, bar.offset.z + bar.axisStart.z);
    b = VORN::Vector2(bar.offset.x + bar.axisEnd.x, bar.offset.z + bar.axisEnd.z);
}

}  // namespace

bool barCrossesList(const RebarData& bar, const std::vector<std::shared_ptr<RebarData>>& list)
{
    VORN::Vector2 a, b;
    planSegment(bar, a, b);
    for (const auto& other : list) {
        if (!other)
            continue;
        VORN::Vector2 c, d;
        planSegment(*other, c, d);
        if (classifySegmentPair2D(a, b, c, d) != -1)
            return true;
    }
    return false;
}

// The member form of the same test, kept for its callers.
bool RebarData::crossesBarsInPlan(const std::vector<std::shared_ptr<RebarData>>& bars) const
{
    return barCrossesList(*this, bars);
}

}  // namespace zel
