// The member statistics sheet "统计一览" of the member books: per floor the title, the headers,
// the members of the kind in export order (beams and columns only when prefabricated), the
// reverse models of the kind and the gap; read back by our reader and by openpyxl / xlrd.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "../column/bars/ColumnStackFixture.h"
#include "../drawing/wall/WallTestWalls.h"
#include "../drawing/stair/StairSheetFixtures.h"
#include "../slab/pipeline/PipelineFixtures.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "WorkbookReadBack.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/SketchImageSet.h"
#include "floor/FloorLayer.h"
#include "production/MemberStatisticsSheets.h"
#include "production/SlabStatisticsSheets.h"
#include "statistics/WallWorkbookRows.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "reverse/VirtualRevModel.h"
#include "wall/Wall_prefab3D.h"
#include "vorn/core/Image.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

using namespace zel;

namespace {

// Builds one entry of a reverse model. The sizes are in metres while the sheets show millimetres,
// so 0.6 becomes 600 and 2.4 becomes 2400 in the expected cells; grade index 2 comes out as C30.
std::shared_ptr<PlateInfo> memberPlate(const std::string& number, int count, float volume, float weight)
{
    auto p = std::make_shared<PlateInfo>();
    p->number = number;
    p->totalCount = count;
    p->volume = volume;
    p->weight = weight;
    p->length = 0.6f;
    p->width = 0.6f;
    p->thickness = 2.4f;
    p->concreteGrade = 2;
    return p;
}

// A reverse model standing for that member type, with bar rows weighing 4 + 6 kg.
std::shared_ptr<VirtualRevModel> memberModel(uint32_t type, std::vector<std::shared_ptr<PlateInfo>> plates)
{
    auto model = makeObject<VirtualRevModel>();
    model->memberType = type;
    model->record = std::make_shared<TabPhaseResoult>();
    // The first entry is stored apart from the others: plates.front() goes to record->plate and
    // the remaining ones to morePlates. The vector must therefore hold at least one entry, and the
    // writers have to take both places for a complete list.
    model->record->plate = plates.front();
    model->record->morePlates.assign(plates.begin() + 1, plates.end());
    // The two bar weights belong to the record, not to an entry, so each entry of the model shows
    // the same 4 + 6 = 10 kg per component, whatever its own count.
    for (float w : {4.0f, 6.0f}) {
        auto bar = std::make_shared<rebarInfo>();
        bar->totalWeight = w;
        model->record->rebars.push_back(bar);
    }
    return model;
}

// The parameter is the book format. Each TEST_P below runs once for .xlsx and once for .xls, and
// checks that need openpyxl or LibreOffice are guarded by isXlsx().
class MemberStatisticsSheetTest : public ::testing::TestWithParam<xl::Book::Kind> {};

// The cells holding the members' names, texts whatever they read ("1", "3"): column B of the
// statistics and embedded-parts sheets, the component number (column O) of the detail sheet.
bool isMemberNameCell(const std::string& cell)
{
    // A cell reads as sheet name, exclamation mark, column letters and row number. The digit test
    // after the prefix keeps a longer column out: "统计一览!B4" matches, "统计一览!BA4" does not.
    for (const std::string column : {"统计一览!B", "预埋件明细表!B", "钢筋明细表(选择单构件输入构件)!O"})
        if (cell.rfind(column, 0) == 0 && cell.size() > column.size() &&
            std::isdigit(static_cast<unsigned char>(cell[column.size()])))
            return true;
    return false;
}

// "SHEET COLUMN FORMAT" once for each number format that openpyxl finds on the number cells of
// a column of the book's cut list and rebar detail sheets, body rows only.
std::string barSheetNumberFormats(const std::string& path)
{
    // Header and title cells hold strings and so drop out by the type test, which leaves the
    // figures of the body. Booleans are excluded by name because Python counts bool as a kind of
    // int. The set keeps one line per sheet, column and format.
    const char* reader = R"(import sys, openpyxl
seen = set()
for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:
    if ws.title not in ('钢筋下料统计表', '钢筋明细表(选择单构件输入构件)'):
        continue
    for row in ws.iter_rows():
        for c in row:
            if isinstance(c.value, (int, float)) and not isinstance(c.value, bool):
                seen.add('%s %s %s' % (ws.title, c.column_letter, c.number_format))
print('\n'.join(sorted(seen)))
)";
    std::string out;
    if (testsupport::runProgram({testsupport::debianPython(), "-c", reader, path}, &out) != 0)
        return "reader failed: " + out;
    return out;
}

// Saves the .xlsx book, checks it, has LibreOffice convert every sheet to CSV and compares the
// values with openpyxl's.
// LibreOffice reads the values openpyxl reads and computes the formulas' stored values; the
// sheets named in figureSheets hold no number as text but the members' names. The cut list's
// and the detail sheet's lengths in millimetres show whole numbers, their metres and kilograms
// three decimals.
void expectLibreOfficeValues(xl::Book& book, const std::string& name, const std::vector<std::string>& figureSheets = {})
{
    // The saved book, the CSV files and the LibreOffice profile all lie under this one scratch
    // directory, so the object has to live until the last program has run.
    const testsupport::TempDir scratch("memberbook");
    const auto& dir = scratch.path();
    std::filesystem::create_directories(dir / "csv");
    const std::string path = (dir / (name + ".xlsx")).string();
    ASSERT_TRUE(book.save(path)) << book.errorMessage();
    EXPECT_EQ(testsupport::validateWorkbook(path), "ok");
    if (!figureSheets.empty()) {
        std::string figures;
        // Collects the offending cells into one string before comparing, so a failure names all of
        // them at once. Member names such as "1" are legitimately text and are passed over.
        for (const std::string& cell : testsupport::numericTextCells(path, figureSheets))
            if (!isMemberNameCell(cell))
                figures += cell + "\n";
        EXPECT_EQ(figures, "");
    }
    const std::string formats = barSheetNumberFormats(path);
    for (const char* column : {"G", "I"})
        for (const char* format : {"0.000", "General"})
            EXPECT_EQ(formats.find(std::string("钢筋下料统计表 ") + column + " " + format + "\n"), std::string::npos)
                << formats;
    // Columns H and J are the unit and total weight in kilograms. General would show as many
    // decimals as the value happens to have, so it must not occur here.
    for (const char* column : {"H", "J"})
        EXPECT_EQ(formats.find(std::string("钢筋下料统计表 ") + column + " General\n"), std::string::npos) << formats;
    for (const char* column : {"E", "H", "I", "J", "K", "L"})
        EXPECT_EQ(formats.find(std::string("钢筋明细表(选择单构件输入构件) ") + column + " General\n"), std::string::npos)
            << formats;
    // E is missing from this list on purpose: whole numbers are right for its millimetres. The
    // closing "\n" matters here, since " 0" alone would also be found in " 0.000".
    for (const char* column : {"H", "I", "J", "K", "L"})
        EXPECT_EQ(formats.find(std::string("钢筋明细表(选择单构件输入构件) ") + column + " 0\n"), std::string::npos)
            << formats;
    std::string out;
    // The profile of its own keeps this run apart from a LibreOffice already open for the same
    // user, which could otherwise take over the call. The last option, -1, asks for a CSV file per
    // sheet instead of one for the first sheet. Conversion is asserted because the comparison
    // below has nothing to read without its files.
    ASSERT_EQ(testsupport::runProgram({"soffice", "-env:UserInstallation=file://" + (dir / "profile").string(),
                                       "--headless", "--convert-to",
                                       "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                                       "--outdir", (dir / "csv").string(), path},
                                      &out),
              0)
        << out;
    // Drops the converter's messages so that a failure below reports the output of the comparison.
    out.clear();
    EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       (testsupport::dataDir() / "xl" / "compare_csv.py").string(), path,
                                       (dir / "csv").string()},
                                      &out),
              0)
        << out;
}

}  // namespace

// Covers order, serials, filtering by kind, unit conversion and the gap between floors in a single
// sheet. The first floor has three listed columns, one unlisted column and three models; the
// second floor is empty and must still get its title and headers.
TEST_P(MemberStatisticsSheetTest, ColumnsInExportOrderThenTheirReverseModels)
{
    zel::testing::ColumnStack stack(2);
    // The storey count must not multiply the members: the quantity cell of a column is still
    // expected to be 1.
    stack.floor(0).storeyCount = 3;
    // The names are added as 10, 9, 3, so neither insertion order nor plain string order (10, 3,
    // 9) gives the expected 3, 9, 10. Only a comparison by numeric value passes.
    for (const char* name : {"10", "9", "3"}) {
        auto c = stack.column(0, float(std::atoi(name)), 0);
        c->name = name;
        c->setDetailFlag(1);
    }
    auto plain = stack.column(0, 20, 0);  // not prefabricated: not listed, no serial
    plain->name = "1";
    plain->setDetailFlag(0);
    // A column model of three entries, then models the column sheet leaves out (beam, slab).
    stack.floor(0).addChild(memberModel(
        0x2000, {memberPlate("KZ1", 3, 1.2345f, 2.5f), memberPlate("KZ2", 1, 0.5f, 1.0f), memberPlate("KZ3", 2, 1, 1)}));
    // Models are picked by memberType. The column sheet takes 0x2000 and has to skip 0x200 here
    // and 0x100000 below, so KL1 and B1 must neither take a serial nor a row.
    stack.floor(0).addChild(memberModel(0x200, {memberPlate("KL1", 1, 1, 1)}));
    stack.floor(0).addChild(memberModel(0x100000, {memberPlate("B1", 1, 1, 1)}));

    ExportDxfParm parm;
    parm.floors = {&stack.floor(0), &stack.floor(1)};
    xl::Book book(GetParam());
    xl::Format* centre = book.addFormat();
    xl::Format* wrap = book.addFormat();
    // A null sheet must be tolerated and yields a count of 0.
    EXPECT_EQ(writeComponentStatisticsSheet(parm, MemberBookKind::Column, nullptr, centre, wrap, nullptr), 0);
    xl::Sheet* sheet = book.addSheet("Sheet1");
    // The result counts serials, not rows: three columns plus one model make 4, although the
    // model's three entries fill three rows.
    EXPECT_EQ(writeComponentStatisticsSheet(parm, MemberBookKind::Column, sheet, centre, wrap, nullptr), 4);
    EXPECT_EQ(std::string(sheet->name()), "统计一览");

    const std::string second = "构件统计一览表(第" + stack.floor(1).floorRangeText() + "层)";
    // Expected cells by zero-based row and column. The prefix gives the stored type, "s:" for text
    // and "n:" for a number, and "-" means an empty cell. Rows 0 and 1 are the title, row 2 the
    // headers, so the body starts at row 3. For KZ1 with count 3 the totals are 10 x 3 = 30 kg and
    // 2.5 x 3 = 7.5 t.
    const struct {
        int row, col;
        std::string text;
    } cells[] = {
        {0, 0, "s:构件统计一览表(第" + stack.floor(0).floorRangeText() + "层)"}, {2, 0, "s:序号"},
        {2, 1, "s:构件名称"}, {2, 12, "s:总重量(t)"},
        // Members in natural order of their names, one each whatever the storeys.
        {3, 0, "n:1"}, {3, 1, "s:3"}, {3, 9, "n:1"}, {4, 0, "n:2"}, {4, 1, "s:9"}, {5, 0, "n:3"}, {5, 1, "s:10"},
        // The reverse model: one serial over its three entries, weights in tonnes as drawn.
        {6, 0, "n:4"}, {6, 1, "s:KZ1"}, {6, 2, "n:600"}, {6, 4, "n:2400"}, {6, 5, "n:1.235"}, {6, 6, "s:C30"},
        {6, 7, "n:10"}, {6, 8, "n:2.500"}, {6, 9, "n:3"}, {6, 10, "n:30"}, {6, 11, "n:3.705"},  // three blocks of the 1.235 shown
       
        {6, 12, "n:7.500"}, {7, 0, "n:4"}, {7, 1, "s:KZ2"}, {7, 7, "n:10"}, {7, 10, "n:10"},
        {8, 0, "n:4"}, {8, 1, "s:KZ3"}, {9, 0, "-"}, {9, 1, "-"},
        // Ten blank rows, then the empty floor's title and headers.
        {19, 0, "s:" + second}, {21, 0, "s:序号"}, {22, 0, "-"}};

    const bool xlsx = book.isXlsx();
    const testsupport::TempDir scratch("memberstats");
    const auto& dir = scratch.path();
    const std::string path = (dir / (xlsx ? "stats.xlsx" : "stats.xls")).string();
    ASSERT_TRUE(book.save(path)) << book.errorMessage();
    // The expectations are checked against a second book loaded from the file, so they cover what
    // was stored and not just what the writer left in memory.
    xl::Book back(GetParam());
    ASSERT_TRUE(back.load(path)) << back.errorMessage();
    for (const auto& c : cells)
        EXPECT_EQ(testsupport::readBackCell(*back.getSheet(0), c.row, c.col), c.text) << "row " << c.row << " col " << c.col;
    if (xlsx) {
        EXPECT_EQ(testsupport::validateWorkbook(path), "ok");
        const auto lines = testsupport::dumpWorkbook(path);
        // The merge ranges are one-based: A1:M2 is the title over rows 0 and 1 and all thirteen
        // columns, and A20:M21 is the second floor's title at row index 19.
        for (const char* line : {"merge A1:M2", "merge A20:M21"})
            EXPECT_TRUE(testsupport::hasDumpLine(lines, line)) << line << "\n" << testsupport::joinedLines(lines);
    }
}

namespace {

// A PNG of that size, as the reverse modelling stores a bar's sketch.
std::string memberPng(uint32_t width, uint32_t height)
{
    // Only the dimensions matter to the sheets, so no pixels are drawn. They must agree with the
    // sketchWidth and sketchHeight which the tests set beside the picture.
    VORN::Image image;
    image.create(width, height, VORN::PF_R8G8B8);
    const std::vector<uint8_t> bytes = image.encode("png");
    return std::string(bytes.begin(), bytes.end());
}

// Saves and reads the book back with our reader; for .xlsx also openpyxl's checks and dump.
std::vector<std::string> memberRoundTrip(xl::Book& book, const std::string& name, xl::Sheet*& back,
                                         std::unique_ptr<xl::Book>& holder)
{
    // The caller passes in holder because the sheet handed out through back belongs to the book
    // that holder owns. The holder has to stay alive for as long as back is used.
    const bool xlsx = book.isXlsx();
    const testsupport::TempDir scratch("memberstats");
    const auto& dir = scratch.path();
    const std::string path = (dir / (name + (xlsx ? ".xlsx" : ".xls"))).string();
    EXPECT_TRUE(book.save(path)) << book.errorMessage();
    holder = std::make_unique<xl::Book>(xlsx ? xl::Book::Kind::Xlsx : xl::Book::Kind::Xls);
    EXPECT_TRUE(holder->load(path)) << holder->errorMessage();
    back = holder->getSheet(0);
    std::vector<std::string> lines;
    if (xlsx) {
        EXPECT_EQ(testsupport::validateWorkbook(path), "ok");
        lines = testsupport::dumpWorkbook(path);
    } else {
        // The .xls branch goes through a separate dump script, which has to finish with exit code
        // 0. This gives the old format a second reader beside our own.
        std::string out;
        EXPECT_EQ(testsupport::runProgram(
                      {testsupport::debianPython(), (testsupport::dataDir() / "xl" / "dump_xls.py").string(), path},
                      &out),
                  0)
            << out;
        // Splits the output at line breaks. Each pass starts one character after the last break,
        // so "a\nb\n" gives "a" and "b"; text after the final break would not be added.
        size_t start = 0;
        for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(out.substr(start, end - start));
    }
    return lines;
}

}  // namespace

// Two real columns come first and then a model with hand-set bars, so the expected figures can be
// worked out for the model's rows while the columns show that serials run on across both sources.
TEST_P(MemberStatisticsSheetTest, CuttingListNumbersBarRowsAndListsTheReverseModelsInMillimetres)
{
    zel::testing::ColumnStack stack(2);
    for (const char* name : {"2", "1"}) {
        auto c = stack.column(0, float(std::atoi(name)), 0);
        c->name = name;
        c->setDetailFlag(1);
        c->setSixFlags(1);
        c->regenerate();
        c->collectRebarStatistics();  // the export's preparation of the members
    }
    // Entries of counts 4 and 1; a bar of radius 0.006 and 1.2345 m (2.5 m in all) with a
    // picture, and a two-diameter bar without one.
    auto model = memberModel(0x2000, {memberPlate("KZ1", 4, 1, 1), memberPlate("KZ2", 1, 1, 1)});
    // A reference to the record's own list: the changes below reach the model without being
    // written back.
    auto& bars = model->record->rebars;
    bars[0]->radius = 0.006f;
    bars[0]->grade = 2;
    bars[0]->count = 2;
    // Per component the bar is 1.2345 m, shown rounded as 1235 mm. The entry's count multiplies
    // the other figures: with count 4, 2 bars become 8, 2.5 m becomes 10000 mm and 2.192 kg
    // becomes 8.768 kg. The entry with count 1 keeps 2 bars and 2500 mm.
    bars[0]->unitLength = 1.2345f;
    bars[0]->totalLength = 2.5f;
    bars[0]->unitWeight = 1.096f;
    bars[0]->totalWeight = 2.192f;
    bars[0]->sketchPng = memberPng(200, 100);
    bars[0]->sketchWidth = 200;
    bars[0]->sketchHeight = 100;
    bars[1]->radius = 0.006f;
    // A second radius turns the diameter cell from the number 12 into the text "12/10", first
    // diameter before second. Both are twice the radius in millimetres.
    bars[1]->radius2 = 0.005f;
    bars[1]->count = 1;
    // An index outside the grade table must leave the grade cell empty instead of reading past the
    // table.
    bars[1]->grade = 99;  // a grade index beyond the table
    stack.floor(0).addChild(model);

    ExportDxfParm parm;
    parm.floors = {&stack.floor(0), &stack.floor(1)};
    xl::Book book(GetParam());
    xl::Format* centre = book.addFormat();
    MemberBookPictures pictures;
    SketchImageSet sketches;
    // The call with a null sheet comes first and shares the picture collections with the real
    // call, so it must not disturb what the second call writes.
    writeRebarCuttingSheet(parm, MemberBookKind::Column, nullptr, centre, centre, nullptr, book, &sketches, pictures);
    xl::Sheet* sheet = book.addSheet("Sheet2");
    writeRebarCuttingSheet(parm, MemberBookKind::Column, sheet, centre, centre, nullptr, book, &sketches, pictures);
    EXPECT_EQ(std::string(sheet->name()), "钢筋下料统计表");
    // Read after the sheet is written, so that it is the final width of the picture column, on
    // which the row height and picture size expected below depend.
    const int px = sheet->colWidthPx(4);

    // Serials run 1..n over the members' bar rows, then on over the model's four rows.
    int row = 3;
    // The first body row is 3 and carries serial 1, hence row - 2. The loop ends at the first row
    // without a number, which leaves row just below the last bar row.
    while (sheet->cellType(row, 0) == xl::CELLTYPE_NUMBER) {
        EXPECT_EQ(sheet->readNum(row, 0), double(row - 2)) << row;
        ++row;
    }
    // The model comes last and has two entries with two bars each, so its block is the last four
    // rows: KZ1 at model0 and model0 + 1, KZ2 at the next two.
    const int model0 = row - 4;
    ASSERT_GT(model0, 3);  // the columns' bar rows come first
    // The next floor's title ten rows below the last bar row.
    EXPECT_NE(sheet->readStr(row + 10, 0), nullptr);
    EXPECT_EQ(std::string(sheet->readStr(row + 10, 0)), "钢筋下料一览表(第" + stack.floor(1).floorRangeText() + "层)");

    xl::Sheet* back = nullptr;
    std::unique_ptr<xl::Book> holder;
    const auto lines = memberRoundTrip(book, "cutting", back, holder);
    ASSERT_NE(back, nullptr);
    // Column 4 holds a single space both with and without a picture, since the picture itself is
    // not a cell value. The rows are relative to model0 because the number of bar rows of the two
    // columns comes from their generated reinforcement.
    const struct {
        int row, col;
        std::string text;
    } cells[] = {{0, 0, "s:钢筋下料一览表(第" + stack.floor(0).floorRangeText() + "层)"}, {2, 4, "s:图例"},
                 {2, 8, "s:总长(mm)"},
                 {model0, 1, "n:12"}, {model0, 2, "s:HRB400"}, {model0, 3, "s:否"}, {model0, 4, "s: "},
                 {model0, 5, "n:8"}, {model0, 6, "n:1235"}, {model0, 7, "n:1.096"}, {model0, 8, "n:10000"},
                 {model0, 9, "n:8.768"}, {model0 + 1, 1, "s:12/10"}, {model0 + 1, 2, "-"}, {model0 + 1, 4, "s: "},
                 {model0 + 1, 5, "n:4"}, {model0 + 2, 5, "n:2"}, {model0 + 2, 8, "n:2500"}, {model0 + 3, 5, "n:1"}};
    // Expected empty cells are compared for .xlsx and passed over for .xls.
    for (const auto& c : cells)
        if (!(c.text == "-" && !book.isXlsx()))
            EXPECT_EQ(testsupport::readBackCell(*back, c.row, c.col), c.text) << "row " << c.row << " col " << c.col;
    // The picture follows the column's width: w x 100 / 200 - 10 points, (w - 1) x (w / 2 - 1) px.
    EXPECT_DOUBLE_EQ(sheet->rowHeight(model0), double(px) * 0.5 - 10.0);
    // A row without a picture keeps the default height, so only the rows that carry one are
    // stretched.
    EXPECT_DOUBLE_EQ(sheet->rowHeight(model0 + 1), sheet->defaultRowHeight());
    if (book.isXlsx()) {
        // px / 2 is an integer division, so an odd width rounds down: 81 px would give a picture
        // of 80 x 39.
        const std::string extent = "extent " + std::to_string(px - 1) + " " + std::to_string(px / 2 - 1);
        EXPECT_TRUE(testsupport::hasDumpLine(lines, extent)) << extent << "\n" << testsupport::joinedLines(lines);
        expectLibreOfficeValues(book, "cutting", {"钢筋下料统计表"});
    }
}

// Checks how one item list is repeated for each entry of a model, with continuing serials, and
// what is left when a model has no items at all.
TEST_P(MemberStatisticsSheetTest, EmbeddedPartsBlocksOfReverseModels)
{
    zel::testing::ColumnStack stack(1);
    // The wall book accepts two member types: 0x4000 here and 0x8000 for the model without items
    // below. Both must show up in the same sheet.
    auto model = memberModel(0x4000, {memberPlate("YWQ1", 1, 1, 1), memberPlate("YWQ2", 1, 1, 1)});
    // The field names differ from the column titles: the code goes into name and is shown in
    // column C, the readable name goes into spec and is shown in column D.
    auto item = [](const char* code, const char* name, const char* remark, int count) {
        auto e = std::make_shared<embedInfo>();
        e->name = code;
        e->spec = name;
        e->remark = remark;
        e->count = count;
        return e;
    };
    // The three lists are joined in the order embeds1, embeds2, embeds3. With the item of count 0
    // left out, each entry gets two rows, XH1 and then MJ1.
    model->record->embeds1 = {item("XH1", "线盒", "PVC线盒", 2)};
    model->record->embeds2 = {item("ZSJ", "止水节", "", 0)};  // count 0: no row, no serial
    model->record->embeds3 = {item("MJ1", "吊装埋件", "尺寸及规格需经验算后确定", 1)};
    stack.floor(0).addChild(model);
    // A model without items: its two names, no rows.
    stack.floor(0).addChild(memberModel(0x8000, {memberPlate("YWQ3", 1, 1, 1), memberPlate("YWQ4", 1, 1, 1)}));

    ExportDxfParm parm;
    parm.floors = {&stack.floor(0)};
    xl::Book book(GetParam());
    xl::Format* centre = book.addFormat();
    xl::Format* wrap = book.addFormat();
    writeEmbeddedPartsSheet(parm, MemberBookKind::Wall, nullptr, centre, wrap, nullptr);
    xl::Sheet* sheet = book.addSheet("Sheet3");
    writeEmbeddedPartsSheet(parm, MemberBookKind::Wall, sheet, centre, wrap, nullptr);
    EXPECT_EQ(std::string(sheet->name()), "预埋件明细表");
    // An exact count, so the model without items must not add a merged cell of its own.
    EXPECT_EQ(sheet->mergeSize(), 3);  // the title and the two blocks with rows

    xl::Sheet* back = nullptr;
    std::unique_ptr<xl::Book> holder;
    const auto lines = memberRoundTrip(book, "embedded", back, holder);
    ASSERT_NE(back, nullptr);
    // YWQ1 takes rows 3 and 4, row 5 is blank, and YWQ2 repeats the same items on rows 6 and 7.
    // The serials run through both entries as 1 to 4 and are not restarted. The name stands in the
    // first row of its block only.
    const struct {
        int row, col;
        std::string text;
    } cells[] = {{0, 0, "s:预埋件明细表(第" + stack.floor(0).floorRangeText() + "层)"}, {2, 6, "s:备注"},
                 {3, 0, "n:1"}, {3, 1, "s:YWQ1"}, {3, 2, "s:XH1"}, {3, 3, "s:线盒"}, {3, 4, "-"}, {3, 5, "n:2"},
                 {3, 6, "s:PVC线盒"}, {4, 0, "n:2"}, {4, 2, "s:MJ1"}, {5, 0, "-"}, {5, 1, "-"},
                 {6, 0, "n:3"}, {6, 1, "s:YWQ2"}, {6, 2, "s:XH1"}, {7, 0, "n:4"}, {7, 6, "s:尺寸及规格需经验算后确定"},
                 // The model without items: the names of its two entries on consecutive rows.
                 {8, 1, "s:YWQ3"}, {9, 1, "s:YWQ4"}, {8, 0, "-"}, {9, 0, "-"}};
    for (const auto& c : cells)
        EXPECT_EQ(testsupport::readBackCell(*back, c.row, c.col), c.text) << "row " << c.row << " col " << c.col;
    // One-based ranges again: B4:B5 is the name over rows 3 and 4, B7:B8 the one over rows 6 and
    // 7.
    if (book.isXlsx())
        for (const char* line : {"merge B4:B5", "merge B7:B8"})
            EXPECT_TRUE(testsupport::hasDumpLine(lines, line)) << line << "\n" << testsupport::joinedLines(lines);
}

// The detail sheet is made of blocks, each with a title row, a header row and its bar lines. The
// test sets one laid-out panel without bars beside a model with two entries, then tries the stair
// variant of the same writer.
TEST_P(MemberStatisticsSheetTest, RebarDetailSheetOfPanelsAndTheirReverseModels)
{
    zel::testing::ColumnStack stack(2);
    stack.floor(0).storeyCount = 3;
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    panel->thickness = 0.06f;
    panel->baseOutline.lines.front().updateOrientation();
    auto region = pipeline::inRegion(panel);
    // The panel hangs below a region and not directly on the floor, so the writer has to go
    // through the region to find it.
    region->splitIntoPanels = 1;
    stack.floor(0).addChild(region);
    panel->name = "B1";
    panel->verbatimName = 1;

    // A panel model of two entries (counts 2 and 5): a bar of two diameters without picture, a
    // lifting-point bar with one, and a truss row of count 4 named by the floor's truss codes.
    auto a = memberPlate("YB1", 2, 1, 1);
    auto b = memberPlate("YB2", 5, 1, 1);
    // A model's entry brings its own floor text, shown as "A栋/3-5", while the panel's block takes
    // the range text of the floor it stands on.
    a->floorText = b->floorText = "3-5";
    // Both entries share the bars set below, so each of them gets a full block with the same
    // lines; only the figures for all components differ, by the counts 2 and 5.
    auto model = memberModel(0x100000, {a, b});
    model->record->componentType = 0;
    auto& bars = model->record->rebars;
    bars[0]->radius = 0.006f;
    bars[0]->radius2 = 0.005f;
    bars[0]->count = 2;
    bars[0]->grade = 2;
    bars[0]->unitLength = 1.2345f;
    bars[0]->totalLength = 2.5f;
    bars[0]->totalWeight = 2.192f;
    // The kind decides the label in the first column: 2 gives "吊点加强筋", while the bar above, whose
    // kind is left at its default, gives "普通钢筋".
    bars[1]->kind = 2;
    bars[1]->radius = 0.004f;
    bars[1]->count = 1;
    bars[1]->unitLength = 0.28f;
    bars[1]->totalLength = 0.28f;
    bars[1]->sketchPng = memberPng(200, 100);
    bars[1]->sketchWidth = 200;
    bars[1]->sketchHeight = 100;
    auto truss = std::make_shared<rebarInfo>();
    // One truss row turns into three lines: the code with 4 bars, "腹筋" with 8 and "下弦" with 8. For
    // the entry of 2 components that is 8 and 16 for the first two; for the entry of 5, "下弦"
    // reaches 8 x 5 = 40.
    truss->kind = 3;
    truss->name = "T1";
    truss->count = 4;
    truss->unitLength = 2.4f;
    model->record->trusses.push_back(truss);
    stack.floor(0).addChild(model);
    stack.floor(0).slabDrawingProcessor = std::make_shared<ParmTabSearchProssor>();
    // Links the record's truss name "T1" to the code that the sheet shows in its place.
    stack.floor(0).slabDrawingProcessor->trussCodes["T1"] = {0, "A80-K"};

    ExportDxfParm parm;
    parm.floors = {&stack.floor(0), &stack.floor(1)};
    xl::Book book(GetParam());
    xl::Format* centre = book.addFormat();
    xl::Format* wrap = book.addFormat();
    MemberBookPictures pictures;
    SketchImageSet sketches;
    xl::Sheet* sheet = book.addSheet("Sheet1");
    writeSingleComponentRebarSheet(parm, MemberBookKind::Slab, sheet, centre, wrap, nullptr, book, &sketches, pictures,
                                   "A栋");
    EXPECT_EQ(std::string(sheet->name()), "钢筋明细表(选择单构件输入构件)");
    // Stair blocks: the floor has a stair model but no flight, so nothing follows the header row.
    stack.floor(1).addChild(memberModel(0x400, {memberPlate("AT1", 1, 1, 1)}));
    // A new book for the stairs. The floors are held by pointer in parm, so the model just added
    // to the second floor is visible here without setting up parm again.
    xl::Book stairBook(GetParam());
    MemberBookPictures stairPictures;
    xl::Sheet* stairs = stairBook.addSheet("Sheet1");
    writeSingleComponentRebarSheet(parm, MemberBookKind::Stair, stairs, stairBook.addFormat(), stairBook.addFormat(),
                                   nullptr, stairBook, &sketches, stairPictures, "A栋");
    EXPECT_EQ(stairs->readStr(1, 0), nullptr);

    // The block weight: the bar lines' single-component weights summed.
    double sum = 0;
    // Rows 5 to 9 are the five lines of the first entry, two bars and three truss lines. Column 9
    // is the weight for one component, before multiplication by the entry's count of 2.
    for (int r = 5; r <= 9; ++r)
        sum += sheet->readNum(r, 9);
    const std::string title = sheet->readStr(3, 5);
    const std::string prefix = "本构件钢筋重：";
    // The title must begin with the prefix, otherwise the number parsed next would come from the
    // wrong place. std::stod stops at the blank before "kg".
    ASSERT_EQ(title.rfind(prefix, 0), 0u) << title;
    // Title and lines are rounded to three decimals separately, so they can differ slightly; the
    // tolerance covers that.
    EXPECT_NEAR(std::stod(title.substr(prefix.size())), sum, 0.005);

    xl::Sheet* back = nullptr;
    std::unique_ptr<xl::Book> holder;
    const auto lines = memberRoundTrip(book, "detail", back, holder);
    ASSERT_NE(back, nullptr);
    const std::string floorText = stack.floor(0).floorRangeText();
    const struct {
        int row, col;
        std::string text;
    } cells[] = {{0, 12, "s:规格"}, {0, 16, "s:构件类型"},
                 {1, 0, "s:A栋|B1"}, {1, 4, "s:构件数量：3"}, {1, 5, "s:本构件钢筋重：0.000 kg"},
                 {1, 15, "s:A栋/" + floorText}, {1, 16, "s:叠合板"}, {2, 0, "s:筋号"},
                 {3, 0, "s:A栋|YB1"}, {3, 4, "s:构件数量：2"}, {3, 13, "s:A栋YB1"}, {3, 14, "s:YB1"},
                 {3, 15, "s:A栋/3-5"}, {3, 16, "s:叠合板"}, {4, 11, "s:总重(kg)"},
                 {5, 0, "s:普通钢筋"}, {5, 1, "s:HRB400"}, {5, 2, "s:12/10"}, {5, 3, "s: "}, {5, 4, "n:1235"},
                 {5, 5, "n:2"}, {5, 6, "n:4"}, {5, 7, "n:1.235"}, {5, 8, "n:2.500"}, {5, 9, "n:2.192"},
                 {5, 10, "n:5"}, {5, 11, "n:4.384"},
                 {6, 0, "s:吊点加强筋"}, {6, 2, "n:8"}, {6, 4, "n:280"},
                 {7, 0, "s:A80-K"}, {7, 1, "s:HRB400"}, {7, 5, "n:4"}, {7, 6, "n:8"}, {8, 0, "s:腹筋"}, {8, 1, "s:HPB300"},
                 {8, 5, "n:8"}, {8, 6, "n:16"}, {9, 0, "s:下弦"}, {9, 5, "n:8"},
                 // The second entry: the same lines for five components.
                 {10, 0, "s:A栋|YB2"}, {10, 4, "s:构件数量：5"}, {12, 0, "s:普通钢筋"}, {12, 6, "n:10"},
                 {12, 10, "n:12.500"}, {16, 0, "s:下弦"}, {16, 6, "n:40"}, {17, 0, "-"}};
    for (const auto& c : cells)
        EXPECT_EQ(testsupport::readBackCell(*back, c.row, c.col), c.text) << "row " << c.row << " col " << c.col;
    if (book.isXlsx()) {
        for (const char* line : {"merge A1:L1", "merge A2:D2", "merge F2:L2", "merge A4:D4", "merge A11:D11"})
            EXPECT_TRUE(testsupport::hasDumpLine(lines, line)) << line << "\n" << testsupport::joinedLines(lines);
        expectLibreOfficeValues(book, "slabdetail", {"钢筋明细表(选择单构件输入构件)"});
    }
}

// The wall books as the export writes them: the statistics book's four sheets and the rebar
// detail book, over two laid-out walls whose statistics step has run.
TEST_P(MemberStatisticsSheetTest, WallBooksOfLaidOutWalls)
{
    zel::testing::ColumnStack stack(1);
    // With two storeys the two books count differently: the statistics sheet still shows 1 per
    // wall, the detail book shows 2.
    stack.floor(0).storeyCount = 2;
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    // Added in reverse order, so walls[1] is YWQ1, the wall that must come first in each sheet.
    for (const char* name : {"YWQ2", "YWQ1"}) {
        auto wall = walltest::windowWall(true);
        wall->name = name;
        wall->verbatimName = 1;
        // The writers read the collected statistics, so this has to run before any sheet is
        // written. The assertion on barRows below makes sure that it produced something.
        wall->collectRebarStatistics(false);
        stack.floor(0).addChild(wall);
        walls.push_back(wall);
    }
    ASSERT_FALSE(walls[1]->statistics.barRows.empty());
    // The expected item rows are taken from the collecting function itself. Both walls are built
    // alike, so the list of one also gives the length of the other's block.
    const std::vector<MemberEmbeddedPartEntry> parts = collectWallEmbeddedPartEntries(*walls[1]);
    ASSERT_FALSE(parts.empty());

    ExportDxfParm parm;
    parm.floors = {&stack.floor(0)};
    xl::Book book(GetParam());
    xl::Format* centre = book.addFormat();
    xl::Format* wrap = book.addFormat();
    MemberBookPictures pictures;
    SketchImageSet sketches;
    // The sheets are added in the order in which they are checked by index further down; changing
    // it would break the name comparison and getSheet(2).
    EXPECT_EQ(writeComponentStatisticsSheet(parm, MemberBookKind::Wall, book.addSheet("Sheet1"), centre, wrap, nullptr),
              2);
    writeRebarCuttingSheet(parm, MemberBookKind::Wall, book.addSheet("Sheet2"), centre, wrap, nullptr, book,
                           &sketches, pictures);
    writeEmbeddedPartsSheet(parm, MemberBookKind::Wall, book.addSheet("Sheet3"), centre, wrap, nullptr);
    writeAreaStatisticsSheet(parm, book.addSheet("Sheet4"), centre);
    xl::Sheet* back = nullptr;
    std::unique_ptr<xl::Book> holder;
    const auto lines = memberRoundTrip(book, "wallbook", back, holder);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(holder->sheetCount(), 4);
    const char* names[] = {"统计一览", "钢筋下料统计表", "预埋件明细表", "总面积统计"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(holder->getSheet(i)->name()), names[i]);
    // Members in natural order, each counting 1.
    EXPECT_EQ(testsupport::readBackCell(*back, 3, 1), "s:YWQ1");
    EXPECT_EQ(testsupport::readBackCell(*back, 4, 1), "s:YWQ2");
    EXPECT_EQ(testsupport::readBackCell(*back, 3, 9), "n:1");
    EXPECT_EQ(testsupport::readBackCell(*back, 3, 2), "n:6000");
    // The embedded-parts sheet: the first wall's name merged down its item rows, numbered on.
    xl::Sheet& embedded = *holder->getSheet(2);
    EXPECT_EQ(testsupport::readBackCell(embedded, 3, 1), "s:YWQ1");
    EXPECT_EQ(testsupport::readBackCell(embedded, 3, 3), "s:" + parts.front().name);
    // The second wall follows directly, with no blank row as between the entries of a model. With
    // 5 items the first wall would fill rows 3 to 7, and YWQ2 would start at row 8 with serial 6.
    const int second = 3 + int(parts.size());
    EXPECT_EQ(testsupport::readBackCell(embedded, second, 1), "s:YWQ2");
    EXPECT_EQ(testsupport::readBackCell(embedded, second, 0), "n:" + std::to_string(parts.size() + 1));
    // A single item leaves nothing to merge, so the range is checked from two items on. For two it
    // is B4:B5.
    if (book.isXlsx() && parts.size() >= 2) {
        EXPECT_TRUE(testsupport::hasDumpLine(lines, "merge B4:B" + std::to_string(3 + parts.size())))
            << testsupport::joinedLines(lines);
    }

    // The rebar detail book: one block per wall, each naming its kind.
    xl::Book detail(GetParam());
    // Formats belong to the book that creates them, so the second book needs its own and cannot
    // use centre and wrap of the first.
    xl::Format* dc = detail.addFormat();
    xl::Format* dw = detail.addFormat();
    MemberBookPictures detailPictures;
    writeSingleComponentRebarSheet(parm, MemberBookKind::Wall, detail.addSheet("Sheet1"), dc, dw, nullptr, detail,
                                   &sketches, detailPictures, "VAZozoruz");
    xl::Sheet* detailBack = nullptr;
    std::unique_ptr<xl::Book> detailHolder;
    memberRoundTrip(detail, "walldetail", detailBack, detailHolder);
    ASSERT_NE(detailBack, nullptr);
    // Column 16 names the kind in a block's title row and nowhere else in the block, so picking
    // the rows with "墙" yields one name per wall and proves both number and order of the blocks.
    std::vector<std::string> blocks;
    for (int r = 1; r <= detailBack->lastRow(); ++r)
        if (testsupport::readBackCell(*detailBack, r, 16) == "s:墙")
            blocks.push_back(testsupport::readBackCell(*detailBack, r, 14));
    EXPECT_EQ(blocks, (std::vector<std::string>{"s:YWQ1", "s:YWQ2"}));
    EXPECT_EQ(testsupport::readBackCell(*detailBack, 1, 4), "s:构件数量：2");
    if (book.isXlsx()) {
        expectLibreOfficeValues(book, "wallbook", {"统计一览", "钢筋下料统计表", "预埋件明细表", "总面积统计"});
        expectLibreOfficeValues(detail, "walldetail", {"钢筋明细表(选择单构件输入构件)"});
    }
}

// Derives the expected row counts from the flights' own prepared data and compares them with the
// three summary sheets. The detail sheet is added at the end for the comparison in LibreOffice.
TEST(MemberBooks, StairFlightsListTheirPreparedScheduleAndParts)
{
    auto floor = makeObject<FloorLayer>();
    auto fx = stairsheet::makeFlightFixture(stairsheet::FixtureFlight::Notched);
    floor->addChild(fx.stair);
    // The pointers do not own the flights; the stair held by fx does, so fx must outlive their
    // use.
    const std::vector<subStairStair*> flights = fx.stair->collectFlights(false);
    ASSERT_FALSE(flights.empty());
    size_t entries = 0, parts = 0, withBars = 0;
    for (subStairStair* flight : flights) {
        // Must run before the schedule is read here and before the sheets are written, since both
        // take their rows from drawingData.
        flight->prepareDrawingData();  // the export's preparation
        size_t own = 0;
        // Entries without a bar are left out of the count because they give no row in the cut
        // list.
        for (const auto& entry : flight->drawingData.schedule)
            own += entry.bar ? 1 : 0;
        entries += own;
        withBars += own > 0 ? 1 : 0;
        parts += stairRowsInput(*flight).embeddedParts.size();
    }
    // Without these guards the comparisons below could pass on empty sheets.
    ASSERT_GT(entries, 0u);
    ASSERT_GT(parts, 0u);

    ExportDxfParm parm;
    parm.floors = {floor.get()};
    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Format* centre = book.addFormat();
    MemberBookPictures pictures;
    SketchImageSet sketches;
    xl::Sheet* stats = book.addSheet("Sheet1");
    EXPECT_EQ(writeComponentStatisticsSheet(parm, MemberBookKind::Stair, stats, centre, centre, nullptr),
              int(flights.size()));
    xl::Sheet* cutting = book.addSheet("Sheet2");
    writeRebarCuttingSheet(parm, MemberBookKind::Stair, cutting, centre, centre, nullptr, book, &sketches, pictures);
    xl::Sheet* embedded = book.addSheet("Sheet3");
    writeEmbeddedPartsSheet(parm, MemberBookKind::Stair, embedded, centre, centre, nullptr);

    // A flight's row carries the weight of its schedule; one cut row per entry with a bar.
    size_t weighed = 0;
    for (size_t i = 0; i < flights.size(); ++i) {
        ASSERT_EQ(stats->cellType(3 + int(i), 7), xl::CELLTYPE_NUMBER);
        // Counts the rows with a positive rebar weight. A flight without bars still has its row
        // and a numeric cell, so the total must equal withBars and not the number of flights.
        weighed += stats->readNum(3 + int(i), 7) > 0 ? 1 : 0;
        EXPECT_EQ(stats->readNum(3 + int(i), 9), 1.0);
    }
    EXPECT_EQ(weighed, withBars);
    int cutRows = 0;
    // The serial column has no gaps within a floor, so the first cell that is not a number ends
    // the list.
    while (cutting->cellType(3 + cutRows, 0) == xl::CELLTYPE_NUMBER)
        ++cutRows;
    EXPECT_EQ(size_t(cutRows), entries);
    EXPECT_EQ(std::string(cutting->readStr(3, 3)), "否");  // flights: never seismic bars
    int partRows = 0;
    while (embedded->cellType(3 + partRows, 0) == xl::CELLTYPE_NUMBER)
        ++partRows;
    EXPECT_GT(partRows, 0);
    // The number of collected parts is just an upper limit for the rows; the test does not demand
    // one row per part.
    EXPECT_LE(size_t(partRows), parts);

    // The flights' detail blocks beside them; both sheets store their figures as numbers.
    writeSingleComponentRebarSheet(parm, MemberBookKind::Stair, book.addSheet("Sheet4"), centre, centre, nullptr, book,
                                   &sketches, pictures, "VAZozoruz");
    expectLibreOfficeValues(book, "stairbook", {"钢筋下料统计表", "钢筋明细表(选择单构件输入构件)"});
}

// Puts the four sheets of a column book together, with members, a model, a picture and an embedded
// part, to check the totals as formulas and then the whole book in LibreOffice.
TEST(MemberBooks, StatisticsBookOfColumnsOpensInLibreOfficeWithOpenpyxlsValues)
{
    zel::testing::ColumnStack stack(2);
    for (const char* name : {"2", "1"}) {
        auto c = stack.column(0, float(std::atoi(name)), 0);
        c->name = name;
        c->setDetailFlag(1);
        c->setSixFlags(1);
        c->regenerate();
        c->collectRebarStatistics();
    }
    auto model = memberModel(0x2000, {memberPlate("KZ1", 3, 1.2345f, 2.5f), memberPlate("KZ2", 1, 0.5f, 1.0f)});
    model->record->rebars[0]->radius = 0.008f;
    model->record->rebars[0]->sketchPng = memberPng(200, 100);
    model->record->rebars[0]->sketchWidth = 200;
    model->record->rebars[0]->sketchHeight = 100;
    auto item = std::make_shared<embedInfo>();
    item->name = "MJ1";
    item->count = 2;
    model->record->embeds3 = {item};
    stack.floor(0).addChild(model);

    ExportDxfParm parm;
    parm.floors = {&stack.floor(0), &stack.floor(1)};
    // Fixed to .xlsx because openpyxl, which supplies the values to compare with, does not read
    // .xls.
    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Format* centre = book.addFormat();
    xl::Format* wrap = book.addFormat();
    MemberBookPictures pictures;
    SketchImageSet sketches;
    writeComponentStatisticsSheet(parm, MemberBookKind::Column, book.addSheet("Sheet1"), centre, wrap, nullptr);
    writeRebarCuttingSheet(parm, MemberBookKind::Column, book.addSheet("Sheet2"), centre, wrap, nullptr, book,
                           &sketches, pictures);
    writeEmbeddedPartsSheet(parm, MemberBookKind::Column, book.addSheet("Sheet3"), centre, wrap, nullptr);
    writeSingleComponentRebarSheet(parm, MemberBookKind::Column, book.addSheet("Sheet4"), centre, wrap, nullptr, book,
                                   &sketches, pictures, "VAZozoruz");
    // The totals of the members and of the reverse model are the count times the row's values.
    const xl::Sheet& stats = *book.getSheet(0);
    int formulas = 0;
    // Looks at every row and uses the ones with a formula in column K, which passes over titles,
    // headers and the blank rows between floors.
    for (int row = 0; row <= stats.lastRow(); ++row)
        if (!stats.cellFormula(row, 10).empty()) {
            // Formula addresses count rows from 1 while the API counts from 0, so row index 3
            // refers to row 4 and gives "H4*J4".
            const std::string r = std::to_string(row + 1);
            EXPECT_EQ(stats.cellFormula(row, 10), "H" + r + "*J" + r);
            EXPECT_EQ(stats.cellFormula(row, 11), "F" + r + "*J" + r);
            EXPECT_EQ(stats.cellFormula(row, 12), "I" + r + "*J" + r);
            ++formulas;
        }
    // Keeps the loop from passing with no formula found at all.
    EXPECT_GE(formulas, 4);  // two columns and the model's two components

    expectLibreOfficeValues(book, "member", {"统计一览", "钢筋下料统计表", "预埋件明细表", "钢筋明细表(选择单构件输入构件)"});
}

// The last argument names the instances, so a failing run shows "xlsx" or "xls" in the test name
// instead of an index.
INSTANTIATE_TEST_SUITE_P(MemberBookKinds, MemberStatisticsSheetTest,
                         ::testing::Values(xl::Book::Kind::Xlsx, xl::Book::Kind::Xls),
                         [](const auto& info) { return info.param == xl::Book::Kind::Xlsx ? "xlsx" : "xls"; });
