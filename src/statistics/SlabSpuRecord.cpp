/*
 * Turns one slab panel into the key and text values of an upload record, with a nested list entry
 * saying how many pieces are required and where. Volume, weight and thickness are measured on the
 * panel passed in, while length and width come from the numbering's record for the group's first
 * index. Grouping changes just the code text and the piece count, which then scales the total
 * volume.
 */
#include "statistics/SlabSpuRecord.h"

#include <algorithm>
#include <utility>

#include "catalogue/ComponentNumbering.h"
#include "floor/ObjectNames.h"
#include "slab/subPlate.h"
#include "statistics/SlabWorkbookRows.h"
#include "varkon/VarkonWorkbook.h"

namespace zel {

namespace {

constexpr const char* kSlabGroupName = "叠合板";
constexpr const char* kCodeSeparator = "、";

std::string recordName(const ComponentNumbering& numbering, uint32_t index, int64_t& number)
{
    // Stays -2 when the record has no member object, so such names sort ahead of those numbered
    // from 0 up.
    number = -2;
    if (BaseObject* object = numberingRecordObject(numbering, index)) {
        number = objectNumber(*object);
        return makeQualifiedName(*object, false);
    }
    if (index < numbering.records.size() && numbering.records[index].component)
        return numbering.records[index].component->qualifiedName();
    return {};
}

}  // namespace

std::string spuGroupCode(const ComponentNumbering& numbering, const std::vector<uint32_t>& group)
{
    std::vector<std::pair<int64_t, std::string>> names;
    names.reserve(group.size());
    for (uint32_t index : group) {
        int64_t number = -2;
        std::string name = recordName(numbering, index, number);
        names.emplace_back(number, std::move(name));
    }
    // Compares numbers alone, so equal numbers keep the group's order: (5,B), (3,A), (5,C) gives
    // A、B、C.
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string code;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i)
            code += kCodeSeparator;
        code += names[i].second;
    }
    return code;
}

JsonRecord& makeSlabSpuRecord(subPlate& panel, JsonRecord& out, const ComponentNumbering& numbering,
                              std::vector<uint32_t> group, int storey, std::string building, bool grouped,
                              const SpuHoleOptions& holes)
{
    out = JsonRecord{};
    // Feeds both the total volume and the required count, keeping them in agreement.
    const size_t count = grouped ? group.size() : 1;
    out.values["spuGroupName"] = kSlabGroupName;
    out.values["spuCode"] = grouped ? spuGroupCode(numbering, group) : makeQualifiedName(panel, false);

    const float volume = panel.getVolume(holes.includeHoles, holes.largeHolesOnly);
    const float weight = panel.getWeight(holes.includeHoles, holes.largeHolesOnly);
    out.values["volume"] = decimalText(double(volume), 3);
    // Kilograms to tonnes for a single panel: 1250 becomes 1.25.
    out.values["weight"] = decimalText(double(weight * 0.001f), 3);
    out.values["spuCol4"] = "";
    // Total over the pieces, from the unrounded volume: 3 panels of 0.5 give 1.5.
    out.values["spuCol5"] = decimalText(double(float(count) * volume), 3);
    out.values["spuCol6"] = "";

    std::string length, width;
    // Applies to ungrouped records too; an empty group, an index out of range or missing sizes
    // leave both texts empty.
    if (!group.empty() && group.front() < numbering.records.size())
        if (const auto sizes = numbering.spanAndWidth(numbering.records[group.front()])) {
            length = std::to_string((*sizes)[0]);
            width = std::to_string((*sizes)[1]);
        }
    out.values["length"] = length;
    out.values["width"] = width;
    // Metres to whole millimetres: 0.06 gives 60.
    out.values["height"] = decimalText(double(panel.thickness * 1000.0f), 0);

    JsonRecord required;
    required.values["building"] = std::move(building);
    required.values["count"] = std::to_string(count);
    required.values["startFloor"] = std::to_string(storey);
    required.values["endFloor"] = std::to_string(storey);
    out.setList("spuRequired", {required});
    return out;
}

}  // namespace zel
