// The program's message boxes as a newcomer meets them, under openbox on the virtual X server:
// the crash-report question at start (two buttons, three lines), the failed-load error (one
// button) and the unsaved-changes question on closing (three buttons). Each box is read back as
// its toolkit holds it (accessibility bus) and as it looks (Tesseract on a screenshot, kept as
// message_box_*.png in the working folder), and answered by the pointer or the keyboard.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label app_gui).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include "../AppProcess.h"
#include "MessageBoxReading.h"
#include "ScreenPicture.h"
#include "TestSupport.h"
#include "WindowSearch.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBoxCrashQuestion =
    "程序发生崩溃，可能原因是内存或显存不足，或者产生了无效的数据访问\n"
    "您是否希望上传当前程序的崩溃记录，以帮助我们更好的分析该问题？\n"
    "我们不会收集除当前程序状态之外的任何其他信息。";
constexpr const char* kBoxUnsaved = "项目有操作尚未保存，是否保存？";
constexpr const char* kBoxLoadFailed = "加载项目失败！";

class MessageBoxWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        for (const char* tool : {"/usr/bin/openbox", "/usr/bin/dbus-daemon", "/usr/bin/tesseract", "/usr/bin/zenity"})
            if (!fs::exists(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
        ASSERT_TRUE(fs::exists(apptest::kvtaProgram()));
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
        bus = std::make_unique<apptest::SessionBus>(start.path());
        ASSERT_FALSE(bus->address().empty()) << testsupport::readFileBytes(start.path() / "dbus.txt");
        wm = apptest::startChild({"/usr/bin/openbox", "--sm-disable"}, start.path(), {}, start.path() / "openbox.txt");
        // openbox manages the screen once it has set its check window on the root.
        ASSERT_TRUE(apptest::waitUntil(
            [] { return apptest::capture({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") !=
                        std::string::npos; },
            20000));
    }
    void TearDown() override
    {
        apptest::killChild(kvta);
        if (wm.pid > 0)
            ::kill(wm.pid, SIGTERM);
        apptest::waitChild(wm, 5000);
        apptest::killChild(wm);
        bus.reset();
    }
    std::string output() const { return testsupport::readFileBytes(start.path() / "kvta.txt"); }

    // The box titled title: its toolkit's texts and its picture's reading both give the expected
    // text and button names. The box's texts as read.
    apptest::BoxTexts expectBox(const std::string& title, const std::string& text,
                                const std::vector<std::string>& buttons, const std::string& shotName)
    {
        const std::string window = apptest::findWindow(title, 60000);
        EXPECT_FALSE(window.empty()) << output();
        const apptest::BoxTexts texts = apptest::readBox(*bus, title);
        EXPECT_EQ(texts.joinedLabels(), text);
        for (const std::string& name : buttons)
            EXPECT_NE(texts.button(name), nullptr) << name;
        EXPECT_EQ(texts.buttons.size(), buttons.size());
        // What the screen shows: nearly every character of the text, and each button's caption.
        std::string reading;
        std::string expectedAll = text;
        for (const std::string& name : buttons)
            expectedAll += name;
        apptest::waitUntil(
            [&] {
                reading = apptest::readWindowPicture(window, shotName);
                return apptest::shareOfChineseRead(expectedAll, reading) >= 0.85;
            },
            30000, 500);
        EXPECT_GE(apptest::shareOfChineseRead(text, reading), 0.85) << reading;
        for (const std::string& name : buttons)
            EXPECT_GE(apptest::shareOfChineseRead(name, reading), 1.0) << name << " in " << reading;
        // The window manager may have moved the box since it was first read: its buttons' places
        // now, for the pointer.
        return apptest::readBox(*bus, title);
    }
    // Asks the main window to close as the window manager's close key does.
    void closeMainWindow(const std::string& window)
    {
        ASSERT_TRUE(apptest::focusWindow(window));
        apptest::xdotool({"key", "--clearmodifiers", "alt+F4"});
    }

    testsupport::TempDir start;
    std::unique_ptr<apptest::SessionBus> bus;
    apptest::Child wm;
    apptest::Child kvta;
};

TEST_F(MessageBoxWindow, EveryBoxReadsInChineseAndTakesTheButtonPressed)
{
    // A crash report left by an earlier run: the start asks whether to upload it.
    fs::create_directory(start.path() / "dump");
    std::ofstream(start.path() / "dump" / "DumpV1.dmp") << "MDMP";
    std::ofstream(start.path() / "dump" / "DumpV1.dmp.ask") << "";
    const fs::path broken = start.path() / "broken.kvtx";
    std::ofstream(broken) << "not a project";
    const fs::path out = start.path() / "kvta.txt";
    kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(),
                               {bus->environment(), "KVTA_MESSAGE_ANSWERS=", "KVTA_CONSOLE_ECHO=1",
                                "KVTA_DIALOG_ANSWERS=" + broken.string()},
                               out);

    const apptest::BoxTexts crash = expectBox("问题", kBoxCrashQuestion, {"确定", "取消"}, "message_box_crash.png");
    ASSERT_NE(crash.button("取消"), nullptr);
    apptest::clickBoxButton(*crash.button("取消"));
    const std::string window = apptest::findWindow(apptest::kNewProjectTitle, 60000);
    ASSERT_FALSE(window.empty()) << output();
    ASSERT_TRUE(apptest::waitForEcho(out, "console", "程序已启动")) << output();
    // Declined: the report is not offered again.
    EXPECT_FALSE(fs::exists(start.path() / "dump" / "DumpV1.dmp.ask"));

    // An edit (a line typed by its two points), then closing: the three-button question.
    ASSERT_TRUE(apptest::focusWindow(window));
    ASSERT_TRUE(apptest::enterCommandLine(out, "line")) << output();
    ASSERT_TRUE(apptest::enterCommandLine(out, "0,0")) << output();
    ASSERT_TRUE(apptest::enterCommandLine(out, "3000,0")) << output();
    const size_t commandPrompts = apptest::countEchoed(out, "prompt", "<命令>");
    apptest::xdotool({"key", "Escape"});
    ASSERT_TRUE(apptest::waitForEcho(out, "prompt", "<命令>", commandPrompts + 1)) << output();

    closeMainWindow(window);
    const apptest::BoxTexts unsaved = expectBox("问题", kBoxUnsaved, {"是", "否", "取消"}, "message_box_unsaved.png");
    ASSERT_NE(unsaved.button("取消"), nullptr);
    // Cancel keeps the program and its window.
    apptest::clickBoxButton(*unsaved.button("取消"));
    ASSERT_TRUE(apptest::waitUntil([] { return apptest::findWindow("问题", 200).empty(); }, 30000))
        << apptest::shoot("message_box_unsaved_cancelled.png").width << output();
    EXPECT_FALSE(apptest::findWindow(apptest::kNewProjectTitle, 5000).empty());

    // A file that is no project: one button, taken by the Return key. The failed load leaves a
    // fresh empty project, which closes without a question.
    ASSERT_TRUE(apptest::focusWindow(window));
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+o"});
    expectBox("错误", kBoxLoadFailed, {"确定"}, "message_box_load_failed.png");
    const std::string errorBox = apptest::findWindow("错误", 1000);
    ASSERT_TRUE(apptest::focusWindow(errorBox));
    apptest::xdotool({"key", "Return"});
    ASSERT_TRUE(apptest::waitUntil([] { return apptest::findWindow("错误", 200).empty(); }, 30000));
    closeMainWindow(window);
    EXPECT_EQ(apptest::waitChild(kvta, 30000), 0) << output();
}

}  // namespace
