// The main window on screens of 1280 x 720 and 1920 x 1080. The program on a virtual X server of
// that size of the test's own, without a window manager, opens its window over the whole screen.
// At that window size every caption of the side bar's tool strip and of the ribbon shows whole: its text's extent
// in its font within the look's label rectangle, the button not cut by its parents. Screenshots:
// screen_size_<width>.png in the working folder.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <sstream>

#include "../AppProcess.h"
#include "CaptionFit.h"
#include "InProcessWindow.h"
#include "ScreenPicture.h"
#include "ui/ViewWindow.h"

namespace {

namespace fs = std::filesystem;

struct ScreenSize {
    int width, height;
};

std::string sizeName(const ::testing::TestParamInfo<ScreenSize>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

const auto kScreens = ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080});

// A virtual X server of the given size of the test's own; DISPLAY names it while the object
// lives. display is empty when it did not start.
struct SizedScreen {
    SizedScreen(const fs::path& folder, ScreenSize size)
    {
        previous = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        const fs::path number = folder / "display.txt";
        server = apptest::startChild({"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                                      std::to_string(size.width) + "x" + std::to_string(size.height) + "x24"},
                                     folder, {}, number);
        apptest::waitUntil(
            [&] {
                // The server's messages share the file: the number is the line of digits alone.
                std::istringstream lines(testsupport::readFileBytes(number));
                for (std::string line; std::getline(lines, line);)
                    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos && !lines.eof()) {
                        display = ":" + line;
                        return true;
                    }
                return false;
            },
            20000, 50);
        if (display.empty())
            return;
        // xdotool, import and the program look at this server once it answers with its GLX.
        ::setenv("DISPLAY", display.c_str(), 1);
        if (!apptest::waitUntil(
                [] {
                    return apptest::capture({"/usr/bin/xdpyinfo", "-queryExtensions"}).find("GLX") != std::string::npos;
                },
                20000, 100))
            display.clear();
    }
    ~SizedScreen()
    {
        if (server.pid > 0)
            ::kill(server.pid, SIGTERM);
        apptest::waitChild(server, 5000);
        apptest::killChild(server);
        if (!previous.empty())
            ::setenv("DISPLAY", previous.c_str(), 1);
    }
    SizedScreen(const SizedScreen&) = delete;
    SizedScreen& operator=(const SizedScreen&) = delete;

    apptest::Child server;
    std::string display, previous;
};

class ScreenSizeProgram : public ::testing::TestWithParam<ScreenSize> {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        ASSERT_TRUE(fs::exists(apptest::kvtaProgram()));
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
        screen = std::make_unique<SizedScreen>(start.path(), GetParam());
        ASSERT_FALSE(screen->display.empty()) << testsupport::readFileBytes(start.path() / "display.txt");
    }
    void TearDown() override
    {
        apptest::killChild(kvta);
        screen.reset();
    }

    testsupport::TempDir start;
    std::unique_ptr<SizedScreen> screen;
    apptest::Child kvta;
};

TEST_P(ScreenSizeProgram, MainWindowOpensOverTheWholeScreen)
{
    const ScreenSize size = GetParam();
    kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(), {"KVTA_MESSAGE_ANSWERS=cancel", "KVTA_WINDOW_SIZE="},
                               start.path() / "kvta.txt");
    const std::string id = apptest::findWindow(apptest::kNewProjectTitle, 60000);
    ASSERT_FALSE(id.empty()) << testsupport::readFileBytes(start.path() / "kvta.txt");
    std::map<std::string, int> g;
    std::istringstream geometry(apptest::capture({"/usr/bin/xdotool", "getwindowgeometry", "--shell", id}));
    for (std::string line; std::getline(geometry, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    apptest::waitForStillArea(0, 0, size.width, size.height, 60000);
    apptest::shoot("screen_size_" + std::to_string(size.width) + ".png");
    EXPECT_EQ(g.at("X"), 0);
    EXPECT_EQ(g.at("Y"), 0);
    EXPECT_EQ(g.at("WIDTH"), size.width);
    EXPECT_EQ(g.at("HEIGHT"), size.height);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenSizeProgram, kScreens, sizeName);

class ScreenSizeWindow : public apptest::InProcessWindowTest, public ::testing::WithParamInterface<ScreenSize> {};

TEST_P(ScreenSizeWindow, ToolStripCaptionsShowWhole)
{
    const ScreenSize size = GetParam();
    SDL_SetWindowSize(window->mainSdlWindow(), size.width, size.height);
    ASSERT_TRUE(framesUntil([&] {
        CEGUI::Window* root = window->mainRootWindow();
        return root && root->getPixelSize().d_width == float(size.width) &&
               root->getPixelSize().d_height == float(size.height);
    }, 20000));
    frames(5);
    // The side bar's strip, and the ribbon above the view with its page tabs: each page as the
    // pointer's click on its tab shows it.
    std::vector<std::string> clipped;
    auto walk = [&](const char* name) {
        CEGUI::Window* strip = window->mainRootWindow()->getChildRecursive(name);
        ASSERT_NE(strip, nullptr) << name;
        for (const std::string& line : apptest::clippedCaptions(strip))
            clipped.push_back(line);
    };
    walk("SideBar");
    CEGUI::Window* tabs = window->mainRootWindow()->getChildRecursive("toolbar_menu_frame");
    ASSERT_NE(tabs, nullptr);
    std::vector<CEGUI::Window*> pages;
    // "教程" at the strip's end starts the tutorial rather than showing a page.
    for (size_t i = 0; i < tabs->getChildCount(); ++i)
        if (CEGUI::Window* tab = tabs->getChildAtIdx(i);
            tab->isEffectiveVisible() && !tab->getText().empty() && std::string(tab->getText().c_str()) != "教程")
            pages.push_back(tab);
    EXPECT_GE(pages.size(), 8u);
    for (CEGUI::Window* page : pages) {
        const CEGUI::Rectf r = page->getUnclippedOuterRect().get();
        int x = 0, y = 0;
        SDL_GetWindowPosition(window->mainSdlWindow(), &x, &y);
        apptest::xdotool({"mousemove", "--sync", std::to_string(x + int(r.left() + r.getWidth() / 2)),
                          std::to_string(y + int(r.top() + r.getHeight() / 2))});
        frames(2);
        apptest::xdotool({"click", "1"});
        auto* toggle = static_cast<CEGUI::ToggleButton*>(page);
        EXPECT_TRUE(framesUntil([&] { return toggle->isSelected(); }, 10000)) << page->getText().c_str();
        frames(3);
        walk("uiarea_up");
    }
    std::string list;
    for (const std::string& line : clipped)
        list += line + "\n";
    EXPECT_TRUE(clipped.empty()) << list;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenSizeWindow, kScreens, sizeName);

// The visible window under root whose caption is text, or null.
CEGUI::Window* visibleByText(CEGUI::Window* root, const std::string& text)
{
    if (!root->isEffectiveVisible())
        return nullptr;
    if (std::string(root->getText().c_str()) == text)
        return root;
    for (size_t i = 0; i < root->getChildCount(); ++i)
        if (CEGUI::Window* found = visibleByText(root->getChildAtIdx(i), text))
            return found;
    return nullptr;
}

// The program's windows on a screen of that size (a server of the test's own, no window
// manager): each dialog opened from the tool bar by the pointer lies within the screen, and one
// larger than the screen scrolls in its window.
class ScreenSizeDialogs : public apptest::InProcessWindowTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        screen = std::make_unique<SizedScreen>(screenFolder.path(), GetParam());
        ASSERT_FALSE(screen->display.empty()) << testsupport::readFileBytes(screenFolder.path() / "display.txt");
        // The working area of the screen, not the size the tests' main gives the program.
        if (const char* pinned = std::getenv("KVTA_WINDOW_SIZE"))
            pinnedSize = pinned;
        ::unsetenv("KVTA_WINDOW_SIZE");
        InProcessWindowTest::SetUp();
    }
    void TearDown() override
    {
        InProcessWindowTest::TearDown();
        screen.reset();
        if (!pinnedSize.empty())
            ::setenv("KVTA_WINDOW_SIZE", pinnedSize.c_str(), 1);
    }

    std::string pinnedSize;
    // A press and release of the first button at the middle of w, a window of the SDL window.
    void click(SDL_Window* sdl, const CEGUI::Window* w)
    {
        int x = 0, y = 0;
        SDL_GetWindowPosition(sdl, &x, &y);
        const CEGUI::Rectf r = w->getUnclippedOuterRect().get();
        apptest::xdotool({"mousemove", "--sync", std::to_string(x + int(r.left() + r.getWidth() / 2)),
                          std::to_string(y + int(r.top() + r.getHeight() / 2))});
        frames(3);
        apptest::xdotool({"click", "1"});
    }

    testsupport::TempDir screenFolder;
    std::unique_ptr<SizedScreen> screen;
};

TEST_P(ScreenSizeDialogs, ToolBarDialogsLieWithinTheScreenOrScroll)
{
    const ScreenSize size = GetParam();
    // As the program's start does before it shows the window.
    window->openAtWorkingSize();
    ASSERT_TRUE(framesUntil([&] {
        CEGUI::Window* root = window->mainRootWindow();
        return root && root->getPixelSize().d_width == float(size.width) &&
               root->getPixelSize().d_height == float(size.height);
    }, 20000));
    frames(5);
    int opened = 0;
    for (const char* caption : {"导出", "系统设置", "统计"}) {
        SCOPED_TRACE(caption);
        CEGUI::Window* button = visibleByText(window->mainRootWindow(), caption);
        ASSERT_NE(button, nullptr);
        click(window->mainSdlWindow(), button);
        ASSERT_TRUE(framesUntil([&] { return !window->activeViewWindows().empty(); }, 30000));
        frames(5);
        zel::ViewWindow* view = window->activeViewWindows().back();
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(view->sdlWindow, &x, &y);
        SDL_GetWindowSize(view->sdlWindow, &w, &h);
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + w, size.width) << w;
        EXPECT_LE(y + h, size.height) << h;
        // What the window does not show of the dialog can be scrolled to.
        if (view->scrollPane) {
            auto* pane = static_cast<CEGUI::ScrollablePane*>(view->scrollPane);
            const CEGUI::Sizef content = view->scrolledDialog->getPixelSize();
            const CEGUI::Rectf shown = pane->getViewableArea();
            if (content.d_height > shown.getHeight() + 0.5f)
                EXPECT_TRUE(pane->getVertScrollbar()->isEffectiveVisible());
            if (content.d_width > shown.getWidth() + 0.5f)
                EXPECT_TRUE(pane->getHorzScrollbar()->isEffectiveVisible());
        }
        apptest::shoot("screen_size_dialog_" + std::to_string(size.width) + "_" + std::to_string(++opened) + ".png");
        ASSERT_NE(view->closeButton, nullptr);
        click(view->sdlWindow, view->closeButton);
        ASSERT_TRUE(framesUntil([&] { return window->activeViewWindows().empty(); }, 30000));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenSizeDialogs, kScreens, sizeName);

}  // namespace
