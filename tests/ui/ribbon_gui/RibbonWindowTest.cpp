// The ribbon of the running program under a virtual X server, with a small project opened: each
// of the 13 page tabs is clicked and the page shot (ribbon_page_<name>.png in the working
// folder); a ribbon button that sends a keyword ("common/subline") shows its command header in the
// console; the side bar's snapping switch echoes its new state into the console's input line.
// The program runs with KVTA_CONSOLE_ECHO, so its console lines and prompts reach its output file,
// on which the test waits. Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../../app/AppProcess.h"
#include "../../app/gui/WindowSearch.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "foundation/CurrentUser.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"

namespace {

namespace fs = std::filesystem;

struct RibbonShot {
    int width = 0, height = 0;
    std::string rgb;
    std::array<int, 3> at(int x, int y) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {p[0], p[1], p[2]};
    }
};

RibbonShot shootRibbon(const std::string& name)
{
    const fs::path shot = fs::current_path() / name;
    testsupport::runProgram({"/usr/bin/import", "-window", "root", shot.string()});
    std::string ppm;
    testsupport::runProgram({"/usr/bin/convert", shot.string(), "-depth", "8", "ppm:-"}, &ppm);
    RibbonShot p;
    std::istringstream in(ppm);
    std::string magic;
    int maxValue = 0;
    in >> magic >> p.width >> p.height >> maxValue;
    in.get();
    if (in)
        p.rgb = ppm.substr(size_t(in.tellg()));
    if (p.rgb.size() < size_t(p.width) * size_t(p.height) * 3)
        p.width = p.height = 0;
    return p;
}

bool isViewGrey(const std::array<int, 3>& c)
{
    return std::abs(c[0] - 170) <= 2 && std::abs(c[1] - 170) <= 2 && std::abs(c[2] - 170) <= 2;
}

class RibbonWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        ASSERT_TRUE(fs::exists(apptest::kvtaProgram()));
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
    }
    void TearDown() override { apptest::killChild(kvta); }

    // One floor and a stored top view.
    void writeProject(const fs::path& file)
    {
        zel::setStartupFolderForTesting(start.str());
        zel::setCurrentUserName("");
        zel::GraphicsSystem graphics;
        graphics.createProjectServices();
        zel::ObjectManager& m = zel::ObjectManager::getSingleton();
        m.currentBuilding().addFloor(1);
        zel::SavedView& v = m.savedView;
        v.flag = 1;
        v.orientation = {0.70710678f, -0.70710678f, 0.0f, 0.0f};
        v.position = {0.0f, 50.0f, 0.0f};
        v.orthoWidth = 6.0f;
        v.orthoHeight = 4.0f;
        v.nearClip = 0.1f;
        v.farClip = 500.0f;
        v.shownFloor = -1;
        v.orbitDistance = 50.0f;
        ASSERT_TRUE(graphics.writeProject(file.string(), true, 0));
    }

    std::string output() const { return testsupport::readFileBytes(start.path() / "kvta.txt"); }
    // Polls the program's output for text after the first `from` bytes.
    bool waitForOutput(const std::string& text, size_t from, int timeoutMs) const
    {
        return apptest::waitUntil(
            [&] {
                const std::string out = output();
                return out.size() > from && out.find(text, from) != std::string::npos;
            },
            timeoutMs);
    }
    static std::string visibleWindow(const std::string& name, int timeoutMs) { return apptest::findWindow(name, timeoutMs); }
    static void click(int x, int y)
    {
        testsupport::runProgram({"/usr/bin/xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)});
        testsupport::runProgram({"/usr/bin/xdotool", "click", "1"});
    }

    testsupport::TempDir start;
    apptest::Child kvta;
};

TEST_F(RibbonWindow, PagesOpenButtonsSendKeywordsAndSnappingEchoes)
{
    const fs::path project = start.path() / "ribbon.kvtx";
    writeProject(project);
    kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(),
                               {"KVTA_DIALOG_ANSWERS=" + project.string(), "KVTA_CONSOLE_ECHO=1"},
                               start.path() / "kvta.txt");
    // Started: its first console line, then its window mapped.
    ASSERT_TRUE(waitForOutput("console: 程序已启动", 0, 30000)) << output();
    const std::string window = visibleWindow("KVTA-", 10000);
    ASSERT_FALSE(window.empty()) << output();
    testsupport::runProgram({"/usr/bin/xdotool", "windowfocus", "--sync", window});
    testsupport::runProgram({"/usr/bin/xdotool", "key", "--clearmodifiers", "ctrl+o"});
    const std::string opened = visibleWindow("KVTA-ribbon.kvtx", 20000);
    ASSERT_FALSE(opened.empty()) << output();
    std::string geometry = apptest::capture({"/usr/bin/xdotool", "getwindowgeometry", opened});
    int wx = 0, wy = 0, W = 0, H = 0;
    ASSERT_EQ(std::sscanf(geometry.c_str() + geometry.find("Position: "), "Position: %d,%d", &wx, &wy), 2);
    ASSERT_EQ(std::sscanf(geometry.c_str() + geometry.find("Geometry: "), "Geometry: %dx%d", &W, &H), 2);

    // The tab strip is 24 pixels high at the window's top; the tabs are 52 pixels wide from x 4
    // up to the "Varkon" tab, whose width follows its caption. Each click shows another page.
    static const char* const kPages[] = {"file", "common", "edit", "view", "function",
                                         "plate", "stair", "beam", "column", "wall"};
    const int tabRow = wy + 12;
    std::vector<int> tabCentres;
    std::string previousPage;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(kPages[i]);
        const int x = wx + 4 + 52 * i + 26;
        tabCentres.push_back(x);
        RibbonShot before = shootRibbon("ribbon_before.png");
        click(x, tabRow);
        const std::string name = std::string("ribbon_page_") + kPages[i] + ".png";
        // Wait until the page row under the strip is drawn anew.
        auto pageRow = [&](const RibbonShot& shot) {
            std::string row;
            for (int px = wx; px < wx + W; ++px)
                for (int py = wy + 26; py < wy + 52; py += 5) {
                    const auto c = shot.at(px, py);
                    row.append({char(c[0]), char(c[1]), char(c[2])});
                }
            return row;
        };
        RibbonShot shot;
        const std::string old = before.width > 0 ? pageRow(before) : std::string();
        for (int tries = 0; tries < 50; ++tries) {
            shot = shootRibbon(name);
            if (shot.width > 0 && (i == 0 || pageRow(shot) != old))
                break;
            ::usleep(100000);
        }
        ASSERT_GT(shot.width, 0);
        const std::string row = pageRow(shot);
        if (!previousPage.empty()) {
            EXPECT_NE(row, previousPage) << "the page did not change";
        }
        previousPage = row;
    }

    // "common/subline", the fifth control of the "common" page (laid out from x 4 after
    // controls 58, 40, 40 and 40 wide, so at 182 .. 235), sends "line": its header.
    const std::string wallPage = apptest::areaPixels(wx, wy + 26, W, 26);
    click(tabCentres[1], tabRow);
    ASSERT_TRUE(apptest::waitForChangedArea(wx, wy + 26, W, 26, wallPage)) << "the common page was not shown";
    size_t from = output().size();
    click(wx + 182 + 26, wy + 24 + 15);
    EXPECT_TRUE(waitForOutput("(  line  )", from, 10000)) << output().substr(from);
    testsupport::runProgram({"/usr/bin/xdotool", "key", "--clearmodifiers", "Escape"});

    // The side bar stands at the view area's right edge (the right area is 250 wide) from the
    // view's top; its third switch is snapping. The view's top is its first grey row.
    RibbonShot shot = shootRibbon("ribbon_view.png");
    ASSERT_GT(shot.width, 0);
    const int viewRight = wx + W - 250;
    int viewTop = -1;
    for (int y = wy + 24; y < wy + H - 80 && viewTop < 0; ++y)
        if (isViewGrey(shot.at(viewRight - 60, y)))
            viewTop = y;
    ASSERT_GT(viewTop, wy);
    from = output().size();
    click(viewRight - 15, viewTop + 1 + 82);
    ASSERT_TRUE(waitForOutput("prompt: ", from, 10000)) << output().substr(from);
    const std::string echoed = output().substr(from);
    EXPECT_TRUE(echoed.find("< 抓点 ： 开启 >") != std::string::npos ||
                echoed.find("< 抓点 ： 关闭 >") != std::string::npos)
        << echoed;
    shootRibbon("ribbon_snapping.png");

    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 20000), 0);
}

}  // namespace
