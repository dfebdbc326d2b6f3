// The flat component list of the Varkon export, one row per component record, for
// bill-of-materials calculation.
#include <array>

#include "foundation/SharedNameTables.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"

namespace zel {

namespace {

// One column of the sheet: its header text and its width.
struct BomColumn {
    const char* header;
    double width;
};

// The place in this array is the column number in the sheet. The rows below write to columns by
// literal number, so inserting an entry means renumbering those writes. Columns 2, 5 and 13 to 17
// get a header but no values.
const std::array<BomColumn, 22> kBomColumns = {{
    {"*构件编号", 10}, {"构件类型", 15}, {"图纸编号", 15}, {"楼栋", 15},     {"楼层", 10},    {"单元", 10},
    {"数量", 10},      {"方量(m3)", 10}, {"重量(T)", 10},  {"尺寸-长(mm)", 15}, {"尺寸-宽(mm)", 15},
    {"尺寸-高(mm)", 15}, {"砼标号", 10},  {"模具编号", 10}, {"模台编号", 10}, {"备注1", 10},   {"备注2", 10},
    {"备注3", 10},     {"楼层数量", 10}, {"总块数", 10},   {"单件方量", 10}, {"总方量", 10},
}};

}  // namespace

bool ParmTabSearchProssor::writeBomCalculationBook(const std::string& basePath) const
{
    xl::Book* book = xl::xlCreateXMLBookW();
    if (!book)
        return false;
    xl::Format* centred = book->addFormat();
    centred->setAlignH(xl::ALIGNH_CENTER);
    centred->setAlignV(xl::ALIGNV_CENTER);
    xl::Sheet* sheet = book->addSheet("Sheet1");
    if (!sheet) {
        // Once the book exists, each way out has to release it.
        book->release();
        return false;
    }
    // The first drawing alone names the sheet; without a result there the name stays Sheet1.
    if (!sheets.empty() && sheets.front() && sheets.front()->result)
        sheet->setName(tableText(ComponentKindNames, sheets.front()->result->componentType));

    for (int c = 0; c < int(kBomColumns.size()); ++c) {
        sheet->setCol(c, c, kBomColumns[size_t(c)].width, centred);
        sheet->writeStr(0, c, kBomColumns[size_t(c)].header, centred);
    }

    const std::string project = varkonProjectName();
    // Row 0 holds the headers, so the records start at row 1.
    int row = 1;
    for (const SheetComponentRecord& record : componentRecords(*this)) {
        const PlateInfo& p = *record.plate;
        // Formatted once because the volume of one piece appears in both column 7 and column 20.
        const std::string volume = r3Text(p.volume);
        sheet->writeStr(row, 0, p.number, centred);
        sheet->writeStr(row, 1, tableText(ComponentKindNames, record.sheet->result->componentType), centred);
        sheet->writeStr(row, 3, project, centred);
        sheet->writeStr(row, 4, p.floorText, centred);
        sheet->writeNum(row, 6, p.countPerFloor, centred);
        sheet->writeStr(row, 7, volume, centred);
        sheet->writeStr(row, 8, r3Text(p.weight), centred);
        // Sizes are kept in metres and shown in millimetres: a length of 3.6 is written as 3600.
        sheet->writeNum(row, 9, double(metresToMm(p.length)), centred);
        sheet->writeNum(row, 10, double(metresToMm(p.width)), centred);
        sheet->writeNum(row, 11, double(metresToMm(p.thickness)), centred);
        sheet->writeStr(row, 12, tableText(ConcreteGradeNames, p.concreteGrade), centred);
        sheet->writeNum(row, 18, p.floorCount, centred);
        sheet->writeNum(row, 19, p.totalCount, centred);
        sheet->writeStr(row, 20, volume, centred);
        sheet->writeStr(row, 21, r3Text(p.totalVolume), centred);
        ++row;
    }

    book->printSheetsOnePageWide();
    // The result is kept in a variable because the book must still be released after saving,
    // whether or not that worked.
    const bool saved = book->save(basePath + "_bom计算书.xlsx");
    book->release();
    return saved;
}

}  // namespace zel
