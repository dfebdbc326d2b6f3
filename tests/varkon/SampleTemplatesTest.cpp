// The sample workbooks: their layouts read back with openpyxl, the overwrite question, and the
// picture cells with and without sketches.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "VarkonTestSupport.h"
#include "dxf/SketchImageSet.h"
#include "varkon/VarkonBooks.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"

namespace zel {
namespace {

using testsupport::dumpWorkbook;
using testsupport::hasDumpLine;
using testsupport::joinedLines;
using testsupport::validateWorkbook;
using varkontest::numberCell;
using varkontest::textCell;

// Tests pick a workbook by its index here: 0 is the statistics sample, 1 the rebar detail sample,
// 2 the embedded-part sample. Changing the order would check one layout against another book.
const char* const kSamples[3] = {"bom统计一览(样表).xlsx", "单构件钢筋明细表(样表).xlsx", "预埋件明细表(样表).xlsx"};

// Looks up expected lines one by one in a dump, so extra lines and their order go unnoticed.
// ASSERT in a helper leaves only the helper; the calling test carries on afterwards.
void expectAll(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : expected)
        EXPECT_TRUE(hasDumpLine(lines, line)) << line;
}

TEST(SampleTemplates, AllThreeWrittenWithoutAQuestion)
{
    testsupport::TempDir dir;
    varkontest::ScriptedUi ui;
    ui.chooseFolder(dir.str());
    exportSampleTemplates();
    EXPECT_TRUE(ui.boxes.asked.empty());
    // Three books are written but one line is logged, so success is reported for the whole set and
    // not per file.
    ASSERT_EQ(ui.console.lines.size(), 1u);
    EXPECT_EQ(ui.console.lines[0].text, "导出样表成功！");
    EXPECT_EQ(ui.console.lines[0].level, 1);
    ASSERT_EQ(ui.dialogs.asked.size(), 1u);
    EXPECT_EQ(ui.dialogs.asked[0].title, "选择文件保存位置");
    for (const char* name : kSamples) {
        EXPECT_EQ(validateWorkbook((dir.path() / name).string()), "ok") << name;
        // The helper lists the sheets that break the page setup, so an empty joined text means
        // none do, and a failure prints the offenders.
        EXPECT_EQ(testsupport::joinedLines(testsupport::sheetsNotPrintedOnePageWide((dir.path() / name).string())), "")
            << name;
    }

    // textCell counts rows and columns from zero, while the merge, align and fill lines use sheet
    // addresses: textCell(2, 2, ...) is the cell that "align C3" describes. The col lines count
    // from one.
    expectAll(dumpWorkbook((dir.path() / kSamples[0]).string()), {
        "sheet Sheet1", textCell(0, 0, "构件统计一览表"), "merge A1:N2", "align A1 center center False",
        textCell(2, 0, "构件编号"), textCell(2, 2, "实际跨度（mm）"), "align C3 center center True",
        "align D3 center center False", textCell(2, 13, "唯一编码"),
        textCell(3, 0, "(必填)"), "fill A4 solid FFFF8080", "align A4 center center True", textCell(3, 5, "(选填)"),
        textCell(3, 14, "此行删除不用,仅作为提示!"), "fill O4 solid FFFF8080",
        textCell(4, 0, "1PCB-1"), textCell(4, 2, "3420"), textCell(6, 6, "0.353"), textCell(6, 12, "C30"),
        textCell(4, 13, "0123456789abcdef"), textCell(5, 13, "9876543210abcdef"), textCell(5, 3, "1910"),
        "col 1-2 15.710938", "col 5-5 18.710938", "col 13-13 11.710938", "col 14-14 22.710938",
    });

    const auto embedded = dumpWorkbook((dir.path() / kSamples[2]).string());
    // Each component takes three merged rows, A5:A7, A8:A10 and A11:A13, so zero-based rows 4, 7
    // and 10 open the blocks.
    expectAll(embedded, {
        textCell(0, 0, "预埋件明细表"), "merge A1:F2", textCell(2, 6, "备注"), textCell(3, 7, "此行删除不用,仅作为提示!"),
        "fill H4 solid FFFF8080", textCell(4, 0, "1PCB-1"), "merge A5:A7", "merge B5:B7", "merge A8:A10",
        "merge A11:A13", textCell(4, 2, "0123456789abcdef"), textCell(7, 2, "9876543210abcdef"),
        textCell(4, 3, "XH1"), textCell(6, 4, "直径50"), textCell(12, 5, "1"), textCell(12, 6, "止水节3"),
        "align D5 center center True", textCell(10, 0, "1PCB-2"),
    });
    // C11 lies in the opening row of the third block, 1PCB-2. The first two blocks hold their
    // unique codes in column C, at C5 and C8.
    EXPECT_FALSE(hasDumpLine(embedded, "cell C11 s:"));

    // No active view here: the rebar sample has no pictures and rows at the default height.
    const auto rebar = dumpWorkbook((dir.path() / kSamples[1]).string());
    // The sheet stacks one block per component and repeats the heading row, with "筋号" at
    // zero-based rows 2 and 11. The single space at row 4, column 3 is what the picture cell
    // holds.
    expectAll(rebar, {
        "merge A1:H1", textCell(0, 8, "构件编号"), textCell(0, 11, "唯一编码"), textCell(1, 8, "1PCB-1"),
        textCell(1, 11, "0123456789abcdef"), textCell(2, 0, "筋号"), "align A3 center center True",
        textCell(3, 12, "此行删除不用,仅作为提示!"), textCell(3, 6, "(选填)"), textCell(4, 0, "吊点加强筋"),
        textCell(4, 3, " "), textCell(9, 7, "7.399"), textCell(10, 8, "1PCB-1"), textCell(10, 11, "9876543210abcdef"),
        textCell(11, 0, "筋号"), textCell(12, 0, "吊点加强筋"), textCell(18, 8, "1PCB-2"), textCell(25, 0, "下弦"),
        "col 2-2 4.710938",
    });
    // L19 is the unique-code column in the row that opens 1PCB-2, so the first component's code
    // must not be carried down to it.
    EXPECT_FALSE(hasDumpLine(rebar, "cell L19 s:0123456789abcdef"));
    EXPECT_TRUE(hasDumpLine(rebar, "media 0"));
}

TEST(SampleTemplates, OneQuestionCoversAllThree)
{
    testsupport::TempDir dir;
    varkontest::ScriptedUi ui;
    // Only the embedded-part sample exists: asked once, OK writes all three.
    testsupport::writeFileBytes(dir.path() / kSamples[2], "old");
    ui.chooseFolder(dir.str());
    ui.boxes.answers = {os::MessageBoxAnswer::Ok};
    exportSampleTemplates();
    // One existing file out of three is enough to raise the question, and it is raised once for
    // the set.
    ASSERT_EQ(ui.boxes.asked.size(), 1u);
    EXPECT_EQ(ui.boxes.asked[0].text, "该文件已经存在，确定要覆盖？");
    EXPECT_EQ(ui.boxes.asked[0].caption, "警告");
    EXPECT_NE(testsupport::readFileBytes(dir.path() / kSamples[2]), "old");

    // All three present: Cancel leaves them untouched and says nothing.
    for (const char* name : kSamples)
        testsupport::writeFileBytes(dir.path() / name, "old");
    ui.chooseFolder(dir.str());
    ui.boxes.answers = {os::MessageBoxAnswer::Cancel};
    exportSampleTemplates();
    // The scripted boxes and console keep their records through the whole test, so these counts
    // are running totals: one question from the first run and one from this run.
    EXPECT_EQ(ui.boxes.asked.size(), 2u);
    for (const char* name : kSamples)
        EXPECT_EQ(testsupport::readFileBytes(dir.path() / name), "old");
    EXPECT_EQ(ui.console.lines.size(), 1u);  // only the first run's success

    // A cancelled folder choice writes and says nothing.
    ui.dialogs.answers.push_back(std::nullopt);
    exportSampleTemplates();
    EXPECT_EQ(ui.console.lines.size(), 1u);

    // An unwritable folder is reported.
    ui.chooseFolder((dir.path() / "missing").string());
    exportSampleTemplates();
    // The folder "missing" is never created, so the books cannot be saved there. Index 1 is the
    // second line of the whole test, after the first run's success, and it carries level 2 where
    // success carried 1.
    ASSERT_EQ(ui.console.lines.size(), 2u);
    EXPECT_EQ(ui.console.lines[1].text, "确保EXCEL文件可读写！");
    EXPECT_EQ(ui.console.lines[1].level, 2);
}

// Hands the sketches straight to the writer, which reaches the picture rows that an export without
// an active view leaves empty.
TEST(SampleTemplates, RebarSampleAlternatesTheTwoSketches)
{
    testsupport::TempDir dir;
    SketchImageSet set = varkontest::sampleSketches();
    const std::string path = (dir.path() / kSamples[1]).string();
    ASSERT_TRUE(writeRebarDetailSample(path, set));
    EXPECT_EQ(validateWorkbook(path), "ok");
    const auto lines = dumpWorkbook(path);
    // Column D is 27.71 characters = 199 pixels; kind 1 is 60 x 20, kind 2 80 x 20.
    const float w = 199.0f;
    char line[64];
    // A sketch is scaled to the column width and the row takes the scaled height less 10. Kind 1
    // gives 199 * 20 / 60 = 66.3333, so row 5 is 56.3333; kind 2 gives 49.75, so row 6 is 39.75.
    // The product is formed in float to get the same rounding as the expected file.
    std::snprintf(line, sizeof line, "row 5 %.4f", double(w * 20.0f / 60.0f) - 10);
    EXPECT_TRUE(hasDumpLine(lines, line)) << line << "\n" << joinedLines(lines);
    std::snprintf(line, sizeof line, "row 6 %.4f", double(w * 20.0f / 80.0f) - 10);
    EXPECT_TRUE(hasDumpLine(lines, line)) << line;
    // Image lines give the column and then the row, both from zero, so "image 3 4" sits in D5, the
    // cell whose height was checked as "row 5".
    for (int row : {4, 5, 9, 12, 25})
        EXPECT_TRUE(hasDumpLine(lines, "image 3 " + std::to_string(row) + " 1 1")) << row;
    EXPECT_TRUE(hasDumpLine(lines, "media 2"));  // each sketch stored once
    destroyExportOptions(set);
    EXPECT_TRUE(set.images.empty());
}

TEST(SampleTemplates, SketchServiceAnswersEmptyForMissingKinds)
{
    SketchImageSet set = varkontest::sampleSketches();
    // The negative start values show that the 60 and 20 below were set by the call.
    float w = -1, h = -1;
    EXPECT_FALSE(encodeCachedSketchPng(set, 1, w, h).empty());
    EXPECT_EQ(w, 60.0f);
    EXPECT_EQ(h, 20.0f);
    // Kind 7 has no sketch. The sizes still hold 60 and 20 from the call before, so the zeros
    // prove that a miss resets them.
    EXPECT_TRUE(encodeCachedSketchPng(set, 7, w, h).empty());
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 0.0f);
    EXPECT_FALSE(renderSampleSketches(set));  // no active view in a test
}

TEST(VarkonWorkbook, PictureCellsRefuseBrokenSizesAndBoundRowHeights)
{
    const std::string png = varkontest::pngOf(10, 10);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // One picture with its stated size, whether it must be placed, and the row height expected
    // afterwards.
    struct Case {
        std::string bytes;
        float width, height;
        bool placed;
        double rowHeight;  // 15 = left at the default
    };
    const double w = 199;  // column of 27.71 characters
    // The picture is fitted to the 199 pixel column and 8 is taken off for the row. A 10 x 10
    // picture gives 191; 10 x 100 would give 1990 - 8 and stops at 409; 100 x 1 is 1.99 high,
    // which leaves nothing after the 8.
    const Case cases[] = {
        {png, 10, 10, true, w - 8},
        {"", 10, 10, false, 15},
        {png, 0, 10, false, 15},
        {png, -3, 10, false, 15},
        {png, nan, 10, false, 15},
        {png, 10, inf, false, 15},
        {"not a picture", 10, 10, false, 15},
        {png, 10, 100, true, 409},  // tall: capped
        {png, 100, 1, false, 15},   // flat: height under 8 keeps the default, picture under a pixel
    };
    for (const Case& c : cases) {
        // A new book for each case keeps the picture count and row height from carrying over. The
        // sheet belongs to the book, so it is read before release().
        xl::Book* book = xl::xlCreateXMLBookW();
        xl::Sheet* sheet = book->addSheet("s");
        sheet->setCol(3, 3, 27.71);
        const bool placed = placeCellPicture(*book, *sheet, 2, 3, c.bytes, c.width, c.height, 8, -1e300, nullptr);
        EXPECT_EQ(placed, c.placed) << c.width << " " << c.height;
        EXPECT_EQ(sheet->rowHeight(2), c.rowHeight) << c.width << " " << c.height;
        // The cell gets its single space whether or not the picture is accepted.
        EXPECT_STREQ(sheet->readStr(2, 3), " ");
        EXPECT_EQ(sheet->pictureSize(), c.placed ? 1 : 0);
        book->release();
    }
}

}  // namespace
}  // namespace zel
