// A project merge in the running program under a virtual X server: project A (column KZ1 at the
// origin, phase 2) is opened, "merge" shows the merge dialog, its open button loads project B
// (KZ7 made from a recognition result, KZ8 without one, 1 m right and 1 m up of it), two base
// points are clicked in the view and "确定合并" hands B's floor over. Ctrl+S saves, and a child
// process reads the file back: KZ1 stays, KZ7 and KZ8 both moved by one offset. The program runs
// with KVTA_CONSOLE_ECHO, so the test waits on its console lines; the screenshots merge_*.png lie
// in the working folder. Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../app/AppProcess.h"
#include "../../app/gui/WindowSearch.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/StartupFolder.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "ui/ViewWindow.h"

namespace {

namespace fs = std::filesystem;

struct PlacedColumn {
    const char* name;
    float x, z;
    bool withResult;
};

struct SavedPlace {
    std::string name;
    double x = 0, y = 0;  // plan millimetres
};

zel::MultiLine mergeSquare(float half)
{
    zel::MultiLine m;
    zel::SingleLine line;
    for (auto [x, z] : {std::pair{-half, -half}, {half, -half}, {half, half}, {-half, half}})
        line.vertices.push_back(zel::SingleLine::Vertex(VORN::Vector3(x, 0, z)));
    line.closed = true;
    m.lines.push_back(line);
    return m;
}

// Writes a one-floor project in phase 2 with the columns and a top view over the origin, in a
// child process (the graphics system and the object manager are singletons).
bool writeMergeProject(const fs::path& file, const fs::path& start, const std::vector<PlacedColumn>& columns)
{
    const pid_t child = fork();
    if (child == 0) {
        zel::setStartupFolderForTesting(start.string());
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
        for (const PlacedColumn& c : columns) {
            auto column = zel::makeObject<zel::Column2>();
            floor->addChild(column);
            column->setPosition(VORN::Vector3(c.x, 0, c.z), false, false);
            column->setOutline(mergeSquare(0.3f));
            if (c.withResult) {
                auto result = floor->search->createResult(1);
                result->columnSettingName = "Z600";
                for (auto [dx, dz] : {std::pair{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}})
                    result->recognisedOutline.push_back(VORN::Vector3(c.x + dx, 0, c.z + dz));
                column->linkReference(result);
            }
            column->thickness = 2.4f;
            column->name = c.name;
            column->verbatimName = true;
            column->setDetailFlag(1);
            column->markRenderDataDirty();
            column->regenerate();
        }
        graphics.workPhase = 2;
        zel::SavedView& v = m.savedView;
        v.flag = 1;
        v.orientation = {0.70710678f, -0.70710678f, 0.0f, 0.0f};
        v.position = {0.0f, 50.0f, 0.0f};
        v.orthoWidth = 12.0f;
        v.orthoHeight = 8.0f;
        v.nearClip = 0.1f;
        v.farClip = 500.0f;
        v.shownFloor = -1;
        v.orbitCentre = {0.0f, 0.0f, 0.0f};
        v.orbitDistance = 50.0f;
        _exit(graphics.writeProject(file.string(), true, 0) ? 0 : 1);
    }
    apptest::Child writer;
    writer.pid = child;
    return apptest::waitChild(writer, 60000) == 0;
}

// The live columns of the saved project's current building, read in a child process.
std::vector<SavedPlace> readMergedColumns(const fs::path& project, const fs::path& start)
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
                        << '\n';
                }
        out.close();
        _exit(out ? 0 : 3);
    }
    apptest::Child reader;
    reader.pid = child;
    std::vector<SavedPlace> places;
    if (apptest::waitChild(reader, 60000) != 0)
        return places;
    std::istringstream in(testsupport::readFileBytes(listing));
    SavedPlace p;
    while (in >> p.name >> p.x >> p.y)
        places.push_back(p);
    return places;
}

std::map<std::string, int> geometryOf(const std::string& window)
{
    std::istringstream geometry(apptest::capture({"/usr/bin/xdotool", "getwindowgeometry", "--shell", window}));
    std::map<std::string, int> g;
    for (std::string line; std::getline(geometry, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    return g;
}

void clickAt(int x, int y)
{
    apptest::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    apptest::xdotool({"click", "1"});
}

void shoot(const std::string& name)
{
    testsupport::runProgram({"/usr/bin/import", "-window", "root", (fs::current_path() / name).string()});
}

class MergeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        ASSERT_TRUE(fs::exists(apptest::kvtaProgram()));
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
    }
    void TearDown() override { apptest::killChild(kvta); }

    std::string output() const { return testsupport::readFileBytes(out()); }
    fs::path out() const { return start.path() / "kvta.txt"; }

    testsupport::TempDir start;
    fs::path current = start.path() / "current.kvtx";
    fs::path other = start.path() / "other.kvtx";
    apptest::Child kvta;
};

TEST_F(MergeWindow, TheOtherProjectsColumnsLandOneOffsetAway)
{
    ASSERT_TRUE(writeMergeProject(current, start.path(), {{"KZ1", 0.0f, 0.0f, true}}));
    ASSERT_TRUE(writeMergeProject(other, start.path(), {{"KZ7", 1.0f, 0.0f, true}, {"KZ8", 2.0f, -1.0f, false}}));
    kvta = apptest::startChild({apptest::kvtaProgram().string()}, start.path(),
                               {"KVTA_DIALOG_ANSWERS=" + current.string() + "|" + other.string(),
                                "KVTA_MESSAGE_ANSWERS=yes", "KVTA_CONSOLE_ECHO=1"},
                               out());
    const std::string window = apptest::findWindow("KVTA-", 60000);
    ASSERT_FALSE(window.empty()) << output();
    ASSERT_TRUE(apptest::focusWindow(window));
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+o"});
    const std::string opened = apptest::findWindow("KVTA-current.kvtx", 60000);
    ASSERT_FALSE(opened.empty()) << output();
    std::map<std::string, int> g = geometryOf(opened);
    ASSERT_GT(g["WIDTH"], 400);
    ASSERT_TRUE(apptest::waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 60000));

    ASSERT_TRUE(apptest::enterCommandLine(out(), "merge")) << output();
    const std::string dialog = apptest::findWindow("项目合并", 60000);
    ASSERT_FALSE(dialog.empty()) << output();
    std::map<std::string, int> d = geometryOf(dialog);
    ASSERT_TRUE(apptest::waitForStillArea(d["X"], d["Y"], d["WIDTH"], d["HEIGHT"], 30000));
    shoot("merge_dialog.png");
    // The layout's root fills the window between its title bar and its bottom bar.
    const int top = d["Y"] + zel::ViewWindow::kTitleBarHeight;
    const size_t prompts = apptest::countEchoed(out(), "console", "请指定对位基点1");
    clickAt(d["X"] + 105, top + 22);  // "mOpenFile"
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "请指定对位基点1", prompts + 1))
        << d["X"] << "," << d["Y"] << " " << d["WIDTH"] << "x" << d["HEIGHT"] << "\n" << output();
    shoot("merge_loaded.png");

    // Two base points in the view, left of the dialog.
    g = geometryOf(opened);
    ASSERT_TRUE(apptest::focusWindow(opened));
    clickAt(g["X"] + 320, g["Y"] + 200);
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "请指定对位基点2")) << output();
    clickAt(g["X"] + 380, g["Y"] + 300);
    ASSERT_TRUE(apptest::waitForEcho(out(), "console", "请点击“确定合并”后完成合并")) << output();
    shoot("merge_points.png");

    // The dialog's window comes forward again; row 0's combobox takes the loaded floor (the
    // first item of its list, just below the box), then "确定合并".
    ASSERT_TRUE(apptest::focusWindow(dialog));
    apptest::xdotool({"windowraise", dialog});
    d = geometryOf(dialog);
    const int rootTop = d["Y"] + zel::ViewWindow::kTitleBarHeight;
    ASSERT_TRUE(apptest::waitForStillArea(d["X"], d["Y"], d["WIDTH"], d["HEIGHT"], 30000));
    clickAt(d["X"] + 324, rootTop + 85);
    ASSERT_TRUE(apptest::waitForStillArea(d["X"], d["Y"], d["WIDTH"], d["HEIGHT"], 30000));
    shoot("merge_list.png");
    clickAt(d["X"] + 324, rootTop + 85 + 26);
    ASSERT_TRUE(apptest::waitForStillArea(d["X"], d["Y"], d["WIDTH"], d["HEIGHT"], 30000));
    shoot("merge_chosen.png");
    clickAt(d["X"] + 345, rootTop + 437);  // "mExcuteMegre"
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return apptest::capture({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "项目合并"}).empty(); },
        30000))
        << output();
    shoot("merge_done.png");

    ASSERT_TRUE(apptest::focusWindow(opened));
    const auto written = fs::last_write_time(current);
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+s"});
    ASSERT_TRUE(apptest::waitUntil([&] { return fs::last_write_time(current) != written; }, 30000)) << output();
    const fs::path copy = start.path() / "merged.kvtx";
    fs::copy_file(current, copy, fs::copy_options::overwrite_existing);
    const std::vector<SavedPlace> saved = readMergedColumns(copy, start.path());
    std::map<std::string, SavedPlace> byName;
    for (const SavedPlace& p : saved)
        byName[p.name] = p;
    ASSERT_EQ(saved.size(), 3u) << output();
    ASSERT_TRUE(byName.count("KZ1") && byName.count("KZ7") && byName.count("KZ8"));
    EXPECT_NEAR(byName["KZ1"].x, 0, 1);
    EXPECT_NEAR(byName["KZ1"].y, 0, 1);
    // One offset for both: the one made from a result and the one without.
    const double dx = byName["KZ7"].x - 1000, dy = byName["KZ7"].y - 0;
    EXPECT_GT(std::hypot(dx, dy), 10.0) << "KZ7 did not move";
    EXPECT_NEAR(byName["KZ8"].x - 2000, dx, 1);
    EXPECT_NEAR(byName["KZ8"].y - 1000, dy, 1);
}

}  // namespace
