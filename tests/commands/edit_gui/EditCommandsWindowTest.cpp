// The edit commands in the running program under a virtual X server, with a small project written
// here (one floor, phase 2, the columns KZ1 at the origin and KZ2 1.8 m to its left, a stored top
// view over the origin): a click selects a column, "m" with a clicked base point and "1000" typed
// with the pointer to the right moves it 1 m; "co" with three clicked targets and Enter copies it
// three times and one "u" takes all three copies back; "mi" with two points on the plan's Y axis
// and "n" mirrors it in place; "e" erases it and Ctrl+Z brings it back; "f" brushes its settings
// onto KZ2; "r" with the origin and "90" rotates it; "idir" with "30" sets KZ2's installation
// direction; Delete erases and Ctrl+Z restores; "sf" starts the split brush; the ribbon's move,
// copy, mirror, installation-direction and split-brush buttons start those commands, its merge
// button shows the merge dialog, and "me" runs the merge command, which changes nothing without a
// loaded project. After each step Ctrl+S saves the project, and a copy of the file is read back
// by a child process. The program runs with KVTA_CONSOLE_ECHO, so its console lines and prompts reach
// its output file, on which the test waits; the screenshots edit_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../app/AppProcess.h"
#include "../../app/gui/PlanViewPicking.h"
#include "../../app/gui/WindowProjectFixtures.h"
#include "../../app/gui/WindowSearch.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace {

namespace fs = std::filesystem;

// A saved column as the test compares it: plan place in millimetres and the settings' cover.
struct SavedColumn {
    std::string name;
    double x = 0, y = 0;
    double cover = 0;
    int direction = 0;  // installation direction, degrees
};

// Reads the project in a child process (the graphics system and the object manager are
// singletons) and returns its columns that are not removed.
std::vector<SavedColumn> readColumns(const fs::path& project, const fs::path& start)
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
        for (const auto& floor : zel::ObjectManager::getSingleton().currentBuilding().floors)
            for (const auto& c : floor->getChildren())
                if (auto* column = dynamic_cast<zel::Column2*>(c.get()); column && !column->isRemoved()) {
                    const VORN::Vector3 p = column->getPosition();
                    out << (column->name.empty() ? "-" : column->name) << ' ' << p.x * 1000.0 << ' ' << -p.z * 1000.0
                        << ' ' << column->getSetting().protectionLayerThickness() << ' '
                        << column->orientationMarkAngle << '\n';
                }
        out.close();
        _exit(out ? 0 : 3);
    }
    apptest::Child reader;
    reader.pid = child;
    std::vector<SavedColumn> columns;
    if (apptest::waitChild(reader, 60000) != 0)
        return columns;
    std::istringstream in(testsupport::readFileBytes(listing));
    SavedColumn c;
    while (in >> c.name >> c.x >> c.y >> c.cover >> c.direction)
        columns.push_back(c);
    return columns;
}

std::string describe(const std::vector<SavedColumn>& columns)
{
    std::ostringstream out;
    for (const SavedColumn& c : columns)
        out << c.name << " (" << c.x << ", " << c.y << ") cover " << c.cover << " direction " << c.direction << "; ";
    return out.str();
}

// The columns saved near the plan point, within 50 mm.
size_t columnsAt(const std::vector<SavedColumn>& columns, double x, double y)
{
    size_t n = 0;
    for (const SavedColumn& c : columns)
        n += std::abs(c.x - x) < 50 && std::abs(c.y - y) < 50;
    return n;
}

// A plan point as the console prints it, "X=<mm> , Y=<mm> , Z=<mm>".
bool parsePlanPoint(const std::string& text, double& x, double& y)
{
    const size_t at = text.find("X=");
    double z = 0;
    return at != std::string::npos && std::sscanf(text.c_str() + at, "X=%lf , Y=%lf , Z=%lf", &x, &y, &z) == 3;
}

// Where the ribbon lays a control of the shown page out: from x 4, each control as wide as in the
// layout and no gap; a control that would pass the host's width less the 22 px show-more button
// starts the next row (30 px lower), the button standing where the first row ended.
struct RibbonPlace {
    int left = 0, row = 0;
    int showMore = -1;  // left edge of the show-more button, -1 when the page fits one row
};

RibbonPlace ribbonPlace(const std::vector<int>& widths, size_t index, int hostWidth)
{
    RibbonPlace place;
    int x = 4;
    for (size_t i = 0; i <= index && i < widths.size(); ++i) {
        if (hostWidth < x + widths[i] + 22) {
            if (place.row == 0)
                place.showMore = x;
            x = 4;
            ++place.row;
        }
        place.left = x;
        x += widths[i];
    }
    return place;
}

class EditCommandsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        ASSERT_TRUE(fs::exists(apptest::kvtaProgram()));
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
    }
    void TearDown() override { apptest::killChild(kvta); }

    // One floor in phase 2 with KZ1 (0.6 m square, cover 0.035) at the origin and KZ2 (cover
    // 0.02) at plan (-1.8 m, 0); the stored top view, 6 m x 4 m, looks at the origin.
    bool writeProject(const fs::path& file)
    {
        const pid_t child = fork();
        if (child == 0) {
            zel::setStartupFolderForTesting(start.str());
            zel::setCurrentUserName("");
            zel::GraphicsSystem graphics;
            graphics.createProjectServices();
            zel::ObjectManager& m = zel::ObjectManager::getSingleton();
            auto detail = std::dynamic_pointer_cast<zel::Column2D_Data>(
                zel::getPropertyLibrary(zel::kPropertyColumnSection).getOrCreate("Z600"));
            if (!detail)
                _exit(2);
            detail->size_x = detail->size_y = 0.6f;
            detail->relayout();
            std::shared_ptr<zel::FloorLayer> floor = m.currentBuilding().addFloor(1);
            floor->storeyHeight = 3.0f;
            floor->search = std::make_shared<zel::BPCSearch>();
            for (auto [name, x, cover] : {std::tuple{"KZ1", 0.0f, 0.035f}, std::tuple{"KZ2", -1.8f, 0.02f}}) {
                auto column = zel::makeObject<zel::Column2>();
                floor->addChild(column);
                column->setPosition(VORN::Vector3(x, 0, 0), false, false);
                column->setOutline(apptest::squareOutline(0.3f));
                auto result = floor->search->createResult(1);
                result->columnSettingName = "Z600";
                for (auto [dx, dz] : {std::pair{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}})
                    result->recognisedOutline.push_back(VORN::Vector3(x + dx, 0, dz));
                column->linkReference(result);
                column->thickness = 2.4f;
                column->name = name;
                column->verbatimName = true;
                column->setting->mProtection_layer_thickness = cover;
                column->setDetailFlag(1);
                column->markRenderDataDirty();
                column->regenerate();
            }
            graphics.workPhase = 2;
            m.savedView = apptest::storedTopView(0.0f, 0.0f);
            _exit(graphics.writeProject(file.string(), true, 0) ? 0 : 1);
        }
        apptest::Child writer;
        writer.pid = child;
        return apptest::waitChild(writer, 60000) == 0;
    }

    // Writes the project, starts the program on it (Ctrl+O takes the answered file) and waits
    // until the opened window stands still; its geometry goes to g.
    void startWithProject()
    {
        ASSERT_TRUE(writeProject(project));
        kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(),
                                   {"KVTA_DIALOG_ANSWERS=" + project.string(), "KVTA_CONSOLE_ECHO=1"}, out());
        const std::string window = apptest::findWindow("KVTA-", 60000);
        ASSERT_FALSE(window.empty()) << output();
        ASSERT_TRUE(apptest::focusWindow(window));
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+o"});
        opened = apptest::findWindow("KVTA-edit.kvtx", 60000);
        ASSERT_FALSE(opened.empty()) << output();
        std::istringstream geometry(apptest::capture({"/usr/bin/xdotool", "getwindowgeometry", "--shell", opened}));
        for (std::string line; std::getline(geometry, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        ASSERT_GT(g["WIDTH"], 400);
        ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 60000));
    }

    std::string output() const { return testsupport::readFileBytes(start.path() / "kvta.txt"); }
    fs::path out() const { return start.path() / "kvta.txt"; }

    static void moveTo(int x, int y) { apptest::moveTo(x, y); }
    static void clickAt(int x, int y)
    {
        moveTo(x, y);
        apptest::xdotool({"click", "1"});
    }
    // The pixel of a plan point (millimetres), from the calibration.
    int px(double x) const { return int(std::lround(originX + x / scale)); }
    int py(double y) const { return int(std::lround(originY - y / scale)); }

    // Ctrl+S, then a copy of the saved file under the step's name, read back.
    std::vector<SavedColumn> saveAndRead(const std::string& step)
    {
        const auto written = fs::last_write_time(project);
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+s"});
        EXPECT_TRUE(apptest::waitUntil([&] { return fs::last_write_time(project) != written; }, 30000))
            << step << "\n" << output();
        // The program writes a temporary file and renames it: the name holds the whole file.
        const fs::path copy = start.path() / (step + ".kvtx");
        fs::copy_file(project, copy, fs::copy_options::overwrite_existing);
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (fs::current_path() / ("edit_" + step + ".png")).string()});
        return readColumns(copy, start.path());
    }

    // Types a command line and has the program take it. When a loaded machine lost the Return
    // (the line still shows the text and the console never took it), Return goes once more.
    bool enterCommand(const std::string& text)
    {
        const size_t taken = apptest::countEchoedEndings(out(), "console", text);
        if (apptest::enterCommandLine(out(), text))
            return true;
        for (int retry = 0; retry < 2; ++retry) {
            const std::vector<std::string> shown = apptest::echoedLines(out(), "input");
            if (shown.empty() || shown.back().size() < text.size() ||
                shown.back().compare(shown.back().size() - text.size(), text.size(), text) != 0)
                return false;
            apptest::xdotool({"key", "Return"});
            if (apptest::waitUntil([&] { return apptest::countEchoedEndings(out(), "console", text) > taken; }, 20000))
                return true;
        }
        return false;
    }

    // The pixels of a root-window square around (x, y).
    static std::string area(int x, int y, int half) { return apptest::screenArea(x, y, half); }

    // Clears the selection, then a click on the plan point selects what lies there (the shared
    // hover-and-click selection, the pointer coming from an empty place of the plan).
    bool selectAt(double x, double y)
    {
        apptest::PlanView view;
        view.echo = out();
        view.originX = originX, view.originY = originY, view.scale = scale;
        return view.selectAt(x, y, {-2800, -1800});
    }

    // Clicks a point the running command takes; waits for the console line it prints.
    void pickPoint(double x, double y, const std::string& echo)
    {
        const size_t before = apptest::countEchoed(out(), "console", echo);
        clickAt(px(x), py(y));
        ASSERT_TRUE(apptest::waitUntil([&] { return apptest::countEchoed(out(), "console", echo) > before; }, 30000))
            << echo << "\n" << output();
    }

    bool commandPromptAgain(size_t before)
    {
        return apptest::waitForEcho(out(), "prompt", "<命令>", before + 1);
    }

    testsupport::TempDir start;
    fs::path project = start.path() / "edit.kvtx";
    apptest::Child kvta;
    std::string opened;          // the program's window once the project is open
    std::map<std::string, int> g;  // its geometry: X, Y, WIDTH, HEIGHT
    double originX = 0, originY = 0, scale = 1;  // pixel of the plan origin, millimetres a pixel
};

TEST_F(EditCommandsWindow, MoveCopyMirrorEraseAndBrushByTypedCommandsAndClicks)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    const int cx = g["X"] + (g["WIDTH"] - 250) / 2 + 125, cy = g["Y"] + (g["HEIGHT"] + 20) / 2;

    // Calibration: "line" with three clicks above the columns; the console prints the start and
    // then each point taken, so the second click prints the second point. Esc ends it.
    ASSERT_TRUE(enterCommand("line")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "请选择或者输入起始点")) << output();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    {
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
                                     parsePlanPoint(line, x, y))
                points.emplace_back(x, y);
        ASSERT_GE(points.size(), 3u) << output();
        std::tie(x1, y1) = points[points.size() - 2];
        std::tie(x0, y0) = points[points.size() - 3];
    }
    const size_t commandPrompts = apptest::countEchoed(out(), "prompt", "<命令>");
    apptest::xdotool({"key", "Escape"});
    ASSERT_TRUE(commandPromptAgain(commandPrompts)) << output();
    scale = (x1 - x0) / 200.0;
    ASSERT_GT(scale, 1.0) << output();
    EXPECT_NEAR(y1, y0, 2 * scale);
    originX = cx - 100 - x0 / scale;
    originY = cy - 150 + y0 / scale;

    // Move: KZ1 selected, "m", its centre as base point, the pointer to the right and "1000".
    ASSERT_TRUE(selectAt(0, 0)) << output();
    size_t prompts = apptest::countEchoed(out(), "prompt", "<命令>");
    ASSERT_TRUE(enterCommand("m")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "请选择或者输入基准点")) << output();
    pickPoint(0, 0, "已选择基准点");
    moveTo(px(600), py(0));
    ASSERT_TRUE(enterCommand("1000")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "移动到目标点")) << output();
    ASSERT_TRUE(commandPromptAgain(prompts)) << output();
    std::vector<SavedColumn> saved = saveAndRead("moved");
    ASSERT_EQ(saved.size(), 2u) << describe(saved) << output();
    EXPECT_EQ(columnsAt(saved, 1000, 0), 1u) << describe(saved);
    EXPECT_EQ(columnsAt(saved, 0, 0), 0u) << describe(saved);

    // Copy to three clicked targets, Enter; one "u" takes all three back.
    ASSERT_TRUE(selectAt(1000, 0)) << output();
    prompts = apptest::countEchoed(out(), "prompt", "<命令>");
    ASSERT_TRUE(enterCommand("co")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "请选择或者输入基准点")) << output();
    pickPoint(1000, 0, "已选择基准点");
    const std::pair<double, double> targets[] = {{1000, 1300}, {2200, 0}, {2200, 1300}};
    for (const auto& [x, y] : targets)
        pickPoint(x, y, "已选择目标点");
    apptest::xdotool({"key", "Return"});
    ASSERT_TRUE(commandPromptAgain(prompts)) << output();
    saved = saveAndRead("copied");
    ASSERT_EQ(saved.size(), 5u) << describe(saved) << output();
    for (const auto& [x, y] : targets)
        EXPECT_EQ(columnsAt(saved, x, y), 1u) << x << "," << y << ": " << describe(saved);
    ASSERT_TRUE(enterCommand("u")) << output();
    saved = saveAndRead("copy_undone");
    ASSERT_EQ(saved.size(), 2u) << describe(saved) << output();
    EXPECT_EQ(columnsAt(saved, 1000, 0), 1u) << describe(saved);

    // Mirror across the plan's Y axis, the original not kept.
    ASSERT_TRUE(selectAt(1000, 0)) << output();
    prompts = apptest::countEchoed(out(), "prompt", "<命令>");
    ASSERT_TRUE(enterCommand("mi")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "镜像基准线第一个点")) << output();
    pickPoint(0, -1000, "已选择基准点");
    pickPoint(0, 1000, "已选择第二个基准点");
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "是否保留原物体")) << output();
    ASSERT_TRUE(enterCommand("n")) << output();
    ASSERT_TRUE(commandPromptAgain(prompts)) << output();
    saved = saveAndRead("mirrored");
    ASSERT_EQ(saved.size(), 2u) << describe(saved) << output();
    EXPECT_EQ(columnsAt(saved, -1000, 0), 1u) << describe(saved);
    EXPECT_EQ(columnsAt(saved, 1000, 0), 0u) << describe(saved);

    // Erase, then Ctrl+Z.
    ASSERT_TRUE(selectAt(-1000, 0)) << output();
    ASSERT_TRUE(enterCommand("e")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "已删除  1  个物体")) << output();
    saved = saveAndRead("erased");
    ASSERT_EQ(saved.size(), 1u) << describe(saved) << output();
    EXPECT_EQ(columnsAt(saved, -1800, 0), 1u) << describe(saved);
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    saved = saveAndRead("erase_undone");
    ASSERT_EQ(saved.size(), 2u) << describe(saved) << output();
    EXPECT_EQ(columnsAt(saved, -1000, 0), 1u) << describe(saved);

    // Brush: KZ1 (cover 0.035) as the reference, a click on KZ2 (cover 0.02), Esc.
    ASSERT_TRUE(selectAt(-1000, 0)) << output();
    prompts = apptest::countEchoed(out(), "prompt", "<命令>");
    ASSERT_TRUE(enterCommand("f")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "当前包含属性")) << output();
    {
        const std::string plain = area(px(-1800), py(0), 60);
        moveTo(px(-1800), py(0));
        apptest::waitUntil([&] { return area(px(-1800), py(0), 60) != plain; }, 10000, 100);
        apptest::waitForStillArea(px(-1800) - 60, py(0) - 60, 120, 120, 10000);
        apptest::xdotool({"click", "1"});
    }
    apptest::xdotool({"key", "Escape"});
    ASSERT_TRUE(commandPromptAgain(prompts)) << output();
    saved = saveAndRead("brushed");
    ASSERT_EQ(saved.size(), 2u) << describe(saved) << output();
    for (const SavedColumn& c : saved)
        EXPECT_NEAR(c.cover, 0.035, 1e-6) << describe(saved) << output();

    // Rotate KZ1 by 90 degrees in the plan about the origin.
    ASSERT_TRUE(selectAt(-1000, 0)) << output();
    prompts = apptest::countEchoed(out(), "prompt", "<命令>");
    ASSERT_TRUE(enterCommand("r")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "请选择或者输入基点")) << output();
    pickPoint(0, 0, "已选择基准点");
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "请输入角度")) << output();
    ASSERT_TRUE(enterCommand("90")) << output();
    ASSERT_TRUE(commandPromptAgain(prompts)) << output();
    saved = saveAndRead("rotated");
    ASSERT_EQ(saved.size(), 2u) << describe(saved) << output();
    EXPECT_EQ(columnsAt(saved, 0, -1000) + columnsAt(saved, 0, 1000), 1u) << describe(saved);
    EXPECT_EQ(columnsAt(saved, -1000, 0), 0u) << describe(saved);

    // The installation direction of KZ2: "idir", "30".
    ASSERT_TRUE(selectAt(-1800, 0)) << output();
    prompts = apptest::countEchoed(out(), "prompt", "<命令>");
    ASSERT_TRUE(enterCommand("idir")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "请输入方向角度")) << output();
    ASSERT_TRUE(enterCommand("30")) << output();
    ASSERT_TRUE(commandPromptAgain(prompts)) << output();
    saved = saveAndRead("direction");
    ASSERT_EQ(saved.size(), 2u) << describe(saved) << output();
    for (const SavedColumn& c : saved) {
        if (columnsAt({c}, -1800, 0)) {
            EXPECT_EQ(c.direction, 30) << describe(saved);
        }
    }

    // Erase by the Delete key, then Ctrl+Z.
    ASSERT_TRUE(selectAt(-1800, 0)) << output();
    {
        const size_t erased = apptest::countEchoed(out(), "console", "已删除  1  个物体");
        apptest::xdotool({"key", "Delete"});
        ASSERT_TRUE(apptest::waitForEcho(out(), "console", "已删除  1  个物体", erased + 1)) << output();
    }
    saved = saveAndRead("deleted");
    ASSERT_EQ(saved.size(), 1u) << describe(saved) << output();
    EXPECT_EQ(columnsAt(saved, -1800, 0), 0u) << describe(saved);
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    saved = saveAndRead("delete_undone");
    ASSERT_EQ(saved.size(), 2u) << describe(saved) << output();
    EXPECT_EQ(columnsAt(saved, -1800, 0), 1u) << describe(saved);

    // The split brush by its alias: a column is no slab region, so it asks for a reference.
    apptest::xdotool({"key", "Escape"});
    prompts = apptest::countEchoed(out(), "prompt", "<命令>");
    ASSERT_TRUE(enterCommand("sf")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "(  splitformat  )")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "请选择参照物")) << output();
    apptest::xdotool({"key", "Escape"});
    ASSERT_TRUE(commandPromptAgain(prompts)) << output();

    // The ribbon's "common" page (the second tab of the 24 px strip, tabs 52 px wide from x 4)
    // starts the same commands: its controls are laid out from x 4, "search" 58 px wide, then
    // "move", "copy" and "mirror" 40 px each. Each button shows its command's header; Esc ends it.
    apptest::xdotool({"key", "Escape"});
    clickAt(g["X"] + 4 + 52 + 26, g["Y"] + 12);
    ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"] + 24, 600, 30, 20000));
    const std::pair<int, const char*> buttons[] = {{62, "(  move  )"}, {102, "(  copy  )"}, {142, "(  mirror  )"}};
    for (const auto& [left, header] : buttons) {
        SCOPED_TRACE(header);
        prompts = apptest::countEchoed(out(), "prompt", "<命令>");
        const size_t shown = apptest::countEchoed(out(), "console", header);
        clickAt(g["X"] + left + 20, g["Y"] + 24 + 15);
        ASSERT_TRUE(apptest::waitForEcho(out(), "console", header, shown + 1)) << output();
        apptest::xdotool({"key", "Escape"});
        ASSERT_TRUE(commandPromptAgain(prompts)) << output();
    }

    // The other pages' buttons of these commands: "edit/move" (the third tab), "function/liftdir"
    // (the fifth) and "plate/splitBrush" (the sixth, on the page's second row, which the
    // show-more button unfolds). The widths are the layout's, in its order.
    struct PageButton {
        int tab;
        std::vector<int> widths;  // the page's controls up to the button
        const char* header;
        const char* shot;
    };
    const PageButton pageButtons[] = {
        {2, {40, 40, 40, 53, 40}, "(  move  )", "edit_ribbon_edit_move.png"},
        {4, {233, 66, 53, 53, 53, 66, 53, 40, 66, 66, 66, 66, 66, 66}, "(  installdir  )", "edit_ribbon_liftdir.png"},
        {5, {71, 53, 53, 53, 53, 53, 53, 53, 53, 53, 84, 66, 66, 66, 66, 53, 40, 66, 66, 53, 66, 66, 66, 66, 66, 66, 66, 40, 71},
         "(  splitformat  )", "edit_ribbon_split_brush.png"},
    };
    for (const PageButton& b : pageButtons) {
        SCOPED_TRACE(b.header);
        apptest::xdotool({"key", "Escape"});
        clickAt(g["X"] + 4 + 52 * b.tab + 26, g["Y"] + 12);
        ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"] + 24, 600, 30, 20000));
        const RibbonPlace place = ribbonPlace(b.widths, b.widths.size() - 1, g["WIDTH"]);
        if (place.row > 0) {
            ASSERT_GE(place.showMore, 0);
            clickAt(g["X"] + place.showMore + 11, g["Y"] + 24 + 15);
            ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"] + 24, 600, 30 * (place.row + 1), 20000));
        }
        prompts = apptest::countEchoed(out(), "prompt", "<命令>");
        const size_t shown = apptest::countEchoed(out(), "console", b.header);
        clickAt(g["X"] + place.left + b.widths.back() / 2, g["Y"] + 24 + 30 * place.row + 15);
        ASSERT_TRUE(apptest::waitForEcho(out(), "console", b.header, shown + 1)) << output();
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (fs::current_path() / b.shot).string()});
        apptest::xdotool({"key", "Escape"});
        ASSERT_TRUE(commandPromptAgain(prompts)) << output();
    }

    // The end writes the settings after the current frame; a loaded machine may take a while.
    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 60000), 0) << output();
}

TEST_F(EditCommandsWindow, RibbonMergeShowsTheDialogAndTypedMergeChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    // "file/merge" (the first tab) opens the project-merge dialog over the view; its close button
    // (23 x 19 px, 8 px from the right edge and 5 px from the top of the dialog, which stands 461 x
    // 524 px in the window's middle) hides it again. "me" typed then runs the command, which shows
    // the dialog and ends at once, changing nothing.
    clickAt(g["X"] + 4 + 26, g["Y"] + 12);
    ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"] + 24, 600, 30, 20000));
    const int viewW = g["WIDTH"] - 250, viewH = g["HEIGHT"] - 140;
    const auto middle = [&] { return area(g["X"] + viewW / 2, g["Y"] + 60 + viewH / 2, viewH / 2 - 10); };
    moveTo(g["X"] + 20, g["Y"] + g["HEIGHT"] / 2);
    apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 20000);
    const std::string plain = middle();
    clickAt(g["X"] + 4 + 213 + 20, g["Y"] + 24 + 15);
    ASSERT_TRUE(apptest::waitUntil([&] { return middle() != plain; }, 20000, 200)) << "the merge dialog did not show";
    apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 20000);
    testsupport::runProgram({"/usr/bin/import", "-window", "root", (fs::current_path() / "edit_ribbon_merge.png").string()});
    // The dialog is a window of its own, which took the keyboard. When it has closed, the main
    // window gets the focus back (without a window manager the test gives it) and, as a user
    // does, a click on an empty place of the view, which gives its root the typed characters.
    const auto closeDialog = [&] {
        const std::string withDialog = middle();
        clickAt(g["X"] + (g["WIDTH"] + 461) / 2 - 20, g["Y"] + (g["HEIGHT"] - 524) / 2 + 14);
        const bool closed = apptest::waitUntil([&] { return middle() != withDialog; }, 20000, 200);
        const bool focused = apptest::focusWindow(opened);
        clickAt(g["X"] + 300, g["Y"] + 120);
        moveTo(g["X"] + 20, g["Y"] + g["HEIGHT"] / 2);
        apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 20000);
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (fs::current_path() / "edit_merge_closed.png").string()});
        return closed && focused;
    };
    ASSERT_TRUE(closeDialog()) << "the merge dialog stayed";
    const size_t prompts = apptest::countEchoed(out(), "prompt", "<命令>");
    ASSERT_TRUE(enterCommand("me")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "(  merge  )")) << output();
    ASSERT_TRUE(commandPromptAgain(prompts)) << output();
    EXPECT_TRUE(apptest::waitUntil([&] { return middle() != plain; }, 20000, 200)) << "the merge dialog did not show";
    testsupport::runProgram({"/usr/bin/import", "-window", "root", (fs::current_path() / "edit_typed_merge.png").string()});
    ASSERT_TRUE(closeDialog()) << "the merge dialog stayed";
    const std::vector<SavedColumn> saved = saveAndRead("merge_typed");
    ASSERT_EQ(saved.size(), 2u) << describe(saved) << output();

    // The end writes the settings after the current frame; a loaded machine may take a while.
    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 60000), 0) << output();
}

}  // namespace
