// The wall commands in the running program under a virtual X server, on a project written here:
// one floor (in the scheme phase for the wall lines, else the model phase) with two overlapping cast-in-place walls (x 0..3 and 2.8..6 m,
// z 2.0..2.2 m) and a third one (x 0..6, z 3.0..3.2 m), seen from a stored top view. "wall", two
// Enters, two clicks and Esc draw wall lines; the two overlapping walls clicked, "wm" and a space
// merge them; the third wall clicked, "wst" and a click near its face cut it in two. After each
// step Ctrl+S saves the project and a child process reads a copy; the screenshots walls_*.png lie
// in the working folder. Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../app/AppProcess.h"
#include "../../app/gui/WindowProjectFixtures.h"
#include "../../app/gui/WindowSearch.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "model/Wall.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "wall/Wall2D.h"

namespace {

namespace fs = std::filesystem;

// What a saved floor holds of the walls.
struct SavedWalls {
    int plainWalls = -1, wallLines = 0;
    double plainArea = 0;
};

std::string describe(const SavedWalls& f)
{
    std::ostringstream out;
    out << f.plainWalls << " cast-in-place walls (" << f.plainArea << " m2), " << f.wallLines << " wall lines";
    return out.str();
}

double outlineArea(const VORN::FastArray<VORN::Vector3>& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const VORN::Vector3& s = p[i];
        const VORN::Vector3& t = p[(i + 1) % p.size()];
        a += double(s.x) * t.z - double(t.x) * s.z;
    }
    return std::abs(a) / 2;
}

// Reads the project in a child process (the graphics system and the object manager are
// singletons).
SavedWalls readWalls(const fs::path& project, const fs::path& start)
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
        SavedWalls f;
        f.plainWalls = 0;
        for (const auto& floor : zel::ObjectManager::getSingleton().currentBuilding().floors)
            for (const auto& c : floor->getChildren()) {
                if (c->isRemoved())
                    continue;
                if (c->getTypeFlag() == zel::Wall::kTypeFlag) {
                    ++f.plainWalls;
                    if (zel::SearchResult* r = c->getSearchResult())
                        f.plainArea += outlineArea(r->outline());
                }
                f.wallLines += dynamic_cast<zel::Wall2D*>(c.get()) ? 1 : 0;
            }
        std::ofstream out(listing);
        out << f.plainWalls << ' ' << f.wallLines << ' ' << f.plainArea << '\n';
        out.close();
        _exit(out ? 0 : 3);
    }
    apptest::Child reader;
    reader.pid = child;
    SavedWalls f;
    if (apptest::waitChild(reader, 60000) != 0)
        return f;
    std::istringstream in(testsupport::readFileBytes(listing));
    in >> f.plainWalls >> f.wallLines >> f.plainArea;
    return f;
}

// A plan point as the console prints it, "X=<mm> , Y=<mm> , Z=<mm>".
bool planPointOf(const std::string& text, double& x, double& y)
{
    const size_t at = text.find("X=");
    double z = 0;
    return at != std::string::npos && std::sscanf(text.c_str() + at, "X=%lf , Y=%lf , Z=%lf", &x, &y, &z) == 3;
}

class WallCommandsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        ASSERT_TRUE(fs::exists(apptest::kvtaProgram()));
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
    }
    void TearDown() override { apptest::killChild(kvta); }

    bool writeProject(int phase)
    {
        const pid_t child = fork();
        if (child == 0) {
            zel::setStartupFolderForTesting(start.str());
            zel::setCurrentUserName("");
            zel::GraphicsSystem graphics;
            graphics.createProjectServices();
            graphics.workPhase = phase;
            zel::ObjectManager& m = zel::ObjectManager::getSingleton();
            m.workPhase = [phase] { return phase; };
            std::shared_ptr<zel::FloorLayer> floor = m.currentBuilding().addFloor(1);
            floor->storeyHeight = 3.0f;
            if (!floor->search)
                floor->search = std::make_shared<zel::BPCSearch>();
            // Two overlapping cast-in-place walls along z 2.0..2.2 and one along z 3.0..3.2, clear of the
            // calibration clicks (about z 1.0 and 0.3), which would snap to them.
            const auto wall = [&](float x0, float z0, float x1, float z1) {
                auto w = zel::makeObjectByType(zel::Wall::kTypeFlag);
                floor->addChild(w);
                auto result = floor->search->createResult(zel::kResultWall);
                for (const VORN::Vector3& p : {VORN::Vector3(x0, 0, z0), {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}})
                    result->recognisedOutline.push_back(p);
                w->linkReference(result);
            };
            wall(0, 2.0f, 3, 2.2f);
            wall(2.8f, 2.0f, 6, 2.2f);
            wall(0, 3.0f, 6, 3.2f);
            if (zel::UndoStack* undo = zel::UndoStack::getSingletonPtr())
                undo->clear();
            m.savedView = apptest::storedTopView(3.0f, 2.0f);
            _exit(graphics.writeProject(project.string(), true, 0) ? 0 : 1);
        }
        apptest::Child writer;
        writer.pid = child;
        return apptest::waitChild(writer, 60000) == 0;
    }

    void startWithProject(int phase)
    {
        ASSERT_TRUE(writeProject(phase));
        kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(),
                                   {"KVTA_DIALOG_ANSWERS=" + project.string(), "KVTA_CONSOLE_ECHO=1"}, out());
        const std::string window = apptest::findWindow("KVTA-", 60000);
        ASSERT_FALSE(window.empty()) << output();
        ASSERT_TRUE(apptest::focusWindow(window));
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+o"});
        const std::string opened = apptest::findWindow("KVTA-walls.kvtx", 60000);
        ASSERT_FALSE(opened.empty()) << output();
        std::istringstream geometry(apptest::capture({"/usr/bin/xdotool", "getwindowgeometry", "--shell", opened}));
        for (std::string line; std::getline(geometry, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        ASSERT_GT(g["WIDTH"], 400);
        ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 60000));
    }

    std::string output() const { return testsupport::readFileBytes(out()); }
    fs::path out() const { return start.path() / "kvta.txt"; }
    static void clickAt(int x, int y)
    {
        apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        apptest::xdotool({"click", "1"});
    }
    int px(double x) const { return int(std::lround(originX + x / scale)); }
    int py(double y) const { return int(std::lround(originY - y / scale)); }
    void clickPlan(double x, double y) { clickAt(px(x), py(y)); }
    // Picking takes the object under the mouse as of the last frame: the mouse goes there first,
    // and the click follows once the view has found what lies there (it echoes "hover: ...").
    void pickPlan(double x, double y)
    {
        EXPECT_TRUE(apptest::hoverAt(out(), px(x), py(y))) << "nothing found under the pointer at " << x << ", " << y;
        apptest::xdotool({"click", "1"});
    }

    bool typeLine(const std::string& text) { return apptest::enterCommandLine(out(), text); }
    bool promptShows(const std::string& text, size_t before)
    {
        return apptest::waitForEcho(out(), "prompt", text, before + 1);
    }
    size_t prompts(const std::string& text) const { return apptest::countEchoed(out(), "prompt", text); }

    // Pixel scale and origin from a "line" with two clicks 200 px apart, whose plan points the
    // console prints; Esc ends it.
    void calibrate()
    {
        const int cx = g["X"] + (g["WIDTH"] - 250) / 2 + 125, cy = g["Y"] + (g["HEIGHT"] + 20) / 2;
        ASSERT_TRUE(typeLine("line")) << output();
        ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "请选择或者输入起始点")) << output();
        const size_t starts = apptest::countEchoed(out(), "console", "起始点");
        clickAt(cx - 100, cy - 150);
        ASSERT_TRUE(apptest::waitForEcho(out(), "console", "起始点", starts + 1)) << output();
        for (int y : {cy - 150, cy - 250}) {
            const size_t currents = apptest::countEchoed(out(), "console", "当前点");
            clickAt(cx + 100, y);
            ASSERT_TRUE(apptest::waitForEcho(out(), "console", "当前点", currents + 1)) << output();
        }
        std::vector<std::pair<double, double>> points;
        for (const std::string& line : apptest::echoedLines(out(), "console"))
            if (double x = 0, y = 0; (line.find("起始点") != std::string::npos || line.find("当前点") != std::string::npos) &&
                                     planPointOf(line, x, y))
                points.emplace_back(x, y);
        ASSERT_GE(points.size(), 3u) << output();
        const auto [x1, y1] = points[points.size() - 2];
        const auto [x0, y0] = points[points.size() - 3];
        const size_t idle = prompts("<命令>");
        apptest::xdotool({"key", "Escape"});
        ASSERT_TRUE(promptShows("<命令>", idle)) << output();
        scale = (x1 - x0) / 200.0;
        ASSERT_GT(scale, 1.0) << output();
        originX = cx - 100 - x0 / scale;
        originY = cy - 150 + y0 / scale;
        // The calibration line is no member; Ctrl+Z takes it off the drawing again.
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    }

    SavedWalls saveAndRead(const std::string& step)
    {
        const auto written = fs::last_write_time(project);
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+s"});
        EXPECT_TRUE(apptest::waitUntil([&] { return fs::last_write_time(project) != written; }, 30000))
            << step << "\n" << output();
        const fs::path copy = start.path() / (step + ".kvtx");
        fs::copy_file(project, copy, fs::copy_options::overwrite_existing);
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (fs::current_path() / ("walls_" + step + ".png")).string()});
        return readWalls(copy, start.path());
    }

    testsupport::TempDir start;
    fs::path project = start.path() / "walls.kvtx";
    apptest::Child kvta;
    std::map<std::string, int> g;
    double originX = 0, originY = 0, scale = 1;
};

TEST_F(WallCommandsWindow, WallLinesInTheSchemePhase)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject(4));
    ASSERT_NO_FATAL_FAILURE(calibrate());
    SavedWalls saved = saveAndRead("start");
    ASSERT_EQ(saved.plainWalls, 3) << describe(saved) << output();
    ASSERT_EQ(saved.wallLines, 0) << describe(saved);

    // Wall lines: the outer kind and 200 mm by two Enters, then two points and Esc.
    size_t before = prompts("请输入墙宽");
    ASSERT_TRUE(typeLine("wall")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "请输入要绘制的墙线类型")) << output();
    apptest::xdotool({"key", "Return"});
    ASSERT_TRUE(promptShows("请输入墙宽", before)) << output();
    before = prompts("请选择或者输入起始点");
    apptest::xdotool({"key", "Return"});
    ASSERT_TRUE(promptShows("请选择或者输入起始点", before)) << output();
    const size_t starts = apptest::countEchoed(out(), "console", "起始点");
    clickPlan(500, -1500);
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "起始点", starts + 1)) << output();
    const size_t currents = apptest::countEchoed(out(), "console", "当前点");
    clickPlan(2500, -1500);
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "当前点", currents + 1)) << output();
    size_t idle = prompts("<命令>");
    apptest::xdotool({"key", "Escape"});
    ASSERT_TRUE(promptShows("<命令>", idle)) << output();
    saved = saveAndRead("wall_lines");
    EXPECT_GE(saved.wallLines, 1) << describe(saved) << output();

    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 60000), 0) << output();
}

TEST_F(WallCommandsWindow, CastInPlaceWallsMergedAndSplit)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject(2));
    ASSERT_NO_FATAL_FAILURE(calibrate());
    SavedWalls saved = saveAndRead("start");
    ASSERT_EQ(saved.plainWalls, 3) << describe(saved) << output();

    // The two overlapping walls picked, then "wm" and a space.
    for (const double x : {1000.0, 5000.0}) {
        const size_t picked = apptest::countEchoed(out(), "console", "选择了");
        pickPlan(x, -2100);
        ASSERT_TRUE(apptest::waitForEcho(out(), "console", "选择了", picked + 1)) << output();
    }
    size_t before = prompts("空格确定合并");
    ASSERT_TRUE(typeLine("wm")) << output();
    ASSERT_TRUE(promptShows("空格确定合并", before)) << output();
    apptest::xdotool({"key", "space"});
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "已经将 2 个非预制墙合并成 1 个")) << output();
    saved = saveAndRead("merged");
    EXPECT_EQ(saved.plainWalls, 2) << describe(saved) << output();
    EXPECT_NEAR(saved.plainArea, 6 * 0.2 + 6 * 0.2, 1e-3) << describe(saved);

    // The third wall picked, "wst" and a click 0.05 m inside its face.
    apptest::xdotool({"key", "Escape"});
    ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 20000));
    const size_t picked = apptest::countEchoed(out(), "console", "选择了");
    pickPlan(3000, -3100);
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "选择了", picked + 1)) << output();
    before = prompts("请点击要分割的位置");
    ASSERT_TRUE(typeLine("wst")) << output();
    ASSERT_TRUE(promptShows("请点击要分割的位置", before)) << output();
    clickPlan(2000, -3050);
    saved = saveAndRead("split");
    EXPECT_EQ(saved.plainWalls, 3) << describe(saved) << output();
    EXPECT_NEAR(saved.plainArea, 6 * 0.2 + 6 * 0.2, 1e-3) << describe(saved);
    size_t idle = prompts("<命令>");
    apptest::xdotool({"key", "Escape"});
    ASSERT_TRUE(promptShows("<命令>", idle)) << output();

    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 60000), 0) << output();
}

}  // namespace
