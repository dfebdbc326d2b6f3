/*
 * Builds the two tables of a wall sheet as DxfTable values and writes each into a block of its
 * own. Both builders keep one layout: the title in row 0, the headings in row 1 and data from row
 * 2, with one height added per row and one width per column. The embedded-part rows pass through
 * EmbeddedPartRowWriter, which carries the next row index from call to call. Legend inserts are
 * created while that table is being built, so its block has to be open before the builder runs.
 * The parameter table comes first because its final height decides where the other one starts.
 */
#include "drawing/wall/WallSheetTables.h"

#include <algorithm>
#include <cmath>

#include "beam/BeamListTables.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WallBuildInProperty.h"
#include "drawing/MemberFloorOrder.h"
#include "drawing/column/ColumnSheetTables.h"
#include "drawing/wall/WallEmbeddedParts.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/FloorLayer.h"
#include "floor/NameLabels.h"
#include "foundation/DxfTable.h"
#include "foundation/RebarGrades.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

// Column comes before row: (names, 0, 2) fills the first column of the third row. The span covers
// columns only, so each cell is one row high.
void addWallCell(DxfTable& table, const std::string& text, int column, int row, int columnSpan = 1)
{
    DxfTable::makeCell(table.cells, DxfCell(text, column, row, columnSpan, 1, 5, 0.0f, 20.0f));
}

const VORN::Vector3 kLegendNormal(0, 0, 1);

}  // namespace

// ---- Table A --------------------------------------------------------------------------------

DxfTable buildWallParameterTable(const Wall_prefab3D& wall, int* missingFloors)
{
    // Narrow enough for the enlarged table to stay in its area; headings take two lines.
    static const float widths[7] = {680, 340, 340, 340, 340, 340, 340};
    static const char* const headings[7] = {"墙编号", "长(mm)", "厚(mm)", "高(mm)", "砼体积\n(m3)", "砼强度",
                                            "总重量(t)"};
    DxfTable table;
    std::vector<BaseObject*> members = wall.groupedObjects;
    // A wall without grouped members stands for itself, so the name cell and the count rows have
    // at least one member to work on. The cast is needed because the list holds non-const
    // pointers.
    if (members.empty())
        members.push_back(const_cast<Wall_prefab3D*>(&wall));
    addWallCell(table, "总体参数表", 0, 0, 7);
    table.addRowHeight(216.0f);
    for (int k = 0; k < 7; ++k) {
        addWallCell(table, headings[k], k, 1);
        table.addColumnWidth(widths[k]);
    }
    table.addRowHeight(216.0f);

    // Names wrap at 600 inside a column 680 wide, which leaves 80 for margins. The line count has
    // to be known before the height of row 2 can be added.
    auto [names, lines] = wrapTextToWidth(collectQualifiedNames(members, 0, int(members.size())), 600.0f, 60.0f, 0.75f);
    table.addRowHeight(columnNameRowHeight(lines));
    addWallCell(table, names, 0, 2);
    const VORN::Vector3 precast = wall.precastSize();
    // The size is in metres and the columns want millimetres, in the order x, z, y: a z of 0.2
    // prints as 200 under the thickness heading.
    addWallCell(table, roundedText(double(precast.x) * 1000.0), 1, 2);
    addWallCell(table, roundedText(double(precast.z) * 1000.0), 2, 2);
    addWallCell(table, roundedText(double(precast.y) * 1000.0), 3, 2);
    Wall_prefab3D& self = const_cast<Wall_prefab3D&>(wall);  // the volume and weight queries only read
    // The factor 0.001 turns the weight into the tonnes of the heading, so 2500 prints as 2.500. A
    // volume or weight that is not finite leaves its cell blank instead of printing "nan" or
    // "inf".
    const float volume = self.getVolume(), weight = self.getWeight() * 0.001f;
    addWallCell(table, std::isfinite(volume) ? formatDecimals(volume, 4) : std::string(), 4, 2);
    addWallCell(table, concreteGradeName(wall.mainSetting ? wall.mainSetting->concrete_Intensity : -1), 5, 2);
    addWallCell(table, std::isfinite(weight) ? formatDecimals(weight, 3) : std::string(), 6, 2);

    // The callback names a run of members from first up to, but not including, end, the same
    // convention as the call with 0 and size() above.
    const int missing = addMemberCountRows(table, members, "墙编号", 600.0f, [&](int first, int end) {
        return collectQualifiedNames(members, first, end);
    });
    // Added to, not assigned, so the caller must start the counter at a known value and may sum
    // several tables in it.
    if (missingFloors)
        *missingFloors += missing;
    return table;
}

// ---- Table B --------------------------------------------------------------------------------

void EmbeddedPartRowWriter::addRow(const std::string& name, const std::string& code, DRW_Entity* legend,
                                   int32_t count, const std::string& remark)
{
    // All five cells use the same row index, which is advanced only at the end of the method.
    addWallCell(*table, name, 0, row);
    addWallCell(*table, code, 1, row);
    if (legend)
        table->cells.push_back(DxfCell::initContentCell(legend, 2, row, 0.0f, 0.0f));
    else
        addWallCell(*table, "", 2, row);
    addWallCell(*table, std::to_string(count), 3, row);
    addWallCell(*table, remark, 4, row);
    // The height and the row index move together. The index must equal the number of heights
    // already in the table, which is why the writer starts at 2 after the title and heading rows.
    table->addRowHeight(rowHeight);
    ++row;
}

void EmbeddedPartRowWriter::addBatchRow(const RebarBatch* batch, const std::string& name, const std::string& code,
                                        const std::string& remark, const std::string& blockName)
{
    // The count is checked before the legend is made. Inserting first and returning afterwards
    // would leave a symbol in the open block with no row around it.
    const int32_t count = batchBarCount(batch);
    if (count == 0)
        return;
    DRW_Entity* legend = nullptr;
    // With a row height of 180 the symbol lands at (180, 90) with scale 36. Without a document the
    // row is still written, with an empty legend cell.
    if (!blockName.empty() && document)
        legend = document->addInsert(VORN::Vector3(rowHeight, rowHeight / 2, 0), "0", blockName, rowHeight / 5, 0.0f,
                                     kLegendNormal);
    addRow(name, code, legend, count, remark);
}

DxfTable buildWallPartTable(const Wall_prefab3D& wall, DXF_IO& document)
{
    // The widths add up to 2720, the same as the seven columns of the parameter table (680 + 6 x
    // 340), so both tables end at the same right edge. Change them together.
    static const float widths[5] = {500, 380, 320, 320, 1200};
    static const char* const headings[5] = {"名称", "编号", "图例", "数量（个）", "备注"};
    DxfTable table;
    addWallCell(table, "埋件明细表", 0, 0, 5);
    table.addRowHeight(216.0f);
    for (int k = 0; k < 5; ++k) {
        addWallCell(table, headings[k], k, 1);
        table.addColumnWidth(widths[k]);
    }
    table.addRowHeight(216.0f);
    // The values follow the field order of the struct: table, row height, next row, document.
    EmbeddedPartRowWriter writer{&table, 180.0f, 2, &document};
    const subwall_mainSetting* m = wall.mainSetting.get();

    // Lifting parts: always one row.
    const int32_t lifting = liftingPartCount(wall);
    // Made without looking at the count, since this row is written even for zero parts; only the
    // code cell is then blank.
    DRW_Entity* liftLegend = document.addInsert(VORN::Vector3(180, 90, 0), "0", "mj_Lift", 60.0f, 0.0f, kLegendNormal);
    writer.addRow("吊装埋件", lifting > 0 ? wall.embeddedPartCode() : std::string(), liftLegend, lifting,
                  liftingPartRemark(wall));
    if (anyThroughHoleSwitch(wall) && wall.barGroupPE)
        writer.addBatchRow(wall.barGroupPE, "对穿孔", "KDC", "", "mj_Pierce");
    if (m && m->createBracePart && wall.barGroupB)
        writer.addBatchRow(wall.barGroupB, "脱模支撑埋件", "MJ2", "尺寸及规格需经验算后确定", "mj_support");
    // The remark doubles as the condition: an empty text means no bolt row.
    if (const std::string bolt = linkBoltRemark(wall.barGroupD); !bolt.empty())
        writer.addBatchRow(wall.barGroupD, "接驳螺栓", "L", bolt, "link_bolt");
    // The empty block name gives this row a blank legend cell.
    if (m && m->createConPart && wall.barGroupC)
        writer.addBatchRow(wall.barGroupC, "洞口处临时加固埋件", "MJ3", "尺寸及规格需经验算后确定", "");

    // Grout sleeves and blind holes by size.
    const WallSleeveInventory sleeves = collectWallSleeves(wall);
    const auto sleeveLegend = [&](const char* block) {
        return document.addInsert(VORN::Vector3(180, 36, 0), "灌浆套筒", block, 90.0f, 0.0f, kLegendNormal);
    };
    // Each map entry is one size and becomes one row. The first plate speaks for its group in the
    // remark, so a group must hold at least one plate.
    for (const auto& [key, plates] : sleeves.full)
        writer.addRow("全灌浆套筒", "", sleeveLegend("ap_rect"), int32_t(plates.size()),
                      anchorPlateSpecText(*plates.front()));
    for (const auto& [key, plates] : sleeves.half)
        writer.addRow("半灌浆套筒", "", sleeveLegend("ap_rect"), int32_t(plates.size()),
                      anchorPlateSpecText(*plates.front()));
    for (const auto& [key, plates] : sleeves.blind)
        writer.addRow("螺纹盲孔", "LWMK", sleeveLegend("ap_screw"), int32_t(plates.size()),
                      anchorPlateSpecText(*plates.front()));
    // The first key element is doubled to give the printed diameter: 8 is shown as 16. These rows
    // take their code from the plate's own name and have no legend.
    for (const auto& [key, plates] : sleeves.other)
        writer.addRow("自定义浆套筒", plates.front()->name, nullptr, int32_t(plates.size()),
                      "钢筋直径" + std::to_string(2 * std::get<0>(key)));

    // Built-in items by type and record.
    static const char* const typeBlocks[4] = {nullptr, "dd_point", "mj_CircleHole", "mj_RectHole"};
    const WallBuiltInInventory builtIns = collectWallBuiltIns(wall);
    // Running through the types in ascending order fixes the row order, whatever order the items
    // were added to the wall in.
    for (int32_t type = 0; type < 8; ++type)
        for (const WallBuiltInGroup& group : builtIns[size_t(type)]) {
            const WallBuildInProperty& record = *group.record;
            if (type == 0) {
                // Looked up, never created: drawing leaves the library as it is. A missing record
                // reads as a new one would.
                std::shared_ptr<CableBoxProperty2> box = getCableBoxProperty(record.name);
                // Both the fallback and the shared pointer live for the whole iteration, because b
                // is only a reference to one of them.
                const CableBoxProperty2 fallback(record.name);
                const CableBoxProperty2& b = box ? *box : fallback;
                DRW_Entity* legend = nullptr;
                if (!b.name.empty()) {
                    // A negative index is raised to 0, so the mark is drawn with a valid number
                    // even when the name is not in the library.
                    const int index = std::max(0, getPropertyLibrary(kPropertyCableBox).indexOf(b.name));
                    DRW_Insert* insert = document.addCableBoxMark(VORN::Vector3(180, 90, 0), "PC-线盒", index, 1.0f);
                    if (insert) {
                        insert->xscale = 1.0;
                        insert->yscale = 1.0;
                    }
                    legend = insert;
                }
                const std::string remark = b.materialQuality + "线盒，" + std::to_string(b.width) + "X" +
                                           std::to_string(b.length) + "，高度" + std::to_string(b.height) + "，接Φ" +
                                           std::to_string(b.locknutDiameter) + "锁母";
                writer.addRow("线盒", b.name, legend, group.count, remark);
                continue;
            }
            DRW_Entity* legend = nullptr;
            // The block array has four entries, so this test also guards the index. Type 0 has
            // left the loop body above, and types 4 to 7 get a row without a legend.
            if (type <= 3)
                legend = document.addInsert(VORN::Vector3(180, 90, 0), "预埋件", typeBlocks[type], 36.0f, 0.0f,
                                            kLegendNormal);
            writer.addRow(WallBuildInTypeNames[size_t(type)], record.name, legend, group.count,
                          builtInSizeText(wall, record));
        }
    return table;
}

// ---- The sheet's table area -------------------------------------------------------------------

void Wall_prefab3D::drawSheetTables(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& anchor) const
{
    if (!document)
        return;
    DXF_IO& doc = *document;
    int missing = 0;
    // Each table's texts are broken into lines where one line would print them too small, its
    // rows grown for them.
    const VORN::Vector3 at = anchor * 1000.0f;
    double tableAHeight = 0;
    {
        // The scope keeps the block open until the closing brace, so the first block has ended
        // before the second begins.
        auto scope = doc.beginBlock("", at, "PC-表格线", true);
        DxfTable table = buildWallParameterTable(*this, &missing);
        wrapTableTexts(table, kWallTableTextMinimum, true);
        writeDxfTable(table, doc);
        // Read after wrapping, because wrapping can make rows taller; an earlier reading would let
        // the second table overlap the first.
        tableAHeight = double(table.totalHeight());
    }
    {
        // The second table starts 72 units below the first: for a height of 1500 its origin lies
        // 1572 below the anchor.
        auto scope = doc.beginBlock("", VORN::Vector3(at.x, float(double(at.y) - (tableAHeight + 72.0)), at.z),
                                    "PC-表格线", true);
        DxfTable table = buildWallPartTable(*this, doc);
        wrapTableTexts(table, kWallTableTextMinimum, true);
        writeDxfTable(table, doc);
    }
    // Reported once per sheet with the count from the parameter table, after both blocks are
    // closed.
    reportMembersWithoutFloor(missing);
}

}  // namespace zel
