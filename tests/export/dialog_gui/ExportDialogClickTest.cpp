// The export dialog used as a user uses it, under a virtual X server: the sample project is
// opened (with a prefabricated wall added on its first floor), the ribbon's file tab and its
// export button are clicked, and in the dialog's own window the member kind, the first floor's
// row and the page's buttons are clicked with the pointer. The folder picker and the overwrite
// question are scripted. Each kind's drawings are read by ezdxf (audit clean); the statistics
// and rebar detail books of company code 10 are read by openpyxl with the sheets each kind's book
// carries. A stair of the test flights stands on the first floor: its detail sheet is read back
// with its thirteen view titles and its tables, and its flights' bars, owners and dirty flags
// are the same before and after the export. The dialog's window is taller than the main window:
// its buttons below the main window's height take the clicks. A slab region with the worked panel
// stands on the first floor too: its detail sheet is read back with its view titles, its tables
// and its location plan, and the panel is the same before and after. Label gui.
#include <gtest/gtest.h>

#include <algorithm>
#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "../../app/gui/ExportDialogWalk.h"
#include "../../drawing/plan/PlanFacts.h"
#include "../../drawing/slab/WorkedPanel.h"
#include "../../dxf/EzdxfDump.h"
#include "../../drawing/stair/StairSheetFixtures.h"
#include "../drawing/DrawingFacts.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "app/SampleProject.h"
#include "app/WindowProjectFrontEnd.h"
#include "dialogs/GUI_Export.h"
#include "drawing/plan/FloorPlanDrawing.h"
#include "export/DrawingExport.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/CurrentUser.h"
#include "model/ObjectManager.h"
#include "production/WorkbookExport.h"
#include "slab/Plate.h"
#include "ui/GUI_Main.h"
#include "wall/Wall_prefab3D.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class ExportDialogClicks : public apptest::ExportDialogWalk<apptest::InProcessWindowTest> {
protected:
    ExportDialogClicks() : ExportDialogWalk(2) {}

    // The program's working folder is its start folder, where its resources are found.
    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(start.path());
        ExportDialogWalk::SetUp();
        // The program's own front end: the folder pickers and questions go through the window
        // layer's dialogs, which the fixture scripts.
        if (system)
            system->setProjectFrontEnd(std::make_unique<WindowProjectFrontEnd>(*window));
        setAccountCompanyNumber(10);
    }
    void TearDown() override
    {
        setAccountCompanyNumber(0);
        precastWall.reset();
        testStair.reset();
        slabPanel.reset();
        ExportDialogWalk::TearDown();
        if (!previous.empty())
            fs::current_path(previous);
    }

    void shoot(const std::string& name)
    {
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }

    void openSample()
    {
        frames(5);
        std::string problem;
        ASSERT_TRUE(makeSampleProject(*system,
                                      (fs::path(KVTA_SOURCE_DIR) / "resource/sample/KVTASample.gfc").string(),
                                      project.string(), problem))
            << problem;
        system->startNewProject();
        ASSERT_TRUE(system->loadProject(project.string(), kProjectOpen)) << consoleText();
        system->projectPath = project.string();
        frames(30);
        BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
        ASSERT_FALSE(building.floors.empty());
        auto* first = static_cast<FloorLayer*>(building.floors.front().get());
        auto precast = makeObject<Wall_prefab3D>();
        precast->size = {6, 2.9f, 0.2f};
        precast->layoutSegments(true);
        precast->name = "YWQ1";
        precast->verbatimName = 1;
        first->addChild(precast);
        precast->setPosition(VORN::Vector3(0, first->elevation, 0), false, false);
        precast->regenerate();
        precastWall = precast;
        stairsheet::FlightFixture stair = stairsheet::makeFlightFixture(stairsheet::FixtureFlight::Plain);
        first->addChild(stair.stair);
        stair.stair->setPosition(VORN::Vector3(-20, first->elevation, 0), false, false);
        stair.stair->regenerate();
        testStair = stair.stair;
        // A slab region split into the worked panel. Panels a region did not split itself are
        // not kept by a project load, so it is added to the opened model.
        auto region = makeObject<Plate>();
        region->splitIntoPanels = 1;
        first->addChild(region);
        slabPanel = slabtest::meshedWorkedPanel(0);
        slabPanel->name = "YBT1";
        slabPanel->verbatimName = 1;
        region->addChild(slabPanel);
        // The sample's beams and columns are cast in place: those of the first floor are made
        // precast, as the prefabrication assignment makes them.
        for (Beam2* beam : first->childrenOfType<Beam2>()) {
            beam->setDetailFlag(1);
            beam->regenerate();
        }
        for (Column2* column : first->childrenOfType<Column2>()) {
            column->setDetailFlag(1);
            column->regenerate();
        }
        frames(30);
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
    }

    std::string askedBoxes() const
    {
        std::string all;
        for (const auto& box : boxes.asked)
            all += "box: " + box.caption + ": " + box.text + "\n";
        return all;
    }
    std::string firstFloorName() const
    {
        auto* first = static_cast<FloorLayer*>(ObjectManager::getSingleton().currentBuilding().floors.front().get());
        return first->floorRangeText() + "F";
    }

    fs::path project = start.path() / "sample.kvtx";
    std::shared_ptr<BaseObject> precastWall;
    std::shared_ptr<BaseObject> testStair;
    std::shared_ptr<subPlate> slabPanel;
    std::string mainX;
    fs::path previous;
};

// Everything of the first floor's stair flights that a drawing must leave alone.
std::string firstFloorStairState()
{
    auto* first = static_cast<FloorLayer*>(ObjectManager::getSingleton().currentBuilding().floors.front().get());
    std::string out;
    for (const auto& member : exportMembersOf(*first, kExportStairs)) {
        for (double v : stairsheet::barGroupState(static_cast<subStairStair&>(*member)))
            out += std::to_string(v) + ",";
        out += "|";
    }
    return out;
}

// The stair sheet of the floor's file as ezdxf reads it: audit clean, every view title and every
// table of the sheet.
void checkStairSheet(const fs::path& sheet)
{
    std::string raw;
    const stairsheet::DxfRows rows = stairsheet::readStairDxf(sheet.string(), raw);
    ASSERT_FALSE(rows.empty()) << raw;
    EXPECT_EQ(rows.find("audit")->second, (std::vector<std::string>{"0", "0"})) << raw;
    std::multiset<std::string> texts;
    for (auto [it, end] = rows.equal_range("mtext"); it != end; ++it)
        texts.insert(it->second[1]);
    for (const char* title : {"平面图", "平面钢筋布置图", "底面图", "底面钢筋布置图", "1-1剖面", "2-2剖面", "3-3立面",
                              "4-4剖面", "5-5剖面", "6-6剖面", "主剖面配筋图（一）", "主剖面配筋图（二）", "轴测图",
                              "总体参数表", "构件数量统计表", "钢筋明细表", "预埋件明细表"})
        EXPECT_GE(texts.count(title), 1u) << title << "\n" << raw.substr(0, 4000);
    // The schedule lists the test flight's families under their names.
    for (const char* family : {"上部纵筋", "下部纵筋", "上下分布筋"})
        EXPECT_GE(texts.count(family), 1u) << family;
}

// The slab panel sheet of the floor's file as ezdxf reads it: audit clean, the views' titles, the
// tables with the panel's cells, and the location plan (a block on its layer holding the floor's
// plan).
void checkSlabSheet(const fs::path& sheet, const std::string& planBlock)
{
    const test::EzdxfDump dump = test::readWithEzdxf(sheet.string());
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 3000);
    EXPECT_EQ(dump.first("audit.fixes"), "0") << ::testing::PrintToString(dump.get("audit.fix"));
    std::set<std::string> texts;
    std::vector<std::string> locationBlocks;
    for (const auto& prefix : {std::string("model."), std::string("blockent.")})
        for (const auto& [key, f] : dump.withPrefix(prefix)) {
            if (f[0] == "TEXT" || f[0] == "MTEXT")
                texts.insert(f[5]);
            if (prefix == "model." && f[0] == "INSERT" && f[2] == "PC-方位指示")
                locationBlocks.push_back(f[5]);
        }
    for (const char* text : {"板模板图", "板配筋图", "1-1", "2-2", "轴测图", "水电预埋图", "底板参数表", "底板钢筋表",
                             "YBT1", "3000", "1200", "60+70"})
        EXPECT_TRUE(texts.count(text)) << text;
    ASSERT_FALSE(locationBlocks.empty());
    bool planInside = false;
    for (const std::string& block : locationBlocks)
        for (const auto& [key, f] : dump.withPrefix("blockent." + block + "."))
            planInside = planInside || (f[0] == "INSERT" && f[5] == planBlock);
    EXPECT_TRUE(planInside) << planBlock;
}

// The folder's file names in byte order, one a line.
std::string listing(const fs::path& folder)
{
    std::set<std::string> sorted;
    for (const auto& e : fs::directory_iterator(folder))
        sorted.insert(e.path().filename().string());
    std::string names;
    for (const std::string& name : sorted)
        names += name + "\n";
    return names;
}

// The plan page as a new dialog shows it, with only the six plan kinds ticked by clicks: the three
// plan files, each numbering its members. ezdxf reads the texts back: no label reads "0", the
// numbering plans carry the beams' installation numbers, and every file names members.
TEST_F(ExportDialogClicks, SixPlanKindsTickedByClicksNumberTheMembers)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    ASSERT_NO_FATAL_FAILURE(openDialogFromTheRibbon(mainX));
    GUI_Export& dialog = *GUI_Main::getSingleton().exportDialog;
    clickIn(dialogX, dialog.kindButtons[7]);
    ASSERT_TRUE(framesUntil([&] { return dialog.selectedKind() == 7; }, 10000));
    for (const char* name : {"mExportPM1", "mExportPM2", "mExportPM3", "mExportPM4", "mExportRbAssembly",
                             "mExportPMAssembly"}) {
        auto* box = static_cast<CEGUI::ToggleButton*>(
            dialog.child(("mExportPMLayer/mExportPmCountArrange/" + std::string(name)).c_str()));
        ASSERT_NE(box, nullptr) << name;
        if (!box->isSelected()) {
            clickIn(dialogX, box);
            ASSERT_TRUE(framesUntil([&] { return box->isSelected(); }, 10000)) << name;
        }
    }
    const fs::path plans = start.path() / "六种平面图";
    fs::create_directories(plans);
    files.answers = {std::vector<std::string>{plans.string()}};
    boxes.answers.assign(4, os::MessageBoxAnswer::Yes);
    ASSERT_TRUE(clickAndWaitFor("mExportPMLayer/export", {"全部文件导出成功", "部分文件保存失败"}))
        << consoleText() << askedBoxes();
    EXPECT_EQ(listing(plans), "sample_pm.dxf\nsample_平面布置图.dxf\nsample_钢筋拼装图.dxf\n");
    std::set<std::string> orders, names;
    for (const auto& f : ObjectManager::getSingleton().currentBuilding().floors)
        for (Beam2* beam : f->childrenOfType<Beam2>())
            if (beam->mesh && !beam->isRemoved()) {
                orders.insert(std::to_string(beam->installOrder[0] >> 2));
                names.insert(makeQualifiedName(*beam, false));
            }
    ASSERT_FALSE(orders.empty());
    for (const char* ending : {"_pm.dxf", "_平面布置图.dxf", "_钢筋拼装图.dxf"}) {
        SCOPED_TRACE(ending);
        const fs::path file = plans / ("sample" + std::string(ending));
        if (!fs::exists(file))
            continue;
        std::string read;
        ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                           std::string(KVTA_SOURCE_DIR) + "/tests/data/plans/plan_texts.py",
                                           file.string()},
                                          &read),
                  0)
            << read.substr(0, 2000);
        std::set<std::string> texts;
        std::istringstream lines(read);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("text\t", 0) == 0)
                texts.insert(line.substr(line.rfind('\t') + 1));
        EXPECT_FALSE(texts.count("0")) << "a label reads 0";
        const bool named = std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
            return std::any_of(names.begin(), names.end(),
                               [&](const std::string& n) { return !n.empty() && t.find(n) != std::string::npos; });
        });
        EXPECT_TRUE(named) << "no beam named\n" << read.substr(0, 2000);
        if (std::string(ending) == "_pm.dxf")
            for (const std::string& order : orders)
                EXPECT_TRUE(texts.count(order)) << "installation number " << order;
    }
}

TEST_F(ExportDialogClicks, EveryKindsDrawingsAndBooksByClicks)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    // The first floor's slab panels numbered 1, 3, 4, ...: a gap after 1. The worked panel keeps
    // its own name, which its sheet shows.
    {
        auto& first = static_cast<FloorLayer&>(*ObjectManager::getSingleton().currentBuilding().floors.front());
        std::vector<std::shared_ptr<BaseObject>> panels = exportMembersOf(first, kExportSlabPanels);
        std::erase(panels, std::static_pointer_cast<BaseObject>(slabPanel));
        ASSERT_GE(panels.size(), 2u);
        for (size_t i = 0; i < panels.size(); ++i) {
            panels[i]->name = std::to_string(i == 0 ? 1 : i + 2);
            panels[i]->verbatimName = 1;
        }
    }
    ASSERT_NO_FATAL_FAILURE(openDialogFromTheRibbon(mainX));
    shoot("export_dialog.png");
    GUI_Export& dialog = *GUI_Main::getSingleton().exportDialog;
    ASSERT_FALSE(dialog.floorRows.empty());

    struct Kind {
        int button;  // the kind button and page
        const char* page;
        const char* word;  // the file names' kind word
        int bookKind;      // member kind of the workbooks, -1 without books
    };
    const Kind kinds[] = {{0, "plate_frame", "板", 0},
                          {1, "BeamFrame", "梁", 1},
                          {2, "ColumnFrame", "柱", 2},
                          {3, "WallFrame", "墙", 3},
                          {5, "Stair", "楼梯", 4}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.word);
        ASSERT_NO_FATAL_FAILURE(chooseKindAndFirstFloor(kind.button));
        shoot(std::string("export_dialog_") + kind.page + ".png");

        // The drawings.
        const fs::path drawings = start.path() / (std::string("出图-") + kind.word);
        fs::create_directories(drawings);
        if (kind.button == 0) {
            // The numbering gap is asked about; No cancels before any file is made.
            files.answers = {std::vector<std::string>{drawings.string()}};
            boxes.answers = {os::MessageBoxAnswer::No};
            const size_t asked = boxes.asked.size();
            ASSERT_TRUE(clickAndWaitFor("plate_frame/export", {"已取消导出", "全部文件导出成功", "部分文件保存失败"}))
                << consoleText() << askedBoxes();
            ASSERT_GT(boxes.asked.size(), asked) << consoleText();
            const std::string question = boxes.asked[asked].text;
            EXPECT_EQ(question.rfind("检测到编号\n不连续：\n", 0), 0u) << question;
            EXPECT_NE(question.find("  1  3  \n"), std::string::npos) << question;
            EXPECT_TRUE(question.ends_with("\n是否要继续导出？")) << question;
            EXPECT_EQ(lastText(), "已取消导出......") << consoleText();
            EXPECT_TRUE(fs::is_empty(drawings)) << listing(drawings);
        }
        files.answers = {std::vector<std::string>{drawings.string()}};
        boxes.answers.assign(4, os::MessageBoxAnswer::Yes);
        // The stair flights as the export prepares them on the application thread.
        std::string stairsBefore;
        const std::string panelBefore = slabtest::panelDigest(*slabPanel);
        if (kind.bookKind == 4) {
            refreshExportMembers(*static_cast<FloorLayer*>(
                                     ObjectManager::getSingleton().currentBuilding().floors.front().get()),
                                 kExportStairs);
            stairsBefore = firstFloorStairState();
            ASSERT_NE(stairsBefore, "");
        }
        ASSERT_TRUE(clickAndWaitFor(std::string(kind.page) + "/export", {"全部文件导出成功", "部分文件保存失败"}))
            << consoleText() << askedBoxes();
        EXPECT_EQ(lastText(), "全部文件导出成功 , 文件位于 \"" + drawings.string() + "\" 中。") << consoleText();
        const fs::path sheet = drawings / ("sample-" + std::string(kind.word) + "_" + firstFloorName() + ".dxf");
        ASSERT_TRUE(fs::exists(sheet)) << listing(drawings);
        const drawingtest::DrawingFacts facts = drawingtest::readDrawing(sheet);
        EXPECT_TRUE(facts.auditClean()) << facts.raw.substr(0, 2000);
        if (kind.bookKind == 0) {
            auto* first = static_cast<FloorLayer*>(ObjectManager::getSingleton().currentBuilding().floors.front().get());
            checkSlabSheet(sheet, floorPlanBlockName(*first));
            EXPECT_EQ(slabtest::panelDigest(*slabPanel), panelBefore);
        }
        if (kind.bookKind == 4) {
            checkStairSheet(sheet);
            EXPECT_EQ(firstFloorStairState(), stairsBefore);
        }
        if (kind.button == 0) {
            // Yes went on: the overview file beside the floor's, with its titles and tables.
            const fs::path overview = drawings / "sample-板_Bom表.dxf";
            ASSERT_TRUE(fs::exists(overview)) << listing(drawings);
            const drawingtest::DrawingFacts sheetFacts = drawingtest::readDrawing(overview);
            EXPECT_TRUE(sheetFacts.auditClean()) << sheetFacts.raw.substr(0, 2000);
            std::vector<std::string> texts;
            for (const auto& m : sheetFacts.all("mtext"))
                if (m.size() >= 5)
                    texts.push_back(m[4]);
            const auto has = [&](const std::string& prefix) {
                return std::any_of(texts.begin(), texts.end(),
                                   [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
            };
            for (const char* title : {"总览", "配料单总览", "叠合板统计一览表", "叠合板附属构件一览表",
                                      "叠合板钢筋下料统计一览表", "(第"})
                EXPECT_TRUE(has(title)) << title << "\n" << sheetFacts.raw.substr(0, 3000);
        }

        // The books of company code 10.
        const fs::path books = start.path() / (std::string("表格-") + kind.word);
        fs::create_directories(books);
        files.answers = {std::vector<std::string>{books.string()}};
        ASSERT_TRUE(clickAndWaitFor(std::string(kind.page) + "/export2", {"Excel已导出"})) << consoleText();
        const ExcelExportNames names = excelExportNames(books.string(), "sample", kind.bookKind, 10, false);
        const std::vector<std::string> written = filesWrittenByRun(names, kind.bookKind, 10);
        for (const std::string& book : written)
            ASSERT_TRUE(fs::exists(book)) << book << "\n" << listing(books);
        const std::vector<std::string> verdicts = testsupport::validateWorkbooks(written);
        ASSERT_EQ(verdicts.size(), written.size());
        for (size_t i = 0; i < written.size(); ++i)
            EXPECT_EQ(verdicts[i], "ok") << written[i];
        const std::vector<std::string> statistics = testsupport::dumpWorkbook(names.statistics);
        std::vector<std::string> sheets;
        if (kind.bookKind == 0)
            sheets = {"叠合板", "叠合板附属构件", "叠合板桁架筋统计表", "钢筋下料统计表", "构件配料单", "总面积统计"};
        else if (kind.bookKind == 3)
            sheets = {"统计一览", "钢筋下料统计表", "预埋件明细表", "总面积统计"};
        for (const std::string& name : sheets)
            EXPECT_TRUE(testsupport::hasDumpLine(statistics, "sheet " + name)) << testsupport::joinedLines(statistics);
        // The cutting lists show each bar's shape as a picture drawn through the program's view.
        if (!sheets.empty()) {
            const bool pictures = std::any_of(statistics.begin(), statistics.end(),
                                              [](const std::string& line) { return line.rfind("image ", 0) == 0; });
            EXPECT_TRUE(pictures) << testsupport::joinedLines(statistics);
        }
        if (kind.bookKind == 3) {
            const std::vector<std::string> detail = testsupport::dumpWorkbook(names.rebarDetail);
            EXPECT_NE(testsupport::joinedLines(detail).find("YWQ1"), std::string::npos)
                << testsupport::joinedLines(detail);
        }
    }

    // The plan page with the second numbering plan and the bar assembly plan ticked, the
    // members with their bars: the two plan files, nothing else.
    clickIn(dialogX, dialog.kindButtons[7]);
    ASSERT_TRUE(framesUntil([&] { return dialog.selectedKind() == 7; }, 10000));
    const auto tick = [&](const std::string& path, bool wanted) {
        auto* box = static_cast<CEGUI::ToggleButton*>(dialog.child(("mExportPMLayer/" + path).c_str()));
        ASSERT_NE(box, nullptr) << path;
        if (box->isSelected() != wanted) {
            clickIn(dialogX, box);
            ASSERT_TRUE(framesUntil([&] { return box->isSelected() == wanted; }, 10000)) << path;
        }
    };
    for (const char* name : {"mExportPM1", "mExportPM2", "mExportPM3", "mExportPM4", "mExportRbAssembly",
                             "mExportPMAssembly"}) {
        const std::string n(name);
        tick("mExportPmCountArrange/" + n, n == "mExportPM2" || n == "mExportRbAssembly");
    }
    for (const char* name : {"mPMIncludeRebar", "mExportPlateInfo", "mExportBeamInfo", "mExportColumnInfo"})
        tick(std::string("mPMArrange/") + name, true);
    shoot("export_dialog_plans.png");
    const fs::path plans = start.path() / "平面图";
    fs::create_directories(plans);
    files.answers = {std::vector<std::string>{plans.string()}};
    boxes.answers.assign(4, os::MessageBoxAnswer::Yes);
    ASSERT_TRUE(clickAndWaitFor("mExportPMLayer/export", {"全部文件导出成功", "部分文件保存失败"}))
        << consoleText() << askedBoxes();
    EXPECT_EQ(lastText(), "全部文件导出成功 , 文件位于 \"" + plans.string() + "\" 中。") << consoleText();
    EXPECT_EQ(listing(plans), "sample_pm.dxf\nsample_钢筋拼装图.dxf\n");
    if (fs::exists(plans / "sample_pm.dxf")) {
        const drawingtest::DrawingFacts facts = drawingtest::readDrawing(plans / "sample_pm.dxf");
        EXPECT_TRUE(facts.auditClean()) << facts.raw.substr(0, 2000);
    }
    // The assembly plan carries the members' bar groups, each an insert of its own block on the
    // group's layer; LibreCAD prints it (the picture is kept beside the screenshots).
    const fs::path assembly = plans / "sample_钢筋拼装图.dxf";
    if (fs::exists(assembly)) {
        const plantest::PlanFacts facts = plantest::readPlan(assembly);
        EXPECT_TRUE(facts.auditClean) << facts.raw.substr(0, 2000);
        std::map<std::string, int> barInserts;
        for (const auto& e : facts.entities)
            if (e.size() >= 2 && e[0] == "INSERT" &&
                std::set<std::string>{"PC-X底筋", "PC-Y底筋", "PC-桁架筋", "PC-下部钢筋", "PC-箍筋", "PC-纵筋"}.count(e[1]))
                ++barInserts[e[1]];
        EXPECT_FALSE(barInserts.empty()) << facts.raw.substr(0, 2000);
        if (fs::exists("/usr/bin/librecad") && fs::exists("/usr/bin/pdftoppm")) {
            const fs::path copy = start.path() / "assembly.dxf";
            fs::copy_file(assembly, copy, fs::copy_options::overwrite_existing);
            std::string log;
            EXPECT_EQ(testsupport::runProgram({"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "librecad", "dxf2pdf", "-a",
                                               "-o", (start.path() / "assembly.pdf").string(), copy.string()},
                                              &log),
                      0)
                << log;
            EXPECT_EQ(testsupport::runProgram({"/usr/bin/pdftoppm", "-r", "50", "-singlefile", "-png",
                                               (start.path() / "assembly.pdf").string(),
                                               (previous / "export_dialog_assembly").string()},
                                              &log),
                      0)
                << log;
        }
    }
    shoot("export_dialog_done.png");
}

}  // namespace
}  // namespace zel
