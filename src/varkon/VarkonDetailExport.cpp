// The detailed Varkon export: one sheet with a block per component record listing its data,
// every bar with a picture of its shape, every truss bar (whole or split into its lines) and
// every embedded item; variant 10 writes the three companion workbooks first.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "foundation/FileDialogs.h"
#include "foundation/LogBase.h"
#include "foundation/NaturalOrder.h"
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

// Used both for the overwrite question and for the save, so the question is about the very file
// that gets replaced.
constexpr const char* kDetailBookName = "Varkon数据导出详表.xlsx";
constexpr const char* kWriteFailure = "请确保Excel文件可读写!";
constexpr int kDetailExportPictureCol = 3;

// component styles the top row, item the heading rows inside a block and data the values.
struct DetailExportFormats {
    xl::Format* component = nullptr;
    xl::Format* item = nullptr;
    xl::Format* data = nullptr;
};

// Diameter in millimetres from a radius: the product in single precision, truncated, so that a
// radius of 0.0045 m shows 9 (in double it would be 8.99999... and show 8).
int64_t truncatedDiameterMm(float radius)
{
    const float d = radius * 2000.0f;
    // NaN, infinity and magnitudes from 9.0e15 up give 0, because converting a float outside the
    // int64_t range is undefined behaviour.
    return std::isfinite(d) && std::fabs(d) < 9.0e15f ? int64_t(d) : 0;
}

// A bar without rebuild data gives an empty text. Kind 1 shows the name stored with the bar, and
// other kinds go through the shape table.
std::string shapeText(const rebarInfo& bar)
{
    if (!bar.rebuild)
        return {};
    if (bar.rebuild->kind == 1)
        return bar.rebuild->name;
    return tableText(BarShapeKindNames, bar.rebuild->kind);
}

void writeTopRow(xl::Sheet& s, const DetailExportFormats& f)
{
    // The wide ranges come first and later calls override them: column 3 goes from 10 to 40 and
    // column 12 from 10 to 20. Reordering the calls would change the widths.
    s.setCol(0, 12, 10);
    s.setCol(3, 3, 40);
    s.setCol(4, 4, 15);
    s.setCol(5, 6, 15);
    s.setCol(12, 13, 20);
    s.setCol(14, 32, 12);
    s.setCol(22, 22, 20);
    s.setCol(25, 25, 20);
    const char* headers[] = {"构件编号",    "楼栋",       "楼层",      "构件类型",        "标高段",
                             "尺寸-长",     "尺寸-宽",    "尺寸-高",   "砼标号",          "方量(m³)/块",
                             "方量-扣洞(m³)/块", "重量(t)/块", "总方量(m³)", "总方量-扣洞(m³)", "总重量(t)",
                             "模具编号",    "模台编号",   "备注1",     "面积(m²)/块",     "总面积(m²)"};
    // The bound must match the number of headings; they fill columns 12 to 31.
    for (int i = 0; i < 20; ++i)
        s.writeStr(0, 12 + i, headers[i], f.component);
}

// One block; returns the row after it (the separating row).
int writeBlock(xl::Book& book, xl::Sheet& s, const DetailExportFormats& f, const SheetComponentRecord& rec, int r, bool split,
               const std::string& project)
{
    const PlateInfo& p = *rec.plate;
    const TabPhaseResoult& res = *rec.sheet->result;
    const int64_t pieces = p.totalCount;
    // r comes in as the separating row and the block starts one below it. For the first block r is
    // 0, the top heading row, so its data row z is 1, its bar headings are row 2 and its bars
    // start at row 3.
    s.setRow(r, 30);
    const int z = ++r;
    s.setMerge(z, z, 0, 3);
    s.writeStr(z, 0, project + " /" + p.floorText + "F", f.data);
    s.writeStr(z, 4, "构件数量:" + std::to_string(p.totalCount), f.data);
    s.writeStr(z, 12, p.number, f.data);
    s.writeStr(z, 13, project, f.data);
    s.writeStr(z, 14, p.floorText + "F", f.data);
    s.writeStr(z, 15, tableText(ComponentKindNames, res.componentType), f.data);
    s.writeStr(z, 16, p.elevationText, f.data);
    // Plate sizes are held in metres and shown as whole millimetres, so 3.6 becomes 3600.
    s.writeStr(z, 17, decimalText(double(p.length * 1000.0f), 0), f.data);
    s.writeStr(z, 18, decimalText(double(p.width * 1000.0f), 0), f.data);
    s.writeStr(z, 19, decimalText(double(p.thickness * 1000.0f), 0), f.data);
    s.writeStr(z, 20, tableText(ConcreteGradeNames, p.concreteGrade), f.data);
    s.writeStr(z, 21, decimalText(double(p.volume), 3), f.data);
    s.writeStr(z, 23, decimalText(double(p.weight), 3), f.data);
    // The totals are taken from the plate as stored, not multiplied from the values per piece
    // here.
    s.writeStr(z, 24, decimalText(double(p.totalVolume), 3), f.data);
    s.writeStr(z, 26, decimalText(double(p.totalWeight), 3), f.data);

    s.setRow(z + 1, 25);
    const char* barHeaders[12] = {"钢筋编号", "级别",   "直径/规格", "钢筋图形", "计算公式(mm)", "根数",
                                  "总根数",   "单长(m)", "总长(m)",   "总重(kg)", "钢筋类型",     "备注"};
    for (int c = 0; c < 12; ++c)
        s.writeStr(z + 1, c, barHeaders[c], f.item);
    r = z + 2;
    // Bars and trusses are summed apart because the data row shows them in two separate texts.
    // Both sums are for one component.
    float barSum = 0, trussSum = 0;

    // r is captured by reference, so the counts land in the current row; call this before r is
    // advanced.
    auto counts = [&](int n) {
        s.writeNum(r, 5, n, f.data);
        // Widened before multiplying, so a large bar count times the pieces does not overflow an
        // int.
        s.writeNum(r, 6, double(int64_t(n) * pieces), f.data);
    };
    for (const auto& b : res.rebars) {
        s.writeStr(r, 0, b->mark, f.data);
        s.writeStr(r, 1, tableText(SteelGradeNames, b->grade), f.data);
        s.writeNum(r, 2, double(truncatedDiameterMm(b->radius)), f.data);
        placeCellPicture(book, s, r, kDetailExportPictureCol, b->sketchPng, b->sketchWidth, b->sketchHeight, 8, -1e300, nullptr);
        s.writeStr(r, 4, std::to_string(metresToMm(b->unitLength)), f.data);
        counts(b->count);
        s.writeStr(r, 7, decimalText(double(b->unitLength), 3), f.data);
        s.writeStr(r, 8, decimalText(double(b->totalLength), 3), f.data);
        s.writeStr(r, 9, decimalText(double(b->totalWeight), 3), f.data);
        s.writeStr(r, 10, shapeText(*b), f.data);
        s.writeStr(r, 11, b->remark, f.data);
        barSum += b->totalWeight;
        ++r;
    }

    for (const auto& t : res.trusses) {
        // Fetched in both modes, so a truss without a bar gets no row whether or not trusses are
        // split.
        const std::shared_ptr<walkingReinforcement> bar = trussBarOfSetting(*t);
        if (!bar)
            continue;
        if (!split) {
            s.writeStr(r, 0, t->mark, f.data);
            s.writeStr(r, 1, tableText(SteelGradeNames, t->grade), f.data);
            s.writeStr(r, 2, t->name, f.data);
            placeCellPicture(book, s, r, kDetailExportPictureCol, t->sketchPng, t->sketchWidth, t->sketchHeight, 8, 10, nullptr);
            s.writeStr(r, 4, std::to_string(metresToMm(t->unitLength)), f.data);
            counts(t->count);
            s.writeStr(r, 7, decimalText(double(t->unitLength), 3), f.data);
            s.writeStr(r, 8, decimalText(double(t->totalLength), 3), f.data);
            s.writeStr(r, 9, decimalText(double(t->totalWeight), 3), f.data);
            trussSum += t->totalWeight;
            ++r;
            continue;
        }
        // The geometry has to be current before the three lines are read, since their lengths and
        // weights are computed from them below.
        bar->updateGeometry();
        const std::string spec = bar->specName;
        // An empty spec is passed to the grade lookups as null. Otherwise the pointer refers to
        // the local copy, which outlives the loop.
        const std::string* specName = spec.empty() ? nullptr : &spec;
        for (int j = 0; j < 3; ++j) {
            const std::shared_ptr<RebarData>& line = bar->bars[size_t(j)];
            if (!line)
                continue;
            const int n = j == 0 ? t->count : 2 * t->count;
            const float length = line->computeLength();
            const float w = line->computeWeight(-1);
            const bool web = j == 1;
            s.writeStr(r, 0, j == 0 ? t->name : web ? std::string("腹筋") : std::string("下弦"), f.data);
            s.writeStr(r, 1, web ? lookupWalkingWebGrade(specName) : lookupWalkingChordGradeA(specName), f.data);
            // Rounded, unlike the diameters of the plain bars above, which are truncated.
            s.writeNum(r, 2, double(roundHalfAway(double(line->radius * 2.0f * 1000.0f))), f.data);
            placeCellPicture(book, s, r, kDetailExportPictureCol, web ? t->sketch2Png : t->sketchPng,
                             web ? t->sketch2Width : t->sketchWidth, web ? t->sketch2Height : t->sketchHeight, 8, 10,
                             nullptr);
            s.writeStr(r, 4, std::to_string(roundHalfAway(double(length * 1000.0f))), f.data);
            counts(n);
            s.writeStr(r, 7, decimalText(double(length), 3), f.data);
            s.writeStr(r, 8, decimalText(double(float(n) * length), 3), f.data);
            s.writeStr(r, 9, decimalText(double(float(n) * w), 3), f.data);
            // The weight of all n lines of this kind in one component, the same product as shown
            // in column 9.
            trussSum += float(n) * w;
            ++r;
        }
    }

    // The sums are complete only now, so these cells of row z are filled after the rows below it.
    s.setMerge(z, z, 5, 6);
    s.setMerge(z, z, 7, 9);
    s.writeStr(z, 5, "本构件钢筋重：" + decimalText(double(barSum), 3) + "kg", f.data);
    s.writeStr(z, 7, "本构件桁架筋重：" + decimalText(double(trussSum), 3) + "kg", f.data);

    // Written even when the component has no embedded items, so each block ends with at least this
    // heading.
    s.setRow(r, 15);
    s.writeStr(r, 0, "预埋编号", f.item);
    s.writeStr(r, 1, "名称", f.item);
    s.setMerge(r, r, 2, 3);
    s.writeStr(r, 2, "规格", f.item);
    s.writeStr(r, 4, "数量(个)", f.item);
    s.setMerge(r, r, 5, 7);
    s.writeStr(r, 5, "备注", f.item);
    ++r;
    // The three lists run on under the one heading, in this order and without a break between
    // them.
    for (const auto* list : {&res.embeds1, &res.embeds2, &res.embeds3})
        for (const auto& e : *list) {
            s.writeStr(r, 0, e->name, f.data);
            s.setMerge(r, r, 2, 3);
            s.writeStr(r, 2, e->spec, f.data);
            s.writeNum(r, 4, e->count, f.data);
            s.setMerge(r, r, 5, 7);
            s.writeStr(r, 5, e->remark, f.data);
            ++r;
        }
    // The row after the last item is still unused; the next block takes it as its separating row.
    return r;
}

}  // namespace

std::string chooseVarkonExportFolder()
{
    std::string folder;
    // A cancelled dialog and an empty choice are treated alike.
    if (!browseForProjectFolder(folder, "选择文件保存位置") || folder.empty())
        return {};
    std::error_code ec;
    // The overload with an error code does not throw. If the check itself fails it returns false,
    // and the export goes on without a question.
    if (std::filesystem::exists(std::filesystem::path(folder) / kDetailBookName, ec)) {
        os::MessageBoxRequest ask;
        ask.text = "该文件已经存在，确定要覆盖？";
        ask.caption = "警告";
        ask.buttons = os::MessageBoxButtons::OkCancel;
        ask.icon = os::MessageBoxIcon::Question;
        if (os::showMessageBox(ask) != os::MessageBoxAnswer::Ok)
            return {};
    }
    // Done last, and the caller appends the file name with a forward slash.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder;
}

// Returns the folder on success and an empty string otherwise. Cancelling is silent, while a
// failed companion or a failed save is reported in the console.
std::string ParmTabSearchProssor::exportVarkonDetail(int32_t variant)
{
    const std::string folder = chooseVarkonExportFolder();
    if (folder.empty())
        return folder;

    // A sheet missing its result or plate gets an empty number, so the comparison never
    // dereferences null.
    auto numberOf = [](const DwgDraw_SingleSubPlate* sheet) -> std::string {
        return sheet && sheet->result && sheet->result->plate ? sheet->result->plate->number : std::string();
    };
    // This reorders the member list itself, and the order remains after the export. It comes
    // before any book is written so that the companions receive the sorted sheets too. Sheets with
    // equal numbers keep their relative order.
    std::stable_sort(sheets.begin(), sheets.end(), [&](const DwgDraw_SingleSubPlate* a, const DwgDraw_SingleSubPlate* b) {
        return naturalOrderLess(numberOf(a), numberOf(b));
    });

    const std::string project = varkonProjectName();
    // A prefix rather than a file: the companion writers append their own suffix and extension to
    // it.
    const std::string basePath = (std::filesystem::path(folder) / project).string();
    // Only the rebar detail companion changes this, so other variants write each truss bar whole.
    bool split = false;
    if (variant == 10) {
        // The chain stops at the first failure, and companions already saved stay on disk. The
        // last call also brings back the split answer, so the user is asked once for both books.
        const bool companions = writeBomCalculationBook(basePath) && writeBomStatisticsBook(*this, basePath) &&
                                exportSingleComponentRebarDetail(*this, basePath, split);
        // The main book is not started when a companion failed.
        if (!companions) {
            consolePrint(kWriteFailure, kConsoleError);
            return {};
        }
    }

    xl::Book* book = xl::xlCreateXMLBookW();
    if (!book)
        return {};
    xl::Sheet* sheet = book->addSheet("Sheet1");
    if (!sheet) {
        book->release();
        return {};
    }
    DetailExportFormats f;
    xl::Font* componentFont = book->addFont();
    componentFont->setBold(true);
    componentFont->setColor(xl::COLOR_LAVENDER);
    xl::Font* itemFont = book->addFont();
    itemFont->setBold(true);
    itemFont->setColor(xl::COLOR_BLACK);
    // All three formats are centred here. The fonts follow below for the two heading formats, and
    // data keeps the default font.
    for (xl::Format** format : {&f.component, &f.item, &f.data}) {
        *format = book->addFormat();
        (*format)->setAlignH(xl::ALIGNH_CENTER);
        (*format)->setAlignV(xl::ALIGNV_CENTER);
    }
    f.component->setFont(componentFont);
    f.item->setFont(itemFont);
    writeTopRow(*sheet, f);

    // Starts at the top heading row, which serves as the separating row of the first block. Each
    // call returns the starting row of the next.
    int r = 0;
    for (const SheetComponentRecord& rec : componentRecords(*this))
        r = writeBlock(*book, *sheet, f, rec, r, split, project);

    book->printSheetsOnePageWide();
    const bool saved = book->save(folder + "/" + kDetailBookName);
    // Released before the result is checked, so both outcomes free the book.
    book->release();
    if (!saved) {
        consolePrint(kWriteFailure, kConsoleError);
        return {};
    }
    return folder;
}

}  // namespace zel
