/*
 * Writes the rebar cut list as a single sheet: four header rows, then one row per bar mark.
 * groupBarsByMark does all the summing up front, so the rest only lays out cells. prepareTarget
 * may end the run before a book exists; once there is one, saveAndRelease releases it whether or
 * not the save succeeds.
 */
#include "statistics/Excel_100.h"

#include "foundation/NumberHelpers.h"
#include "reverse/TabPhaseResoult.h"
#include "statistics/BomColumnSets.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"

namespace zel {

std::u16string Excel_100::writeWorkbook(const std::string& folder, const BomRecords& records)
{
    const std::map<uint32_t, BarMarkSummary> marks = groupBarsByMark(records);
    const std::optional<Target> target = prepareTarget(folder, "-下料单_100.xlsx");
    if (!target)
        return {};
    xl::Book* book = xl::xlCreateXMLBookW();
    if (!book)
        return {};
    xl::Format* a = book->addFormat();
    a->setAlignH(xl::ALIGNH_CENTER);
    a->setAlignV(xl::ALIGNV_CENTER);
    xl::Format* b = book->addFormat();
    b->setAlignH(xl::ALIGNH_LEFT);
    b->setAlignV(xl::ALIGNV_CENTER);
    xl::Sheet* s = book->addSheet("Sheet1");

    s->setCol(0, 8, 30);
    for (int r = 0; r <= 3; ++r)
        s->setRow(r, 35);
    s->repeatRowsOnEveryPage(0, 3);
    s->writeStr(0, 0, "钢筋下料统计表", a);
    s->setMerge(0, 0, 0, 8);
    s->writeStr(1, 0, "项目名称", a);
    s->writeStr(1, 1, target->projectName, a);
    s->setMerge(1, 1, 1, 2);
    s->writeStr(1, 3, "日期", a);
    s->setMerge(1, 1, 4, 8);
    s->writeStr(2, 0, "楼栋号", a);
    s->writeStr(2, 1, target->projectName, a);
    s->setMerge(2, 2, 1, 2);
    s->writeStr(2, 3, "楼层", a);
    // The floor text is taken from the first record alone, and stays empty when the list is empty
    // or that record is null or has no main component.
    const std::string floors = !records.empty() && records.front() && records.front()->plate
                                   ? records.front()->plate->floorText
                                   : std::string();
    s->writeStr(2, 4, floors, a);
    s->setMerge(2, 2, 4, 8);
    const char* heads[9] = {"编号",     "型号规格",     "单根加工尺寸(图例)(mm)", "单根长度(mm)", "数量(根)",
                            "长度汇总(mm)", "重量汇总(Kg)", "来源构件",               "备注"};
    for (int c = 0; c < 9; ++c)
        s->writeStr(3, c, heads[c], a);

    // Data starts right below header rows 0-3; n is a running number, not the mark itself.
    int row = 4, n = 1;
    for (const auto& [mark, summary] : marks) {
        // Never null: groupBarsByMark skips null rows and stores the row that introduces a mark.
        const rebarInfo& first = *summary.firstRow;
        s->writeNum(row, 0, n, a);
        s->writeStr(row, 1, "C" + std::to_string(diameterMm(first.radius)), a);
        if (!first.sketchPng.empty())
            placeCellPicture(*book, *s, row, 2, first.sketchPng, first.sketchWidth, first.sketchHeight, 8.0, 0.0, a);
        writeWholeCell(*s, row, 3, double(metresToMm(first.unitLength)), a);
        s->writeNum(row, 4, summary.barCount, a);
        writeWholeCell(*s, row, 5, double(metresToMm(summary.barLength)), a);
        // Rounded to two decimals, shown with three.
        writeShownDecimals(*s, row, 6, summary.barWeight, 2, a);
        std::string sources;
        // One entry per rebar row and component, so a component with two rows of this mark appears
        // twice. Counts already include the record's total: 3 components of 4 bars give "(12根);"
        // after the number.
        for (const auto& [number, count] : summary.sources)
            sources.append(number).append("(").append(std::to_string(count)).append("根);");
        s->writeStr(row, 7, std::move(sources), b);
        ++row;
        ++n;
    }
    return saveAndRelease(book, *target);
}

}  // namespace zel
