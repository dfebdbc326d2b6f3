/*
 * Gathers the wall's embedded parts into counted groups and turns them into the texts and rows of
 * a parts list. Two collectors walk the wall, one over the bar groups that hold sleeves and one
 * over the built-in items, and small helpers word a group's size, count or remark.
 * collectEmbeddedPartList joins both sources into rows whose order is fixed by its sequence of
 * steps. Lengths arrive in metres and are printed in whole millimetres through roundedText.
 * Nothing is cached here, so each call reflects the wall's present state.
 */
#include "drawing/wall/WallEmbeddedParts.h"

#include <algorithm>
#include <cmath>

#include "beam/BeamListTables.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WallBuildInProperty.h"
#include "drawing/EmbeddedPartEntry.h"
#include "geometry/MultiLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

const std::array<const char*, 8> WallBuildInTypeNames = {
    "线盒", "埋件", "圆孔", "方孔", "上半压线槽", "下半压线槽", "通高压线槽", "承重拉结件（空腔墙用）"};

std::string roundedText(double value)
{
    // The result of llround is unspecified outside the range of long long, so NaN, infinities and
    // huge values leave before it. The bound also stays under 2^53, where a double still holds
    // every whole number exactly. Within it 2.5 gives "3" and -2.5 gives "-3".
    if (!std::isfinite(value) || std::fabs(value) > 9.0e15)
        return {};
    return std::to_string(std::llround(value));
}

std::string anchorPlateSpecText(const AnchorPlate& plate)
{
    // The dimension is a radius in metres, so 0.02 becomes 2 * 0.02 * 1000 = 40 mm.
    const double outer = 2.0 * double(AnchorPlate::dimension12For(plate.barRadius, plate.type, plate.name)) * 1000.0;
    return "外径:" + roundedText(outer) + "mm,总高度" + roundedText(double(plate.getSize()) * 1000.0) + "mm";
}

WallSleeveInventory collectWallSleeves(const Wall_prefab3D& wall)
{
    WallSleeveInventory out;
    std::vector<RebarBatch*> groups;
    // Missing groups enter this list as null and are dropped in the loop below. Flat parts come
    // before edge members, which fixes the order of the plates inside each size.
    for (subwall_base* part : wall.subWallsOfKind(subwall_base::kFlat))
        groups.push_back(barGroupInSlot(*part, 2));
    for (subwall_base* part : wall.subWallsOfKind(subwall_base::kEndpoint)) {
        groups.push_back(barGroupInSlot(*part, 5));
        groups.push_back(barGroupInSlot(*part, 6));
    }
    for (RebarBatch* group : groups) {
        if (!group)
            continue;
        for (std::shared_ptr<AnchorPlate>& plate : group->collectAnchorPlates()) {
            const double size = double(AnchorPlate::dimension12For(plate->barRadius, plate->type, plate->name)) * 1000.0;
            // A NaN or infinite size has no usable key, so that plate is left out of the inventory
            // altogether.
            if (!std::isfinite(size))
                continue;
            // Sizes that round to the same millimetre share a key: 21.4 and 20.6 both land under
            // 21.
            const int64_t key = std::llround(size);
            switch (plate->type) {
            case 1: out.full[key].push_back(std::move(plate)); break;
            case 2: out.half[key].push_back(std::move(plate)); break;
            case 4: out.blind[key].push_back(std::move(plate)); break;
            default: {
                // The key reads the plate's type and name, and otherBySize takes its own
                // reference, before the last push moves the pointer away. Moving first would leave
                // a null plate in the second map.
                auto mapKey = std::make_tuple(key, plate->type, plate->name);
                out.otherBySize[key].push_back(plate);
                out.other[mapKey].push_back(std::move(plate));
            }
            }
        }
    }
    return out;
}

WallBuiltInInventory collectWallBuiltIns(const Wall_prefab3D& wall)
{
    WallBuiltInInventory out;
    for (const auto& item : wall.buildIns) {
        if (!item || item->removed)
            continue;
        std::shared_ptr<WallBuildInProperty> record = getWallBuildInProperty(item->name);
        // The type indexes an array of eight lists, so a value outside 0 to 7 must not get past
        // this test.
        if (!record || record->type < 0 || record->type > 7)
            continue;
        auto& list = out[size_t(record->type)];
        // Items are grouped by the identity of the record, not by equal names or sizes. If the
        // lookups give records A, B, A, the list becomes A with 2 and B with 1, in the order first
        // met.
        auto it = std::find_if(list.begin(), list.end(), [&](const WallBuiltInGroup& g) { return g.record == record; });
        if (it == list.end())
            list.push_back({record, 1});
        else
            ++it->count;
    }
    return out;
}

std::string builtInSizeText(const Wall_prefab3D& wall, const WallBuildInProperty& record)
{
    const Wall_prefab3D::ItemBox box = wall.catalogueItemBox(record);
    const std::string x = roundedText(double(box.max.x - box.min.x) * 1000.0);
    const std::string y = roundedText(double(box.max.y - box.min.y) * 1000.0);
    const std::string z = roundedText(double(box.max.z - box.min.z) * 1000.0);
    std::string text;
    switch (record.type) {
    case 1: text = "D" + x + "*" + z; break;
    case 2: text = "D" + x; break;
    case 3: text = x + "*" + y; break;
    // The three groove types share one wording. A size_z of exactly zero selects the half-round
    // section, any other value the rectangular one with its edge slope in millimetres.
    case 4:
    case 5:
    case 6:
        text = x + "*" + y + "*" + z + "(宽*高*深), ";
        text += record.size_z == 0.0f ? std::string("半圆截面")
                                      : "矩形截面，边坡" + roundedText(double(record.size_Edge_x) * 1000.0);
        break;
    // The row count in the text depends on the wall rather than the record: 3 with an outer leaf,
    // otherwise 2.
    case 7: text = x + "*" + y + "，" + (wall.outerLeafPart ? "3" : "2") + "列钢筋"; break;
    default: text = x + "*" + y + "*" + z; break;
    }
    if (!record.comment.empty())
        text += "，" + record.comment;
    return text;
}

int32_t batchBarCount(const RebarBatch* group) { return group ? int32_t(group->copyRebarList(true).size()) : 0; }

std::string liftingPartRemark(const Wall_prefab3D& wall)
{
    std::string text = wall.mainSetting && wall.mainSetting->wallPrefabType == 1
                           ? "Φ12，总高680，焊接在纵筋上，单面焊>10d，双面焊>5d\n最终尺寸及规格需经验算后确定（总重："
                           : "尺寸及规格需经验算后确定（总重：";
    // The cast is there because getWeight is called on a non-const wall. A weight of 12345 prints
    // as 12.345 T, and a non-finite one leaves the number blank while the rest of the remark
    // stays.
    const float weight = const_cast<Wall_prefab3D&>(wall).getWeight() * 0.001f;
    return text + (std::isfinite(weight) ? formatDecimals(weight, 3) : std::string()) + "T)";
}

int32_t liftingPartCount(const Wall_prefab3D& wall)
{
    return wall.mainSetting && wall.mainSetting->createHoisting ? batchBarCount(wall.barGroupA) : 0;
}

std::string linkBoltRemark(const RebarBatch* group)
{
    if (!group)
        return {};
    std::shared_ptr<RebarData> bolt;
    // Hoops and bars without shape lines are passed over, since the length below is read from the
    // first line of the shape. Of several bolts only the first one found is described.
    for (auto& bar : group->copyRebarList(false))
        if (bar->kindFlag != RebarKind::Hoop && !bar->shape.lines.empty()) {
            bolt = std::move(bar);
            break;
        }
    if (!bolt)
        return {};
    SingleLine first = bolt->shape.lines.front();  // getLength caches on the line
    // A radius of 0.008 and a first line of 0.2 give "M16, L=200".
    return "M" + roundedText(double(bolt->radius) * 2000.0) + ", L=" + roundedText(double(first.getLength()) * 1000.0);
}

bool anyThroughHoleSwitch(const Wall_prefab3D& wall)
{
    const subwall_mainSetting* m = wall.mainSetting.get();
    return m && (m->createPierce_left || m->createPierce_right || m->createPierce_top || m->createPierce_bottom);
}

// ---- The building file's list ----------------------------------------------------------------

namespace {

void appendBatchPartEntry(std::vector<EmbeddedPartEntry>& list, const RebarBatch* group, const std::string& name,
                          const std::string& remark, int32_t code)
{
    // A group that is null or holds no bars adds no row.
    const int32_t count = batchBarCount(group);
    if (count > 0)
        list.push_back({code, name, count, remark});
}

}  // namespace

std::vector<EmbeddedPartEntry> Wall_prefab3D::collectEmbeddedPartList() const
{
    std::vector<EmbeddedPartEntry> list;
    const subwall_mainSetting* m = mainSetting.get();
    // This row is added even when its count is 0, unlike the batch rows after it, which need at
    // least one bar.
    list.push_back({100, "吊装埋件", liftingPartCount(*this), liftingPartRemark(*this)});
    if (anyThroughHoleSwitch(*this) && barGroupPE)
        appendBatchPartEntry(list, barGroupPE, "对穿孔", "", 101);
    if (m && m->createBracePart && barGroupB)
        appendBatchPartEntry(list, barGroupB, "脱模支撑埋件", "尺寸及规格需经验算后确定", 102);
    // No setting switches this row. It depends on linkBoltRemark finding a bolt, whose text then
    // becomes the remark.
    if (const std::string bolt = linkBoltRemark(barGroupD); !bolt.empty())
        appendBatchPartEntry(list, barGroupD, "接驳螺栓", bolt, 103);
    if (m && m->createConPart && barGroupC)
        appendBatchPartEntry(list, barGroupC, "洞口处临时加固埋件", "尺寸及规格需经验算后确定", 104);

    const WallSleeveInventory sleeves = collectWallSleeves(*this);
    const auto barDiameter = [](const AnchorPlate& plate) { return roundedText(double(plate.barRadius) * 2000.0); };
    // front() is valid in these loops because a key comes into being only when a plate is pushed
    // under it. The name takes its diameter from the first plate of the group.
    for (const auto& [key, plates] : sleeves.full)
        list.push_back({105, "全灌浆套筒 内径" + barDiameter(*plates.front()), int32_t(plates.size()),
                        "钢筋直径" + std::to_string(2 * key)});
    for (const auto& [key, plates] : sleeves.half)
        list.push_back({106, "半灌浆套筒 内径" + barDiameter(*plates.front()), int32_t(plates.size()),
                        "钢筋直径" + std::to_string(2 * key)});
    for (const auto& [key, plates] : sleeves.blind)
        list.push_back({107, "螺纹盲孔 内径" + barDiameter(*plates.front()), int32_t(plates.size()),
                        "直径" + std::to_string(2 * key)});
    // Code 107 is shared with the blind holes above. The rows run by size, then type, then name,
    // as the tuple key sorts them.
    for (const auto& [key, plates] : sleeves.other)
        list.push_back({107, plates.front()->name, int32_t(plates.size()),
                        "钢筋直径" + std::to_string(2 * std::get<0>(key))});

    const WallBuiltInInventory builtIns = collectWallBuiltIns(*this);
    // The row code carries the catalogue type, so type 3 is listed as 203. Within a type the rows
    // keep the order in which the records were first met.
    for (int32_t type = 0; type < 8; ++type)
        for (const WallBuiltInGroup& group : builtIns[size_t(type)])
            list.push_back({200 + type, group.record->name, group.count, builtInSizeText(*this, *group.record)});
    return list;
}

}  // namespace zel
