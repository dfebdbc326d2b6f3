// The plan crossing test of bars: whether a bar meets any bar of a list seen from above.
#pragma once

#include <memory>
#include <vector>

namespace zel {

class RebarData;

// True when the bar's defining segment (offset + axisStart to offset + axisEnd, read as (x, z))
// touches or crosses that of some bar of the list; heights play no part and null entries are
// passed over. An empty list gives false.
bool barCrossesList(const RebarData& bar, const std::vector<std::shared_ptr<RebarData>>& list);

}  // namespace zel
