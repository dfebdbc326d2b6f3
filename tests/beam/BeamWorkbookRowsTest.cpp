// The beam rows of the production workbooks written through platform/xl and read back by
// openpyxl: values and their types, merges (none reversed, overlapping or of one cell), row
// heights, sketch pictures (shared when identical, skipped when missing) and the totals.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "WorkbookReadBack.h"
#include "beam/BeamListTables.h"
#include "beam/BeamSheetSnapshot.h"
#include "beam/BeamWorkbookRows.h"
#include "dxf/SketchImageSet.h"
#include "rebar/RebarData.h"
#include "vorn/core/Image.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

using namespace zel;
using testsupport::hasDumpLine;

namespace {

std::shared_ptr<VORN::Image> imageOf(uint32_t width, uint32_t height)
{
    auto image = std::make_shared<VORN::Image>();
    image->create(width, height, VORN::PF_R8G8B8);
    for (uint32_t i = 0; i < width * height * 3; ++i)
        image->getData()[i] = uint8_t(i * 7);
    return image;
}

BeamRebarTableRow barRow(const std::string& mark, float length, int count, int32_t sketch)
{
    BeamRebarTableRow r;
    r.category = 57;
    r.firstBar = std::make_shared<RebarData>();
    r.mark = mark;
    r.scheduleName = "纵筋";
    r.grade = 2;
    r.radius = 0.008f;
    r.lineLength = length;
    r.count = count;
    r.sketchId = sketch;
    return r;
}

BeamSheetSnapshot beam(const std::string& name)
{
    BeamSheetSnapshot s;
    s.qualifiedName = name;
    s.lengthMm = 6000;
    s.widthMm = 300;
    s.heightMm = 600;
    s.volume = 1.08f;
    s.weight = 2700.0f;
    s.concreteGrade = 2;
    s.antiEarthquakeLevel = 2;
    return s;
}

}  // namespace

TEST(BeamWorkbookRowsTest, FourBlocksReadBackByOpenpyxl)
{
    SketchImageSet cache;
    cache.images[1] = imageOf(400, 100);

    BeamSheetSnapshot a = beam("KL1");
    a.barRows = {barRow("Z2", 1.5f, 2, 5),  // sketch missing from the cache
                 barRow("Z1", 2.0f, 3, 1), barRow("Z3", 0.5f, 1, -1)};
    a.barRows.push_back(barRow("R1", 1.0f, 4, 1));
    a.barRows.back().category = 74;  // the lifting-ring entry: no row
    a.parts = {{"LDT_1", "吊环", "直径12", 2}, {"", "锚固头", "内径25, 设置于纵筋端头", 0},
               {"M1", "加固板", "槽钢 12#,长度1200,每处缺口处4块", 4}};
    BeamSheetSnapshot b = beam("KL2");
    b.antiEarthquakeLevel = 3;
    b.barRows = {barRow("Z1", 2.0f, 1, 1)};  // the same sketch again
    b.parts = {{"LDT_1", "吊环", "直径12", 1}};
    BeamSheetSnapshot c = beam("KL3");  // no bars, no parts

    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Format* fa = book.addFormat();
    xl::Format* fb = book.addFormat();
    xl::Sheet* stats = book.addSheet("统计一览");
    xl::Sheet* cutting = book.addSheet("钢筋下料统计表");
    xl::Sheet* parts = book.addSheet("预埋件明细表");
    xl::Sheet* detail = book.addSheet("钢筋明细表(选择单构件输入构件)");
    testsupport::setColumnWidthPx(*cutting, 4, 200);
    testsupport::setColumnWidthPx(*detail, 3, 200);

    writeBeamStatisticsRow(a, *stats, 1, 1, fa, fb);
    int row = 1, serial = 1;
    BeamSketchPictures added;  // the cutting rows encode each sketch once; the detail block every time
    for (const auto* s : {&a, &b, &c})
        writeBeamCuttingListRows(*s, *cutting, row, serial, fa, fb, book, &cache, &added);
    ASSERT_EQ(added.entries.size(), 2u);
    EXPECT_EQ(added.entries[5].picture, -1);  // missing from the cache, remembered as missing
    EXPECT_EQ(row, 5);
    EXPECT_EQ(serial, 5);
    row = 1;
    serial = 1;
    for (const auto* s : {&c, &a, &b})
        writeBeamEmbeddedPartRows(*s, *parts, row, serial, fa, fb);
    EXPECT_EQ(row, 4);  // the count-0 row is skipped
    row = 0;
    writeBeamRebarDetailBlock(c, *detail, row, 2, "3-5", "P", fa, fb, book, &cache);
    EXPECT_EQ(row, 2);
    writeBeamRebarDetailBlock(a, *detail, row, 2, "3-5", "P", fa, fb, book, &cache);
    EXPECT_EQ(row, 7);

    const testsupport::TempDir scratch("beamrows");
    const auto& dir = scratch.path();
    const std::string path = (dir / "beam.xlsx").string();
    ASSERT_TRUE(book.save(path));
    EXPECT_EQ(testsupport::validateWorkbook(path), "ok");
    const auto lines = testsupport::dumpWorkbook(path);
    ASSERT_FALSE(lines.empty());
    const std::string all = testsupport::joinedLines(lines);
    const auto statsLines = testsupport::dumpLinesOfSheet(lines, "统计一览");
    const auto cutLines = testsupport::dumpLinesOfSheet(lines, "钢筋下料统计表");
    const auto partLines = testsupport::dumpLinesOfSheet(lines, "预埋件明细表");
    const auto detailLines = testsupport::dumpLinesOfSheet(lines, "钢筋明细表(选择单构件输入构件)");
    const std::string cutAll = testsupport::joinedLines(cutLines);

    // Statistics row: the figures as numbers, the totals as the count times them.
    for (const char* line : {"cell A2 n:1.0", "cell B2 s:KL1", "cell C2 n:6000.0", "cell D2 n:300.0",
                             "cell E2 n:600.0", "cell F2 n:1.08", "cell G2 s:C30", "cell I2 n:2.7",
                             "cell J2 n:1.0", "cell K2 s:=H2*J2", "cell L2 s:=F2*J2", "cell M2 s:=I2*J2"})
        EXPECT_TRUE(hasDumpLine(statsLines, line)) << line << "\n" << all;
    const float unit1 = beamUnitBarWeight(a.barRows[1]);
    const std::string bars = formatDecimals(unit1 * 3 + beamUnitBarWeight(a.barRows[0]) * 2 +
                                                beamUnitBarWeight(a.barRows[2]),
                                            3);
    EXPECT_TRUE(hasDumpLine(statsLines, "cell H2 " + testsupport::dumpNumber(std::stod(bars)))) << bars;
    EXPECT_EQ(stats->readNum(1, 10), std::stod(bars));  // the formula's stored value

    // Cutting rows in mark order Z1, Z2, Z3, then KL2's Z1; column 8 in whole millimetres.
    for (const char* line : {"cell A2 n:1.0", "cell B2 n:16.0", "cell C2 s:HRB400", "cell D2 s:是",
                             "cell F2 n:3.0", "cell G2 n:2000.0", "cell I2 n:6000.0", "cell G3 n:1500.0",
                             "cell I3 n:3000.0", "cell D5 s:否", "cell A5 n:4.0"})
        EXPECT_TRUE(hasDumpLine(cutLines, line)) << line << "\n" << cutAll;
    EXPECT_TRUE(hasDumpLine(cutLines, "cell H2 " + testsupport::dumpNumber(std::stod(formatDecimals(unit1, 3)))));
    EXPECT_TRUE(
        hasDumpLine(cutLines, "cell J2 " + testsupport::dumpNumber(std::stod(formatDecimals(unit1 * 3, 3)))));
    // The 400 x 100 sketch in a 200 px column: row height 40, picture 199 x 49 at offsets 1, 1.
    EXPECT_TRUE(hasDumpLine(cutLines, "row 2 40.0000")) << cutAll;
    EXPECT_TRUE(hasDumpLine(cutLines, "image 4 1 1 1"));
    EXPECT_TRUE(hasDumpLine(lines, "extent 199 49"));
    EXPECT_TRUE(hasDumpLine(cutLines, "cell E2 s: "));
    // The missing sketch leaves its cell empty and its row at the default height.
    EXPECT_EQ(cutAll.find("cell E3 "), std::string::npos);
    EXPECT_EQ(cutAll.find("row 3 "), std::string::npos);
    // One stored image for the four placed pictures of one sketch.
    EXPECT_TRUE(hasDumpLine(lines, "media 1"));

    // Embedded parts: no name or merge for the empty beam; a merge over KL1's two rows, none for KL2's one.
    for (const char* line : {"cell B2 s:KL1", "cell A2 n:1.0", "cell C2 s:LDT_1", "cell D2 s:吊环",
                             "cell E2 s:直径12", "cell F2 n:2.0", "cell C3 s:M1", "cell F3 n:4.0",
                             "cell B4 s:KL2", "cell A4 n:3.0", "merge B2:B3"})
        EXPECT_TRUE(hasDumpLine(partLines, line)) << line;
    const std::string partAll = testsupport::joinedLines(partLines);
    EXPECT_EQ(partAll.find("KL3"), std::string::npos);
    EXPECT_EQ(partAll.find("merge B4"), std::string::npos);
    EXPECT_EQ(partAll.find("cell A5"), std::string::npos);

    // Detail blocks: the empty beam's title and header only, then KL1's three rows.
    for (const char* line : {"cell A1 s:P|KL3", "cell E1 s:构件数量：2", "cell F1 s:本构件钢筋重：0.000 kg",
                             "cell N1 s:PKL3", "cell O1 s:KL3", "cell P1 s:P/3-5", "cell Q1 s:梁",
                             "cell A2 s:筋号", "cell L2 s:总重(kg)", "merge A1:D1", "merge F1:L1",
                             "cell A5 s:纵筋", "cell B5 s:HRB400", "cell C5 n:16.0", "cell E5 n:2000.0",
                             "cell F5 n:3.0", "cell G5 n:6.0", "cell H5 n:2.0", "cell I5 n:6.0",
                             "cell K5 n:12.0"})
        EXPECT_TRUE(hasDumpLine(detailLines, line)) << line;
    EXPECT_TRUE(
        hasDumpLine(detailLines, "cell J5 " + testsupport::dumpNumber(std::stod(formatDecimals(unit1 * 3, 3)))));
    // No figure of the cut list or the detail blocks is stored as text.
    EXPECT_EQ(testsupport::joinedLines(testsupport::numericTextCells(path, {"钢筋下料统计表", "钢筋明细表(选择单构件输入构件)"})),
              "");
}

// The sketch rule of the cutting rows (the column rows use it too): a sketch without a size gives
// no picture and leaves its row alone; the row of any other stays within the sheet's default
// height and the 409 points Excel takes.
TEST(BeamWorkbookRowsTest, SketchRowsStayWithinTheDefaultAndTheLargestRow)
{
    struct Case {
        const char* mark;
        std::shared_ptr<VORN::Image> image;
        bool picture;
        double height;  // points; 0: the default row
    };
    const Case cases[] = {
        {"A1", imageOf(400, 100), true, 40.0},
        {"A2", imageOf(100, 2000), true, 409.0},  // 4,000 px high in a 200 px column
        {"A3", imageOf(4000, 60), true, 0},       // flat: 3 px, below the default row
        {"A4", std::make_shared<VORN::Image>(), false, 0},  // no size at all
    };
    SketchImageSet cache;
    BeamSheetSnapshot a = beam("KL1");
    for (size_t i = 0; i < std::size(cases); ++i) {
        cache.images[int32_t(i + 1)] = cases[i].image;
        a.barRows.push_back(barRow(cases[i].mark, 1.0f + float(i), 1, int32_t(i + 1)));
    }
    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Format* f = book.addFormat();
    xl::Sheet* cutting = book.addSheet("钢筋下料统计表");
    testsupport::setColumnWidthPx(*cutting, 4, 200);
    int row = 1, serial = 1;
    BeamSketchPictures added;
    ASSERT_TRUE(writeBeamCuttingListRows(a, *cutting, row, serial, f, f, book, &cache, &added));
    ASSERT_EQ(row, 1 + int(std::size(cases)));

    const testsupport::TempDir scratch("beamsketchrows");
    const auto& dir = scratch.path();
    const std::string path = (dir / "rows.xlsx").string();
    ASSERT_TRUE(book.save(path));
    EXPECT_EQ(testsupport::validateWorkbook(path), "ok");
    const auto lines = testsupport::dumpLinesOfSheet(testsupport::dumpWorkbook(path), "钢筋下料统计表");
    const std::string all = testsupport::joinedLines(lines);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int r = 1 + int(i);
        const std::string rowName = std::to_string(r + 1);
        SCOPED_TRACE(c.mark);
        EXPECT_EQ(hasDumpLine(lines, "cell E" + rowName + " s: "), c.picture) << all;
        const double stored = cutting->rowHeight(r);
        EXPECT_GE(stored, cutting->defaultRowHeight());
        EXPECT_LE(stored, 409.0);
        if (c.height > 0) {
            EXPECT_DOUBLE_EQ(stored, c.height);
            char text[32];
            std::snprintf(text, sizeof text, "row %s %.4f", rowName.c_str(), c.height);
            EXPECT_TRUE(hasDumpLine(lines, text)) << all;
        } else {
            EXPECT_DOUBLE_EQ(stored, cutting->defaultRowHeight());
        }
    }
}

TEST(BeamWorkbookRowsTest, DetailAndPartBlocksInAnXlsBookReadByXlrd)
{
    BeamSheetSnapshot a = beam("KL5");
    a.barRows = {barRow("Z1", 2.0f, 3, -1)};
    a.parts = {{"LDT_1", "吊环", "直径12", 2}, {"M1", "加固板", "250X125X62", 1}};
    xl::Book book(xl::Book::Kind::Xls);
    xl::Format* f = book.addFormat();
    xl::Sheet* parts = book.addSheet("预埋件明细表");
    xl::Sheet* detail = book.addSheet("钢筋明细表(选择单构件输入构件)");
    int row = 2, serial = 1;
    writeBeamEmbeddedPartRows(a, *parts, row, serial, f, f);
    row = 0;
    writeBeamRebarDetailBlock(a, *detail, row, 3, "2-4", "P", f, f, book, nullptr);
    EXPECT_EQ(row, 3);

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "beam.xls").string();
    ASSERT_TRUE(book.save(path));
    std::string out;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), (testsupport::dataDir() / "xl" / "dump_xls.py").string(),
                                       path},
                                      &out),
              0)
        << out;
    for (const char* line : {"cell B3 s:KL5", "cell A3 n:1.0", "cell C4 s:M1", "cell F4 n:1.0", "cell A1 s:P|KL5",
                             "cell E1 s:构件数量：3", "cell G3 n:9.0", "cell K3 n:18.0", "cell P1 s:P/2-4",
                             "merge 2 4 1 2"})
        EXPECT_NE(out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << out;
}
