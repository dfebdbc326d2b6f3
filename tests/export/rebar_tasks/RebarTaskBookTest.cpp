// The rebar task book of the processing machines: the bend columns of bar lines, the signed
// reference axes, the three machine sheets read back by xlrd, and the export entry's question
// and folders (scripted answers; a user's file in an existing "pdf" folder stays).
#include <gtest/gtest.h>

#include <sstream>

#include <filesystem>
#include <fstream>

#include "../../production/ProductionTestSupport.h"
#include "../../slab/pipeline/PipelineFixtures.h"
#include "RecordingConsole.h"
#include "TestSupport.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/SketchImageSet.h"
#include "export/RebarTaskBook.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/OpenProjectPath.h"
#include "geometry/SingleLine.h"
#include "model/ObjectManager.h"
#include "os/MessageBox.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "vorn/core/Image.h"
#include "floor/ObjectNames.h"
#include "model/ObjectFactory.h"
#include "wall/Wall_prefab3D.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using VORN::Vector3;

SingleLine polyline(std::initializer_list<Vector3> points)
{
    SingleLine line;
    for (const Vector3& p : points)
        line.addPoint(p);
    return line;
}

// Coordinates are in metres and the texts in millimetres with the bend angle in brackets, so a leg
// of 0.2 reads "200(90)". A bar with one bend fills one column, a U fills both, and a straight bar
// neither.
TEST(RebarTaskBends, BendColumnsByLegLengths)
{
    // For an L the ratio of the legs picks the column. 0.3 against 0.2 is above 1.1 x 0.2 = 0.22,
    // so the second leg goes right. 0.21 is below 0.22, so the first leg goes left as "210(90)".
    // With 0.2 against 0.3 the first leg also goes left, but the same turn is written as -90. The
    // slight bend rises 0.04 over 0.5, about 4.6 degrees, and is left out. The collinear case
    // joins 0.1 and 0.2 into one leg of 0.3 and then reads as the first L.
    struct Case {
        const char* what;
        SingleLine line;
        std::string left, right;
    } cases[] = {
        {"straight", polyline({Vector3(0, 0, 0), Vector3(1, 0, 0)}), "", ""},
        {"L, first leg longer than 1.1 x the second", polyline({Vector3(0, 0, 0), Vector3(0.3f, 0, 0), Vector3(0.3f, 0, 0.2f)}),
         "", "200(90)"},
        {"L, first leg shorter", polyline({Vector3(0, 0, 0), Vector3(0.2f, 0, 0), Vector3(0.2f, 0, 0.3f)}), "200(-90)", ""},
        {"L, legs within 1.1", polyline({Vector3(0, 0, 0), Vector3(0.21f, 0, 0), Vector3(0.21f, 0, 0.2f)}), "210(90)", ""},
        {"a bend of 5 degrees or less", polyline({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1.5f, 0, 0.04f)}), "", ""},
        {"U", polyline({Vector3(0, 0, 0.1f), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 0.15f)}), "100(90)",
         "150(90)"},
        {"collinear points fold away", polyline({Vector3(0, 0, 0), Vector3(0.1f, 0, 0), Vector3(0.3f, 0, 0), Vector3(0.3f, 0, 0.2f)}),
         "", "200(90)"},
    };
    for (const Case& c : cases) {
        const BarBendTexts t = barBendTexts(c.line);
        EXPECT_EQ(t.left, c.left) << c.what;
        EXPECT_EQ(t.right, c.right) << c.what;
    }
    // A line without points must be accepted and falls to class 1. A run toward -x gives class 2
    // and a run toward -z class 6.
    EXPECT_EQ(barDirectionClass(SingleLine{}), 1);
    EXPECT_EQ(barDirectionClass(polyline({Vector3(1, 0, 0), Vector3(0, 0, 0)})), 2);
    EXPECT_EQ(barDirectionClass(polyline({Vector3(0, 0, 1), Vector3(0, 0, 0)})), 6);
}

// The component of largest magnitude picks the axis and the result is a unit vector along it: (0,
// -3, 1) comes out along y. The class can turn the sign: (0, 4, 0) gives -y in class 3 and +y in
// class 5.
TEST(RebarTaskBends, ReferenceAxisTable)
{
    struct Case {
        int directionClass;
        Vector3 in, out;
    } cases[] = {
        {1, Vector3(2, 1, 0), Vector3(-1, 0, 0)}, {1, Vector3(0, -3, 1), Vector3(0, -1, 0)},
        {1, Vector3(0, 0, -2), Vector3(0, 0, 1)}, {2, Vector3(0, 0, 5), Vector3(0, 0, -1)},
        {3, Vector3(0, 4, 0), Vector3(0, -1, 0)}, {4, Vector3(3, 0, 0), Vector3(-1, 0, 0)},
        {5, Vector3(0, 4, 0), Vector3(0, 1, 0)},  {6, Vector3(0, 0, 1), Vector3(0, 0, -1)},
        {9, Vector3(1, 1, 1), Vector3(-1, 0, 0)},  // no strict largest: x; outside 1-6 as class 1
    };
    for (const Case& c : cases) {
        // The function rewrites its vector in place, so it gets a copy and the table entry stays
        // as it was.
        Vector3 v = c.in;
        bendReferenceAxis(c.directionClass, v);
        EXPECT_EQ(v, c.out) << c.directionClass;
    }
}

// One floor that stands for three storeys, with a region for each named panel and, in each panel,
// two equal bars along x and one truss. The manager is declared first and is therefore destroyed
// last, after the floor and region pointers below it.
struct TaskBuilding {
    ObjectManager manager;
    std::shared_ptr<FloorLayer> floor;
    std::vector<std::shared_ptr<Plate>> regions;
    std::shared_ptr<ExportDxfParm> parm = std::make_shared<ExportDxfParm>();

    // Panels DB2 and DB1, or as many as named.
    explicit TaskBuilding(std::vector<std::string> names = {"DB2", "DB1"})
    {
        floor = manager.currentBuilding().addFloor(3);
        for (const std::string& name : names) {
            auto p = pipeline::rectangle(3.0f, 1.2f);
            p->thickness = 0.06f;
            p->baseOutline.lines.front().updateOrientation();
            p->name = name;
            p->verbatimName = 1;
            auto region = pipeline::inRegion(p);
            region->splitIntoPanels = 1;
            floor->addChild(region);
            regions.push_back(region);
            auto& bars = pipeline::group(*p, p->rxBars);
            // Both bars run from 0.02 to 2.98, so they are equal and share one row of the book
            // with a count.
            for (float z : {0.2f, 1.0f})
                pipeline::xBar(bars, z, 0.02f, 2.98f, 0.004f);
            auto& trusses = pipeline::group(*p, p->trusses);
            pipeline::trussX(trusses, 0.1f, 0.6f, 2.4f);
        }
        // The parameters hold a raw pointer; the floor member beside them keeps the floor alive.
        parm->floors = {floor.get()};
    }
};

// Picks one sheet's cell lines out of the dump. A "sheet" line switches collecting on or off by
// exact name, and other kinds of line, such as fonts and merges, are passed over. A sheet that is
// not in the dump gives an empty list.
std::vector<std::string> rowTexts(const std::vector<std::string>& dump, const std::string& sheet)
{
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& line : dump) {
        if (line.rfind("sheet ", 0) == 0)
            in = line == "sheet " + sheet;
        else if (in && line.rfind("cell ", 0) == 0)
            out.push_back(line);
    }
    return out;
}

// Compares whole lines, so the cell's address, its type mark (s for text, n for number) and its
// value must all agree.
bool holds(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(RebarTaskBook, ThreeMachineSheetsReadByXlrd)
{
    TaskBuilding b;
    // This static is shared by the whole test program, so the tests that write a book clear it
    // first instead of relying on the order they run in.
    OpenProjectPath::read = nullptr;
    const testsupport::TempDir dirScratch("rebartasks");
    const auto& dir = dirScratch.path();
    const std::string path = (dir / "VAZozoruz_0.xls").string();
    ASSERT_TRUE(writeRebarTaskBook(b.manager.currentBuilding(), path, *b.parm, nullptr));
    const auto dump = productiontest::dumpXls(path);
    ASSERT_FALSE(dump.empty());
    const std::string all = testsupport::joinedLines(dump);
    std::string today;
    // The format drops leading zeros from month and day, as the sheet does. The line end that the
    // program prints is cut off because the date stands in the middle of the expected cell text.
    ASSERT_EQ(testsupport::runProgram({"date", "+%Y/%-m/%-d"}, &today), 0);
    while (!today.empty() && today.back() == '\n')
        today.pop_back();
    for (const char* sheet : {"弯箍机", "调直机", "桁架机"}) {
        SCOPED_TRACE(sheet);
        const auto cells = rowTexts(dump, sheet);
        EXPECT_TRUE(holds(dump, std::string("sheet ") + sheet)) << all;
        EXPECT_TRUE(holds(cells, "cell A1 s:VAZozoruz项目钢筋任务表"));
        EXPECT_TRUE(holds(cells, "cell A2 s:日期：" + today + std::string(100, ' ') + "编号："));
        EXPECT_TRUE(holds(cells, "cell A3 s:序号"));
        EXPECT_TRUE(holds(cells, "cell C3 s:规格"));
        EXPECT_TRUE(holds(cells, "cell K3 s:总重"));
    }
    EXPECT_NE(all.find("font A1 "), std::string::npos);
    // Rows and columns count from 0 and the ends are exclusive: 0 1 0 11 is the title over A1 to
    // K1, and 2 3 2 4 is the heading over C3 and D3, which covers two data columns.
    EXPECT_NE(all.find("merge 0 1 0 11"), std::string::npos) << all;
    EXPECT_NE(all.find("merge 2 3 2 4"), std::string::npos);
    // The title in 16 points (320 twips), bold.
    EXPECT_NE(all.find(" 320 True "), std::string::npos) << all;

    const auto bend = rowTexts(dump, "弯箍机");
    const auto straight = rowTexts(dump, "调直机");
    const auto truss = rowTexts(dump, "桁架机");
    // Panels in natural order: DB1 first; bars x storeys.
    EXPECT_TRUE(holds(bend, "cell B4 s:DB1")) << testsupport::joinedLines(bend);
    EXPECT_TRUE(holds(straight, "cell B4 s:DB1")) << testsupport::joinedLines(straight);
    // Row 4 is the first below title, date and headings. The fixture's radius of 0.004 m gives the
    // diameter 8, and 2.98 - 0.02 = 2.96 m gives the length 2960.
    EXPECT_TRUE(holds(straight, "cell C4 s:C"));
    EXPECT_TRUE(holds(straight, "cell D4 n:8.0"));
    EXPECT_TRUE(holds(straight, "cell H4 n:2960.0")) << testsupport::joinedLines(straight);
    EXPECT_TRUE(holds(straight, "cell I4 n:6.0")) << "2 bars x 3 storeys";
    // Numbers are stored as numbers: no cell of a machine's rows holds a numeric-looking text.
    for (const auto* sheet : {&bend, &straight, &truss})
        for (const std::string& c : *sheet) {
            // Only text cells carry this mark; number cells are skipped. A text fails when it is
            // made up wholly of digits, points and minus signs, so "DB1" passes and a "2960"
            // stored as text would not.
            const size_t at = c.find(" s:");
            if (at == std::string::npos)
                continue;
            const std::string text = c.substr(at + 3);
            EXPECT_FALSE(!text.empty() && text.find_first_not_of("0123456789.-") == std::string::npos) << c;
        }

    // Each machine's sheet repeats its title, date and heading rows on every printed page and
    // prints the rows and the eleven columns it wrote.
    const char* names = R"(import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
for n in book.name_obj_list:
    s, _, r0, r1, c0, c1 = n.result.value[0].coords
    print(n.name, book.sheet_by_index(s).name, r0, r1, c0, c1, book.sheet_by_index(s).nrows)
)";
    std::string named;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", names, path}, &named), 0) << named;
    for (const char* sheet : {"弯箍机", "调直机", "桁架机"}) {
        // Rows 0 up to but not including 3 are the title, date and heading rows; 256 is the full
        // column count of an .xls sheet.
        EXPECT_NE(named.find(std::string("Print_Titles ") + sheet + " 0 3 0 256 "), std::string::npos) << named;
        const size_t area = named.find(std::string("Print_Area ") + sheet + " 0 ");
        ASSERT_NE(area, std::string::npos) << named;
        // Reads the fields in the order the script printed them, starting at this sheet's line;
        // whatever follows is left unread. The sheet's own row count comes last, so the end of the
        // print area can be held against it.
        std::istringstream fields(named.substr(area));
        std::string name, title;
        int r0 = 0, r1 = 0, c0 = 0, c1 = 0, rows = 0;
        fields >> name >> title >> r0 >> r1 >> c0 >> c1 >> rows;
        EXPECT_EQ(r1, rows) << named;
        EXPECT_EQ(c0, 0);
        EXPECT_EQ(c1, 11) << named;
    }

    // LibreOffice prints each machine's sheet on one page wide: three sheets, three pages.
    std::string converted;
    // LibreOffice gets a profile of its own inside the scratch folder, so it neither waits for nor
    // changes the profile of a running instance. The PDF takes the book's base name.
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/soffice", "-env:UserInstallation=file://" + (dir / "lo").string(),
                                       "--headless", "--convert-to", "pdf", "--outdir", dir.string(), path},
                                      &converted),
              0)
        << converted;
    std::string info;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/pdfinfo", (dir / "VAZozoruz_0.pdf").string()}, &info), 0) << info;
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // Skips the six characters of "Pages:"; stoi passes over the blanks before the number.
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 3) << info;
    // Bars and trusses go to different machines: no truss row on the straightening sheet and no
    // text starting with the bars' "C" on the truss sheet. The bending sheet lists trusses as
    // well.
    for (const auto& c : straight)
        EXPECT_EQ(c.find("s:桁架"), std::string::npos) << c;
    for (const auto& c : truss)
        EXPECT_EQ(c.find(" s:C"), std::string::npos) << c;
    EXPECT_TRUE(std::any_of(truss.begin(), truss.end(), [](const std::string& c) { return c.find("s:桁架") != std::string::npos; }))
        << testsupport::joinedLines(truss);
    EXPECT_TRUE(std::any_of(bend.begin(), bend.end(), [](const std::string& c) { return c.find("s:桁架") != std::string::npos; }));
}

// A job of many panels prints its machines' sheets over several pages each: every page starts
// with the sheet's title and headings, as LibreOffice prints the book.
TEST(RebarTaskBook, EveryPrintedPageOfALongSheetCarriesTheTitleAndHeadings)
{
    // 90 panels, DB1 to DB90, give each sheet far more rows than one page takes.
    std::vector<std::string> names;
    for (int i = 1; i <= 90; ++i)
        names.push_back("DB" + std::to_string(i));
    TaskBuilding b(names);
    OpenProjectPath::read = nullptr;
    const testsupport::TempDir dirScratch("rebartasks_long");
    const auto& dir = dirScratch.path();
    const std::string path = (dir / "VAZozoruz_0.xls").string();
    ASSERT_TRUE(writeRebarTaskBook(b.manager.currentBuilding(), path, *b.parm, nullptr));
    std::string converted;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/soffice", "-env:UserInstallation=file://" + (dir / "lo").string(),
                                       "--headless", "--convert-to", "pdf", "--outdir", dir.string(), path},
                                      &converted),
              0)
        << converted;
    std::string text;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/pdftotext", "-layout", (dir / "VAZozoruz_0.pdf").string(), "-"}, &text),
              0);
    std::vector<std::string> pages;
    // pdftotext ends each page with a form feed, so "A\fB\f" splits into "A", "B" and an empty
    // tail. The loop after this one drops such blank tails, which would otherwise fail the heading
    // check.
    for (size_t from = 0;;) {
        const size_t feed = text.find('\f', from);
        pages.push_back(text.substr(from, feed == std::string::npos ? std::string::npos : feed - from));
        if (feed == std::string::npos)
            break;
        from = feed + 1;
    }
    while (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos)
        pages.pop_back();
    // More pages than the three sheets: the long sheets run over pages.
    ASSERT_GT(pages.size(), 3u) << text.substr(0, 3000);
    // Each page is checked for the title and for the first and last headings, so a page that lost
    // its repeated rows or its right-hand columns is named in the failure.
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_NE(pages[i].find("VAZozoruz项目钢筋任务表"), std::string::npos) << "page " << i + 1 << "\n"
                                                                            << pages[i].substr(0, 600);
        EXPECT_NE(pages[i].find("序号"), std::string::npos) << "page " << i + 1;
        EXPECT_NE(pages[i].find("总重"), std::string::npos) << "page " << i + 1;
    }
    // The last panel is printed too.
    EXPECT_NE(text.find("DB90"), std::string::npos);
}

// The walls' book lists the prefabricated walls' bars on the bending and straightening machines'
// sheets, never the slab panels of the same floor.
TEST(RebarTaskBook, TheWallsBookListsTheWallsBars)
{
    // The fixture's slab panels DB1 and DB2 stand on the same floor as the wall, so their absence
    // from the walls' book is a real result.
    TaskBuilding b;
    OpenProjectPath::read = nullptr;
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {3.0f, 2.9f, 0.2f};
    wall->layoutSegments(true);
    b.floor->addChild(wall);
    // The bars are counted only after the wall is on the floor and regenerated; the book is
    // written from that same state.
    wall->regenerate();
    setObjectName(*wall, "Q7");
    size_t bars = 0;
    // The expected number comes from the wall itself and not from a constant, so it follows
    // changes in the wall's reinforcement. A null group adds nothing.
    for (const auto& [code, groups] : wall->classifyRebarBatches(wall->barCarrierParts()))
        for (const auto& group : groups)
            bars += group ? group->copyRebarList(false).size() : 0;
    ASSERT_GT(bars, 0u) << "the regenerated wall has bars";

    const testsupport::TempDir dirScratch("walltasks");
    const auto& dir = dirScratch.path();
    const std::string path = (dir / "VAZozoruz_0.xls").string();
    // The last argument selects the walls' book; the slab tests leave it out.
    ASSERT_TRUE(writeRebarTaskBook(b.manager.currentBuilding(), path, *b.parm, nullptr, true));
    const auto dump = productiontest::dumpXls(path);
    const auto bend = rowTexts(dump, "弯箍机");
    const auto straight = rowTexts(dump, "调直机");
    const std::string listed = testsupport::joinedLines(straight);
    EXPECT_NE(listed.find(" s:Q7"), std::string::npos) << listed;
    EXPECT_TRUE(holds(straight, "cell C4 s:C")) << listed;
    // The running number starts at 1 and is stored as a number.
    EXPECT_TRUE(holds(straight, "cell A4 n:1.0")) << listed;
    for (const char* panel : {"DB1", "DB2"}) {
        EXPECT_EQ(listed.find(std::string(" s:") + panel), std::string::npos) << listed;
        EXPECT_EQ(testsupport::joinedLines(bend).find(std::string(" s:") + panel), std::string::npos);
    }
    // The counts of equal bars add up to the wall's bars, times the floor's three storeys.
    long long counted = 0;
    // Adds up column I, the count of equal bars. The heading in that column is text and has no "
    // n:" mark, so it stays out of the sum.
    for (const std::string& c : straight)
        if (c.rfind("cell I", 0) == 0 && c.find(" n:") != std::string::npos)
            counted += std::llround(std::stod(c.substr(c.find(" n:") + 3)));
    // The factor 3 is the floor's three storeys: a wall with 10 bars must add up to 30, however
    // the book groups them into rows.
    EXPECT_EQ(counted, 3 * static_cast<long long>(bars)) << listed;
}

// Each line of a wall bar is a piece the machines make: a bar drawn with two lines (a pair of
// hoops) counts twice in the walls' book.
TEST(RebarTaskBook, EveryLineOfAWallBarIsAPiece)
{
    TaskBuilding b;
    OpenProjectPath::read = nullptr;
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {3.0f, 2.9f, 0.2f};
    wall->layoutSegments(true);
    b.floor->addChild(wall);
    wall->regenerate();
    setObjectName(*wall, "Q7");
    size_t lines = 0;
    bool doubled = false;
    // Walks the same groups as the book's source and doubles the line of the first bar that has
    // exactly one line with at least two points. Lines are added up after that change, so the
    // extra one is in the expected total.
    for (const auto& [code, groups] : wall->classifyRebarBatches(wall->barCarrierParts()))
        for (const auto& group : groups)
            for (const auto& bar : group ? group->copyRebarList(false) : std::vector<std::shared_ptr<RebarData>>{}) {
                if (!doubled && bar->shape.lines.size() == 1 && bar->shape.lines[0].vertices.size() >= 2) {
                    bar->editShape().lines.push_back(bar->editShape().lines[0]);
                    doubled = true;
                }
                lines += bar->shape.lines.size();
            }
    // Without a doubled bar, lines and bars could be equal in number and the test would show
    // nothing beyond the one before it.
    ASSERT_TRUE(doubled);

    const testsupport::TempDir dirScratch("walltasklines");
    const std::string path = (dirScratch.path() / "VAZozoruz_0.xls").string();
    // Written after the edit: the added line has to reach the book through the wall's own bars.
    ASSERT_TRUE(writeRebarTaskBook(b.manager.currentBuilding(), path, *b.parm, nullptr, true));
    const auto straight = rowTexts(productiontest::dumpXls(path), "调直机");
    long long counted = 0;
    for (const std::string& c : straight)
        if (c.rfind("cell I", 0) == 0 && c.find(" n:") != std::string::npos)
            counted += std::llround(std::stod(c.substr(c.find(" n:") + 3)));
    // The floor stands for three storeys.
    EXPECT_EQ(counted, 3 * static_cast<long long>(lines)) << testsupport::joinedLines(straight);
}

// Every bar line with a sketch gets its picture in the picture column of its row, on the sheets
// that list bars; LibreOffice converts the .xls book to .xlsx and openpyxl reads the pictures.
TEST(RebarTaskBook, BarSketchesAsPictures)
{
    TaskBuilding b;
    OpenProjectPath::read = nullptr;
    SketchImageSet sketches;
    // The number 7 is only a key that ties the lines to their picture: the same value is set as
    // the sketch id of every line of the x bars below.
    sketches.images[7] = std::make_shared<VORN::Image>();
    sketches.images[7]->create(200, 80, VORN::PF_R8G8B8);
    // Only the x bars get the id. The trusses keep theirs unset, which is why the truss sheet is
    // expected to have no pictures.
    for (Plate* region : b.floor->childrenOfType<Plate>())
        for (subPlate* panel : region->childrenOfType<subPlate>())
            for (const auto& bar : panel->rxBars->copyRebarList(true))
                for (auto& line : bar->editShape().lines)
                    line.sketchId = 7;
    const testsupport::TempDir dirScratch("rebartask_pictures");
    const auto& dir = dirScratch.path();
    const std::string path = (dir / "VAZozoruz_0.xls").string();
    ASSERT_TRUE(writeRebarTaskBook(b.manager.currentBuilding(), path, *b.parm, &sketches));
    // openpyxl does not read .xls files, hence the detour through a converted copy.
    const std::string converted = productiontest::xlsToXlsx(path, dir);
    ASSERT_FALSE(converted.empty());
    std::string out;
    // Prints a line for each sheet: its title, the number of pictures and their anchors as
    // row,column from 0. The anchors are sorted so that the order in the file does not matter.
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c",
                                       "import sys, openpyxl\n"
                                       "book = openpyxl.load_workbook(sys.argv[1])\n"
                                       "for ws in book.worksheets:\n"
                                       "    at = sorted((i.anchor._from.row, i.anchor._from.col) for i in ws._images)\n"
                                       "    print(ws.title, len(ws._images), ' '.join('%d,%d' % a for a in at))\n",
                                       converted},
                                      &out),
              0)
        << out;
    // The picture in column 5 of each panel's bar row: DB1 from row 3, DB2 after DB1's rows and a
    // spacer row (the bend sheet lists a truss row under each bar row); truss chords without a
    // sketch get none.
    EXPECT_EQ(out, "弯箍机 2 3,5 6,5\n调直机 2 3,5 5,5\n桁架机 0 \n");
}

// Runs the export entries with scripted answers in place of real message boxes and records the
// console. TearDown unhooks the backend while the boxes member still exists, so the global pointer
// never outlives the object it points to.
class RebarTaskEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        os::setMessageBoxBackend(&boxes);
        OpenProjectPath::read = nullptr;
    }
    void TearDown() override { os::setMessageBoxBackend(nullptr); }

    os::ScriptedMessageBoxes boxes;
    testsupport::RecordingConsole console;
};

TEST_F(RebarTaskEntry, NoKeepsEverythingAndYesKeepsTheUsersFiles)
{
    TaskBuilding b;
    const testsupport::TempDir dirScratch("rebartask_entry");
    const auto& dir = dirScratch.path();
    b.parm->outputFolder = dir.string();
    // The existing folder with a file in it is what brings up the question; a fresh folder is
    // exported into without one.
    fs::create_directories(dir / "pdf");
    std::ofstream(dir / "pdf" / "mine.txt") << "keep me";
    int started = 0;
    // Stands in for the start of the production files: it counts the calls and, through the comma,
    // returns 0.
    const StartProductionFiles start = [&](BuildingRecord&, std::shared_ptr<ExportDxfParm>) { return ++started, 0; };

    // After No, neither the book nor the "pxml" folder may appear, the production start must not
    // be called, and the console ends with the cancel line.
    boxes.answers = {os::MessageBoxAnswer::No};
    EXPECT_EQ(exportSlabRebarTasks(b.manager.currentBuilding(), b.parm, nullptr, start), kRebarTasksCancelled);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "文件已存在,您确定要覆盖吗?");
    EXPECT_EQ(boxes.asked[0].caption, "确认");
    EXPECT_FALSE(fs::exists(dir / "VAZozoruz_0.xls"));
    EXPECT_FALSE(fs::exists(dir / "pxml"));
    EXPECT_EQ(started, 0);
    EXPECT_EQ(console.lines.back().text, "已取消导出...");

    // The same export again, now answered Yes: the book and the folder are made, production starts
    // once, and the user's file is still there.
    boxes.answers = {os::MessageBoxAnswer::Yes};
    EXPECT_EQ(exportSlabRebarTasks(b.manager.currentBuilding(), b.parm, nullptr, start), kRebarTasksStarted);
    EXPECT_TRUE(fs::exists(dir / "VAZozoruz_0.xls"));
    EXPECT_TRUE(fs::is_directory(dir / "pxml"));
    EXPECT_TRUE(fs::exists(dir / "pdf" / "mine.txt")) << "nothing in an existing folder is removed";
    EXPECT_EQ(started, 1);
    EXPECT_EQ(console.lines.back().text, "Excel已导出，位于" + dir.string() + "/目录下");

    // The wall entry asks about the book and "pxml"; without walls it starts nothing.
    boxes.answers = {os::MessageBoxAnswer::Yes};
    // The book from the step before now exists, so this call has something to ask about. It
    // reports the started code although the counter stays at 1.
    EXPECT_EQ(exportWallRebarTasks(b.manager.currentBuilding(), b.parm, nullptr, start), kRebarTasksStarted);
    EXPECT_EQ(started, 1);

    // Parameters without floors end in a code of their own, apart from cancelled and started.
    auto none = std::make_shared<ExportDxfParm>();
    EXPECT_EQ(exportSlabRebarTasks(b.manager.currentBuilding(), none, nullptr, start), kRebarTasksNoFloors);
}

// Into a fresh folder: the book and the production files' folder; nothing goes into a drawing
// folder, so none is made.
TEST_F(RebarTaskEntry, AFreshFolderGetsNoEmptyDrawingFolder)
{
    TaskBuilding b;
    const testsupport::TempDir dirScratch("rebartask_fresh");
    const auto& dir = dirScratch.path();
    b.parm->outputFolder = dir.string();
    const StartProductionFiles start = [](BuildingRecord&, std::shared_ptr<ExportDxfParm>) { return 0; };
    EXPECT_EQ(exportSlabRebarTasks(b.manager.currentBuilding(), b.parm, nullptr, start), kRebarTasksStarted);
    // No answers are scripted here: with nothing to overwrite, the entry must not ask at all.
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_TRUE(fs::exists(dir / "VAZozoruz_0.xls"));
    EXPECT_TRUE(fs::is_directory(dir / "pxml"));
    EXPECT_FALSE(fs::exists(dir / "pdf"));
}

TEST_F(RebarTaskEntry, AnUnwritableBookIsNotReportedAsWritten)
{
    TaskBuilding b;
    const testsupport::TempDir dirScratch("rebartask_unwritable");
    const auto& dir = dirScratch.path();
    // A folder under a plain file cannot be made, not even by root.
    std::ofstream(dir / "plain") << "x";
    // The parent of the output folder is a regular file, so creating the folder fails whatever the
    // user's rights are.
    b.parm->outputFolder = (dir / "plain" / "deeper").string();
    int started = 0;
    const StartProductionFiles start = [&](BuildingRecord&, std::shared_ptr<ExportDxfParm>) { return ++started, 0; };
    // The return code is the same as for a written book; the failure shows only in the console
    // lines checked below.
    EXPECT_EQ(exportSlabRebarTasks(b.manager.currentBuilding(), b.parm, nullptr, start), kRebarTasksStarted);
    bool failed = false, success = false;
    // Looks through all the lines and not just the last one, so the failure line is found wherever
    // it stands and a success line anywhere fails the test.
    for (const auto& l : console.lines) {
        failed |= l.text == "请确保Excel文件可读写!";
        success |= l.text.rfind("Excel已导出", 0) == 0;
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(success);
}

}  // namespace
}  // namespace zel
