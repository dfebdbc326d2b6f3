// Stairs created from a section drawing in the running program under a virtual X server: a
// project of two floor layers of 2.9 m is opened, the stair page's "楼梯参数" button shows the
// stair section dialog, its import button reads the section written by ezdxf
// (tests/data/stair_section/write_section.py), the user assigns the ±0.000 line, the walls, the
// support ends and the step starts by clicking them in the view (one click undone with "u" and
// made again), types a refused storey height and a stair width of 2600, creates the stairs and
// places them in plan with two clicks. Ctrl+S saves, and a child process reads the file back: one
// stair 2600 wide on each floor layer. Overlay colours are probed on
// a screenshot. The program runs with KVTA_CONSOLE_ECHO, so the test waits on its console lines;
// the screenshots stair_section_*.png lie in the working folder. Run under
// xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../app/AppProcess.h"
#include "../../app/gui/ScreenPicture.h"
#include "../../app/gui/WindowSearch.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "stair/Stair.h"
#include "ui/ViewWindow.h"

namespace {

namespace fs = std::filesystem;

// Writes a project of two floor layers of 2.9 m in phase 2 with a top view, in a child process.
bool writeTwoStoreyProject(const fs::path& file, const fs::path& start)
{
    const pid_t child = fork();
    if (child == 0) {
        zel::setStartupFolderForTesting(start.string());
        zel::setCurrentUserName("");
        zel::GraphicsSystem graphics;
        graphics.createProjectServices();
        zel::ObjectManager& m = zel::ObjectManager::getSingleton();
        for (int i = 0; i < 2; ++i)
            m.currentBuilding().addFloor(1)->storeyHeight = 2.9f;
        m.currentBuilding().restackFloors();
        graphics.workPhase = 2;
        zel::SavedView& v = m.savedView;
        v.flag = 1;
        v.orientation = {0.70710678f, -0.70710678f, 0.0f, 0.0f};
        v.position = {0.0f, 50.0f, 0.0f};
        v.orthoWidth = 12.0f;
        v.orthoHeight = 8.0f;
        v.nearClip = 0.1f;
        v.farClip = 500.0f;
        v.shownFloor = -1;
        v.orbitCentre = {0.0f, 0.0f, 0.0f};
        v.orbitDistance = 50.0f;
        _exit(graphics.writeProject(file.string(), true, 0) ? 0 : 1);
    }
    apptest::Child writer;
    writer.pid = child;
    return apptest::waitChild(writer, 60000) == 0;
}

// The stairs of each floor layer of the saved project and the width of the last one in
// millimetres, two numbers a floor, read in a child process.
std::vector<int> stairsPerFloor(const fs::path& project, const fs::path& start)
{
    const fs::path listing = project.string() + ".txt";
    const pid_t child = fork();
    if (child == 0) {
        zel::setStartupFolderForTesting(start.string());
        zel::setCurrentUserName("");
        zel::GraphicsSystem graphics;
        graphics.createProjectServices();
        if (!graphics.loadProject(project.string(), zel::ProjectLoadMode{}))
            _exit(2);
        std::ofstream out(listing);
        for (const auto& floor : zel::ObjectManager::getSingleton().currentBuilding().floors) {
            int n = 0, widthMm = 0;
            for (const zel::Stair* s : floor->childrenOfType<zel::Stair>())
                if (!s->isRemoved()) {
                    ++n;
                    widthMm = int(std::lround(double(s->getSetting().width) * 1000.0));
                }
            out << n << ' ' << widthMm << '\n';
        }
        out.close();
        _exit(out ? 0 : 3);
    }
    apptest::Child reader;
    reader.pid = child;
    std::vector<int> counts;
    if (apptest::waitChild(reader, 60000) != 0)
        return counts;
    std::istringstream in(testsupport::readFileBytes(listing));
    for (int n = 0; in >> n;)
        counts.push_back(n);
    return counts;
}

std::map<std::string, int> geometryOf(const std::string& window)
{
    std::istringstream geometry(apptest::capture({"/usr/bin/xdotool", "getwindowgeometry", "--shell", window}));
    std::map<std::string, int> g;
    for (std::string line; std::getline(geometry, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    return g;
}

// The drawing's lines and texts: dark grey on the view's light grey (notices in colour are not).
bool isDrawn(const unsigned char* c)
{
    return c[0] < 120 && c[1] < 120 && c[2] < 120;
}

// The drawing's extent on the screen: the box of its dark pixels inside the area.
struct ScreenBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool valid() const { return right > left && bottom > top; }
};

ScreenBox drawnBox(const apptest::Picture& p, int x0, int y0, int x1, int y1)
{
    ScreenBox b;
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x)
            if (isDrawn(p.at(x, y))) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    return b;
}

class StairSectionWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        ASSERT_TRUE(fs::exists(apptest::kvtaProgram()));
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
    }
    void TearDown() override { apptest::killChild(kvta); }

    std::string output() const { return testsupport::readFileBytes(out()); }
    fs::path out() const { return start.path() / "kvta.txt"; }
    size_t echoed(const std::string& text) const { return apptest::countEchoed(out(), "console", text); }
    // A click once the program has taken the pointer's move there (its window echoes the
    // pointer), so that the click meets what lies under the pointer.
    void clickAt(int x, int y)
    {
        EXPECT_TRUE(apptest::pointTo(out(), x, y)) << "the pointer's move to " << x << "," << y << " was not taken";
        apptest::xdotool({"click", "1"});
    }

    testsupport::TempDir start;
    fs::path project = start.path() / "stairs.kvtx";
    fs::path section = start.path() / "section.dxf";
    apptest::Child kvta;
};

TEST_F(StairSectionWindow, StairsAreCreatedFromTheSectionAndPlacedIntoTheFloorLayers)
{
    ASSERT_TRUE(writeTwoStoreyProject(project, start.path()));
    std::string written;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       (testsupport::dataDir() / "stair_section" / "write_section.py").string(),
                                       section.string()},
                                      &written),
              0)
        << written;
    kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(),
                               {"KVTA_DIALOG_ANSWERS=" + project.string() + "|" + section.string(),
                                "KVTA_MESSAGE_ANSWERS=yes", "KVTA_CONSOLE_ECHO=1"},
                               out());
    const std::string window = apptest::findWindow("KVTA-", 60000);
    ASSERT_FALSE(window.empty()) << output();
    ASSERT_TRUE(apptest::focusWindow(window));
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+o"});
    const std::string opened = apptest::findWindow("KVTA-stairs.kvtx", 60000);
    ASSERT_FALSE(opened.empty()) << output();
    // The main window on the left 900 pixels, the dialog beside it.
    apptest::xdotool({"windowmove", "--sync", opened, "0", "0"});
    apptest::xdotool({"windowsize", "--sync", opened, "900", "1150"});
    std::map<std::string, int> g = geometryOf(opened);
    ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 60000));

    // The stair page (the seventh tab, 52 pixels each from x 4), then its first button.
    clickAt(g["X"] + 4 + 52 * 6 + 26, g["Y"] + 12);
    // The page's button row drawn before its first button is clicked.
    ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"] + 24, 600, 30, 20000));
    clickAt(g["X"] + 35, g["Y"] + 24 + 15);
    const std::string dialog = apptest::findWindow("按剖面创建楼梯", 30000);
    ASSERT_FALSE(dialog.empty()) << output();
    apptest::xdotool({"windowmove", "--sync", dialog, "920", "0"});
    std::map<std::string, int> d = geometryOf(dialog);
    ASSERT_TRUE(apptest::waitForStillArea(d["X"], d["Y"], d["WIDTH"], d["HEIGHT"], 30000));
    const int top = d["Y"] + zel::ViewWindow::kTitleBarHeight;
    apptest::shoot("stair_section_dialog.png");

    // Import: the file dialog takes the section.
    const size_t imported = echoed("导入完成");
    clickAt(d["X"] + 85, top + 22);
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "导入完成", imported + 1)) << output();
    ASSERT_EQ(echoed("导入完成"), imported + 1) << "one import";
    g = geometryOf(opened);
    ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 60000));
    const apptest::Picture shot = apptest::shoot("stair_section_imported.png");
    ASSERT_GT(shot.width, 0);
    // The drawing's box is its extent,
    // x -300 .. 4700 and y -100 .. 5900 (the view lies between the left panel and the side bar).
    const ScreenBox box = drawnBox(shot, g["X"] + 150, g["Y"] + 60, g["X"] + 612, g["Y"] + g["HEIGHT"] - 100);
    ASSERT_TRUE(box.valid());
    ASSERT_GT(box.right - box.left, 200) << box.left << "," << box.top << " " << box.right << "," << box.bottom;
    const auto sx = [&](float x) { return box.left + int(std::lround((x + 300) * float(box.right - box.left) / 5000.0f)); };
    const auto sy = [&](float y) { return box.bottom - int(std::lround((y + 100) * float(box.bottom - box.top) / 6000.0f)); };
    // A button of the dialog, pressed again while its console line does not come (a click that
    // only brings the window forward is not a press).
    const auto press = [&](int x, int y, const std::string& echo) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const size_t before = echoed(echo);
            if (!apptest::focusWindow(dialog))
                continue;
            clickAt(d["X"] + x, top + y);
            if (apptest::waitForEcho(out(), "console", echo, before + 1, 5000))
                return true;
        }
        return false;
    };
    static const std::map<int, std::string> kPrompts = {{223, "请指定0.000标高线"},
                                                        {339, "请指定楼梯间墙竖线"},
                                                        {455, "请指定 < 支座端部 > 处竖线"},
                                                        {571, "请指定 < 踏步起步 > 处竖线"}};
    // The pointer on a line of the drawing until the program's pick finds it there (its echo
    // "pick: X Y segment"): the scene tree that picks takes the imported lines some frames after
    // they are drawn. Each look is a fresh move, a pixel aside and back.
    const auto pointToLine = [&](int x, int y) {
        const std::string here = std::to_string(x) + " " + std::to_string(y);
        return apptest::waitUntil(
            [&] {
                apptest::pointTo(out(), x + 1, y);
                apptest::pointTo(out(), x, y);
                const std::vector<std::string> picks = apptest::echoedLines(out(), "pick");
                return !picks.empty() && picks.back() == here + " segment";
            },
            120000, 100);
    };
    const auto assign = [&](int button, const std::vector<std::pair<float, float>>& points) {
        ASSERT_TRUE(press(button, 87, kPrompts.at(button))) << output();
        ASSERT_TRUE(apptest::focusWindow(opened));
        for (const auto& [x, y] : points) {
            const size_t before = echoed("指定成功......");
            EXPECT_TRUE(pointToLine(sx(x), sy(y))) << "no line of the drawing under " << sx(x) << "," << sy(y);
            clickAt(sx(x), sy(y));
            ASSERT_TRUE(apptest::waitForEcho(out(), "console", "指定成功......", before + 1, 20000))
                << "(" << x << ", " << y << ") at " << sx(x) << "," << sy(y) << "\n" << output();
        }
    };
    // Typed values: a storey height beyond 10 m is refused; the stair width is taken.
    const auto typeInto = [&](int x, int y, const std::string& value) {
        ASSERT_TRUE(apptest::focusWindow(dialog));
        // The keys follow the click in the X server's order: the box has taken the press first.
        clickAt(d["X"] + x, top + y);
        // The box's text goes key by key (the edit box knows no select-all key).
        apptest::xdotool({"key", "End"});
        for (int i = 0; i < 8; ++i)
            apptest::xdotool({"key", "BackSpace"});
        apptest::xdotool({"type", "--delay", "60", value});
        apptest::xdotool({"key", "Return"});
    };
    const size_t refusals = echoed("输入的数据有误，请重新输入......");
    typeInto(339, 255, "20000");
    EXPECT_TRUE(apptest::waitForEcho(out(), "console", "输入的数据有误，请重新输入......", refusals + 1, 10000)) << output();
    typeInto(339, 119, "2600");
    assign(223, {{2000, 0}});
    // The width was taken before the button pressed after it (the program takes the events in
    // their order): no second refusal.
    EXPECT_EQ(echoed("输入的数据有误，请重新输入......"), refusals + 1) << output();
    assign(339, {{0, 4000}, {4400, 4000}});
    assign(455, {{600, 100}, {3680, 1550}, {600, 3000}, {3680, 4450}, {600, 5700}});
    assign(571, {{1150, 100}, {3180, 1550}, {1150, 3000}});
    // "u" takes the last step-start line back while the dialog is shown; it is picked again.
    const auto colourNear = [&](const apptest::Picture& p, int x, int y, auto&& is) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (is(p.at(x + dx, y + dy)))
                    return true;
        return false;
    };
    const auto green = [](const unsigned char* c) { return c[1] > 140 && c[0] < 80 && c[2] < 80; };
    // The upper storey's first flight is previewed (cyan) once its step start is assigned.
    const auto upperFlightShown = [&](const apptest::Picture& p) {
        for (int y = sy(5700); y < sy(3000); ++y)
            for (int x = sx(700); x < sx(3600); ++x) {
                const unsigned char* c = p.at(x, y);
                if (c[0] < 60 && c[1] > 140 && c[2] > 140)
                    return true;
            }
        return false;
    };
    ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 30000));
    EXPECT_TRUE(upperFlightShown(apptest::shoot("stair_section_before_undo.png")));
    ASSERT_TRUE(apptest::focusWindow(opened));
    ASSERT_TRUE(apptest::enterCommandLine(out(), "u")) << output();
    ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 30000));
    const apptest::Picture undone = apptest::shoot("stair_section_undone.png");
    EXPECT_FALSE(upperFlightShown(undone)) << "the undone step start still has its flight";
    EXPECT_FALSE(colourNear(undone, sx(1150), sy(3050), green)) << "the undone step start is still drawn";
    EXPECT_TRUE(colourNear(undone, sx(1150), sy(50), green)) << "the first step start went too";
    assign(571, {{1150, 3000}, {3180, 4450}});
    ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 30000));

    // The overlays in their colours: level lines red, walls yellow, support ends blue, step
    // starts green, flights cyan (up to the right) and purple (up to the left).
    const apptest::Picture assigned = apptest::shoot("stair_section_assigned.png");
    EXPECT_TRUE(colourNear(assigned, sx(2000), sy(0), [](const unsigned char* c) { return c[0] > 140 && c[1] < 80 && c[2] < 80; }));
    EXPECT_TRUE(colourNear(assigned, sx(0), sy(4000), [](const unsigned char* c) { return c[0] > 140 && c[1] > 140 && c[2] < 80; }));
    EXPECT_TRUE(colourNear(assigned, sx(3680), sy(4450), [](const unsigned char* c) { return c[2] > 130 && c[0] < 60 && c[1] < 60; }));
    // (The line picked last wears the pick highlight: another step start is probed.)
    EXPECT_TRUE(colourNear(assigned, sx(3180), sy(1550), green));
    bool cyan = false, purple = false;
    for (int y = sy(5800); y < sy(0); ++y)
        for (int x = sx(600); x < sx(3680); ++x) {
            const unsigned char* c = assigned.at(x, y);
            cyan |= c[0] < 60 && c[1] > 140 && c[2] > 140;
            purple |= c[0] > 130 && c[1] < 60 && c[2] > 130;
        }
    EXPECT_TRUE(cyan);
    EXPECT_TRUE(purple);

    // Create, then place: a base point and a direction in the plan view.
    // Creating says nothing; placement says "先创建楼梯......" when nothing was created.
    bool placing = false;
    for (int attempt = 0; attempt < 3 && !placing; ++attempt) {
        ASSERT_TRUE(apptest::focusWindow(dialog));
        clickAt(d["X"] + 415, top + 22);
        // The created stairs drawn in the view before placing starts.
        ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 30000));
        apptest::shoot("stair_section_created.png");
        const size_t started = echoed("请先指定定位基点"), refused = echoed("先创建楼梯......");
        clickAt(d["X"] + 575, top + 22);
        apptest::waitUntil([&] { return echoed("请先指定定位基点") > started || echoed("先创建楼梯......") > refused; },
                           5000, 100);
        placing = echoed("请先指定定位基点") > started;
    }
    ASSERT_TRUE(placing) << output();
    ASSERT_TRUE(apptest::focusWindow(opened));
    const int cx = g["X"] + 380, cy = g["Y"] + 500;
    clickAt(cx, cy);
    // The direction's preview follows the pointer once the program has taken its move.
    ASSERT_TRUE(apptest::pointTo(out(), cx + 150, cy)) << output();
    ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 30000));
    apptest::shoot("stair_section_turning.png");
    clickAt(cx + 150, cy);
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "完成按剖面创建楼梯", 1, 20000)) << output();
    ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 30000));
    apptest::shoot("stair_section_placed.png");

    // Saved and read back: one stair on each floor layer.
    const auto before = fs::last_write_time(project);
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+s"});
    ASSERT_TRUE(apptest::waitUntil([&] { return fs::last_write_time(project) != before; }, 30000)) << output();
    const fs::path copy = start.path() / "saved.kvtx";
    fs::copy_file(project, copy, fs::copy_options::overwrite_existing);
    EXPECT_EQ(stairsPerFloor(copy, start.path()), (std::vector<int>{1, 2600, 1, 2600})) << output();
}

}  // namespace
