// The Excel export's frame: file names, the overwrite question on exactly the files a run
// writes, company codes, the console outcome, and the books read back by openpyxl and xlrd.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../column/bars/ColumnStackFixture.h"
#include "../slab/pipeline/PipelineFixtures.h"
#include "ProductionTestSupport.h"
#include "RecordingConsole.h"
#include "building/MainWindowHooks.h"
#include "column/Column2.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/SketchImageSet.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/OpenProjectPath.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"
#include "geometry/SingleLine.h"
#include "slab/Plate.h"
#include "production/WorkbookExport.h"
#include "xl/Book.h"

using namespace zel;

namespace {

// The project path the export reads, the company code and the console, for one test.
struct ExportScope {
    testsupport::RecordingConsole console;
    os::ScriptedMessageBoxes boxes;
    static inline std::string projectPath;
    std::string (*previousRead)() = OpenProjectPath::read;

    explicit ExportScope(int32_t company, std::string path = "/work/项目/塔楼A.kvtx")
    {
        projectPath = std::move(path);
        OpenProjectPath::read = [] { return projectPath; };
        setAccountCompanyNumber(company);
        os::setMessageBoxBackend(&boxes);
    }
    ~ExportScope()
    {
        OpenProjectPath::read = previousRead;
        setAccountCompanyNumber(0);
        os::setMessageBoxBackend(nullptr);
    }
    bool printed(const std::string& text) const
    {
        for (const auto& line : console.lines)
            if (line.text == text)
                return true;
        return false;
    }
};

struct ColumnBuilding {
    zel::testing::ColumnStack stack{2};
    ExportDxfParm parm;
    ColumnBuilding()
    {
        for (auto [floor, name] : {std::pair{0, "Z1"}, std::pair{1, "Z2"}}) {
            auto col = stack.column(floor, 0, 0);
            col->name = name;
            col->verbatimName = 1;
            col->setDetailFlag(1);
        }
        parm.memberKind = 2;
        parm.floors = {&stack.floor(0), &stack.floor(1)};
    }
};

}  // namespace

TEST(ExcelExportNames, ByKindCompanyAndBookKind)
{
    const struct {
        int kind, code;
        bool xls;
        const char* project;
        const char* statistics;
        const char* dataBook;
    } cases[] = {
        {0, 0, false, "VAZozoruz", "/d/VAZozoruz-板_bom统计一览.xlsx", "/d/VAZozoruz-板-数据导出.xlsx"},
        {0, 10, false, "P", "/d/P-板_bom统计一览_10.xlsx", "/d/P-板-数据导出.xlsx"},
        {0, 110, true, "P", "/d/P-板_bom统计一览_110.xls", "/d/P-板-数据导出.xls"},
        {1, 10, true, "P", "/d/P-梁_bom统计一览_10.xls", "/d/P-梁-数据导出.xls"},
        {2, 0, false, "P", "/d/P-柱_bom统计一览.xlsx", "/d/P-柱-数据导出.xlsx"},
        {3, 110, false, "P", "/d/P-墙_bom统计一览_110.xlsx", "/d/P-墙-数据导出.xlsx"},
        {4, 10, true, "P", "/d/P-楼梯_bom统计一览_10.xls", "/d/P-楼梯-数据导出.xls"},
    };
    for (const auto& c : cases) {
        const ExcelExportNames n = excelExportNames("/d", c.project, c.kind, c.code, c.xls);
        EXPECT_EQ(n.statistics, c.statistics);
        EXPECT_EQ(n.dataBook, c.dataBook);
        const std::string ext = c.xls ? ".xls" : ".xlsx";
        EXPECT_EQ(n.componentList, n.prefix + "bom计算书" + ext);
        EXPECT_EQ(n.rebarDetail, n.prefix + "单构件钢筋明细表" + ext);
        // The files a run writes, with their real names.
        const std::vector<std::string> files = filesWrittenByRun(n, c.kind, c.code);
        if (c.code == 10)
            EXPECT_EQ(files, (std::vector<std::string>{n.statistics, n.componentList, n.rebarDetail, n.dataBook}));
        else if (c.code == 110 && c.kind == 0)
            EXPECT_EQ(files, std::vector<std::string>{n.statistics});
        else
            EXPECT_EQ(files, std::vector<std::string>{n.dataBook});
    }
    // A folder that already ends in a separator gets no second one.
    EXPECT_EQ(excelExportNames("/d/", "P", 1, 0, false).prefix, "/d/P-梁_");
    EXPECT_EQ(memberKindWord(5), "");
}

// A cell of numericTextCells in a floor-label column (column A of "总面积统计", E of "计算书") or
// in a member-name column (B of "统计一览" and "预埋件明细表", the detail sheet's component number
// in O): texts whatever they read.
bool isFloorLabel(const std::string& cell)
{
    for (const std::string column :
         {"总面积统计!A", "计算书!E", "统计一览!B", "预埋件明细表!B", "钢筋明细表(选择单构件输入构件)!O"})
        if (cell.rfind(column, 0) == 0 && cell.size() > column.size() &&
            std::isdigit(static_cast<unsigned char>(cell[column.size()])))
            return true;
    return false;
}

TEST(ExcelExport, CompanyTenWritesTheThreeBooksAndTheDataBook)
{
    for (const bool xls : {false, true}) {
        SCOPED_TRACE(xls ? "xls" : "xlsx");
        ColumnBuilding b;
        b.parm.useXls = xls;
        ExportScope scope(10);
        const testsupport::TempDir dirScratch(xls ? "ten_xls" : "ten");
        const auto& dir = dirScratch.path();
        ASSERT_TRUE(exportExcelWorkbooksTo(b.parm, dir.string(), nullptr));
        EXPECT_TRUE(scope.printed("Excel已导出，位于" + dir.string() + "/目录下"));
        EXPECT_TRUE(scope.boxes.asked.empty());
        const ExcelExportNames n = excelExportNames(dir.string(), "塔楼A", 2, 10, xls);
        const struct {
            std::string path;
            std::vector<std::string> sheets;
        } books[] = {{n.statistics, {"统计一览", "钢筋下料统计表", "预埋件明细表", "总面积统计"}},
                     {n.componentList, {"计算书"}},
                     {n.rebarDetail, {"钢筋明细表(选择单构件输入构件)"}},
                     {n.dataBook, {"BOM表"}}};
        for (const auto& book : books) {
            SCOPED_TRACE(book.path);
            ASSERT_TRUE(std::filesystem::exists(book.path));
            const auto lines = xls ? productiontest::dumpXls(book.path) : testsupport::dumpWorkbook(book.path);
            ASSERT_FALSE(lines.empty());
            for (const auto& sheet : book.sheets)
                EXPECT_TRUE(testsupport::hasDumpLine(lines, "sheet " + sheet)) << testsupport::joinedLines(lines);
            if (!xls) {
                EXPECT_EQ(testsupport::validateWorkbook(book.path), "ok");
                EXPECT_EQ(productiontest::libreOfficeAgrees(book.path, dir / "lo"), "ok");
                // The figures of every sheet are numbers. Floor labels ("1", "3-5") stay texts, as
                // the component-list import reads them, and so do the members' names.
                std::string figures;
                for (const std::string& cell : testsupport::numericTextCells(book.path))
                    if (!isFloorLabel(cell))
                        figures += cell + "\n";
                EXPECT_EQ(figures, "");
                // Every sheet prints landscape, one page wide, with a print area.
                const char* setup = R"(import sys, openpyxl
for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:
    print(ws.title, ws.page_setup.orientation, ws.sheet_properties.pageSetUpPr.fitToPage,
          ws.page_setup.fitToWidth in (None, 1), ws.page_setup.fitToHeight, bool(ws.print_area))
)";
                std::string out;
                ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", setup, book.path}, &out), 0) << out;
                for (const auto& sheet : book.sheets)
                    EXPECT_NE(out.find(sheet + " landscape True True 0 True\n"), std::string::npos) << out;
            } else {
                // xlrd finds each sheet's print area over the rows and columns it wrote.
                const char* areas = R"(import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
areas = {}
for n in book.name_obj_list:
    if n.name == 'Print_Area':
        s, _, r0, r1, c0, c1 = n.result.value[0].coords
        areas[s] = (r0, r1, c0, c1)
for i, ws in enumerate(book.sheets()):
    print(ws.name, areas.get(i) == (0, ws.nrows, 0, ws.ncols))
)";
                std::string out;
                ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", areas, book.path}, &out), 0) << out;
                for (const auto& sheet : book.sheets)
                    EXPECT_NE(out.find(sheet + " True\n"), std::string::npos) << out;
                // xlrd finds no figure stored as text, floor labels and names aside.
                const char* texts = R"(import re, sys, xlrd
numeric = re.compile(r'^\s*[-+]?(\d+(\.\d*)?|\.\d+)([eE][-+]?\d+)?\s*$')
for ws in xlrd.open_workbook(sys.argv[1]).sheets():
    for r in range(ws.nrows):
        for c in range(ws.ncols):
            cell = ws.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_TEXT and numeric.match(cell.value):
                print('%s!%s %s' % (ws.name, xlrd.cellname(r, c), cell.value))
)";
                std::string cells;
                ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", texts, book.path}, &cells), 0)
                    << cells;
                std::string figures;
                std::istringstream lines(cells);
                for (std::string cell; std::getline(lines, cell);)
                    if (!isFloorLabel(cell))
                        figures += cell + "\n";
                EXPECT_EQ(figures, "");
            }
            // LibreOffice prints every sheet of the book one page wide: the fixture's sheets are
            // short, so one page a sheet, however many columns the sheet has.
            const auto pdf = dir / "pdf";
            std::string converted;
            ASSERT_EQ(testsupport::runProgram({"/usr/bin/soffice", "-env:UserInstallation=file://" + (dir / "lo").string(),
                                               "--headless", "--convert-to", "pdf", "--outdir", pdf.string(), book.path},
                                              &converted),
                      0)
                << converted;
            std::string info;
            const auto made = pdf / (std::filesystem::path(book.path).stem().string() + ".pdf");
            ASSERT_EQ(testsupport::runProgram({"/usr/bin/pdfinfo", made.string()}, &info), 0) << info << converted;
            const size_t pages = info.find("Pages:");
            ASSERT_NE(pages, std::string::npos) << info;
            EXPECT_EQ(std::stoi(info.substr(pages + 6)), int(book.sheets.size())) << info;
        }
    }
}

TEST(ExcelExport, OverwriteQuestionCoversExactlyTheFilesWritten)
{
    const struct {
        const char* what;
        int company;
        bool existingDataBook;    // the data book of the run exists
        bool existingOtherBook;   // a statistics book that this run does not write exists
        os::MessageBoxAnswer answer;
        size_t questions;
        bool written;
    } cases[] = {
        {"nothing there", 0, false, true, os::MessageBoxAnswer::Ok, 0, true},
        {"data book there, OK", 0, true, false, os::MessageBoxAnswer::Ok, 1, true},
        {"data book there, Cancel", 0, true, false, os::MessageBoxAnswer::Cancel, 1, false},
        {"code 10, statistics there, Cancel", 10, false, true, os::MessageBoxAnswer::Cancel, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ColumnBuilding b;
        ExportScope scope(c.company);
        scope.boxes.answers = {c.answer};
        const testsupport::TempDir dirScratch("overwrite");
        const auto& dir = dirScratch.path();
        const ExcelExportNames n = excelExportNames(dir.string(), "塔楼A", 2, c.company, false);
        const std::string old = "old bytes";
        if (c.existingDataBook)
            testsupport::writeFileBytes(n.dataBook, old);
        if (c.existingOtherBook)
            testsupport::writeFileBytes(n.statistics, old);
        EXPECT_EQ(exportExcelWorkbooksTo(b.parm, dir.string(), nullptr), c.written);
        ASSERT_EQ(scope.boxes.asked.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(scope.boxes.asked[0].text, "该文件已经存在，确定要覆盖？");
            EXPECT_EQ(scope.boxes.asked[0].caption, "警告");
            EXPECT_EQ(scope.boxes.asked[0].buttons, os::MessageBoxButtons::OkCancel);
        }
        if (!c.written) {
            // Cancelled: every file keeps its bytes, nothing is printed.
            if (c.existingDataBook) {
                EXPECT_EQ(testsupport::readFileBytes(n.dataBook), old);
            }
            if (c.existingOtherBook) {
                EXPECT_EQ(testsupport::readFileBytes(n.statistics), old);
            }
            EXPECT_TRUE(scope.console.lines.empty());
        } else {
            EXPECT_EQ(testsupport::validateWorkbook(n.dataBook), "ok");
            if (c.existingOtherBook && c.company != 10) {
                EXPECT_EQ(testsupport::readFileBytes(n.statistics), old);  // not this run's file
            }
        }
    }
}

TEST(ExcelExport, AFolderThatCannotTakeFilesReportsTheFailureOnly)
{
    for (const int company : {0, 10}) {
        ColumnBuilding b;
        ExportScope scope(company);
        const testsupport::TempDir dirScratch("blocked");
        const auto& dir = dirScratch.path();
        testsupport::writeFileBytes(dir / "file", "x");  // a file where the folder would be
        const std::string folder = (dir / "file" / "sub").string();
        EXPECT_FALSE(exportExcelWorkbooksTo(b.parm, folder, nullptr));
        EXPECT_TRUE(scope.printed("确保EXCEL文件可读写"));
        EXPECT_EQ(scope.console.count(kConsoleError), 1);
        EXPECT_EQ(scope.console.count(kConsoleSuccess), 0);
    }
}

TEST(ExcelExport, CompanyCodeOnehundredTenForSlabsWritesTheCustomisedBookOnly)
{
    // Slabs: the template's overview of the chosen floors' panels and no data book.
    ColumnBuilding b;
    b.parm.memberKind = 0;
    ExportScope scope(110);
    const testsupport::TempDir dirScratch("c110");
    const auto& dir = dirScratch.path();
    EXPECT_TRUE(exportExcelWorkbooksTo(b.parm, dir.string(), nullptr));
    const ExcelExportNames slabs = excelExportNames(dir.string(), "塔楼A", 0, 110, false);
    EXPECT_EQ(testsupport::validateWorkbook(slabs.statistics), "ok");
    EXPECT_TRUE(testsupport::hasDumpLine(testsupport::dumpWorkbook(slabs.statistics), "sheet 构件BOM表"));
    EXPECT_FALSE(std::filesystem::exists(slabs.dataBook));
    // Beams: there are none on these floors, so no book is written and the console says why.
    b.parm.memberKind = 1;
    EXPECT_FALSE(exportExcelWorkbooksTo(b.parm, dir.string(), nullptr));
    const ExcelExportNames n = excelExportNames(dir.string(), "塔楼A", 1, 110, false);
    EXPECT_FALSE(std::filesystem::exists(n.dataBook));
    EXPECT_FALSE(std::filesystem::exists(n.statistics));
    EXPECT_TRUE(scope.printed(
        "所选楼层中没有预制梁（现浇构件不统计），请先在“预制、非预制设置”面板中将梁设为预制后再导出，已退出......"));
    EXPECT_EQ(scope.console.count(kConsoleSuccess), 1);  // the slabs' run only
}

// Columns cast in place only: no workbook is written, nothing is reported as exported.
TEST(ExcelExport, ColumnsCastInPlaceGiveNoBook)
{
    for (const int company : {0, 10}) {
        ColumnBuilding b;
        for (const int f : {0, 1})
            for (Column2* column : b.stack.floor(f).childrenOfType<Column2>())
                column->setDetailFlag(0);
        ExportScope scope(company);
        const testsupport::TempDir dirScratch("castinplace");
        const auto& dir = dirScratch.path();
        EXPECT_FALSE(exportExcelWorkbooksTo(b.parm, dir.string(), nullptr));
        EXPECT_TRUE(std::filesystem::is_empty(dir)) << company;
        EXPECT_TRUE(scope.printed(
            "所选楼层中没有预制柱（现浇构件不统计），请先在“预制、非预制设置”面板中将柱设为预制后再导出，已退出......"));
        EXPECT_EQ(scope.console.count(kConsoleSuccess), 0);
    }
}

TEST(ExcelExport, NeverSavedProjectNamesItsBooksVAZozoruz)
{
    ColumnBuilding b;
    ExportScope scope(0, "");
    const testsupport::TempDir dirScratch("unsaved");
    const auto& dir = dirScratch.path();
    ASSERT_TRUE(exportExcelWorkbooksTo(b.parm, dir.string(), nullptr));
    EXPECT_TRUE(std::filesystem::exists(dir / "VAZozoruz-柱-数据导出.xlsx"));
}

TEST(ExcelExport, WaitsForARunningExportAndEndsSilentlyWhenNoFolderIsChosen)
{
    ColumnBuilding b;
    ExportScope scope(10);
    os::ScriptedFileDialogs dialogs;
    os::setFileDialogBackend(&dialogs);
    auto parm = std::make_shared<ExportDxfParm>(b.parm);
    // Another export's tasks still read the bar lines: no numbering, no folder question.
    b.stack.manager.busy = true;
    exportExcelWorkbooks(parm);
    EXPECT_TRUE(dialogs.asked.empty());
    ASSERT_EQ(scope.console.lines.size(), 1u);
    EXPECT_EQ(scope.console.lines[0].level, kConsoleError);
    // Idle again, the folder picker cancelled: nothing written, nothing printed.
    b.stack.manager.busy = false;
    dialogs.answers = {std::nullopt};
    exportExcelWorkbooks(parm);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, "选择文件保存位置");
    EXPECT_EQ(scope.console.lines.size(), 1u);
    os::setFileDialogBackend(nullptr);
}

TEST(ExcelExport, ABookPastTheXlsLimitsReportsTheFailure)
{
    // A panel with 120 rectangular openings: its hole columns run past the last .xls column.
    zel::testing::ColumnStack stack(1);
    auto panel = pipeline::rectangle(6.0f, 3.0f);
    panel->thickness = 0.06f;
    for (int i = 0; i < 120; ++i) {
        SingleLine hole;
        const float x = 0.02f + 0.049f * float(i);
        for (const VORN::Vector3& p : {VORN::Vector3(x, 0, 1), VORN::Vector3(x + 0.03f, 0, 1),
                                       VORN::Vector3(x + 0.03f, 0, 1.2f), VORN::Vector3(x, 0, 1.2f)})
            hole.addPoint(p);
        hole.closed = true;
        hole.kind = 1;
        panel->baseOutline.lines.push_back(hole);
    }
    auto region = pipeline::inRegion(panel);
    region->splitIntoPanels = 1;
    stack.floor(0).addChild(region);
    ExportDxfParm parm;
    parm.memberKind = 0;
    parm.floors = {&stack.floor(0)};
    parm.classifyByFloor = 1;
    parm.mergeByFirstType = true;
    const testsupport::TempDir dirScratch("xlslimit");
    const auto& dir = dirScratch.path();
    for (const bool xls : {true, false}) {
        ExportScope scope(0);
        parm.useXls = xls;
        EXPECT_EQ(exportExcelWorkbooksTo(parm, dir.string(), nullptr), !xls);
        EXPECT_EQ(scope.printed("确保EXCEL文件可读写"), xls);
        EXPECT_EQ(scope.console.count(kConsoleSuccess), xls ? 0 : 1);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "塔楼A-板-数据导出.xls"));
    EXPECT_EQ(testsupport::validateWorkbook((dir / "塔楼A-板-数据导出.xlsx").string()), "ok");
}

// A run as the dialog starts it: the bar shapes are numbered, drawn through the active view and
// embedded in the data book, where openpyxl finds them and Pillow sees ink in them.
TEST(ExcelExport, ARunDrawsTheBarShapePicturesIntoItsBooks)
{
    ColumnBuilding b;
    for (Column2* column : b.stack.floor(0).childrenOfType<Column2>()) {
        column->setting->mGrountHoleDirMsk = 15;
        column->setSixFlags(1);
        column->regenerate();
    }
    ExportScope scope(0);
    os::ScriptedFileDialogs dialogs;
    os::setFileDialogBackend(&dialogs);
    const auto previousView = sketchViewportSource;
    sketchViewportSource = [](int& width, int& height) {
        width = 1000, height = 800;
        return true;
    };
    // The windows are drawn once, before the export holds the application thread.
    static int redraws;
    redraws = 0;
    MainWindowHooks::redrawNow = [] { ++redraws; };
    const testsupport::TempDir dirScratch("pictures");
    const auto& dir = dirScratch.path();
    dialogs.answers = {std::vector<std::string>{dir.string()}};
    exportExcelWorkbooks(std::make_shared<ExportDxfParm>(b.parm));
    MainWindowHooks::redrawNow = nullptr;
    EXPECT_EQ(redraws, 1);
    sketchViewportSource = previousView;
    os::setFileDialogBackend(nullptr);
    const std::string book = (dir / "塔楼A-柱-数据导出.xlsx").string();
    ASSERT_TRUE(std::filesystem::exists(book));
    std::string out;
    ASSERT_EQ(testsupport::runProgram(
                  {testsupport::debianPython(), (testsupport::dataDir() / "xl" / "picture_ink.py").string(), book}, &out),
              0)
        << out;
    // One picture per bar row of the bar table (column 3), each a PNG of the view's scale in
    // width with ink of its shape on it.
    std::istringstream lines(out);
    std::string sheet, format;
    int column = 0, row = 0, width = 0, height = 0, dark = 0, pictures = 0;
    while (lines >> sheet >> column >> row >> format >> width >> height >> dark) {
        SCOPED_TRACE(out);
        ++pictures;
        EXPECT_EQ(sheet, "BOM表");
        EXPECT_EQ(column, 3);
        EXPECT_EQ(format, "PNG");
        EXPECT_EQ(width, 250);
        EXPECT_GT(height, 0);
        EXPECT_GT(dark, 50);
    }
    EXPECT_GE(pictures, 3) << out;
    EXPECT_EQ(testsupport::validateWorkbook(book), "ok");
    // Without a view the same run writes its book without pictures.
    const testsupport::TempDir bareScratch("no_view");
    const auto& bare = bareScratch.path();
    dialogs.answers = {std::vector<std::string>{bare.string()}};
    os::setFileDialogBackend(&dialogs);
    sketchViewportSource = [](int&, int&) { return false; };
    exportExcelWorkbooks(std::make_shared<ExportDxfParm>(b.parm));
    sketchViewportSource = previousView;
    os::setFileDialogBackend(nullptr);
    const std::string plain = (bare / "塔楼A-柱-数据导出.xlsx").string();
    ASSERT_TRUE(std::filesystem::exists(plain));
    ASSERT_EQ(testsupport::runProgram(
                  {testsupport::debianPython(), (testsupport::dataDir() / "xl" / "picture_ink.py").string(), plain}, &out),
              0);
    EXPECT_EQ(out, "");
}
