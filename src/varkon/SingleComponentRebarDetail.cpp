// The single-component rebar detail companion of the Varkon export: per component record a
// header row, the column headings and one row per bar and per truss bar (or truss part), with
// sketch pictures.
#include <array>
#include <memory>

#include "foundation/NumberHelpers.h"
#include "foundation/SharedNameTables.h"
#include "os/MessageBox.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "varkon/VarkonBooks.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"

namespace zel {

namespace {

// The array index of an entry is its sheet column. Each entry carries one of the two texts: the
// row 0 loop reads top for columns 12 to 16 and the block loop reads heading for columns 0 to 11,
// so the null in the other field is never written.
struct DetailColumn {
    double width;
    bool wrapped;
    const char* top;      // row 0
    const char* heading;  // each block's heading row
};

// The order is the layout. The row writers below use literal column numbers, so moving or
// inserting an entry also means changing those numbers and the loop bounds 11, 12 and 16.
const std::array<DetailColumn, 17> kDetailColumns = {{
    {8.29, false, nullptr, "筋号"},
    {2.86, true, nullptr, "级别"},
    {3, false, nullptr, "直径"},
    {27.71, false, nullptr, "钢筋图形"},
    {17.57, true, nullptr, "计算公式"},
    {3.86, false, nullptr, "根数"},
    {3.86, false, nullptr, "总根数"},
    {5.86, false, nullptr, "单长(m)"},
    {7.43, false, nullptr, "单构件总长(m)"},
    {9.57, false, nullptr, "单构件总重(kg)"},
    {7.43, false, nullptr, "总长(m)"},
    {9.57, false, nullptr, "总重(kg)"},
    {8.43, false, "规格", nullptr},
    {13, false, "型号名称", nullptr},
    {12.29, false, "构件编号", nullptr},
    {8.43, false, "楼栋/楼层", nullptr},
    {8.43, false, "构件类型", nullptr},
}};

// Must stay the index of the 钢筋图形 entry above, whose width is meant for the sketches.
constexpr int kRebarDetailPictureCol = 3;

// c is the centred format and w the same with wrapping. Both come from the book and must not be
// used after it is released.
struct RebarDetailFormats {
    xl::Format* c = nullptr;
    xl::Format* w = nullptr;
};

// Diameter in millimetres of a radius: the single-precision product rounded.
int64_t diameterMm(float radius)
{
    // Rounding absorbs the residue of the float product: a result of 11.999999 shows as 12, where
    // truncation would give 11.
    return roundHalfAway(double(radius * 2.0f * 1000.0f));
}

bool anyTrussRows(const ParmTabSearchProssor& processor)
{
    // Null sheets and sheets without a result count as having no trusses, and the first truss row
    // found ends the search.
    for (const DwgDraw_SingleSubPlate* sheet : processor.sheets)
        if (sheet && sheet->result && !sheet->result->trusses.empty())
            return true;
    return false;
}

}  // namespace

bool exportSingleComponentRebarDetail(const ParmTabSearchProssor& processor, const std::string& basePath,
                                      bool& splitAnswer)
{
    // Cleared before the first exit, so the caller reads false when the book cannot be made and
    // when no truss row leads to the question.
    splitAnswer = false;
    xl::Book* book = xl::xlCreateXMLBookW();
    if (!book)
        return false;
    xl::Font* font = book->addFont();
    font->setSize(9);
    font->setName("宋体");
    RebarDetailFormats f;
    f.c = book->addFormat();
    f.c->setAlignH(xl::ALIGNH_CENTER);
    f.c->setAlignV(xl::ALIGNV_CENTER);
    f.c->setFont(font);
    // The new format starts as a copy of f.c, so the alignment and font must be set on f.c before
    // this line.
    f.w = book->addFormat(f.c);
    f.w->setWrap(true);
    xl::Sheet* s = book->addSheet("Sheet1");
    if (!s) {
        book->release();
        return false;
    }
    s->setName("钢筋明细表");

    // Cancel does not stop the export; it only keeps each truss bar as one whole row.
    if (anyTrussRows(processor)) {
        os::MessageBoxRequest ask;
        ask.text = "桁架筋是否拆分？";
        ask.caption = "警告";
        ask.buttons = os::MessageBoxButtons::OkCancel;
        ask.icon = os::MessageBoxIcon::Question;
        splitAnswer = os::showMessageBox(ask) == os::MessageBoxAnswer::Ok;
    }
    const bool split = splitAnswer;

    for (int c = 0; c < int(kDetailColumns.size()); ++c) {
        const DetailColumn& col = kDetailColumns[size_t(c)];
        s->setCol(c, c, col.width, col.wrapped ? f.w : f.c);
    }
    // Columns 0 to 11 have no text in row 0 because their headings are repeated in every block.
    s->setMerge(0, 0, 0, 11);
    for (int c = 12; c <= 16; ++c)
        s->writeStr(0, c, kDetailColumns[size_t(c)].top, f.c);

    const std::string project = varkonProjectName();
    // Blocks follow each other without a blank row. With three bars and no trusses the first block
    // has its header in row 1, headings in row 2 and bars in rows 3 to 5, and the next header is
    // row 6.
    int row = 1;
    for (const SheetComponentRecord& rec : componentRecords(processor)) {
        // Plate, sheet and result are dereferenced unchecked, so componentRecords must yield only
        // records that have all three.
        const PlateInfo& p = *rec.plate;
        const TabPhaseResoult& r = *rec.sheet->result;
        const float pieces = float(p.totalCount);
        // Kept because the weight text of this row can be written only after all rows of the block
        // are summed.
        const int header = row;
        s->setMerge(header, header, 0, 3);
        s->writeStr(header, 0, project + "|" + p.number, f.c);
        s->writeStr(header, 4, "构件数量：" + std::to_string(p.totalCount), f.c);
        s->setMerge(header, header, 5, 11);
        s->writeStr(header, 13, project + p.number, f.c);
        s->writeStr(header, 14, p.number, f.c);
        s->writeStr(header, 15, project + "/" + p.floorText, f.c);
        s->writeStr(header, 16, tableText(ComponentKindNames, r.componentType), f.c);
        for (int c = 0; c <= 11; ++c)
            s->writeStr(header + 1, c, kDetailColumns[size_t(c)].heading, f.w);
        row = header + 2;
        // Weight of one component; the piece count is not multiplied in.
        float weight = 0;

        // Columns 5 to 11 of a bar, truss or part row.
        auto amounts = [&](int at, int64_t n, float length, float lineLength, float lineWeight, bool rounded) {
            // Bars and truss parts go through r3Text, whole truss bars through decimalText with
            // three decimals.
            auto text = [rounded](float v) { return rounded ? r3Text(v) : decimalText(double(v), 3); };
            s->writeNum(at, 5, double(n), f.c);
            s->writeNum(at, 6, double(n * int64_t(p.totalCount)), f.c);
            s->writeStr(at, 7, text(length), f.c);
            s->writeStr(at, 8, text(lineLength), f.c);
            s->writeStr(at, 9, text(lineWeight), f.c);
            // lineLength already contains the bar count, so only the pieces are multiplied in
            // here. Four bars of 1.2 m give 4.8 m per component and, for 10 pieces, 48 m in this
            // column.
            s->writeStr(at, 10, text(pieces * lineLength), f.c);
            s->writeStr(at, 11, text(pieces * lineWeight), f.c);
        };

        for (const auto& b : r.rebars) {
            s->writeStr(row, 0, tableText(BarKindNames, b->kind), f.c);
            s->writeStr(row, 1, tableText(SteelGradeNames, b->grade), f.w);
            // A second radius of zero means a single diameter, stored as a number. Otherwise both
            // go in as text: radii of 0.004 and 0.005 give "8/10".
            if (b->radius2 == 0)
                s->writeNum(row, 2, double(diameterMm(b->radius)), f.c);
            else
                s->writeStr(row, 2, std::to_string(diameterMm(b->radius)) + "/" + std::to_string(diameterMm(b->radius2)),
                            f.c);
            placeCellPicture(*book, *s, row, kRebarDetailPictureCol, b->sketchPng, b->sketchWidth, b->sketchHeight, 8, -1e300, f.c);
            // The length is in metres and this column in millimetres, so 2.35 becomes 2350.
            s->writeStr(row, 4, std::to_string(roundHalfAway(double(b->unitLength) * 1000.0)), f.c);
            amounts(row, b->count, b->unitLength, b->totalLength, b->totalWeight, true);
            weight += b->totalWeight;
            ++row;
        }

        for (const auto& t : r.trusses) {
            if (!split) {
                const std::shared_ptr<walkingReinforcement> bar = trussBarOfSetting(*t);
                // Skipped before anything is written or added, so a truss without a bar leaves
                // neither a gap nor a share in the weight.
                if (!bar)
                    continue;
                s->writeStr(row, 0, t->name, f.c);
                s->writeStr(row, 1, tableText(SteelGradeNames, t->grade), f.c);
                s->writeStr(row, 2, tableText(TrussTypeNames, bar->typeIndex), f.c);
                placeCellPicture(*book, *s, row, kRebarDetailPictureCol, t->sketchPng, t->sketchWidth, t->sketchHeight, 8, 10,
                                 nullptr);
                s->writeStr(row, 4, decimalText(double(metresToMm(t->unitLength)), 0), f.c);
                amounts(row, t->count, t->unitLength, t->totalLength, t->totalWeight, false);
                weight += t->totalWeight;
                ++row;
                continue;
            }
            // Split: a fresh truss bar of the row's length and linked type gives one row per part.
            walkingReinforcement bar(nullptr);
            bar.setPathPoints({{VORN::Vector3(0, 0, 0), t->unitLength}});
            // The link is looked up by the truss name. A spec text takes precedence over the code,
            // the code is applied only if it differs from the current type, and without a link the
            // bar keeps its initial type.
            auto link = processor.trussCodes.find(t->name);
            if (link != processor.trussCodes.end()) {
                if (!link->second.text.empty())
                    bar.setSpecName(link->second.text);
                else if (link->second.code != bar.typeIndex)
                    bar.setTypeIndex(link->second.code);
            }
            // Runs after the length and type are set, because the parts measured below have to
            // reflect both.
            bar.updateGeometry();
            for (int j = 0; j < 3; ++j) {
                const std::shared_ptr<RebarData>& part = bar.bars[size_t(j)];
                if (!part)
                    continue;
                // Part 0 occurs once per truss, parts 1 and 2 twice: five trusses give 5, 10 and
                // 10.
                const int64_t n = j == 0 ? t->count : 2 * int64_t(t->count);
                const float length = part->computeLength();
                const float partWeight = part->computeWeight(-1);
                const float nf = float(n);
                s->writeStr(row, 0, j == 0 ? t->name : j == 1 ? std::string("腹筋") : std::string("下弦"), f.c);
                s->writeStr(row, 1, j == 1 ? "HPB300" : "HRB400", f.w);
                s->writeNum(row, 2, double(diameterMm(part->radius)), f.c);
                const bool web = j == 1;
                // The web row has its own sketch; parts 0 and 2 share the first one.
                placeCellPicture(*book, *s, row, kRebarDetailPictureCol, web ? t->sketch2Png : t->sketchPng,
                                 web ? t->sketch2Width : t->sketchWidth, web ? t->sketch2Height : t->sketchHeight, 8,
                                 -1e300, f.c);
                s->writeStr(row, 4, std::to_string(roundHalfAway(double(length) * 1000.0)), f.c);
                // Unlike the stored totals of a whole truss, these come from the part's own length
                // and weight times n: 3 m with n = 10 gives 30 m per component.
                amounts(row, n, length, length * nf, partWeight * nf, true);
                weight += partWeight * nf;
                ++row;
            }
        }
        // Goes into column 5, the first cell of the range merged when the header was written.
        s->writeStr(header, 5, "本构件钢筋重：" + r3Text(weight) + " kg", f.c);
    }

    book->printSheetsOnePageWide();
    // The result is kept in a variable because the book has to be released whether or not the save
    // worked.
    const bool saved = book->save(basePath + "_单构件钢筋明细表.xlsx");
    book->release();
    return saved;
}

}  // namespace zel
