// The search panel and the object context menu of the running program under a virtual X server,
// with a small project written here (one named column away from the stored view, phase 2):
// Ctrl+F opens the floating "搜索构件"; a typed piece of the column's name, the search button and
// a click on the result row select the column and frame it (the view's centre shows it,
// search_framed.png); a right click on it and "锁定", then Ctrl+S: the saved column is locked.
// The program runs with KVTA_CONSOLE_ECHO, so its console lines reach its output file, on which
// the test waits. Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../app/AppProcess.h"
#include "../../app/gui/WindowProjectFixtures.h"
#include "../../app/gui/WindowSearch.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "vorn/core/ColourValue.h"
#include "vorn/core/Image.h"

namespace {

namespace fs = std::filesystem;

struct SearchShot {
    bool take(const fs::path& file)
    {
        if (testsupport::runProgram({"/usr/bin/import", "-window", "root", file.string()}) != 0)
            return false;
        const std::string bytes = testsupport::readFileBytes(file);
        image.loadFromMemory(bytes.data(), bytes.size());
        return image.getWidth() > 0;
    }
    bool isBackground(int x, int y) const
    {
        const VORN::ColourValue c = image.getColourAt(uint32_t(x), uint32_t(y), 0);
        auto near170 = [](float v) { return std::abs(int(v * 255.0f + 0.5f) - 170) <= 2; };
        return near170(c.r) && near170(c.g) && near170(c.b);
    }
    VORN::Image image;
};

bool searchWindowGeometry(const std::string& window, int& x, int& y, int& w, int& h)
{
    const std::string out = apptest::capture({"/usr/bin/xdotool", "getwindowgeometry", window});
    const size_t p = out.find("Position: "), g = out.find("Geometry: ");
    if (p == std::string::npos || g == std::string::npos)
        return false;
    return std::sscanf(out.c_str() + p, "Position: %d,%d", &x, &y) == 2 &&
           std::sscanf(out.c_str() + g, "Geometry: %dx%d", &w, &h) == 2;
}

std::vector<zel::Column2*> savedColumns(zel::ObjectManager& m)
{
    std::vector<zel::Column2*> out;
    for (const auto& floor : m.currentBuilding().floors)
        for (const auto& c : floor->getChildren())
            if (auto* column = dynamic_cast<zel::Column2*>(c.get()); column && !column->isRemoved())
                out.push_back(column);
    return out;
}

class SearchAndLockWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        ASSERT_TRUE(fs::exists(apptest::kvtaProgram()));
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
    }
    void TearDown() override { apptest::killChild(kvta); }

    // One floor with the column "KZ77" at (2, 1), 0.6 m square and 2.4 m high, in phase 2; the
    // stored top view looks at (10, 10), where nothing is.
    void writeProject(const fs::path& file)
    {
        zel::setStartupFolderForTesting(start.str());
        zel::setCurrentUserName("");
        zel::GraphicsSystem graphics;
        graphics.createProjectServices();
        zel::ObjectManager& m = zel::ObjectManager::getSingleton();
        auto detail = std::dynamic_pointer_cast<zel::Column2D_Data>(
            zel::getPropertyLibrary(zel::kPropertyColumnSection).getOrCreate("Z600"));
        ASSERT_TRUE(detail);
        detail->size_x = detail->size_y = 0.6f;
        detail->relayout();
        std::shared_ptr<zel::FloorLayer> floor = m.currentBuilding().addFloor(1);
        floor->storeyHeight = 3.0f;
        floor->search = std::make_shared<zel::BPCSearch>();
        auto column = zel::makeObject<zel::Column2>();
        floor->addChild(column);
        column->setPosition(VORN::Vector3(2, 0, 1), false, false);
        column->setOutline(apptest::squareOutline(0.3f));
        auto result = floor->search->createResult(1);
        result->columnSettingName = "Z600";
        for (auto [x, z] : {std::pair{1.7f, 0.7f}, {2.3f, 0.7f}, {2.3f, 1.3f}, {1.7f, 1.3f}})
            result->recognisedOutline.push_back(VORN::Vector3(x, 0, z));
        column->linkReference(result);
        column->thickness = 2.4f;
        column->name = "KZ77";
        column->verbatimName = true;
        column->setDetailFlag(1);
        column->markRenderDataDirty();
        column->regenerate();
        graphics.workPhase = 2;
        m.savedView = apptest::storedTopView(10.0f, 10.0f);
        ASSERT_TRUE(graphics.writeProject(file.string(), true, 0));
    }

    std::string output() const { return testsupport::readFileBytes(start.path() / "kvta.txt"); }
    bool waitForOutput(const std::string& text, size_t from, int timeoutMs) const
    {
        return apptest::waitUntil(
            [&] {
                const std::string out = output();
                return out.size() > from && out.find(text, from) != std::string::npos;
            },
            timeoutMs);
    }
    // The pixels of a root-window area, to see that the program drew something new.
    static std::string area(int x, int y, int w, int h) { return apptest::areaPixels(x, y, w, h); }
    // Waits until the area differs from what it showed, then until it stands still.
    static bool waitForChange(const std::string& old, int x, int y, int w, int h)
    {
        return apptest::waitForChangedArea(x, y, w, h, old, 30000);
    }
    static void move(int x, int y) { apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}); }
    static void click(int x, int y, int button = 1)
    {
        move(x, y);
        apptest::xdotool({"click", std::to_string(button)});
    }

    testsupport::TempDir start;
    apptest::Child kvta;
};

TEST_F(SearchAndLockWindow, CtrlFFindsAndFramesTheColumnAndTheContextMenuLocksIt)
{
    const fs::path project = start.path() / "search.kvtx";
    writeProject(project);
    kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(),
                               {"KVTA_DIALOG_ANSWERS=" + project.string(), "KVTA_CONSOLE_ECHO=1"},
                               start.path() / "kvta.txt");
    const std::string window = apptest::findWindow("KVTA-", 60000);
    ASSERT_FALSE(window.empty()) << output();
    ASSERT_TRUE(apptest::focusWindow(window));
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+o"});
    const std::string opened = apptest::findWindow("KVTA-search.kvtx", 60000);
    ASSERT_FALSE(opened.empty()) << output();
    int wx = 0, wy = 0, W = 0, H = 0;
    ASSERT_TRUE(searchWindowGeometry(opened, wx, wy, W, H));
    ASSERT_TRUE(apptest::waitForStillArea(wx, wy, W, H - 80, 60000));

    // The view area: left of the 250 px right area, above the 80 px console strip, under the
    // tool bars (its first grey row); in phase 2 the left area is 250 px wide.
    SearchShot before;
    ASSERT_TRUE(before.take(fs::current_path() / "search_before.png"));
    // The frame that hides the start page can come after a still pair of the frame before it on
    // a loaded machine: taken again until the middle of the window shows the view's background.
    apptest::waitUntil(
        [&] {
            if (before.isBackground(wx + W / 2, wy + H / 2))
                return true;
            before.take(fs::current_path() / "search_before.png");
            return false;
        },
        60000, 500);
    const int viewRight = wx + W - 250, viewBottom = wy + H - 80;
    int viewTop = -1, viewLeft = -1;
    for (int y = wy; y < viewBottom && viewTop < 0; ++y)
        if (before.isBackground(viewRight - 5, y))
            viewTop = y;
    ASSERT_GT(viewTop, wy);
    for (int x = wx; x < viewRight && viewLeft < 0; ++x)
        if (before.isBackground(x, viewBottom - 5))
            viewLeft = x;
    ASSERT_GE(viewLeft, wx);
    const int cx = (viewLeft + viewRight) / 2, cy = (viewTop + viewBottom) / 2;
    EXPECT_TRUE(before.isBackground(cx, cy)) << "the stored view shows nothing at its centre";

    // Ctrl+F: the floating search window, the keyboard in its text box.
    size_t from = output().size();
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+f"});
    const std::string search = apptest::findWindow("搜索构件", 30000);
    ASSERT_FALSE(search.empty()) << output().substr(from);
    ASSERT_TRUE(apptest::focusWindow(search));
    int sx = 0, sy = 0, sw = 0, sh = 0;
    ASSERT_TRUE(searchWindowGeometry(search, sx, sy, sw, sh));
    // The layout's root fills the window between its title bar and its 22 px bottom bar; the
    // box at (10, 10) from the root's top left, the search button at (238, 10), the first result
    // row at the top of "ans" (10, 76).
    const int rx = sx + (sw - 320) / 2, ry = sy + sh - 22 - 420;
    click(rx + 100, ry + 22);
    apptest::xdotool({"type", "--delay", "50", "77"});
    // The list shows the result row once the search ran.
    const std::string emptyList = area(rx + 10, ry + 76, 300, 30);
    click(rx + 274, ry + 23);
    ASSERT_TRUE(waitForChange(emptyList, rx + 10, ry + 76, 300, 30));
    SearchShot results;
    results.take(fs::current_path() / "search_results.png");
    from = output().size();
    click(rx + 60, ry + 76 + 10);
    ASSERT_TRUE(waitForOutput("选择了", from, 30000)) << output() << " window " << sx << "," << sy << " " << sw << "x" << sh;

    // The column is framed: the view's centre shows it once the search window is closed (its
    // close button at the right end of its title bar).
    click(sx + sw - 20, sy + 15);
    ASSERT_TRUE(apptest::waitUntil([] { return apptest::capture({"/usr/bin/xdotool", "search", "--onlyvisible", "--name",
                                                                 "搜索构件"}).empty(); },
                                   20000));
    ASSERT_TRUE(apptest::focusWindow(opened));
    move(wx + W - 100, wy + 10);
    ASSERT_TRUE(apptest::waitForStillArea(viewLeft, viewTop, viewRight - viewLeft, viewBottom - viewTop, 30000));
    SearchShot framed;
    ASSERT_TRUE(framed.take(fs::current_path() / "search_framed.png"));
    EXPECT_FALSE(framed.isBackground(cx, cy)) << "the found column is not at the view's centre";

    // A right click on it, "锁定" (the menu's first row, right of its icon column), Ctrl+S. The
    // pointer comes first and rests while frames find what lies under it (the column's face shows
    // no hover change here): a right click with nothing under the pointer cancels instead.
    const std::string unhovered = area(cx - 30, cy - 30, 60, 60);
    move(cx, cy);
    apptest::waitUntil([&] { return area(cx - 30, cy - 30, 60, 60) != unhovered; }, 3000, 100);
    apptest::waitForStillArea(cx - 30, cy - 30, 60, 60, 10000);
    const std::string noMenu = area(cx, cy, 200, 40);
    apptest::xdotool({"click", "3"});
    ASSERT_TRUE(waitForChange(noMenu, cx, cy, 200, 40)) << "no context menu";
    framed.take(fs::current_path() / "search_context_menu.png");
    click(cx + 80, cy + 17);
    const auto written = fs::last_write_time(project);
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+s"});
    ASSERT_TRUE(apptest::waitUntil([&] { return fs::last_write_time(project) != written; }, 30000))
        << output().substr(from);
    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 20000), 0);

    zel::GraphicsSystem graphics;
    graphics.createProjectServices();
    ASSERT_TRUE(graphics.loadProject(project.string(), zel::ProjectLoadMode{}));
    const auto columns = savedColumns(zel::ObjectManager::getSingleton());
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_NE(columns.front()->stateFlags & zel::BaseObject::kLocked, 0u) << "the saved column is not locked";
}

// The floating search window opens at the place stored under its key, in every run. Nobody signs
// in here, so the unnamed user's value is the global one (the unnamed section is not written).
TEST_F(SearchAndLockWindow, SearchWindowOpensAtItsStoredPlace)
{
    const fs::path project = start.path() / "search.kvtx";
    writeProject(project);
    ASSERT_TRUE(zel::setGlobalSettingValue("WINPOS_GUI_Search", "310 215"));
    ASSERT_TRUE(zel::writeSettingsFile());
    ASSERT_TRUE(fs::exists(start.path() / "config.info"));
    for (int run = 0; run < 2; ++run) {
        kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(),
                                   {"KVTA_DIALOG_ANSWERS=" + project.string(), "KVTA_CONSOLE_ECHO=1"},
                                   start.path() / "kvta.txt");
        const std::string window = apptest::findWindow("KVTA-", 60000);
        ASSERT_FALSE(window.empty()) << output();
        ASSERT_TRUE(apptest::focusWindow(window));
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+f"});
        const std::string search = apptest::findWindow("搜索构件", 30000);
        ASSERT_FALSE(search.empty()) << output();
        int sx = 0, sy = 0, sw = 0, sh = 0;
        ASSERT_TRUE(apptest::waitUntil([&] { return searchWindowGeometry(search, sx, sy, sw, sh) && sx == 310; },
                                       10000, 200));
        EXPECT_EQ(sx, 310) << "run " << run;
        EXPECT_EQ(sy, 215) << "run " << run;
        if (run == 0) {
            SearchShot shot;
            shot.take(fs::current_path() / "search_stored_place.png");
        }
        kill(kvta.pid, SIGTERM);
        EXPECT_EQ(apptest::waitChild(kvta, 20000), 0);
    }
    // The program kept the stored place (a run without a move writes nothing over it).
    zel::readSettingsFile();
    EXPECT_EQ(zel::getGlobalSettingValue("WINPOS_GUI_Search"), "310 215");
}

}  // namespace
