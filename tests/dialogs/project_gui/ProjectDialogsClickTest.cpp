// The general options, the assembly animation player and the export dialog used as a user uses
// them, under a virtual X server, on the sample project. From the ribbon: the system settings
// take "Always" and 10 minutes by clicks and typing and write the "AlwaysAutoSave" line; the
// animation player is cut down to the columns with short steps, its progress bar is dragged with
// the pointer to the middle (the animation stops there, paused), and it is exported at 860 x 480
// and 10 frames a second into an MP4 that ffprobe reads; the export dialog's options are changed
// by clicks and the project saved by the ribbon's save button. The program is then started over
// (settings read back from the file, engine and main window rebuilt, project opened): every export
// option and the auto-save policy are as they were left. Screenshots project_dialogs_*.png lie in
// the working folder. Label gui.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../app/gui/InProcessWindow.h"
#include "FreshProcess.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "app/SampleProject.h"
#include "app/WindowProjectFrontEnd.h"
#include "building/AnimationManager.h"
#include "building/AssemblingAnimation.h"
#include "dialogs/ExportOptionStore.h"
#include "dialogs/GUI_AnimationController.h"
#include "dialogs/GUI_AutoSaveSet.h"
#include "dialogs/GUI_Export.h"
#include "foundation/ProjectEnvelope.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "geometry/MultiLine.h"
#include "model/Wall.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/GUI_ProjectFile.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"
#include "ui/ViewWindow.h"

// Last: it brings the X11 headers and their macros.
#include <SDL2/SDL_syswm.h>

namespace zel {
namespace {

namespace fs = std::filesystem;

// ffprobe's entries of the first video stream (frames counted).
std::map<std::string, std::string> probe(const fs::path& video)
{
    std::string text;
    testsupport::runProgram({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                             "-show_entries", "stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames,duration",
                             "-of", "default=noprint_wrappers=1", video.string()},
                            &text);
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

class ProjectDialogClicks : public apptest::InProcessWindowTest {
protected:
    void SetUp() override
    {
        previous = fs::current_path();
        fs::current_path(start.path());
        apptest::InProcessWindowTest::SetUp();
        if (system)
            system->setProjectFrontEnd(std::make_unique<WindowProjectFrontEnd>(*window));
    }
    void TearDown() override
    {
        apptest::InProcessWindowTest::TearDown();
        if (!previous.empty())
            fs::current_path(previous);
    }

    void press(const std::string& xId, const CEGUI::Window* target, float across = 0.5f)
    {
        ASSERT_NE(target, nullptr);
        const std::map<std::string, int> g = geometryOf(xId);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(r.left() + r.getWidth() * across)),
                          std::to_string(g.at("Y") + int(r.top() + r.getHeight() / 2))});
        frames(2);
        apptest::xdotool({"mousedown", "1"});
        frames(2);
    }
    void click(const std::string& xId, const CEGUI::Window* target)
    {
        ASSERT_NO_FATAL_FAILURE(press(xId, target));
        apptest::xdotool({"mouseup", "1"});
        frames(5);
    }
    // The box clicked, emptied, the text typed and Return pressed.
    void type(const std::string& xId, CEGUI::Window* box, const std::string& text)
    {
        ASSERT_NO_FATAL_FAILURE(click(xId, box));
        apptest::xdotool({"key", "--clearmodifiers", "End"});
        for (size_t i = box->getText().size(); i > 0; --i)
            apptest::xdotool({"key", "BackSpace"});
        frames(2);
        apptest::xdotool({"type", "--delay", "40", text});
        frames(3);
        apptest::xdotool({"key", "Return"});
        frames(5);
    }
    void shoot(const std::string& name)
    {
        frames(5);
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (previous / name).string()});
    }

    void openProject(bool make)
    {
        frames(5);
        if (make) {
            std::string problem;
            ASSERT_TRUE(makeSampleProject(*system,
                                          (fs::path(KVTA_SOURCE_DIR) / "resource/sample/KVTASample.gfc").string(),
                                          project.string(), problem))
                << problem;
            system->startNewProject();
        }
        ASSERT_TRUE(system->loadProject(project.string(), kProjectOpen)) << consoleText();
        system->projectPath = project.string();
        frames(30);
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
    }

    // A ribbon button by its page's tab (pressed as the overflow row presses it when it lies
    // beyond the window's right edge).
    void ribbon(const char* page, const char* item)
    {
        ToolBarManager* bars = ToolBarManager::instance();
        ASSERT_NE(bars, nullptr);
        CEGUI::Window* shown = bars->findWindow(page);
        ASSERT_NE(shown, nullptr) << page;
        if (!shown->isEffectiveVisible())
            for (const auto& [tab, p] : bars->tabButtons())
                if (p == shown)
                    click(mainX, tab);
        ASSERT_TRUE(framesUntil([&] { return shown->isEffectiveVisible(); }, 10000)) << page;
        CEGUI::Window* button = GUI_Main::getSingleton().mainMenu->control(item);
        ASSERT_NE(button, nullptr) << item;
        const std::map<std::string, int> g = geometryOf(mainX);
        if (button->isEffectiveVisible() && button->getUnclippedOuterRect().get().right() < float(g.at("WIDTH"))) {
            click(mainX, button);
        } else {
            CEGUI::WindowEventArgs args(button);
            button->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
            frames(5);
        }
    }
    // The dialog's own X window, by its SDL window.
    std::string dialogWindow(GUI_Base& dialog)
    {
        EXPECT_TRUE(framesUntil([&] { return dialog.isVisible() && dialog.viewWindow(); }, 10000)) << consoleText();
        if (!dialog.viewWindow() || !dialog.viewWindow()->sdlWindow)
            return {};
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(dialog.viewWindow()->sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11)
            return {};
        frames(20);
        return std::to_string(static_cast<unsigned long>(info.info.x11.window));
    }
    void closeDialog(GUI_Base& dialog, const std::string& xId)
    {
        CEGUI::Window* titleBar = dialog.viewWindow()->titleBar;
        ASSERT_NE(titleBar, nullptr);
        ASSERT_TRUE(titleBar->isChild("titlebar_close"));
        ASSERT_NO_FATAL_FAILURE(click(xId, titleBar->getChild("titlebar_close")));
        ASSERT_TRUE(framesUntil([&] { return !dialog.isVisible(); }, 10000));
        frames(5);
    }

    fs::path project = start.path() / "sample.kvtx";
    std::string mainX;
    fs::path previous;
};

TEST_F(ProjectDialogClicks, OptionsAnimationVideoAndExportOptionsAcrossARestart)
{
    ASSERT_NO_FATAL_FAILURE(openProject(true));

    // ---- System settings: "Always", then 10 minutes typed and accepted.
    ASSERT_NO_FATAL_FAILURE(ribbon("file", "file/sysset"));
    GUI_AutoSaveSet& options = *GUI_Main::getSingleton().autoSaveSet;
    const std::string optionsX = dialogWindow(options);
    ASSERT_FALSE(optionsX.empty());
    ASSERT_NO_FATAL_FAILURE(click(optionsX, options.child("Always")));
    ASSERT_NO_FATAL_FAILURE(type(optionsX, options.child("TimeInterval"), "10"));
    EXPECT_EQ(getSettingValue("tester", "AlwaysAutoSave"), "1<>600<>30");
    EXPECT_TRUE(consoleHas("自动保存相关信息设置成功")) << consoleText();
    EXPECT_TRUE(GUI_Main::getSingleton().alwaysAutoSave);
    EXPECT_FLOAT_EQ(GUI_Main::getSingleton().autoSaveInterval, 600.0f);
    EXPECT_EQ(std::string(options.child("TimeInterval")->getText().c_str()), "10");
    shoot("project_dialogs_sysset.png");
    ASSERT_NO_FATAL_FAILURE(closeDialog(options, optionsX));

    // ---- The assembly animation: columns only, one-second steps of up to 100 columns.
    ASSERT_NO_FATAL_FAILURE(ribbon("animation", "animation/assembAnimation"));
    GUI_AnimationController& player = *GUI_Main::getSingleton().animationController;
    const std::string playerX = dialogWindow(player);
    ASSERT_FALSE(playerX.empty());
    auto playerChild = [&](const std::string& name) {
        CEGUI::Window* root = player.rootWindow();
        return root && root->isChild(name) ? root->getChild(name) : nullptr;
    };
    for (const char* kind : {"wall", "beam", "plate", "stair"}) {
        auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(playerChild(std::string("mAnimation_") + kind));
        ASSERT_NE(toggle, nullptr) << kind;
        if (toggle->isSelected()) {
            ASSERT_NO_FATAL_FAILURE(click(playerX, toggle));
        }
        EXPECT_FALSE(toggle->isSelected()) << kind;
    }
    ASSERT_NO_FATAL_FAILURE(type(playerX, playerChild("mDuration_column"), "1"));
    ASSERT_NO_FATAL_FAILURE(type(playerX, playerChild("mMeanWileCount_column"), "100"));
    ASSERT_NO_FATAL_FAILURE(type(playerX, playerChild("mDuration_unPrefabEachFloor"), "1"));
    ASSERT_NO_FATAL_FAILURE(type(playerX, playerChild("mDuration_DuplicateFloor"), "1"));
    AssemblingAnimation* animation = player.currentAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_FALSE(consoleHas("输入的值不正确")) << consoleText();
    const float total = animation->duration;
    ASSERT_GT(total, 0.5f);
    ASSERT_LT(total, 20.0f) << "the shortened animation";
    EXPECT_NE(std::string(playerChild("mTotalDuration")->getText().c_str())
                  .find("总时长 [colour='FF800000']" + std::to_string(int(std::lround(total)))),
              std::string::npos);

    // The progress bar pressed at a quarter and dragged to its middle, released there.
    CEGUI::Window* bar = playerChild("mProgressBar");
    ASSERT_NE(bar, nullptr);
    ASSERT_NO_FATAL_FAILURE(press(playerX, bar, 0.25f));
    const std::map<std::string, int> g = geometryOf(playerX);
    const CEGUI::Rectf r = bar->getUnclippedOuterRect().get();
    for (float at : {0.35f, 0.45f, 0.5f}) {
        apptest::xdotool({"mousemove", "--sync", std::to_string(g.at("X") + int(r.left() + r.getWidth() * at)),
                          std::to_string(g.at("Y") + int(r.top() + r.getHeight() / 2))});
        frames(3);
    }
    apptest::xdotool({"mouseup", "1"});
    frames(10);
    // The window that caught the drag has gone with the release: the next click reaches the
    // dialog's buttons.
    CEGUI::Window* root = player.rootWindow();
    for (size_t i = 0; i < root->getChildCount(); ++i) {
        CEGUI::Window* c = root->getChildAtIdx(i);
        EXPECT_FALSE(c->isAlwaysOnTop() && c->isVisible() && c->getType() == "DefaultWindow") << c->getNamePath();
    }
    EXPECT_TRUE(animation->isPaused());
    // Within two pixels of the bar's middle.
    EXPECT_NEAR(animation->time, 0.5f * total, 2.0f / r.getWidth() * total + 1e-3f);
    EXPECT_NEAR(static_cast<CEGUI::ProgressBar*>(bar)->getProgress(), 0.5f, 2.0f / r.getWidth() + 1e-3f);
    shoot("project_dialogs_animation.png");

    // 860 x 480 at 10 frames a second, into a file named without its extension.
    ASSERT_NO_FATAL_FAILURE(click(playerX, playerChild("mReselutation_0")));
    ASSERT_NO_FATAL_FAILURE(click(playerX, playerChild("mFrameRate_0")));
    const fs::path videos = start.path() / "videos";
    fs::create_directories(videos);
    files.answers = {std::vector<std::string>{(videos / "assembly").string()}};
    const size_t from = console.entries().size();
    ASSERT_NO_FATAL_FAILURE(click(playerX, playerChild("mExport")));
    const fs::path video = videos / "assembly.mp4";
    ASSERT_TRUE(framesUntil(
        [&] {
            for (size_t i = from; i < console.entries().size(); ++i)
                if (console.entries()[i].text == "视频输出成功")
                    return true;
            return false;
        },
        180000))
        << consoleText();
    ASSERT_TRUE(fs::exists(video));
    EXPECT_EQ(getSettingValue("tester", "PathExportAssemblingAni"), videos.string());
    std::map<std::string, std::string> info = probe(video);
    EXPECT_EQ(info["codec_name"], "h264");
    EXPECT_EQ(info["pix_fmt"], "yuv420p");
    EXPECT_EQ(info["width"], "860");
    EXPECT_EQ(info["height"], "480");
    EXPECT_EQ(info["r_frame_rate"], "10/1");
    // A frame per tenth of a second up to the end and the last one; the duration within a frame.
    const double frameCount = std::ceil(double(total) * 10.0) + 1.0;
    EXPECT_NEAR(std::atof(info["nb_read_frames"].c_str()), frameCount, 1.0) << total;
    EXPECT_NEAR(std::atof(info["duration"].c_str()), frameCount / 10.0, 0.1 + 1e-6) << total;
    frames(10);
    shoot("project_dialogs_video.png");
    ASSERT_NO_FATAL_FAILURE(closeDialog(player, playerX));

    // ---- The export dialog: the beam kind and a few of its options changed by clicks.
    ASSERT_NO_FATAL_FAILURE(ribbon("file", "file/export"));
    GUI_Export& exportDialog = *GUI_Main::getSingleton().exportDialog;
    ASSERT_TRUE(framesUntil([&] { return exportDialog.isVisible(); }, 10000));
    const std::string exportX = xWindow("导出");
    ASSERT_FALSE(exportX.empty());
    frames(20);
    const std::string before = exportDialog.optionsText();
    ASSERT_NO_FATAL_FAILURE(click(exportX, exportDialog.kindButtons[1]));
    ASSERT_TRUE(framesUntil([&] { return exportDialog.selectedKind() == 1; }, 10000));
    // The first three toggles of the stored set that the page shows, each flipped.
    const std::map<std::string, int> eg = geometryOf(exportX);
    int flipped = 0;
    for (const ExportOptionKey& key : exportOptionKeys()) {
        if (flipped == 3)
            break;
        if (key.kind != ExportOptionKind::Toggle)
            continue;
        auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(exportDialog.child(key.windows.front()));
        if (!toggle || !toggle->isEffectiveVisible() || toggle->isDisabled())
            continue;
        const CEGUI::Rectf tr = toggle->getUnclippedOuterRect().get();
        if (tr.bottom() > float(eg.at("HEIGHT")) || tr.right() > float(eg.at("WIDTH")))
            continue;
        const bool was = toggle->isSelected();
        ASSERT_NO_FATAL_FAILURE(click(exportX, toggle));
        if (toggle->isSelected() != was)
            ++flipped;
    }
    EXPECT_EQ(flipped, 3);
    const std::string changed = exportDialog.optionsText();
    EXPECT_NE(changed, before);
    shoot("project_dialogs_export.png");
    ASSERT_NO_FATAL_FAILURE(closeDialog(exportDialog, exportX));
    ASSERT_NO_FATAL_FAILURE(ribbon("file", "file/save"));
    ASSERT_TRUE(framesUntil([&] { return getSettingValue("tester", "ExportPara") == changed; }, 20000))
        << getSettingValue("tester", "ExportPara");

    // ---- Started over: the settings as the file gives them, a new engine and main window.
    ASSERT_TRUE(writeSettingsFile());
    userSettings.clear();
    globalSettings.clear();
    readSettingsFile();
    system->startNewProject();
    ASSERT_NO_FATAL_FAILURE(openProject(false));
    GUI_Main& main = GUI_Main::getSingleton();
    EXPECT_EQ(main.exportDialog->optionsText(), changed);
    EXPECT_EQ(main.exportDialog->selectedKind(), 1);
    EXPECT_TRUE(main.alwaysAutoSave);
    EXPECT_FLOAT_EQ(main.autoSaveInterval, 600.0f);
    EXPECT_EQ(main.autoSaveThreshold, 30);
    ASSERT_NO_FATAL_FAILURE(ribbon("file", "file/sysset"));
    EXPECT_FALSE(dialogWindow(*main.autoSaveSet).empty());
    auto* always = dynamic_cast<CEGUI::ToggleButton*>(main.autoSaveSet->child("Always"));
    ASSERT_NE(always, nullptr);
    EXPECT_TRUE(always->isSelected());
    EXPECT_EQ(std::string(main.autoSaveSet->child("TimeInterval")->getText().c_str()), "10");
    shoot("project_dialogs_restarted.png");
}

// Opened by another process of the program's installation (the start folder's keys), each file
// of the list reads whole; a file named "walls<n>" holds n walls on its first floor.
TEST(ProjectsSavedInOneRun, OpenInAFreshProcess)
{
    const std::vector<std::string> given = testsupport::reopenedFiles();
    if (given.size() < 3)
        GTEST_SKIP() << "run by ProjectDialogClicks.SeveralProjectsSavedOneAfterTheOtherOpenInAFreshProcess";
    setStartupFolderForTesting(given[0]);
    resetEnvelopeKeysForTesting();
    GraphicsSystem graphics;
    graphics.createProjectServices();
    for (size_t i = 1; i < given.size(); ++i) {
        SCOPED_TRACE(given[i]);
        graphics.startNewProject();
        ASSERT_TRUE(graphics.loadProject(given[i], kProjectOpen))
            << GraphicsSystem::loadFailureText(graphics.lastLoadFailure());
        const BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
        const std::string stem = fs::path(given[i]).stem().string();
        if (stem.rfind("walls", 0) == 0) {
            ASSERT_FALSE(building.floors.empty());
            size_t walls = 0;
            for (const auto& c : building.floors.front()->getChildren())
                walls += c->getTypeFlag() == Wall::kTypeFlag && !c->isRemoved() ? 1 : 0;
            EXPECT_EQ(walls, size_t(std::stoi(stem.substr(5))));
        } else {
            EXPECT_GT(building.floors.size(), 1u);
        }
    }
}

// The sample opened, saved under another name with the ribbon's "save as"; then new projects by
// the ribbon's "new" (not saving the one open), each with walls of its own, saved with the
// ribbon's "save" under a name asked for. Every file opens in a fresh process.
TEST_F(ProjectDialogClicks, SeveralProjectsSavedOneAfterTheOtherOpenInAFreshProcess)
{
    ASSERT_NO_FATAL_FAILURE(openProject(true));
    std::vector<std::string> saved = {start.str()};
    const fs::path sampleAgain = start.path() / "sample-again.kvtx";
    files.answers.push_back(std::vector<std::string>{sampleAgain.string()});
    ASSERT_NO_FATAL_FAILURE(ribbon("file", "file/saveas"));
    ASSERT_TRUE(framesUntil([&] { return fs::exists(sampleAgain) && system->projectPath == sampleAgain.string(); },
                            60000))
        << consoleText();
    saved.push_back(sampleAgain.string());
    for (int count : {2, 3}) {
        boxes.answers.push_back(os::MessageBoxAnswer::No);
        ASSERT_NO_FATAL_FAILURE(ribbon("file", "file/new"));
        ASSERT_TRUE(framesUntil([&] { return ObjectManager::getSingleton().currentBuilding().floors.empty(); }, 60000))
            << consoleText();
        frames(10);
        auto floor = ObjectManager::getSingleton().currentBuilding().addFloor(1);
        for (int k = 0; k < count; ++k) {
            auto wall = makeObject<Wall>();
            SingleLine line;
            line.addPoint({0, 0, float(k)});
            line.addPoint({float(k + 2), 0, float(k)});
            MultiLine outline;
            outline.addLine(line);
            wall->setOutline(outline);
            floor->addChild(wall);
        }
        frames(10);
        const fs::path file = start.path() / ("walls" + std::to_string(count) + ".kvtx");
        files.answers.push_back(std::vector<std::string>{file.string()});
        ASSERT_NO_FATAL_FAILURE(ribbon("file", "file/save"));
        ASSERT_TRUE(framesUntil([&] { return fs::exists(file) && system->projectPath == file.string(); }, 60000))
            << consoleText();
        saved.push_back(file.string());
        frames(10);
    }
    std::string out;
    EXPECT_TRUE(testsupport::passesInFreshProcess("ProjectsSavedInOneRun.OpenInAFreshProcess", saved, &out)) << out;
}

// 新建 on the ribbon while the start page shows: the new project's drawing phase comes up with
// the layer setting panel, and the start page no longer lies over the view.
TEST_F(ProjectDialogClicks, NewProjectFromTheRibbonLeavesTheStartPage)
{
    frames(5);
    mainX = xWindow("KVTA-");
    ASSERT_FALSE(mainX.empty());
    // The window's panels are looked up afresh each time: a new project may build them anew.
    const auto startPage = [] {
        GUI_Main* main = GUI_Main::getSingletonPtr();
        return main ? main->projectFile.get() : nullptr;
    };
    ASSERT_TRUE(framesUntil([&] { return startPage() && startPage()->visible; }, 20000)) << "no start page at the start";
    const size_t hints = consoleCount("新项目");
    ASSERT_NO_FATAL_FAILURE(ribbon("file", "file/new"));
    ASSERT_TRUE(framesUntil([&] { return consoleCount("新项目") > hints; }, 20000)) << consoleText();
    frames(10);
    EXPECT_TRUE(framesUntil([&] { return startPage() && !startPage()->visible; }, 20000))
        << "the start page stayed over the view";
    GUI_ProjectFile* page = startPage();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->rootWindow() && page->rootWindow()->isEffectiveVisible());
}

}  // namespace
}  // namespace zel
