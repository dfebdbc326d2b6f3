// The plan export: the numbering plans side by side per floor and the floors stacked, the
// assembly plans, both read by ezdxf audit-clean with the floors' panel outlines drawn;
// the TC panel workbook read by openpyxl (sheets named by storeys, centred cells, the three
// titles); and failed saves reported as failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "../../drawing/plan/PlanFacts.h"
#include "../../drawing/plan/WorkedFloor.h"
#include "../../drawing/slab/WorkedPanel.h"
#include "DrawingFacts.h"
#include "RecordingConsole.h"
#include "SheetCheck.h"
#include "SheetReading.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "beam/beamSetting2.h"
#include "building/NumberingState.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/ComponentNumbering.h"
#include "catalogue/PropertyLibrary.h"
#include "dxf/ExportDxfParm.h"
#include "export/DrawingExport.h"
#include "layout/LayoutManager.h"
#include "model/ObjectManager.h"
#include "os/MessageBox.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "wall/Wall_prefab3D.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using VORN::Vector3;

using drawingtest::readDrawing;

// Floors for storeys 1, 2 and 3-5, each with a reference drawing of 12 x 8 m and a TC region of
// two panels (one of a non-standard width) on the last two.
struct PlanBuilding {
    BuildingRecord building;
    std::vector<std::shared_ptr<subPlate>> panels;
    PlanBuilding()
    {
        for (int storeys : {1, 1, 3}) {
            auto floor = building.addFloor(storeys);
            floor->mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
            auto marker = makeObject<Plate>();
            marker->localBounds = VORN::Aabb(Vector3(6, 0, 4), Vector3(6, 0.1f, 4));
            floor->mainReferenceDrawing->entityCategory(0).push_back(marker);
        }
        for (size_t f = 1; f < 3; ++f) {
            auto& floor = static_cast<FloorLayer&>(*building.floors[f]);
            auto region = makeObject<Plate>();
            region->splitIntoPanels = 1;
            region->ownSetting = std::make_shared<plateSetting>();
            region->ownSetting->slabType = 2;
            floor.addChild(region);
            for (int p = 0; p < 2; ++p) {
                auto panel = slabtest::meshedWorkedPanel(2);
                panel->name = "TC" + std::to_string(f) + std::to_string(p);
                panel->verbatimName = 1;
                region->addChild(panel);
                panels.push_back(panel);
            }
        }
    }
    FloorLayer* floor(size_t i) { return static_cast<FloorLayer*>(building.floors[i].get()); }
};

// The first vertex of every panel outline polyline ("PC-板", "PC-非标板") of model space, in
// drawing order, as the plan reader of the floor plan tests reads them.
std::vector<std::pair<double, double>> panelOutlineStarts(const fs::path& file)
{
    std::vector<std::pair<double, double>> out;
    for (const auto& e : plantest::readPlan(file).entities)
        if (e.size() >= 6 && e[0] == "LWPOLYLINE" && (e[1] == "PC-板" || e[1] == "PC-非标板"))
            out.emplace_back(std::stod(e[4]), std::stod(e[5]));
    return out;
}

// The plans of a plan file as printed: every text with Chinese characters on a style a reader can
// show, and the plans standing apart. Plans side by side leave gaps between them along x: sweeping
// the entities' x extents (the heading at the origin left out), gaps of more than a metre on the
// plan part one run from the next, one run per plan column.
void expectPlansApart(const fs::path& file, size_t columns, double headingRight = 0)
{
    const testsupport::SheetCheck check = testsupport::checkSheet(file.string());
    ASSERT_TRUE(check.read) << check.raw.substr(0, 2000);
    EXPECT_TRUE(check.unshownTexts.empty()) << check.unshownTexts.front();
    std::vector<std::pair<double, double>> spans;
    for (const auto& e : check.all)
        if (e.box.minX >= headingRight)
            spans.emplace_back(e.box.minX, e.box.maxX);
    std::sort(spans.begin(), spans.end());
    size_t runs = 0;
    double end = -1e300;
    std::string listing;
    for (const auto& [lo, hi] : spans) {
        if (lo > end + 1000.0) {
            ++runs;
            listing += " | " + std::to_string(lo);
        }
        end = std::max(end, hi);
        listing += " " + std::to_string(hi);
    }
    EXPECT_EQ(runs, columns) << file << listing.substr(0, 3000);
}

TEST(PlanExport, NumberingPlansSideBySideAndFloorsStacked)
{
    testsupport::RecordingConsole console;
    PlanBuilding b;
    testsupport::TempDir dir;
    auto parm = std::make_shared<ExportDxfParm>();
    parm->floors = {b.floor(0), b.floor(1)};
    parm->contentFlags = (1ull << 32) | (1ull << 35);
    const fs::path file = dir.path() / "b_pm.dxf";
    ASSERT_EQ(drawNumberingPlans(nullptr, file.string(), parm), 0);
    const drawingtest::DrawingFacts lines = readDrawing(file);
    ASSERT_FALSE(lines.all("audit").empty()) << lines.raw.substr(0, 2000);
    EXPECT_EQ(lines.all("audit")[0], (std::vector<std::string>{"0", "0"}));
    // The heading, then per floor two plans: at x = 100 and x = 100 + plan width, the next floor
    // one plan depth higher.
    bool heading = false;
    for (const auto& t : lines.all("text"))
        heading |= t.size() >= 4 && t[3] == "编号说明:楼层-序号(预制板编号)" && t[0] == "PC-text";
    EXPECT_TRUE(heading);
    // Floor 0 has no panels; floor 1's two panels are drawn in both plans, one plan width apart
    // and one plan depth up.
    const float width = 2 * b.floor(1)->contentBounds().getHalfSize().x + 30;
    const float depth = 2 * b.floor(0)->contentBounds().getHalfSize().z + 30;
    const auto outlines = panelOutlineStarts(file);
    ASSERT_EQ(outlines.size() % 2, 0u);
    ASSERT_GE(outlines.size(), 4u);
    const size_t half = outlines.size() / 2;
    for (size_t i = 0; i < half; ++i) {
        EXPECT_NEAR(outlines[i + half].first - outlines[i].first, width * 1000, 1);
        EXPECT_NEAR(outlines[i + half].second, outlines[i].second, 1);
    }
    // The two plans of each floor stand apart; the heading ends left of the first.
    expectPlansApart(file, 2, 1.0);
    const auto single = [&] {
        testsupport::TempDir one;
        auto alone = std::make_shared<ExportDxfParm>();
        alone->floors = {b.floor(1)};
        alone->contentFlags = 1ull << 32;
        const fs::path path = one.path() / "one_pm.dxf";
        EXPECT_EQ(drawNumberingPlans(nullptr, path.string(), alone), 0);
        return panelOutlineStarts(path);
    }();
    ASSERT_EQ(single.size(), half);
    for (size_t i = 0; i < half; ++i) {
        EXPECT_NEAR(outlines[i].first, single[i].first, 1);
        EXPECT_NEAR(outlines[i].second - single[i].second, depth * 1000, 1);
    }

    // A file that cannot be saved ends the task with -1.
    EXPECT_EQ(drawNumberingPlans(nullptr, (dir.path() / "gone" / "b_pm.dxf").string(), parm), -1);
}

TEST(PlanExport, NumberingPlanLabelsEveryPanelWithItsCodeApart)
{
    // A building of two storeys, never numbered: three panels on each floor, side by side, and
    // the group codes of numbering plan 1 asked for.
    ObjectManager objects;
    testsupport::RecordingConsole console;
    testsupport::TempDir dir;
    BuildingRecord& building = objects.currentBuilding();
    std::vector<std::shared_ptr<subPlate>> panels;
    std::vector<FloorLayer*> floors;
    std::vector<std::string> wallNames;
    for (int f = 0; f < 2; ++f) {
        auto floor = building.addFloor(1);
        floor->mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
        auto marker = makeObject<Plate>();
        marker->localBounds = VORN::Aabb(Vector3(6, 0, 4), Vector3(6, 0.1f, 4));
        floor->mainReferenceDrawing->entityCategory(0).push_back(marker);
        floors.push_back(floor.get());
        auto region = makeObject<Plate>();
        region->splitIntoPanels = 1;
        floor->addChild(region);
        for (int p = 0; p < 3; ++p) {
            auto panel = slabtest::meshedWorkedPanel(p == 2 ? 2 : 0);
            panel->setPosition(Vector3(0, 0, 1.2f * float(p)), false, false);
            region->addChild(panel);
            panels.push_back(panel);
        }
        // Two named walls starting at one corner, as around a column.
        for (int w = 0; w < 2; ++w) {
            auto wall = makeObject<Wall_prefab3D>();
            wall->size = {3, 2.9f, 0.2f};
            wall->name = "Q" + std::to_string(f) + std::to_string(w);
            wall->verbatimName = 1;
            wall->setPosition(Vector3(0, 0, -0.5f), false, false);
            if (w == 1)
                wall->setOrientation(VORN::Quaternion(VORN::Radian(float(M_PI / 2)), Vector3::UNIT_Y), false);
            floor->addChild(wall);
            wallNames.push_back(wall->name);
        }
    }
    for (const auto& panel : panels)
        ASSERT_LT(identityGroup(*panel), 0);

    auto parm = std::make_shared<ExportDxfParm>();
    parm->outputFolder = dir.str();
    parm->floors = floors;
    // Plan 1 with the panels' codes, plan 2 with the members' names.
    parm->contentFlags = (1ull << 32) | (1ull << 33) | 0x2000000ull | 0x10000000ull | 0x10000ull;
    ASSERT_EQ(exportPlanDrawings(building, parm), 0);
    fs::path file;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().string().size() > 7 &&
            entry.path().string().compare(entry.path().string().size() - 7, 7, "_pm.dxf") == 0)
            file = entry.path();
    ASSERT_FALSE(file.empty());
    const plantest::PlanTexts read = plantest::readPlanTexts(file);
    const std::string all = read.listing();

    // Every panel carries a code now, and every panel's code is drawn once for that panel.
    std::map<std::string, int> expected;
    for (const auto& panel : panels) {
        const int64_t group = identityGroup(*panel);
        ASSERT_GE(group, 0);
        ++expected[formatPanelCode(uint64_t(group), false)];
    }
    for (const auto& [code, count] : expected) {
        int drawn = 0;
        for (const auto& t : read.texts)
            drawn += t[0] == "PC-text" && t[1] == code;
        EXPECT_EQ(drawn, count) << code << "\n" << all;
    }
    for (const std::string& name : wallNames) {
        int drawn = 0;
        for (const auto& t : read.texts)
            drawn += t[0] == "PC-text" && t[1] == name;
        EXPECT_EQ(drawn, 1) << name << "\n" << all;
    }
    // No two labels print over each other.
    EXPECT_TRUE(read.overlaps.empty()) << ::testing::PrintToString(read.overlaps) << "\n" << all;
}

// Beam, column and wall numbers on each numbering plan, with the members' names asked for:
// plans 2 and 4 name each member once, plan 3 numbers each beam by its installation order, plan
// 1 numbers the panels only. Read back by ezdxf: no two label boxes print over each other.
TEST(PlanExport, NumberingPlansNumberTheMembersTheirWordsGiveApart)
{
    testsupport::RecordingConsole console;
    plantest::WorkedFloor f;
    Beam2* beam = f.floor->childrenOfType<Beam2>().front();
    beam->setting = std::make_shared<beamSetting2>();
    beam->name = "KL7";
    beam->verbatimName = 1;
    // Installation number 4, stored shifted left by two, with the conflict flag below.
    beam->installOrder[0] = 17;
    Column2* column = f.floor->childrenOfType<Column2>().front();
    column->name = "KZ3";
    column->verbatimName = 1;
    // A second column beside the beam's end, where the beam's label wants to stand.
    auto near = makeObject<Column2>();
    near->mesh = plantest::boxMesh({0.25f, 1.5f, 0.25f});
    near->setPositionPlain({0.2f, 0, 6.3f});
    near->name = "KZ4";
    near->verbatimName = 1;
    f.floor->addChild(near);
    // Both columns precast, built with a column setting: the plans label such columns.
    PropertyLibrary& library = getPropertyLibrary(kPropertyColumnSection);
    ASSERT_NE(std::dynamic_pointer_cast<Column2D_Data>(library.getOrCreate("Z500")), nullptr);
    for (Column2* c : {column, near.get()}) {
        auto group = f.floor->search->createResult(1);
        group->columnSettingName = "Z500";
        c->linkReference(group);
    }
    Wall_prefab3D* wall = f.floor->childrenOfType<Wall_prefab3D>().front();
    wall->name = "YWQ2";
    wall->verbatimName = 1;
    const std::vector<std::string> names = {"KL7", "KZ3", "KZ4", "YWQ2"};

    struct Case {
        int plan;
        bool named, ordered;
    };
    for (const Case& c : {Case{1, false, false}, Case{2, true, false}, Case{3, false, true}, Case{4, true, false}}) {
        SCOPED_TRACE(c.plan);
        testsupport::TempDir dir;
        auto parm = std::make_shared<ExportDxfParm>();
        parm->floors = {f.floor.get()};
        parm->contentFlags = (1ull << (31 + c.plan)) | 0x2000000ull | 0x4000000ull | 0x8000000ull | 0x10000000ull |
                             0x10000ull;
        const fs::path file = dir.path() / "b_pm.dxf";
        ASSERT_EQ(drawNumberingPlans(nullptr, file.string(), parm), 0);
        const plantest::PlanTexts read = plantest::readPlanTexts(file);
        const std::string all = read.listing();
        const auto drawn = [&](const std::string& text) {
            int n = 0;
            for (const auto& t : read.texts)
                n += t[0] == "PC-text" && (t[1] == text || t[1].rfind(text + "|", 0) == 0);
            return n;
        };
        for (const std::string& name : names)
            EXPECT_EQ(drawn(name), c.named ? 1 : 0) << name << "\n" << all;
        EXPECT_EQ(drawn("4"), c.ordered ? 1 : 0) << all;
        EXPECT_EQ(drawn("17"), 0) << all;
        EXPECT_TRUE(read.overlaps.empty()) << ::testing::PrintToString(read.overlaps) << "\n" << all;
        expectPlansApart(file, 1, 1.0);
    }
    library.clear();
}

TEST(PlanExport, AssemblyPlansOfBothVariants)
{
    testsupport::RecordingConsole console;
    PlanBuilding b;
    testsupport::TempDir dir;
    auto parm = std::make_shared<ExportDxfParm>();
    parm->floors = {b.floor(1), b.floor(2)};
    for (int variant : {0, 1}) {
        const fs::path file = dir.path() / (variant ? "b_平面布置图.dxf" : "b_钢筋拼装图.dxf");
        ASSERT_EQ(drawAssemblyPlans(nullptr, file.string(), parm, variant), 0);
        const drawingtest::DrawingFacts lines = readDrawing(file);
        EXPECT_EQ(lines.all("audit").at(0), (std::vector<std::string>{"0", "0"}));
        // Both floors' panels (two each, with the joint lines of their modules).
        const auto outlines = panelOutlineStarts(file);
        EXPECT_GE(outlines.size(), 4u);
        EXPECT_EQ(outlines.size() % 2, 0u);
        // One column of floors, one above the other.
        expectPlansApart(file, 1);
    }
    EXPECT_EQ(drawAssemblyPlans(nullptr, (dir.path() / "gone" / "x.dxf").string(), parm, 0), -1);
}

// Printed by LibreCAD with its WenQuanYi font, the numbering plans' legend, their one Chinese
// text, is read back by Tesseract word by word: it stands on the style that font serves.
TEST(PlanExport, PrintedNumberingPlansReadTheirLegend)
{
    testsupport::RecordingConsole console;
    PlanBuilding b;
    testsupport::TempDir dir;
    auto parm = std::make_shared<ExportDxfParm>();
    parm->floors = {b.floor(1), b.floor(2)};
    parm->contentFlags = (1ull << 32) | (1ull << 35);
    const fs::path file = dir.path() / "b_pm.dxf";
    ASSERT_EQ(drawNumberingPlans(nullptr, file.string(), parm), 0);
    // "楼层" is left out: Tesseract reads this font's "层" as other characters.
    const std::vector<std::string> words = {"编号说明", "序号", "预制板编号"};
    // The legend is a twentieth of the plans' width: a small page holds it in lines Tesseract reads.
    const testsupport::SheetReading reading = testsupport::readPrintedSheet(file, dir.path() / "print", words, 1500);
    if (!reading.skipped.empty())
        GTEST_SKIP() << reading.skipped;
    ASSERT_TRUE(reading.read()) << reading.raw;
    EXPECT_EQ(reading.missing(words), std::vector<std::string>{}) << reading.raw;
}

// Printed by LibreCAD with its WenQuanYi font, the floor plan's TC panel tables read back their
// title and headers word by word: every header stays inside its cell, apart from its neighbours.
TEST(PlanExport, PrintedFloorPlanReadsItsTableHeaders)
{
    testsupport::RecordingConsole console;
    PlanBuilding b;
    testsupport::TempDir dir;
    auto parm = std::make_shared<ExportDxfParm>();
    parm->floors = {b.floor(1)};
    parm->contentFlags = 0x2000000ull | 0x800000ull;
    const fs::path file = dir.path() / "b_平面布置图.dxf";
    ASSERT_EQ(drawAssemblyPlans(nullptr, file.string(), parm, 1), 0);
    const testsupport::SheetCheck check = testsupport::checkSheet(file.string());
    ASSERT_TRUE(check.read) << check.raw.substr(0, 2000);
    EXPECT_TRUE(check.unshownTexts.empty()) << check.unshownTexts.front();
    EXPECT_EQ(check.overrunCells, std::vector<std::string>{});
    // Tesseract reads this font's 板 in the title, 垫, 数 and often 尺 as other characters: the
    // words around them.
    const std::vector<std::string> words = {"标准矩形", "板编号", "长宽", "面积", "平方米", "块", "量", "合计"};
    // The tables stand 40 m left of the plan, their texts 20 high: a page wide enough for lines
    // of a few pixels, each read again from the PDF at a height Tesseract reads.
    const testsupport::SheetReading reading = testsupport::readPrintedSheet(file, dir.path() / "print", words, 12000);
    if (!reading.skipped.empty())
        GTEST_SKIP() << reading.skipped;
    ASSERT_TRUE(reading.read()) << reading.raw;
    EXPECT_EQ(reading.missing(words), std::vector<std::string>{}) << reading.raw;
}

TEST(PlanExport, TcWorkbookSheetsByStoreys)
{
    testsupport::RecordingConsole console;
    PlanBuilding b;
    testsupport::TempDir dir;
    ExportDxfParm parm;
    parm.floors = {b.floor(2), b.floor(1)};
    const fs::path file = dir.path() / "b_TC.xlsx";
    ASSERT_TRUE(exportPanelTableWorkbook(parm, file.string()));
    const std::vector<std::string> dump = testsupport::dumpWorkbook(file.string());
    ASSERT_FALSE(dump.empty());
    const std::string all = testsupport::joinedLines(dump);
    EXPECT_TRUE(testsupport::hasDumpLine(dump, "sheet 3F_5F")) << all;
    EXPECT_TRUE(testsupport::hasDumpLine(dump, "sheet 2F")) << all;
    EXPECT_LT(all.find("sheet 3F_5F"), all.find("sheet 2F"));  // in the order of the chosen floors
    // Both panels of a floor are rectangular: one table, its title merged over the four columns,
    // the header, a row per panel and the total row; tables without panels are left out.
    EXPECT_TRUE(testsupport::hasDumpLine(dump, "cell A1 s:TC标准矩形板")) << all;
    EXPECT_TRUE(testsupport::hasDumpLine(dump, "merge A1:D1")) << all;
    EXPECT_TRUE(testsupport::hasDumpLine(dump, "align A1 center center False")) << all;
    EXPECT_TRUE(testsupport::hasDumpLine(dump, "cell D2 s:垫块数量")) << all;
    EXPECT_TRUE(testsupport::hasDumpLine(dump, "cell B3 s:3000 X 1200")) << all;
    EXPECT_TRUE(testsupport::hasDumpLine(dump, "cell A5 s:合计")) << all;
    // The total row sums the columns above it; areas and spacer blocks are numbers.
    for (const char* line : {"cell B5 s:=COUNTA(A3:A4)", "cell C5 s:=SUM(C3:C4)", "cell D5 s:=SUM(D3:D4)"})
        EXPECT_TRUE(testsupport::hasDumpLine(dump, line)) << line << "\n" << all;
    EXPECT_EQ(all.find("s:TC非标板表"), std::string::npos) << all;
    EXPECT_EQ(testsupport::validateWorkbook(file.string()), "ok");
    EXPECT_EQ(testsupport::joinedLines(testsupport::numericTextCells(file.string())), "");
    // LibreOffice computes the totals the book stores, and prints every sheet one page wide.
    EXPECT_EQ(testsupport::libreOfficeAgrees({file.string()}, dir.path() / "lo"), "ok");
    EXPECT_EQ(testsupport::joinedLines(testsupport::sheetsNotPrintedOnePageWide(file.string())), "");

    // An unsaveable workbook is a failure with a console line, not silence.
    EXPECT_FALSE(exportPanelTableWorkbook(parm, (dir.path() / "gone" / "b_TC.xlsx").string()));
    EXPECT_EQ(console.lines.back().level, kConsoleError);
}

TEST(PlanExport, EntryWithoutPlanOutputsOrFloors)
{
    testsupport::RecordingConsole console;
    PlanBuilding b;
    testsupport::TempDir dir;
    auto parm = std::make_shared<ExportDxfParm>();
    parm->outputFolder = dir.str();
    parm->floors = {b.floor(0)};
    parm->contentFlags = 0x3e000800ull;  // member bits only, no output
    EXPECT_EQ(exportPlanDrawings(b.building, parm), -1);
    EXPECT_EQ(console.lines.back().text, "没有选择导出图纸");

    // Only the plan layout and its workbook: one file, and the workbook of the TC floors.
    parm->contentFlags = 1ull << 37;
    parm->floors = {b.floor(1), b.floor(2)};
    EXPECT_EQ(exportPlanDrawings(b.building, parm), 0);
    EXPECT_EQ(console.lines.back().text, "全部文件导出成功 , 文件位于 \"" + dir.str() + "\" 中。");
    EXPECT_TRUE(fs::exists(dir.path() / "VAZozoruz_平面布置图.dxf"));
    EXPECT_TRUE(fs::exists(dir.path() / "VAZozoruz_TC.xlsx"));
    EXPECT_FALSE(fs::exists(dir.path() / "VAZozoruz_pm.dxf"));
}

}  // namespace
}  // namespace zel
