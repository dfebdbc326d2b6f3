// Numbers the slab settings records of a floor's slab regions so that equal settings share one
// number. Kept apart from the region classes: any record with an int32_t `settingsNumber` (-1 =
// unnumbered) and a comparison of values will do.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace zel {

// `records` are the regions' settings in region order (a record shared by several regions
// appears once per region). Each unnumbered record takes the number of the first numbered
// record, in ascending number, with the same values; failing that the smallest number from 1
// up that no record has yet, which later equal records then share. Returns the positions in
// `records` that were unnumbered on entry.
template <class Record, class SameValues>
std::vector<size_t> assignSettingsNumbers(const std::vector<Record*>& records, SameValues sameValues)
{
    std::map<int32_t, std::vector<Record*>> byNumber;
    std::vector<size_t> unnumbered;
    for (size_t i = 0; i < records.size(); ++i) {
        byNumber[records[i]->settingsNumber].push_back(records[i]);
        if (records[i]->settingsNumber == -1)
            unnumbered.push_back(i);
    }
    for (size_t i : unnumbered) {
        Record* record = records[i];
        if (record->settingsNumber != -1)
            continue;  // a record shared with an earlier region is numbered already
        for (const auto& [number, filed] : byNumber) {
            if (number != -1 && !filed.empty() && sameValues(*filed.front(), *record)) {
                record->settingsNumber = number;
                break;
            }
        }
        if (record->settingsNumber != -1)
            continue;
        int32_t next = 1;
        while (byNumber.count(next))
            ++next;
        record->settingsNumber = next;
        byNumber[next].push_back(record);
    }
    return unnumbered;
}

}  // namespace zel
