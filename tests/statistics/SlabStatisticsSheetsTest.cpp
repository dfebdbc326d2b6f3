// The six slab sheets of the statistics workbook over one fixture building (a floor of storeys
// 1-2 with panels, a slab reverse model and search results; an empty floor of storeys 3-5),
// written as .xlsx and .xls and read back by openpyxl, xlrd and LibreOffice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "../slab/pipeline/PipelineFixtures.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "WorkbookReadBack.h"
#include "catalogue/ComponentNumbering.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/SketchImageSet.h"
#include "floor/FloorLayer.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "production/SlabStatisticsSheets.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"
#include "reverse/VirtualRevModel.h"
#include "stair/LiftPoint.h"
#include "statistics/SlabWorkbookRows.h"
#include "vorn/core/Image.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

using namespace zel;
using VORN::Vector3;

namespace {

class SheetPanelComponent : public NumberedComponent {
public:
    explicit SheetPanelComponent(std::shared_ptr<BaseObject> object) : object_(std::move(object)) {}
    int64_t componentNumber() const override { return -1; }
    void setComponentNumber(int64_t) override {}
    std::string qualifiedName() const override { return object_->name; }
    BaseObject* memberObject() const override { return object_.get(); }

private:
    std::shared_ptr<BaseObject> object_;
};

VORN::FastArray<Vector3> rectangleOutline(float x0, float z0, float x1, float z1)
{
    VORN::FastArray<Vector3> out;
    for (const Vector3& p : {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)})
        out.push_back(p);
    return out;
}

std::shared_ptr<rebarInfo> reverseBar(float radius, float radius2, int count, float length, float weight)
{
    auto b = std::make_shared<rebarInfo>();
    b->radius = radius;
    b->radius2 = radius2;
    b->grade = 2;
    b->count = count;
    b->unitLength = length;
    b->totalLength = length * float(count);
    b->unitWeight = weight;
    b->totalWeight = weight * float(count);
    return b;
}

std::shared_ptr<embedInfo> reverseItem(const std::string& name, int count)
{
    auto e = std::make_shared<embedInfo>();
    e->name = name;
    e->spec = "86x86";
    e->count = count;
    return e;
}

struct SlabBookFixture {
    BuildingRecord building;
    std::shared_ptr<FloorLayer> lower, upper;
    std::vector<std::shared_ptr<Plate>> regions;
    std::vector<std::shared_ptr<SheetPanelComponent>> components;
    std::shared_ptr<VirtualRevModel> model = makeObject<VirtualRevModel>();
    ComponentNumbering numbering;
    ExportDxfParm parm;
    SketchImageSet sketches;

    SlabBookFixture()
    {
        lower = building.addFloor(2);
        upper = building.addFloor(3);
        sketches.images[3] = std::make_shared<VORN::Image>();
        sketches.images[3]->create(400, 100, VORN::PF_R8G8B8);
        // Two panels DB1 (grouped by name, two cable boxes each, a truss with two lifting points,
        // two X bars), one DB2 of 2.0 x 1.0 m in a region whose reference is 2.0 x 1.2 m.
        for (const char* name : {"DB1", "DB1", "DB2"}) {
            const bool small = std::string(name) == "DB2";
            auto p = pipeline::rectangle(small ? 2.0f : 3.0f, small ? 1.0f : 1.2f);
            p->thickness = 0.06f;
            p->baseOutline.lines.front().updateOrientation();  // the boundary lies in x/z
            p->name = name;
            p->verbatimName = 1;
            auto region = pipeline::inRegion(p);
            region->splitIntoPanels = 1;
            lower->addChild(region);
            regions.push_back(region);
            if (small) {
                auto reference = lower->search->createResult(4);
                reference->recognisedOutline = rectangleOutline(0, 0, 2.0f, 1.2f);
                region->searchResult = reference;
            } else {
                for (float x : {0.4f, 2.4f}) {
                    SingleLine box;
                    for (const Vector3& q : {Vector3(x, 0, 0.3f), Vector3(x + 0.086f, 0, 0.3f),
                                             Vector3(x + 0.086f, 0, 0.386f), Vector3(x, 0, 0.386f)})
                        box.addPoint(q);
                    box.closed = true;
                    box.updateOrientation();
                    box.kind = 3;
                    box.refName = "XH-book";
                    p->baseOutline.lines.push_back(box);
                }
                auto& trusses = pipeline::group(*p, p->trusses);
                auto t = pipeline::trussX(trusses, 0.1f, 0.6f, 2.4f);
                for (float x : {0.7f, 2.3f}) {
                    auto point = makeObject<LiftPoint>();
                    p->addChild(point);
                    point->setPositionPlain(Vector3(x, 0.08f, 0.6f));
                    t->addLink(point);
                }
                auto& bars = pipeline::group(*p, p->rxBars);
                for (float z : {0.2f, 1.0f}) {
                    auto bar = pipeline::xBar(bars, z, 0.02f, 2.98f, 0.004f);
                    bar->editShape().lines.front().sketchId = 3;
                }
            }
            IDData data;
            data.lists[0] = {uint32_t(32000 + (small ? 2000 : 3000)), uint32_t(32000 + (small ? 1000 : 1200))};
            data.lists[16] = {32060, 32070};
            components.push_back(std::make_shared<SheetPanelComponent>(p));
            numbering.addComponent(data, components.back().get(), lower->floorId);
        }
        // A reverse model of three components under the first region.
        auto record = makeAttachedDataRecord();
        record->componentType = 0;
        PlateInfo& main = *record->plate;
        main.number = "FX1";
        main.totalCount = 3;
        main.length = 2.4f;
        main.width = 1.2f;
        main.thickness = 0.06f;
        main.volume = 0.1728f;
        main.totalVolume = 0.5184f;
        main.weight = 0.432f;
        main.totalWeight = 1.296f;
        for (const char* more : {"FX2", "FX3"}) {
            auto copy = std::make_shared<PlateInfo>(main);
            copy->number = more;
            record->morePlates.push_back(copy);
        }
        record->rebars = {reverseBar(0.004f, 0.005f, 6, 2.35f, 0.93f), reverseBar(0.005f, 0, 4, 1.1f, 0.68f)};
        record->rebars[0]->sketchPng =
            encodeCachedSketchPng(sketches, 3, record->rebars[0]->sketchWidth, record->rebars[0]->sketchHeight);
        auto truss = reverseBar(0.004f, 0, 3, 2.2f, 3.1f);
        truss->kind = 3;
        truss->name = "T-unknown";
        record->trusses = {truss};
        record->embeds1 = {reverseItem("线盒", 7)};
        record->embeds2 = {reverseItem("止水节", 2)};
        model->memberType = subPlate::kTypeFlag;
        model->record = record;
        regions.front()->addChild(model);
        // Search results of the lower floor: a visible 6 x 3 slab, a hidden one, a wall.
        lower->search->createResult(4)->recognisedOutline = rectangleOutline(10, 0, 16, 3);
        auto hidden = lower->search->createResult(4);
        hidden->recognisedOutline = rectangleOutline(20, 0, 25, 5);
        hidden->hidden = true;
        lower->search->createResult(2)->recognisedOutline = rectangleOutline(0, 5, 4, 5.2f);

        parm.floors = {lower.get(), upper.get()};
    }
};

const std::filesystem::path& bookDir() { return testsupport::programTempDir(); }

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    if (start < text.size())
        out.push_back(text.substr(start));
    return out;
}

// soffice --headless --convert-to with its own profile folder; the exit code.
int runLibreOffice(const std::string& filter, const std::filesystem::path& outDir, const std::string& path,
                   std::string* out)
{
    return testsupport::runProgram({"soffice", "-env:UserInstallation=file://" + (bookDir() / "profile").string(),
                                    "--headless", "--convert-to", filter, "--outdir", outDir.string(), path},
                                   out);
}

void expectLines(const std::vector<std::string>& lines, const std::vector<std::string>& wanted, const std::string& what)
{
    for (const auto& line : wanted)
        EXPECT_TRUE(testsupport::hasDumpLine(lines, line)) << what << ": " << line << "\n"
                                                           << testsupport::joinedLines(lines);
}

}  // namespace

TEST(SlabStatisticsSheetsTest, SumOutlineAreasCountsVisibleResults)
{
    auto visible = std::make_shared<SearchResult>(4);
    visible->recognisedOutline = rectangleOutline(0, 0, 6, 3);
    auto hidden = std::make_shared<SearchResult>(4);
    hidden->recognisedOutline = rectangleOutline(0, 0, 2, 2);
    hidden->hidden = true;
    auto edited = std::make_shared<SearchResult>(4);
    edited->recognisedOutline = rectangleOutline(0, 0, 1, 1);
    edited->editedOutline = rectangleOutline(0, 0, 5, 5);  // not used
    EXPECT_FLOAT_EQ(sumOutlineAreas({visible, hidden, edited, nullptr}), 19.0f);
    EXPECT_FLOAT_EQ(sumOutlineAreas({}), 0.0f);
}

TEST(SlabStatisticsSheetsTest, SixSheetsReadBackByOpenpyxlAndLibreOffice)
{
    SlabBookFixture f;
    xl::Book book(xl::Book::Kind::Xlsx);
    writeSlabStatisticsSheets(f.parm, book, f.numbering, &f.sketches);
    const std::string path = (bookDir() / "slab.xlsx").string();
    ASSERT_TRUE(book.save(path)) << book.errorMessage();
    EXPECT_EQ(testsupport::validateWorkbook(path), "ok");
    // The figures of every sheet, the reverse model's among them, are numbers.
    EXPECT_EQ(testsupport::joinedLines(testsupport::numericTextCells(path)), "");
    // The one-table sheets print their title and headings on every page.
    const std::vector<std::string> repeated = testsupport::repeatedHeadingRows(path);
    EXPECT_TRUE(testsupport::hasDumpLine(repeated, "叠合板 $1:$3")) << testsupport::joinedLines(repeated);
    EXPECT_TRUE(testsupport::hasDumpLine(repeated, "总面积统计 $1:$3")) << testsupport::joinedLines(repeated);
    const auto lines = testsupport::dumpWorkbook(path);
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> sheets;
    for (const auto& line : lines)
        if (line.rfind("sheet ", 0) == 0)
            sheets.push_back(line.substr(6));
    EXPECT_EQ(sheets, (std::vector<std::string>{"叠合板", "叠合板附属构件", "叠合板桁架筋统计表", "钢筋下料统计表",
                                                "构件配料单", "总面积统计"}));

    // Statistics: DB1 (two panels on two storeys) merged over rows 4-5 in all sixteen columns,
    // DB2, then the reverse model's three rows; the empty floor's title ten rows later.
    const auto stats = testsupport::dumpLinesOfSheet(lines, "叠合板");
    std::vector<std::string> wanted = {
        "cell A1 s:叠合板统计一览表(第1-2层)", "merge A1:P2", "cell A3 s:序号", "cell P3 s:板总重量（t）",
        "cell A4 n:1.0", "cell B4 s:DB1", "cell C4 n:3000.0", "cell D4 n:1200.0", "cell E4 n:60.0",
        "cell F4 n:3.59", "cell K4 n:4.0", "cell A6 n:2.0", "cell B6 s:DB2", "cell K6 n:2.0", "cell A7 n:3.0",
        "cell B7 s:FX1", "cell B9 s:FX3", "cell A9 n:3.0", "cell F7 n:2.88", "cell K7 n:3.0", "cell N7 n:8.64",
        "cell H8 n:1.61", "cell P4 s:=J4*K4", "cell A20 s:叠合板统计一览表(第3-5层)", "merge A20:P21", "cell A22 s:序号"};
    for (char c = 'A'; c <= 'P'; ++c)
        wanted.push_back(std::string("merge ") + c + "4:" + c + "5");
    expectLines(stats, wanted, "叠合板");
    EXPECT_EQ(testsupport::joinedLines(stats).find("cell A23"), std::string::npos);

    // Attached parts: two boxes per panel, four panels, eight boxes; the model's integer quotient.
    expectLines(testsupport::dumpLinesOfSheet(lines, "叠合板附属构件"),
                {"cell A1 s:叠合板附属构件一览表(第1-2层)", "merge A1:I2", "cell D4 n:2.0", "cell F4 n:4.0",
                 "cell H4 n:8.0", "merge I4:I5", "cell D7 n:2.0", "cell E7 n:0.0", "cell F7 n:3.0", "cell H7 n:7.0",
                 "cell I7 n:2.0", "cell A20 s:叠合板附属构件一览表(第3-5层)"},
                "叠合板附属构件");

    // Truss bars: two 2.4 m girders of DB1 on two storeys, then the model's truss row.
    expectLines(testsupport::dumpLinesOfSheet(lines, "叠合板桁架筋统计表"),
                {"cell A1 s:叠合板桁架筋一览表(第1-2层)", "merge A1:G2", "cell C4 n:4.0", "cell D4 n:2400.0",
                 "cell F4 n:9600.0", "cell A5 n:2.0", "cell C5 n:3.0", "cell D5 n:2200.0", "cell F5 n:6600.0",
                 "cell A16 s:叠合板桁架筋一览表(第3-5层)"},
                "叠合板桁架筋统计表");

    // Cutting list: the X bars (four on two storeys of two panels), the lifting-point bars, the
    // model's bars (8/10). The file stores widths with the cell padding (27.71 shows as 28.43
    // there, as Excel writes it). The picture column is 199 px wide: the 400 x 100 sketch makes the bar
    // row 49.75 - 10 points high and the model's row 49.75 - 8.
    const auto cut = testsupport::dumpLinesOfSheet(lines, "钢筋下料统计表");
    expectLines(cut,
                {"cell A1 s:叠合板钢筋下料一览表(第1-2层)", "merge A1:K2", "cell B4 n:8.0", "cell C4 s:HRB400",
                 "cell D4 s:否", "cell F4 s:无弯钩", "cell G4 n:8.0", "cell H4 n:2960.0", "row 4 39.7500",
                 "cell A5 n:2.0", "cell G5 n:8.0", "cell H5 n:280.0", "row 5 25.5000", "cell B6 s:8/10",
                 "cell E6 s: ", "row 6 41.7500", "cell B7 n:10.0", "cell G7 n:4.0", "cell I7 n:0.68",
                 "image 4 3 1 1", "image 4 5 1 1", "col 5-5 28.425781", "col 6-6 20.710938"},
                "钢筋下料统计表");
    EXPECT_TRUE(testsupport::hasDumpLine(lines, "media 1"));  // one sketch stored once

    // Batching list: form line and headers, DB1 twice (six rows each: lifting bars, truss, box,
    // lock nut, plug, X bars), DB2 (its lifting row), then the model's three entries of a cable
    // box and a water stop each. The floor without panels ends after its header.
    const auto batching = testsupport::dumpLinesOfSheet(lines, "构件配料单");
    expectLines(batching,
                {"cell A1 s:构件配料单导出(第1-2层)", "merge A1:K2", "cell A3 s:工厂", "cell C3 s:项目名称",
                 "cell F3 s:构件类型", "merge D3:E3", "merge F3:J3", "cell A4 s:序号", "cell A5 n:1.0",
                 "cell D5 s:DB1", "cell G5 s:吊点加强筋", "cell K5 n:4.0", "cell E6 s:钢筋半成品类",
                 "cell F7 s:PVC线盒", "cell K7 n:2.0", "cell F8 s:PVC锁母", "cell K8 n:8.0", "merge D5:D10",
                 "cell D11 s:DB1", "merge D11:D16", "cell D17 s:DB2", "cell A17 n:13.0", "cell D18 s:FX1",
                 "cell A18 n:14.0", "cell F18 s:线盒", "cell F19 s:止水节", "merge D18:D19", "cell D22 s:FX3",
                 "cell A23 n:19.0", "merge D22:D23", "cell A34 s:构件配料单导出(第3-5层)", "cell A37 s:序号"},
                "构件配料单");
    EXPECT_EQ(testsupport::joinedLines(batching).find("cell A38"), std::string::npos);
    // Ten blank rows between the floors of the statistics sheet.
    for (int row = 10; row <= 19; ++row)
        EXPECT_EQ(testsupport::joinedLines(stats).find("cell A" + std::to_string(row) + " "), std::string::npos) << row;

    // Total areas: the visible slabs (6 x 3 and the 2.0 x 1.2 reference), the wall, the strip.
    expectLines(testsupport::dumpLinesOfSheet(lines, "总面积统计"),
                {"cell A1 s:总面积统计一览表(单位:m²)", "merge A1:G2", "cell A3 s:楼层", "cell C3 s:板后浇带面积(mm²)",
                 "cell A4 s:1-2", "cell B4 n:20.4", "cell C4 n:400000.0", "cell E4 n:0.8", "cell D4 n:0.0",
                 "cell G4 n:0.0", "cell A5 s:3-5", "cell B5 n:0.0", "cell C5 n:0.0"},
                "总面积统计");

    // LibreOffice opens the book and writes each sheet as CSV with the values openpyxl reads.
    const auto dir = bookDir() / "csv";
    std::filesystem::create_directories(dir);
    std::string out;
    ASSERT_EQ(runLibreOffice("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1", dir, path,
                             &out),
              0)
        << out;
    out.clear();
    EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       (testsupport::dataDir() / "xl" / "compare_csv.py").string(), path, dir.string()},
                                      &out),
              0)
        << out;
    std::ifstream areas(dir / "slab-总面积统计.csv");
    std::string csv((std::istreambuf_iterator<char>(areas)), std::istreambuf_iterator<char>());
    EXPECT_NE(csv.find("1-2,20.4,400000,0,0.8,0,0"), std::string::npos) << csv;
}

// The statistics sheet as a factory reads and prints it: numbers stored as numbers with the
// sheet's decimals, the totals as formulas of the count, and a page setup that prints every
// column on one page wide (landscape, headings repeated, the print area set), as LibreOffice
// prints it.
TEST(SlabStatisticsSheetsTest, TheStatisticsSheetStoresNumbersAndPrintsOnePageWide)
{
    SlabBookFixture f;
    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Format* centre = book.addFormat();
    ASSERT_GT(writeSlabStatisticsSheet(f.parm, book.addSheet("Sheet1"), f.numbering, centre, centre, centre), 0);
    const auto dir = bookDir() / "print";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "stats.xlsx").string();
    ASSERT_TRUE(book.save(path)) << book.errorMessage();

    const char* reader = R"(import re, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['叠合板']
numeric = re.compile(r'^\s*-?\d+(\.\d+)?\s*$')
for row in ws.iter_rows():
    for c in row:
        if isinstance(c.value, str) and numeric.match(c.value):
            print('TEXT', c.coordinate, c.value)
        if c.column >= 6 and c.column <= 10 and isinstance(c.value, float):
            print('FORMAT', c.number_format)
        if c.column >= 12 and isinstance(c.value, str) and c.value.startswith('='):
            print('FORMULA', c.coordinate, c.value)
ps = ws.page_setup
print('ORIENTATION', ps.orientation)
print('FIT', ws.sheet_properties.pageSetUpPr.fitToPage, ps.fitToWidth, ps.fitToHeight)
print('TITLES', ws.print_title_rows)
print('AREA', ws.print_area)
)";
    std::string out;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", reader, path}, &out), 0) << out;
    EXPECT_EQ(out.find("TEXT "), std::string::npos) << out;
    EXPECT_EQ(out.find("FORMAT General"), std::string::npos) << out;
    EXPECT_NE(out.find("FORMAT 0.00\n"), std::string::npos) << out;
    EXPECT_NE(out.find("FORMAT 0.000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("FORMULA P4 =J4*K4"), std::string::npos) << out;
    EXPECT_NE(out.find("FORMULA L4 =I4*K4"), std::string::npos) << out;
    EXPECT_NE(out.find("ORIENTATION landscape"), std::string::npos) << out;
    // One page wide (a width of 1 is the file format's default, left out), as many pages high
    // as it takes.
    EXPECT_TRUE(out.find("FIT True 1 0") != std::string::npos || out.find("FIT True None 0") != std::string::npos)
        << out;
    EXPECT_NE(out.find("TITLES $1:$3"), std::string::npos) << out;
    EXPECT_NE(out.find("AREA ['$A$1:$P$"), std::string::npos) << out;

    // LibreOffice prints the sheet on one page: every column fits the width.
    std::string converted;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/soffice", "-env:UserInstallation=file://" + (dir / "lo").string(),
                                       "--headless", "--convert-to", "pdf", "--outdir", dir.string(), path},
                                      &converted),
              0)
        << converted;
    std::string info;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/pdfinfo", (dir / "stats.pdf").string()}, &info), 0) << info;
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(at + 6)), 1) << info;

    // The same sheet as .xls: xlrd finds the number formats, LibreOffice prints it one page wide.
    xl::Book xls(xl::Book::Kind::Xls);
    xl::Format* xlsCentre = xls.addFormat();
    ASSERT_GT(writeSlabStatisticsSheet(f.parm, xls.addSheet("Sheet1"), f.numbering, xlsCentre, xlsCentre, xlsCentre), 0);
    const std::string xlsPath = (dir / "stats_xls.xls").string();
    ASSERT_TRUE(xls.save(xlsPath)) << xls.errorMessage();
    const char* xlrdReader = R"(import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
for col in (5, 9):
    xf = book.xf_list[sheet.cell_xf_index(3, col)]
    print('FORMAT', col, sheet.cell_type(3, col) == xlrd.XL_CELL_NUMBER, book.format_map[xf.format_key].format_str)
for n in book.name_obj_list:
    print(n.name, n.result.value[0].coords[2:4], n.result.value[0].coords[4:])
)";
    std::string formats;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", xlrdReader, xlsPath}, &formats), 0) << formats;
    // The headings (rows 1 to 3) repeated on every page; the print area from A1 over the 16 columns.
    EXPECT_EQ(formats.substr(0, formats.find("Print")), "FORMAT 5 True 0.00\nFORMAT 9 True 0.000\n");
    EXPECT_NE(formats.find("Print_Titles (0, 3) (0, 256)\n"), std::string::npos) << formats;
    EXPECT_NE(formats.find("Print_Area (0, "), std::string::npos) << formats;
    EXPECT_NE(formats.find(") (0, 16)\n"), std::string::npos) << formats;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/soffice", "-env:UserInstallation=file://" + (dir / "lo").string(),
                                       "--headless", "--convert-to", "pdf", "--outdir", dir.string(), xlsPath},
                                      &converted),
              0)
        << converted;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/pdfinfo", (dir / "stats_xls.pdf").string()}, &info), 0) << info;
    const size_t xlsPages = info.find("Pages:");
    ASSERT_NE(xlsPages, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(xlsPages + 6)), 1) << info;
}

TEST(SlabStatisticsSheetsTest, XlsBookReadByXlrd)
{
    SlabBookFixture f;
    xl::Book book(xl::Book::Kind::Xls);
    writeSlabStatisticsSheets(f.parm, book, f.numbering, &f.sketches);
    const std::string path = (bookDir() / "slab.xls").string();
    ASSERT_TRUE(book.save(path)) << book.errorMessage();
    std::string out;
    ASSERT_EQ(testsupport::runProgram(
                  {testsupport::debianPython(), (testsupport::dataDir() / "xl" / "dump_xls.py").string(), path}, &out),
              0)
        << out;
    const auto lines = splitLines(out);
    expectLines(testsupport::dumpLinesOfSheet(lines, "叠合板"),
                {"cell A1 s:叠合板统计一览表(第1-2层)", "merge 0 2 0 16", "cell K4 n:4.0", "merge 3 5 15 16",
                 "cell A20 s:叠合板统计一览表(第3-5层)"},
                "xls 叠合板");
    expectLines(testsupport::dumpLinesOfSheet(lines, "钢筋下料统计表"), {"cell B6 s:8/10", "row 3 795 0", "row 5 835 0"}, "xls cut");
    expectLines(testsupport::dumpLinesOfSheet(lines, "总面积统计"), {"cell C4 n:400000.0", "cell B4 n:20.4"}, "xls areas");

    // The pictures of the .xls, as openpyxl finds them after LibreOffice made an .xlsx of it.
    const auto dir = bookDir() / "fromxls";
    std::filesystem::create_directories(dir);
    out.clear();
    ASSERT_EQ(runLibreOffice("xlsx", dir, path, &out), 0) << out;
    const auto converted = testsupport::dumpWorkbook((dir / "slab.xlsx").string());
    expectLines(testsupport::dumpLinesOfSheet(converted, "钢筋下料统计表"), {"image 4 3 1 1", "image 4 5 1 1"}, "xls pictures");
}

TEST(SlabStatisticsSheetsTest, OutlineAreasAgreeWithShapely)
{
    // Plan outlines (x, z): a rectangle, an L, a triangle and an irregular hexagon.
    const std::vector<std::vector<std::pair<float, float>>> outlines = {
        {{0, 0}, {6, 0}, {6, 3}, {0, 3}},
        {{0, 0}, {4, 0}, {4, 1.5f}, {1.2f, 1.5f}, {1.2f, 3.7f}, {0, 3.7f}},
        {{1, 1}, {5.5f, 1.25f}, {2.75f, 4.1f}},
        {{0, 0}, {3.3f, -0.4f}, {5.1f, 1.7f}, {4.2f, 4.4f}, {1.1f, 3.9f}, {-0.6f, 2.2f}}};
    std::vector<std::shared_ptr<SearchResult>> results;
    std::string script = "from shapely.geometry import Polygon\nprint(repr(sum(Polygon(p).area for p in [";
    for (const auto& outline : outlines) {
        auto r = std::make_shared<SearchResult>(4);
        script += "[";
        for (const auto& [x, z] : outline) {
            r->recognisedOutline.push_back(Vector3(x, 0, z));
            script += "(" + std::to_string(x) + "," + std::to_string(z) + "),";
        }
        script += "],";
        results.push_back(r);
    }
    script += "])))\n";
    std::string out;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", script}, &out), 0) << out;
    EXPECT_NEAR(sumOutlineAreas(results), std::stod(out), 1e-4) << out;
}

TEST(SlabStatisticsSheetsTest, GroupingByNameOrByIdentity)
{
    // X1 and X2 of equal size, X3 named X1 again but longer.
    BuildingRecord building;
    auto floor = building.addFloor(1);
    ComponentNumbering numbering;
    std::vector<std::shared_ptr<SheetPanelComponent>> components;
    std::vector<std::shared_ptr<Plate>> regions;
    const std::pair<const char*, int> panels[] = {{"X1", 3000}, {"X2", 3000}, {"X1", 3600}};
    for (const auto& [name, length] : panels) {
        auto p = pipeline::rectangle(float(length) / 1000.0f, 1.2f);
        p->name = name;
        p->verbatimName = 1;
        auto region = pipeline::inRegion(p);
        region->splitIntoPanels = 1;
        floor->addChild(region);
        regions.push_back(region);
        IDData data;
        data.lists[0] = {uint32_t(32000 + length), 33200};
        data.lists[16] = {32060, 32070};
        components.push_back(std::make_shared<SheetPanelComponent>(p));
        numbering.addComponent(data, components.back().get(), floor->floorId);
    }
    for (bool identity : {false, true}) {
        ExportDxfParm parm;
        parm.floors = {floor.get()};
        parm.mergeByIdentity = identity;
        xl::Book book(xl::Book::Kind::Xlsx);
        xl::Sheet* sheet = book.addSheet("Sheet1");
        EXPECT_EQ(writeSlabStatisticsSheet(parm, sheet, numbering, nullptr, nullptr, nullptr), 3);
        // By name: X1 (two panels), X2. By identity: X1 with X2, then the longer X1.
        const char* first = sheet->readStr(3, 1);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(std::string(first), identity ? "X1\nX2" : "X1");
        EXPECT_EQ(sheet->readNum(3, 10), 2.0);
        EXPECT_EQ(sheet->readNum(5, 0), 2.0);
        EXPECT_EQ(std::string(sheet->readStr(5, 1)), identity ? "X1" : "X2");
        EXPECT_EQ(sheet->readNum(5, 2), identity ? 3600.0 : 3000.0);
    }
    // No sheet: nothing written, nothing listed.
    ExportDxfParm parm;
    parm.floors = {floor.get()};
    EXPECT_EQ(writeSlabStatisticsSheet(parm, nullptr, numbering, nullptr, nullptr, nullptr), 0);
}

TEST(SlabStatisticsSheetsTest, ReverseModelRowsWithoutHeightCountOrPictureBytes)
{
    BuildingRecord building;
    auto floor = building.addFloor(1);
    if (!floor->slabDrawingProcessor)
        floor->slabDrawingProcessor = std::make_shared<ParmTabSearchProssor>();
    floor->slabDrawingProcessor->trussCodes["T-known"] = {3, "A90-floor"};
    VirtualRevModel model;
    model.record = makeAttachedDataRecord();
    PlateInfo& p = *model.record->plate;
    p.number = "FX0";
    p.totalCount = 0;  // no components: no per-panel quotient
    p.thickness = 0;   // no height: area 0
    p.volume = 0.5f;
    model.record->embeds1 = {reverseItem("线盒", 5)};
    auto bar = reverseBar(0.004f, 0, 2, 1.0f, 0.4f);
    bar->sketchPng = "not a picture";  // bytes the book refuses
    bar->sketchWidth = 200;
    bar->sketchHeight = 100;
    model.record->rebars = {bar};
    auto known = reverseBar(0.004f, 0, 2, 2.0f, 1.5f);
    known->name = "T-known";
    model.record->trusses = {known};

    xl::Book book(xl::Book::Kind::Xlsx);
    xl::Sheet* sheet = book.addSheet("s");
    int row = 0, serial = 1;
    writeRevModelRows(model, *sheet, row, 1, nullptr, nullptr);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(sheet->cellType(0, 5), xl::CELLTYPE_NUMBER);
    EXPECT_EQ(sheet->readNum(0, 5), 0.0);
    writeRevModelPartsRows(model, *sheet, row = 1, 1, nullptr, nullptr);
    EXPECT_EQ(sheet->cellType(1, 3), xl::CELLTYPE_EMPTY);
    EXPECT_EQ(sheet->cellType(1, 4), xl::CELLTYPE_EMPTY);
    EXPECT_EQ(sheet->readNum(1, 7), 5.0);
    row = 2;
    writeRevModelBarRows(model, book, *sheet, row, serial, nullptr, nullptr);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(sheet->placedPictures().size(), 0u);
    EXPECT_EQ(std::string(sheet->readStr(2, 4)), " ");
    EXPECT_DOUBLE_EQ(sheet->rowHeight(2), sheet->defaultRowHeight());
    // The truss name is looked up in the floor's own table.
    writeRevModelTrussRows(model, floor.get(), *sheet, row, serial, nullptr);
    EXPECT_EQ(std::string(sheet->readStr(3, 1)), "A90-floor");
    EXPECT_EQ(serial, 3);
}
