/*
 * Turns the copied figures of stair flights into worksheet rows: the rebar detail block, the
 * statistics row, the cut list and the embedded parts. The bar figures share one path: a schedule
 * entry's lineIndex selects the length and the sketch, and the weight is count times length times
 * the bar's weight per metre. Entries without a bar are passed over in all of them. Functions that
 * take row by reference leave it on the next free row, so their calls can follow one another down
 * a sheet.
 */
#include "statistics/StairWorkbookRows.h"

#include <cmath>

#include "beam/BeamWorkbookRows.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarData.h"
#include "statistics/SlabWorkbookRows.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {

namespace {

constexpr float kStairRowPi = 3.14159265358979f;

const char* const kStairDetailHeaders[] = {"筋号",     "级别",           "直径",           "钢筋图形",
                                           "计算公式", "根数",           "总根数",         "单长(m)",
                                           "单构件总长(m)", "单构件总重(kg)", "总长(m)", "总重(kg)"};

// kg per metre of a bar of that radius.
float stairUnitWeight(float radius)
{
    // The radius is in metres, so pi times its square is the section in square metres; density and
    // factor turn that into weight per metre of length.
    return rebarSteelDensity() * rebarWeightFactor() * kStairRowPi * radius * radius;
}

// The diameter in whole millimetres, in single precision (0.0045 m gives 9).
double stairDiameter(float radius) { return double(std::lround(radius * 2000.0f)); }

}  // namespace

float scheduleLineLength(const RebarData& bar, int32_t line)
{
    float length = 0;
    // With lines of 1.2 m and 0.8 m, -1 gives 2.0, 1 gives 0.8 and 2 matches nothing and gives 0.
    for (int32_t i = 0; i < int32_t(bar.shape.lines.size()); ++i)
        if (line < 0 || i == line) {
            SingleLine copy = bar.shape.lines[size_t(i)];
            length += copy.getLength();
        }
    return length;
}

int32_t scheduleLineSketch(const RebarData& bar, int32_t line)
{
    // A whole-bar entry shows the sketch of its first line only, although its length sums all
    // lines. The bounds test also covers a bar without lines.
    const size_t index = line < 0 ? 0 : size_t(line);
    return index < bar.shape.lines.size() ? bar.shape.lines[index].sketchId : -1;
}

void writeStairRebarDetailRows(const StairRowsInput& flight, xl::Sheet& sheet, int& row, int quantity,
                               const std::string& floorText, const std::string& projectName,
                               xl::Format* cellFormat, xl::Format* headerFormat, xl::Book& book,
                               const SketchImageSet* cache, SlabSketchPictures& pictures)
{
    // The title row is kept because its weight cell can only be filled once the bar rows below
    // have been summed.
    const int first = row;
    sheet.setMerge(first, first, 0, 3);
    sheet.writeStr(first, 0, projectName + "|" + flight.qualifiedName, cellFormat);
    sheet.writeStr(first, 4, "构件数量：" + std::to_string(quantity), cellFormat);
    sheet.setMerge(first, first, 5, 11);
    // Columns 13 to 16 lie to the right of the twelve table columns and repeat the project, flight
    // and floor names as separate texts, with the fixed member kind.
    sheet.writeStr(first, 13, projectName + flight.qualifiedName, cellFormat);
    sheet.writeStr(first, 14, flight.qualifiedName, cellFormat);
    sheet.writeStr(first, 15, projectName + "/" + floorText, cellFormat);
    sheet.writeStr(first, 16, "楼梯", cellFormat);
    ++row;
    // The bound has to match the number of entries in kStairDetailHeaders and the columns 0 to 11
    // filled below.
    for (int column = 0; column < 12; ++column)
        sheet.writeStr(row, column, kStairDetailHeaders[column], headerFormat);
    ++row;

    float total = 0;
    for (const RebarGroupRecord& entry : flight.schedule) {
        if (!entry.bar)
            continue;
        const RebarData& bar = *entry.bar;
        const float length = scheduleLineLength(bar, entry.lineIndex);
        const float n = float(entry.count);
        const float q = float(quantity);
        // Weight of all bars of this entry in one flight; the quantity enters only in columns 6,
        // 10 and 11. For 10 bars of 2 m and a quantity of 3, column 5 shows 10, column 6 shows 30,
        // column 8 shows 20 m and column 10 shows 60 m.
        const float weight = n * length * stairUnitWeight(bar.radius);
        sheet.writeStr(row, 0, entry.scheduleName, headerFormat);
        sheet.writeStr(row, 1, steelGradeNameOf(entry.gradeIndex), headerFormat);
        sheet.writeNum(row, 2, stairDiameter(bar.radius), cellFormat);
        placeSlabSketch(book, sheet, row, 3, scheduleLineSketch(bar, entry.lineIndex), 10.0, cache, pictures,
                        cellFormat);
        // The formula column carries the single bar length in millimetres; column 7 gives the same
        // length in metres.
        writeWholeCell(sheet, row, 4, double(metresToMm(length)), cellFormat);
        sheet.writeNum(row, 5, entry.count, cellFormat);
        // Multiplied as double, so a large quantity times count cannot overflow an int.
        sheet.writeNum(row, 6, double(quantity) * entry.count, cellFormat);
        writeR3Cell(sheet, row, 7, length, cellFormat);
        writeR3Cell(sheet, row, 8, n * length, cellFormat);
        writeR3Cell(sheet, row, 9, weight, cellFormat);
        writeR3Cell(sheet, row, 10, q * n * length, cellFormat);
        writeR3Cell(sheet, row, 11, q * weight, cellFormat);
        // Sums one flight's weight, so the title figure does not grow with the quantity.
        total += weight;
        ++row;
    }
    // Goes into the cell merged over columns 5 to 11 of the title row; row has moved on by now,
    // hence first.
    sheet.writeStr(first, 5, "本构件钢筋重：" + r3Text(total) + " kg", cellFormat);
}

void writeStairRebarDetailBlocks(const std::vector<StairRowsInput>& flights, xl::Sheet& sheet, int& row,
                                 int quantity, const std::string& floorText, const std::string& projectName,
                                 xl::Format* cellFormat, xl::Format* headerFormat, xl::Book& book,
                                 const SketchImageSet* cache, SlabSketchPictures& pictures)
{
    // Collected with the same bar test and the same line choice as the rows use, so that the keys
    // match those passed to placeSlabSketch later. Repeated keys and -1 are passed on as they
    // come.
    std::vector<int32_t> keys;
    for (const StairRowsInput& flight : flights)
        for (const RebarGroupRecord& entry : flight.schedule)
            if (entry.bar)
                keys.push_back(scheduleLineSketch(*entry.bar, entry.lineIndex));
    // Has to run before the first block is written, as the blocks draw on the same pictures
    // object.
    pictures.encodeAhead(cache, keys);
    for (const StairRowsInput& flight : flights)
        writeStairRebarDetailRows(flight, sheet, row, quantity, floorText, projectName, cellFormat, headerFormat,
                                  book, cache, pictures);
}

void writeStairStatisticsRow(const StairRowsInput& flight, xl::Sheet& sheet, int row, int number,
                             xl::Format* rowFormat, xl::Format* nameFormat)
{
    // Bar weight of one flight in kilograms, by the same factors as the total in the title of the
    // detail block.
    float barWeight = 0;
    for (const RebarGroupRecord& entry : flight.schedule)
        if (entry.bar)
            barWeight += stairUnitWeight(entry.bar->radius) * float(entry.count) *
                         scheduleLineLength(*entry.bar, entry.lineIndex);
    sheet.writeNum(row, 0, number, rowFormat);
    sheet.writeStr(row, 1, flight.qualifiedName, nameFormat);
    sheet.writeNum(row, 2, double(flight.lengthMm), rowFormat);
    sheet.writeNum(row, 3, double(flight.widthMm), rowFormat);
    sheet.writeNum(row, 4, double(flight.heightMm), rowFormat);
    sheet.writeStr(row, 6, concreteGradeName(flight.concreteGrade), rowFormat);
    // The flight's own weight is converted from kilograms to tonnes (2500 kg gives 2.5), while the
    // bar weight stays in kilograms.
    writeStatisticsOverviewFigures(sheet, row, decimalNumber(flight.volume, 3), decimalNumber(barWeight, 3),
                                   decimalNumber(flight.weight * 0.001f, 3), 1, rowFormat);
}

void writeStairCutListRows(const StairRowsInput& flight, xl::Sheet& sheet, int& row, int& number,
                           xl::Format* rowFormat, xl::Book& book, const SketchImageSet* cache,
                           SlabSketchPictures& pictures)
{
    for (const RebarGroupRecord& entry : flight.schedule) {
        if (!entry.bar)
            continue;
        const RebarData& bar = *entry.bar;
        const float length = scheduleLineLength(bar, entry.lineIndex);
        const float n = float(entry.count);
        // Kept per metre, since column 7 needs the weight of one bar and column 9 that of all bars
        // of the entry.
        const float unit = stairUnitWeight(bar.radius);
        sheet.writeNum(row, 0, number, rowFormat);
        sheet.writeNum(row, 1, stairDiameter(bar.radius), rowFormat);
        sheet.writeStr(row, 2, steelGradeNameOf(entry.gradeIndex), rowFormat);
        sheet.writeStr(row, 3, "否", rowFormat);
        placeSlabSketch(book, sheet, row, 4, scheduleLineSketch(bar, entry.lineIndex), 10.0, cache, pictures,
                        rowFormat);
        sheet.writeNum(row, 5, entry.count, rowFormat);
        writeWholeCell(sheet, row, 6, double(metresToMm(length)), rowFormat);
        writeR3Cell(sheet, row, 7, unit * length, rowFormat);
        // Whole millimetres, as the other members' rows on this sheet.
        writeWholeCell(sheet, row, 8, double(metresToMm(n * length)), rowFormat);
        writeR3Cell(sheet, row, 9, unit * n * length, rowFormat);
        // Advanced only for entries that produced a row, so the serial numbers have no gaps and
        // run on into the next flight when the caller passes the same variable.
        ++number;
        ++row;
    }
}

void writeStairEmbeddedPartRow(EmbeddedPartRowContext& context, const std::string& code, const std::string& name,
                               int32_t count, const std::string& note)
{
    context.writeRow(code, name, std::string(), count, note);
}

void writeStairEmbeddedPartRows(const StairRowsInput& flight, xl::Sheet& sheet, int& row, int& number,
                                xl::Format* format)
{
    const int first = row;
    sheet.writeStr(first, 1, flight.qualifiedName, format);
    // The running row and serial go into the context, move on with the part rows and are handed
    // back after the loop.
    EmbeddedPartRowContext context{&sheet, format, format, row, number};
    for (const MemberEmbeddedPartEntry& part : flight.embeddedParts)
        writeStairEmbeddedPartRow(context, part.code, part.name, part.count, part.note);
    // Now the row after the last part: starting at 5 with three parts written gives 8, and the
    // name cell is merged over rows 5 to 7.
    row = context.row;
    number = context.serial;
    // A merge needs two rows or more; none for a flight without parts.
    if (row - first >= 2)
        sheet.setMerge(first, row - 1, 1, 1);
}

}  // namespace zel
