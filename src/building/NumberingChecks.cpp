/*
 * Finds gaps and repeated names in the numbering of one member kind, working on per-floor lists
 * that are passed in or drawn from a source. Bits of the settings word decide whether numbers are
 * compared floor by floor, as one run carried on from floor to floor, or by numbering area;
 * gapNeighbours does the comparing for each grouping. The name search ignores floor borders and
 * sorts the names of all given floors together. The overloads that take a source return an empty
 * result for an unchecked type flag before they ask the source for anything.
 */
#include "building/NumberingChecks.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace zel {

namespace {

bool isStairType(uint32_t typeFlag)
{
    return typeFlag == 0x100 || typeFlag == 0x400;
}

std::string prefixOf(const NumberingCheckFloor& floor)
{
    return floor.kindPrefix.empty() ? floor.secondKindPrefix : floor.kindPrefix;
}

// Numbers other than -1 and -2 filed by numbering area, each area reported on its own.
void reportByArea(const NumberingCheckFloor& floor, NumberGapReport& report)
{
    // Keyed by area index with every negative index folded into -1, so components outside an area
    // form one group under the floor's prefix.
    std::map<int, std::pair<std::string, std::vector<int64_t>>> areas;
    for (const NumberingCheckItem& item : floor.items) {
        if (item.number == -1 || item.number == -2)
            continue;
        auto& area = areas[item.areaIndex < 0 ? -1 : item.areaIndex];
        area.first = item.areaIndex < 0 ? prefixOf(floor) : item.areaCaption;
        area.second.push_back(item.number);
    }
    for (auto& [index, area] : areas) {
        std::vector<int64_t> gaps = gapNeighbours(area.second);
        if (!gaps.empty())
            report[floorText(floor) + "F/" + area.first] = std::move(gaps);
    }
}

}  // namespace

int64_t effectiveNumber(const std::string& name, int64_t serialNumber)
{
    if (name.empty())
        return serialNumber;
    // The digit test comes first because from_chars would accept a leading minus. "007" passes and
    // gives 7, while "12a" and "-3" give -2.
    if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -2;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    // A digit string beyond the int64_t range sets the error code, and "0" fails the value test;
    // both give -2.
    if (error != std::errc() || end != name.data() + name.size() || value <= 0)
        return -2;
    return value;
}

std::vector<int64_t> gapNeighbours(std::vector<int64_t>& numbers)
{
    std::vector<int64_t> result;
    // Lists of fewer than two numbers have no neighbours to compare and are left as they came.
    if (numbers.size() < 2)
        return result;
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (size_t i = 1; i < numbers.size(); ++i) {
        // Compared without forming a + 1, which could overflow at the top of the range.
        if (numbers[i] - 1 != numbers[i - 1]) {
            result.push_back(numbers[i - 1]);
            result.push_back(numbers[i]);
        }
    }
    // A number between two gaps is pushed twice: 1, 3, 5 collects 1, 3, 3, 5 and comes out as 1,
    // 3, 5.
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

std::string floorText(const NumberingCheckFloor& floor)
{
    std::string text = std::to_string(floor.startFloorNumber);
    // Widened to 64 bits before adding, so a high start number cannot overflow int32_t.
    if (floor.storeyCount > 1)
        text += "-" + std::to_string(static_cast<int64_t>(floor.startFloorNumber) + floor.storeyCount - 1);
    return text;
}

NumberGapReport findNumberGaps(const std::vector<NumberingCheckFloor>& floors, uint32_t settingsWord, uint32_t typeFlag)
{
    NumberGapReport report;
    // The scope is the byte in bits 16 to 23: 0x1060000 gives 6. The mask drops the flag bits
    // above it.
    const uint32_t scope = (settingsWord >> kNumberingScopeShift) & 0xFF;
    int64_t carried = 0;
    for (const NumberingCheckFloor& floor : floors) {
        // For stairs this bit overrides the scope, whatever its value.
        if ((settingsWord & kNumberingStairsPerArea) && isStairType(typeFlag)) {
            reportByArea(floor, report);
            continue;
        }
        if (scope == 5 || scope == 6) {
            std::vector<int64_t> numbers;
            // Scope 6 puts the highest number of the floors before at the head of the list, so a
            // jump between floors shows as well. With 1, 2, 3 below and 5, 6 here, the list 3, 5,
            // 6 reports 3 and 5. The first floor starts from 0, so numbering that begins at 2
            // reports 0 and 2.
            if (scope == 6)
                numbers.push_back(carried);
            for (const NumberingCheckItem& item : floor.items)
                if (item.number > 0)
                    numbers.push_back(item.number);
            // The maximum keeps the carried number from falling when a higher floor has lower
            // numbers or none.
            if (!numbers.empty())
                carried = std::max(carried, *std::max_element(numbers.begin(), numbers.end()));
            std::vector<int64_t> gaps = gapNeighbours(numbers);
            if (!gaps.empty())
                report[floorText(floor) + "F"] = std::move(gaps);
        } else if (scope == 4) {
            reportByArea(floor, report);
        }
    }
    return report;
}

std::vector<std::string> findDuplicateNames(const std::vector<NumberingCheckFloor>& floors, uint32_t settingsWord)
{
    std::vector<std::pair<std::string, uint64_t>> pairs;
    for (const NumberingCheckFloor& floor : floors)
        for (const NumberingCheckItem& item : floor.items)
            pairs.emplace_back(item.qualifiedName, static_cast<uint64_t>(item.groupNumber));
    // Ordered by name, then group, so bearers of a name stand together and members of one group
    // are adjacent within it. The walk below depends on both.
    std::sort(pairs.begin(), pairs.end());

    const bool sameGroupShares = (settingsWord & kNumberingSameGroupMayShareName) != 0;
    std::vector<std::string> duplicates;
    // Points into pairs, which must not be changed during the walk.
    const std::string* previous = nullptr;
    uint64_t remembered = static_cast<uint64_t>(-1);
    for (const auto& [name, group] : pairs) {
        if (previous && name == *previous) {
            // With groups 1, 1, 2 under one name, the second bearer is passed over and the third
            // is reported; without the settings bit both the second and the third are pushed.
            if (sameGroupShares && group == remembered)
                continue;
            duplicates.push_back(name);
            if (sameGroupShares)
                remembered = group;
        } else {
            previous = &name;
            remembered = group;
        }
    }
    std::sort(duplicates.begin(), duplicates.end());
    duplicates.erase(std::unique(duplicates.begin(), duplicates.end()), duplicates.end());
    return duplicates;
}

namespace {

bool isCheckedType(uint32_t typeFlag)
{
    switch (typeFlag) {
    case 0x100:
    case 0x400:
    case 0x200:
    case 0x2000:
    case 0x8000:
    case 0x80000:
    case 0x100000: return true;
    default: return false;
    }
}

}  // namespace

NumberGapReport findNumberGaps(NumberingCheckSource& source, uint32_t typeFlag)
{
    if (!isCheckedType(typeFlag))
        return {};
    return findNumberGaps(source.floors(typeFlag), source.numberingSettings(), typeFlag);
}

std::vector<std::string> findDuplicateNames(NumberingCheckSource& source, uint32_t typeFlag)
{
    if (!isCheckedType(typeFlag))
        return {};
    return findDuplicateNames(source.floors(typeFlag), source.numberingSettings());
}

NumberingReport checkNumbering(NumberingCheckSource& source, uint32_t typeFlag)
{
    if (!isCheckedType(typeFlag))
        return {};
    // Read once and handed to both checks, so the gaps and the duplicates describe the same lists.
    const std::vector<NumberingCheckFloor> floors = source.floors(typeFlag);
    const uint32_t settings = source.numberingSettings();
    return {findNumberGaps(floors, settings, typeFlag), findDuplicateNames(floors, settings)};
}

}  // namespace zel
