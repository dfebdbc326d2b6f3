// The Varkon detailed export and its three companion workbooks, written from a processor of known
// sheets and read back with openpyxl: cells, merges, heights, fonts and pictures as the layouts
// give them; every workbook passes the shared soundness checks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "VarkonTestSupport.h"
#include "foundation/SharedNameTables.h"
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
using varkontest::ref;
using varkontest::textCell;

class VarkonExport : public ::testing::Test {
protected:
    void SetUp() override { varkontest::fillProcessor(processor, varkontest::pngOf(40, 20)); }

    std::string book(const std::string& name) const { return (dir.path() / name).string(); }

    // Every line must be in the dump of the book, which must also be sound.
    void expectLines(const std::string& path, const std::vector<std::string>& expected)
    {
        EXPECT_EQ(validateWorkbook(path), "ok") << path;
        const auto lines = dumpWorkbook(path);
        ASSERT_FALSE(lines.empty()) << path;
        for (const std::string& line : expected)
            EXPECT_TRUE(hasDumpLine(lines, line)) << line << "\n" << path;
    }

    testsupport::TempDir dir;
    varkontest::ScriptedUi ui;
    ParmTabSearchProssor processor;
};

TEST_F(VarkonExport, DetailedWorkbookAloneForVariant0)
{
    ui.chooseFolder(dir.str());
    const std::string folder = processor.exportVarkonDetail(0);
    EXPECT_EQ(folder, dir.str());
    EXPECT_TRUE(ui.boxes.asked.empty());  // nothing to overwrite, no truss question
    EXPECT_TRUE(ui.console.lines.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "VAZozoruz_bom计算书.xlsx"));
    // Sorted in natural order: "1PCB-9" before "1PCB-10".
    ASSERT_EQ(processor.sheets.size(), 2u);
    EXPECT_EQ(processor.sheets[0]->result->plate->number, "1PCB-9");

    const std::string path = book("Varkon数据导出详表.xlsx");
    expectLines(path, {
        "sheet Sheet1",
        textCell(0, 12, "构件编号"), "font M1 Calibri 11.0 True FFCC99FF", "align M1 center center False",
        textCell(0, 31, "总面积(m²)"), "row 1 30.0000",
        // The first block: a component without rows.
        textCell(1, 0, "VAZozoruz /2F"), "merge A2:D2", textCell(1, 4, "构件数量:1"), textCell(1, 12, "1PCB-9"),
        textCell(1, 13, "VAZozoruz"), textCell(1, 14, "2F"), textCell(1, 15, "叠合板"), textCell(1, 17, "0"),
        textCell(1, 20, "未设置"), textCell(1, 21, "0.000"),
        textCell(1, 5, "本构件钢筋重：0.000kg"), "merge F2:G2", textCell(1, 7, "本构件桁架筋重：0.000kg"), "merge H2:J2",
        "row 3 25.0000", textCell(2, 0, "钢筋编号"), "font A3 Calibri 11.0 True -", textCell(2, 11, "备注"),
        textCell(3, 0, "预埋编号"), "merge C4:D4", textCell(3, 2, "规格"), "merge F4:H4",
        // The second block, separated by a row of height 30.
        "row 5 30.0000", textCell(5, 0, "VAZozoruz /3F"), textCell(5, 4, "构件数量:4"), textCell(5, 16, "8.700"),
        textCell(5, 17, "2400"), textCell(5, 18, "1200"), textCell(5, 19, "60"), textCell(5, 20, "C30"),
        textCell(5, 21, "1.235"), textCell(5, 23, "0.500"), textCell(5, 24, "4.938"), textCell(5, 26, "2.000"),
        textCell(5, 5, "本构件钢筋重：9.000kg"), textCell(5, 7, "本构件桁架筋重：4.500kg"),
        // Bars: diameters truncated in single precision (0.006 -> 12, 0.0045 -> 9, 0.0049 -> 9).
        textCell(7, 0, "1"), textCell(7, 1, "HRB400"), numberCell(7, 2, 12), textCell(7, 3, " "),
        "font D8 Calibri 11.0 False -", textCell(7, 4, "2400"), numberCell(7, 5, 3), numberCell(7, 6, 12),
        textCell(7, 7, "2.400"), textCell(7, 8, "7.200"), textCell(7, 9, "4.500"),
        numberCell(8, 2, 9), textCell(8, 10, "自定弯钩"), numberCell(9, 2, 9), textCell(9, 10, "单端90度"),
        textCell(9, 3, " "),
        // The truss row whole; the one of 0.04 m has none.
        textCell(10, 0, "T1"), textCell(10, 2, "A80"), textCell(10, 4, "2400"), textCell(10, 9, "4.500"),
        textCell(11, 0, "预埋编号"),
        textCell(12, 0, "XH1"), textCell(12, 2, "86X86"), "merge C13:D13", numberCell(12, 4, 2),
        textCell(12, 5, "线盒"), "merge F13:H13", textCell(13, 0, "ZSJ1"), textCell(15, 0, "M1"),
        // The third block repeats the rows with its own count.
        textCell(17, 4, "构件数量:6"), numberCell(19, 6, 18),
        // Widths as Excel stores them: whole pixels with the cell padding (10 -> 75 px -> 10.710938).
        "col 1-3 10.710938", "col 4-4 40.710938", "col 13-14 20.710938", "col 26-26 20.710938",
    });
    const auto lines = dumpWorkbook(path);
    // Two pictures of the bar and truss rows; the sketch of width 0 gives none, one image stored.
    EXPECT_TRUE(hasDumpLine(lines, "image 3 7 1 1")) << joinedLines(lines);
    EXPECT_TRUE(hasDumpLine(lines, "image 3 10 1 1"));
    EXPECT_FALSE(hasDumpLine(lines, "image 3 9 1 1"));
    EXPECT_TRUE(hasDumpLine(lines, "media 1"));
    // Row 8's height follows the picture: half the column's pixel width less 8.
    xl::Book* probe = xl::xlCreateXMLBookW();
    xl::Sheet* sheet = probe->addSheet("x");
    sheet->setCol(3, 3, 40);
    const int w = sheet->colWidthPx(3);
    probe->release();
    char height[64];
    std::snprintf(height, sizeof height, "row 8 %.4f", double(float(w) * 0.5f) - 8);
    EXPECT_TRUE(hasDumpLine(lines, height)) << height;
    std::snprintf(height, sizeof height, "extent %d %d", w - 1, int(float(w) * 0.5f - 1.0f));
    EXPECT_TRUE(hasDumpLine(lines, height)) << height;
}

TEST_F(VarkonExport, Variant10WritesTheCompanionsAndSplitsTrussBarsWhenAsked)
{
    ui.chooseFolder(dir.str());
    ui.boxes.answers = {os::MessageBoxAnswer::Ok};
    ASSERT_EQ(processor.exportVarkonDetail(10), dir.str());
    ASSERT_EQ(ui.boxes.asked.size(), 1u);
    EXPECT_EQ(ui.boxes.asked[0].text, "桁架筋是否拆分？");
    EXPECT_EQ(ui.boxes.asked[0].caption, "警告");

    expectLines(book("VAZozoruz_bom计算书.xlsx"), {
        "sheet 叠合板", textCell(0, 0, "*构件编号"), textCell(0, 21, "总方量"), "align A1 center center False",
        textCell(1, 0, "1PCB-9"), textCell(2, 0, "1PCB-10"), textCell(2, 1, "叠合板"), textCell(2, 3, "VAZozoruz"),
        textCell(2, 4, "3"), numberCell(2, 6, 2), textCell(2, 7, "1.235"), textCell(2, 8, "0.500"),
        numberCell(2, 9, 2400), numberCell(2, 10, 1200), numberCell(2, 11, 60), textCell(2, 12, "C30"),
        numberCell(2, 18, 2), numberCell(2, 19, 4), textCell(2, 20, "1.235"), textCell(2, 21, "4.938"),
        textCell(3, 0, "1PCB-10a"), textCell(3, 1, "叠合板"), numberCell(3, 19, 6),
        "col 1-1 10.710938", "col 2-2 15.710938",
    });
    const auto bom = dumpWorkbook(book("VAZozoruz_bom计算书.xlsx"));
    for (int col : {2, 5, 13, 14, 15, 16, 17})
        EXPECT_FALSE(hasDumpLine(bom, "cell " + ref(2, col) + " s:")) << col;

    expectLines(book("VAZozoruz_bom统计一览.xlsx"), {
        "sheet 叠合板统计", "sheet 叠合板附属构件", "sheet 桁架筋统计表", "sheet 构件配料单",
        textCell(0, 0, "叠合板统计一览表"), "merge A1:P2", textCell(2, 4, "厚度（mm）"), textCell(2, 15, "叠合板总重量（t）"),
        numberCell(3, 0, 1), textCell(3, 5, "0.000"), textCell(3, 13, "0.000"),
        numberCell(4, 0, 2), numberCell(5, 0, 2), textCell(4, 5, "20.576"), textCell(4, 7, "9.000"),
        textCell(4, 8, "6.000"), textCell(4, 11, "24.000"), textCell(5, 11, "36.000"), textCell(4, 12, "36.000"),
        "align B5 center center True",
        // Attached parts: "M 1" and "M1" share a column; the later count replaces the earlier.
        textCell(0, 0, "叠合板附属构件一览表"), textCell(2, 2, "XH1-86X86"), textCell(2, 3, "ZSJ1-直径50"),
        textCell(2, 4, "M1-86X86"), numberCell(4, 2, 2), numberCell(4, 4, 5), "col 3-3 11.710938",
        // Truss bars, every truss row.
        textCell(0, 0, "叠合板桁架筋一览表"), textCell(3, 1, "A80"), numberCell(3, 2, 12), numberCell(3, 3, 2400),
        textCell(3, 4, "1.500"), numberCell(3, 5, 28800), textCell(3, 6, "18.000"), textCell(4, 1, "B70"),
        numberCell(5, 2, 18),
        // Material list: the empty component has no rows; the block's name is merged down.
        textCell(0, 0, "构件配料单"), textCell(2, 3, "VAZozoruz"), "merge F3:J3", textCell(2, 5, "叠合板"),
        numberCell(4, 0, 1), textCell(4, 1, "1PCB-10"), "merge B5:B13", textCell(4, 2, "钢材类"),
        textCell(4, 3, "螺纹钢"), textCell(4, 4, "普通钢筋"), textCell(4, 5, "HRB400"), numberCell(4, 6, 2400),
        textCell(4, 7, "根"), numberCell(4, 8, 3), textCell(7, 2, "钢筋半成品类"), textCell(7, 5, "A80"),
        textCell(9, 3, "XH1"), textCell(9, 4, "金"), textCell(9, 7, "个"), textCell(9, 9, "线盒"),
        textCell(10, 4, "止水节"), numberCell(13, 0, 10), "merge B14:B22",
    });

    expectLines(book("VAZozoruz_单构件钢筋明细表.xlsx"), {
        "sheet 钢筋明细表", "merge A1:L1", textCell(0, 12, "规格"), textCell(0, 16, "构件类型"),
        "font M1 宋体 9.0 False -",
        textCell(1, 0, "VAZozoruz|1PCB-9"), "merge A2:D2", textCell(1, 4, "构件数量：1"), "merge F2:L2",
        textCell(1, 5, "本构件钢筋重：0.000 kg"), textCell(1, 13, "VAZozoruz1PCB-9"), textCell(1, 15, "VAZozoruz/2"),
        textCell(2, 0, "筋号"), "align B3 center center True",
        textCell(3, 0, "VAZozoruz|1PCB-10"), numberCell(5, 2, 12), textCell(6, 2, "9/11"), numberCell(7, 2, 10),
        textCell(5, 4, "2400"), numberCell(5, 6, 12), textCell(5, 10, "28.800"),
        textCell(8, 0, "A80"), textCell(9, 0, "腹筋"), textCell(9, 1, "HPB300"), numberCell(9, 5, 6),
        textCell(10, 0, "下弦"), textCell(10, 1, "HRB400"),
    });

    // Every sheet of the four books prints landscape, one page wide, its cells as the print area.
    for (const char* name : {"VAZozoruz_bom计算书.xlsx", "VAZozoruz_bom统计一览.xlsx", "VAZozoruz_单构件钢筋明细表.xlsx",
                             "Varkon数据导出详表.xlsx"})
        EXPECT_EQ(joinedLines(testsupport::sheetsNotPrintedOnePageWide(book(name))), "") << name;

    // The detailed workbook splits the truss bar the same way.
    expectLines(book("Varkon数据导出详表.xlsx"),
                {textCell(10, 0, "A80"), textCell(11, 0, "腹筋"), textCell(11, 1, "HPB300"), numberCell(11, 5, 6),
                 textCell(12, 0, "下弦"), textCell(12, 1, "HRB400")});
}

TEST_F(VarkonExport, DeclinedOverwriteOrCancelledFolderWritesNothing)
{
    const std::string path = book("Varkon数据导出详表.xlsx");
    testsupport::writeFileBytes(path, "old");
    ui.chooseFolder(dir.str());
    ui.boxes.answers = {os::MessageBoxAnswer::Cancel};
    EXPECT_EQ(processor.exportVarkonDetail(10), "");
    ASSERT_EQ(ui.boxes.asked.size(), 1u);
    EXPECT_EQ(ui.boxes.asked[0].text, "该文件已经存在，确定要覆盖？");
    EXPECT_EQ(testsupport::readFileBytes(path), "old");
    EXPECT_FALSE(std::filesystem::exists(book("VAZozoruz_bom计算书.xlsx")));
    EXPECT_EQ(processor.sheets[0]->result->plate->number, "1PCB-10");  // not even sorted

    ui.dialogs.answers.push_back(std::nullopt);
    EXPECT_EQ(processor.exportVarkonDetail(0), "");
    EXPECT_TRUE(ui.console.lines.empty());
}

TEST_F(VarkonExport, UnwritableFolderIsReportedAndNothingClaimed)
{
    ui.chooseFolder((dir.path() / "missing").string());
    EXPECT_EQ(processor.exportVarkonDetail(10), "");
    ASSERT_EQ(ui.console.lines.size(), 1u);
    EXPECT_EQ(ui.console.lines[0].text, "请确保Excel文件可读写!");
    EXPECT_EQ(ui.console.lines[0].level, 2);
    EXPECT_EQ(ui.console.lines[0].colour, "FF000000");
    ui.chooseFolder((dir.path() / "missing").string());
    EXPECT_EQ(processor.exportVarkonDetail(0), "");
    EXPECT_EQ(ui.console.lines.size(), 2u);
}

TEST_F(VarkonExport, EmptyProcessorGivesHeadersOnly)
{
    ParmTabSearchProssor empty;
    ui.chooseFolder(dir.str());
    ASSERT_EQ(empty.exportVarkonDetail(10), dir.str());
    EXPECT_TRUE(ui.boxes.asked.empty());
    const auto detail = dumpWorkbook(book("VAZozoruz_单构件钢筋明细表.xlsx"));
    EXPECT_TRUE(hasDumpLine(detail, "merge A1:L1"));
    EXPECT_TRUE(hasDumpLine(detail, textCell(0, 14, "构件编号")));
    EXPECT_FALSE(hasDumpLine(detail, "cell A2 s:筋号"));
    const auto main = dumpWorkbook(book("Varkon数据导出详表.xlsx"));
    EXPECT_TRUE(hasDumpLine(main, textCell(0, 12, "构件编号")));
    EXPECT_FALSE(hasDumpLine(main, "row 1 30.0000"));
    for (const char* name : {"VAZozoruz_bom计算书.xlsx", "VAZozoruz_bom统计一览.xlsx", "Varkon数据导出详表.xlsx"})
        EXPECT_EQ(validateWorkbook(book(name)), "ok") << name;
}

TEST_F(VarkonExport, IndexesOutsideTheirTablesGiveEmptyTexts)
{
    // Whole truss bars (Cancel at the question): the truss type shows as its text; a type read
    // from a file outside the sixteen types, a bar kind outside the four and a grade outside the
    // ten give empty cells.
    for (int32_t type : {1, 99}) {
        ui.boxes.answers = {os::MessageBoxAnswer::Cancel};
        ParmTabSearchProssor p;
        varkontest::fillProcessor(p, varkontest::pngOf(40, 20));
        std::swap(p.sheets[0], p.sheets[1]);  // "1PCB-9" first, as the export sorts them
        p.sheets[1]->result->trusses[0]->trussType = type;
        bool split = true;
        const std::string base = (dir.path() / ("t" + std::to_string(type))).string();
        ASSERT_TRUE(exportSingleComponentRebarDetail(p, base, split));
        EXPECT_FALSE(split);
        const std::string path = base + "_单构件钢筋明细表.xlsx";
        EXPECT_EQ(validateWorkbook(path), "ok");
        const auto lines = dumpWorkbook(path);
        EXPECT_TRUE(hasDumpLine(lines, textCell(8, 0, "A80"))) << joinedLines(lines);
        EXPECT_EQ(hasDumpLine(lines, textCell(8, 2, "A_80")), type == 1);
        EXPECT_TRUE(hasDumpLine(lines, textCell(8, 4, "2400")));
        EXPECT_TRUE(hasDumpLine(lines, textCell(8, 7, "2.400")));
        for (const std::string& line : lines) {
            EXPECT_NE(line.rfind("cell A7 s:", 0), 0u) << line;  // bar kind 7
            EXPECT_NE(line.rfind("cell B7 s:", 0), 0u) << line;  // grade 12
            if (type == 99) {
                EXPECT_NE(line.rfind("cell C9 s:", 0), 0u) << line;
            }
        }
    }
}

TEST_F(VarkonExport, BarDiametersAreTruncatedInSinglePrecision)
{
    // In double, 0.0045 x 2000 is 8.99999... and 0.0055 x 2000 10.99999...: single precision keeps
    // the drawn diameters.
    const std::pair<float, int64_t> cases[] = {{0.006f, 12}, {0.0049f, 9}, {0.0045f, 9}, {0.0055f, 11}, {0.0f, 0}};
    ParmTabSearchProssor p;
    auto* sheet = newDrawingRecord();
    sheet->result = makeAttachedDataRecord();
    sheet->result->plate->number = "D";
    for (const auto& [radius, mm] : cases)
        sheet->result->rebars.push_back(varkontest::bar("b", radius, 1.0f, 1));
    p.sheets.push_back(sheet);
    ui.chooseFolder(dir.str());
    ASSERT_EQ(p.exportVarkonDetail(0), dir.str());
    const auto lines = dumpWorkbook(book("Varkon数据导出详表.xlsx"));
    int row = 3;
    for (const auto& [radius, mm] : cases)
        EXPECT_TRUE(hasDumpLine(lines, numberCell(row++, 2, mm))) << radius;
}

TEST(VarkonWorkbook, ProjectNamesAndNumberTexts)
{
    EXPECT_EQ(varkonProjectName(""), "VAZozoruz");
    EXPECT_EQ(varkonProjectName("/p/楼栋A.kvtx"), "楼栋A");
    EXPECT_EQ(varkonProjectName("C:\\p\\b1.kvtx"), "b1");
    EXPECT_EQ(tableText(ComponentKindNames, -1), "");
    EXPECT_EQ(tableText(ComponentKindNames, 5), "");
    EXPECT_EQ(tableText(ComponentKindNames, 4), "楼梯");
    EXPECT_EQ(decimalText(1.2345, 3), "1.234");  // the binary value lies below the half
    EXPECT_EQ(r3Text(1.23456f), "1.235");
    EXPECT_EQ(roundHalfAway(-2.5), -3);
    EXPECT_EQ(roundHalfAway(std::nan("")), 0);
    EXPECT_EQ(metresToMm(2.4f), 2400);
    EXPECT_EQ(metresToMm(0.06f), 60);
}

}  // namespace
}  // namespace zel
