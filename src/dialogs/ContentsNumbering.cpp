/*
 * Turns the layout manager's numbering fields into table text and typed text back into those
 * fields. floorRows calls ensureRows and then reads the per-floor lists; setFloor writes into the
 * same lists but does not lengthen them, so a row must exist before it can be edited. setCommon
 * writes the values that are not kept per floor.
 */
#include "dialogs/ContentsNumbering.h"

#include <cctype>
#include <limits>

#include "dialogs/LayoutSheetRules.h"
#include "layout/LayoutManager.h"

namespace zel::contentsnumbering {

namespace {

template <class T>
T entryOr(const std::vector<T>& list, size_t i, T fallback)
{
    return i < list.size() ? list[i] : fallback;
}

}  // namespace

std::vector<FloorRow> floorRows(LayoutManager& manager, int32_t floorCount)
{
    if (floorCount < 1)
        return {};
    manager.ensureRows(floorCount);
    std::vector<FloorRow> rows;
    for (int32_t i = 0; i < floorCount; ++i) {
        const size_t at = static_cast<size_t>(i);
        // The row count is one value repeated on every row. A list too short for this floor shows
        // 1 for a number and nothing for the prefix.
        rows.push_back({std::to_string(manager.contentsRowCount),
                        std::to_string(entryOr(manager.floorFirstNumbers, at, 1)),
                        std::to_string(entryOr(manager.floorFirstCatalogueNumbers, at, 1)),
                        entryOr(manager.floorPrefixes, at, std::string()), "第" + std::to_string(i + 1) + "层"});
    }
    return rows;
}

// Reads digits up to the first other character: "12A" gives 12, while "A12", "-5" and empty text
// give 0.
int32_t leadingNumber(const std::string& text)
{
    int64_t value = 0;
    for (char c : text) {
        // The cast is needed because isdigit is undefined for negative values other than EOF,
        // which bytes of non-ASCII text can have as plain char.
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        value = value * 10 + (c - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is;
        // larger numbers end at 2147483647.
        if (value > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

bool setCommon(LayoutManager& manager, Box box, const std::string& text)
{
    switch (box) {
    case Box::RowCount: {
        const auto count = layoutsheet::contentsRowCountFromText(text);
        if (!count)
            return false;
        manager.contentsRowCount = *count;
        return true;
    }
    case Box::FirstNumber:
        manager.firstDrawingNumber = leadingNumber(text);
        return true;
    case Box::FirstSerial:
        manager.firstCatalogueNumber = leadingNumber(text);
        return true;
    case Box::Prefix:
        manager.numberPrefix = text;
        return true;
    }
    return false;
}

bool setFloor(LayoutManager& manager, size_t row, Box box, const std::string& text)
{
    switch (box) {
    case Box::FirstNumber:
        if (row >= manager.floorFirstNumbers.size())
            return false;
        manager.floorFirstNumbers[row] = leadingNumber(text);
        return true;
    case Box::FirstSerial:
        if (row >= manager.floorFirstCatalogueNumbers.size())
            return false;
        manager.floorFirstCatalogueNumbers[row] = leadingNumber(text);
        return true;
    case Box::Prefix:
        if (row >= manager.floorPrefixes.size())
            return false;
        manager.floorPrefixes[row] = text;
        return true;
    case Box::RowCount:
        break;
    }
    return false;
}

}  // namespace zel::contentsnumbering
