// The wall commands in the running program under a virtual X server, on a project written here
// with the program's new-project defaults:
// one floor in phase 2 with a storey height of 3 m, seen from a stored top view. "w", "0,0",
// "3000,0" make a wall (Tesseract reads "添加墙体成功" in the enlarged console strip; the saved
// floor holds it, 3.0 m long, beside the project's own wall) and Ctrl+Z takes it back; every
// other wall command starts by its keyword and shows its first prompt; the wall page's ribbon
// buttons start the same commands. A click selects the wall; "wa", "wam", "wabk", "wadh" and
// "wah" with typed corners give it an opening, zones and a free hole, and "wf" with the wall
// clicked at its prompt flips it, each read back from the saved project. A third run, with two
// cable boxes on the wall and a beam resting on it, links the boxes by "wcl" and two clicks in
// the plan, adds 12 mm vertical free bars by "war", "v", "d", "12" and a click, and cuts a notch
// with typed clearances by "wbb"; Ctrl+Z takes each edit back whole and Ctrl+Y brings it again.
// A fourth places a cable box by "wab" and a click (the built-in manager it shows stays shown
// when the command ends), then cuts an opening by "wa", whose end closes the manager: Ctrl+Z
// takes the opening back, and further Ctrl+Z the box.
// After the edits Ctrl+S saves the project and a child process reads a copy. The console lines reach the program's output file (KVTA_CONSOLE_ECHO); the screenshots
// wall_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../../app/AppProcess.h"
#include "../../app/gui/PlanViewPicking.h"
#include "../../app/gui/WindowProjectFixtures.h"
#include "../../app/gui/WindowSearch.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "foundation/CurrentUser.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "beam/Beam2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WallBuildInProperty.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/SearchResult.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"

namespace {

namespace fs = std::filesystem;

// What a saved floor holds of its walls.
struct SavedWalls {
    int walls = -1, openings = 0, endZones = 0, breakZones = 0, hoopZones = 0, freeHoles = 0;
    double length = 0, startX = 0;
    // Linked pairs of built-in items, the vertical free bars and the first one's radius, the
    // first free opening's box along and up the wall, and the heights of beam and wall.
    int links = 0, verticalBars = 0;
    double barRadius = 0, holeLeft = 0, holeRight = 0, holeBottom = 0, beamY = 0, wallY = 0;
    // Built-in items on the walls.
    int builtIns = 0;
};

std::string describe(const SavedWalls& w)
{
    std::ostringstream out;
    out << w.walls << " walls (length " << w.length << ", start x " << w.startX << "), " << w.openings
        << " openings, zones " << w.endZones << "/" << w.breakZones << "/" << w.hoopZones << ", " << w.freeHoles
        << " free holes (first x " << w.holeLeft << ".." << w.holeRight << ", bottom " << w.holeBottom << "), "
        << w.links << " links, " << w.verticalBars << " vertical free bars (radius " << w.barRadius << "), beam at "
        << w.beamY << ", wall at " << w.wallY << ", " << w.builtIns << " built-in items";
    return out.str();
}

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
        SavedWalls w;
        w.walls = 0;
        for (const auto& floor : zel::ObjectManager::getSingleton().currentBuilding().floors)
            for (const auto& c : floor->getChildren()) {
                auto* wall = dynamic_cast<zel::Wall_prefab3D*>(c.get());
                if (!wall || wall->isRemoved())
                    continue;
                ++w.walls;
                w.length = wall->length();
                w.startX = wall->getPosition().x;
                for (const auto& s : wall->segments)
                    w.openings += s->hasOpening() ? 1 : 0;
                w.endZones += int(wall->spanListA.size());
                w.breakZones += int(wall->spanListB.size());
                w.hoopZones += int(wall->rectList.size());
                w.freeHoles += int(wall->openingOutlines.size());
                w.wallY = wall->getPosition().y;
                for (const zel::SingleLine& hole : wall->openingOutlines) {
                    if (hole.vertices.empty())
                        continue;
                    w.holeLeft = w.holeBottom = 1e9, w.holeRight = -1e9;
                    for (const auto& v : hole.vertices) {
                        w.holeLeft = std::min(w.holeLeft, double(v.x));
                        w.holeRight = std::max(w.holeRight, double(v.x));
                        w.holeBottom = std::min(w.holeBottom, double(v.y));
                    }
                    break;
                }
                for (const auto& item : wall->buildIns)
                    if (item) {
                        w.links += int(item->getLinkedItems().size());
                        ++w.builtIns;
                    }
                if (wall->barGroupCV)
                    for (const auto& bar : wall->barGroupCV->copyRebarList(true))
                        if (bar && !bar->removed) {
                            w.barRadius = bar->radius;
                            ++w.verticalBars;
                        }
            }
        for (const auto& floor : zel::ObjectManager::getSingleton().currentBuilding().floors)
            for (const auto& c : floor->getChildren())
                if (c && !c->isRemoved() && dynamic_cast<zel::Beam2*>(c.get()))
                    w.beamY = c->getPosition().y;
        w.links /= 2;
        std::ofstream out(listing);
        out << w.walls << ' ' << w.openings << ' ' << w.endZones << ' ' << w.breakZones << ' ' << w.hoopZones << ' '
            << w.freeHoles << ' ' << w.length << ' ' << w.startX << ' ' << w.links << ' ' << w.verticalBars << ' '
            << w.barRadius << ' ' << w.holeLeft << ' ' << w.holeRight << ' ' << w.holeBottom << ' ' << w.beamY << ' '
            << w.wallY << ' ' << w.builtIns << '\n';
        out.close();
        _exit(out ? 0 : 3);
    }
    apptest::Child reader;
    reader.pid = child;
    SavedWalls w;
    if (apptest::waitChild(reader, 60000) != 0)
        return w;
    std::istringstream in(testsupport::readFileBytes(listing));
    in >> w.walls >> w.openings >> w.endZones >> w.breakZones >> w.hoopZones >> w.freeHoles >> w.length >> w.startX >>
        w.links >> w.verticalBars >> w.barRadius >> w.holeLeft >> w.holeRight >> w.holeBottom >> w.beamY >> w.wallY >>
        w.builtIns;
    return w;
}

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

    bool writeProject()
    {
        const pid_t child = fork();
        if (child == 0) {
            zel::setStartupFolderForTesting(start.str());
            zel::setCurrentUserName("");
            zel::GraphicsSystem graphics;
            graphics.createProjectServices();
            graphics.workPhase = 2;
            zel::ObjectManager& m = zel::ObjectManager::getSingleton();
            // The new-project defaults the program starts with (the display word among them).
            m.resetProjectSettings();
            m.workPhase = [] { return 2; };
            std::shared_ptr<zel::FloorLayer> floor = m.currentBuilding().addFloor(1);
            floor->storeyHeight = 3.0f;
            if (!floor->search)
                floor->search = std::make_shared<zel::BPCSearch>();
            // The wall the face commands work on, at plan Y = -1500 (z = 1.5).
            auto wall = std::dynamic_pointer_cast<zel::Wall_prefab3D>(zel::makeObjectByType(zel::Wall_prefab3D::kTypeFlag));
            floor->addChild(wall);
            wall->setSize(VORN::Vector3(0, 3.0f, 0.2f), true, 0);
            wall->placeBetween(VORN::Vector3(0, -3.0f, 1.5f), VORN::Vector3(3.0f, -3.0f, 1.5f));
            if (withItemsAndBeam || withBuiltInType) {
                // Two cable boxes on the wall's +z face for the link command (their placement by
                // "wab" is not what this fixture is for), and a precast beam whose end rests on
                // the wall at x 2.6..2.9 m, running off towards +z clear of the calibration
                // clicks: the notch command cuts where beams linked to the wall's recognition
                // result (a prefabricated wall's, kind 8) rest, and a result with its links
                // comes only from a recognition run.
                auto box = std::dynamic_pointer_cast<zel::CableBoxProperty2>(
                    zel::getPropertyLibrary(zel::kPropertyCableBox).getOrCreate("box86"));
                box->width = box->length = 86;
                box->height = 50;
                auto record = std::dynamic_pointer_cast<zel::WallBuildInProperty>(
                    zel::getPropertyLibrary(zel::kPropertyWallBuildIn).getOrCreate("box86"));
                record->type = 0;
                record->halfSize_x = record->halfSize_y = 0.043f;
            }
            if (withItemsAndBeam) {
                for (float x : {0.8f, 2.2f})
                    wall->buildIns.push_back(std::make_shared<zel::WallBuildIn_CableBox>(VORN::Vector2(x, 1.2f), 1, "box86"));
                auto own = floor->search->createResult(8);
                for (const VORN::Vector3& p : {VORN::Vector3(0, 0, 1.4f), VORN::Vector3(3.0f, 0, 1.4f),
                                               VORN::Vector3(3.0f, 0, 1.6f), VORN::Vector3(0, 0, 1.6f)})
                    own->recognisedOutline.push_back(p);
                wall->linkReference(own);
                if (auto section = zel::getOrCreateBeam2DData("B-precast")) {
                    section->width = 0.3f;
                    section->height = 0.5f;
                }
                auto beam = floor->search->createResult(3);
                for (const VORN::Vector3& p : {VORN::Vector3(2.6f, 0, 1.5f), VORN::Vector3(2.9f, 0, 1.5f),
                                               VORN::Vector3(2.9f, 0, 4.5f), VORN::Vector3(2.6f, 0, 4.5f)})
                    beam->recognisedOutline.push_back(p);
                beam->beamSettingName = "B-precast";
                beam->prefab = beam->prefabEnabled = true;
                if (auto made = floor->makeBeamFromResult(beam)) {
                    made->setDetailFlag(1);
                    made->regenerate();
                }
                own->addLink(beam);
            }
            if (zel::UndoStack* undo = zel::UndoStack::getSingletonPtr())
                undo->clear();
            m.savedView = apptest::storedTopView(1.5f, 0.5f);
            _exit(graphics.writeProject(project.string(), true, 0) ? 0 : 1);
        }
        apptest::Child writer;
        writer.pid = child;
        return apptest::waitChild(writer, 60000) == 0;
    }

    void startWithProject()
    {
        ASSERT_TRUE(writeProject());
        kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(),
                                   {"KVTA_DIALOG_ANSWERS=" + project.string(), "KVTA_CONSOLE_ECHO=1"}, out());
        const std::string window = apptest::findWindow("KVTA-", 60000);
        ASSERT_FALSE(window.empty()) << output();
        ASSERT_TRUE(apptest::focusWindow(window));
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+o"});
        const std::string opened = apptest::findWindow("KVTA-wall.kvtx", 60000);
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
    bool typeLine(const std::string& text) { return apptest::enterCommandLine(out(), text); }
    size_t prompts(const std::string& text) const { return apptest::countEchoed(out(), "prompt", text); }
    size_t consoleLines(const std::string& text) const { return apptest::countEchoed(out(), "console", text); }
    bool consoleShows(const std::string& text, size_t before)
    {
        return apptest::waitForEcho(out(), "console", text, before + 1);
    }
    void shoot(const std::string& name)
    {
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (fs::current_path() / ("wall_" + name + ".png")).string()});
    }

    // Pixel scale and origin from a "line" with two clicks 200 px apart, whose plan points the
    // console prints; Esc ends it and Ctrl+Z takes the line off again.
    void calibrate()
    {
        const int cx = g["X"] + (g["WIDTH"] - 250) / 2 + 125, cy = g["Y"] + (g["HEIGHT"] + 20) / 2;
        ASSERT_TRUE(typeLine("line")) << output();
        ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "请选择或者输入起始点")) << output();
        const size_t starts = consoleLines("起始点");
        clickAt(cx - 100, cy - 150);
        ASSERT_TRUE(apptest::waitForEcho(out(), "console", "起始点", starts + 1)) << output();
        for (int y : {cy - 150, cy - 250}) {
            const size_t currents = consoleLines("当前点");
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
        ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "<命令>", idle + 1)) << output();
        scale = (x1 - x0) / 200.0;
        ASSERT_GT(scale, 1.0) << output();
        originX = cx - 100 - x0 / scale;
        originY = cy - 150 + y0 / scale;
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
        shoot(step);
        return readWalls(copy, start.path());
    }

    // The console strip under the view, enlarged three times, read by Tesseract.
    std::string readConsoleStrip(const std::string& name)
    {
        const fs::path shot = fs::current_path() / ("wall_" + name + ".png");
        const fs::path strip = fs::current_path() / ("wall_" + name + "_console.png");
        testsupport::runProgram({"/usr/bin/import", "-window", "root", shot.string()});
        const int top = g["Y"] + g["HEIGHT"] - 150;
        testsupport::runProgram({"/usr/bin/convert", shot.string(), "-crop",
                                 std::to_string(g["WIDTH"] - 250) + "x150+" + std::to_string(g["X"]) + "+" +
                                     std::to_string(top),
                                 "+repage", "-colorspace", "Gray", "-resize", "300%", strip.string()});
        std::string text;
        testsupport::runProgram({"/usr/bin/tesseract", strip.string(), "stdout", "-l", "chi_sim", "--psm", "6"}, &text);
        return testsupport::withoutBlanks(text);
    }

    // A command run by its keyword: the header, then typed lines, each answered on the console.
    void runTyped(const std::string& keyword, const std::vector<std::string>& lines, const std::string& answer)
    {
        SCOPED_TRACE(keyword);
        const size_t answered = consoleLines(answer);
        ASSERT_TRUE(typeLine(keyword)) << output();
        for (const auto& line : lines)
            ASSERT_TRUE(typeLine(line)) << output();
        ASSERT_TRUE(consoleShows(answer, answered)) << output();
    }

    apptest::PlanView planView() const
    {
        apptest::PlanView view;
        view.echo = out();
        view.originX = originX, view.originY = originY, view.scale = scale;
        return view;
    }
    // The shown window whose title is exactly that ("" when none comes within the time).
    static std::string windowTitled(const std::string& title, int timeoutMs)
    {
        std::string found;
        apptest::waitUntil(
            [&] {
                std::istringstream ids(apptest::capture({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "."}));
                for (std::string id; ids >> id;) {
                    std::string name = apptest::capture({"/usr/bin/xdotool", "getwindowname", id});
                    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
                        name.pop_back();
                    if (name == title)
                        found = id;
                }
                return !found.empty();
            },
            timeoutMs, 200);
        return found;
    }
    // Clears the selection, then a click on the plan point selects what lies there.
    bool selectAt(double x, double y) { return planView().selectAt(x, y, {-2000, 1000}); }
    // A click at the plan point once the command's preview there is drawn.
    void clickShown(double x, double y)
    {
        EXPECT_TRUE(planView().pointAt(x, y, {-2000, 1000}, 20000)) << "no preview at " << x << ", " << y;
        apptest::xdotool({"click", "1"});
    }
    // Esc, and the command line back at its idle prompt: every click before it has been handled.
    void escapeToIdle()
    {
        const size_t idle = prompts("<命令>");
        apptest::xdotool({"key", "Escape"});
        ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "<命令>", idle + 1)) << output();
    }
    // Ctrl+Z right after an edit takes all of it back (the count read from the saved project
    // goes to 0, the rest stays) and Ctrl+Y brings it again.
    template <class Count>
    void undoAndRedo(const std::string& step, Count count, int made)
    {
        const SavedWalls before = saveAndRead(step + "_made");
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
        SavedWalls saved = saveAndRead(step + "_undone");
        EXPECT_EQ(count(saved), 0) << step << ": " << describe(saved) << output();
        EXPECT_EQ(saved.walls, before.walls) << step << ": " << describe(saved);
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+y"});
        saved = saveAndRead(step + "_redone");
        EXPECT_EQ(count(saved), made) << step << ": " << describe(saved) << output();
        EXPECT_EQ(describe(saved), describe(before)) << step;
    }
    // The wall selected by a click, then the command by its keyword at its step after the wall.
    void startOnWall(const std::string& keyword, const std::string& prompt)
    {
        ASSERT_TRUE(selectAt(1500, -1500)) << output();
        const size_t shown = prompts(prompt);
        ASSERT_TRUE(typeLine(keyword)) << output();
        ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", prompt, shown + 1)) << keyword << "\n" << output();
    }

    testsupport::TempDir start;
    fs::path project = start.path() / "wall.kvtx";
    bool withItemsAndBeam = false;
    // Only the "box86" cable-box type in the wall built-in library, no items.
    bool withBuiltInType = false;
    apptest::Child kvta;
    std::map<std::string, int> g;
    double originX = 0, originY = 0, scale = 1;
};

TEST_F(WallCommandsWindow, WallsOpeningsZonesBuiltInsAndFlipsByTypedCommandsAndTheRibbon)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(calibrate());

    // A wall by typed points; Tesseract reads the console's answer.
    ASSERT_NO_FATAL_FAILURE(runTyped("w", {"0,0", "3000,0"}, "添加墙体成功"));
    if (fs::exists("/usr/bin/tesseract")) {
        // The strip is read again when a frame still drew the line or the reading missed.
        std::string read;
        apptest::waitUntil(
            [&] {
                read = readConsoleStrip("added");
                return read.find("添加墙体成功") != std::string::npos;
            },
            30000, 300);
        EXPECT_NE(read.find("添加墙体成功"), std::string::npos) << read;
    }
    SavedWalls saved = saveAndRead("made");
    ASSERT_EQ(saved.walls, 2) << describe(saved) << output();
    EXPECT_NEAR(saved.length, 3.0, 1e-4) << describe(saved);
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    saved = saveAndRead("wall_undone");
    EXPECT_EQ(saved.walls, 1) << describe(saved) << output();

    // Every other wall command by its keyword: its header and first prompt, then Esc (the edits
    // on a clicked wall follow in the next test).
    const std::pair<const char*, const char*> typed[] = {
        {"wa", "请选择要添加洞口的墙体"},          {"wam", "请选择要添加纵筋加密区的墙体"},
        {"wabk", "请选择要添加分布筋断开区的墙体"}, {"wadh", "请选择要添加箍筋加密区的墙体"},
        {"wah", "请选择要添加洞口的墙体"},          {"wab", "请选择要添加洞口的墙体（提示"},
        {"waft", "请选择要添加洞口的墙体（提示"},   {"wcl", "请选择要操作的墙"},
        {"wcf", "请选择要操作的墙"},                {"wct", "请选择要操作的墙"},
        {"war", "请选择要添加自定义钢筋的墙体"},    {"wbb", "请选择要添加梁缺的墙体"},
        {"wf", "请选择要翻转 内外/左右 的墙体"},    {"wff", "请选择要根据位置自动翻转内外的墙体"},
    };
    for (const auto& [keyword, prompt] : typed) {
        SCOPED_TRACE(keyword);
        const size_t shown = prompts(prompt);
        ASSERT_TRUE(typeLine(keyword)) << output();
        ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", prompt, shown + 1)) << output();
        const size_t idle = prompts("<命令>");
        apptest::xdotool({"key", "Escape"});
        ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "<命令>", idle + 1)) << output();
    }
    // Nothing was selected: "wf" and the others changed nothing.
    saved = saveAndRead("typed");
    EXPECT_EQ(saved.walls, 1) << describe(saved) << output();
    EXPECT_EQ(saved.openings, 0) << describe(saved);
    shoot("typed_done");

    // The wall page of the ribbon (the tenth tab) starts the same commands.
    apptest::xdotool({"key", "Escape"});
    clickAt(g["X"] + 4 + 52 * 9 + 26, g["Y"] + 12);
    ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"] + 24, 600, 30, 20000));
    const std::pair<int, const char*> buttons[] = {
        {22, "(  Wall3D  )"},
        {70, "(  Wall3D_AddDoor  )"},
        {125, "(  Wall3D_AddBuildin  )"},
        {174, "(  Wall3D_Flip  )"},
        {229, "(  Wall3D_AutoFlip  )"},
        {284, "(  Wall3D_AutoBeamBrake  )"},
        {407, "(  Wall3D_AddRebar  )"},
        {475, "(  Wall3D_FlipBuildIn  )"},
        {543, "(  Wall3D_AddCableLink  )"},
        {611, "(  Wall3D_TopCable  )"},
        {679, "(  Wall3D_AddFreeTube  )"},
        // The last buttons stand a little left of their layout places as the page draws them.
        {846, "(  Wall3D_AddFreeHole  )"},
        {900, "(  Wall3D_AddEndPoint  )"},
        {952, "(  Wall3D_AddHoopBrake  )"},
        {1010, "(  Wall3D_AddDinesityHoop  )"},
    };
    for (const auto& [centre, header] : buttons) {
        SCOPED_TRACE(header);
        if (centre > g["WIDTH"] - 20)
            continue;
        const size_t shown = consoleLines(header);
        clickAt(g["X"] + centre, g["Y"] + 24 + 15);
        ASSERT_TRUE(consoleShows(header, shown)) << output();
        if (centre == 70)
            shoot("ribbon_addwalldoor");
        const size_t idle = prompts("<命令>");
        apptest::xdotool({"key", "Escape"});
        ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "<命令>", idle + 1)) << output();
    }

    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 60000), 0) << output();
}

TEST_F(WallCommandsWindow, AClickedWallTakesTheFaceEditsAndTheFlip)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(calibrate());

    // The wall selected by a click, then each face command by its keyword with the two corners
    // typed (face coordinates from the wall's lower left corner, the second relative to the first).
    struct FaceEdit {
        const char* keyword;
        const char* first;
        const char* second;
    };
    const FaceEdit edits[] = {
        {"wa", "1000,0", "900,2100"},   {"wam", "100,0", "400,500"},   {"wabk", "1200,2400", "600,200"},
        {"wadh", "200,200", "400,400"}, {"wah", "2200,1000", "300,300"},
    };
    for (const FaceEdit& e : edits) {
        SCOPED_TRACE(e.keyword);
        ASSERT_TRUE(selectAt(1500, -1500)) << output();
        if (std::string(e.keyword) == "wa")
            shoot("clicked");
        const size_t done = consoleLines("已选择第二点");
        ASSERT_TRUE(typeLine(e.keyword)) << output();
        ASSERT_TRUE(typeLine(e.first)) << output();
        ASSERT_TRUE(typeLine(e.second)) << output();
        ASSERT_TRUE(consoleShows("已选择第二点", done)) << output();
    }
    SavedWalls saved = saveAndRead("face_edits");
    ASSERT_EQ(saved.walls, 1) << describe(saved) << output();
    EXPECT_EQ(saved.openings, 1) << describe(saved);
    EXPECT_EQ(saved.endZones, 1) << describe(saved);
    EXPECT_EQ(saved.breakZones, 1) << describe(saved);
    EXPECT_EQ(saved.hoopZones, 1) << describe(saved);
    EXPECT_EQ(saved.freeHoles, 1) << describe(saved);
    EXPECT_NEAR(saved.startX, 0.0, 1e-4) << describe(saved);

    // "wf" first, the wall clicked at its prompt, Return ends the choice and Return takes the
    // default inside/outside flip: the wall then starts at its old end.
    const size_t asked = prompts("请选择要翻转");
    ASSERT_TRUE(typeLine("wf")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "请选择要翻转", asked + 1)) << output();
    const size_t selections = consoleLines("选择了");
    // The click once the view has taken the pointer there (its hover mark, where marking is on).
    planView().pointAt(1500, -1500, {-2000, 1000});
    apptest::xdotool({"click", "1"});
    ASSERT_TRUE(consoleShows("选择了", selections)) << output();
    const size_t direction = prompts("请选择翻转方向");
    apptest::xdotool({"key", "Return"});
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "请选择翻转方向", direction + 1)) << output();
    const size_t flipped = consoleLines("个墙体的内外");
    apptest::xdotool({"key", "Return"});
    ASSERT_TRUE(consoleShows("个墙体的内外", flipped)) << output();
    saved = saveAndRead("flipped");
    EXPECT_EQ(saved.walls, 1) << describe(saved);
    EXPECT_NEAR(saved.startX, 3.0, 1e-3) << describe(saved);
    EXPECT_EQ(saved.openings, 1) << describe(saved);

    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 60000), 0) << output();
}

TEST_F(WallCommandsWindow, LinksFreeBarsAndNotchesReachTheModelAndEachUndoesInOneStep)
{
    withItemsAndBeam = true;
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(calibrate());
    SavedWalls saved = saveAndRead("items_start");
    ASSERT_EQ(saved.walls, 1) << describe(saved) << output();
    ASSERT_EQ(saved.links, 0) << describe(saved);
    ASSERT_EQ(saved.freeHoles, 0) << describe(saved);

    // "wcl": the two cable boxes clicked in the plan on the wall's +z half, each once the
    // command outlines it under the pointer; Esc ends the command. Ctrl+Z takes the link back in
    // one step and Ctrl+Y brings it again.
    ASSERT_NO_FATAL_FAILURE(startOnWall("wcl", "请点选线盒或手孔"));
    clickShown(800, -1550);
    clickShown(2200, -1550);
    shoot("linked");
    ASSERT_NO_FATAL_FAILURE(escapeToIdle());
    saved = saveAndRead("linked");
    EXPECT_EQ(saved.links, 1) << describe(saved) << output();
    ASSERT_NO_FATAL_FAILURE(undoAndRedo("link", [](const SavedWalls& w) { return w.links; }, 1));

    // "war": vertical bars ("v"), a 12 mm diameter ("d", "12"), a click on the wall's axis.
    ASSERT_NO_FATAL_FAILURE(startOnWall("war", "（当前直径 ： 8 ）"));
    ASSERT_TRUE(typeLine("v")) << output();
    const size_t asked = prompts("请输入直径");
    ASSERT_TRUE(typeLine("d")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "请输入直径", asked + 1)) << output();
    const size_t twelve = prompts("（当前直径 ： 12 ）");
    ASSERT_TRUE(typeLine("12")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "（当前直径 ： 12 ）", twelve + 1)) << output();
    clickPlan(1500, -1500);
    ASSERT_NO_FATAL_FAILURE(escapeToIdle());
    saved = saveAndRead("free_bars");
    EXPECT_EQ(saved.verticalBars, 2) << describe(saved) << output();
    EXPECT_NEAR(saved.barRadius, 0.006, 1e-6) << describe(saved);
    EXPECT_EQ(saved.links, 1) << describe(saved);
    ASSERT_NO_FATAL_FAILURE(undoAndRedo("bars", [](const SavedWalls& w) { return w.verticalBars; }, 2));

    // "wbb": side clearance 30 ("w", "30"), depth clearance 40 ("h", "40"), Return cuts.
    ASSERT_NO_FATAL_FAILURE(startOnWall("wbb", "空格自动添加 （ 当前预留槽口宽20 ，深 20 )"));
    for (const auto& [option, value, shown] :
         {std::tuple{"w", "30", "当前预留槽口宽30 ，深 20 )"}, std::tuple{"h", "40", "当前预留槽口宽30 ，深 40 )"}}) {
        ASSERT_TRUE(typeLine(option)) << output();
        const size_t before = prompts(shown);
        ASSERT_TRUE(typeLine(value)) << output();
        ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", shown, before + 1)) << output();
    }
    const size_t handled = consoleLines("个墙体");
    apptest::xdotool({"key", "Return"});
    ASSERT_TRUE(consoleShows("个墙体", handled)) << output();
    saved = saveAndRead("notched");
    ASSERT_EQ(saved.freeHoles, 1) << describe(saved) << output();
    // The beam 0.3 m wide at x 2.6..2.9, 30 mm each side; its bottom 40 mm lower.
    EXPECT_NEAR(saved.holeLeft, 2.57, 1e-3) << describe(saved);
    EXPECT_NEAR(saved.holeRight, 2.93, 1e-3) << describe(saved);
    EXPECT_NEAR(saved.holeBottom, saved.beamY - 0.04 - saved.wallY, 1e-3) << describe(saved);
    EXPECT_EQ(saved.verticalBars, 2) << describe(saved);
    EXPECT_EQ(saved.links, 1) << describe(saved);
    ASSERT_NO_FATAL_FAILURE(undoAndRedo("notch", [](const SavedWalls& w) { return w.freeHoles; }, 1));
    // The notching emptied the selection; one Ctrl+Z takes the notch and that together: the wall
    // is selected again, so "wbb" (its keys queued after Ctrl+Z) goes straight to its options
    // instead of asking for walls.
    const size_t options = prompts("空格自动添加"), forWalls = prompts("请选择要添加梁缺的墙体");
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    ASSERT_TRUE(typeLine("wbb")) << output();
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return prompts("空格自动添加") > options || prompts("请选择要添加梁缺的墙体") > forWalls; }, 20000))
        << output();
    EXPECT_GT(prompts("空格自动添加"), options) << "the selection did not come back with the undo\n" << output();
    ASSERT_NO_FATAL_FAILURE(escapeToIdle());
    saved = saveAndRead("notch_undone_with_selection");
    EXPECT_EQ(saved.freeHoles, 0) << describe(saved) << output();

    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 60000), 0) << output();
}

// "wab" shows the built-in manager beside it and leaves it shown when it ends; an opening cut
// by "wa" afterwards closes it. The item and the opening each keep their undo step: Ctrl+Z
// takes the opening back, a second Ctrl+Z the item.
TEST_F(WallCommandsWindow, AnOpeningCutWhileTheBuiltInManagerIsShownIsUndoneByCtrlZ)
{
    withBuiltInType = true;
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(calibrate());

    const size_t warned = consoleLines("注意：本管理器中的操作均无法撤销");
    ASSERT_NO_FATAL_FAILURE(startOnWall("wab", "请点击添加的位置"));
    ASSERT_TRUE(consoleShows("注意：本管理器中的操作均无法撤销", warned)) << output();
    // The manager opens as a window of its own over the view; moved down off it, as a user drags
    // it aside, and the keyboard back to the main window.
    const std::string dialog = windowTitled("墙预埋构件管理器", 20000);
    ASSERT_FALSE(dialog.empty()) << output();
    apptest::xdotool({"windowmove", "--sync", dialog, "0", "1150"});
    ASSERT_TRUE(apptest::focusWindow(apptest::findWindow("KVTA-wall.kvtx", 20000)));
    const size_t placed = consoleLines("添加成功");
    clickShown(500, -1500);
    ASSERT_TRUE(consoleShows("添加成功", placed)) << output();
    // Return at the next-item prompt ends the command; the manager stays shown.
    const size_t idle = prompts("<命令>");
    apptest::xdotool({"key", "Return"});
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "<命令>", idle + 1)) << output();
    EXPECT_EQ(windowTitled("墙预埋构件管理器", 5000), dialog);
    shoot("manager_shown");

    ASSERT_TRUE(selectAt(1500, -1500)) << output();
    ASSERT_NO_FATAL_FAILURE(runTyped("wa", {"1000,0", "900,2100"}, "添加成功"));
    SavedWalls saved = saveAndRead("opening_beside_manager");
    ASSERT_EQ(saved.walls, 1) << describe(saved) << output();
    EXPECT_EQ(saved.openings, 1) << describe(saved);
    // The cable box with the items the wall gives it.
    const int items = saved.builtIns;
    EXPECT_GT(items, 0) << describe(saved);

    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    saved = saveAndRead("opening_undone");
    EXPECT_EQ(saved.openings, 0) << "the opening kept no undo step\n" << describe(saved) << output();
    EXPECT_EQ(saved.builtIns, items) << describe(saved);
    // The click that selected the wall for "wa" is a step of its own between the two.
    int undone = 1;
    while (saved.builtIns != 0 && undone < 4) {
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
        saved = saveAndRead("undone_" + std::to_string(++undone));
    }
    EXPECT_EQ(saved.builtIns, 0) << "the item kept no undo step\n" << describe(saved) << output();
    for (int i = 0; i < undone; ++i)
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+y"});
    saved = saveAndRead("all_redone");
    EXPECT_EQ(saved.openings, 1) << describe(saved) << output();
    EXPECT_EQ(saved.builtIns, items) << describe(saved);

    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 60000), 0) << output();
}

// "merge" shows the project merge dialog; the user moves it aside, cuts an opening by "wa" and
// closes the dialog by its close button without having opened a project. Ctrl+Z then takes the
// opening back: the cut kept its undo step.
TEST_F(WallCommandsWindow, AnOpeningCutBesideTheMergeDialogIsUndoneAfterItCloses)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(calibrate());

    ASSERT_TRUE(typeLine("merge")) << output();
    const std::string dialog = windowTitled("项目合并", 20000);
    ASSERT_FALSE(dialog.empty()) << output();
    apptest::xdotool({"windowmove", "--sync", dialog, "0", "1100"});
    const std::string main = apptest::findWindow("KVTA-wall.kvtx", 20000);
    ASSERT_TRUE(apptest::focusWindow(main));
    ASSERT_TRUE(selectAt(1500, -1500)) << output();
    ASSERT_NO_FATAL_FAILURE(runTyped("wa", {"1000,0", "900,2100"}, "添加成功"));
    SavedWalls saved = saveAndRead("opening_beside_merge");
    ASSERT_EQ(saved.openings, 1) << describe(saved) << output();

    // The close button sits at the right end of the dialog's title bar.
    std::istringstream geometry(apptest::capture({"/usr/bin/xdotool", "getwindowgeometry", "--shell", dialog}));
    std::map<std::string, int> d;
    for (std::string line; std::getline(geometry, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            d[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    ASSERT_GT(d["WIDTH"], 40);
    clickAt(d["X"] + d["WIDTH"] - 19, d["Y"] + 14);
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            const std::string shown = apptest::capture({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "项目合并"});
            return shown.find_first_not_of(" \n") == std::string::npos;
        },
        20000, 200))
        << "the merge dialog did not close\n" << output();

    ASSERT_TRUE(apptest::focusWindow(main));
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    saved = saveAndRead("opening_undone_after_merge");
    EXPECT_EQ(saved.openings, 0) << "the opening kept no undo step\n" << describe(saved) << output();
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+y"});
    saved = saveAndRead("opening_redone_after_merge");
    EXPECT_EQ(saved.openings, 1) << describe(saved) << output();

    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 60000), 0) << output();
}

}  // namespace
