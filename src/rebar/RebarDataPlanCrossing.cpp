// The plan crossing test of bars: whether a bar meets any bar of a list when seen from above.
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

bool RebarData::crossesBarsInPlan(const std::vector<std::shared_ptr<RebarData>>& bars) const
{
    VORN::Vector2 a, b;
    planSegment(*this, a, b);
    for (const auto& other : bars) {
        if (!other)
            continue;
        VORN::Vector2 c, d;
        planSegment(*other, c, d);
        if (classifySegmentPair2D(a, b, c, d) != -1)
            return true;
    }
    return false;
}

namespace {

// The defining line of a bar in plan: its axis points once set, else its first and last vertex.
bool definingLine(const RebarData& bar, VORN::Vector2& a, VORN::Vector2& b)
{
    if (bar.axisSet) {
        planSegment(bar, a, b);
        return true;
    }
    const auto& lines = bar.shape.lines;
    if (lines.empty() || lines.front().vertices.empty() || lines.back().vertices.empty())
        return false;
    const auto& first = lines.front().vertices.front();
    const auto& last = lines.back().vertices.back();
    a = VORN::Vector2(bar.offset.x + first.x, bar.offset.z + first.z);
    b = VORN::Vector2(bar.offset.x + last.x, bar.offset.z + last.z);
    return true;
}

}  // namespace

bool barCrossesList(const RebarData& bar, const std::vector<std::shared_ptr<RebarData>>& list)
{
    VORN::Vector2 a, b;
    if (!definingLine(bar, a, b))
        return false;
    for (const auto& other : list) {
        VORN::Vector2 c, d;
        if (!other || !definingLine(*other, c, d))
            continue;
        if (classifySegmentPair2D(a, b, c, d) != -1)
            return true;
    }
    return false;
}

}  // namespace zel
