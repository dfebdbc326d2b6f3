// kvta under a virtual X server, checked with tools of its own: xdotool finds the main window
// and types into it, ImageMagick's import takes the screenshot (kvta_main_window.png in the
// working folder), the saved project is read back by the project container. Run under
// xvfb-run -a -s "-screen 0 1600x1200x24" (CTest label app_gui).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "../AppProcess.h"
#include "TestSupport.h"
#include "TypedFileDialogs.h"
#include "WindowSearch.h"
#include "app/GraphicsSystem.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"

namespace {

namespace fs = std::filesystem;

class KvtaWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        ASSERT_TRUE(fs::exists(apptest::kvtaProgram()));
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
    }
    void TearDown() override { apptest::killChild(kvta); }

    apptest::Child startKvta(const std::vector<std::string>& env, const std::string& output = "kvta.txt")
    {
        return apptest::startChild({apptest::kvtaProgram().string()}, start.path(), env, start.path() / output);
    }
    std::string outputOf(const std::string& name = "kvta.txt") const
    {
        return testsupport::readFileBytes(start.path() / name);
    }

    testsupport::TempDir start;
    apptest::Child kvta;
};

TEST_F(KvtaWindow, MainWindowShowsSecondStartIsRefusedAndCtrlSSavesAReadableProject)
{
    const fs::path saved = start.path() / "saved.kvtx";
    kvta = startKvta({"KVTA_DIALOG_ANSWERS=" + saved.string()});
    const std::string window = apptest::findWindow(apptest::kNewProjectTitle, 60000);
    ASSERT_FALSE(window.empty()) << outputOf();
    // Frames drawn: the window (above the console strip, where the caret blinks) shows the same
    // picture twice in a row.
    std::string geometry = apptest::capture({"/usr/bin/xdotool", "getwindowgeometry", window});
    int wx = 0, wy = 0, ww = 0, wh = 0;
    const size_t at = geometry.find("Position: "), size = geometry.find("Geometry: ");
    ASSERT_TRUE(at != std::string::npos && size != std::string::npos) << geometry;
    ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Position: %d,%d", &wx, &wy), 2);
    ASSERT_EQ(std::sscanf(geometry.c_str() + size, "Geometry: %dx%d", &ww, &wh), 2);
    ASSERT_TRUE(apptest::waitForStillArea(wx, wy, ww, wh - 80, 60000));

    const fs::path shot = fs::current_path() / "kvta_main_window.png";
    // The main window is drawn (light grey background, console at the bottom): the picture is
    // no single colour. A loaded machine may show the mapped window black for a while, which is
    // still as well, so the picture is taken again until it shows the window.
    int colours = 0;
    apptest::waitUntil(
        [&] {
            if (testsupport::runProgram({"/usr/bin/import", "-window", "root", shot.string()}) != 0)
                return false;
            std::string text;
            testsupport::runProgram({"/usr/bin/identify", "-format", "%k", shot.string()}, &text);
            colours = std::atoi(text.c_str());
            return colours > 3;
        },
        60000, 500);
    EXPECT_GT(colours, 3) << shot;

    // A second start while the first runs says so and ends.
    apptest::Child second = startKvta({"KVTA_MESSAGE_ANSWERS=ok"}, "second.txt");
    EXPECT_EQ(apptest::waitChild(second, 10000), 0);
    EXPECT_NE(outputOf("second.txt").find("错误: 另一个本程序正在运行或者未正常退出，请在任务管理器里先结束上一个任务！"),
              std::string::npos)
        << outputOf("second.txt");

    // Ctrl+S with the scripted save dialog.
    ASSERT_TRUE(apptest::focusWindow(window));
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+s"});
    // The title follows the saved name once the file is written.
    EXPECT_FALSE(apptest::findWindow("KVTA-saved.kvtx", 60000).empty());
    apptest::waitUntil([&] { return fs::exists(saved); }, 60000);
    ASSERT_TRUE(fs::exists(saved)) << outputOf();

    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 20000), 0) << outputOf();

    // The project container reads the file back (the keys of this start folder).
    zel::setStartupFolderForTesting(start.str());
    zel::setCurrentUserName("");
    zel::GraphicsSystem graphics;
    graphics.createProjectServices();
    EXPECT_TRUE(graphics.loadProject(saved.string(), zel::kProjectOpen));
}

// The desktop's file dialog has the keyboard while it is open; where no window manager runs,
// nobody hands the keyboard on when it closes. The program's window it was opened from takes it
// back, after a cancelled dialog as after a chosen one: the next shortcut reaches the program
// with the pointer outside its window and no click first.
TEST_F(KvtaWindow, AfterAFileDialogTheNextShortcutReachesTheProgram)
{
    const fs::path output = start.path() / "kvta.txt";
    const fs::path saved = start.path() / "typed.kvtx";
    kvta = startKvta({"KVTA_CONSOLE_ECHO=1", "KVTA_WINDOW_SIZE=1024x700"});
    const std::string window = apptest::findWindow(apptest::kNewProjectTitle, 60000);
    ASSERT_FALSE(window.empty()) << outputOf();
    ASSERT_TRUE(apptest::waitForEcho(output, "console", "程序已启动", 1, 60000)) << outputOf();
    const std::map<std::string, int> g = apptest::windowGeometry(window);
    ASSERT_GT(g.at("X"), 20);
    ASSERT_GT(g.at("Y"), 20);
    apptest::xdotool({"mousemove", "--sync", "5", "5"});
    ASSERT_TRUE(apptest::focusWindow(window));
    const auto focused = [] {
        const std::string id = apptest::capture({"/usr/bin/xdotool", "getwindowfocus"});
        return id.substr(0, id.find('\n'));
    };
    struct Step {
        const char* keys;
        os::FileDialogRequest::Kind kind;
        const char* title;
        std::optional<std::vector<std::string>> answer;  // none: cancelled by Escape
    };
    const std::vector<Step> steps = {
        {"ctrl+o", os::FileDialogRequest::Kind::Open, "打开项目", std::nullopt},
        {"ctrl+alt+s", os::FileDialogRequest::Kind::Save, "保存项目", std::vector<std::string>{saved.string()}},
        {"ctrl+o", os::FileDialogRequest::Kind::Open, "打开项目", std::nullopt},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.keys) + (step.answer ? ", a name typed" : ", cancelled"));
        os::FileDialogRequest request;
        request.kind = step.kind;
        request.title = step.title;
        bool shown = false;
        const size_t resyncs = apptest::countEchoed(output, "resync", "ended");
        std::thread user([&] { shown = apptest::TypedFileDialogs::typeInto(request, step.answer); });
        apptest::xdotool({"key", "--clearmodifiers", step.keys});
        user.join();
        ASSERT_TRUE(shown) << step.keys << " brought up no dialog titled " << step.title << "; the keyboard is with "
                           << focused() << "\n"
                           << outputOf();
        EXPECT_TRUE(apptest::waitUntil([&] { return focused() == window; }, 20000))
            << "after the dialog the keyboard is with " << focused() << ", not with the program's window " << window;
        // After a chosen path the program drops what the dialog left over (its last key's
        // release) for a frame or two: the next shortcut is the user's once that resync ends.
        if (step.answer)
            EXPECT_TRUE(apptest::waitForEcho(output, "resync", "ended", resyncs + 1, 20000)) << outputOf();
    }
    EXPECT_TRUE(apptest::waitUntil([&] { return fs::exists(saved); }, 60000)) << outputOf();
}

TEST_F(KvtaWindow, StartWaitsForTheLockHolderToEnd)
{
    apptest::Child holder = apptest::startChild(
        {"/usr/bin/flock", (start.path() / "KVTA_online.lock").string(), "sleep", "2"}, start.path(), {},
        start.path() / "holder.txt");
    // The holder has the lock once a try to take it fails.
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            return testsupport::runProgram({"/usr/bin/flock", "-n", (start.path() / "KVTA_online.lock").string(),
                                            "/bin/true"}) != 0;
        },
        10000, 10));
    apptest::Child refused = startKvta({"KVTA_MESSAGE_ANSWERS=ok"}, "refused.txt");
    EXPECT_EQ(apptest::waitChild(refused, 10000), 0);
    EXPECT_NE(outputOf("refused.txt").find("另一个本程序正在运行"), std::string::npos);
    EXPECT_EQ(apptest::waitChild(holder, 10000), 0);

    kvta = startKvta({});
    EXPECT_FALSE(apptest::findWindow(apptest::kNewProjectTitle, 60000).empty()) << outputOf();
    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 20000), 0);
}

TEST_F(KvtaWindow, WithoutUsableOpenGLTheProgramSaysSoAndEndsNonZero)
{
    // Mesa offering only OpenGL 2.1: no core context for the render system.
    kvta = startKvta({"MESA_GL_VERSION_OVERRIDE=2.1", "MESA_GLSL_VERSION_OVERRIDE=120", "KVTA_MESSAGE_ANSWERS=ok"});
    EXPECT_EQ(apptest::waitChild(kvta, 30000), 1) << outputOf();
    EXPECT_NE(outputOf().find("错误: 无法初始化 OpenGL 渲染，程序将退出。"), std::string::npos) << outputOf();
}

}  // namespace
