// The contents editor's numbering boxes without windows: the common boxes (row count, first
// drawing number, first serial number, prefix) and one row per floor of the current building,
// read from and written to the layout manager.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zel {

class LayoutManager;

namespace contentsnumbering {

// The texts of one floor row: the common row count (shown, not edited), the floor's first
// drawing number, first serial number and drawing-number prefix, and its caption "第n层".
struct FloorRow {
    std::string rowCount;
    std::string firstNumber;
    std::string firstSerial;
    std::string prefix;
    std::string caption;
};

// The rows for a building of `floorCount` floors. The manager's per-floor lists grow to the
// floor count (new entries 1, 1, "B-10-", 21) and never shrink, so the values of floors that
// went away come back with them. Fewer than 1 floor: no rows, the lists untouched.
std::vector<FloorRow> floorRows(LayoutManager& manager, int32_t floorCount);

// The number a box's text stands for, as a C conversion reads it: the leading decimal digits,
// 0 when there are none (saturating at the largest int32_t).
int32_t leadingNumber(const std::string& text);

enum class Box { RowCount, FirstNumber, FirstSerial, Prefix };
// A common box changed. The row count takes only a whole number of at least 1 and answers false
// otherwise (the box then shows the stored count again); the others always take the text.
bool setCommon(LayoutManager& manager, Box box, const std::string& text);
// A box of floor row `row` changed: the floor's first number, first serial or prefix, written
// only when the manager's lists hold that floor. The row count box of a floor row is not edited.
bool setFloor(LayoutManager& manager, size_t row, Box box, const std::string& text);

}  // namespace contentsnumbering
}  // namespace zel
