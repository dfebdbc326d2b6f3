// The drawing commands in the running program under a virtual X server, on a project written here:
// one floor in phase 2 with 0.2 m beams framing two bays (x 0.2..1.9 and 2.1..3.8 m, z 0.2..2.8 m)
// and one column, seen from a stored top view. "dp", "ra" and a rectangle dragged over both bays,
// then "y", give two slab regions split into panels; "db" and two clicks add a beam; "DrawColumn",
// "p" and a click add a column, and Ctrl+Z takes it back; "dpa" draws a slab numbering area; the
// edit page's ribbon buttons start the three drawing commands. A second run's project carries
// texts in its floor's reference drawing: "NameIdMatch", "MouldMatch" and "PlateSettingMatch",
// each with a selected bay and a clicked text, give a panel its name and mould number and a region
// its bottom bars; the slab page's buttons start two of them. After each step Ctrl+S saves the
// project and a child process reads a copy. The console lines reach the program's output file
// (KVTA_CONSOLE_ECHO); the screenshots draw_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "../../app/AppProcess.h"
#include "../../app/gui/PlanViewPicking.h"
#include "../../app/gui/WindowProjectFixtures.h"
#include "../../app/gui/WindowSearch.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace {

namespace fs = std::filesystem;

// What a saved floor holds of the drawn members and of what the drawing's texts gave them.
struct SavedFloor {
    int regions = -1, regionsWithPanels = 0, beams = 0, columns = 0, slabAreas = 0;
    int panelsNamedYB = 0, panelsWithMould = 0;
    // The largest bottom-bar diameter in x and the smallest spacing in z over the regions, mm.
    int barDiameterX = 0, barSpacingZ = 0;
};

std::string describe(const SavedFloor& f)
{
    std::ostringstream out;
    out << f.regions << " regions (" << f.regionsWithPanels << " with panels), " << f.beams << " beams, " << f.columns
        << " columns, " << f.slabAreas << " slab numbering areas, " << f.panelsNamedYB << " panels named YB, "
        << f.panelsWithMould << " panels with a mould number, bottom bars X d" << f.barDiameterX << " Z @"
        << f.barSpacingZ;
    return out.str();
}

// Reads the project in a child process (the graphics system and the object manager are
// singletons).
SavedFloor readFloor(const fs::path& project, const fs::path& start)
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
        SavedFloor f;
        f.regions = 0;
        for (const auto& floor : zel::ObjectManager::getSingleton().currentBuilding().floors) {
            if (auto* layer = dynamic_cast<zel::FloorLayer*>(floor.get()))
                for (const auto& area : layer->numberingAreas[zel::FloorLayer::kPanelAreas])
                    f.slabAreas += area && !area->isRemoved() ? 1 : 0;
            for (const auto& c : floor->getChildren()) {
                if (c->isRemoved())
                    continue;
                if (auto* region = dynamic_cast<zel::Plate*>(c.get())) {
                    ++f.regions;
                    f.regionsWithPanels += region->panels().empty() ? 0 : 1;
                    for (zel::subPlate* panel : region->panels()) {
                        f.panelsWithMould += panel->mouldName.rfind("M", 0) == 0 ? 1 : 0;
                        f.panelsNamedYB += panel->name.rfind("YB", 0) == 0 && panel->fromDrawing ? 1 : 0;
                    }
                    const zel::plateSetting& s = *region->effectivePlateSetting();
                    f.barDiameterX = std::max(f.barDiameterX, int(std::lround(s.bottomBarDiameterX * 1000)));
                    const int spacing = int(std::lround(s.bottomBarSpacingZ * 1000));
                    f.barSpacingZ = f.barSpacingZ == 0 ? spacing : std::min(f.barSpacingZ, spacing);
                }
                f.beams += dynamic_cast<zel::Beam2*>(c.get()) ? 1 : 0;
                f.columns += dynamic_cast<zel::Column2*>(c.get()) ? 1 : 0;
            }
        }
        std::ofstream out(listing);
        out << f.regions << ' ' << f.regionsWithPanels << ' ' << f.beams << ' ' << f.columns << ' ' << f.slabAreas
            << ' ' << f.panelsNamedYB << ' ' << f.panelsWithMould << ' ' << f.barDiameterX << ' ' << f.barSpacingZ
            << '\n';
        out.close();
        _exit(out ? 0 : 3);
    }
    apptest::Child reader;
    reader.pid = child;
    SavedFloor f;
    if (apptest::waitChild(reader, 60000) != 0)
        return f;
    std::istringstream in(testsupport::readFileBytes(listing));
    in >> f.regions >> f.regionsWithPanels >> f.beams >> f.columns >> f.slabAreas >> f.panelsNamedYB >>
        f.panelsWithMould >> f.barDiameterX >> f.barSpacingZ;
    return f;
}

class DrawCommandsWindow : public ::testing::Test {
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
            m.workPhase = [] { return 2; };
            std::shared_ptr<zel::FloorLayer> floor = m.currentBuilding().addFloor(1);
            floor->storeyHeight = 3.0f;
            if (!floor->search)
                floor->search = std::make_shared<zel::BPCSearch>();
            const auto member = [&](int kind, float x0, float z0, float x1, float z1) {
                zel::UndoBase* group = nullptr;
                floor->addReferenceLines({{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}}, kind, false, group);
            };
            member(3, 0, 0, 4, 0.2f);
            member(3, 0, 2.8f, 4, 3);
            member(3, 0, 0.2f, 0.2f, 2.8f);
            member(3, 3.8f, 0.2f, 4, 2.8f);
            member(3, 1.9f, 0.2f, 2.1f, 2.8f);
            member(1, -0.8f, -0.8f, -0.2f, -0.2f);
            if (withTexts)
                addDrawingTexts(*floor);
            if (zel::UndoStack* undo = zel::UndoStack::getSingletonPtr())
                undo->clear();
            m.savedView = apptest::storedTopView(2.0f, 1.5f);
            _exit(graphics.writeProject(project.string(), true, 0) ? 0 : 1);
        }
        apptest::Child writer;
        writer.pid = child;
        return apptest::waitChild(writer, 60000) == 0;
    }

    // Texts of the floor's reference drawing, in three layers: rows of panel names across the
    // right bay and of mould numbers across the left bay, and a bottom-bar designation in it.
    static void addDrawingTexts(zel::FloorLayer& floor)
    {
        auto& drawing = *floor.mainReferenceDrawing;
        auto layer = [&](const std::string& name, const std::vector<std::tuple<std::string, float, float, float>>& texts) {
            auto batch = zel::TextBatch::create();
            VORN::Quaternion plane;
            plane.FromAxes(VORN::Vector3::UNIT_X, VORN::Vector3::NEGATIVE_UNIT_Z, VORN::Vector3::UNIT_Y);
            batch->MultiThreadSceneNodePack::setOrientation(plane);
            batch->setLayerIndex(14);
            for (const auto& [text, x, z, height] : texts) {
                auto element = batch->addText();
                element->setFontSize(height);
                element->setHAlign(1);
                element->setVAlign(1);
                element->setTextColour(VORN::ColourValue(0.3f, 0.3f, 0.3f, 1));
                element->setTextUtf8(text.c_str());
                element->setPosition(VORN::Vector3(x, -z, 0));
                element->setVisible(true);
            }
            drawing.textLayerMap[name].push_back(batch);
        };
        // A text every 0.1 m across a bay lies near the axis of whichever panel it falls in.
        std::vector<std::tuple<std::string, float, float, float>> names, moulds;
        for (int i = 0; i < 17; ++i) {
            names.emplace_back("YB" + std::to_string(i + 1) + "(2)", 2.15f + 0.1f * float(i), 1.5f, 0.04f);
            moulds.emplace_back("M" + std::to_string(i + 1), 0.25f + 0.1f * float(i), 1.5f, 0.04f);
        }
        layer("PANEL_NAMES", names);
        layer("MOULDS", moulds);
        layer("BARS", {{"X\xC2\x84" "10@150", 0.8f, 1.1f, 0.15f}});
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
        const std::string opened = apptest::findWindow("KVTA-draw.kvtx", 60000);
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
    static void clickAt(int x, int y) { apptest::clickAt(x, y); }
    int px(double x) const { return view.px(x); }
    int py(double y) const { return view.py(y); }
    void clickPlan(double x, double y) { view.clickPlan(x, y); }

    // Bounded like the other waits: the first click that selects a slab panel builds its settings
    // panel before the frame reads the next keys (they wait in the queue, in order), which takes
    // far longer than usual on a loaded machine.
    bool typeLine(const std::string& text) { return apptest::enterCommandLine(out(), text); }
    bool promptShows(const std::string& text, size_t before)
    {
        return apptest::waitForEcho(out(), "prompt", text, before + 1);
    }
    size_t prompts(const std::string& text) const { return apptest::countEchoed(out(), "prompt", text); }

    // Pixel scale and origin of the plan (the shared calibration by a drawn line).
    void calibrate()
    {
        view.echo = out();
        view.window = g;
        ASSERT_NO_FATAL_FAILURE(view.calibrate());
    }

    SavedFloor saveAndRead(const std::string& step)
    {
        const auto written = fs::last_write_time(project);
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+s"});
        EXPECT_TRUE(apptest::waitUntil([&] { return fs::last_write_time(project) != written; }, 30000))
            << step << "\n" << output();
        const fs::path copy = start.path() / (step + ".kvtx");
        fs::copy_file(project, copy, fs::copy_options::overwrite_existing);
        testsupport::runProgram({"/usr/bin/import", "-window", "root", (fs::current_path() / ("draw_" + step + ".png")).string()});
        return readFloor(copy, start.path());
    }

    // "dp", "ra", a rectangle dragged over both bays and "y": two slab regions split into panels.
    void drawSlabRegionsOverBothBays()
    {
        size_t before = prompts("请选择添加方式");
        ASSERT_TRUE(typeLine("dp")) << output();
        ASSERT_TRUE(promptShows("请选择添加方式", before)) << output();
        before = prompts("请选择点（矩形角点）");
        ASSERT_TRUE(typeLine("ra")) << output();
        ASSERT_TRUE(promptShows("请选择点（矩形角点）", before)) << output();
        clickPlan(-100, 100);
        apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 10000);
        before = prompts("是否要将底图的洞口");
        clickPlan(4100, -3100);
        ASSERT_TRUE(promptShows("是否要将底图的洞口", before)) << output();
        testsupport::runProgram(
            {"/usr/bin/import", "-window", "root", (fs::current_path() / "draw_outlines.png").string()});
        ASSERT_TRUE(typeLine("y")) << output();
        ASSERT_TRUE(apptest::waitForEcho(out(), "console", "成功添加了 2 个板区域")) << output();
    }

    // Picks a text of the reference drawing: the pointer comes from an empty point, rests on the
    // text until its hover shows, and clicks.
    void pickTextAt(double x, double y)
    {
        apptest::moveTo(px(x), py(y) + 150);
        apptest::waitForStillArea(px(x) - 60, py(y) - 60, 120, 120, 10000);
        const std::string plain = apptest::screenArea(px(x), py(y), 30);
        apptest::moveTo(px(x), py(y));
        apptest::waitUntil([&] { return apptest::screenArea(px(x), py(y), 30) != plain; }, 3000, 100);
        apptest::waitForStillArea(px(x) - 60, py(y) - 60, 120, 120, 10000);
        apptest::xdotool({"click", "1"});
    }
    // Selects the member at the plan point, starts the command by its keyword (the selection
    // skips its first step), picks the text at the second point and confirms with Enter.
    void matchTexts(const std::string& keyword, std::pair<double, double> memberAt, std::pair<double, double> textAt)
    {
        ASSERT_TRUE(view.selectAt(memberAt.first, memberAt.second, {memberAt.first, memberAt.second + 1500}))
            << output();
        const size_t picking = prompts("请拾取文字");
        ASSERT_TRUE(typeLine(keyword)) << output();
        ASSERT_TRUE(promptShows("请拾取文字", picking)) << output();
        pickTextAt(textAt.first, textAt.second);
        testsupport::runProgram({"/usr/bin/import", "-window", "root",
                                 (fs::current_path() / ("draw_match_" + keyword + ".png")).string()});
        const size_t done = apptest::countEchoed(out(), "console", "共处理成功 1 个构件");
        const size_t idle = prompts("<命令>");
        apptest::xdotool({"key", "Return"});
        ASSERT_TRUE(apptest::waitForEcho(out(), "console", "共处理成功 1 个构件", done + 1)) << output();
        ASSERT_TRUE(promptShows("<命令>", idle)) << output();
    }

    bool withTexts = false;
    testsupport::TempDir start;
    fs::path project = start.path() / "draw.kvtx";
    apptest::Child kvta;
    std::map<std::string, int> g;
    apptest::PlanView view;
};

TEST_F(DrawCommandsWindow, SlabRegionsBeamAndColumnByTypedCommandsAndClicks)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(calibrate());
    SavedFloor saved = saveAndRead("start");
    ASSERT_EQ(saved.beams, 5) << describe(saved) << output();
    ASSERT_EQ(saved.columns, 1) << describe(saved);
    ASSERT_EQ(saved.regions, 0) << describe(saved);

    // Slab regions: both bays found inside one dragged rectangle (plan Y is -z).
    ASSERT_NO_FATAL_FAILURE(drawSlabRegionsOverBothBays());
    saved = saveAndRead("slabs");
    EXPECT_EQ(saved.regions, 2) << describe(saved) << output();
    EXPECT_EQ(saved.regionsWithPanels, 2) << describe(saved);

    // A beam by two clicks below the frame.
    size_t before = prompts("请选择或者输入终点");
    ASSERT_TRUE(typeLine("db")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "请选择或者输入起点")) << output();
    clickPlan(0, -3350);
    ASSERT_TRUE(promptShows("请选择或者输入终点", before)) << output();
    size_t idle = prompts("<命令>");
    clickPlan(3000, -3350);
    ASSERT_TRUE(promptShows("<命令>", idle)) << output();
    saved = saveAndRead("beam");
    EXPECT_EQ(saved.beams, 6) << describe(saved) << output();

    // A column at a clicked point; one Ctrl+Z takes it back.
    before = prompts("请选择柱中心点");
    ASSERT_TRUE(typeLine("DrawColumn")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "请选择添加方式 [ 点选添加（P）")) << output();
    ASSERT_TRUE(typeLine("p")) << output();
    ASSERT_TRUE(promptShows("请选择柱中心点", before)) << output();
    const size_t added = apptest::countEchoed(out(), "console", "添加成功");
    // Right of the frame, left of the side bar that lies over the view's right edge.
    clickPlan(4450, -1500);
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "添加成功", added + 1)) << output();
    saved = saveAndRead("column");
    EXPECT_EQ(saved.columns, 2) << describe(saved) << output();
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    saved = saveAndRead("column_undone");
    EXPECT_EQ(saved.columns, 1) << describe(saved) << output();
    EXPECT_EQ(saved.beams, 6) << describe(saved);
    EXPECT_EQ(saved.regions, 2) << describe(saved);

    // A slab numbering area: "dpa", the slab kind, drawn by hand, a triangle closed on its first
    // vertex.
    before = prompts("请选择作用类型");
    ASSERT_TRUE(typeLine("dpa")) << output();
    ASSERT_TRUE(promptShows("请选择作用类型", before)) << output();
    before = prompts("请选择添加方式：[ 手动绘制");
    ASSERT_TRUE(typeLine("b")) << output();
    ASSERT_TRUE(promptShows("请选择添加方式：[ 手动绘制", before)) << output();
    ASSERT_TRUE(typeLine("s")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "请选择或者输入起始点")) << output();
    const double triangle[][2] = {{500, -500}, {1500, -500}, {1000, -2000}, {500, -500}};
    for (const auto& p : triangle) {
        const size_t points = apptest::countEchoed(out(), "console", "点 ：");
        idle = prompts("<命令>");
        clickPlan(p[0], p[1]);
        apptest::waitUntil([&] { return apptest::countEchoed(out(), "console", "点 ：") > points || prompts("<命令>") > idle; },
                           10000);
    }
    ASSERT_TRUE(promptShows("<命令>", idle)) << output();
    saved = saveAndRead("numbering_area");
    EXPECT_EQ(saved.slabAreas, 1) << describe(saved) << output();

    // The edit page's buttons start the three drawing commands (its tab is the third; the
    // buttons are 40 px wide from x 4).
    apptest::xdotool({"key", "Escape"});
    clickAt(g["X"] + 4 + 52 * 2 + 26, g["Y"] + 12);
    ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"] + 24, 600, 30, 20000));
    const std::pair<int, const char*> buttons[] = {
        {4, "(  DrawPlate  )"}, {44, "(  DrawBeam  )"}, {84, "(  DrawColumn  )"}};
    for (const auto& [left, header] : buttons) {
        SCOPED_TRACE(header);
        idle = prompts("<命令>");
        const size_t shown = apptest::countEchoed(out(), "console", header);
        clickAt(g["X"] + left + 20, g["Y"] + 24 + 15);
        ASSERT_TRUE(apptest::waitForEcho(out(), "console", header, shown + 1)) << output();
        testsupport::runProgram({"/usr/bin/import", "-window", "root",
                                 (fs::current_path() / ("draw_ribbon_" + std::to_string(left) + ".png")).string()});
        apptest::xdotool({"key", "Escape"});
        ASSERT_TRUE(promptShows("<命令>", idle)) << output();
    }

    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 60000), 0) << output();
}

TEST_F(DrawCommandsWindow, DrawingTextsBecomeNamesMouldNumbersAndSlabBarsByTypedCommandsAndClicks)
{
    withTexts = true;
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(calibrate());
    testsupport::runProgram({"/usr/bin/import", "-window", "root", (fs::current_path() / "draw_texts.png").string()});

    // The two bays become slab regions split into panels.
    ASSERT_NO_FATAL_FAILURE(drawSlabRegionsOverBothBays());
    SavedFloor saved = saveAndRead("match_start");
    ASSERT_EQ(saved.regionsWithPanels, 2) << describe(saved) << output();
    ASSERT_EQ(saved.panelsNamedYB, 0) << describe(saved);

    // A panel of the right bay takes the name nearest its axis, cut before its bracket.
    ASSERT_NO_FATAL_FAILURE(matchTexts("NameIdMatch", {2950, -700}, {2950, -1500}));
    saved = saveAndRead("match_name");
    EXPECT_EQ(saved.panelsNamedYB, 1) << describe(saved) << output();

    // A panel of the left bay takes the mould number nearest its axis.
    ASSERT_NO_FATAL_FAILURE(matchTexts("MouldMatch", {1050, -700}, {950, -1500}));
    saved = saveAndRead("match_mould");
    EXPECT_GE(saved.panelsWithMould, 1) << describe(saved) << output();

    // The left region takes 10 mm bars at 150 mm in both directions.
    ASSERT_NO_FATAL_FAILURE(matchTexts("PlateSettingMatch", {1050, -2400}, {800, -1100}));
    saved = saveAndRead("match_bars");
    EXPECT_EQ(saved.barDiameterX, 10) << describe(saved) << output();
    EXPECT_EQ(saved.barSpacingZ, 150) << describe(saved);

    // One Ctrl+Z takes the bar settings back.
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    saved = saveAndRead("match_bars_undone");
    EXPECT_EQ(saved.barDiameterX, 8) << describe(saved) << output();
    EXPECT_EQ(saved.panelsNamedYB, 1) << describe(saved);
    EXPECT_GE(saved.panelsWithMould, 1) << describe(saved);

    // The slab page's buttons "设置匹配" and "模具匹配" start two of the commands (the page's tab
    // is the sixth).
    apptest::xdotool({"key", "Escape"});
    clickAt(g["X"] + 4 + 52 * 5 + 26, g["Y"] + 12);
    ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"] + 24, g["WIDTH"], 30, 20000));
    const std::pair<int, const char*> buttons[] = {{1028, "(  PlateSettingMatch  )"}, {1101, "(  MouldMatch  )"}};
    for (const auto& [centre, header] : buttons) {
        SCOPED_TRACE(header);
        const size_t idle = prompts("<命令>");
        const size_t shown = apptest::countEchoed(out(), "console", header);
        clickAt(g["X"] + centre, g["Y"] + 24 + 15);
        ASSERT_TRUE(apptest::waitForEcho(out(), "console", header, shown + 1)) << output();
        testsupport::runProgram({"/usr/bin/import", "-window", "root",
                                 (fs::current_path() / ("draw_match_button_" + std::to_string(centre) + ".png")).string()});
        apptest::xdotool({"key", "Escape"});
        ASSERT_TRUE(promptShows("<命令>", idle)) << output();
    }

    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 60000), 0) << output();
}

}  // namespace
