// The bill-of-materials export: template choice, folder, naming, overwrite question and save, and
// the workbooks of templates 100, 200, 201, 210, 220 and 230 read back with openpyxl and checked
// cell by cell against their layouts; every workbook passes the shared soundness checks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "BomTestSupport.h"
#include "app/GraphicsSystem.h"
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
using varkontest::figureCell;
using varkontest::numberCell;
using varkontest::ref;
using varkontest::textCell;

// The whole file as bytes. A file that cannot be opened gives an empty text, so a comparison with
// known bytes also shows that the file is still there.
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
    // The defaults are a centred cell without fill or borders, so a test names only what differs
    // from that.
    bool bold = false;
    std::string colour = "-";
    std::string fill = "None 00000000";
    // Horizontal alignment, vertical alignment, and whether the text wraps.
    std::string align = "center center False";
    bool border = false;
};
// Font name and size are fixed here, so each look also checks that the cell is written in Calibri
// 11.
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
    // The dump counts columns from one and reports a slightly larger width than was set:
    // colLine(0, 8, 30) gives "col 1-9 30.710938".
    std::snprintf(buf, sizeof buf, "col %d-%d %.6f", first + 1, last + 1, width + 0.710938);
    return buf;
}

// Both rows come first, then both columns: merge(1, 2, 10, 20) spans rows 1 to 2 and columns 10 to
// 20, counted from zero.
std::string merge(int r1, int r2, int c1, int c2) { return "merge " + ref(r1, c1) + ":" + ref(r2, c2); }

// Google Test makes a new fixture for each test, so no test sees another's folder, answers or
// console lines. The usual path is writtenDump, which exports through the scripted dialogs, has
// the book validated and returns it as text lines; expectLines and hasCell then look into those. A
// second export of one template in a test meets the file of the first, which is why several tests
// remove it in between.
class BomWorkbook : public ::testing::Test {
protected:
    // Exports the records with the template into the test folder; the path written.
    std::string exportBook(int32_t code, const BomRecords& records)
    {
        // The folder answer has to be waiting before the export asks for it. An empty result means
        // that no workbook was written.
        ui.chooseFolder(dir.str());
        CustomizedExcel excel;
        return VORN::UTFString(excel.exportWithTemplate(code, records)).asUTF8();
    }

    // The dump of a sound workbook written with the template.
    std::vector<std::string> writtenDump(int32_t code, const BomRecords& records)
    {
        const std::string path = exportBook(code, records);
        EXPECT_FALSE(path.empty()) << code;
        // No book, no dump: the empty list makes expectLines stop at its first check.
        if (path.empty())
            return {};
        EXPECT_EQ(validateWorkbook(path), "ok") << path;
        return dumpWorkbook(path);
    }

    // Only presence is checked: the order of the lines does not matter and unlisted lines go
    // unnoticed, so absent cells need hasCell or expectNoLines. The check for an empty dump comes
    // first to give one failure instead of one per line.
    static void expectLines(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
    {
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : expected)
            EXPECT_TRUE(hasDumpLine(lines, line)) << line;
    }
    // An empty dump passes here, so call expectLines on the same lines first.
    static void expectNoLines(const std::vector<std::string>& lines, const std::vector<std::string>& absent)
    {
        for (const std::string& line : absent)
            EXPECT_FALSE(hasDumpLine(lines, line)) << line;
    }
    // Whether any cell is written at the reference.
    static bool hasCell(const std::vector<std::string>& lines, int row, int col)
    {
        // The space after the reference ends it, so that a search for B1 does not find B10. A
        // search from position 0 only accepts the prefix at the start of the line.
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
    // Code zero returns before the folder question.
    EXPECT_TRUE(ui.dialogs.asked.empty());

    // Unknown codes do ask for a folder first; only the missing template then ends the export.
    for (int32_t code : {300, -1}) {
        ui.chooseFolder(dir.str());
        EXPECT_EQ(excel.exportWithTemplate(code, records), u"") << code;
    }
    // One question for each unknown code, none for code zero.
    EXPECT_EQ(ui.dialogs.asked.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    // An unknown code is not reported on the console, unlike a failed save.
    EXPECT_TRUE(ui.console.lines.empty());

    // A cancelled folder question ends a known template's export the same way, with an empty path
    // and no file.
    ui.dialogs.answers.push_back(std::nullopt);  // folder question cancelled
    EXPECT_EQ(excel.exportWithTemplate(100, records), u"");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(BomWorkbook, TemplatesNameTheirWorkbooksAfterTheProject)
{
    // The file name is the project's name, a fixed middle part and the template's code. The books
    // are made from an empty record list, so each template also has to give a sound workbook
    // without any component.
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
    // Six different names in one folder, so the overwrite question never comes up.
    EXPECT_TRUE(ui.boxes.asked.empty());
}

TEST_F(BomWorkbook, ExistingFileAnsweredCancelStaysUntouched)
{
    const std::filesystem::path path = dir.path() / "VAZozoruz-下料单_200.xlsx";
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // export looks for the file.
    std::ofstream(path, std::ios::binary) << "old bytes";
    ui.boxes.answers = {os::MessageBoxAnswer::Cancel};
    // A declined overwrite ends like a cancelled folder question, with an empty path.
    EXPECT_EQ(exportBook(200, bomtest::fixture("")), "");
    ASSERT_EQ(ui.boxes.asked.size(), 1u);
    EXPECT_EQ(ui.boxes.asked[0].text, "该文件已经存在，确定要覆盖？");
    EXPECT_EQ(ui.boxes.asked[0].caption, "警告");
    EXPECT_EQ(ui.boxes.asked[0].buttons, os::MessageBoxButtons::OkCancel);
    EXPECT_EQ(ui.boxes.asked[0].icon, os::MessageBoxIcon::Question);
    EXPECT_EQ(fileBytes(path), "old bytes");

    // The same file again, now with consent: the path comes back and a sound workbook has taken
    // the place of the old bytes.
    ui.boxes.answers = {os::MessageBoxAnswer::Ok};
    EXPECT_EQ(exportBook(200, bomtest::fixture("")), path.string());
    EXPECT_EQ(validateWorkbook(path.string()), "ok");
}

TEST_F(BomWorkbook, FailedSavesAreReportedAndWhatWasThereIsKept)
{
    // The target's name is taken by a folder: the question is asked, the save fails.
    const std::filesystem::path taken = dir.path() / "VAZozoruz-下料单_210.xlsx";
    // A folder with a file in it cannot simply be replaced by a workbook, so the save fails even
    // with consent. The file inside shows afterwards that the folder was neither emptied nor
    // removed.
    std::filesystem::create_directories(taken);
    std::ofstream(taken / "keep.txt", std::ios::binary) << "kept";
    ui.boxes.answers = {os::MessageBoxAnswer::Ok};
    EXPECT_EQ(exportBook(210, bomtest::fixture("")), "");
    EXPECT_EQ(ui.boxes.asked.size(), 1u);
    // One failed save gives one console line.
    ASSERT_EQ(ui.console.lines.size(), 1u);
    EXPECT_EQ(ui.console.lines[0].text, "请确保Excel文件可读写!");
    EXPECT_EQ(ui.console.lines[0].level, 2);
    EXPECT_EQ(ui.console.lines[0].colour, "FF000000");
    EXPECT_EQ(fileBytes(taken / "keep.txt"), "kept");

    // A folder that does not exist.
    ui.chooseFolder((dir.path() / "missing").string());
    CustomizedExcel excel;
    // The missing folder is not created on the way: the save fails and adds a second console line.
    EXPECT_EQ(excel.exportWithTemplate(201, {}), u"");
    EXPECT_EQ(ui.console.lines.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

TEST_F(BomWorkbook, ReadOnlyFolderIsReportedAndTheOldFileKept)
{
    const std::filesystem::path path = dir.path() / "VAZozoruz-下料单_100.xlsx";
    std::ofstream(path, std::ios::binary) << "old bytes";
    ::chmod(dir.str().c_str(), 0555);
    // Whether the mode bits bind depends on the user, since root may write regardless. The
    // question is asked while the folder is still 0555.
    const bool readOnly = ::access(dir.str().c_str(), W_OK) != 0;
    ui.boxes.answers = {os::MessageBoxAnswer::Ok};
    // The result is only stored here. The mode is put back before a check or the skip can leave
    // the test, so that the folder can be cleaned up afterwards.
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
    // Setting projectPath on this object changes the names of the exports that follow.
    GraphicsSystem system;
    // A folder inside the test folder: a file that climbed one level up would land beside it,
    // where the loop at the end sees it.
    const std::filesystem::path folder = dir.path() / "out";
    std::filesystem::create_directories(folder);
    // Backslashes and slashes both count as separators, on this platform too. The last part
    // without its extension is the name, so each of the three paths gives "escape"; the third has
    // no extension to lose.
    for (const char* project : {"C:\\work\\..\\..\\escape.kvta", "/p/..\\..\\..\\escape.kvta", "..\\escape"}) {
        system.projectPath = project;
        ui.chooseFolder(folder.string());
        CustomizedExcel excel;
        const std::string path = VORN::UTFString(excel.exportWithTemplate(230, {})).asUTF8();
        EXPECT_EQ(path, (folder / "escape-下料单_230.xlsx").string()) << project;
        // Without this the next project would meet a file of the same name and the overwrite
        // question.
        std::filesystem::remove(path);
    }
    // A name outside ASCII reaches the file name unchanged.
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
    // Rows out of mark order, with a total count of 2. The helper has already multiplied each
    // row's length and weight by its count: the row of mark 3 holds two bars of 1 m, so 2 m.
    auto a = record("DBS1", 2);
    a->rebars = {rebar(2, 0.004f, 7, 1, 1.0f, 1.0f), rebar(2, 0.004f, 3, 2, 1.0f, 1.0f)};
    auto b = record("DBS2", 1);
    b->rebars = {rebar(2, 0.005f, 3, 4, 2.0f, 1.5f)};
    auto none = record("DBS3", 5);
    // The record without rows stands between the others and must add neither a mark nor a source.
    const auto marks = CustomizedExcel::groupBarsByMark({a, none, b});
    ASSERT_EQ(marks.size(), 2u);
    const BarMarkSummary& m3 = marks.at(3);
    EXPECT_EQ(m3.firstRow, a->rebars[1]);
    // 2 x 2 bars from DBS1 and 1 x 4 from DBS2 make 8. The lengths are 2 x 2 m + 8 m = 12 m, the
    // weights 2 x 2 kg + 6 kg = 10 kg.
    EXPECT_EQ(m3.barCount, 2 * 2 + 4);
    EXPECT_FLOAT_EQ(m3.barLength, 2 * 2.0f + 8.0f);
    EXPECT_FLOAT_EQ(m3.barWeight, 2 * 2.0f + 6.0f);
    EXPECT_EQ(m3.sources, (std::vector<std::pair<std::string, int32_t>>{{"DBS1", 4}, {"DBS2", 4}}));
    // The map is ordered by mark, so 3 comes before 7 although the row of mark 7 was met first.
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
    // 3 x 2 = 6 bars for each of the three components, 18 together. Using the count of 9 for the
    // two further ones would give 42.
    EXPECT_EQ(three.at(1).barCount, 18);
    EXPECT_EQ(three.at(1).sources,
              (std::vector<std::pair<std::string, int32_t>>{{"DBS4", 6}, {"DBS4a", 6}, {"DBS4b", 6}}));

    EXPECT_TRUE(CustomizedExcel::groupBarsByMark({}).empty());
    EXPECT_TRUE(CustomizedExcel::groupBarsByMark({none}).empty());
}

TEST(BomGrouping, FloorTextsGiveStartAndEndFloors)
{
    // A minus after a number separates, a minus before one is its sign: "B1-5" gives 1 and 5,
    // "3--5" gives 3 and -5. Letters are passed over, so "B1" is read as 1. A number outside the
    // int32 range leaves its own side empty; in "1~999999999999" the start still counts. The last
    // case holds both limits of the range.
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
    // The sign stays in the label.
    EXPECT_EQ(floorLabel(-2), "-2F");
}

// ---- template 100 ----

TEST_F(BomWorkbook, Template100CutList)
{
    // In the fixture only the 6 mm row, mark 2, carries the sketch, so exactly one picture is
    // expected.
    const auto lines = writtenDump(100, bomtest::fixture(varkontest::pngOf(40, 20)));
    // Column 0 is a serial number, not the mark: mark 9 stands under 4. Counts run over components
    // and drawings: mark 5 has 10 bars x 3 x 3 components, plus 6 from DBS2, which is 96. Weights
    // are rounded to two decimals but shown with three: 96 x 0.474 = 45.504 becomes 45.500. The
    // picture's row is 215 x 20 / 40 - 8 = 99.5 high. The dump's row lines count from one, the
    // cell helpers from zero.
    std::vector<std::string> expected = {
        "sheet Sheet1", textCell(0, 0, "钢筋下料统计表"), merge(0, 0, 0, 8), textCell(1, 0, "项目名称"),
        textCell(1, 1, "VAZozoruz"), merge(1, 1, 1, 2), textCell(1, 3, "日期"), merge(1, 1, 4, 8),
        textCell(2, 0, "楼栋号"), textCell(2, 1, "VAZozoruz"), merge(2, 2, 1, 2), textCell(2, 3, "楼层"),
        textCell(2, 4, "3~10"), merge(2, 2, 4, 8), colLine(0, 8, 30), "row 1 35.0000", "row 4 35.0000",
        textCell(3, 0, "编号"), textCell(3, 1, "型号规格"), textCell(3, 2, "单根加工尺寸(图例)(mm)"),
        textCell(3, 3, "单根长度(mm)"), textCell(3, 4, "数量(根)"), textCell(3, 5, "长度汇总(mm)"),
        textCell(3, 6, "重量汇总(Kg)"), textCell(3, 7, "来源构件"), textCell(3, 8, "备注"),
        // Marks 1, 2, 5, 9 in ascending order.
        numberCell(4, 0, 1), textCell(4, 1, "C10"), figureCell(4, 3, "3000"), figureCell(4, 4, "27"),
        figureCell(4, 5, "81000"), figureCell(4, 6, "49.950"), textCell(4, 7, "DBS1(9根);DBS1a(9根);DBS1b(9根);"),
        numberCell(5, 0, 2), textCell(5, 1, "C6"), textCell(5, 2, " "), figureCell(5, 3, "2350"),
        figureCell(5, 4, "36"), figureCell(5, 5, "84600"), figureCell(5, 6, "18.790"),
        numberCell(6, 0, 3), textCell(6, 1, "C8"), figureCell(6, 3, "1200"), figureCell(6, 4, "96"),
        figureCell(6, 6, "45.500"), textCell(6, 7, "DBS1(30根);DBS1a(30根);DBS1b(30根);DBS2(6根);"),
        numberCell(7, 0, 4), figureCell(7, 3, "2000"), figureCell(7, 6, "14.220"),
        // The picture: column C is 215 pixels wide, the sketch 2:1.
        "row 6 99.5000", "image 2 5 1 1", "extent 214 106", "media 1"};
    // The list of source components is aligned left, unlike the other two cells checked here.
    for (auto l : look(4, 7, {.align = "left center False"}))
        expected.push_back(l);
    for (auto l : look(4, 1, {}))
        expected.push_back(l);
    for (auto l : look(0, 0, {}))
        expected.push_back(l);
    expectLines(lines, expected);
    EXPECT_FALSE(hasCell(lines, 4, 2));  // no sketch: column C stays empty
    // Rows 5 and 7 lie on either side of the picture's row 6. They must not take the height of 35
    // that the heading rows have.
    expectNoLines(lines, {"row 5 35.0000", "row 7 35.0000"});
    EXPECT_FALSE(hasCell(lines, 4, 8));
}

TEST_F(BomWorkbook, Template100RoundsAsItsExamplesShow)
{
    auto a = record("DBS1", 1);
    // The helper turns 2 x 6.173 kg into 12.346 kg, which rounds up to 12.35, while 12.344 kg
    // rounds down to 12.34.
    a->rebars = {rebar(2, 0.004f, 9, 2, 2.35f, 6.173f), rebar(2, 0.004f, 5, 1, 1.0f, 12.344f)};
    auto b = record("DBS2", 1);
    // The second row of mark 9 adds four bars and no weight, so the count becomes 6 while the
    // weight to be rounded stays 12.346 kg.
    b->rebars = {rebar(2, 0.005f, 2, 1, 3.0f, 1.0f), rebar(2, 0.004f, 9, 4, 2.35f, 0.0f)};
    const auto lines = writtenDump(100, {a, b});
    // Marks 9, 5, 2 become rows for 2, 5, 9; mark 9 sums 12.346 kg over both drawings.
    expectLines(lines, {numberCell(4, 0, 1), textCell(4, 1, "C10"), numberCell(5, 0, 2), figureCell(5, 6, "12.340"),
                        numberCell(6, 0, 3), textCell(6, 1, "C8"), figureCell(6, 3, "2350"), figureCell(6, 4, "6"),
                        figureCell(6, 6, "12.350"), textCell(6, 7, "DBS1(2根);DBS2(4根);")});
    // Three marks fill rows 4 to 6.
    EXPECT_FALSE(hasCell(lines, 7, 0));
}

TEST_F(BomWorkbook, Template100PicturesOfEveryShapeFitTheirRows)
{
    // Column C: 215 pixels. Row height = 215 x h / w - 8, within (0, 409]; the picture is at
    // least one pixel; pictures the book cannot take leave the row alone.
    const struct {
        // The size stated by the record is separate from the picture's bytes, so a sound PNG can
        // come with a width of zero or an infinite height.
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
    // For 400 by 8 the row formula gives 4.3 - 8, which is below zero: the picture is placed and
    // the row left alone. For 10 by 400 it gives 8600 - 8 = 8592, so the row stops at 409 while
    // the picture keeps its 8599 pixels.
    for (const auto& c : cases) {
        auto a = record("DBS1", 1);
        auto b = rebar(2, 0.004f, 1, 1, 1.0f, 1.0f);
        b->sketchPng = c.png;
        b->sketchWidth = c.w;
        b->sketchHeight = c.h;
        a->rebars = {b};
        const auto lines = writtenDump(100, {a});
        const std::string all = joinedLines(lines);
        if (c.row) {
            EXPECT_TRUE(hasDumpLine(lines, c.row)) << c.w << "x" << c.h << "\n" << all;
        } else {
            // The search is for row 5 with any height, so a wrong height is found as well as the
            // expected kind.
            EXPECT_EQ(all.find("row 5 "), std::string::npos) << c.w << "x" << c.h;
        }
        if (c.extent) {
            EXPECT_TRUE(hasDumpLine(lines, c.extent)) << c.w << "x" << c.h << "\n" << all;
            EXPECT_TRUE(hasDumpLine(lines, "image 2 4 1 1"));
        } else {
            EXPECT_TRUE(hasDumpLine(lines, "media 0")) << c.w << "x" << c.h;
        }
        // Each case writes the same file name; a file left over would bring up the overwrite
        // question in the next round.
        std::filesystem::remove(dir.path() / "VAZozoruz-下料单_100.xlsx");
    }
}

// ---- template 200 ----

const Look kBar200{.bold = true, .colour = "FF3366FF", .align = "center center True", .border = true};
// Differs from the bar headings only in the font colour.
const Look kHead200{.bold = true, .align = "center center True", .border = true};
// A framed data cell on a solid colour, centred across and at the bottom, without wrapping. The
// colour text gives alpha first, then red, green and blue.
Look filled(const char* colour) { return {.fill = std::string("solid ") + colour, .align = "center None False", .border = true}; }

TEST_F(BomWorkbook, Template200Workbook)
{
    const auto lines = writtenDump(200, bomtest::fixture(""));
    // The columns follow from the counts: three bar kinds of two columns start at 19, the truss
    // triples at 20 + 6 = 26, and after two triples the items at 21 + 6 + 6 = 33. Bar cells add up
    // the rows of a kind for a single component, without its total count: 10 x 1.2 m + 2 x 2.0 m =
    // 16000 mm in column 21. Further components repeat the bars, trusses and items of their
    // record.
    std::vector<std::string> expected = {
        "sheet Sheet1", merge(1, 2, 1, 9), merge(1, 2, 10, 20), "row 2 95.0000", textCell(1, 1, bomNoteText()),
        textCell(3, 1, "构建类型"), merge(3, 5, 1, 1), textCell(3, 3, "单位体积（m³）"), textCell(3, 4, "单体重量（T）"),
        textCell(3, 5, "混凝土"), merge(3, 3, 5, 6), textCell(4, 5, "砼用量（m³）"), merge(4, 5, 5, 5),
        textCell(4, 6, "砼标号"), textCell(3, 7, "外观尺寸"), merge(3, 3, 7, 9), textCell(4, 9, "厚（mm）"),
        textCell(3, 10, "图纸编号"), textCell(3, 13, "项目垛号"), textCell(3, 14, "堆垛层次"), textCell(3, 15, "楼栋"),
        textCell(3, 16, "单层数量"), textCell(3, 17, "起始层"), textCell(3, 18, "终止层"), merge(3, 5, 18, 18),
        "row 4 40.0000", "row 5 60.0000", "row 6 80.0000",
        // Bar kinds HPB300/6, HRB400/8, HRB400/10 from column 19.
        textCell(4, 19, "钢筋:HPB300 / 直径: 6mm"), textCell(5, 19, "总长(mm)"), textCell(5, 20, "总重（KG）"),
        merge(3, 3, 19, 20), merge(4, 4, 19, 20), textCell(4, 21, "钢筋:HRB400 / 直径: 8mm"),
        textCell(4, 23, "钢筋:HRB400 / 直径: 10mm"), merge(4, 4, 23, 24),
        // Truss names A80 and B80 from 20 + 2 x 3.
        textCell(4, 26, "A80"), textCell(5, 26, "单根长度（mm）"), textCell(5, 27, "道数"), textCell(5, 28, "总重（KG）"),
        merge(3, 3, 26, 28), merge(4, 4, 26, 28), textCell(4, 29, "B80"), merge(4, 4, 29, 31),
        // Items: kind 0 M1, kind 1 M1, kind 2 ZS1 from 21 + 6 + 6.
        textCell(4, 33, "物料: M1 / 86X86"), textCell(4, 34, "物料: M1 / 86X86"), textCell(4, 35, "物料: ZS1 / D50"),
        textCell(5, 33, "数量"), colLine(33, 36, 30),
        // DBS1 and its two further components.
        textCell(6, 1, "叠合板"), textCell(6, 2, "DBS1"), figureCell(6, 3, "0.173"), figureCell(6, 4, "0.432"),
        figureCell(6, 5, "0.346"), textCell(6, 6, "C30"), numberCell(6, 7, 2400), numberCell(6, 8, 1200),
        numberCell(6, 9, 60), textCell(6, 10, "DBS1"), textCell(6, 15, "VAZozoruz"), numberCell(6, 16, 2),
        textCell(6, 17, "3~10"), textCell(6, 18, "3~10"), numberCell(6, 19, 9400), figureCell(6, 20, "2.088"),
        numberCell(6, 21, 16000), figureCell(6, 22, "6.320"), numberCell(6, 23, 9000), figureCell(6, 24, "5.550"),
        numberCell(6, 26, 2400), numberCell(6, 27, 2), figureCell(6, 28, "4.200"), numberCell(6, 29, 2000),
        numberCell(6, 30, 1), figureCell(6, 31, "2.100"), numberCell(6, 33, 4), numberCell(6, 34, 2),
        textCell(7, 2, "DBS1a"), numberCell(7, 21, 16000), numberCell(7, 26, 2400), numberCell(7, 33, 4),
        textCell(8, 2, "DBS1b"), textCell(8, 17, "B1-5"), numberCell(8, 30, 1),
        // DBS2: no 6 or 10 mm bars, no B80 truss, only the water stop.
        textCell(9, 2, "DBS2"), textCell(9, 20, " "), numberCell(9, 21, 7200), figureCell(9, 22, "2.844"),
        textCell(9, 24, " "), numberCell(9, 26, 2400), numberCell(9, 27, 3), figureCell(9, 28, "6.300"),
        textCell(9, 29, " "), textCell(9, 30, " "), textCell(9, 31, " "), numberCell(9, 35, 1)};
    const std::vector<std::pair<std::pair<int, int>, Look>> looks = {
        {{4, 19}, kBar200},          {{5, 26}, kBar200},          {{3, 1}, kHead200},
        {{4, 33}, kHead200},         {{6, 20}, filled("FFCCFFFF")}, {{6, 2}, filled("FFFFCC99")},
        {{6, 3}, filled("FF99CC00")}, {{6, 5}, filled("FF99CC00")}, {{6, 7}, filled("FFFFFFCC")},
        {{6, 10}, filled("FFFFFFCC")}, {{6, 26}, filled("FFC0C0C0")}, {{6, 27}, filled("FFC0C0C0")},
        {{6, 33}, filled("FFC0C0C0")}, {{6, 34}, {.align = "center None False"}},
        {{6, 1}, {.align = "None None False"}}, {{6, 28}, {.align = "None None False"}},
        {{6, 19}, {.align = "None None False"}},
        {{1, 1}, {.colour = "FFFF0000", .align = "left None True"}}};
    // Each entry adds four expected lines, so font, fill, alignment and border of a cell are
    // checked together.
    for (const auto& [at, l] : looks)
        for (const std::string& line : look(at.first, at.second, l))
            expected.push_back(line);
    expectLines(lines, expected);
    // Columns 25 and 32 are the spacers before the trusses and the items; 11 to 14 get no value
    // from the records.
    for (int col : {11, 12, 13, 14, 25, 32})
        EXPECT_FALSE(hasCell(lines, 6, col)) << col;
    // For a bar kind the component lacks, the length cell is not written at all, while the weight
    // cell beside it holds a blank.
    EXPECT_FALSE(hasCell(lines, 9, 19));
    EXPECT_FALSE(hasCell(lines, 9, 23));
    // DBS1 with its two further components and DBS2 fill rows 6 to 9.
    EXPECT_FALSE(hasCell(lines, 10, 1));
}

TEST_F(BomWorkbook, Template200ColumnArithmetic)
{
    // Two bar kinds and two truss names, the first with two groups in one component: trusses at
    // 24, 27 and 30, the items at 34.
    auto a = record("DBS1", 1);
    // The first and third rows are both HRB400 of 8 mm and share one pair of columns: 2 x 1.0 m +
    // 1 x 2.0 m = 4000 mm and 0.8 + 0.8 = 1.6 kg.
    a->rebars = {rebar(2, 0.004f, 1, 2, 1.0f, 0.4f), rebar(2, 0.005f, 2, 1, 1.0f, 0.6f), rebar(2, 0.004f, 3, 1, 2.0f, 0.8f)};
    // Type 1 comes in two lengths, which makes two groups of one name: the name takes two triples,
    // and the second is titled with "-1".
    a->trusses = {truss("", 1, 1, 2.4f, 2.0f), truss("", 1, 2, 2.0f, 3.0f), truss("", 9, 1, 2.4f, 2.5f),
                  truss("", 1, 1, 0.04f, 1.0f)};  // too short: no truss bar
    a->embeds3 = {item(0, "M1", "86X86", 2), item(0, "M1", "86X86", 5)};
    auto b = record("DBS2", 1);
    b->rebars = {rebar(2, 0.004f, 1, 3, 1.0f, 0.4f)};
    const auto lines = writtenDump(200, {a, b});
    expectLines(lines, {
        textCell(4, 19, "钢筋:HRB400 / 直径: 8mm"), textCell(4, 21, "钢筋:HRB400 / 直径: 10mm"),
        textCell(4, 24, "A80"), textCell(4, 27, "A80-1"), textCell(4, 30, "B80"), textCell(4, 34, "物料: M1 / 86X86"),
        numberCell(6, 19, 4000), figureCell(6, 20, "1.600"),  // two rows of one kind add up
        numberCell(6, 24, 2400), numberCell(6, 25, 1), figureCell(6, 26, "2.000"),
        numberCell(6, 27, 2000), numberCell(6, 28, 2), figureCell(6, 29, "3.000"),
        numberCell(6, 30, 2400), numberCell(6, 31, 1), figureCell(6, 32, "2.500"),
        numberCell(6, 34, 5),  // the later row's count, not the sum
        numberCell(7, 19, 3000), textCell(7, 22, " "), textCell(7, 24, " "), textCell(7, 27, " "),
        colLine(34, 35, 30)});
    // The spacers move with the counts: column 23 follows two bar kinds, column 33 three truss
    // triples.
    for (int col : {23, 33})
        EXPECT_FALSE(hasCell(lines, 4, col)) << col;
    EXPECT_FALSE(hasCell(lines, 7, 21));
    EXPECT_FALSE(hasCell(lines, 4, 36));
}

TEST_F(BomWorkbook, Template200WithoutComponents)
{
    // Without bars, trusses and items the start columns close up: the item width goes to column 21
    // + 0 + 0 = 21, and only the fixed headings remain.
    const auto lines = writtenDump(200, {});
    expectLines(lines, {textCell(3, 18, "终止层"), colLine(1, 19, 12), colLine(21, 21, 30)});
    EXPECT_FALSE(hasCell(lines, 4, 19));
    EXPECT_FALSE(hasCell(lines, 6, 1));
}

// ---- template 201 ----

TEST_F(BomWorkbook, Template201Workbook)
{
    // This layout has no spacer columns: three bar kinds of three columns start at 15, two truss
    // triples at 15 + 9 = 24 and the items at 24 + 6 = 30.
    const auto lines = writtenDump(201, bomtest::fixture(""));
    const Look wrap{.align = "center None True"}, cell{.align = "center None False"};
    // DBS1 has two groups under the one truss name, DBS2 only one: row 8 fills the first triple
    // and holds a blank at 27. The item width of 30 runs one column past the last item, from 30 to
    // 33.
    std::vector<std::string> expected = {
        "sheet 构件BOM表", merge(1, 1, 0, 9), "row 2 95.0000", textCell(1, 0, bomNoteText()),
        textCell(2, 0, "构建类型"), merge(2, 4, 0, 0), textCell(2, 4, "混凝土"), merge(2, 2, 4, 5),
        textCell(3, 4, "砼用量（m³）"), textCell(2, 6, "外观尺寸"), merge(2, 2, 6, 8), textCell(2, 9, "图纸编号"),
        textCell(2, 10, "模具编号"), textCell(2, 11, "楼栋"), textCell(2, 12, "单层数量"), textCell(2, 13, "起始层"),
        textCell(2, 14, "终止层"), merge(2, 4, 14, 14), "row 3 40.0000", "row 4 60.0000", "row 5 80.0000",
        textCell(3, 15, "钢筋:HPB300 / 直径: 6mm"), textCell(4, 15, "单根长度（mm）"), textCell(4, 16, "数量（根）"),
        textCell(4, 17, "总重（KG）"), merge(2, 2, 15, 17), merge(3, 3, 15, 17), colLine(15, 17, 22), colLine(21, 23, 22),
        textCell(3, 18, "钢筋:HRB400 / 直径: 8mm"), textCell(3, 21, "钢筋:HRB400 / 直径: 10mm"),
        // One name text "A80" for the A80 and B80 bars: one name, two triples, titled from A80.
        textCell(3, 24, "钢筋：A80(8.6.8) / 直径：mm"), textCell(3, 27, "钢筋：A80(8.6.8) / 直径：mm"),
        textCell(4, 25, "道数"), merge(3, 3, 27, 29), textCell(3, 30, "物料: M1 / 86X86"), textCell(4, 30, "数量"),
        textCell(3, 32, "物料: ZS1 / D50"), colLine(30, 33, 30),
        textCell(5, 0, "叠合板"), textCell(5, 1, "DBS1"), figureCell(5, 2, "0.173"), figureCell(5, 3, "0.432"),
        figureCell(5, 4, "0.346"), textCell(5, 5, "C30"), numberCell(5, 6, 2400), numberCell(5, 8, 60),
        textCell(5, 9, "DBS1"), textCell(5, 11, "VAZozoruz"), numberCell(5, 12, 2), textCell(5, 13, "3F"),
        textCell(5, 14, "10F"), figureCell(5, 17, "2.088"), figureCell(5, 20, "6.320"), figureCell(5, 23, "5.550"),
        numberCell(5, 24, 2400), numberCell(5, 25, 2), figureCell(5, 26, "4.200"), numberCell(5, 27, 2000),
        numberCell(5, 28, 1), figureCell(5, 29, "2.100"), numberCell(5, 30, 4), numberCell(5, 31, 2),
        textCell(7, 13, "1F"), textCell(7, 14, "5F"), textCell(8, 1, "DBS2"), textCell(8, 17, " "),
        figureCell(8, 20, "2.844"), numberCell(8, 25, 3), textCell(8, 27, " "), numberCell(8, 32, 1)};
    // A weight and the blank for a missing weight differ in look: the cell at row 5, column 17
    // does not wrap, the one at row 8 does.
    const std::vector<std::pair<std::pair<int, int>, Look>> looks = {
        {{3, 15}, kBar200}, {{3, 24}, kBar200}, {{2, 0}, kHead200}, {{3, 30}, kHead200},
        {{5, 1}, wrap}, {{5, 6}, wrap}, {{5, 13}, wrap}, {{5, 17}, cell}, {{8, 17}, wrap},
        {{5, 24}, cell}, {{5, 26}, cell}, {{8, 27}, cell}, {{8, 29}, {.align = "None None False"}},
        {{5, 30}, cell}, {{5, 0}, {.align = "None None False"}},
        {{1, 0}, {.colour = "FFFF8080", .align = "left None True"}}};
    for (const auto& [at, l] : looks)
        for (const std::string& line : look(at.first, at.second, l))
            expected.push_back(line);
    expectLines(lines, expected);
    // Of a bar kind's three columns only the weight gets a value; length and count have headings
    // but no cells below.
    for (int col : {10, 15, 16})
        EXPECT_FALSE(hasCell(lines, 5, col)) << col;
    EXPECT_FALSE(hasCell(lines, 8, 13));  // a roof name: no floors
    EXPECT_FALSE(hasCell(lines, 8, 14));
}

TEST_F(BomWorkbook, Template201ColumnArithmeticAndFloors)
{
    // Two kinds and one name with two triples: bars 15-20, trusses 21-26, the first item at 27.
    auto a = record("DBS1", 1);
    // The start is beyond the int32 range and is dropped alone; the end still gives "3F".
    a->plate->floorText = "12345678901~3";
    a->rebars = {rebar(0, 0.003f, 1, 2, 1.0f, 0.4f), rebar(2, 0.004f, 2, 1, 1.0f, 0.6f)};
    // One name text and one type but two lengths: two groups, hence two triples, at 21 and 24.
    a->trusses = {truss("TR-1", 1, 1, 2.4f, 2.0f), truss("TR-1", 1, 1, 2.0f, 1.5f)};
    a->embeds1 = {item(1, "XH", "86", 1)};
    const auto lines = writtenDump(201, {a});
    expectLines(lines, {textCell(3, 15, "钢筋:HPB300 / 直径: 6mm"), textCell(3, 18, "钢筋:HRB400 / 直径: 8mm"),
                        textCell(3, 21, "钢筋：TR-1(8.6.8) / 直径：mm"), textCell(3, 24, "钢筋：TR-1(8.6.8) / 直径：mm"),
                        textCell(3, 27, "物料: XH / 86"), colLine(27, 28, 30), textCell(5, 14, "3F"),
                        numberCell(5, 21, 2400), numberCell(5, 24, 2000), numberCell(5, 27, 1)});
    EXPECT_FALSE(hasCell(lines, 5, 13));  // the start floor is out of range
}

// ---- template 230 ----

TEST_F(BomWorkbook, Template230Workbook)
{
    const auto lines = writtenDump(230, bomtest::fixture(""));
    const Look cellb{.align = "center None True", .border = true};
    const Look lime = filled("FF99CC00");
    // Bars are divided by diameter here, and a diameter takes as many triples as the component
    // with the most rows of it needs. That puts 6 mm at 16, 8 mm at 19 and 22, 10 mm at 25, the
    // trusses at 28 and 31 and the items at 34. The truss diameters are ordered as texts, so the
    // one starting with 10 comes before the one starting with 8. A bar row that is missing leaves
    // 0 for length and weight and a blank for the count.
    std::vector<std::string> expected = {
        "sheet 构件BOM表", merge(1, 1, 0, 9), textCell(1, 0, bomNoteText()), textCell(2, 10, "模具编号"),
        textCell(2, 11, "物料编码"), merge(2, 4, 11, 11), textCell(2, 12, "楼栋"), textCell(2, 13, "单层数量"),
        textCell(2, 14, "起始层"), textCell(2, 15, "终止层"), colLine(12, 12, 20), colLine(0, 11, 12),
        // Diameter 6 one triple, 8 two (two 8 mm rows in DBS1), 10 one.
        textCell(3, 16, "钢筋：φ6 / 直径：6mm"), textCell(4, 16, "单根长度（mm）"),
        textCell(4, 17, "数量（根）"), textCell(4, 18, "总重（KG）"), merge(2, 2, 16, 18), merge(3, 3, 16, 18),
        colLine(16, 16, 12), colLine(17, 17, 16), textCell(3, 19, "钢筋：φ8 / 直径：8mm"),
        textCell(3, 22, "钢筋：φ8 / 直径：8mm"), textCell(3, 25, "钢筋：φ10 / 直径：10mm"),
        // Trusses by the diameters of their part bars: B80 10*6*8, A80 8*6*8.
        textCell(3, 28, "钢筋：φ10*6*8 / 直径：mm"), textCell(3, 31, "钢筋：φ8*6*8 / 直径：mm"),
        textCell(4, 28, "单根长度(mm)"), textCell(4, 29, "数量(根)"), textCell(4, 30, "总重(KG)"), colLine(30, 30, 10),
        textCell(3, 34, "物料：M1 / 86X86"), textCell(4, 34, "数量"), textCell(3, 36, "物料：ZS1 / D50"),
        colLine(34, 37, 30),
        textCell(5, 0, "叠合板"), textCell(5, 1, "DBS1"), figureCell(5, 2, "0.173"), figureCell(5, 3, "0.432"),
        figureCell(5, 4, "0.346"), textCell(5, 5, "C30"), numberCell(5, 7, 1200), textCell(5, 9, "DBS1"),
        textCell(5, 12, "VAZozoruz"), numberCell(5, 13, 2),
        textCell(5, 14, "3F"), textCell(5, 15, "10F"), numberCell(5, 16, 2350), numberCell(5, 17, 4),
        figureCell(5, 18, "2.088"), numberCell(5, 19, 1200), numberCell(5, 20, 10), figureCell(5, 21, "4.740"),
        numberCell(5, 22, 2000), numberCell(5, 23, 2), figureCell(5, 24, "1.580"), numberCell(5, 25, 3000),
        figureCell(5, 27, "5.550"), numberCell(5, 28, 2000), numberCell(5, 29, 1), figureCell(5, 30, "2.100"),
        numberCell(5, 31, 2400), numberCell(5, 32, 2), figureCell(5, 33, "4.200"), numberCell(5, 34, 4),
        // DBS2: one 8 mm row, the A80 truss; blanks and zeros elsewhere.
        figureCell(8, 16, "0"), textCell(8, 17, " "), figureCell(8, 18, "0"),
        numberCell(8, 19, 1200), numberCell(8, 20, 6), figureCell(8, 22, "0"), textCell(8, 23, " "),
        figureCell(8, 24, "0"), textCell(8, 28, " "), textCell(8, 29, " "), figureCell(8, 30, "0"),
        numberCell(8, 31, 2400), numberCell(8, 32, 3), figureCell(8, 33, "6.300"), numberCell(8, 36, 1)};
    // The fill changes from column to column in the data rows, so both filled and plain cells are
    // sampled.
    const std::vector<std::pair<std::pair<int, int>, Look>> looks = {
        {{3, 16}, kBar200}, {{3, 34}, kHead200}, {{5, 0}, cellb},  {{5, 1}, lime},
        {{5, 2}, lime},     {{5, 3}, cellb},    {{5, 5}, lime},      {{5, 6}, lime},   {{5, 9}, cellb},
        {{5, 12}, lime},    {{5, 13}, cellb},   {{5, 14}, lime},     {{5, 16}, cellb},
        {{8, 28}, cellb},   {{5, 34}, cellb},   {{1, 0}, {.colour = "FFFF8080", .align = "left None True"}}};
    for (const auto& [at, l] : looks)
        for (const std::string& line : look(at.first, at.second, l))
            expected.push_back(line);
    expectLines(lines, expected);
    // Empty texts read back as empty cells.
    for (const auto& [r, c] : std::vector<std::pair<int, int>>{{2, 16}, {5, 10}, {5, 11}, {8, 14}, {8, 15}})
        EXPECT_FALSE(hasCell(lines, r, c)) << ref(r, c);
}

TEST_F(BomWorkbook, Template230ColumnArithmetic)
{
    // Three 8 mm rows and one 10 mm row: 8 mm takes 16-24, 10 mm 25-27; one truss name of one
    // triple at 28-30; the first item at 31. Rows of one diameter but different grades share it.
    auto a = record("DBS1", 1);
    // The grade 0 row stands between two of grade 2. The triples follow the order of the rows,
    // 1000, 1500 and 2000 mm, not the grades.
    a->rebars = {rebar(2, 0.004f, 1, 1, 1.0f, 0.4f), rebar(0, 0.004f, 2, 2, 1.5f, 0.5f),
                 rebar(2, 0.004f, 3, 3, 2.0f, 0.6f), rebar(2, 0.005f, 4, 4, 2.5f, 0.7f)};
    a->trusses = {truss("X", 1, 1, 2.4f, 2.0f)};
    a->embeds3 = {item(0, "M1", "A", 1)};
    auto b = record("DBS2", 1);
    // A single 8 mm row fills the first of the three triples; the second then reads 0, blank, 0.
    b->rebars = {rebar(2, 0.004f, 1, 5, 1.0f, 0.4f)};
    const auto lines = writtenDump(230, {a, b});
    expectLines(lines, {textCell(3, 16, "钢筋：φ8 / 直径：8mm"), textCell(3, 22, "钢筋：φ8 / 直径：8mm"),
                        textCell(3, 25, "钢筋：φ10 / 直径：10mm"), textCell(3, 28, "钢筋：φ8*6*8 / 直径：mm"),
                        textCell(3, 31, "物料：M1 / A"), numberCell(5, 16, 1000), numberCell(5, 19, 1500),
                        numberCell(5, 20, 2), numberCell(5, 22, 2000), numberCell(5, 25, 2500),
                        numberCell(5, 28, 2400), numberCell(5, 31, 1), numberCell(6, 16, 1000),
                        numberCell(6, 17, 5), figureCell(6, 19, "0"), textCell(6, 20, " "), figureCell(6, 21, "0"),
                        textCell(6, 28, " "), figureCell(6, 30, "0")});
    // The item heading at column 31 is the last one expected, so no further group starts three
    // columns on.
    EXPECT_FALSE(hasCell(lines, 3, 34));
}

// ---- template 210 ----

TEST_F(BomWorkbook, Template210Workbook)
{
    const auto lines = writtenDump(210, bomtest::fixture(""));
    const Look data{.align = "center center True", .border = true};
    const Look head{.fill = "solid FF99CC00", .align = "center center True", .border = true};
    // Fourteen fixed columns come first, then the items from 14, the truss types of four columns
    // from 17, the truss total at 17 + 2 x 4 = 25 and the bar pairs from 26. Weights are in tonnes
    // with four decimals: 4.2 kg is 0.0042, and 2.1 + 4.2 kg give the total of 0.0063. The serial
    // number counts drawings, so DBS1 and its two further components all have 1 and DBS2 has 2.
    std::vector<std::string> expected = {
        "sheet 构件BOM表", textCell(1, 0, "序号"), merge(1, 3, 0, 0), textCell(1, 1, "构件型号"),
        textCell(1, 2, "所在楼号"), textCell(1, 5, "厚（mm）"), textCell(1, 6, "所在层"), merge(1, 2, 6, 7),
        textCell(3, 6, "起始"), textCell(3, 7, "结束"), textCell(1, 8, "数量（块）"), merge(1, 1, 8, 9),
        textCell(2, 8, "每层"), merge(2, 3, 8, 8), textCell(2, 9, "合计"), textCell(1, 10, "砼（m³）"),
        merge(1, 1, 10, 11), textCell(2, 11, "合计"), textCell(1, 12, "单体重量"), merge(1, 2, 12, 12),
        textCell(3, 12, "吨"), textCell(1, 13, "混凝土标号"), merge(1, 3, 13, 13), colLine(0, 0, 12),
        colLine(1, 2, 20), colLine(3, 13, 12),
        textCell(1, 14, " M1 / 86X86"), merge(1, 2, 14, 14), textCell(3, 14, "个"), textCell(1, 16, " ZS1 / D50"),
        colLine(14, 16, 20),
        // Truss types by diameters: 10.6.8 (B80) before 8.6.8 (A80), then the total and the bars.
        textCell(1, 17, "桁架筋类型(10.6.8)"), merge(1, 3, 17, 17), textCell(1, 18, "桁架筋长度"), merge(1, 2, 18, 18),
        textCell(1, 19, "桁架筋数量"), textCell(1, 20, "桁架筋重量"), textCell(3, 18, "mm"), textCell(3, 19, "根"),
        textCell(3, 20, "吨"), colLine(17, 18, 14), colLine(19, 19, 10), textCell(1, 21, "桁架筋类型(8.6.8)"),
        textCell(1, 25, "桁架筋总重"), textCell(3, 25, "吨"), merge(1, 2, 25, 25), textCell(1, 26, "钢筋直径（HPB300）"),
        textCell(1, 27, "钢筋重量"), textCell(3, 26, "mm"), textCell(3, 27, "吨"), textCell(1, 28, "钢筋直径（HRB400）"),
        textCell(1, 30, "钢筋直径（HRB400）"), colLine(26, 26, 20), colLine(27, 27, 12),
        figureCell(4, 0, "1"), textCell(4, 1, "DBS1"), textCell(4, 2, "VAZozoruz"), numberCell(4, 3, 2400),
        numberCell(4, 5, 60), textCell(4, 6, "3F"), textCell(4, 7, "10F"), numberCell(4, 8, 2), numberCell(4, 9, 3),
        figureCell(4, 10, "0.173"), figureCell(4, 11, "0.518"), figureCell(4, 12, "0.432"), textCell(4, 13, "C30"),
        numberCell(4, 14, 4), numberCell(4, 15, 2), textCell(4, 17, "B80"), numberCell(4, 18, 2000),
        numberCell(4, 19, 1), figureCell(4, 20, "0.0021"), textCell(4, 21, "A80"), numberCell(4, 22, 2400),
        numberCell(4, 23, 2), figureCell(4, 24, "0.0042"), figureCell(4, 25, "0.0063"), figureCell(4, 26, "6"),
        figureCell(4, 27, "0.0021"), figureCell(4, 28, "8"), figureCell(4, 29, "0.0063"), figureCell(4, 30, "10"),
        figureCell(5, 0, "1"), textCell(5, 1, "DBS1a"), numberCell(5, 9, 2), figureCell(6, 0, "1"),
        textCell(6, 6, "1F"), textCell(6, 7, "5F"),
        figureCell(7, 0, "2"), textCell(7, 1, "DBS2"), textCell(7, 6, " "), textCell(7, 7, " "),
        textCell(7, 17, " "), textCell(7, 20, " "), textCell(7, 21, "A80"), numberCell(7, 23, 3),
        figureCell(7, 24, "0.0063"), figureCell(7, 25, "0.0063"), textCell(7, 26, " "), textCell(7, 27, " "),
        figureCell(7, 28, "8"), figureCell(7, 29, "0.0028"), numberCell(7, 16, 1)};
    // One cell or more from each block: fixed columns, items, trusses with a value and with a
    // blank, and bars.
    for (const auto& [at, l] : std::vector<std::pair<std::pair<int, int>, Look>>{
             {{1, 0}, head}, {{3, 7}, head}, {{1, 17}, head}, {{3, 27}, head}, {{4, 0}, data}, {{4, 3}, data},
             {{4, 14}, data}, {{4, 17}, data}, {{7, 17}, data}, {{4, 29}, data}})
        for (const std::string& line : look(at.first, at.second, l))
            expected.push_back(line);
    expectLines(lines, expected);
    // The headings begin in row 1.
    EXPECT_FALSE(hasCell(lines, 0, 0));
}

TEST_F(BomWorkbook, Template210ColumnArithmeticAndOtherKinds)
{
    // E = 1; type 10.6.8 with two groups, type 8.6.8 with one: slots at 15, 19 and 23, the total
    // at 27, the first bar pair at 28.
    auto a = record("DBS1", 1);
    // The end floor is beyond the int32 range, so its cell holds a blank while the start still
    // reads "3F".
    a->plate->floorText = "3~999999999999";
    a->rebars = {rebar(2, 0.004f, 1, 2, 1.0f, 0.4f)};
    // Two lengths of type 9 and one of type 1 give three slots. Their weights, 2 + 1 + 2 = 5 kg,
    // are the 0.0050 in the total column.
    a->trusses = {truss("", 9, 1, 2.4f, 2.0f), truss("", 9, 1, 2.0f, 1.0f), truss("", 1, 1, 2.4f, 2.0f)};
    a->embeds1 = {item(1, "XH", "86", 3)};
    // A component without trusses and bars still gets a truss total, 0.0000, but a blank in the
    // bar pair.
    auto b = record("DBS2", 1);
    const auto lines = writtenDump(210, {a, b});
    expectLines(lines, {textCell(1, 14, " XH / 86"), textCell(1, 15, "桁架筋类型(10.6.8)"),
                        textCell(1, 19, "桁架筋类型(10.6.8)"), textCell(1, 23, "桁架筋类型(8.6.8)"),
                        textCell(1, 27, "桁架筋总重"), textCell(1, 28, "钢筋直径（HRB400）"), textCell(4, 6, "3F"),
                        textCell(4, 7, " "), figureCell(4, 27, "0.0050"), figureCell(5, 27, "0.0000"),
                        textCell(5, 28, " ")});
    EXPECT_FALSE(hasCell(lines, 5, 14));  // no item: the empty text

    // The first component is no slab panel: no truss columns at all.
    std::filesystem::remove(dir.path() / "VAZozoruz-下料单_210.xlsx");
    // The wall comes first and decides for the whole sheet: the trusses of the slab panel behind
    // it bring no columns. The bars then follow the one item directly, at 14 + 1 = 15.
    auto wall = record("Q1", 1);
    wall->componentType = 1;
    const auto walls = writtenDump(210, {wall, a});
    expectLines(walls, {textCell(1, 14, " XH / 86"), textCell(1, 15, "钢筋直径（HRB400）"), figureCell(5, 15, "8")});
    // The search covers the whole dump, so the heading of the truss total must be gone too.
    EXPECT_EQ(joinedLines(walls).find("桁架筋"), std::string::npos);
}

// ---- template 220 ----

TEST_F(BomWorkbook, Template220Workbook)
{
    const auto lines = writtenDump(220, bomtest::fixture(""));
    const Look one{.align = "center center True"};
    // Slots of four columns run from 7: one for 6 mm, two for 8 mm and one for 10 mm, then two for
    // the trusses from 7 + 4 x 4 = 23, the reinforcement column at 31 and the items from 32. A
    // slot's total is the row's count times the component's own total count: 4 x 3 = 12 for DBS1,
    // 4 x 2 = 8 for DBS1a. The single weight of a truss comes from its total weight: 4.2 / 2 = 2.1
    // kg.
    std::vector<std::string> expected = {
        "sheet 预制板清单", textCell(0, 0, "序号"), merge(0, 1, 0, 0), textCell(0, 1, "构建类型"),
        textCell(0, 4, "厚度（mm）"), textCell(0, 5, "单构件砼体积（m³）"), textCell(0, 6, "数量"), merge(0, 1, 6, 6),
        colLine(0, 0, 8), colLine(1, 1, 18), colLine(2, 4, 12), colLine(5, 5, 20), colLine(6, 6, 8),
        // Slots: HPB300 6 one, HRB400 8 two, HRB400 10 one; the A80 name two.
        textCell(0, 7, "HPB300 φ6"), merge(0, 0, 7, 10), textCell(1, 7, "长度（mm）"),
        textCell(1, 8, "单根钢筋重量（KG）"), textCell(1, 9, "数量"), textCell(1, 10, "总数量"),
        textCell(0, 11, "HRB400 φ8"), textCell(0, 15, "HRB400 φ8"), textCell(0, 19, "HRB400 φ10"),
        textCell(0, 23, "A80"), textCell(0, 27, "A80"), textCell(1, 24, "单根重量"), merge(0, 0, 27, 30),
        textCell(0, 31, "桁架加强筋"), merge(0, 1, 31, 31), colLine(31, 31, 15), textCell(0, 32, "物料: M1 / 86X86"),
        merge(0, 1, 32, 32), textCell(0, 34, "物料: ZS1 / D50"), colLine(32, 35, 30),
        figureCell(2, 0, "1"), textCell(2, 1, "DBS1"), numberCell(2, 2, 2400), numberCell(2, 4, 60),
        figureCell(2, 5, "0.173"), numberCell(2, 6, 3), numberCell(2, 7, 2350), figureCell(2, 8, "0.522"),
        numberCell(2, 9, 4), numberCell(2, 10, 12), numberCell(2, 11, 1200), numberCell(2, 13, 10),
        numberCell(2, 14, 30), numberCell(2, 15, 2000), numberCell(2, 19, 3000), figureCell(2, 20, "1.850"),
        numberCell(2, 23, 2400), figureCell(2, 24, "2.100"), numberCell(2, 25, 2), numberCell(2, 26, 6),
        numberCell(2, 27, 2000), figureCell(2, 28, "2.100"), numberCell(2, 29, 1), numberCell(2, 30, 3),
        numberCell(2, 32, 4), numberCell(2, 33, 2),
        // DBS1a: its own total count in the totals.
        figureCell(3, 0, "1"), numberCell(3, 6, 2), numberCell(3, 10, 8), numberCell(3, 26, 4),
        figureCell(5, 0, "2"), textCell(5, 1, "DBS2"), numberCell(5, 11, 1200), numberCell(5, 14, 6),
        numberCell(5, 23, 2400), figureCell(5, 24, "2.100"), numberCell(5, 25, 3), numberCell(5, 34, 1)};
    for (const auto& [at, l] : std::vector<std::pair<std::pair<int, int>, Look>>{
             {{0, 0}, one}, {{0, 7}, one}, {{2, 1}, one}, {{2, 2}, one}, {{2, 24}, one}})
        for (const std::string& line : look(at.first, at.second, l))
            expected.push_back(line);
    expectLines(lines, expected);
    // DBS2 has one 8 mm row and one truss row. Slots it does not fill have no cells, where
    // template 210 writes blanks; column 31 is empty because no row counts as reinforcement.
    for (int col : {7, 15, 19, 27, 31})
        EXPECT_FALSE(hasCell(lines, 5, col)) << col;
}

TEST_F(BomWorkbook, Template220SlotsReinforcementAndSheetNames)
{
    // Two HRB400 8 mm rows in A, three in B: slots at 7, 11, 15; the next kind at 19. A row
    // named with "加强" counts in the reinforcement column only.
    auto a = record("A", 2);
    // This row will stand between the two ordinary ones. If it took a slot, the 1200 mm row would
    // move from column 11 to 15.
    auto strengthening = rebar(2, 0.004f, 9, 7, 1.0f, 0.4f);
    strengthening->name = "桁架加强筋";
    a->rebars = {rebar(2, 0.004f, 1, 10, 1.0f, 1.5f), strengthening, rebar(2, 0.004f, 2, 1, 1.2f, 0.5f)};
    // 12 kg over 4 bars is 3 kg each, and 4 x 2 components are 8 bars in total.
    a->trusses = {truss("T", 1, 4, 2.4f, 12.0f)};
    auto b = record("B", 1);
    // The three 8 mm rows here set the number of slots for both components. A radius of 0.006 m is
    // a diameter of 12 mm, a kind of its own at 7 + 3 x 4 = 19.
    b->rebars = {rebar(2, 0.004f, 1, 1, 1.0f, 0.4f), rebar(2, 0.004f, 2, 1, 1.0f, 0.4f),
                 rebar(2, 0.004f, 3, 1, 1.0f, 0.4f), rebar(2, 0.006f, 4, 1, 1.0f, 0.9f)};
    const auto lines = writtenDump(220, {a, b});
    expectLines(lines, {textCell(0, 7, "HRB400 φ8"), textCell(0, 11, "HRB400 φ8"), textCell(0, 15, "HRB400 φ8"),
                        textCell(0, 19, "HRB400 φ12"), textCell(0, 23, "T"), textCell(0, 27, "桁架加强筋"),
                        numberCell(2, 7, 1000), figureCell(2, 8, "1.500"), numberCell(2, 9, 10),
                        numberCell(2, 10, 20), numberCell(2, 11, 1200), figureCell(2, 24, "3.000"),
                        numberCell(2, 25, 4), numberCell(2, 26, 8), numberCell(2, 27, 7), numberCell(3, 15, 1000),
                        numberCell(3, 19, 1000)});
    // A has only two ordinary 8 mm rows, so its third slot stays empty, and B has nothing for the
    // reinforcement column.
    EXPECT_FALSE(hasCell(lines, 2, 15));
    EXPECT_FALSE(hasCell(lines, 3, 27));

    // Sheet names: the first component's kind; none without components or with an unknown kind.
    const struct {
        // The component types of the records in order. Only the first decides: {1, 0} gives the
        // wall name and {0, 4} the slab name.
        std::vector<int32_t> kinds;
        const char* name;
    } cases[] = {{{1, 0}, "预制墙清单"}, {{4}, "预制楼梯清单"}, {{0, 4}, "预制板清单"}, {{}, "预制清单"}, {{7}, "预制清单"}};
    for (const auto& c : cases) {
        BomRecords records;
        for (int32_t kind : c.kinds) {
            records.push_back(record("X", 1));
            records.back()->componentType = kind;
        }
        EXPECT_EQ(Excel_220::listSheetName(records), c.name);
    }
    // The file of the first export would bring up the overwrite question.
    std::filesystem::remove(dir.path() / "VAZozoruz-下料单_220.xlsx");
    // Without slots the reinforcement column moves up to 7, and the item width goes to column 8
    // although there is no item.
    const auto empty = writtenDump(220, {});
    expectLines(empty, {"sheet 预制清单", textCell(0, 6, "数量"), textCell(0, 7, "桁架加强筋"), colLine(8, 8, 30)});
}

// ---- hostile records ----

// Every sheet of every template's book stores its figures (lengths, counts, volumes, weights)
// as numbers, and LibreOffice reads the values openpyxl reads; names ("DBS1") and floor ranges
// ("3~10") stay texts. Every sheet prints landscape, one page wide, with its print area, its
// column headings at the top of every page.
TEST_F(BomWorkbook, EveryTemplateBookStoresItsFiguresAsNumbersAndPrintsOnePageWide)
{
    // Each value is the end of the expected text, sheet name and repeated rows, with the rows
    // counted from one. For templates 110 and 220 the sheet name is left out and the value starts
    // at the space before the rows.
    const std::map<int32_t, std::string> headings = {{100, "Sheet1 $1:$4"},  {110, " $1:$3"},
                                                     {200, "Sheet1 $4:$6"},  {201, "构件BOM表 $3:$5"},
                                                     {210, "构件BOM表 $2:$4"}, {220, " $1:$2"},
                                                     {230, "构件BOM表 $3:$5"}};
    for (const auto& [code, rows] : headings) {
        // Puts the template's code into each failure message of this round.
        SCOPED_TRACE(code);
        const std::string path = exportBook(code, bomtest::fixture(varkontest::pngOf(40, 20)));
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(joinedLines(testsupport::numericTextCells(path)), "");
        // Each template gets a folder of its own for the comparison, named after its code.
        EXPECT_EQ(testsupport::libreOfficeAgrees({path}, dir.path() / ("lo" + std::to_string(code))), "ok");
        EXPECT_EQ(joinedLines(testsupport::sheetsNotPrintedOnePageWide(path)), "");
        const std::vector<std::string> repeated = testsupport::repeatedHeadingRows(path);
        // One sheet per book repeats its headings, and the comparison below takes that entry's
        // end. The length is cut to the text's size because substr would throw on a start beyond
        // the end; a text that is too short then just fails the comparison.
        ASSERT_EQ(repeated.size(), 1u) << joinedLines(repeated);
        // Sheets named after the records end in the rows alone.
        EXPECT_EQ(repeated.front().substr(repeated.front().size() - std::min(repeated.front().size(), rows.size())),
                  rows);
    }
}

TEST_F(BomWorkbook, HostileRecordsGiveSoundWorkbooks)
{
    // The component type and the concrete grade lie outside their tables, and both floor numbers
    // are far beyond the int32 range.
    auto a = record("X1", 1);
    a->componentType = 7;
    a->plate->concreteGrade = 99;
    a->plate->floorText = "99999999999999999999~-99999999999999999999";
    // Four rows, each with another reason for having no picture: bytes that are no PNG, no bytes
    // at all, a width of zero and a width that is not a number. Their grades 99 and -3 lie outside
    // the table as well.
    auto gif = rebar(99, 0.004f, 1, 2, 1.0f, 1.0f);
    gif->sketchPng = "GIF89a\x01\x00\x01\x00";
    gif->sketchWidth = 1;
    gif->sketchHeight = 1;
    auto empty = rebar(-3, 0.004f, 2, 2, 1.0f, 1.0f);
    empty->sketchWidth = 10;
    empty->sketchHeight = 10;
    auto zeroWidth = rebar(2, 0.004f, 3, 1, 1.0f, 1.0f);
    zeroWidth->sketchPng = varkontest::pngOf(4, 4);
    zeroWidth->sketchWidth = 0;
    zeroWidth->sketchHeight = 4;
    auto nanSize = rebar(2, 0.004f, 4, 1, 1.0f, 1.0f);
    nanSize->sketchPng = varkontest::pngOf(4, 4);
    nanSize->sketchWidth = std::numeric_limits<float>::quiet_NaN();
    nanSize->sketchHeight = 4;
    a->rebars = {gif, empty, zeroWidth, nanSize};
    // A row too short to make a bar, a type outside the table with a negative count, and a null
    // row.
    a->trusses = {truss("S", 1, 2, 0.048f, 1.0f), truss("S", 99, -5, 2.0f, 1.0f), nullptr};
    a->embeds1 = {nullptr, item(-1, "", "", -4)};
    a->morePlates = {nullptr};
    // The null record stands first, so a record's index and its row in the sheet differ: X1 is
    // second in the list but still lands on row 6, the first data row of template 200.
    BomRecords records = {nullptr, a, std::make_shared<TabPhaseResoult>()};
    for (int32_t code : {100, 200, 201, 210, 220, 230}) {
        const std::string path = exportBook(code, records);
        ASSERT_FALSE(path.empty()) << code;
        EXPECT_EQ(validateWorkbook(path), "ok") << code;
        const auto lines = dumpWorkbook(path);
        EXPECT_FALSE(lines.empty()) << code;
        // None of the four sketches may end up in a book, though two of them have sound PNG bytes.
        EXPECT_TRUE(hasDumpLine(lines, "media 0")) << code;
        // HRB400 stands at column 23, not 21: the grades -3 and 99 share the empty name but remain
        // two kinds, which take 19 and 21.
        if (code == 200) {
            // Unknown component type, concrete and steel grades read as empty names.
            expectLines(lines, {textCell(6, 2, "X1"), textCell(4, 19, "钢筋: / 直径: 8mm"),
                                textCell(4, 23, "钢筋:HRB400 / 直径: 8mm")});
            // An empty name leaves its cell unwritten.
            EXPECT_FALSE(hasCell(lines, 6, 1));
            EXPECT_FALSE(hasCell(lines, 6, 6));
        }
    }
    // Without an export context the overview template writes nothing for the model.
    EXPECT_FALSE(CustomizedExcel::makeTemplate(110)->writeModelWorkbook((dir.path() / "m.xlsx").string(), nullptr));
    // The factory knows code 110 and returns null for 300, one of the codes for which the export
    // gives an empty path.
    EXPECT_EQ(CustomizedExcel::makeTemplate(110)->templateCode, 110);
    EXPECT_EQ(CustomizedExcel::makeTemplate(300), nullptr);
}

}  // namespace
}  // namespace zel
