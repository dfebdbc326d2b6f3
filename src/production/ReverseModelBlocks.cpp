// The reverse-model blocks of the member data workbooks: the components read back from detail
// drawings, written from their table data as the model blocks are.
#include <cmath>
#include <string>

#include "floor/FloorLayer.h"
#include "foundation/NumberHelpers.h"
#include "foundation/RebarGrades.h"
#include "production/MemberDataBooks.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {

namespace {

const char* const kRevBarHeaders[] = {"钢筋类型", "级别", "直径/规格", "钢筋图形", "计算公式(mm)",
                                        "根数", "总根数", "单长(m)", "总长(m)", "总重(kg)"};

std::string revBarKindName(int32_t kind)
{
    static const char* const names[] = {"普通钢筋", "加强筋", "吊点加强筋", "桁架筋"};
    return kind >= 0 && kind < 4 ? names[kind] : std::string();
}

float revTotalWeight(const std::vector<std::shared_ptr<rebarInfo>>& rows)
{
    float sum = 0;
    for (const auto& r : rows)
        if (r)
            sum += r->totalWeight;
    return sum;
}

// The row keeps H + 1 points (at least 10) for a picture H = column-3 width x h / w high.
void placeRevPicture(xl::Book& book, xl::Sheet& sheet, int row, const std::string& png, float width, float height,
                     xl::Format* cell)
{
    sheet.writeStr(row, 3, " ", cell);
    placeCellPicture(book, sheet, row, 3, png, width, height, -1.0, 10.0, cell);
}

std::string revDiameterCell(const rebarInfo& bar)
{
    return std::to_string(metresToMm(bar.radius * 2.0f)) + "/" + std::to_string(metresToMm(bar.radius2 * 2.0f));
}

void writeRevBarHeader(xl::Sheet& sheet, int& R, xl::Format* format)
{
    for (int c = 0; c < 10; ++c)
        sheet.writeStr(R, c, kRevBarHeaders[c], format);
    ++R;
}

void writeRevBlock(const TabPhaseResoult& record, const PlateInfo& entry, int& R, xl::Sheet& sheet, xl::Book& book,
                const DataBookFormats& formats, const FloorLayer* floor, const std::string& building, bool slab,
                const std::string& typeText, bool trussTotal)
{
    xl::Format* cell = formats.cell;
    const int R0 = R;
    const std::string floorText = (floor ? floor->floorRangeText() : std::string()) + "F";
    // A height of 0 gives no area rather than an infinite one.
    const float area = entry.thickness != 0.0f ? entry.volume / entry.thickness : 0.0f;
    const float count = float(entry.totalCount);
    sheet.setMerge(R0, R0, 0, 3);
    sheet.setMerge(R0, R0, 5, 6);
    sheet.setMerge(R0, R0, 7, 9);
    sheet.writeStr(R0, 0, building + "|" + floorText + "|" + entry.number, cell);
    sheet.writeStr(R0, 4, "构件数量:" + std::to_string(entry.totalCount), cell);
    sheet.writeStr(R0, 5, "单构件钢筋总重：" + r3Text(revTotalWeight(record.rebars)) + "kg", cell);
    if (slab || trussTotal)
        sheet.writeStr(R0, 7, "单构件桁架筋总重：" + r3Text(revTotalWeight(record.trusses)) + "kg", cell);
    sheet.writeStr(R0, 10, entry.number, cell);
    sheet.writeStr(R0, 11, building, cell);
    sheet.writeStr(R0, 12, floorText, cell);
    sheet.writeStr(R0, 13, slab ? std::string("叠合板-虚拟") : typeText, cell);
    sheet.writeStr(R0, 14, entry.elevationText, cell);
    sheet.writeNum(R0, 15, double(metresToMm(entry.length)), cell);
    sheet.writeNum(R0, 16, double(metresToMm(entry.width)), cell);
    sheet.writeNum(R0, 17, double(metresToMm(entry.thickness)), cell);
    sheet.writeStr(R0, 18, concreteGradeName(entry.concreteGrade), cell);
    // The slab variant rounds the volume to two decimals; both show three.
    const auto volume = [&](int col) {
        if (slab)
            writeShownDecimals(sheet, R0, col, entry.volume, 2, cell);
        else
            writeR3Cell(sheet, R0, col, entry.volume, cell);
    };
    volume(19);
    if (slab)
        volume(20);
    writeR3Cell(sheet, R0, 21, entry.weight, cell);
    writeR3Cell(sheet, R0, 22, entry.totalVolume, cell);
    if (slab)
        writeR3Cell(sheet, R0, 23, entry.totalVolume, cell);
    writeR3Cell(sheet, R0, 24, entry.totalWeight, cell);
    if (slab)
        writeShownDecimals(sheet, R0, 28, area, 2, cell);
    if (slab)
        writeR3Cell(sheet, R0, 29, count * area, cell);
    else
        writeShownDecimals(sheet, R0, 29, count * area, 2, cell);
    R = R0 + 1;

    writeRevBarHeader(sheet, R, formats.tableHeader);
    for (const auto& b : record.rebars) {
        if (!b)
            continue;
        sheet.writeStr(R, 0, revBarKindName(b->kind), cell);
        sheet.writeStr(R, 1, steelGradeNameOf(b->grade), cell);
        if (b->radius2 == 0.0f)
            sheet.writeNum(R, 2, double(metresToMm(b->radius * 2.0f)), cell);
        else
            sheet.writeStr(R, 2, revDiameterCell(*b), cell);
        placeRevPicture(book, sheet, R, b->sketchPng, b->sketchWidth, b->sketchHeight, cell);
        sheet.writeNum(R, 4, double(metresToMm(b->unitLength)), cell);
        sheet.writeNum(R, 5, b->count, cell);
        // The totals of all the entry's components, as the count beside them; the table's own
        // figures are those of one component.
        sheet.writeNum(R, 6, double(entry.totalCount) * double(b->count), cell);
        writeR3Cell(sheet, R, 7, b->unitLength, cell);
        writeR3Cell(sheet, R, 8, count * b->totalLength, cell);
        writeR3Cell(sheet, R, 9, count * b->totalWeight, cell);
        ++R;
    }

    // Truss names come from the drawing processor of the floor being written; without one the
    // temporary truss bars keep their defaults.
    const ParmTabSearchProssor* names = floor ? floor->slabDrawingProcessor.get() : nullptr;
    for (const auto& t : record.trusses) {
        if (!t)
            continue;
        walkingReinforcement truss;
        truss.setPathPoints({{VORN::Vector3::ZERO, t->unitLength}});
        if (names) {
            const auto found = names->trussCodes.find(t->name);
            if (found != names->trussCodes.end()) {
                if (!found->second.text.empty())
                    truss.setSpecName(found->second.text);
                else if (found->second.code != truss.typeIndex)
                    truss.setTypeIndex(found->second.code);
            }
        }
        truss.updateGeometry();
        const std::string spec = truss.getSpecificationName();
        const auto& parts = truss.getChordShape();
        for (int k = 0; k < 3; ++k) {
            RebarData* part = parts[size_t(k)].get();
            if (!part || part->removed)
                continue;
            const int32_t q = k == 0 ? t->count : 2 * t->count;
            const float length = part->computeLength();
            const float weight = part->computeWeight(-1);
            sheet.writeStr(R, 0, k == 0 ? spec : (k == 1 ? std::string("腹筋") : std::string("下弦")), cell);
            // The lower chord takes the grade of chord A, as the upper chord does.
            sheet.writeStr(R, 1, k == 1 ? lookupWalkingWebGrade(&spec) : lookupWalkingChordGradeA(&spec), cell);
            sheet.writeNum(R, 2, double(metresToMm(part->radius * 2.0f)), cell);
            if (k == 1)
                placeRevPicture(book, sheet, R, t->sketch2Png, t->sketch2Width, t->sketch2Height, cell);
            else
                placeRevPicture(book, sheet, R, t->sketchPng, t->sketchWidth, t->sketchHeight, cell);
            sheet.writeNum(R, 4, double(metresToMm(length)), cell);
            sheet.writeNum(R, 5, q, cell);
            sheet.writeNum(R, 6, double(q) * double(entry.totalCount), cell);
            writeR3Cell(sheet, R, 7, length, cell);
            writeR3Cell(sheet, R, 8, count * float(q) * length, cell);
            writeR3Cell(sheet, R, 9, count * float(q) * weight, cell);
            ++R;
        }
    }

    if (slab) {
        const char* const headers[] = {"预埋类别", "名称1", "名称2", "规格", "尺寸(mm)", "单位", "数量"};
        for (int c = 0; c < 7; ++c)
            sheet.writeStr(R, c, headers[c], formats.tableHeader);
        ++R;
    } else {
        writeEmbeddedPartHeader(sheet, R, formats.tableHeader, "数量");
    }
    for (const auto* list : {&record.embeds1, &record.embeds2, &record.embeds3})
        writeReverseModelEmbedRows(*list, R, sheet, cell, slab);
    ++R;
}

void writeRevBlocks(const TabPhaseResoult& record, int& R, xl::Sheet& sheet, xl::Book& book,
                 const DataBookFormats& formats, const FloorLayer* floor, const std::string& building, bool slab,
                 const std::string& typeText, bool trussTotal)
{
    if (record.plate)
        writeRevBlock(record, *record.plate, R, sheet, book, formats, floor, building, slab, typeText, trussTotal);
    for (const auto& more : record.morePlates)
        if (more)
            writeRevBlock(record, *more, R, sheet, book, formats, floor, building, slab, typeText, trussTotal);
}

}  // namespace

void writeReverseModelEmbedRows(const std::vector<std::shared_ptr<embedInfo>>& items, int& R, xl::Sheet& sheet,
                                xl::Format* cell, bool slabVariant)
{
    for (const auto& e : items) {
        if (!e)
            continue;
        sheet.setMerge(R, R, 2, 3);
        if (slabVariant) {
            sheet.setMerge(R, R, 5, 8);
            sheet.writeStr(R, 0, e->name, cell);
            sheet.writeStr(R, 1, e->spec, cell);
            sheet.writeStr(R, 2, e->remark, cell);
        } else {
            sheet.setMerge(R, R, 5, 7);
            sheet.writeStr(R, 0, e->name, cell);
            sheet.writeStr(R, 2, e->spec, cell);
            sheet.writeStr(R, 5, e->remark, cell);
        }
        sheet.writeNum(R, 4, e->count, cell);
        ++R;
    }
}

void writeReverseModelBlock(const TabPhaseResoult& record, int& R, xl::Sheet& sheet, xl::Book& book,
                            const DataBookFormats& formats, const FloorLayer* floor, const std::string& building)
{
    writeRevBlocks(record, R, sheet, book, formats, floor, building, true, std::string(), true);
}

void writeReverseModelBlock(const TabPhaseResoult& record, int& R, xl::Sheet& sheet, xl::Book& book,
                            const DataBookFormats& formats, const FloorLayer* floor, const std::string& building,
                            const std::string& typeText, bool trussTotal)
{
    writeRevBlocks(record, R, sheet, book, formats, floor, building, false, typeText, trussTotal);
}

}  // namespace zel
