// The IFC export in the running program under a virtual X server: a two-floor project with bars
// is saved and opened again, then exported as the export dialog's button does it (an empty path
// on the application thread): the save dialog answers, the console shows the start and the
// success with the viewer hint, the busy state holds while the tasks run, and the viewer (a stub
// script recording its arguments and working folder) is handed "tmpifc.ifc" in its folder. A
// second export to the same file asks whether to overwrite it. Label app_gui.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../app/AppProcess.h"
#include "../exchange/IfcFixture.h"
#include "TestSupport.h"
#include "WindowSearch.h"
#include "app/AppShell.h"
#include "app/AppWindow.h"
#include "app/GraphicsSystem.h"
#include "exchange/IFC_IO.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/ProjectEnvelope.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"
#include "runtime/ThreadPool.h"
#include "ui/GUI_Console.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class IfcExportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
        setStartupFolderForTesting(start.str());
        // Project keys come from the start folder: those an earlier test read are dropped.
        resetEnvelopeKeysForTesting();
        setCurrentUserName("tester");
        userSettings.clear();
        // The project: two floors with a beam, a column and a slab panel with bars each, written
        // by a child process (before this one has its graphics system) and opened by the test
        // as a user opens it.
        const pid_t child = fork();
        if (child == 0) {
            GraphicsSystem graphics;
            graphics.createProjectServices();
            ifctest::TwoFloorBuilding two(ObjectManager::getSingleton().currentBuilding());
            _exit(graphics.writeProject(project.string(), true, 0) ? 0 : 1);
        }
        apptest::Child writer;
        writer.pid = child;
        writtenProject = apptest::waitChild(writer, 60000) == 0;
        // The application thread's worker pool, as the program makes it.
        pool = std::make_unique<ThreadPool>(0);
        window = std::make_unique<AppWindow>();
        shell = std::make_unique<AppShell>(*window, &console);
        system = std::make_unique<GraphicsSystem>();
        system->setShell(shell.get());
        ASSERT_TRUE(system->initialise()) << shell->failure();
        os::setFileDialogBackend(&dialogs);
        os::setMessageBoxBackend(&boxes);
    }
    void TearDown() override
    {
        os::setFileDialogBackend(nullptr);
        os::setMessageBoxBackend(nullptr);
        resetEnvelopeKeysForTesting();
        setGlobalSettingValue("IfcViewerProgram", "");
        setGlobalSettingValue("IfcViewerFolder", "");
        if (!system)
            return;
        // The opened project's members and floor labels live in the engine's scene, which goes
        // before the object manager: the model lets them go first.
        if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
            objects->clear();
            objects->floorLabels.reset();
        }
        system->deinitialise();
        system->setShell(nullptr);
        system.reset();
        shell.reset();
        window.reset();
        pool.reset();
        userSettings.clear();
    }

    // Runs the application thread's frames until the export has finished (its result is no
    // longer the marker 1).
    bool runUntilFinished(IFC_IO& io)
    {
        return apptest::waitUntil(
            [&] {
                system->processIncoming();
                system->update(0.016f);
                system->lock().lock();
                system->flushOutgoing();
                system->lock().unlock();
                if (system->busy.load())
                    sawBusy = true;
                return io.lastResult != 1;
            },
            120000, 10);
    }

    std::vector<std::string> consoleTexts() const
    {
        std::vector<std::string> out;
        for (const ConsoleEntry& e : console.entries())
            out.push_back(e.text);
        return out;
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
    bool sawBusy = false;
};

TEST_F(IfcExportWindowTest, ExportHandsTheCopyToTheViewerAndAsksBeforeOverwriting)
{
    ASSERT_TRUE(writtenProject);
    ASSERT_TRUE(system->loadProject(project.string(), kProjectOpen));
    BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
    std::vector<int32_t> ids;
    for (const auto& floor : building.floors)
        if (auto* layer = dynamic_cast<FloorLayer*>(floor.get()))
            ids.push_back(layer->floorId);
    ASSERT_EQ(ids.size(), 2u);

    // The viewer: a stub in the folder "viewer" below the start folder, recording its arguments
    // and the folder it runs in.
    const fs::path viewer = start.path() / "viewer";
    fs::create_directories(viewer);
    const fs::path record = start.path() / "viewer-record.txt";
    const fs::path stub = viewer / "stub viewer.sh";
    {
        std::ofstream script(stub);
        script << "#!/bin/sh\n"
               << "{ printf 'argc=%s\\n' \"$#\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; "
               << "printf 'cwd=%s\\n' \"$(pwd -P)\"; } > '" << record.string() << ".part'\n"
               << "mv '" << record.string() << ".part' '" << record.string() << "'\n";
    }
    fs::permissions(stub, fs::perms::owner_all);
    setGlobalSettingValue("IfcViewerProgram", stub.string());
    setGlobalSettingValue("IfcViewerFolder", "viewer");

    const fs::path target = start.path() / "出图" / "building.ifc";
    fs::create_directories(target.parent_path());
    dialogs.answers = {std::vector<std::string>{(start.path() / "出图" / "building").string()},
                       std::vector<std::string>{target.string()}};
    boxes.answers = {os::MessageBoxAnswer::Ok};

    auto io = std::make_shared<IFC_IO>();
    io->lastResult = 1;
    io->exportBuilding(u"", building, ids);
    // The tasks run on the pool: the program is busy until the finish.
    sawBusy = system->busy.load();
    ASSERT_TRUE(runUntilFinished(*io));
    EXPECT_EQ(io->lastResult, 0);
    EXPECT_TRUE(sawBusy) << "the tasks ran outside the busy state";
    EXPECT_FALSE(system->busy.load());
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].kind, os::FileDialogRequest::Kind::Save);
    EXPECT_TRUE(boxes.asked.empty());
    ASSERT_TRUE(fs::exists(target));

    const std::vector<std::string> texts = consoleTexts();
    const auto shown = [&](const std::string& text) {
        for (const std::string& t : texts)
            if (t.rfind(text, 0) == 0)
                return t;
        return std::string();
    };
    EXPECT_FALSE(shown("正在导出IFC信息模型.....").empty());
    EXPECT_EQ(shown("导出成功，请在ifc查看器中查看结果，导出文件文件保存在 "),
              "导出成功，请在ifc查看器中查看结果，导出文件文件保存在 " + target.generic_string());

    // The copy, and the stub's record once it has run.
    const std::string written = ifctest::readAll(target.string());
    EXPECT_EQ(ifctest::readAll((viewer / "tmpifc.ifc").string()), written);
    const std::vector<std::string> lines = ifctest::dataLines(written);
    size_t storeys = 0, elements = 0;
    for (const std::string& line : lines) {
        storeys += line.find("IFCBUILDINGSTOREY(") != std::string::npos;
        elements += line.find("IFCBEAM(") != std::string::npos || line.find("IFCCOLUMN(") != std::string::npos;
    }
    EXPECT_EQ(storeys, 2u);
    EXPECT_EQ(elements, 4u);
    ASSERT_TRUE(apptest::waitUntil([&] { return fs::exists(record); }, 20000));
    EXPECT_EQ(testsupport::readFileBytes(record),
              "argc=1\narg=tmpifc.ifc\ncwd=" + fs::canonical(viewer).string() + "\n");

    // The same file again: the overwrite question, answered OK.
    fs::remove(record);
    io->lastResult = 1;
    io->exportBuilding(u"", building, ids);
    ASSERT_TRUE(runUntilFinished(*io));
    EXPECT_EQ(io->lastResult, 0);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "文件已经存在，是否要覆盖？");
    EXPECT_EQ(boxes.asked[0].caption, "警告");
    ASSERT_TRUE(apptest::waitUntil([&] { return fs::exists(record); }, 20000));
}

}  // namespace
}  // namespace zel
