// One drawing record of a building export: a group of identical members drawn on one sheet.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zel {

class BaseObject;
class LayoutSet_Base;

struct baseExportDataSet {
    // Set only in the per-floor lists: the record's first member stands on another floor.
    uint8_t onOtherFloor = 0;
    // Floor index of the record's first member.
    int32_t floorIndex = 0;
    // The layout a slab-panel drawing task chose for the record's sheet.
    std::shared_ptr<LayoutSet_Base> layout;
    std::vector<std::shared_ptr<BaseObject>> members;
    // The index of the chosen layout in its list (the other member kinds).
    int32_t layoutIndex = 0;
    // The sheet number the preparation gave the record's members.
    int32_t sheetNumber = 0;
};

}  // namespace zel
