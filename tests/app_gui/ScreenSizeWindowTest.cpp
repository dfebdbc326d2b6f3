// The main window on screens of 1280 x 720 and 1920 x 1080. The program on a virtual X server of
// that size of the test's own, without a window manager, opens its window over the whole screen.
// At that window size every caption of the side bar's tool strip shows whole: its text's extent
// in its font within the look's label rectangle, the button not cut by its parents. Screenshots:
// screen_size_<width>.png in the working folder.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <sstream>

#include "../app/AppProcess.h"
#include "CaptionFit.h"
#include "InProcessWindow.h"
#include "ScreenPicture.h"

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

class ScreenSizeProgram : public ::testing::TestWithParam<ScreenSize> {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        ASSERT_TRUE(fs::exists(apptest::kvtaProgram()));
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
        previousDisplay_ = std::getenv("DISPLAY");
        const fs::path number = start.path() / "display.txt";
        const ScreenSize size = GetParam();
        server_ = apptest::startChild({"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                                       std::to_string(size.width) + "x" + std::to_string(size.height) + "x24"},
                                      start.path(), {}, number);
        ASSERT_TRUE(apptest::waitUntil(
            [&] {
                // The server's messages share the file: the number is the line of digits alone.
                std::istringstream lines(testsupport::readFileBytes(number));
                for (std::string line; std::getline(lines, line);)
                    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos && !lines.eof()) {
                        display_ = ":" + line;
                        return true;
                    }
                return false;
            },
            20000, 50));
        // xdotool and import of this test look at that server; the program starts once the
        // server answers with its GLX extension.
        ::setenv("DISPLAY", display_.c_str(), 1);
        ASSERT_TRUE(apptest::waitUntil(
            [] { return apptest::capture({"/usr/bin/xdpyinfo", "-queryExtensions"}).find("GLX") != std::string::npos; },
            20000, 100))
            << display_ << "\n" << apptest::capture({"/usr/bin/xdpyinfo", "-queryExtensions"}) << testsupport::readFileBytes(number);
    }
    void TearDown() override
    {
        apptest::killChild(kvta);
        if (server_.pid > 0)
            ::kill(server_.pid, SIGTERM);
        apptest::waitChild(server_, 5000);
        apptest::killChild(server_);
        if (!previousDisplay_.empty())
            ::setenv("DISPLAY", previousDisplay_.c_str(), 1);
    }

    testsupport::TempDir start;
    apptest::Child server_, kvta;
    std::string previousDisplay_, display_;
};

TEST_P(ScreenSizeProgram, MainWindowOpensOverTheWholeScreen)
{
    const ScreenSize size = GetParam();
    kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(), {"KVTA_MESSAGE_ANSWERS=cancel"},
                               start.path() / "kvta.txt");
    const std::string id = apptest::findWindow(apptest::kNewProjectTitle, 60000);
    ASSERT_FALSE(id.empty()) << testsupport::readFileBytes(start.path() / "kvta.txt");
    std::map<std::string, int> g;
    std::istringstream geometry(apptest::capture({"/usr/bin/xdotool", "getwindowgeometry", "--shell", id}));
    for (std::string line; std::getline(geometry, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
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
    CEGUI::Window* strip = window->mainRootWindow()->getChildRecursive("SideBar");
    ASSERT_NE(strip, nullptr);
    const std::vector<std::string> clipped = apptest::clippedCaptions(strip);
    std::string list;
    for (const std::string& line : clipped)
        list += line + "\n";
    EXPECT_TRUE(clipped.empty()) << list;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenSizeWindow, kScreens, sizeName);

}  // namespace
