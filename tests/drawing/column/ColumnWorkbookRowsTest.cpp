// The column rows of the production workbooks read back by openpyxl (.xlsx) and xlrd (.xls), the
// .xls row limit reported as a failure, and the building file's embedded-part entries.
#include <gtest/gtest.h>

#include <algorithm>

#include "../../column/bars/ColumnStackFixture.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "WorkbookReadBack.h"
#include "catalogue/RingRebarProperty.h"
#include "drawing/EmbeddedPartEntry.h"
#include "drawing/column/ColumnWorkbookRows.h"
#include "dxf/SketchImageSet.h"
#include "rebar/AnchorPlate.h"
#include "vorn/core/Image.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {
namespace {

using testing::ColumnStack;
using testsupport::hasDumpLine;

// Writes one column into workbook sheets and checks the result through other programs that read
// the saved file back as text lines. BookColumn prepares the column, with a named ring record,
// plates on the corner bars and collected statistics. The writers take row and serial by reference
// and move them on, so a test can check how much was written before it saves the book. The tests
// also cover rows beyond a sheet's limits and the list of embedded parts.
std::shared_ptr<VORN::Image> sketchImage(uint32_t width, uint32_t height)
{
    auto image = std::make_shared<VORN::Image>();
    image->create(width, height, VORN::PF_R8G8B8);
    // R8G8B8 takes three bytes a pixel, hence the factor 3. The values wrap at 256, so byte 52
    // holds 260 - 256 = 4.
    for (uint32_t i = 0; i < width * height * 3; ++i)
        image->getData()[i] = uint8_t(i * 5);
    return image;
}

// A column named "3" whose four corner bars carry an end plate and a type 1 start plate. The
// expected part names and counts in the tests rest on this setup.
struct BookColumn : ColumnStack {
    std::shared_ptr<Column2> c;
    BookColumn()
    {
        c = column(0, 0, 0);
        c->name = "3";
        c->setSixFlags(1);
        c->regenerate();
        auto ring = getOrCreateRingRebarProperty("N1");
        // Type 3 makes the ring record appear as "吊钉" in the part rows and entries.
        ring->type = 3;
        c->setting->mRingTypeName = "N1";
        c->setting->mAnti_Earthquake_Level_main = 2;
        // End plates of diameter 22 on the corner bars, sleeves of one kind at their starts.
        for (const auto& bar : c->verticalCornerBars->rebars) {
            bar->editEndPlate() = makeAnchorPlate();
            // The plate takes its bar's radius, so the diameters in the part names follow the
            // bars.
            bar->endPlate->barRadius = bar->radius;
            bar->editStartPlate() = makeAnchorPlate();
            bar->startPlate->barRadius = bar->radius;
            bar->startPlate->type = 1;
        }
        // Collected last, so that the statistics see the bars with their plates in place.
        c->collectRebarStatistics();
    }
    // The ring record lives in a library shared beyond this fixture and has to be removed with it.
    ~BookColumn() { getPropertyLibrary(kPropertyRingRebar).clear(); }
};

TEST(ColumnWorkbookRows, FourSheetsReadBackByOpenpyxl)
{
    BookColumn s;
    Column2& c = *s.c;
    // Sketches: the first listed record's line has a 400 x 100 sketch; a 400 x 20 one gives a row
    // lower than the default, which the writer keeps at the default.
    SketchImageSet cache;
    // The keys are the sketch ids that are assigned to bar lines further down.
    cache.images[1] = sketchImage(400, 100);
    cache.images[2] = sketchImage(400, 20);
    // Class 56 is left out because the writers give it no row; the row counts below rely on that.
    // The pointers refer to records inside the column, so that list must not change while they are
    // used.
    std::vector<const RebarGroupRecord*> listed;
    for (const auto& r : c.rebarGroupRecords)
        if (r.barClassCode != 56)
            listed.push_back(&r);
    ASSERT_GE(listed.size(), 2u);
    // A record stands for one line of its bar, chosen by lineIndex, so the id belongs to that line
    // and not to the whole bar. The old ids are kept and put back at the end.
    const int savedFirst = listed[0]->bar->shape.lines[size_t(listed[0]->lineIndex)].sketchId;
    const int savedSecond = listed[1]->bar->shape.lines[size_t(listed[1]->lineIndex)].sketchId;
    listed[0]->bar->editShape().lines[size_t(listed[0]->lineIndex)].sketchId = 1;
    listed[1]->bar->editShape().lines[size_t(listed[1]->lineIndex)].sketchId = 2;

    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Format* fa = book.addFormat();
    xl::Format* fb = book.addFormat();
    xl::Sheet* stats = book.addSheet("统计一览");
    xl::Sheet* cutting = book.addSheet("钢筋下料统计表");
    xl::Sheet* parts = book.addSheet("预埋件明细表");
    xl::Sheet* detail = book.addSheet("钢筋明细表(选择单构件输入构件)");
    // The widths are set before any rows are written, so the writers meet a sketch column of known
    // width, half that of the 400-pixel images.
    testsupport::setColumnWidthPx(*cutting, 4, 200);
    testsupport::setColumnWidthPx(*detail, 3, 200);
    // Rows and columns count from 0 here but from 1 in the dump: row 1 is read back as "A2".
    EXPECT_TRUE(writeColumnStatisticsRow(c, *stats, 1, 1, fa, fb));
    int row = 1, serial = 1;
    EXPECT_TRUE(writeColumnCuttingRows(c, *cutting, row, serial, fa, book, &cache));
    EXPECT_EQ(row, 1 + int(listed.size()));
    EXPECT_EQ(serial, 1 + int(listed.size()));
    // Row and serial start again for each sheet, as the writers only continue from what they are
    // given.
    row = 1;
    serial = 1;
    EXPECT_TRUE(writeColumnEmbeddedParts(c, *parts, row, serial, fa, fb));
    // Kept for the merge check: the column's name spans all its part rows, so 5 rows from row 2
    // give "B2:B6".
    const int partRows = row - 1;
    row = 0;
    EXPECT_TRUE(writeColumnRebarDetail(c, *detail, row, 2, "1", fa, fb, book, &cache));
    // Two heading rows come first, then one row for each listed record. The 2 passed to the writer
    // is the number of components printed in E1.
    EXPECT_EQ(row, 2 + int(listed.size()));

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "column.xlsx").string();
    ASSERT_TRUE(book.save(path));
    EXPECT_EQ(testsupport::validateWorkbook(path), "ok");
    const auto lines = testsupport::dumpWorkbook(path);
    ASSERT_FALSE(lines.empty());
    const auto st = testsupport::dumpLinesOfSheet(lines, "统计一览");
    const auto cu = testsupport::dumpLinesOfSheet(lines, "钢筋下料统计表");
    const auto pa = testsupport::dumpLinesOfSheet(lines, "预埋件明细表");
    const auto de = testsupport::dumpLinesOfSheet(lines, "钢筋明细表(选择单构件输入构件)");
    const std::string all = testsupport::joinedLines(lines);
    for (const char* line : {"cell A2 n:1.0", "cell B2 s:3", "cell C2 n:600.0", "cell D2 n:600.0", "cell G2 s:C30",
                             "cell J2 n:1.0"})
        EXPECT_TRUE(hasDumpLine(st, line)) << line << "\n" << all;
    for (const char* line : {"cell A2 n:1.0", "cell D2 s:是", "cell E2 s: ", "row 2 40.0000"})
        EXPECT_TRUE(hasDumpLine(cu, line)) << line << "\n" << all;
    // The 400 x 20 sketch leaves its row at the sheet's default height (15), not at 0.
    const std::string cutAll = testsupport::joinedLines(cu);
    EXPECT_TRUE(cutAll.find("row 3 ") == std::string::npos || hasDumpLine(cu, "row 3 15.0000")) << cutAll;
    EXPECT_TRUE(hasDumpLine(cu, "image 4 2 1 1")) << cutAll;
    // The total length is in whole millimetres under its heading "总长(mm)".
    const RebarGroupRecord& first = *listed[0];
    SingleLine line = first.bar->shape.lines[size_t(first.lineIndex)];
    // Rounded once, after multiplying: a line of 2.35 m in 4 bars gives 9400.
    const long total = std::lround(double(line.getLength()) * first.count * 1000.0);
    EXPECT_TRUE(hasDumpLine(cu, "cell I2 " + testsupport::dumpNumber(double(total)))) << all;
    for (const char* expected : {"cell B2 s:3", "cell C2 s:M1", "cell D2 s:吊钉", "cell D3 s:脱模兼支撑埋件",
                                 "cell E3 s:螺纹套筒 直径20，埋深200"})
        EXPECT_TRUE(hasDumpLine(pa, expected)) << expected << "\n" << all;
    EXPECT_TRUE(hasDumpLine(pa, "merge B2:B" + std::to_string(1 + partRows))) << all;
    for (const char* expected : {"cell A1 s:VAZozoruz|3", "cell Q1 s:柱", "cell E1 s:构件数量：2", "cell A2 s:筋号",
                                 "cell P1 s:VAZozoruz/1", "merge A1:D1", "merge F1:L1"})
        EXPECT_TRUE(hasDumpLine(de, expected)) << expected << "\n" << all;
    EXPECT_TRUE(hasDumpLine(de, "cell A3 s:" + first.scheduleName));

    listed[0]->bar->editShape().lines[size_t(listed[0]->lineIndex)].sketchId = savedFirst;
    listed[1]->bar->editShape().lines[size_t(listed[1]->lineIndex)].sketchId = savedSecond;
}

TEST(ColumnWorkbookRows, XlsRowsReadByXlrdAndTheRowLimitFails)
{
    BookColumn s;
    xl::Book book(xl::Book::Kind::Xls);
    xl::Format* f = book.addFormat();
    xl::Sheet* parts = book.addSheet("预埋件明细表");
    xl::Sheet* detail = book.addSheet("钢筋明细表(选择单构件输入构件)");
    // Starting at row index 2 puts the first part in row 3 of the dump.
    int row = 2, serial = 1;
    EXPECT_TRUE(writeColumnEmbeddedParts(*s.c, *parts, row, serial, f, f));
    row = 0;
    // No sketch cache is passed, so the rows must come out without images.
    EXPECT_TRUE(writeColumnRebarDetail(*s.c, *detail, row, 3, "1", f, f, book, nullptr));

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "column.xls").string();
    ASSERT_TRUE(book.save(path));
    std::string out;
    ASSERT_EQ(testsupport::runProgram(
                  {testsupport::debianPython(), (testsupport::dataDir() / "xl" / "dump_xls.py").string(), path}, &out),
              0)
        << out;
    // Each expected line is searched for together with its line end, so "s:3" cannot be satisfied
    // by a longer value such as "s:30".
    for (const char* line : {"cell B3 s:3", "cell C3 s:M1", "cell D3 s:吊钉", "cell A1 s:VAZozoruz|3",
                             "cell E1 s:构件数量：3", "cell Q1 s:柱"})
        EXPECT_NE(out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << out;

    // Rows pushed past the 65,536 rows of an .xls sheet: the book refuses to save and says why,
    // the file written before stays as it was.
    const std::string before = testsupport::readFileBytes(path);
    // Indices 65534 and 65535 are the last two rows of an .xls sheet. The two heading rows use
    // them up, and the first record already falls outside.
    row = 65534;
    writeColumnRebarDetail(*s.c, *detail, row, 1, "1", f, f, book, nullptr);
    EXPECT_GT(row, 65536);
    EXPECT_FALSE(book.save(path));
    EXPECT_STRNE(book.errorMessage(), "ok");
    EXPECT_EQ(testsupport::readFileBytes(path), before);
    // Beyond the largest sheet every writer stops at its first refused cell and says so.
    xl::Book big(xl::Book::Kind::Xlsx);
    xl::Sheet* sheet = big.addSheet("S");
    // From the last row the first heading row still fits, but the next one is refused.
    row = xl::kMaxRows - 1;
    EXPECT_FALSE(writeColumnRebarDetail(*s.c, *sheet, row, 1, "1", f, f, big, nullptr));
    row = xl::kMaxRows;
    serial = 1;
    EXPECT_FALSE(writeColumnCuttingRows(*s.c, *sheet, row, serial, f, big, nullptr));
    // The serial moves on only with a row that was written, so a refusal at the first cell leaves
    // it at 1.
    EXPECT_EQ(serial, 1);
    EXPECT_FALSE(writeColumnStatisticsRow(*s.c, *sheet, xl::kMaxRows, 1, f, f));
    EXPECT_FALSE(writeColumnEmbeddedParts(*s.c, *sheet, row, serial, f, f));
}

TEST(ColumnWorkbookRows, EmbeddedPartEntriesOfTheBuildingFile)
{
    BookColumn s;
    const auto entries = s.c->listEmbeddedParts();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().code, 301);
    EXPECT_EQ(entries.front().name, "吊钉");
    std::vector<std::string> names;
    for (const auto& e : entries) {
        EXPECT_GE(e.code, 301);
        EXPECT_LE(e.code, 305);
        EXPECT_GT(e.count, 0);
        names.push_back(e.name);
    }
    // The diameter is read from the bar, so the expected names follow the generated size.
    const std::string d = std::to_string(std::lround(s.c->verticalCornerBars->rebars.front()->radius * 2000));
    auto head = std::find(names.begin(), names.end(), "锚固头 内径" + d);
    ASSERT_NE(head, names.end());
    EXPECT_EQ(entries[size_t(head - names.begin())].code, 305);
    // One end plate for each of the four corner bars, gathered into a single entry.
    EXPECT_EQ(entries[size_t(head - names.begin())].count, 4);
    EXPECT_NE(std::find(names.begin(), names.end(), "灌浆套筒 内径" + d), names.end());
    // Couplers must not appear in this list, although the part table has rows for them.
    for (const auto& n : names)
        EXPECT_EQ(n.find("直螺纹套筒"), std::string::npos);
}

}  // namespace
}  // namespace zel
