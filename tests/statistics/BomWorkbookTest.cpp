// The bill-of-materials export: template choice, folder, naming, overwrite question and save, and
// the workbooks of templates 100, 200, 201, 210, 220 and 230 read back with openpyxl and checked
// cell by cell against their layouts; every workbook passes the shared soundness checks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BomTestSupport.h"
#include "frame/GraphicsSystem.h"
#include "statistics/BomColumnSets.h"
#include "statistics/Excel_100.h"
#include "statistics/Excel_200.h"
#include "statistics/Excel_220.h"
#include "vorn/core/UTFString.h"

namespace zel {
namespace {

using bomtest::item;
using bomtest::rebar;
using bomtest::record;
using bomtest::truss;
using testsupport::dumpWorkbook;
using testsupport::hasDumpLine;
using testsupport::joinedLines;
using testsupport::validateWorkbook;
using varkontest::numberCell;
using varkontest::ref;
using varkontest::textCell;

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The four format lines of a cell as the dump prints them. Vertical "None" is the bottom
// alignment (the file's default).
struct Look {
    bool bold = false;
    std::string colour = "-";
    std::string fill = "None 00000000";
    std::string align = "center center False";
    bool border = false;
};
std::vector<std::string> look(int row, int col, const Look& l)
{
    const std::string r = ref(row, col);
    return {"font " + r + " Calibri 11.0 " + (l.bold ? "True " : "False ") + l.colour, "fill " + r + " " + l.fill,
            "align " + r + " " + l.align,
            "border " + r + (l.border ? " thin thin thin thin" : " None None None None")};
}

// Width w set on columns first..last (0-based) as openpyxl reports it.
std::string colLine(int first, int last, double width)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "col %d-%d %.6f", first + 1, last + 1, width + 0.710938);
    return buf;
}

std::string merge(int r1, int r2, int c1, int c2) { return "merge " + ref(r1, c1) + ":" + ref(r2, c2); }

class BomWorkbook : public ::testing::Test {
protected:
    // Exports the records with the template into the test folder; the path written.
    std::string exportBook(int32_t code, const BomRecords& records)
    {
        ui.chooseFolder(dir.str());
        CustomizedExcel excel;
        return VORN::UTFString(excel.exportWithTemplate(code, records)).asUTF8();
    }

    // The dump of a sound workbook written with the template.
    std::vector<std::string> writtenDump(int32_t code, const BomRecords& records)
    {
        const std::string path = exportBook(code, records);
        EXPECT_FALSE(path.empty()) << code;
        if (path.empty())
            return {};
        EXPECT_EQ(validateWorkbook(path), "ok") << path;
        return dumpWorkbook(path);
    }

    static void expectLines(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
    {
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : expected)
            EXPECT_TRUE(hasDumpLine(lines, line)) << line;
    }
    static void expectNoLines(const std::vector<std::string>& lines, const std::vector<std::string>& absent)
    {
        for (const std::string& line : absent)
            EXPECT_FALSE(hasDumpLine(lines, line)) << line;
    }
    // Whether any cell is written at the reference.
    static bool hasCell(const std::vector<std::string>& lines, int row, int col)
    {
        const std::string prefix = "cell " + ref(row, col) + " ";
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    testsupport::TempDir dir;
    varkontest::ScriptedUi ui;
};

// ---- the frame ----

TEST_F(BomWorkbook, CodeZeroAsksNothingAndUnknownCodesWriteNothing)
{
    const BomRecords records = bomtest::fixture("");
    CustomizedExcel excel;
    EXPECT_EQ(excel.exportWithTemplate(0, records), u"");
    EXPECT_TRUE(ui.dialogs.asked.empty());

    for (int32_t code : {300, 110, -1}) {
        ui.chooseFolder(dir.str());
        EXPECT_EQ(excel.exportWithTemplate(code, records), u"") << code;
    }
    EXPECT_EQ(ui.dialogs.asked.size(), 3u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(ui.console.lines.empty());

    ui.dialogs.answers.push_back(std::nullopt);  // folder question cancelled
    EXPECT_EQ(excel.exportWithTemplate(100, records), u"");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(BomWorkbook, TemplatesNameTheirWorkbooksAfterTheProject)
{
    const struct {
        int32_t code;
        const char* file;
    } cases[] = {{100, "VAZozoruz-下料单_100.xlsx"}, {200, "VAZozoruz-下料单_200.xlsx"},
                 {201, "VAZozoruz-下料单_201.xlsx"}, {210, "VAZozoruz-下料单_210.xlsx"},
                 {220, "VAZozoruz-下料单_220.xlsx"}, {230, "VAZozoruz-下料单_230.xlsx"}};
    for (const auto& c : cases) {
        const std::string path = exportBook(c.code, {});
        EXPECT_EQ(path, (dir.path() / c.file).string()) << c.code;
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << c.code;
        EXPECT_EQ(validateWorkbook(path), "ok") << c.code;
    }
    ASSERT_FALSE(ui.dialogs.asked.empty());
    EXPECT_EQ(ui.dialogs.asked[0].title, "选择文件保存位置");
    EXPECT_TRUE(ui.boxes.asked.empty());
}

TEST_F(BomWorkbook, ExistingFileAnsweredCancelStaysUntouched)
{
    const std::filesystem::path path = dir.path() / "VAZozoruz-下料单_200.xlsx";
    std::ofstream(path, std::ios::binary) << "old bytes";
    ui.boxes.answers = {os::MessageBoxAnswer::Cancel};
    EXPECT_EQ(exportBook(200, bomtest::fixture("")), "");
    ASSERT_EQ(ui.boxes.asked.size(), 1u);
    EXPECT_EQ(ui.boxes.asked[0].text, "该文件已经存在，确定要覆盖？");
    EXPECT_EQ(ui.boxes.asked[0].caption, "警告");
    EXPECT_EQ(ui.boxes.asked[0].buttons, os::MessageBoxButtons::OkCancel);
    EXPECT_EQ(ui.boxes.asked[0].icon, os::MessageBoxIcon::Question);
    EXPECT_EQ(fileBytes(path), "old bytes");

    ui.boxes.answers = {os::MessageBoxAnswer::Ok};
    EXPECT_EQ(exportBook(200, bomtest::fixture("")), path.string());
    EXPECT_EQ(validateWorkbook(path.string()), "ok");
}

TEST_F(BomWorkbook, FailedSavesAreReportedAndWhatWasThereIsKept)
{
    // The target's name is taken by a folder: the question is asked, the save fails.
    const std::filesystem::path taken = dir.path() / "VAZozoruz-下料单_210.xlsx";
    std::filesystem::create_directories(taken);
    std::ofstream(taken / "keep.txt", std::ios::binary) << "kept";
    ui.boxes.answers = {os::MessageBoxAnswer::Ok};
    EXPECT_EQ(exportBook(210, bomtest::fixture("")), "");
    EXPECT_EQ(ui.boxes.asked.size(), 1u);
    ASSERT_EQ(ui.console.lines.size(), 1u);
    EXPECT_EQ(ui.console.lines[0].text, "请确保Excel文件可读写!");
    EXPECT_EQ(ui.console.lines[0].level, 2);
    EXPECT_EQ(ui.console.lines[0].colour, "FF000000");
    EXPECT_EQ(fileBytes(taken / "keep.txt"), "kept");

    // A folder that does not exist.
    ui.chooseFolder((dir.path() / "missing").string());
    CustomizedExcel excel;
    EXPECT_EQ(excel.exportWithTemplate(201, {}), u"");
    EXPECT_EQ(ui.console.lines.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

TEST_F(BomWorkbook, ReadOnlyFolderIsReportedAndTheOldFileKept)
{
    const std::filesystem::path path = dir.path() / "VAZozoruz-下料单_100.xlsx";
    std::ofstream(path, std::ios::binary) << "old bytes";
    ::chmod(dir.str().c_str(), 0555);
    const bool readOnly = ::access(dir.str().c_str(), W_OK) != 0;
    ui.boxes.answers = {os::MessageBoxAnswer::Ok};
    const std::string written = exportBook(100, bomtest::fixture(""));
    ::chmod(dir.str().c_str(), 0755);
    if (!readOnly)
        GTEST_SKIP() << "the folder stays writable for this user";
    EXPECT_EQ(written, "");
    ASSERT_EQ(ui.console.lines.size(), 1u);
    EXPECT_EQ(ui.console.lines[0].text, "请确保Excel文件可读写!");
    EXPECT_EQ(fileBytes(path), "old bytes");
}

TEST_F(BomWorkbook, ProjectNamesWithSeparatorsStayInTheChosenFolder)
{
    GraphicsSystem system;
    const std::filesystem::path folder = dir.path() / "out";
    std::filesystem::create_directories(folder);
    for (const char* project : {"C:\\work\\..\\..\\escape.kvta", "/p/..\\..\\..\\escape.kvta", "..\\escape"}) {
        system.projectPath = project;
        ui.chooseFolder(folder.string());
        CustomizedExcel excel;
        const std::string path = VORN::UTFString(excel.exportWithTemplate(230, {})).asUTF8();
        EXPECT_EQ(path, (folder / "escape-下料单_230.xlsx").string()) << project;
        std::filesystem::remove(path);
    }
    system.projectPath = "/projects/楼栋A.kvta";
    ui.chooseFolder(folder.string());
    CustomizedExcel excel;
    EXPECT_EQ(VORN::UTFString(excel.exportWithTemplate(100, {})).asUTF8(), (folder / "楼栋A-下料单_100.xlsx").string());
    // Nothing left the folder.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "out");
}

// ---- grouping by mark and floors ----

TEST(BomGrouping, BarsByMarkAddUpOverComponents)
{
    auto a = record("DBS1", 2);
    a->rebars = {rebar(2, 0.004f, 7, 1, 1.0f, 1.0f), rebar(2, 0.004f, 3, 2, 1.0f, 1.0f)};
    auto b = record("DBS2", 1);
    b->rebars = {rebar(2, 0.005f, 3, 4, 2.0f, 1.5f)};
    auto none = record("DBS3", 5);
    const auto marks = CustomizedExcel::groupBarsByMark({a, none, b});
    ASSERT_EQ(marks.size(), 2u);
    const BarMarkSummary& m3 = marks.at(3);
    EXPECT_EQ(m3.firstRow, a->rebars[1]);
    EXPECT_EQ(m3.barCount, 2 * 2 + 4);
    EXPECT_FLOAT_EQ(m3.barLength, 2 * 2.0f + 8.0f);
    EXPECT_FLOAT_EQ(m3.barWeight, 2 * 2.0f + 6.0f);
    EXPECT_EQ(m3.sources, (std::vector<std::pair<std::string, int32_t>>{{"DBS1", 4}, {"DBS2", 4}}));
    EXPECT_EQ(marks.begin()->first, 3u);

    // Two further components: every row is added three times with the main total count.
    auto c = record("DBS4", 3);
    for (const char* n : {"DBS4a", "DBS4b"}) {
        auto p = std::make_shared<PlateInfo>();
        p->number = n;
        p->totalCount = 9;  // not used: the main record's count holds
        c->morePlates.push_back(p);
    }
    c->rebars = {rebar(0, 0.003f, 1, 2, 1.0f, 0.5f)};
    const auto three = CustomizedExcel::groupBarsByMark({c});
    EXPECT_EQ(three.at(1).barCount, 18);
    EXPECT_EQ(three.at(1).sources,
              (std::vector<std::pair<std::string, int32_t>>{{"DBS4", 6}, {"DBS4a", 6}, {"DBS4b", 6}}));

    EXPECT_TRUE(CustomizedExcel::groupBarsByMark({}).empty());
    EXPECT_TRUE(CustomizedExcel::groupBarsByMark({none}).empty());
}

TEST(BomGrouping, FloorTextsGiveStartAndEndFloors)
{
    const struct {
        const char* text;
        std::optional<int32_t> start, end;
    } cases[] = {{"3~10", 3, 10},           {"B1-5", 1, 5},           {"-2~5", -2, 5},
                 {"3--5", 3, -5},           {"7", 7, std::nullopt},   {"屋面", std::nullopt, std::nullopt},
                 {"3F~10F", 3, 10},         {"+4/+6", 4, 6},          {"2\\8", 2, 8},
                 {"5~", 5, std::nullopt},   {"123456789012", std::nullopt, std::nullopt},
                 {"1~999999999999", 1, std::nullopt}, {"-2147483648~2147483647", INT32_MIN, INT32_MAX}};
    for (const auto& c : cases) {
        const FloorRange r = parseFloorRange(c.text);
        EXPECT_EQ(r.start, c.start) << c.text;
        EXPECT_EQ(r.end, c.end) << c.text;
    }
    EXPECT_EQ(floorLabel(-2), "-2F");
}

// ---- template 100 ----

TEST_F(BomWorkbook, Template100CutList)
{
    const auto lines = writtenDump(100, bomtest::fixture(varkontest::pngOf(40, 20)));
    std::vector<std::string> expected = {
        "sheet Sheet1", textCell(0, 0, "钢筋下料统计表"), merge(0, 0, 0, 8), textCell(1, 0, "项目名称"),
        textCell(1, 1, "VAZozoruz"), merge(1, 1, 1, 2), textCell(1, 3, "日期"), merge(1, 1, 4, 8),
        textCell(2, 0, "楼栋号"), textCell(2, 1, "VAZozoruz"), merge(2, 2, 1, 2), textCell(2, 3, "楼层"),
        textCell(2, 4, "3~10"), merge(2, 2, 4, 8), colLine(0, 8, 30), "row 1 35.0000", "row 4 35.0000",
        textCell(3, 0, "编号"), textCell(3, 1, "型号规格"), textCell(3, 2, "单根加工尺寸(图例)(mm)"),
        textCell(3, 3, "单根长度(mm)"), textCell(3, 4, "数量(根)"), textCell(3, 5, "长度汇总(mm)"),
        textCell(3, 6, "重量汇总(Kg)"), textCell(3, 7, "来源构件"), textCell(3, 8, "备注"),
        // Marks 1, 2, 5, 9 in ascending order.
        numberCell(4, 0, 1), textCell(4, 1, "C10"), textCell(4, 3, "3000"), textCell(4, 4, "27"),
        textCell(4, 5, "81000"), textCell(4, 6, "49.950"), textCell(4, 7, "DBS1(9根);DBS1a(9根);DBS1b(9根);"),
        numberCell(5, 0, 2), textCell(5, 1, "C6"), textCell(5, 2, " "), textCell(5, 3, "2350"),
        textCell(5, 4, "36"), textCell(5, 5, "84600"), textCell(5, 6, "18.790"),
        numberCell(6, 0, 3), textCell(6, 1, "C8"), textCell(6, 3, "1200"), textCell(6, 4, "96"),
        textCell(6, 6, "45.500"), textCell(6, 7, "DBS1(30根);DBS1a(30根);DBS1b(30根);DBS2(6根);"),
        numberCell(7, 0, 4), textCell(7, 3, "2000"), textCell(7, 6, "14.220"),
        // The picture: column C is 215 pixels wide, the sketch 2:1.
        "row 6 99.5000", "image 2 5 1 1", "extent 214 106", "media 1"};
    for (auto l : look(4, 7, {.align = "left center False"}))
        expected.push_back(l);
    for (auto l : look(4, 1, {}))
        expected.push_back(l);
    for (auto l : look(0, 0, {}))
        expected.push_back(l);
    expectLines(lines, expected);
    EXPECT_FALSE(hasCell(lines, 4, 2));  // no sketch: column C stays empty
    expectNoLines(lines, {"row 5 35.0000", "row 7 35.0000"});
    EXPECT_FALSE(hasCell(lines, 4, 8));
}

TEST_F(BomWorkbook, Template100RoundsAsItsExamplesShow)
{
    auto a = record("DBS1", 1);
    a->rebars = {rebar(2, 0.004f, 1, 1, 2.35f, 12.346f), rebar(2, 0.004f, 2, 1, 1.0f, 12.344f)};
    const auto lines = writtenDump(100, {a});
    expectLines(lines, {textCell(4, 1, "C8"), textCell(4, 3, "2350"), textCell(4, 6, "12.350"),
                        textCell(5, 6, "12.340"), textCell(4, 7, "DBS1(1根);")});
    EXPECT_FALSE(hasCell(lines, 6, 0));
}

TEST_F(BomWorkbook, Template100PicturesOfEveryShapeFitTheirRows)
{
    // Column C: 215 pixels. Row height = 215 x h / w - 8, within (0, 409]; the picture is at
    // least one pixel; pictures the book cannot take leave the row alone.
    const struct {
        std::string png;
        float w, h;
        const char* row;     // the row line, or null when the row keeps its height
        const char* extent;  // null when no picture is placed
    } cases[] = {
        {varkontest::pngOf(40, 20), 40, 20, "row 5 99.5000", "extent 214 106"},
        {varkontest::pngOf(400, 2), 400, 2, nullptr, nullptr},            // flat: 1.075 px high
        {varkontest::pngOf(400, 8), 400, 8, nullptr, "extent 214 3"},     // 4.3 px: no row height
        {varkontest::pngOf(10, 400), 10, 400, "row 5 409.0000", "extent 214 8599"},  // tall
        {varkontest::pngOf(40, 20), 0, 20, nullptr, nullptr},
        {varkontest::pngOf(40, 20), 40, std::numeric_limits<float>::infinity(), nullptr, nullptr},
        {"GIF89a not a picture", 40, 20, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        auto a = record("DBS1", 1);
        auto b = rebar(2, 0.004f, 1, 1, 1.0f, 1.0f);
        b->sketchPng = c.png;
        b->sketchWidth = c.w;
        b->sketchHeight = c.h;
        a->rebars = {b};
        const auto lines = writtenDump(100, {a});
        const std::string all = joinedLines(lines);
        if (c.row)
            EXPECT_TRUE(hasDumpLine(lines, c.row)) << c.w << "x" << c.h << "\n" << all;
        else
            EXPECT_EQ(all.find("row 5 "), std::string::npos) << c.w << "x" << c.h;
        if (c.extent) {
            EXPECT_TRUE(hasDumpLine(lines, c.extent)) << c.w << "x" << c.h << "\n" << all;
            EXPECT_TRUE(hasDumpLine(lines, "image 2 4 1 1"));
        } else {
            EXPECT_TRUE(hasDumpLine(lines, "media 0")) << c.w << "x" << c.h;
        }
        std::filesystem::remove(dir.path() / "VAZozoruz-下料单_100.xlsx");
    }
}

}  // namespace
}  // namespace zel
