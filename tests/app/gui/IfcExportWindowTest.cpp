// The IFC export in the running program under a virtual X server: a two-floor project with bars
// is saved and opened again; the pointer opens the export dialog from the ribbon's file page,
// chooses its IFC page with both floors and the members' bodies and bars ticked and clicks its
// export button: the save dialog
// (scripted) answers, the console shows the start and the success with the viewer hint, the busy
// state holds while the tasks run, and the viewer (a stub script recording its arguments and
// working folder) is handed "tmpifc.ifc" in its folder. web-ifc reads the written file: its
// storeys and members. A second export to the same file asks whether to overwrite it. Label
// app_gui.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "../AppProcess.h"
#include "../../exchange/IfcFixture.h"
#include "ExportDialogWalk.h"
#include "InProcessWindow.h"
#include "ScreenPicture.h"
#include "TestSupport.h"
#include "WindowSearch.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_Export.h"
#include "foundation/CurrentUser.h"
#include "foundation/ProjectEnvelope.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class IfcExportWindowTest : public apptest::ExportDialogWalk<apptest::InProcessWindowTest> {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        // The project: two floors with a beam, a column and a slab panel with bars each, written
        // by a child process (before this one has its graphics system) and opened by the test
        // as a user opens it. The child sets up the start folder of its own and leaves it empty.
        const pid_t child = fork();
        if (child == 0) {
            fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
            setStartupFolderForTesting(start.str());
            resetEnvelopeKeysForTesting();
            setCurrentUserName("tester");
            bool written = false;
            {
                GraphicsSystem graphics;
                graphics.createProjectServices();
                ifctest::TwoFloorBuilding two(ObjectManager::getSingleton().currentBuilding());
                written = graphics.writeProject(project.string(), true, 0);
            }
            fs::remove(start.path() / "resource");
            _exit(written ? 0 : 1);
        }
        apptest::Child writer;
        writer.pid = child;
        writtenProject = apptest::waitChild(writer, 60000) == 0;
        apptest::InProcessWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        frames(5);
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
    }
    void TearDown() override
    {
        setGlobalSettingValue("IfcViewerProgram", "");
        setGlobalSettingValue("IfcViewerFolder", "");
        apptest::InProcessWindowTest::TearDown();
    }

    // The IFC page's export button clicked; frames until the console tells the end and the
    // program is no longer busy, noting whether it was busy in between (from the frame that
    // takes the release on).
    bool exportAndWait()
    {
        GUI_Export& dialog = *GUI_Main::getSingleton().exportDialog;
        const size_t from = console.entries().size();
        sawBusy = false;
        const std::map<std::string, int> g = geometryOf(dialogX);
        const CEGUI::Rectf r = dialog.child("IFCFrame/export")->getUnclippedOuterRect().get();
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(r.left() + r.getWidth() / 2)),
                          std::to_string(g.at("Y") + int(r.top() + r.getHeight() / 2))});
        frames(2);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
        apptest::xdotool({"mouseup", "1"});
        return framesUntil(
            [&] {
                if (system->busy.load())
                    sawBusy = true;
                const auto& entries = console.entries();
                for (size_t i = from; i < entries.size(); ++i)
                    for (const char* end : {"导出成功", "导出失败", "无法读写", "所选楼层没有可导出的构件"})
                        if (entries[i].text.rfind(end, 0) == 0)
                            return !system->busy.load();
                return false;
            },
            120000);
    }

    std::vector<std::string> consoleTexts() const
    {
        std::vector<std::string> out;
        for (const ConsoleEntry& e : console.entries())
            out.push_back(e.text);
        return out;
    }

    const fs::path project = start.path() / "two floors.kvtx";
    bool writtenProject = false;
    std::string mainX;
    bool sawBusy = false;
};

TEST_F(IfcExportWindowTest, ExportHandsTheCopyToTheViewerAndAsksBeforeOverwriting)
{
    ASSERT_TRUE(writtenProject);
    // Opened as the user opens a project (the open dialog's own window tests drive that).
    ASSERT_TRUE(system->loadProject(project.string(), kProjectOpen)) << consoleText();
    frames(10);
    ASSERT_EQ(ObjectManager::getSingleton().currentBuilding().floors.size(), 2u);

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

    // The export dialog from the ribbon, its IFC page with both floors.
    ASSERT_NO_FATAL_FAILURE(openDialogFromTheRibbon(mainX));
    GUI_Export& dialog = *GUI_Main::getSingleton().exportDialog;
    ASSERT_NO_FATAL_FAILURE(chooseKindAndFloors(4, [](size_t) { return true; }));
    ASSERT_EQ(dialog.selectedFloors().size(), 2u);
    // Precast and cast-in-place members in place of the recognised outlines the page starts
    // with: the bodies and bars of beams, columns and slabs.
    const auto ticked = [&](const std::string& name) {
        return static_cast<CEGUI::ToggleButton*>(dialog.child(("IFCFrame/" + name).c_str()))->isSelected();
    };
    for (const char* option : {"Checkbox2", "Checkbox3", "Checkbox4", "Checkbox5", "Checkbox6", "Checkbox7",
                               "Checkbox8", "Checkbox9"}) {
        if (!ticked(option))
            clickIn(dialogX, dialog.child((std::string("IFCFrame/") + option).c_str()));
        ASSERT_TRUE(framesUntil([&] { return ticked(option); }, 10000)) << option;
    }
    ASSERT_FALSE(ticked("Checkbox1"));
    apptest::shoot("ifc_export_dialog.png");

    const fs::path target = start.path() / "出图" / "building.ifc";
    fs::create_directories(target.parent_path());
    files.answers = {std::vector<std::string>{(start.path() / "出图" / "building").string()}};
    boxes.answers = {os::MessageBoxAnswer::Ok};
    ASSERT_TRUE(exportAndWait()) << consoleText();
    EXPECT_TRUE(sawBusy) << "the tasks ran outside the busy state";
    EXPECT_FALSE(system->busy.load());
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].kind, os::FileDialogRequest::Kind::Save);
    EXPECT_TRUE(boxes.asked.empty());
    ASSERT_TRUE(fs::exists(target)) << consoleText();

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

    // web-ifc, a reader of its own, finds the two storeys, each holding its members, and a beam,
    // a column and a slab panel with its region on each.
    std::string read;
    ASSERT_EQ(testsupport::runProgram(
                  {"/usr/bin/node", std::string(KVTA_SOURCE_DIR) + "/tests/scripts/ifc/check_ifc.js", target.string()},
                  &read),
              0)
        << read;
    for (const char* count : {"\"IfcBuildingStorey\":2", "\"IfcBeam\":2", "\"IfcColumn\":2", "\"IfcSlab\":4",
                              "\"IfcRelContainedInSpatialStructure\":2"})
        EXPECT_NE(read.find(count), std::string::npos) << count << "\n" << read.substr(0, 2000);

    // The same file again: the overwrite question, answered OK.
    fs::remove(record);
    files.answers = {std::vector<std::string>{target.string()}};
    ASSERT_TRUE(exportAndWait()) << consoleText();
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "文件已经存在，是否要覆盖？");
    EXPECT_EQ(boxes.asked[0].caption, "警告");
    ASSERT_TRUE(apptest::waitUntil([&] { return fs::exists(record); }, 20000));
}

}  // namespace
}  // namespace zel
