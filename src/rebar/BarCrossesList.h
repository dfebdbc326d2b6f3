// The plan crossing test of bars: whether a bar meets any bar of a list seen from above.
#pragma once

#include <memory>
#include <vector>

namespace zel {

class RebarData;

// True when the bar's defining segment, moved by its offset and read as (x, z), touches or crosses
// that of some bar of the list; heights play no part and null entries are passed over. An empty
// list gives false. The defining segment runs from axisStart to axisEnd once the axis is set;
// before that, from the first to the last vertex of the bar's shape (the stored axis points when
// the bar has no shape either).
bool barCrossesList(const RebarData& bar, const std::vector<std::shared_ptr<RebarData>>& list);

}  // namespace zel
