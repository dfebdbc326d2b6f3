// The statistics companion of the Varkon export: per component record its sizes, area, volume
// and bar weights; the embedded items per kind; the truss bars; and the material list.
#include <climits>
#include <map>
#include <utility>

#include "foundation/NumberHelpers.h"
#include "foundation/SharedNameTables.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "varkon/VarkonBooks.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"

namespace zel {

namespace {

// Marks an item without a size. Zero would not do, as it is a size that can be written.
constexpr int64_t kNoSize = INT64_MIN;

// The two cell formats shared by the sheets; the book creates them, and wrapped is used for
// component name columns.
struct StatisticsFormats {
    xl::Format* plain = nullptr;
    xl::Format* wrapped = nullptr;
};

// Serves bars and trusses alike, since both lists hold rebarInfo. An empty list gives 0.
float weightSum(const std::vector<std::shared_ptr<rebarInfo>>& rows)
{
    float sum = 0;
    for (const auto& r : rows)
        sum += r->totalWeight;
    return sum;
}

// Drops spaces, tabs and newlines byte by byte. This cannot split a UTF-8 character, because the
// bytes of a multi-byte character are all outside ASCII.
std::string withoutBlanks(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n')
            out += c;
    return out;
}

// Lets callers loop over the three embed lists with i from 0 to 2; an i other than 0 or 1 gives
// embeds3.
const std::vector<std::shared_ptr<embedInfo>>* embedLists(const TabPhaseResoult& r, int i)
{
    return i == 0 ? &r.embeds1 : i == 1 ? &r.embeds2 : &r.embeds3;
}

// One row per component record, with values for one piece on the left and for all pieces on the
// right. The title fills rows 0 and 1, the headers row 2, and data starts at row 3.
void writeStatisticsSheet(xl::Sheet& s, const StatisticsFormats& f, const std::vector<SheetComponentRecord>& records,
                          const std::string& kind, int32_t firstKind)
{
    s.setCol(0, 0, 5, f.plain);
    s.setCol(1, 1, 15, f.wrapped);
    s.setCol(2, 3, 15, f.plain);
    s.setCol(4, 4, 18, f.plain);
    s.setCol(5, 10, 15, f.plain);
    s.setCol(11, 11, 18, f.plain);
    s.setCol(12, 15, 15, f.plain);
    s.setMerge(0, 1, 0, 15);
    s.writeStr(0, 0, kind + "统计一览表", f.plain);
    // Column 4 is null here and column 15 is not listed, because both texts depend on the
    // component kind; they are written after the loop.
    const char* headers[16] = {"序号",           "构件名称",       "实际跨度（mm）",
                               "实际宽度（mm）", nullptr,          "面积（m2）/块",
                               "体积（m3）/块",  "钢筋重量（kg）", "桁架筋重量(kg)",
                               "重量（t）/块",   "总块数（块）",   "桁架筋总重量（kg）",
                               "钢筋总重量（kg）", "总面积（m2）",   "总体积（m3）"};
    for (int c = 0; c < 15; ++c)
        if (headers[c])
            s.writeStr(2, c, headers[c], c == 1 ? f.wrapped : f.plain);
    s.writeStr(2, 4, firstKind == 0 ? "厚度（mm）" : "高度（mm）", f.plain);
    s.writeStr(2, 15, kind + "总重量（t）", f.plain);

    int row = 3;
    for (const SheetComponentRecord& rec : records) {
        const PlateInfo& p = *rec.plate;
        const TabPhaseResoult& r = *rec.sheet->result;
        const float bars = weightSum(r.rebars), trusses = weightSum(r.trusses);
        // The area is derived from the volume: 0.72 divided by a thickness of 0.06 gives 12. A
        // thickness of zero gives area 0 instead of a division by zero.
        const float area = p.thickness != 0 ? p.volume / p.thickness : 0.0f;
        const float pieces = float(p.totalCount);
        // The serial number comes from the record's sheet index, not from the row.
        s.writeNum(row, 0, rec.sheetIndex + 1, f.plain);
        s.writeStr(row, 1, p.number, f.wrapped);
        s.writeNum(row, 2, double(metresToMm(p.length)), f.plain);
        s.writeNum(row, 3, double(metresToMm(p.width)), f.plain);
        s.writeNum(row, 4, double(metresToMm(p.thickness)), f.plain);
        s.writeStr(row, 5, r3Text(area), f.plain);
        s.writeStr(row, 6, r3Text(p.volume), f.plain);
        s.writeStr(row, 7, r3Text(bars), f.plain);
        s.writeStr(row, 8, r3Text(trusses), f.plain);
        s.writeStr(row, 9, r3Text(p.weight), f.plain);
        s.writeNum(row, 10, p.totalCount, f.plain);
        // Totals are the weight of one piece times the piece count: 4 pieces with 2.5 of trusses
        // each give 10.
        s.writeStr(row, 11, r3Text(pieces * trusses), f.plain);
        s.writeStr(row, 12, r3Text(pieces * bars), f.plain);
        s.writeStr(row, 13, r3Text(pieces * area), f.plain);
        s.writeStr(row, 14, r3Text(p.totalVolume), f.plain);
        s.writeStr(row, 15, r3Text(p.totalWeight), f.plain);
        ++row;
    }
}

// Works in two passes: the first gives each distinct embedded item its own column, the second
// writes the counts of each component under those columns.
void writeAttachedPartsSheet(xl::Sheet& s, const StatisticsFormats& f, const ParmTabSearchProssor& processor,
                             const std::vector<SheetComponentRecord>& records, const std::string& kind)
{
    s.setCol(0, 0, 5, f.plain);
    s.setCol(1, 1, 15, f.wrapped);
    s.setCol(2, 8, 20, f.plain);
    s.setMerge(0, 1, 0, 8);
    s.writeStr(0, 0, kind + "附属构件一览表", f.plain);
    s.writeStr(2, 0, "序号", f.plain);
    s.writeStr(2, 1, "构件名称", f.wrapped);

    // Blanks are removed so that items differing only in spacing share a column. Both passes must
    // build the key in this one way.
    auto keyOf = [](const embedInfo& e) { return withoutBlanks(e.name) + "-" + withoutBlanks(e.spec); };
    std::map<std::string, int> columns;
    for (const DwgDraw_SingleSubPlate* sheet : processor.sheets) {
        if (!sheet || !sheet->result)
            continue;
        for (int i = 0; i < 3; ++i)
            for (const auto& e : *embedLists(*sheet->result, i)) {
                const std::string key = keyOf(*e);
                // A known key keeps its column. Once the sheet's columns are used up, new keys get
                // none, and the second pass skips them because the lookup fails.
                if (columns.count(key) || 2 + int(columns.size()) >= xl::kMaxCols)
                    continue;
                // Columns 0 and 1 are taken by serial number and name, so the first key gets
                // column 2 and the next one column 3.
                const int col = 2 + int(columns.size());
                columns.emplace(key, col);
                s.writeStr(2, col, key, f.plain);
                // The width follows the key's length in bytes, so a Chinese character, three bytes
                // in UTF-8, counts for three.
                s.setCol(col, col, double(key.size() + 2));
            }
    }

    int row = 3;
    for (const SheetComponentRecord& rec : records) {
        // Data starts at row 3, so row - 2 numbers the components from 1.
        s.writeNum(row, 0, row - 2, f.plain);
        s.writeStr(row, 1, rec.plate->number, f.wrapped);
        for (int i = 0; i < 3; ++i)
            for (const auto& e : *embedLists(*rec.sheet->result, i)) {
                auto it = columns.find(keyOf(*e));
                if (it != columns.end())
                    s.writeNum(row, it->second, e->count, f.plain);  // a later equal key replaces
            }
        ++row;
    }
}

// One row per truss entry of each component; the serial number runs on across components, and a
// component without trusses adds no row.
void writeTrussSheet(xl::Sheet& s, const StatisticsFormats& f, const std::vector<SheetComponentRecord>& records)
{
    s.setCol(0, 0, 5, f.plain);
    s.setCol(1, 6, 15, f.plain);
    s.setMerge(0, 1, 0, 6);
    s.writeStr(0, 0, "叠合板桁架筋一览表", f.plain);
    const char* headers[7] = {"序号", "桁架筋规格", "道数", "单道长度(mm)", "单根重(kg)", "总长(mm)", "总重(kg)"};
    for (int c = 0; c < 7; ++c)
        s.writeStr(2, c, headers[c], f.plain);
    int row = 3;
    for (const SheetComponentRecord& rec : records) {
        const float pieces = float(rec.plate->totalCount);
        for (const auto& t : rec.sheet->result->trusses) {
            s.writeNum(row, 0, row - 2, f.plain);
            s.writeStr(row, 1, t->name, f.plain);
            // Widened to 64 bits before multiplying, so the product of two 32-bit counts cannot
            // overflow.
            s.writeNum(row, 2, double(int64_t(rec.plate->totalCount) * t->count), f.plain);
            s.writeNum(row, 3, double(metresToMm(t->unitLength)), f.plain);
            s.writeStr(row, 4, r3Text(t->unitWeight), f.plain);
            s.writeNum(row, 5, double(metresToMm(pieces * t->totalLength)), f.plain);
            s.writeStr(row, 6, r3Text(pieces * t->totalWeight), f.plain);
            ++row;
        }
    }
}

// Lists each component's bars, trusses and embedded items, one per row, in that order. Counts are
// those of one component and are not multiplied by its number of pieces, unlike in the truss
// sheet.
void writeMaterialList(xl::Sheet& s, const StatisticsFormats& f, const std::vector<SheetComponentRecord>& records,
                       const std::string& kind, const std::string& project)
{
    s.setCol(0, 0, 5, f.plain);
    s.setCol(1, 4, 15, f.plain);
    s.setCol(5, 5, 20, f.plain);
    s.setCol(6, 6, 15, f.plain);
    s.setCol(7, 8, 10, f.plain);
    s.setCol(9, 9, 20, f.plain);
    s.setMerge(0, 1, 0, 9);
    s.writeStr(0, 0, "构件配料单", f.plain);
    s.writeStr(2, 0, "工厂", f.plain);
    s.writeStr(2, 2, "项目名称", f.plain);
    s.writeStr(2, 3, project, f.plain);
    s.writeStr(2, 4, "构件类型", f.plain);
    s.setMerge(2, 2, 5, 9);
    s.writeStr(2, 5, kind, f.plain);
    const char* headers[10] = {"序号", "构件名称", "类别", "名称1", "名称2", "规格", "尺寸(mm)", "单位", "数量", "备注"};
    for (int c = 0; c < 10; ++c)
        s.writeStr(3, c, headers[c], f.plain);

    // Row 3 holds the headers here, so items start at row 4. The running number goes on over all
    // components.
    int row = 4, running = 1;
    for (const SheetComponentRecord& rec : records) {
        const TabPhaseResoult& r = *rec.sheet->result;
        // Remembered so the component's name cell can be merged over its items once their number
        // is known.
        const int first = row;
        // One item row; texts left empty and kNoSize leave their cells out.
        auto item = [&](const char* kindText, const std::string& name1, const std::string& name2,
                        const std::string& spec, int64_t sizeMm, const char* unit, int32_t count,
                        const std::string& remark) {
            s.writeNum(row, 0, running++, f.plain);
            s.writeStr(row, 2, kindText, f.plain);
            for (const auto& [col, text] : {std::pair<int, const std::string*>{3, &name1}, {4, &name2}, {5, &spec},
                                            {9, &remark}})
                if (!text->empty())
                    s.writeStr(row, col, *text, f.plain);
            if (sizeMm != kNoSize)
                s.writeNum(row, 6, double(sizeMm), f.plain);
            s.writeStr(row, 7, unit, f.plain);
            s.writeNum(row, 8, count, f.plain);
            ++row;
        };
        for (const auto& b : r.rebars)
            item("钢材类", "螺纹钢", tableText(BarKindNames, b->kind), tableText(SteelGradeNames, b->grade),
                 metresToMm(b->unitLength), "根", b->count, "");
        for (const auto& t : r.trusses)
            item("钢筋半成品类", "三角桁架", "", t->name, metresToMm(t->unitLength), "根", t->count, "");
        // The second name depends on which embed list an item is in; the empty text for the third
        // leaves the cell out.
        const char* second[3] = {"金", "止水节", ""};
        for (int i = 0; i < 3; ++i)
            for (const auto& e : *embedLists(r, i))
                item("水电预埋件类", e->name, second[i], e->spec, kNoSize, "个", e->count, e->remark);
        // Without items there is no range to merge, since row - 1 would lie above first; such a
        // component does not appear.
        if (row > first) {
            s.setMerge(first, row - 1, 1, 1);
            s.writeStr(first, 1, rec.plate->number, f.plain);
        }
    }
}

}  // namespace

// Creates the four sheets first, then fills them from one list of component records, saves and
// releases the book. False means that the book or a sheet could not be created or that saving
// failed.
bool writeBomStatisticsBook(const ParmTabSearchProssor& processor, const std::string& basePath)
{
    xl::Book* book = xl::xlCreateXMLBookW();
    if (!book)
        return false;
    StatisticsFormats f;
    f.plain = book->addFormat();
    f.plain->setAlignH(xl::ALIGNH_CENTER);
    f.plain->setAlignV(xl::ALIGNV_CENTER);
    // Built on plain, so only the wrapping is set here.
    f.wrapped = book->addFormat(f.plain);
    f.wrapped->setWrap(true);

    xl::Sheet* stats = book->addSheet("Sheet1");
    xl::Sheet* parts = book->addSheet("Sheet2");
    xl::Sheet* truss = book->addSheet("Sheet3");
    xl::Sheet* material = book->addSheet("Sheet5");
    if (!stats || !parts || !truss || !material) {
        book->release();
        return false;
    }
    // The first drawing decides the kind used in titles and sheet names for the whole book;
    // without a result there it is kind 0.
    int32_t firstKind = 0;
    if (!processor.sheets.empty() && processor.sheets.front() && processor.sheets.front()->result)
        firstKind = processor.sheets.front()->result->componentType;
    const std::string kind = tableText(ComponentKindNames, firstKind);
    stats->setName(kind + "统计");
    parts->setName(kind + "附属构件");
    truss->setName("桁架筋统计表");
    material->setName("构件配料单");

    // Made once, so the sheets list the components in the same order.
    const std::vector<SheetComponentRecord> records = componentRecords(processor);
    writeStatisticsSheet(*stats, f, records, kind, firstKind);
    writeAttachedPartsSheet(*parts, f, processor, records, kind);
    writeTrussSheet(*truss, f, records);
    writeMaterialList(*material, f, records, kind, varkonProjectName());

    book->printSheetsOnePageWide();
    const bool saved = book->save(basePath + "_bom统计一览.xlsx");
    book->release();
    return saved;
}

}  // namespace zel
