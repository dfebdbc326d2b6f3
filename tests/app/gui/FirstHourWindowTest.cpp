// The first hour with the running program under a virtual X server, by clicks and typed lines
// only: a new project shows the layer setting panel and says how to add floors, a floor command
// without a floor says why it does not start, a floor added through "添加标准层" lets the column
// command start, and the alias that the column button's header shows starts that command; the
// hotkey file stands in the start folder from the first start and "帮助" → "快捷键" hands it to
// the desktop's text editor, or names it where only a terminal editor is set; the start page shows
// the project opened before and its guide points at the modelling method, and the guide of a project
// opened in the prefabrication phase frames the selection filter. The program echoes its
// console (KVTA_CONSOLE_ECHO), on which the test waits; screenshots first_hour_*.png lie in the
// working folder. Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../AppProcess.h"
#include "ProgramProject.h"
#include "ScreenPicture.h"
#include "StartFolderResource.h"
#include "TestSupport.h"
#include "WindowProjectFixtures.h"
#include "WindowSearch.h"
#include "floor/FloorLayer.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::shoot;

// Places in the main window, from its top left: the tab strip's row and the page's button row;
// the tabs are 52 px wide from x 4 ("帮助" follows the "Varkon" tab, whose width follows its
// caption); the right panel is 250 px wide at the window's right edge.
constexpr int kTabRow = 12, kButtonRow = 39;
constexpr int kEditTab = 4 + 52 * 2 + 26, kHelpTab = 645;
constexpr int kFirstButton = 24, kColumnButton = 84 + 20;
// From the window's right edge: the "手动建模" toggle and the "添加标准层" button of the panel.
constexpr int kManualToggleLeft = 161, kAddFloorLeft = 187;
constexpr int kToggleRow = 69, kAddFloorRow = 564;

class FirstHourWindow : public apptest::ProgramProjectTest {
protected:
    // The program in its start folder with the extra environment; `window` and `g` then hold its
    // main window and geometry.
    void startProgram(const std::vector<std::string>& env = {})
    {
        std::vector<std::string> all = {"KVTA_CONSOLE_ECHO=1"};
        all.insert(all.end(), env.begin(), env.end());
        kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(), all, out());
        ASSERT_TRUE(apptest::waitForEcho(out(), "console", "程序已启动")) << output();
        window = apptest::findWindow("KVTA-", 60000);
        ASSERT_FALSE(window.empty()) << output();
        ASSERT_TRUE(apptest::focusWindow(window));
        std::istringstream geometry(apptest::capture({"/usr/bin/xdotool", "getwindowgeometry", "--shell", window}));
        for (std::string line; std::getline(geometry, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        ASSERT_GT(g["WIDTH"], 400);
    }
    // A project of one floor saved in the work phase, written for the test and opened with
    // Ctrl+O in a started program (its open dialog answers with the file).
    void startWithFloorProject(const std::string& name, int phase = 0)
    {
        const fs::path project = start.path() / name;
        ASSERT_TRUE(writeProject(project, [phase](zel::GraphicsSystem& graphics, zel::ObjectManager& m) {
            graphics.workPhase = phase;
            m.workPhase = [phase] { return phase; };
            m.currentBuilding().addFloor(1);
            m.savedView = apptest::storedTopView(0, 0);
        }));
        ASSERT_NO_FATAL_FAILURE(startProgram({"KVTA_DIALOG_ANSWERS=" + project.string()}));
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+o"});
        ASSERT_FALSE(apptest::findWindow("KVTA-" + name, 60000).empty()) << output();
        ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 60000));
    }
    // "手动建模", then "添加标准层" of the layer setting panel.
    void addStandardFloor()
    {
        clickFromRight(kManualToggleLeft, kToggleRow);
        ASSERT_TRUE(apptest::waitForStillArea(g["X"] + g["WIDTH"] - 250, g["Y"] + 40, 250, g["HEIGHT"] - 60, 20000));
        clickFromRight(kAddFloorLeft, kAddFloorRow);
        ASSERT_TRUE(apptest::waitForStillArea(g["X"] + g["WIDTH"] - 250, g["Y"] + 40, 250, g["HEIGHT"] - 60, 20000));
    }
    void stopProgram()
    {
        kill(kvta.pid, SIGTERM);
        EXPECT_EQ(apptest::waitChild(kvta, 60000), 0) << output();
    }
    fs::path out() const { return start.path() / "kvta.txt"; }
    void click(int x, int y)
    {
        apptest::xdotool({"mousemove", "--sync", std::to_string(g["X"] + x), std::to_string(g["Y"] + y)});
        apptest::xdotool({"click", "1"});
    }
    void clickFromRight(int left, int y) { click(g["WIDTH"] - left, y); }
    // Clicks a page tab and waits until the page row stands still.
    void openPage(int tabX)
    {
        click(tabX, kTabRow);
        ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"] + 24, 600, 30, 20000));
    }
    // The console lines echoed from the nth on that hold the text.
    std::vector<std::string> echoedSince(size_t from, const std::string& text) const
    {
        std::vector<std::string> found;
        const std::vector<std::string> lines = apptest::echoedLines(out(), "console");
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos)
                found.push_back(lines[i]);
        return found;
    }
    size_t consoleCount() const { return apptest::echoedLines(out(), "console").size(); }
    // Waits for a console line holding the text after the first `from` lines; that line.
    std::string waitForConsole(size_t from, const std::string& text, int timeoutMs = 30000) const
    {
        std::string line;
        apptest::waitUntil(
            [&] {
                const auto found = echoedSince(from, text);
                if (!found.empty())
                    line = found.front();
                return !found.empty();
            },
            timeoutMs);
        return line;
    }
    // Pixels of the window's box (window coordinates) for which the test holds.
    template <class Test>
    int pixelsIn(const Picture& p, int x0, int y0, int x1, int y1, Test test) const
    {
        int count = 0;
        for (int y = g.at("Y") + y0; y < g.at("Y") + y1 && y < p.height; ++y)
            for (int x = g.at("X") + x0; x < g.at("X") + x1 && x < p.width; ++x)
                if (x >= 0 && y >= 0 && test(p.at(x, y)))
                    ++count;
        return count;
    }

    // Waits for the start page over the view: its box (window coordinates) in the last picture.
    void findStartPage(Picture& page, int& left, int& right, int& top, int& bottom)
    {
        const int midY = g["HEIGHT"] / 2;
        auto isPage = [](const unsigned char* c) {
            return c[0] >= 220 && c[0] <= 226 && c[1] >= 220 && c[1] <= 226 && c[2] >= 220 && c[2] <= 226;
        };
        apptest::waitUntil(
            [&] {
                page = shoot("first_hour_start_page.png");
                if (page.width == 0)
                    return false;
                left = right = top = bottom = -1;
                for (int x = 0; x < g["WIDTH"] - 250; ++x)
                    if (isPage(page.at(g["X"] + x, g["Y"] + midY))) {
                        if (left < 0)
                            left = x;
                        right = x;
                    }
                if (left < 0 || right - left < 200)
                    return false;
                // Along the page's right edge, where no card lies.
                for (int y = midY; y > 30 && isPage(page.at(g["X"] + right - 2, g["Y"] + y)); --y)
                    top = y;
                for (int y = midY; y < g["HEIGHT"] && isPage(page.at(g["X"] + right - 2, g["Y"] + y)); ++y)
                    bottom = y;
                return top > 0 && bottom > midY + 100;
            },
            60000, 500);
    }

    std::string window;
};

bool isDark(const unsigned char* c) { return c[0] < 90 && c[1] < 90 && c[2] < 90; }
bool isGuideRed(const unsigned char* c) { return c[0] > 200 && c[1] < 60 && c[2] < 60; }

TEST_F(FirstHourWindow, ANewProjectLeadsToItsFirstFloorAndTheColumnCommandThen)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());

    // "新建": the layer setting panel with its method toggles, and a line that points to it.
    size_t from = consoleCount();
    click(kFirstButton, kButtonRow);
    ASSERT_FALSE(waitForConsole(from, "添加标准层").empty()) << output();
    Picture shown;
    const bool panel = apptest::waitUntil(
        [&] {
            shown = shoot("first_hour_new_project.png");
            return shown.width > 0 &&
                   pixelsIn(shown, g["WIDTH"] - 245, kToggleRow - 10, g["WIDTH"] - 5, kToggleRow + 10, isDark) > 40;
        },
        20000, 300);
    EXPECT_TRUE(panel) << "no method toggles in the right panel after 新建";

    // Without a floor the column command says why it does not start.
    from = consoleCount();
    ASSERT_TRUE(apptest::enterCommandLine(out(), "DrawColumn")) << output();
    EXPECT_FALSE(waitForConsole(from, "还没有楼层").empty()) << output();
    EXPECT_TRUE(echoedSince(from, "(  DrawColumn  )").empty()) << output();

    // "手动建模", then "添加标准层": one floor; now the command starts.
    ASSERT_NO_FATAL_FAILURE(addStandardFloor());
    shoot("first_hour_floor_added.png");
    from = consoleCount();
    ASSERT_TRUE(apptest::enterCommandLine(out(), "DrawColumn")) << output();
    ASSERT_FALSE(waitForConsole(from, "(  DrawColumn  )").empty()) << output();
    apptest::xdotool({"key", "Escape"});
    stopProgram();
}

TEST_F(FirstHourWindow, TheAliasTheColumnButtonShowsStartsTheColumnCommand)
{
    // The drawing buttons work in the model phase: a project of one floor saved in it.
    ASSERT_NO_FATAL_FAILURE(startWithFloorProject("floor.kvtx", 2));
    size_t from = 0;

    // The column button ("画柱", the edit page's third) shows the command's header; the alias
    // in front of it, when there is one, starts the same command.
    ASSERT_NO_FATAL_FAILURE(openPage(kEditTab));
    from = consoleCount();
    click(kColumnButton, kButtonRow);
    const std::string header = waitForConsole(from, "(  DrawColumn  )");
    shoot("first_hour_column_button.png");
    ASSERT_FALSE(header.empty()) << output();
    apptest::xdotool({"key", "Escape"});
    // The header is "<alias>   (  DrawColumn  )  ...", with no word before "(" when there is none.
    std::string alias;
    std::istringstream(header) >> alias;
    if (alias == "(")
        alias.clear();
    if (!alias.empty()) {
        from = consoleCount();
        ASSERT_TRUE(apptest::enterCommandLine(out(), alias)) << output();
        EXPECT_FALSE(waitForConsole(from, "(  DrawColumn  )", 15000).empty())
            << "the button shows \"" << alias << "\", which starts: " << output().substr(output().rfind("<命令>"));
        apptest::xdotool({"key", "Escape"});
    }
    // "dc" starts the column cable box and is that command's own alias.
    from = consoleCount();
    ASSERT_TRUE(apptest::enterCommandLine(out(), "dc")) << output();
    EXPECT_FALSE(waitForConsole(from, "dc   (  ColumnAddCable  )").empty()) << output();
    EXPECT_NE(alias, "dc");
    apptest::xdotool({"key", "Escape"});
    stopProgram();
}

TEST_F(FirstHourWindow, TheStartPageListsTheProjectOpenedBeforeAndItsGuidePointsAtTheMethod)
{
    // A first run opens a project and ends.
    ASSERT_NO_FATAL_FAILURE(startWithFloorProject("first.kvtx"));
    stopProgram();

    // The next start: the page's first card shows the project's name in the page's top left.
    ASSERT_NO_FATAL_FAILURE(startProgram());
    int left = -1, right = -1, top = -1, bottom = -1;
    Picture page;
    findStartPage(page, left, right, top, bottom);
    ASSERT_GE(left, 0) << "no start page";
    const int cardText = pixelsIn(page, left, top, left + 150, top + 130, isDark);
    EXPECT_GT(cardText, 40) << "no card for the project opened before";

    // "操作引导", left of "打开示例项目": the guide frames the method toggles in red.
    click(right - 215, bottom - 22);
    Picture guided;
    const bool framed = apptest::waitUntil(
        [&] {
            guided = shoot("first_hour_guide.png");
            return guided.width > 0 &&
                   pixelsIn(guided, g["WIDTH"] - 250, kToggleRow - 20, g["WIDTH"], kToggleRow + 20, isGuideRed) > 60;
        },
        20000, 300);
    EXPECT_TRUE(framed) << "the guide shows no step";
    stopProgram();
}

// A project saved by Ctrl+S in one run has its card on the next start page with a thumbnail of
// the view it was saved from: the card's picture holds the view's coloured axes, where a card
// without a preview shows only the page and the texts.
TEST_F(FirstHourWindow, TheCardOfASavedProjectShowsItsThumbnail)
{
    ASSERT_NO_FATAL_FAILURE(startWithFloorProject("thumb.kvtx"));
    const size_t from = consoleCount();
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+s"});
    EXPECT_FALSE(waitForConsole(from, "保存成功!", 60000).empty()) << output();
    stopProgram();

    ASSERT_NO_FATAL_FAILURE(startProgram());
    int left = -1, right = -1, top = -1, bottom = -1;
    Picture page;
    findStartPage(page, left, right, top, bottom);
    ASSERT_GE(left, 0) << "no start page";
    ASSERT_GT(pixelsIn(page, left, top, left + 150, top + 130, isDark), 40) << "no card for the saved project";
    const int coloured = pixelsIn(page, left, top, left + 150, top + 130, [](const unsigned char* c) {
        return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > 40;
    });
    EXPECT_GT(coloured, 20) << "the card's thumbnail is blank";
    stopProgram();
}

// A project saved in the prefabrication phase: "教程" at the tab strip's right end shows the
// phase's steps, the second of them ("选择过滤器") framing the numbering button and the four
// switches of the selection filter strip at the top of the right panel.
TEST_F(FirstHourWindow, TheGuideOfAProjectOpenedInThePrefabPhaseFramesTheSelectionFilter)
{
    ASSERT_NO_FATAL_FAILURE(startWithFloorProject("prefab_phase.kvtx", 1));
    click(g["WIDTH"] - 20, kTabRow);
    // The frame's left side runs down beside the filter strip's switches, below the strip's
    // heading (where the method step would frame the right panel's first row).
    Picture guided;
    const bool framed = apptest::waitUntil(
        [&] {
            guided = shoot("first_hour_prefab_guide.png");
            return guided.width > 0 &&
                   pixelsIn(guided, g["WIDTH"] - 80, 100, g["WIDTH"] - 55, 190, isGuideRed) > 60;
        },
        20000, 300);
    EXPECT_TRUE(framed) << "the guide does not frame the selection filter";
    stopProgram();
}

// A start folder of its own with the resource entries of the checkout but no hotkey file, and a
// home whose desktop program for plain text is a stub that notes the file it was given.
class HotkeyFileWindow : public FirstHourWindow {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        ASSERT_TRUE(fs::exists(apptest::kvtaProgram()));
        apptest::linkResourceEntries(start.path(), {"hotkey.txt"});
        fs::create_directories(home.path() / "data/applications");
        fs::create_directories(home.path() / "config");
        fs::create_directories(home.path() / "none");
        testsupport::writeFileBytes(home.path() / "config/mimeapps.list",
                                    "[Default Applications]\ntext/plain=kvtatest-editor.desktop\n");
        const fs::path stub = home.path() / "editor";
        testsupport::writeFileBytes(stub, "#!/bin/sh\nprintf '%s' \"$1\" > '" + noted().string() + "'\n");
        ::chmod(stub.c_str(), 0755);
        setEditor(false);
    }
    void setEditor(bool inTerminal)
    {
        testsupport::writeFileBytes(home.path() / "data/applications/kvtatest-editor.desktop",
                                    "[Desktop Entry]\nType=Application\nName=Editor\nExec=" + (home.path() / "editor").string() +
                                        " %f\nTerminal=" + (inTerminal ? "true" : "false") + "\n");
    }
    std::vector<std::string> desktop() const
    {
        return {"HOME=" + home.str(),
                "XDG_DATA_HOME=" + (home.path() / "data").string(),
                "XDG_DATA_DIRS=" + (home.path() / "none").string(),
                "XDG_CONFIG_HOME=" + (home.path() / "config").string(),
                "XDG_CONFIG_DIRS=" + (home.path() / "none").string(),
                "XDG_CURRENT_DESKTOP="};
    }
    fs::path noted() const { return home.path() / "opened.txt"; }

    testsupport::TempDir home;
};

TEST_F(HotkeyFileWindow, HelpOpensTheHotkeyFileWrittenAtTheFirstStartOrNamesIt)
{
    ASSERT_NO_FATAL_FAILURE(startProgram(desktop()));
    // Written at the start with the program's defaults, in UTF-8 (iconv refuses anything else).
    const fs::path hotkeys = start.path() / "resource" / "hotkey.txt";
    ASSERT_TRUE(fs::is_regular_file(hotkeys)) << output();
    std::string text;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/iconv", "-f", "UTF-8", "-t", "UTF-8", hotkeys.string()}, &text), 0);
    EXPECT_NE(text.find(" dc\tColumnAddCable #"), std::string::npos) << text;
    EXPECT_NE(text.find(" ehk\tedithotkey #"), std::string::npos);
    EXPECT_EQ(text.find("DrawColumn"), std::string::npos);

    // "帮助" → "快捷键": the desktop's editor gets the file's full path.
    ASSERT_NO_FATAL_FAILURE(openPage(kHelpTab));
    click(kFirstButton, kButtonRow);
    ASSERT_TRUE(apptest::waitUntil([&] { return fs::exists(noted()) && fs::file_size(noted()) > 0; }, 30000))
        << output();
    EXPECT_EQ(testsupport::readFileBytes(noted()), fs::absolute(hotkeys).string());

    // An editor that runs in a terminal is not started; the console names the file instead.
    fs::remove(noted());
    setEditor(true);
    const size_t from = consoleCount();
    click(kFirstButton, kButtonRow);
    const std::string named = waitForConsole(from, "没有可以打开文本文件的程序");
    ASSERT_FALSE(named.empty()) << output();
    EXPECT_NE(named.find(fs::absolute(hotkeys).string()), std::string::npos) << named;
    EXPECT_FALSE(fs::exists(noted()));
    stopProgram();
}

}  // namespace
