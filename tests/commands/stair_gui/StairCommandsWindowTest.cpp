// The stair and conversion commands in the running program under a virtual X server, on a
// project written here: one floor in phase 2 with two platform beams across a 6 m x 3 m stairwell
// (their step-side faces at x = 0.5 m and x = upperBeam), a cast wall and a column, seen from
// above. "st" and a dragged rectangle place a stair; "stb" and the two beam faces fit it between
// them; "stsh" sets its ears; "steh" and a click add an edge hole; the flight alignments, the
// truss-type switch, the bar avoidance and the bent-bar dialog are driven by their keywords;
// "cwc" turns the wall into a column; the ribbon's buttons start the commands. After each change
// Ctrl+S saves the project and a child process reads a copy; Ctrl+Z takes the alignment and the
// hole back. A second run, with a precast beam and the column precast, starts the beam notch,
// beam built-in, column cable-box and beam haunch commands by their keywords, and cuts a notch
// into the clicked beam that the saved project holds until Ctrl+Z, and places a built-in item
// through it that the saved project holds. The screenshots
// stair_*.png lie in the working folder.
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
#include <string>
#include <vector>

#include "../../app/AppProcess.h"
#include "../../app/gui/PlanViewPicking.h"
#include "../../app/gui/WindowProjectFixtures.h"
#include "../../app/gui/WindowSearch.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "beam/Beam2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "stair/subStairStair.h"

namespace {

namespace fs = std::filesystem;

// The run of the steps of a stair in a 3.0 m storey, and the upper beam face that leaves 0.47 m
// platforms: (upperBeam - 0.5 - run) / 2 - 0.03.
double stepRun()
{
    zel::stairSetting s;
    s.setTotalHeight(3.0f);
    return s.maxFlightLength(true) - s.topPlatformLength - s.bottomPlatformLength;
}
const double upperBeam = 0.5 + stepRun() + 1.0;

// What a saved floor holds of the stair and the converted members.
struct SavedStair {
    int stairs = -1, walls = 0, columns = 0, holes = 0, flights = 0, earsBoth = 0;
    int beamNotches = 0, beamItems = 0, columnBoxes = 0;
    double length = 0, width = 0, bottomPlatform = 0, topPlatform = 0;
};

std::string describe(const SavedStair& f)
{
    std::ostringstream out;
    out << f.stairs << " stairs (" << f.length << " x " << f.width << ", platforms " << f.bottomPlatform << " / "
        << f.topPlatform << ", " << f.holes << " holes, " << f.flights << " flights, " << f.earsBoth
        << " with both ears), " << f.walls << " walls, " << f.columns << " columns; beams: " << f.beamNotches
        << " notches, " << f.beamItems << " built-ins; " << f.columnBoxes << " column boxes";
    return out.str();
}

// Reads the project in a child process (the graphics system and the object manager are
// singletons).
SavedStair readFloor(const fs::path& project, const fs::path& start)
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
        SavedStair f;
        f.stairs = 0;
        for (const auto& floor : zel::ObjectManager::getSingleton().currentBuilding().floors)
            for (const auto& c : floor->getChildren()) {
                if (c->isRemoved())
                    continue;
                f.walls += c->getTypeFlag() == 0x4000 ? 1 : 0;
                if (auto* column = dynamic_cast<zel::Column2*>(c.get())) {
                    ++f.columns;
                    f.columnBoxes += int(column->builtIns.size());
                }
                if (auto* beam = dynamic_cast<zel::Beam2*>(c.get())) {
                    f.beamNotches += int(beam->breaks.size());
                    f.beamItems += int(beam->builtIns.size());
                }
                if (auto* stair = dynamic_cast<zel::Stair*>(c.get())) {
                    ++f.stairs;
                    f.length = stair->getSetting().length;
                    f.width = stair->getSetting().width;
                    f.bottomPlatform = stair->getSetting().bottomPlatformLength;
                    f.topPlatform = stair->getSetting().topPlatformLength;
                    f.holes = int(stair->edgeHoles.size());
                    for (auto* flight : stair->collectFlights(false)) {
                        ++f.flights;
                        f.earsBoth += flight->getSideExtensionFlags() == 3 ? 1 : 0;
                    }
                }
            }
        std::ofstream out(listing);
        out << f.stairs << ' ' << f.walls << ' ' << f.columns << ' ' << f.holes << ' ' << f.flights << ' '
            << f.earsBoth << ' ' << f.length << ' ' << f.width << ' ' << f.bottomPlatform << ' ' << f.topPlatform
            << ' ' << f.beamNotches << ' ' << f.beamItems << ' ' << f.columnBoxes << '\n';
        out.close();
        _exit(out ? 0 : 3);
    }
    apptest::Child reader;
    reader.pid = child;
    SavedStair f;
    if (apptest::waitChild(reader, 60000) != 0)
        return f;
    std::istringstream in(testsupport::readFileBytes(listing));
    in >> f.stairs >> f.walls >> f.columns >> f.holes >> f.flights >> f.earsBoth >> f.length >> f.width >>
        f.bottomPlatform >> f.topPlatform >> f.beamNotches >> f.beamItems >> f.columnBoxes;
    return f;
}

class StairCommandsWindow : public ::testing::Test {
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
            // The platform beams across the stairwell, their step-side faces at x = 0.5 and upperBeam.
            member(3, 0.3f, -0.8f, 0.5f, 3.8f);
            member(3, float(upperBeam), -0.8f, float(upperBeam) + 0.2f, 3.8f);
            member(2, 6.6f, 0, 6.8f, 3.0f);
            member(1, -1.0f, 3.6f, -0.6f, 4.0f);
            // The member commands work on precast members: the column, and a precast beam left of
            // the stairwell at plan x -2.0..-1.7, z 0.5..3.0.
            if (precastMembers) {
                for (const auto& c : floor->getChildren())
                    if (c && dynamic_cast<zel::Column2*>(c.get()))
                        c->setDetailFlag(1);
                // A section of its own size: a beam without one is shown cast in place.
                if (auto section = zel::getOrCreateBeam2DData("B-precast")) {
                    section->width = 0.3f;
                    section->height = 0.5f;
                }
                auto r = floor->search->createResult(3);
                for (const VORN::Vector3& p : {VORN::Vector3(-2.0f, 0, 0.5f), VORN::Vector3(-1.7f, 0, 0.5f),
                                               VORN::Vector3(-1.7f, 0, 3.0f), VORN::Vector3(-2.0f, 0, 3.0f)})
                    r->recognisedOutline.push_back(p);
                r->beamSettingName = "B-precast";
                r->prefab = r->prefabEnabled = true;
                if (auto beam = floor->makeBeamFromResult(r)) {
                    beam->setDetailFlag(1);
                    beam->regenerate();
                }
            }
            // A round hole type for the beam built-ins.
            if (auto hole = std::dynamic_pointer_cast<zel::BeamBuildInProperty>(
                    zel::getPropertyLibrary(zel::kPropertyBeamBuildIn).getOrCreate("H100"))) {
                hole->type = 0;
                hole->halfSize_x = hole->halfSize_y = 0.05f;
            }
            if (zel::UndoStack* undo = zel::UndoStack::getSingletonPtr())
                undo->clear();
            m.savedView = apptest::storedTopView(3.0f, 1.5f);
            m.savedView.orthoWidth = 10.5f;
            m.savedView.orthoHeight = 7.0f;
            // The built-in manager the member commands show opens below the main window, so
            // that it covers none of the plan.
            if (precastMembers &&
                !(zel::setGlobalSettingValue("WINPOS_GUI_CustomBuildInManager", "0 1000") && zel::writeSettingsFile()))
                _exit(2);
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
                                   {"KVTA_DIALOG_ANSWERS=" + project.string(), "KVTA_CONSOLE_ECHO=1", "KVTA_MESSAGE_ANSWERS=ok,ok,ok,ok"}, out());
        const std::string window = apptest::findWindow("KVTA-", 60000);
        ASSERT_FALSE(window.empty()) << output();
        ASSERT_TRUE(apptest::focusWindow(window));
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+o"});
        const std::string opened = apptest::findWindow("KVTA-stair.kvtx", 60000);
        ASSERT_FALSE(opened.empty()) << output();
        g = apptest::windowGeometry(opened);
        ASSERT_GT(g["WIDTH"], 400);
        ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 60000));
    }

    std::string output() const { return testsupport::readFileBytes(out()); }
    fs::path out() const { return start.path() / "kvta.txt"; }
    static void clickAt(int x, int y) { apptest::clickAt(x, y); }
    int px(double x) const { return view.px(x); }
    int py(double y) const { return view.py(y); }
    void clickPlan(double x, double y) { view.clickPlan(x, y); }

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

    SavedStair saveAndRead(const std::string& step)
    {
        const auto written = fs::last_write_time(project);
        apptest::xdotool({"key", "--clearmodifiers", "ctrl+s"});
        EXPECT_TRUE(apptest::waitUntil([&] { return fs::last_write_time(project) != written; }, 30000))
            << step << "\n" << output();
        const fs::path copy = start.path() / (step + ".kvtx");
        fs::copy_file(project, copy, fs::copy_options::overwrite_existing);
        shot(step);
        return readFloor(copy, start.path());
    }
    static void shot(const std::string& name)
    {
        testsupport::runProgram(
            {"/usr/bin/import", "-window", "root", (fs::current_path() / ("stair_" + name + ".png")).string()});
    }
    // A typed command and the prompt it shows.
    void startCommand(const std::string& keyword, const std::string& prompt)
    {
        const size_t before = prompts(prompt);
        ASSERT_TRUE(typeLine(keyword)) << output();
        ASSERT_TRUE(promptShows(prompt, before)) << keyword << "\n" << output();
    }
    void escapeToIdle()
    {
        const size_t idle = prompts("<命令>");
        apptest::xdotool({"key", "Escape"});
        ASSERT_TRUE(promptShows("<命令>", idle)) << output();
    }
    // What lies at the plan point selected, the pointer coming from an empty corner of the view.
    bool selectAt(double x, double y) const { return view.selectAt(x, y, {-1800, -4500}); }
    // The stair's first flight (a 12 mm pixel leaves the stairwell's corners picked within 0.03 m).
    void selectStair() { ASSERT_TRUE(selectAt(3000, -750)) << output(); }

    testsupport::TempDir start;
    fs::path project = start.path() / "stair.kvtx";
    bool precastMembers = false;
    apptest::Child kvta;
    std::map<std::string, int> g;
    apptest::PlanView view;
};

TEST_F(StairCommandsWindow, StairPlacedAlignedEaredAndHoledAndMembersConvertedByTypedCommandsAndClicks)
{
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(calibrate());
    SavedStair saved = saveAndRead("start");
    ASSERT_EQ(saved.stairs, 0) << describe(saved) << output();
    ASSERT_EQ(saved.walls, 1) << describe(saved);
    ASSERT_EQ(saved.columns, 1) << describe(saved);

    // "st": the stairwell's inner corner at the start flight, then the corner at the half landing.
    ASSERT_NO_FATAL_FAILURE(startCommand("st", "请选择起步梯段处 楼梯间墙内边角点"));
    size_t before = prompts("请选择楼梯间半平台处 角点");
    clickPlan(0, 0);
    ASSERT_TRUE(promptShows("请选择楼梯间半平台处 角点", before)) << output();
    size_t idle = prompts("<命令>");
    clickPlan(6000, -3000);
    ASSERT_TRUE(promptShows("<命令>", idle)) << output();
    saved = saveAndRead("placed");
    ASSERT_EQ(saved.stairs, 1) << describe(saved) << output();
    EXPECT_NEAR(saved.length, 6.0, 0.03) << describe(saved);
    EXPECT_NEAR(saved.width, 3.0, 0.03) << describe(saved);
    EXPECT_NEAR(saved.bottomPlatform, 0.4, 1e-4) << describe(saved);

    // "stb": the stair, then the two beam faces picked where they pass the stairwell's near side.
    ASSERT_NO_FATAL_FAILURE(selectStair());
    ASSERT_NO_FATAL_FAILURE(startCommand("stb", "请选择第一条需要平台梁"));
    before = prompts("请选择第二条需要平台梁");
    clickPlan(500, 400);
    ASSERT_TRUE(promptShows("请选择第二条需要平台梁", before)) << output();
    idle = prompts("<命令>");
    clickPlan(upperBeam * 1000, 400);
    ASSERT_TRUE(promptShows("<命令>", idle)) << output();
    saved = saveAndRead("aligned");
    EXPECT_NEAR(saved.bottomPlatform, 0.47, 2e-3) << describe(saved) << output();
    EXPECT_NEAR(saved.topPlatform, 0.47, 2e-3) << describe(saved);
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    saved = saveAndRead("aligned_undone");
    EXPECT_NEAR(saved.bottomPlatform, 0.4, 1e-4) << describe(saved);

    // "stsh": ears at both ends of every flight.
    ASSERT_NO_FATAL_FAILURE(selectStair());
    ASSERT_NO_FATAL_FAILURE(startCommand("stsh", "请选择挑耳设置"));
    const size_t set = apptest::countEchoed(out(), "console", "个梯段");
    ASSERT_TRUE(typeLine("a")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "个梯段", set + 1)) << output();
    saved = saveAndRead("ears");
    EXPECT_GT(saved.flights, 0) << describe(saved);
    EXPECT_EQ(saved.earsBoth, saved.flights) << describe(saved);

    // "steh": a hole at the stairwell's near side; Ctrl+Z takes it back.
    ASSERT_NO_FATAL_FAILURE(selectStair());
    ASSERT_NO_FATAL_FAILURE(startCommand("steh", "请点击要添加的位置"));
    const size_t added = apptest::countEchoed(out(), "console", "添加成功");
    clickPlan(3000, -60);
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "添加成功", added + 1)) << output();
    ASSERT_NO_FATAL_FAILURE(escapeToIdle());
    saved = saveAndRead("hole");
    EXPECT_EQ(saved.holes, 1) << describe(saved) << output();
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    saved = saveAndRead("hole_undone");
    EXPECT_EQ(saved.holes, 0) << describe(saved);

    // The flight alignments: the stair, its point step with the preview, a click, then Esc when
    // the click was refused.
    const std::pair<const char*, const char*> alignments[] = {{"sts", "请选择梯段起步或末步要对齐的点"},
                                                              {"stsb", "请选择低端支座端点要对齐的点"},
                                                              {"stst", "请选择高端支座端点要对齐的点"}};
    for (const auto& [keyword, prompt] : alignments) {
        SCOPED_TRACE(keyword);
        ASSERT_NO_FATAL_FAILURE(selectStair());
        ASSERT_NO_FATAL_FAILURE(startCommand(keyword, prompt));
        idle = prompts("<命令>");
        const size_t refused = apptest::countEchoed(out(), "console", "支座尺寸过小");
        // The preview follows the pointer: shown once the program took the move and the view
        // has stopped changing.
        ASSERT_TRUE(apptest::pointTo(out(), px(1500), py(-750))) << output();
        ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 20000));
        shot(std::string("align_") + keyword);
        clickPlan(1500, -750);
        ASSERT_TRUE(apptest::waitUntil([&] { return prompts("<命令>") > idle ||
                                                    apptest::countEchoed(out(), "console", "支座尺寸过小") > refused; },
                                       10000))
            << output();
        if (prompts("<命令>") == idle)
            ASSERT_NO_FATAL_FAILURE(escapeToIdle());
    }

    // "cwc": the cast wall becomes a column after the warning.
    ASSERT_TRUE(selectAt(6700, -1500)) << output();
    const size_t converted = apptest::countEchoed(out(), "console", "已转换");
    ASSERT_TRUE(typeLine("cwc")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "已转换", converted + 1)) << output();
    saved = saveAndRead("converted");
    EXPECT_EQ(saved.walls, 0) << describe(saved) << output();
    EXPECT_EQ(saved.columns, 2) << describe(saved);

    // "cwt" waits for its conversion; Esc ends it. "bb" runs over the whole model.
    ASSERT_NO_FATAL_FAILURE(startCommand("cwt", "开始转换"));
    ASSERT_NO_FATAL_FAILURE(escapeToIdle());
    ASSERT_NO_FATAL_FAILURE(startCommand("bb", "请选择需要避让的构件"));
    ASSERT_NO_FATAL_FAILURE(startCommand("l", "请输入钢筋间的最小安全距离"));
    ASSERT_NO_FATAL_FAILURE(startCommand("10", "请框选需要自动避让的范围"));
    idle = prompts("<命令>");
    ASSERT_TRUE(typeLine("a")) << output();
    ASSERT_TRUE(promptShows("<命令>", idle)) << output();

    // The ribbon: the stair page (the seventh tab), the function page (the fifth) and the slab
    // page (the sixth); button centres as the pages are drawn, the page row 24 px below the top.
    struct Button {
        int tab, centre;
        const char* header;
    };
    const Button buttons[] = {{6, 96, "(  Stair  )"},
                              {6, 779, "(  StairBeamAlign  )"},
                              {6, 841, "(  StairBottomPlatformAlign  )"},
                              {6, 909, "(  StairTopPlatformAlign  )"},
                              {6, 977, "(  StairStepAlign  )"},
                              {6, 1038, "(  StairShaft  )"},
                              {6, 1129, "(  StairEdgeHole  )"},
                              {4, 1026, "(  ColumnWallConvert  )"},
                              {5, 825, "(  converwktype  )"}};
    int page = -1;
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.header);
        if (b.tab != page) {
            clickAt(g["X"] + 4 + 52 * b.tab + 26, g["Y"] + 12);
            ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"] + 24, 1200, 30, 20000));
            page = b.tab;
            shot("ribbon_" + std::to_string(b.tab));
        }
        const size_t shown = apptest::countEchoed(out(), "console", b.header);
        clickAt(g["X"] + b.centre, g["Y"] + 24 + 15);
        ASSERT_TRUE(apptest::waitForEcho(out(), "console", b.header, shown + 1)) << output();
        const size_t idleBefore = prompts("<命令>");
        apptest::xdotool({"key", "Escape"});
        ASSERT_TRUE(apptest::waitForEcho(out(), "prompt", "<命令>", idleBefore + 1)) << output();
    }

    // "bdr" shows the bent-bar dialog.
    const size_t bend = apptest::countEchoed(out(), "console", "(  BendRebar  )");
    ASSERT_TRUE(typeLine("bdr")) << output();
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "(  BendRebar  )", bend + 1)) << output();
    // Its window mapped and drawn.
    const std::string bendDialog = apptest::findWindow("钢筋端头弯折器", 20000);
    ASSERT_FALSE(bendDialog.empty()) << output();
    std::map<std::string, int> b = apptest::windowGeometry(bendDialog);
    ASSERT_TRUE(apptest::waitForStillArea(b["X"], b["Y"], b["WIDTH"], b["HEIGHT"], 20000));
    shot("bend_dialog");

    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 60000), 0) << output();
}

TEST_F(StairCommandsWindow, BeamAndColumnPointCommandsStartByTheirKeywords)
{
    precastMembers = true;
    ASSERT_NO_FATAL_FAILURE(startWithProject());
    ASSERT_NO_FATAL_FAILURE(calibrate());

    // With nothing selected each member command asks for its member; Esc leaves it. The haunch
    // command goes to its single-line step by "s".
    const std::pair<const char*, const char*> starts[] = {
        {"beam_addbreak", "请选择要添加槽口的梁"},
        {"beam_addhole", "请选择要添加洞口的梁（提示：在平面或者梁立面均可添加）"},
        {"columnaddcable", "请选择要添加线盒的柱"},
    };
    for (const auto& [keyword, prompt] : starts) {
        SCOPED_TRACE(keyword);
        apptest::xdotool({"key", "Escape"});
        ASSERT_NO_FATAL_FAILURE(startCommand(keyword, prompt));
        ASSERT_NO_FATAL_FAILURE(escapeToIdle());
    }
    ASSERT_NO_FATAL_FAILURE(startCommand("beam_addaxill", "请选择加腋线图层"));
    const size_t single = prompts("请选择加腋部分的斜线");
    ASSERT_TRUE(typeLine("s")) << output();
    ASSERT_TRUE(promptShows("请选择加腋部分的斜线", single)) << output();
    shot("beam_haunch_lines");
    ASSERT_NO_FATAL_FAILURE(escapeToIdle());
    SavedStair saved = saveAndRead("member_commands");
    EXPECT_EQ(saved.beamNotches, 0) << describe(saved) << output();
    EXPECT_EQ(saved.beamItems, 0) << describe(saved);
    EXPECT_EQ(saved.columnBoxes, 0) << describe(saved);

    // The precast beam selected by a click, the notch command goes straight to its point step;
    // a click on the beam's top in the plan cuts a notch with the popup's size, which the saved
    // project holds and Ctrl+Z takes back.
    ASSERT_TRUE(selectAt(-1850, -1750)) << output();
    ASSERT_NO_FATAL_FAILURE(startCommand("beam_addbreak", "请点击添加的位置"));
    clickPlan(-1850, -1750);
    shot("beam_notch");
    // The notch popup holds the keyboard: the main window takes it back for Esc.
    ASSERT_TRUE(apptest::focusWindow(apptest::findWindow("KVTA-stair.kvtx", 10000)));
    ASSERT_NO_FATAL_FAILURE(escapeToIdle());
    saved = saveAndRead("beam_notch");
    EXPECT_EQ(saved.beamNotches, 1) << describe(saved) << output();
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    saved = saveAndRead("beam_notch_undone");
    EXPECT_EQ(saved.beamNotches, 0) << describe(saved) << output();

    // The built-in command the same way: a click on the beam in the plan places the chosen
    // record's item through the beam, which the saved project holds. The built-in manager the
    // command shows opens below the main window (its stored place). Its work cannot be
    // undone and clears the history (its console line says so), so no Ctrl+Z here.
    ASSERT_TRUE(selectAt(-1850, -1750)) << output();
    ASSERT_NO_FATAL_FAILURE(startCommand("beam_addhole", "请点击添加的位置，或者"));
    ASSERT_TRUE(apptest::focusWindow(apptest::findWindow("KVTA-stair.kvtx", 10000)));
    clickPlan(-1850, -1300);
    shot("beam_builtin");
    ASSERT_TRUE(apptest::focusWindow(apptest::findWindow("KVTA-stair.kvtx", 10000)));
    ASSERT_NO_FATAL_FAILURE(escapeToIdle());
    saved = saveAndRead("beam_builtin");
    EXPECT_EQ(saved.beamItems, 1) << describe(saved) << output();

    kill(kvta.pid, SIGTERM);
    EXPECT_EQ(apptest::waitChild(kvta, 60000), 0) << output();
}

}  // namespace
