// kvta under a virtual X server with a small project written here: Ctrl+O with the scripted file
// dialog opens it, and the root-window screenshot (kvta_view_in_window.png in the working folder)
// shows the 3D view inside the main window: the member (a filled free shape) at the view area's
// centre, the grey background of index 1 (170) around it, and neither in the console strip below
// the view; a middle drag moves the member by the dragged pixels
// (kvta_view_dragged.png); a left click then selects it, in the highlight colour, and the console
// says so (kvta_member_selected.png, kvta_console_strip.png read by Tesseract). Run under
// xvfb-run -a -s "-screen 0 1600x1200x24".
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../app/AppProcess.h"
#include "../../app/gui/WindowSearch.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "vorn/core/ColourValue.h"
#include "vorn/core/Image.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// "Position: 160,240 (screen: 0)" and "Geometry: 1280x720" of xdotool getwindowgeometry.
bool windowGeometry(const std::string& window, int& x, int& y, int& w, int& h)
{
    const std::string out = apptest::capture({"/usr/bin/xdotool", "getwindowgeometry", window});
    const size_t p = out.find("Position: "), g = out.find("Geometry: ");
    if (p == std::string::npos || g == std::string::npos)
        return false;
    return std::sscanf(out.c_str() + p, "Position: %d,%d", &x, &y) == 2 &&
           std::sscanf(out.c_str() + g, "Geometry: %dx%d", &w, &h) == 2;
}

class Screenshot {
public:
    bool take(const fs::path& file)
    {
        if (testsupport::runProgram({"/usr/bin/import", "-window", "root", file.string()}) != 0)
            return false;
        const std::string bytes = testsupport::readFileBytes(file);
        image.loadFromMemory(bytes.data(), bytes.size());
        return image.getWidth() > 0;
    }
    Rgb at(int x, int y) const
    {
        const VORN::ColourValue c = image.getColourAt(uint32_t(x), uint32_t(y), 0);
        return {int(c.r * 255.0f + 0.5f), int(c.g * 255.0f + 0.5f), int(c.b * 255.0f + 0.5f)};
    }
    VORN::Image image;
};

bool near(const Rgb& a, const Rgb& b, int tolerance = 2)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
bool isBackground(const Rgb& c) { return near(c, Rgb{170, 170, 170}); }

class MainWindowScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        ASSERT_TRUE(fs::exists(apptest::kvtaProgram()));
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
    }
    void TearDown() override { apptest::killChild(kvta); }

    // A project with one free shape, a 1 m square filled with lines, and a stored top view
    // 6 m x 4 m centred on the square (off the origin, where the floor's frame crosses its
    // diagonals).
    void writeProject(const fs::path& file)
    {
        zel::setStartupFolderForTesting(start.str());
        zel::setCurrentUserName("");
        zel::GraphicsSystem graphics;
        graphics.createProjectServices();
        zel::ObjectManager& m = zel::ObjectManager::getSingleton();
        m.currentBuilding().addFloor(1);
        auto shape = m.addFreeShape();
        zel::SingleLine square;
        for (auto [x, z] : {std::pair{-0.1f, -0.4f}, {0.9f, -0.4f}, {0.9f, 0.6f}, {-0.1f, 0.6f}, {-0.1f, -0.4f}})
            square.addPoint({x, 0.0f, z});
        shape->outline->addLine(square);
        // Lines 2 mm apart across it: solid however the lines are drawn, also in a window as tall
        // as the screen (1200 px for the 4 m of the view: 0.6 px apart).
        for (int i = 0; i <= 500; ++i) {
            zel::SingleLine line;
            const float z = -0.4f + float(i) * 0.002f;
            line.addPoint({-0.1f, 0.0f, z});
            line.addPoint({0.9f, 0.0f, z});
            shape->outline->addLine(line);
        }
        shape->outlineFilled = true;
        shape->markRenderDataDirty();
        zel::SavedView& v = m.savedView;
        v.flag = 1;
        v.orientation = {0.70710678f, -0.70710678f, 0.0f, 0.0f};  // looking down -Y
        v.position = {0.4f, 50.0f, 0.1f};
        v.orthoWidth = 6.0f;
        v.orthoHeight = 4.0f;
        v.nearClip = 0.1f;
        v.farClip = 500.0f;
        v.shownFloor = -1;
        v.orbitCentre = {0.4f, 0.0f, 0.1f};
        v.orbitDistance = 50.0f;
        ASSERT_TRUE(graphics.writeProject(file.string(), true, 0));
    }

    testsupport::TempDir start;
    apptest::Child kvta;
};

TEST_F(MainWindowScreen, OpenedProjectIsDrawnInsideTheMainWindowAMiddleDragMovesItAndAClickSelectsIt)
{
    const fs::path project = start.path() / "member.kvtx";
    writeProject(project);
    ASSERT_TRUE(fs::exists(project));

    kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(),
                               {"KVTA_DIALOG_ANSWERS=" + project.string()}, start.path() / "kvta.txt");
    const std::string window = apptest::findWindow("KVTA-", 60000);
    ASSERT_FALSE(window.empty()) << testsupport::readFileBytes(start.path() / "kvta.txt");
    ASSERT_TRUE(apptest::focusWindow(window));
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+o"});
    ASSERT_FALSE(apptest::findWindow("KVTA-member.kvtx", 60000).empty())
        << testsupport::readFileBytes(start.path() / "kvta.txt");

    int wx = 0, wy = 0, W = 0, H = 0;
    ASSERT_TRUE(windowGeometry(window, wx, wy, W, H));
    // The opened scene is built and drawn: the window shows the same picture twice in a row
    // (above the console strip, where the caret blinks).
    ASSERT_TRUE(apptest::waitForStillArea(wx, wy, W, H - 80, 60000));
    // The view area: left of the 250 px right area, above the 80 px console strip, under the
    // tool-bar area (whose height the tool bars set: the first row of view pixels) and right of
    // the left area (0 in phase 0, 250 in phase 1; the first column of view pixels).
    Screenshot shot;
    ASSERT_TRUE(shot.take(fs::current_path() / "kvta_view_in_window.png"));
    // The frame that hides the start page and draws the opened scene can come after a still
    // pair of the frame before it on a loaded machine: the picture is taken again until the
    // middle of the view no longer shows the page's light grey.
    auto pageGrey = [](const Rgb& c) { return c.r >= 220 && c.r <= 226 && c.g >= 220 && c.g <= 226; };
    apptest::waitUntil(
        [&] {
            if (!pageGrey(shot.at(wx + (W - 250) / 2, wy + H / 2)))
                return true;
            shot.take(fs::current_path() / "kvta_view_in_window.png");
            return false;
        },
        60000, 500);
    const int viewRight = wx + W - 250;
    const int viewBottom = wy + H - 80;
    int viewTop = -1, viewLeft = -1;
    // The first row is looked for right of a left area, where no tool strip stands (the side
    // bar's columns at the view's right edge fill as much of its height as the window gives).
    for (int y = wy; y < viewBottom && viewTop < 0; ++y)
        if (isBackground(shot.at(wx + 260, y)))
            viewTop = y;
    ASSERT_GE(viewTop, wy) << "no view area under the tool bars";
    for (int x = wx; x < viewRight && viewLeft < 0; ++x)
        if (isBackground(shot.at(x, viewBottom - 5)))
            viewLeft = x;
    ASSERT_TRUE(viewLeft == wx || viewLeft == wx + 250) << viewLeft - wx;
    const int cx = (viewLeft + viewRight) / 2, cy = (viewTop + viewBottom) / 2;
    // The member fills the centre in one colour, not the background's.
    const Rgb member = shot.at(cx, cy);
    EXPECT_FALSE(isBackground(member)) << cx << "," << cy << " top " << viewTop << " left " << viewLeft << " " << W << "x" << H;
    for (auto [dx, dy] : {std::pair{-6, 0}, {6, 0}, {0, -6}, {0, 6}})
        EXPECT_TRUE(near(shot.at(cx + dx, cy + dy), member, 6)) << dx << "," << dy;
    auto isMember = [&member](const Rgb& c) { return near(c, member, 6); };
    // Around it the background; the square is 1 m of the 4 m high view.
    const int side = (viewBottom - viewTop) * 3 / 8;
    for (auto [dx, dy] : {std::pair{-side, 0}, {side, 0}, {0, -side}, {0, side}}) {
        const Rgb c = shot.at(cx + dx, cy + dy);
        EXPECT_TRUE(isBackground(c)) << dx << "," << dy << ": " << c.r << " " << c.g << " " << c.b;
    }
    // The console strip shows neither: the background's grey and the member's colour at most
    // where text is written (its strokes and their smoothing).
    int samples = 0, backgroundLike = 0, memberLike = 0;
    for (int x = viewLeft + 20; x < viewRight - 20; x += 37)
        for (int y = viewBottom + 3; y < wy + H - 3; y += 9) {
            const Rgb c = shot.at(x, y);
            ++samples;
            backgroundLike += isBackground(c) ? 1 : 0;
            memberLike += isMember(c) ? 1 : 0;
        }
    EXPECT_LT(backgroundLike * 20, samples);
    EXPECT_LT(memberLike * 10, samples);

    // A middle drag by (120, -60) pixels pans the view with the pointer.
    const int dx = 120, dy = -60;
    auto move = [](int x, int y) { apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}); };
    // What the view shows settles after each step, however slowly the program draws.
    auto settled = [&] { return apptest::waitForStillArea(viewLeft, viewTop, viewRight - viewLeft, viewBottom - viewTop); };
    move(cx, cy);
    apptest::xdotool({"mousedown", "2"});
    for (int i = 1; i <= 6; ++i)
        move(cx + dx * i / 6, cy + dy * i / 6);
    apptest::xdotool({"mouseup", "2"});
    move(wx + W - 100, wy + 10);  // the pointer leaves the view
    ASSERT_TRUE(settled());
    Screenshot dragged;
    ASSERT_TRUE(dragged.take(fs::current_path() / "kvta_view_dragged.png"));
    const Rgb moved = dragged.at(cx + dx, cy + dy);
    EXPECT_TRUE(isMember(moved)) << moved.r << " " << moved.g << " " << moved.b << " / " << member.r << " "
                                 << member.g << " " << member.b;
    const Rgb left = dragged.at(cx, cy);
    EXPECT_TRUE(isBackground(left)) << left.r << " " << left.g << " " << left.b;
    // The square's edges moved by the dragged pixels (within a pixel): its right edge on the
    // centre row, before and after.
    auto rightEdge = [&isMember](const Screenshot& s, int x, int y) {
        while (isMember(s.at(x + 1, y)))
            ++x;
        return x;
    };
    EXPECT_NEAR(rightEdge(dragged, cx + dx, cy + dy) - rightEdge(shot, cx, cy), dx, 1);

    // A left click on the member selects it: it turns to the highlight colour, and the console
    // strip (kvta_member_selected.png, enlarged for the reader) says "选择了" as Tesseract reads
    // it. The pointer hovers first, clicks, and leaves the view.
    const int mx = cx + dx, my = cy + dy;
    move(mx - 3, my - 3);
    move(mx, my);
    ASSERT_TRUE(settled());  // the hover is drawn
    apptest::xdotool({"click", "1"});
    move(wx + W - 100, wy + 10);
    // The member turns to the highlight colour.
    const fs::path selectedFile = fs::current_path() / "kvta_member_selected.png";
    Screenshot selectedShot;
    apptest::waitUntil(
        [&] { return selectedShot.take(selectedFile) && !near(selectedShot.at(mx, my), member, 20); }, 60000, 200);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(selectedShot.take(selectedFile));
    const Rgb highlighted = selectedShot.at(mx, my);
    EXPECT_FALSE(isBackground(highlighted)) << highlighted.r << " " << highlighted.g << " " << highlighted.b;
    EXPECT_FALSE(near(highlighted, member, 20))
        << "the member keeps its colour: " << highlighted.r << " " << highlighted.g << " " << highlighted.b;
    for (auto [ex, ey] : {std::pair{-6, 0}, {6, 0}, {0, -6}, {0, 6}})
        EXPECT_TRUE(near(selectedShot.at(mx + ex, my + ey), highlighted, 6)) << ex << "," << ey;
    // The console strip, in grey and four times enlarged, read as simplified Chinese.
    const fs::path strip = fs::current_path() / "kvta_console_strip.png";
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/convert", selectedFile.string(), "-crop",
                                       std::to_string(W) + "x80+" + std::to_string(wx) + "+" +
                                           std::to_string(wy + H - 80),
                                       "+repage", "-colorspace", "Gray", "-resize", "400%", strip.string()}),
              0);
    const fs::path text = start.path() / "console_text";
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/tesseract", strip.string(), text.string(), "-l", "chi_sim"}), 0);
    const std::string read = testsupport::readFileBytes(text.string() + ".txt");
    std::string compact;
    for (char c : read)
        if (c != ' ' && c != '\n')
            compact += c;
    EXPECT_NE(compact.find("选择了"), std::string::npos) << read;

    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 20000), 0);
}

}  // namespace
