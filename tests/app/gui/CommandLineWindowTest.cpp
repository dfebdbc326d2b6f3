// Commands typed into the running program's console, with a small project (one floor, a stored
// top view) opened: "line" with three points clicked in the view and "c" draws a triangle of
// auxiliary lines, "u" takes it away, unknown text is refused and "loadhotkey" with "d" writes
// the hotkey file. Checked from outside: the program echoes its console, prompts and command
// line (KVTA_CONSOLE_ECHO), which the test waits on; xdotool types and clicks, import takes
// root-window screenshots (command_line_*.png in the working folder) and Tesseract reads the
// console strip to confirm what the echo said.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

#include "../AppProcess.h"
#include "StartFolderResource.h"
#include "TestSupport.h"
#include "ScreenPicture.h"
#include "WindowProjectFixtures.h"
#include "WindowSearch.h"
#include "app/GraphicsSystem.h"
#include "foundation/CurrentUser.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"

namespace {

namespace fs = std::filesystem;

using apptest::Picture;
using apptest::shoot;

// Pixels of the box around (cx, cy) that look like the auxiliary-line colour (dark red: red
// clearly above green and blue).
int redPixelsInBox(const Picture& p, int cx, int cy, int halfWidth, int halfHeight)
{
    int count = 0;
    for (int j = cy - halfHeight; j <= cy + halfHeight; ++j)
        for (int i = cx - halfWidth; i <= cx + halfWidth; ++i) {
            if (i < 0 || j < 0 || i >= p.width || j >= p.height)
                continue;
            const unsigned char* c = p.at(i, j);
            if (c[0] > 60 && c[0] > c[1] + 30 && c[0] > c[2] + 30)
                ++count;
        }
    return count;
}

// Tesseract's reading (chi_sim) of a strip of the last screenshot, enlarged three times.
std::string readStrip(const std::string& shotName, int x, int y, int width, int height)
{
    const fs::path shot = fs::current_path() / shotName;
    const fs::path strip = fs::current_path() / ("strip_" + shotName);
    testsupport::runProgram({"/usr/bin/convert", shot.string(), "-crop",
                             std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
                                 std::to_string(y),
                             "+repage", "-resize", "300%", "-colorspace", "Gray", strip.string()});
    std::string text;
    testsupport::runProgram({"/usr/bin/tesseract", strip.string(), "-", "-l", "chi_sim", "--psm", "6"}, &text);
    // Tesseract puts blanks between Chinese characters.
    std::string joined;
    for (char c : text)
        if (c != ' ')
            joined += c;
    return joined;
}

// The window's place on the root window.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

Geometry geometryOf(const std::string& window)
{
    Geometry g;
    std::istringstream in(apptest::capture({"/usr/bin/xdotool", "getwindowgeometry", "--shell", window}));
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X")
            g.x = value;
        else if (key == "Y")
            g.y = value;
        else if (key == "WIDTH")
            g.width = value;
        else if (key == "HEIGHT")
            g.height = value;
    }
    return g;
}

class CommandLineWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        ASSERT_TRUE(fs::exists(apptest::kvtaProgram()));
        // resource/ of the start folder links every entry of the source tree's but the hotkey
        // file, which the program writes here and never into the checkout.
        apptest::linkResourceEntries(start.path(), {"hotkey.txt"});
    }
    void TearDown() override { apptest::killChild(kvta); }

    // One floor and a stored top view 6 m x 4 m over the origin, written by a child process so
    // that this process's start folder and project keys stay those of the other tests.
    bool writeProject(const fs::path& file)
    {
        const pid_t child = fork();
        if (child == 0) {
            zel::setStartupFolderForTesting(start.str());
            zel::setCurrentUserName("");
            zel::GraphicsSystem graphics;
            graphics.createProjectServices();
            zel::ObjectManager& m = zel::ObjectManager::getSingleton();
            m.currentBuilding().addFloor(1);
            m.savedView = apptest::storedTopView(0.0f, 0.0f);
            _exit(graphics.writeProject(file.string(), true, 0) ? 0 : 1);
        }
        apptest::Child writer;
        writer.pid = child;
        return apptest::waitChild(writer, 60000) == 0;
    }

    std::string output() const { return testsupport::readFileBytes(start.path() / "kvta.txt"); }

    // The program started without a project, its console echoed into out: its window focused
    // once the console says it has started.
    void startInNewProject(const fs::path& out, std::string& window)
    {
        kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(), {"KVTA_CONSOLE_ECHO=1"}, out);
        window = apptest::findWindow(apptest::kNewProjectTitle, 60000);
        ASSERT_FALSE(window.empty()) << output();
        ASSERT_TRUE(apptest::focusWindow(window));
        ASSERT_TRUE(apptest::waitForEcho(out, "console", "程序已启动")) << output();
    }

    testsupport::TempDir start;
    apptest::Child kvta;
};

TEST_F(CommandLineWindow, LineTriangleUndoRefusalAndHotkeyReset)
{
    const fs::path project = start.path() / "small.kvtx";
    ASSERT_TRUE(writeProject(project));
    ASSERT_TRUE(fs::exists(project));
    const fs::path out = start.path() / "kvta.txt";
    kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(),
                               {"KVTA_DIALOG_ANSWERS=" + project.string(), "KVTA_CONSOLE_ECHO=1"}, out);
    const std::string window = apptest::findWindow(apptest::kNewProjectTitle, 60000);
    ASSERT_FALSE(window.empty()) << output();
    ASSERT_TRUE(apptest::focusWindow(window));
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+o"});
    ASSERT_FALSE(apptest::findWindow("KVTA-small.kvtx", 60000).empty()) << output();

    const Geometry g = geometryOf(window);
    ASSERT_GT(g.width, 400);
    // The opened project is drawn: the window above the console strip (where the caret blinks)
    // shows the same picture twice in a row.
    ASSERT_TRUE(apptest::waitForStillArea(g.x, g.y, g.width, g.height - 80, 60000));
    // The middle of the 3D view (left of the 250 px right area, between the tool bars and the
    // 80 px console strip), where the triangle is drawn, and the console strip.
    const int viewTop = g.y + 100, viewBottom = g.y + g.height - 80, viewRight = g.x + g.width - 250;
    const int cx = (g.x + viewRight) / 2, cy = (viewTop + viewBottom) / 2;
    const int boxHalfWidth = (viewRight - g.x) / 3, boxHalfHeight = (viewBottom - viewTop) / 3;
    auto redInView = [&](const Picture& p) { return redPixelsInBox(p, cx, cy, boxHalfWidth, boxHalfHeight); };
    const int stripY = g.y + g.height - 80, stripHeight = 80;
    const Picture before = shoot("command_line_before.png");
    ASSERT_GT(before.width, 0);
    const int redBefore = redInView(before);
    // The program's state comes from its console echo; the strip, shot and read by Tesseract,
    // only confirms that the console shows it (it is drawn a frame or two later). Its left part
    // holds the texts read, and keeps each reading short on a busy machine; what was read last.
    const int stripWidth = std::min(600, viewRight - g.x);
    auto consoleShows = [&](const std::string& shotName, const std::string& text) {
        std::string read;
        apptest::waitUntil(
            [&] {
                shoot(shotName);
                read = readStrip(shotName, g.x, stripY, stripWidth, stripHeight);
                return read.find(text) != std::string::npos;
            },
            180000, 300);
        return read;
    };
    // The view shot until it passes the check; the last shot.
    auto viewShows = [&](const std::string& shotName, auto check) {
        Picture p;
        apptest::waitUntil(
            [&] {
                p = shoot(shotName);
                return check(p);
            },
            120000, 300);
        return p;
    };

    ASSERT_TRUE(apptest::enterCommandLine(out, "line")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out, "console", "画线")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out, "prompt", "请选择或者输入起始点")) << output();
    // The command line shows the command's prompt (the console's last lines may scroll on with
    // what other work reports meanwhile).
    const std::string started = consoleShows("command_line_started.png", "起始点");
    EXPECT_NE(started.find("起始点"), std::string::npos) << started;

    // Three clicks in the 3D view pick the corners on the plan, then "c" closes the triangle.
    // The program has taken a click when it prints the point.
    auto pointsTaken = [&] {
        return apptest::countEchoed(out, "console", "起始点") + apptest::countEchoed(out, "console", "当前点");
    };
    for (const auto& [dx, dy] : {std::pair{-150, 80}, std::pair{150, 80}, std::pair{0, -120}}) {
        const size_t taken = pointsTaken();
        apptest::xdotool({"mousemove", "--sync", std::to_string(cx + dx), std::to_string(cy + dy)});
        apptest::xdotool({"click", "1"});
        ASSERT_TRUE(apptest::waitUntil([&] { return pointsTaken() > taken; }, 60000)) << output();
    }
    const std::string console = consoleShows("command_line_points.png", "当前点");
    EXPECT_NE(console.find("当前点"), std::string::npos) << console;
    const size_t commandPrompts = apptest::countEchoed(out, "prompt", "<命令>");
    ASSERT_TRUE(apptest::enterCommandLine(out, "c")) << output();
    // Closed and ended: the console is back at its command prompt.
    ASSERT_TRUE(apptest::waitForEcho(out, "prompt", "<命令>", commandPrompts + 1)) << output();
    apptest::xdotool({"mousemove", "--sync", std::to_string(g.x + g.width - 100), std::to_string(g.y + 10)});
    // Three edges of about a metre or two each, in the auxiliary lines' dark red.
    const Picture drawn =
        viewShows("command_line_triangle.png", [&](const Picture& p) { return redInView(p) > redBefore + 300; });
    EXPECT_GT(redInView(drawn), redBefore + 300) << redBefore;

    ASSERT_TRUE(apptest::enterCommandLine(out, "u")) << output();
    const Picture undone =
        viewShows("command_line_undone.png", [&](const Picture& p) { return redInView(p) < redBefore + 100; });
    EXPECT_LT(redInView(undone), redBefore + 100) << redBefore;

    ASSERT_TRUE(apptest::enterCommandLine(out, "xyz")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out, "console", "参数错误")) << output();
    const std::string refused = consoleShows("command_line_refused.png", "参数错误");
    EXPECT_NE(refused.find("参数错误"), std::string::npos) << refused;

    ASSERT_TRUE(apptest::enterCommandLine(out, "loadhotkey")) << output();
    ASSERT_TRUE(apptest::enterCommandLine(out, "d")) << output();
    const fs::path hotkeys = start.path() / "resource" / "hotkey.txt";
    apptest::waitUntil([&] { return fs::exists(hotkeys) && fs::file_size(hotkeys) == 4100u; }, 60000);
    ASSERT_TRUE(fs::exists(hotkeys)) << output();
    EXPECT_EQ(fs::file_size(hotkeys), 4100u);
    EXPECT_FALSE(fs::is_symlink(hotkeys));

    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 20000), 0) << output();
}

// A plan point as the console prints it, "X=<mm> , Y=<mm> , Z=<mm>"; false when the text
// holds none.
struct PlanPoint {
    double x = 0, y = 0, z = 0;
};

bool parsePlanPoint(const std::string& text, PlanPoint& p)
{
    const size_t at = text.find("X=");
    return at != std::string::npos &&
           std::sscanf(text.c_str() + at, "X=%lf , Y=%lf , Z=%lf", &p.x, &p.y, &p.z) == 3;
}

// A new, empty project, as a newcomer finds it: "line" and clicks at three places of the view,
// then a fourth on the first, draw a triangle whose corners lie on the floor's plane where the
// clicks were. The console prints each point taken, so the fourth click prints the first corner
// again. Move and click come without a pause, as a busy machine delivers them.
TEST_F(CommandLineWindow, ClicksInAnEmptyProjectDrawATriangleWhereTheyWere)
{
    const fs::path out = start.path() / "kvta.txt";
    std::string window;
    ASSERT_NO_FATAL_FAILURE(startInNewProject(out, window));
    const Geometry g = geometryOf(window);
    ASSERT_GT(g.width, 400);
    ASSERT_TRUE(apptest::waitForStillArea(g.x, g.y, g.width, g.height - 80, 60000));
    const int viewTop = g.y + 100, viewBottom = g.y + g.height - 80, viewRight = g.x + g.width - 250;
    // Left of the start page, which a new project shows over the middle of the view (from 0.3
    // of the view's width on).
    const int pageLeft = g.x + (viewRight - g.x) * 3 / 10;
    const int cx = (g.x + pageLeft) / 2, cy = (viewTop + viewBottom) / 2;
    const int hw = std::min(150, (pageLeft - g.x) / 2 - 20);
    ASSERT_GT(hw, 60);
    // The pointer rests in the view first: the hover before the command is what the old
    // fallback kept.
    apptest::xdotool({"mousemove", "--sync", std::to_string(cx + 40), std::to_string(cy - 30)});
    const Picture before = shoot("empty_line_before.png");

    ASSERT_TRUE(apptest::enterCommandLine(out, "line")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out, "prompt", "请选择或者输入起始点")) << output();
    const std::pair<int, int> pixels[] = {
        {cx - hw, cy + 80}, {cx + hw, cy + 80}, {cx, cy - 120}, {cx - hw, cy + 80}};
    for (size_t i = 0; i < 4; ++i) {
        const auto [px, py] = pixels[i];
        apptest::xdotool({"mousemove", std::to_string(px), std::to_string(py), "click", "1"});
        // The program has taken the click when it prints the point.
        ASSERT_TRUE(i == 0 ? apptest::waitForEcho(out, "console", "起始点")
                           : apptest::waitForEcho(out, "console", "当前点", i))
            << "click " << i << "\n" << output();
    }
    std::vector<PlanPoint> corners;
    for (const std::string& line : apptest::echoedLines(out, "console")) {
        PlanPoint p;
        if ((line.find("起始点") != std::string::npos || line.find("当前点") != std::string::npos) &&
            parsePlanPoint(line, p))
            corners.push_back(p);
    }
    // The start, then each point taken: the three corners and the first once more.
    ASSERT_EQ(corners.size(), 4u) << output();
    corners.pop_back();
    // The plan looks straight down with north up, so a pixel to the right is +X and a pixel
    // down is -Y, at one scale; every corner lies on the floor's plane (Z=0).
    const double scale = (corners[1].x - corners[0].x) / double(pixels[1].first - pixels[0].first);
    EXPECT_GT(scale, 1.0) << "mm per pixel";
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const double wantX = corners[0].x + scale * (pixels[i].first - pixels[0].first);
        const double wantY = corners[0].y - scale * (pixels[i].second - pixels[0].second);
        EXPECT_NEAR(corners[i].x, wantX, 2 * scale) << output();
        EXPECT_NEAR(corners[i].y, wantY, 2 * scale) << output();
        EXPECT_EQ(corners[i].z, 0.0) << output();
    }

    // The pixels confirm it: each edge's middle is drawn in the auxiliary lines' dark red.
    apptest::xdotool({"mousemove", "--sync", std::to_string(g.x + g.width - 100), std::to_string(g.y + 10)});
    auto edgesDrawn = [&](const Picture& p) {
        for (size_t i = 0; i < 3; ++i) {
            const int mx = (pixels[i].first + pixels[i + 1].first) / 2;
            const int my = (pixels[i].second + pixels[i + 1].second) / 2;
            if (redPixelsInBox(p, mx, my, 6, 6) <= redPixelsInBox(before, mx, my, 6, 6))
                return false;
        }
        return true;
    };
    Picture drawn;
    apptest::waitUntil(
        [&] {
            drawn = shoot("empty_line_triangle.png");
            return edgesDrawn(drawn);
        },
        60000, 300);
    EXPECT_TRUE(edgesDrawn(drawn));

    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 20000), 0) << output();
}

// Typed points: "line", "0,0" and "18000,12000" print the start and then the point just taken,
// as the user typed them (not the start once more).
TEST_F(CommandLineWindow, TypedPointsPrintThePointJustTaken)
{
    const fs::path out = start.path() / "kvta.txt";
    std::string window;
    ASSERT_NO_FATAL_FAILURE(startInNewProject(out, window));

    ASSERT_TRUE(apptest::enterCommandLine(out, "line")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out, "prompt", "请选择或者输入起始点")) << output();
    ASSERT_TRUE(apptest::enterCommandLine(out, "0,0")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out, "console", "起始点")) << output();
    ASSERT_TRUE(apptest::enterCommandLine(out, "18000,12000")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out, "console", "当前点")) << output();
    std::vector<std::string> points;
    for (const std::string& line : apptest::echoedLines(out, "console"))
        if (line.rfind(" 起始点", 0) == 0 || line.rfind(" 当前点", 0) == 0)
            points.push_back(line);
    ASSERT_EQ(points.size(), 2u) << output();
    EXPECT_EQ(points[0], " 起始点 ： X=0 , Y=0 , Z=0");
    EXPECT_EQ(points[1], " 当前点 ： X=18000 , Y=12000 , Z=0");
}

}  // namespace
