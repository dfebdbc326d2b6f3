// The title bar's close button under a window manager (openbox), clicked by the pointer through
// the X server after the view's edit states were entered and left: it reaches the program's close
// every time. The button is found from the window's place and frame as the X server gives them
// (xwininfo, _NET_FRAME_EXTENTS); a point a title bar's height lower is the ribbon's 教程 tab.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label app_gui).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "../AppProcess.h"
#include "LayerPanelWindow.h"
#include "ScreenPicture.h"
#include "TestSupport.h"
#include "WindowSearch.h"
#include "dialogs/GUI_TutorialManager.h"
#include "slab/Plate.h"
#include "ui/GUI_Main.h"
#include "wall/Wall_prefab3D.h"

namespace {

namespace fs = std::filesystem;

class TitleBarClose : public apptest::LayerPanelWindowTest {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        if (!fs::exists("/usr/bin/openbox"))
            GTEST_SKIP() << "/usr/bin/openbox is not installed (scripts/install-deps installs it)";
        wm = apptest::startChild({"/usr/bin/openbox", "--sm-disable"}, wmFolder.path(), {}, wmFolder.path() / "openbox.txt");
        ASSERT_TRUE(apptest::waitUntil(
            [] { return apptest::capture({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") !=
                        std::string::npos; },
            20000));
        LayerPanelWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window->setHandlers({[this](zel::ShortcutAction action) { zel::routeShortcut(*system, action); },
                             [this] {
                                 ++closes;
                                 return false;  // the test's window stays for the next close
                             },
                             [] {
                                 zel::GUI_Main* m = zel::GUI_Main::getSingletonPtr();
                                 return m && m->isVisible();
                             }});
    }
    void TearDown() override
    {
        LayerPanelWindowTest::TearDown();
        if (wm.pid > 0)
            ::kill(wm.pid, SIGTERM);
        apptest::waitChild(wm, 5000);
        apptest::killChild(wm);
    }

    // The main window's place by the X server (xdotool's geometry counts the frame twice under
    // openbox).
    std::map<std::string, int> placeOnScreen() const;
    std::pair<int, int> origin() const;
    bool pointAt(int x, int y, int timeoutMs = 20000);
    uint32_t kindAt(int x, int y);
    void clickCloseButton();

    testsupport::TempDir wmFolder;
    apptest::Child wm;
    int closes = 0;
};

// The pointer on the view's pixel (x, y) once the view's query finds something there; false when
// nothing is found within the time.
bool TitleBarClose::pointAt(int x, int y, int timeoutMs)
{
    const auto [left, top] = origin();
    apptest::xdotool({"mousemove", "--sync", std::to_string(left + x), std::to_string(top + y)});
    return framesUntil([&] { return main->hoverPixelX == x && main->hoverPixelY == y && main->hitCount() > 0; }, timeoutMs);
}

// The kind of the member a click at (x, y) selects (0 for none); the selection is dropped again.
uint32_t TitleBarClose::kindAt(int x, int y)
{
    // The hover of a point with something under it comes within a few frames.
    if (!pointAt(x, y, 1500))
        return 0;
    apptest::xdotool({"click", "1"});
    uint32_t kind = 0;
    framesUntil([&] { return !main->selection.objects.empty(); }, 10000);
    if (!main->selection.objects.empty())
        kind = main->selection.objects.front()->getTypeFlag();
    pressKeys("Escape");
    framesUntil([&] { return main->selection.objects.empty(); }, 10000);
    return kind;
}

// The title bar's close button: the right end of the frame's top strip, from the window's place on
// the screen and the frame the window manager put round it.
std::map<std::string, int> TitleBarClose::placeOnScreen() const
{
    const std::string info = apptest::capture({"/usr/bin/xwininfo", "-id", mainX});
    std::map<std::string, int> place;
    for (const char* key : {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:"}) {
        const size_t at = info.find(key);
        place[key] = at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(key));
    }
    return place;
}

std::pair<int, int> TitleBarClose::origin() const
{
    const std::map<std::string, int> place = placeOnScreen();
    return {place.at("Absolute upper-left X:"), place.at("Absolute upper-left Y:")};
}

void TitleBarClose::clickCloseButton()
{
    const std::map<std::string, int> place = placeOnScreen();
    const int x = place.at("Absolute upper-left X:"), y = place.at("Absolute upper-left Y:"), width = place.at("Width:");
    int left = 0, right = 0, top = 0, bottom = 0;
    const std::string extents = apptest::capture({"/usr/bin/xprop", "-id", mainX, "_NET_FRAME_EXTENTS"});
    ASSERT_EQ(std::sscanf(extents.c_str() + std::min(extents.find('='), extents.size()), "= %d, %d, %d, %d", &left,
                          &right, &top, &bottom),
              4)
        << extents;
    ASSERT_GT(top, 8) << "the window manager drew no title bar";
    apptest::xdotool({"mousemove", "--sync", std::to_string(x + width + right - 8), std::to_string(y - top / 2)});
    apptest::xdotool({"click", "1"});
}

// Opened, a slab region and a wall opened by double clicks, Esc twice: the title bar's close
// button asks the program to close, each time it is clicked.
TEST_F(TitleBarClose, TheCloseButtonReachesTheProgramAfterRegionAndWallWereOpened)
{
    ASSERT_NO_FATAL_FAILURE(openSampleProject(start.path() / "sample.kvtx"));
    ASSERT_TRUE(framesUntil([&] { return consoleHas("完成重叠检测"); }, 120000)) << consoleText();
    main = zel::GUI_Main::getSingletonPtr();
    mainX = xWindow("KVTA-");
    ASSERT_FALSE(mainX.empty());
    frames(20);
    // A slab region and a wall of the first floor's top view, found by clicks along rows of the
    // view's lower half (a click selects what lies under it; the selection is dropped again).
    const auto view = main->viewportPixelRect();
    int regionX = -1, regionY = -1, wallX = -1, wallY = -1;
    for (float row : {0.55f, 0.6f, 0.65f, 0.7f}) {
        const int y = int(view[1] + view[3] * row);
        for (int x = int(view[0] + view[2] * 0.3f); x < int(view[0] + view[2] * 0.7f) && wallX < 0; x += 10) {
            const uint32_t kind = kindAt(x, y);
            if (kind == zel::Plate::kTypeFlag && regionX < 0)
                regionX = x, regionY = y;
            if (kind == zel::Wall_prefab3D::kTypeFlag)
                wallX = x, wallY = y;
        }
        if (regionX >= 0 && wallX >= 0)
            break;
    }
    ASSERT_GE(regionX, 0) << "no slab region found in the view";
    ASSERT_GE(wallX, 0) << "no wall found in the view";

    for (const auto& [x, y] : {std::pair{regionX, regionY}, std::pair{wallX, wallY}}) {
        ASSERT_TRUE(pointAt(x, y));
        apptest::xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
        frames(30);
    }
    for (int i = 0; i < 2; ++i) {
        pressKeys("Escape");
        frames(10);
    }
    for (int close = 1; close <= 2; ++close) {
        ASSERT_NO_FATAL_FAILURE(clickCloseButton());
        EXPECT_TRUE(framesUntil([&] { return closes == close; }, 20000)) << "close " << close;
        EXPECT_FALSE(main->tutorialManager && main->tutorialManager->isVisible()) << "close " << close;
    }
}

}  // namespace
