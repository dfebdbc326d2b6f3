/*
 * Writes parts rows as four text cells (name, description, count, remark) and then steps to the
 * next row. Row index, cursor and height list are references to the caller's variables, so rows of
 * different kinds follow each other in one table. The cells must be written before nextRow,
 * because each takes its row from the shared index.
 */
#include "drawing/slab/PartsTableRowWriter.h"

#include <string>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/RingRebarProperty.h"
#include "catalogue/WaterStopProperty2.h"
#include "drawing/slab/SlabSheetTables.h"
#include "foundation/DxfTable.h"
#include "rebar/RebarBatch.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

PartsTableRowWriter::PartsTableRowWriter(const subPlate& panel, DXF_IO& document, VORN::Vector3& cursor,
                                         DxfTable& table, int& row, std::vector<float>& heights)
    : panel_(panel), document_(document), cursor_(cursor), table_(table), row_(row), heights_(heights)
{
}

void PartsTableRowWriter::cell(const std::string& text, int column)
{
    DxfTable::makeCell(table_.cells, DxfCell(text, column, row_, 1, 1, 5, 0.0f, 20.0f));
}

void PartsTableRowWriter::nextRow()
{
    // Height list, row index and cursor move together, so there is one height per row; 125 in the
    // list equals 0.125 on the cursor.
    heights_.push_back(125);
    ++row_;
    cursor_.y -= 0.125f;
}

void PartsTableRowWriter::writeCableBoxRow(const std::vector<std::shared_ptr<CableBoxProperty2>>& group)
{
    // An empty group, or one whose first record is null, adds no row and leaves the table position
    // unchanged.
    if (group.empty() || !group.front())
        return;
    // The first record speaks for the whole group; the others only add to the count.
    const CableBoxProperty2& r = *group.front();
    std::string remark = std::to_string(r.length) + "X" + std::to_string(r.width) + "，高度" +
                         std::to_string(r.height) + "，接Φ" + std::to_string(r.locknutCount) + "X" +
                         std::to_string(r.locknutDiameter);
    // The second locknut pair appears only when its count is not zero: 4 and 20, then 2 and 25,
    // read "接Φ4X20 2X25锁母".
    if (r.locknutCount2 != 0)
        remark += " " + std::to_string(r.locknutCount2) + "X" + std::to_string(r.locknutDiameter2);
    remark += "锁母";
    cell(r.name, 0);
    cell(r.materialQuality + "线盒", 1);
    cell(std::to_string(group.size()), 2);
    cell(remark, 3);
    nextRow();
}

void PartsTableRowWriter::writeWaterStopRow(const std::vector<std::shared_ptr<WaterStopProperty2>>& group)
{
    if (group.empty() || !group.front())
        return;
    const WaterStopProperty2& r = *group.front();
    cell(r.name, 0);
    cell(r.materialQuality + "止水节", 1);
    cell(std::to_string(group.size()), 2);
    cell("直径" + std::to_string(r.diameter) + "，高度" + std::to_string(r.height), 3);
    nextRow();
}

void PartsTableRowWriter::writeLiftingRingRow()
{
    const auto settings = panel_.effectivePlateSetting();
    size_t count = 0;
    // Bars of both groups are added up and a missing group counts as none, so the row is written
    // even with a count of 0.
    for (const RebarBatch* group : {panel_.liftingBars, panel_.liftPointBars})
        if (group)
            count += group->copyRebarList(false).size();
    const std::shared_ptr<RingRebarProperty> record = settings->findHandRingProperty();
    cell(settings->handRingTypeName, 0);
    cell("", 1);
    cell(std::to_string(count), 2);
    // Without a catalogue record the remark stays empty, but the row keeps its four cells.
    cell(record ? liftingRingRemark(*record) : std::string(), 3);
    nextRow();
}

}  // namespace zel
