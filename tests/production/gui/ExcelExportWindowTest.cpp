// The Excel export in the running program under a virtual X server: a saved two-floor project
// (beams and columns with bars) is opened as a user opens it, slab panels, a prefabricated wall
// and a stair are laid into it, and the entry the export dialog's Excel button queues runs as a
// deferred call on the application thread. The folder picker and the overwrite question are
// scripted. With company code 10 every run writes the statistics, component-list and
// rebar-detail books and the member data workbook, for slab panels, beams, columns, walls and
// stairs, as .xlsx (openpyxl and the shared soundness check) and as .xls (xlrd); the bar shape
// pictures drawn through the main window's view decode with Pillow and show ink; the console
// shows "Excel已导出，位于…目录下" after each run that wrote its books, and a cancelled overwrite
// question leaves the books as they were and prints nothing. Label gui.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "../../app/AppProcess.h"
#include "../../app/gui/WindowSearch.h"
#include "../../exchange/IfcFixture.h"
#include "../../drawing/stair/StairSheetFixtures.h"
#include "../../drawing/wall/WallTestWalls.h"
#include "../../slab/pipeline/PipelineFixtures.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "app/AppShell.h"
#include "app/AppWindow.h"
#include "app/GraphicsSystem.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/ProjectEnvelope.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"
#include "production/WorkbookExport.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "ui/GUI_Console.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class ExcelExportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
        setStartupFolderForTesting(start.str());
        resetEnvelopeKeysForTesting();
        setCurrentUserName("tester");
        userSettings.clear();
        const pid_t child = fork();
        if (child == 0) {
            GraphicsSystem graphics;
            graphics.createProjectServices();
            BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
            ifctest::TwoFloorBuilding two(building);
            for (const auto& f : building.floors) {
                for (Column2* column : f->childrenOfType<Column2>()) {
                    column->name = "KZ1";
                    column->setDetailFlag(1);  // prefabricated
                }
                // The beam books list the prefabricated beams.
                for (Beam2* beam : f->childrenOfType<Beam2>())
                    beam->setDetailFlag(1);
                for (Plate* region : f->childrenOfType<Plate>())
                    region->splitIntoPanels = 1;
            }
            _exit(graphics.writeProject(project.string(), true, 0) ? 0 : 1);
        }
        apptest::Child writer;
        writer.pid = child;
        writtenProject = apptest::waitChild(writer, 60000) == 0;
        pool = std::make_unique<ThreadPool>(0);
        window = std::make_unique<AppWindow>();
        shell = std::make_unique<AppShell>(*window, &console);
        system = std::make_unique<GraphicsSystem>();
        system->setShell(shell.get());
        ASSERT_TRUE(system->initialise()) << shell->failure();
        os::setFileDialogBackend(&dialogs);
        os::setMessageBoxBackend(&boxes);
        setAccountCompanyNumber(10);
    }
    void TearDown() override
    {
        setAccountCompanyNumber(0);
        os::setFileDialogBackend(nullptr);
        os::setMessageBoxBackend(nullptr);
        resetEnvelopeKeysForTesting();
        if (!system)
            return;
        if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
            objects->clear();
            objects->floorLabels.reset();
        }
        regions.clear();  // before the scene they were shown in
        members.clear();
        system->deinitialise();
        system->setShell(nullptr);
        system.reset();
        shell.reset();
        window.reset();
        pool.reset();
        userSettings.clear();
    }

    // Queues the export as the dialog's button does and runs frames until the call has run.
    void exportOnApplicationThread(std::shared_ptr<ExportDxfParm> parm)
    {
        bool ran = false;
        system->queueDeferred(GraphicsSystem::kDeferredA, [parm, &ran] {
            exportExcelWorkbooks(parm);
            ran = true;
        });
        ASSERT_TRUE(apptest::waitUntil(
            [&] {
                system->processIncoming();
                system->update(0.016f);
                system->lock().lock();
                system->flushOutgoing();
                system->lock().unlock();
                return ran;
            },
            120000, 10));
    }

    std::shared_ptr<ExportDxfParm> request(int kind, bool xls)
    {
        auto parm = std::make_shared<ExportDxfParm>();
        parm->memberKind = uint32_t(kind);
        parm->useXls = xls;
        parm->classifyByFloor = 1;
        parm->mergeByIdentity = true;
        for (const auto& f : ObjectManager::getSingleton().currentBuilding().floors)
            if (auto* layer = dynamic_cast<FloorLayer*>(f.get()))
                parm->floors.push_back(layer);
        return parm;
    }

    int successLines(const std::string& text) const
    {
        int n = 0;
        for (const ConsoleEntry& e : console.entries())
            n += e.text == text;
        return n;
    }

    testsupport::TempDir start;
    const fs::path project = start.path() / "two floors.kvtx";
    bool writtenProject = false;
    std::unique_ptr<ThreadPool> pool;
    GUI_Console console;
    std::unique_ptr<AppWindow> window;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<GraphicsSystem> system;
    os::ScriptedFileDialogs dialogs;
    os::ScriptedMessageBoxes boxes;
    std::vector<std::shared_ptr<Plate>> regions;
    std::vector<std::shared_ptr<BaseObject>> members;
};

TEST_F(ExcelExportWindowTest, BooksOfEveryKindOpenInTheIndependentReaders)
{
    ASSERT_TRUE(writtenProject);
    ASSERT_TRUE(system->loadProject(project.string(), kProjectOpen));
    system->projectPath = project.string();  // as the open action keeps it
    // Slab regions are not kept by a project without recognition results; the panels are laid
    // into the opened model as the slab commands lay them.
    for (const auto& f : ObjectManager::getSingleton().currentBuilding().floors)
        if (auto* layer = dynamic_cast<FloorLayer*>(f.get())) {
            auto panel = pipeline::rectangle(3.0f, 1.2f);
            panel->thickness = 0.06f;
            panel->name = "DB1";
            panel->verbatimName = 1;
            pipeline::xBar(pipeline::group(*panel, panel->rxBars), 0.2f, 0.02f, 2.98f, 0.004f);
            auto region = pipeline::inRegion(panel);
            region->splitIntoPanels = 1;
            layer->addChild(region);
            regions.push_back(region);
        }
    // A prefabricated wall and a stair on the first floor.
    {
        auto* first = dynamic_cast<FloorLayer*>(ObjectManager::getSingleton().currentBuilding().floors.front().get());
        ASSERT_NE(first, nullptr);
        auto wall = walltest::windowWall(true);
        wall->name = "YWQ1";
        wall->verbatimName = 1;
        first->addChild(wall);
        members.push_back(wall);
        auto stair = stairsheet::makeFlightFixture(stairsheet::FixtureFlight::Notched).stair;
        first->addChild(stair);
        members.push_back(stair);
    }
    const fs::path folder = start.path() / "表格";
    fs::create_directories(folder);
    const std::string success = "Excel已导出，位于" + folder.generic_string() + "/目录下";

    int runs = 0;
    int inkedPictures[5] = {};
    for (const bool xls : {false, true}) {
        for (const int kind : {0, 1, 2, 3, 4}) {
            SCOPED_TRACE(std::to_string(kind) + (xls ? " xls" : " xlsx"));
            dialogs.answers = {std::vector<std::string>{folder.string()}};
            exportOnApplicationThread(request(kind, xls));
            ++runs;
            ASSERT_EQ(dialogs.asked.size(), size_t(runs));
            EXPECT_EQ(dialogs.asked.back().kind, os::FileDialogRequest::Kind::Folder);
            EXPECT_EQ(dialogs.asked.back().title, "选择文件保存位置");
            EXPECT_TRUE(boxes.asked.empty());
            EXPECT_EQ(successLines(success), runs);
            const ExcelExportNames names = excelExportNames(folder.string(), "two floors", kind, 10, xls);
            const std::vector<std::string> written = filesWrittenByRun(names, kind, 10);
            for (const std::string& book : written) {
                std::string listing;
                for (const auto& e : fs::directory_iterator(folder))
                    listing += e.path().filename().string() + "\n";
                ASSERT_TRUE(fs::exists(book)) << book << "\n" << listing;
            }
            // The run's books read by one reader run each: openpyxl's checks and dump, or xlrd's.
            if (!xls) {
                const std::vector<std::string> verdicts = testsupport::validateWorkbooks(written);
                const std::vector<std::vector<std::string>> dumps = testsupport::dumpWorkbooks(written);
                ASSERT_EQ(verdicts.size(), written.size());
                ASSERT_EQ(dumps.size(), written.size());
                for (size_t i = 0; i < written.size(); ++i) {
                    SCOPED_TRACE(written[i]);
                    EXPECT_EQ(verdicts[i], "ok");
                    EXPECT_FALSE(dumps[i].empty());
                }
            } else {
                const std::vector<testsupport::ReaderOutput> dumps =
                    testsupport::runReaderOnEach((testsupport::dataDir() / "xl" / "dump_xls.py").string(), written);
                ASSERT_EQ(dumps.size(), written.size());
                for (size_t i = 0; i < written.size(); ++i)
                    EXPECT_EQ(dumps[i].status, 0) << written[i] << "\n" << dumps[i].out;
            }
            // The data book names the panels, beams or columns of both floors, and its bar rows
            // show the shapes drawn through the main window's view: PNGs that Pillow decodes,
            // each with ink on it.
            if (!xls) {
                std::string pictures;
                EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                                   (testsupport::dataDir() / "xl" / "picture_ink.py").string(),
                                                   names.dataBook},
                                                  &pictures),
                          0)
                    << pictures;
                std::istringstream pictureLines(pictures);
                std::string sheet, format;
                int column = 0, row = 0, width = 0, height = 0, dark = 0;
                while (pictureLines >> sheet >> column >> row >> format >> width >> height >> dark) {
                    ++inkedPictures[kind];
                    EXPECT_EQ(format, "PNG") << pictures;
                    EXPECT_GT(dark, 0) << pictures;
                }
                const auto lines = testsupport::dumpWorkbook(names.dataBook);
                EXPECT_TRUE(testsupport::hasDumpLine(lines, "sheet BOM表"));
                const char* kindText[] = {"cell N2 s:叠合板", "cell N2 s:梁", "cell N2 s:柱", "cell N2 s:墙",
                                          "cell N2 s:楼梯"};
                EXPECT_TRUE(testsupport::hasDumpLine(lines, kindText[kind])) << testsupport::joinedLines(lines);
            }
        }
    }

    // The columns' bar table shows its bars' shapes (the fixture's beams have no bar table).
    EXPECT_GT(inkedPictures[2], 0);

    // Again for beams: the books exist, the question is answered Cancel; nothing is written or
    // printed.
    const ExcelExportNames beams = excelExportNames(folder.string(), "two floors", 1, 10, false);
    testsupport::writeFileBytes(beams.componentList, "held by another program");
    boxes.answers = {os::MessageBoxAnswer::Cancel};
    dialogs.answers = {std::vector<std::string>{folder.string()}};
    const std::string before = testsupport::readFileBytes(beams.statistics);
    exportOnApplicationThread(request(1, false));
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "该文件已经存在，确定要覆盖？");
    EXPECT_EQ(boxes.asked[0].caption, "警告");
    EXPECT_EQ(testsupport::readFileBytes(beams.statistics), before);
    EXPECT_EQ(testsupport::readFileBytes(beams.componentList), "held by another program");
    EXPECT_EQ(successLines(success), runs);

    // A cancelled folder picker ends the export silently.
    dialogs.answers = {std::nullopt};
    exportOnApplicationThread(request(0, false));
    EXPECT_EQ(successLines(success), runs);
    EXPECT_EQ(boxes.asked.size(), 1u);
}

}  // namespace
}  // namespace zel
