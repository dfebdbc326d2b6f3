// The plan crossing test of bars: whether a bar meets any bar of a list when seen from above.
#include "rebar/BarCrossesList.h"

#include "geometry/PlaneClassification.h"
#include "rebar/RebarData.h"
#include "vorn/core/Vector2.h"

namespace zel {

namespace {

// The defining line of a bar in plan, moved by its offset: its axis points once set; while they
// are not, the first to the last vertex of its shape, or the stored axis points when it has no
// shape either.
void planSegment(const RebarData& bar, VORN::Vector2& a, VORN::Vector2& b)
{
    float x0 = bar.axisStart.x, z0 = bar.axisStart.z, x1 = bar.axisEnd.x, z1 = bar.axisEnd.z;
    if (!bar.axisSet) {
        const auto& lines = bar.shape.lines;
        if (!lines.empty() && !lines.front().vertices.empty() && !lines.back().vertices.empty()) {
            const auto& first = lines.front().vertices.front();
            const auto& last = lines.back().vertices.back();
            x0 = first.x, z0 = first.z, x1 = last.x, z1 = last.z;
        }
    }
    a = VORN::Vector2(bar.offset.x + x0, bar.offset.z + z0);
    b = VORN::Vector2(bar.offset.x + x1, bar.offset.z + z1);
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
