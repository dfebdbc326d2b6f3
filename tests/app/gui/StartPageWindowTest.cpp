// The start page in the running program under a virtual X server: a fresh installation with its
// sample project (written by kvta_make_sample with the installation's own keys, as ./run does)
// starts on the start page over the view; a click on "打开示例项目" opens the sample, whose
// members then fill the view, as a new project: the title names no file, so that no save writes
// over the sample (start_page_*.png in the working folder). Label app_gui.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "../AppProcess.h"
#include "ScreenPicture.h"
#include "StartFolderResource.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "WindowSearch.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::shoot;

bool isPageColour(const unsigned char* c)
{
    return c[0] >= 220 && c[0] <= 226 && c[1] >= 220 && c[1] <= 226 && c[2] >= 220 && c[2] <= 226;
}

// Colours of the picture's box, counted coarsely.
size_t coloursIn(const Picture& p, int x0, int y0, int x1, int y1)
{
    std::set<int> colours;
    for (int y = std::max(y0, 0); y < std::min(y1, p.height); y += 2)
        for (int x = std::max(x0, 0); x < std::min(x1, p.width); x += 2) {
            const unsigned char* c = p.at(x, y);
            colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
        }
    return colours.size();
}

class StartPageWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        ASSERT_TRUE(fs::exists(apptest::kvtaProgram()));
        // The installation's resource folder: the program's files, and the sample made here.
        apptest::linkResourceEntries(start.path(), {"KVTASample.kvtx"});
    }
    void TearDown() override { apptest::killChild(kvta); }

    testsupport::TempDir start;
    apptest::Child kvta;
};

TEST_F(StartPageWindow, TheSampleProjectOpensFromTheStartPage)
{
    const fs::path maker = apptest::kvtaProgram().parent_path() / "kvta_make_sample";
    std::string made;
    ASSERT_EQ(testsupport::runProgram({maker.string(), start.str()}, &made), 0) << made;
    ASSERT_TRUE(fs::is_regular_file(start.path() / "resource" / "KVTASample.kvtx"));

    const fs::path out = start.path() / "kvta.txt";
    kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(), {"KVTA_CONSOLE_ECHO=1"}, out);
    const std::string window = apptest::findWindow(apptest::kNewProjectTitle, 60000);
    ASSERT_FALSE(window.empty()) << testsupport::readFileBytes(out);
    ASSERT_TRUE(apptest::focusWindow(window));
    ASSERT_TRUE(apptest::waitForEcho(out, "console", "程序已启动")) << testsupport::readFileBytes(out);

    std::string geometry = apptest::capture({"/usr/bin/xdotool", "getwindowgeometry", window});
    int wx = 0, wy = 0, ww = 0, wh = 0;
    const size_t at = geometry.find("Position: "), size = geometry.find("Geometry: ");
    ASSERT_TRUE(at != std::string::npos && size != std::string::npos) << geometry;
    ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Position: %d,%d", &wx, &wy), 2);
    ASSERT_EQ(std::sscanf(geometry.c_str() + size, "Geometry: %dx%d", &ww, &wh), 2);

    // The page: a light panel over the middle of the view, found on the window's middle row;
    // its bottom on a column near its left edge, below which the buttons do not reach.
    const int midY = wy + wh / 2;
    int left = -1, right = -1, bottom = -1;
    Picture page;
    apptest::waitUntil(
        [&] {
            page = shoot("start_page_shown.png");
            if (page.width == 0)
                return false;
            left = right = bottom = -1;
            for (int x = wx; x < wx + ww - 250 && x < page.width; ++x)
                if (isPageColour(page.at(x, midY))) {
                    if (left < 0)
                        left = x;
                    right = x;
                }
            if (left < 0 || right - left < 200)
                return false;
            for (int y = midY; y < wy + wh && y < page.height; ++y)
                if (isPageColour(page.at(left + 20, y)))
                    bottom = y;
            return bottom > midY + 100;
        },
        60000, 500);
    ASSERT_GE(left, 0) << "no start page in the view";
    ASSERT_GT(right - left, 200);
    ASSERT_GT(bottom, midY + 100);

    // "打开示例项目" sits in the page's bottom right corner.
    apptest::xdotool({"mousemove", "--sync", std::to_string(right - 75), std::to_string(bottom - 22)});
    apptest::xdotool({"click", "1"});
    // Its post-load check has run: the sample is open.
    ASSERT_TRUE(apptest::waitForEcho(out, "console", "完成重叠检测", 1, 120000)) << testsupport::readFileBytes(out);
    EXPECT_EQ(apptest::findWindow("KVTA-KVTASample.kvtx", 0), "");
    EXPECT_FALSE(apptest::findWindow(apptest::kNewProjectTitle, 10000).empty());

    // The page is gone and the sample's members fill the view with their colours.
    Picture opened;
    const bool drawn = apptest::waitUntil(
        [&] {
            opened = shoot("start_page_sample_opened.png");
            return opened.width > 0 && !isPageColour(opened.at(left + 20, midY)) &&
                   coloursIn(opened, wx, wy + 100, wx + ww - 250, wy + wh - 80) > 8;
        },
        60000, 500);
    EXPECT_TRUE(drawn) << "the sample's view was not drawn";
}

}  // namespace
