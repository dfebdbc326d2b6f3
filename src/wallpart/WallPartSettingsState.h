// What a settings edit of a wall part changes, as its undo keeps it: a part's bars follow from its
// hoop and own settings records, its size and its weight-reduction blocks (with the wall's other
// parts), so the record keeps those and the user's bar overrides (the extra end properties, which
// live only in the bars) instead of the part's whole record with every bar.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "rebar/RebarData.h"
#include "vorn/core/Vector3.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"

namespace zel {

// One bar of a group that carries an extra end property: its place among the group's saved bars.
struct WallPartBarEnds {
    uint32_t index = 0;
    std::shared_ptr<const RebarData::EndPointProperty> ends[2];
};

// A bar group as its record keeps it, less what the next rebuild lays again. Without overrides the
// rebuild lays the same bars whichever of the group's bars it reuses, so nothing more is kept;
// with them, the kinds of the bars it saves (removed bars and bars without lines, hoops aside, are
// not saved) in list order and the overrides among them, since the overrides go with the bars at
// their places. Null groups are left as they are, as a reload of the record does.
struct WallPartBarGroupState {
    bool present = false;
    bool overrides = false;
    std::vector<int32_t> kinds;
    std::vector<WallPartBarEnds> ends;
};

struct WallPartSettingsState {
    std::optional<subwall_flatHoopSetting> hoop;
    std::optional<subwall_flatSetting2> flat;
    std::optional<subwall_endpointSetting2> endpoint;
    VORN::Vector3 size = VORN::Vector3::ZERO;
    std::vector<WeightReduceBlockState> blocks;
    std::vector<WallPartBarGroupState> barGroups;  // the part's slot order
};

}  // namespace zel
