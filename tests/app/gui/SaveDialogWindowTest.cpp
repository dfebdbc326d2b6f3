// The project's save dialog as the user meets it on a display without a window manager: opened
// by the ribbon's 另存为 button, the desktop's dialog (zenity) is titled with the action, takes the
// keyboard without being focused from outside, and offers the project's own name, so that Return
// alone saves the project under that name in the dialog's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <filesystem>
#include <string>
#include <thread>

#include "../AppProcess.h"
#include "ExportDialogWalk.h"
#include "InProcessWindow.h"
#include "TestPaths.h"
#include "WindowSearch.h"
#include "app/SampleProject.h"
#include "app/WindowProjectFrontEnd.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "os/FileDialog.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// Every file dialog of the program shown as the desktop's own dialog.
class DesktopDialogs : public os::FileDialogBackend {
public:
    std::optional<std::vector<std::string>> run(const os::FileDialogRequest& request) override
    {
        asked.push_back(request);
        return os::runZenityFileDialog(request);
    }
    std::vector<os::FileDialogRequest> asked;
};

// What the user saw of the save dialog and did with it, from a thread of its own while the
// program waits for the dialog. The dialog is the zenity window titled as the save; any other
// zenity window (a question left on the display) is not it.
struct DialogUser {
    bool shown = false;
    bool hadKeyboard = false;
    std::string others;  // the titles of the other zenity windows seen, when none was the dialog

    void meet()
    {
        std::string window;
        if (!(shown = waitUntil([&] { return !(window = zenityWindow(kTitle)).empty(); }, 30000))) {
            for (const auto& [id, name] : zenityWindows())
                others += " \"" + name + "\"";
            return;
        }
        // Nobody focuses the dialog here: it must come to have the keyboard by itself.
        hadKeyboard = waitUntil(
            [&] {
                const std::string focused = capture({"/usr/bin/xdotool", "getwindowfocus"});
                return focused.substr(0, focused.find('\n')) == window;
            },
            20000, 100);
        if (hadKeyboard)
            xdotool({"key", "Return"});
        else
            xdotool({"windowkill", window});  // the program goes on as after a cancel
        waitUntil([&] { return zenityWindow(kTitle).empty(); }, 30000);
    }

    static constexpr const char* kTitle = "保存项目";
};

class SaveDialogWindow : public ExportDialogWalk<InProcessWindowTest> {
protected:
    // 另存为 from the ribbon, its dialog met by the user; with leftOver, a question of another
    // program (titled "确认", as the program's own questions are) is open on the display first.
    void saveAsFromTheRibbon(bool leftOver);
};

TEST_F(SaveDialogWindow, SaveAsIsTitledTakesTheKeyboardAndOffersTheProjectsName)
{
    saveAsFromTheRibbon(false);
}

// A dialog left open on the display (one whose program ended, as a killed program leaves its
// question behind) neither takes the keyboard that belongs to the save dialog nor is taken for
// it.
TEST_F(SaveDialogWindow, SaveAsTakesTheKeyboardBesideAnotherProgramsQuestion)
{
    saveAsFromTheRibbon(true);
}

void SaveDialogWindow::saveAsFromTheRibbon(bool leftOver)
{
    struct Question {
        Child zenity;
        ~Question() { killChild(zenity); }
    } question;
    if (leftOver) {
        question.zenity = startChild({"/usr/bin/zenity", "--question", "--title=确认", "--text=是否继续？"}, start.path(),
                                     {}, start.path() / "question.txt");
        ASSERT_TRUE(waitUntil([] { return !zenityWindow("确认").empty(); }, 30000)) << "the question did not come up";
    }
    // The program's own front end of the project operations, as the program's start sets it.
    system->setProjectFrontEnd(std::make_unique<zel::WindowProjectFrontEnd>(*window));
    frames(5);
    const std::string mainX = xWindow("KVTA-");
    ASSERT_FALSE(mainX.empty());
    std::string problem;
    const fs::path project = start.path() / "sample.kvtx";
    ASSERT_TRUE(zel::makeSampleProject(*system, (fs::path(KVTA_SOURCE_DIR) / "resource/sample/KVTASample.gfc").string(),
                                       project.string(), problem))
        << problem;
    system->startNewProject();
    ASSERT_TRUE(system->loadProject(project.string(), zel::kProjectOpen)) << consoleText();
    frames(20);
    const fs::path other = start.path() / "copies";
    fs::create_directories(other);
    zel::setCurrentUserSettingValue("PathSaveAsProject", other.string());

    DesktopDialogs desktop;
    os::setFileDialogBackend(&desktop);
    DialogUser user;
    std::atomic<bool> met{false};
    std::thread hands([&] {
        user.meet();
        met = true;
    });

    // The ribbon's file tab, then its 另存为 button.
    zel::GUI_Main& main = zel::GUI_Main::getSingleton();
    zel::ToolBarManager* ribbon = zel::ToolBarManager::instance();
    ASSERT_NE(ribbon, nullptr);
    CEGUI::Window* filePage = ribbon->findWindow("file");
    ASSERT_NE(filePage, nullptr);
    for (const auto& [tab, page] : ribbon->tabButtons())
        if (page == filePage)
            clickIn(mainX, tab);
    ASSERT_TRUE(framesUntil([&] { return filePage->isEffectiveVisible(); }));
    CEGUI::Window* saveAs = main.mainMenu->control("file/saveas");
    ASSERT_NE(saveAs, nullptr);
    ASSERT_TRUE(framesUntil([&] { return saveAs->isEffectiveVisible(); }));
    clickIn(mainX, saveAs);
    // The program runs on (and shows the dialog, waiting for it) until the user is done with it.
    framesUntil([&] { return met.load(); }, 90000);
    hands.join();
    os::setFileDialogBackend(&files);

    ASSERT_TRUE(user.shown) << "no dialog titled 保存项目 came up for 另存为 (" << desktop.asked.size()
                            << " asked; zenity windows shown:" << user.others << ")\n"
                            << consoleText();
    EXPECT_TRUE(user.hadKeyboard) << "the dialog did not take the keyboard";
    EXPECT_TRUE(framesUntil([&] { return fs::exists(other / "sample.kvtx"); }, 20000))
        << "Return in the dialog did not save the project as copies/sample.kvtx\n"
        << consoleText();

    // The saved file heads with a picture of the view, the start page's thumbnail of it: read by
    // ImageMagick as the bitmap it is laid out as ("BM" for the file's own "KV"), it is not one
    // colour.
    std::string bytes = testsupport::readFileBytes(other / "sample.kvtx");
    ASSERT_GT(bytes.size(), 54u);
    ASSERT_EQ(bytes.substr(0, 2), "KV") << "the saved project has no preview picture";
    const uint32_t pictureSize = uint8_t(bytes[2]) | uint8_t(bytes[3]) << 8 | uint8_t(bytes[4]) << 16 | uint32_t(uint8_t(bytes[5])) << 24;
    ASSERT_LE(pictureSize, bytes.size());
    const fs::path bitmap = start.path() / "preview.bmp";
    testsupport::writeFileBytes(bitmap, "BM" + bytes.substr(2, pictureSize - 2));
    std::string colours;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/identify", "-format", "%w %h %k", bitmap.string()}, &colours), 0) << colours;
    int w = 0, h = 0, k = 0;
    ASSERT_EQ(std::sscanf(colours.c_str(), "%d %d %d", &w, &h, &k), 3) << colours;
    EXPECT_GE(std::min(w, h), 97);
    EXPECT_EQ(w, h);
    EXPECT_GT(k, 1) << "the preview picture is one colour";
}

}  // namespace
}  // namespace apptest
