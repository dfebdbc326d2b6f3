// Rows of the panel bar schedule: the bars of all slab panels of a set of floors, one row per
// distinct bar line with the number of identical lines met. Statistics tables and bill-of-
// materials writers read them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "rebar/BarTexts.h"

namespace zel {

class FloorLayer;
class RebarData;
class subPlate;

struct BarScheduleRow {
    RebarData* bar = nullptr;  // the first bar met with this line
    int32_t lineIndex = 0;
    int32_t gradeIndex = 0;
    int32_t count = 1;
    int32_t secondSettingValue = 0;
    bool flag = false;
};

// Adds bar lines to the rows. Lines are the same row when their exact identities (radius,
// grade, segment lengths in one direction or the other, flag) are equal; the 32-bit keys kept
// beside the rows are only labels of the rows.
class BarScheduleCollector {
public:
    using KeyFunction = std::function<uint32_t(const RebarData& bar, int32_t gradeIndex, int32_t lineIndex, bool flag)>;

    // The key function labels new rows (lineIdentityHash unless given).
    explicit BarScheduleCollector(std::vector<BarScheduleRow>& rows, KeyFunction key = {})
        : rows_(rows), key_(std::move(key))
    {
    }

    void addBar(RebarData& bar, const subPlate& panel, bool flag);
    // Keys parallel to the rows (row k has key k).
    const std::vector<uint32_t>& keys() const { return keys_; }

private:
    std::vector<BarScheduleRow>& rows_;
    KeyFunction key_;
    std::vector<uint32_t> keys_;
    std::unordered_map<BarLineIdentity, size_t, BarLineIdentityHash> rowOf_;
};

// Appends the rows of the bars of every panel of the slab regions with the detail flag set, on
// the floors in list order; groups by statistics kinds 1, 2, 8, 3, 5 (flag off), the lifting-ring
// reinforcement group when the panel's settings ask for it and the group after it (flag on), then
// kind 7 (flag off). The row list is reserved for 1000 rows and shrunk to its size at the end.
void collectPanelBarRows(std::vector<BarScheduleRow>& rows, const std::vector<FloorLayer*>& floors);

// The pass that compares each line with every row made so far (the reference for tests and
// benchmarks of the collector).
void collectBarRowsQuadratic(std::vector<BarScheduleRow>& rows,
                             const std::vector<std::pair<RebarData*, const subPlate*>>& bars, bool flag);

}  // namespace zel
