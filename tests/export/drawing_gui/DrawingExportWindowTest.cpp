// The drawing exports in the running program under a virtual X server: a two-floor project with
// slab panels, beams, columns, walls and stairs on both floors is written, opened as a user opens
// it, and exported kind by kind through the entry the export dialog's button calls, on the
// application thread. While the tasks run the program is busy (input ignored, the object
// manager's update paused); the console's progress bar moves, the console ends with the success
// line naming the folder, the files are read by ezdxf audit-clean, and the members are the same
// before and after. A read-only target ends with the partial-failure line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "../../app/AppProcess.h"
#include "../../app/gui/WindowSearch.h"
#include "../../beam/BeamFixture.h"
#include "../../column/bars/ColumnStackFixture.h"
#include "../../drawing/column/ColumnBarDigest.h"
#include "../../drawing/slab/WorkedPanel.h"
#include "../../drawing/stair/StairSheetFixtures.h"
#include "../../drawing/wall/WallTestWalls.h"
#include "../drawing/DrawingFacts.h"
#include "TestSupport.h"
#include "app/AppShell.h"
#include "app/AppWindow.h"
#include "app/GraphicsSystem.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "dxf/ExportDxfParm.h"
#include "export/DrawingExport.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/ProjectEnvelope.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "stair/Stair.h"
#include "ui/GUI_Console.h"
#include "wall/Wall_prefab3D.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// A slab region split into one panel on each floor of the open project. Panels a region did not
// split itself are not kept by a project load, so they are added to the opened model.
void addPanels(BuildingRecord& building)
{
    for (size_t f = 0; f < building.floors.size(); ++f) {
        auto& floor = static_cast<FloorLayer&>(*building.floors[f]);
        // The region joins the floor before the panel joins the region, which leaves the panel as
        // a grandchild of the floor. Its name counts from one: index 0 gives YB1, index 1 gives
        // YB2.
        auto region = makeObject<Plate>();
        region->splitIntoPanels = 1;
        floor.addChild(region);
        auto panel = slabtest::meshedWorkedPanel(0);
        panel->name = "YB" + std::to_string(f + 1);
        panel->verbatimName = 1;
        region->addChild(panel);
    }
}

// Two floors, each with a precast beam, a column, a wall and a stair.
void buildProject(BuildingRecord& building)
{
    // The first test looks for files ending in _1F and _2F, one for each of the two floors built
    // here.
    building.firstStorey = 1;
    for (int f = 0; f < 2; ++f)
        building.addFloor(1)->storeyHeight = 3.0f;
    // Restacking waits until both floors exist and have their height of 3.0.
    building.restackFloors();
    // The beam type and the column section Z600 are set up once, before the loop, because the
    // recognition results on both floors refer to them by name.
    test::beam::defineBeamType("B-test");
    auto detail = std::dynamic_pointer_cast<Column2D_Data>(getPropertyLibrary(kPropertyColumnSection).getOrCreate("Z600"));
    detail->size_x = detail->size_y = 0.6f;
    detail->rbRadius_Conner = 0.011f;
    detail->rbRadius_BSide = detail->rbRadius_HSide = 0.01f;
    detail->relayout();
    for (int f = 0; f < 2; ++f) {
        auto& floor = static_cast<FloorLayer&>(*building.floors[size_t(f)]);
        // The beam and the column of a floor both take their results from this search, so a floor
        // without one gets it first.
        if (!floor.search)
            floor.search = std::make_shared<BPCSearch>();
        const std::string storey = std::to_string(f + 1);

        auto r = floor.search->createResult(3);
        // The four corners run round a rectangle in plan: x from 0 to 6 and z from 8 to 8.3, a
        // beam 6 long and 0.3 wide.
        for (const VORN::Vector3& p : {VORN::Vector3(0, 0, 8), VORN::Vector3(6, 0, 8), VORN::Vector3(6, 0, 8.3f),
                                       VORN::Vector3(0, 0, 8.3f)})
            r->recognisedOutline.push_back(p);
        r->beamSettingName = "B-test";
        r->prefab = r->prefabEnabled = true;
        // A null beam is passed over here. If neither floor gets one, the beam kind has an empty
        // state and the first test reports it.
        if (auto beam = floor.makeBeamFromResult(r)) {
            beam->name = "KL" + storey;
            beam->regenerate();
        }

        auto column = makeObject<Column2>();
        floor.addChild(column);
        column->setPosition(VORN::Vector3(8, 0, 4), false, false);
        column->setOutline(testing::squareOutline(0.3f));
        // The result is given its section name before it is linked, and the column is regenerated
        // last, once outline, link, thickness and flags are all set.
        auto result = floor.search->createResult(1);
        result->columnSettingName = "Z600";
        column->linkReference(result);
        column->thickness = 2.4f;
        column->setSixFlags(1);
        column->regenerate();

        auto wall = walltest::windowWall(true);
        wall->name = "W" + storey;
        // Each kind has its own place in plan, the same on both floors: beam from z 8, column at x
        // 8 and z 4, wall at z 12, stair at x 14.
        wall->setPosition(VORN::Vector3(0, 0, 12), false, false);
        floor.addChild(wall);

        stairsheet::FlightFixture stair = stairsheet::makeFlightFixture(stairsheet::FixtureFlight::Plain);
        stair.stair->setPosition(VORN::Vector3(14, 0, 0), false, false);
        floor.addChild(stair.stair);
    }
}

// What a member kind's drawing must leave alone: the saved record of every member of the kind.
std::string kindState(BuildingRecord& building, uint32_t typeFlag)
{
    // Numbers streamed here directly carry the stream's default six significant digits, so states
    // are compared to that precision.
    std::ostringstream out;
    for (const auto& object : building.floors)
        for (const auto& member : exportMembersOf(static_cast<FloorLayer&>(*object), typeFlag)) {
            switch (typeFlag) {
            case kExportSlabPanels: out << slabtest::panelDigest(static_cast<subPlate&>(*member)); break;
            case kExportWalls: out << walltest::wallDigest(static_cast<Wall_prefab3D&>(*member)); break;
            case kExportColumns: out << zel::testing::columnBarDigest(static_cast<Column2&>(*member)); break;
            case kExportStairs:
                for (double v : stairsheet::barGroupState(static_cast<subStairStair&>(*member)))
                    out << v << ",";
                break;
            // Of the five flags the first test passes, only the beams' arrives here. A beam is
            // recorded by its x and z, its name and the type flags of its children, a null child
            // counting as 0 so that its place in the list still shows.
            default: {
                auto& beam = static_cast<Beam2&>(*member);
                out << beam.getPosition().x << "," << beam.getPosition().z << "," << beam.name << ";";
                for (const auto& group : beam.getChildren())
                    out << (group ? group->getTypeFlag() : 0u) << ",";
                break;
            }
            }
            // The mark is written even if a member's digest is empty. The whole text is therefore
            // empty only when no floor has a member of the kind, which the first test relies on,
            // and a lost or added member changes it.
            out << "|";
        }
    return out.str();
}

// Runs the program inside the test process: SetUp has a child process write the project and then
// starts window, shell and system, the tests drive frames by hand through frame() or
// runUntilFinished(), and TearDown takes everything down in reverse.
class DrawingExportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but TearDown still runs, with none of the
        // program's objects created.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        // The startup folder, keys and user name are set before the fork, so the child that writes
        // the project and the parent that opens it start from the same settings.
        fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
        setStartupFolderForTesting(start.str());
        resetEnvelopeKeysForTesting();
        setCurrentUserName("tester");
        userSettings.clear();
        // The project is built in a process of its own, so the model and services made for writing
        // leave nothing behind in this one. The fork comes before the thread pool is made, since a
        // forked child keeps only the calling thread.
        const pid_t child = fork();
        if (child == 0) {
            GraphicsSystem graphics;
            graphics.createProjectServices();
            buildProject(ObjectManager::getSingleton().currentBuilding());
            // _exit ends the child without running the exit handlers and static destructors it
            // inherited from the test program. The exit code carries the result: 0 for a written
            // project, 1 for a failed one.
            _exit(graphics.writeProject(project.string(), true, 0) ? 0 : 1);
        }
        apptest::Child writer;
        writer.pid = child;
        // Waits for the child, so the file is complete before a test opens it. The result is only
        // stored here; each test asserts it first.
        writtenProject = apptest::waitChild(writer, 120000) == 0;
        pool = std::make_unique<ThreadPool>(0);
        window = std::make_unique<AppWindow>();
        shell = std::make_unique<AppShell>(*window, &console);
        system = std::make_unique<GraphicsSystem>();
        system->setShell(shell.get());
        ASSERT_TRUE(system->initialise()) << shell->failure();
        // From here on message boxes are answered from the script in boxes, so a question during
        // an export does not wait for a user.
        os::setMessageBoxBackend(&boxes);
    }
    void TearDown() override
    {
        // The backend points at a member of this fixture, so it is unset before the fixture goes
        // away.
        os::setMessageBoxBackend(nullptr);
        resetEnvelopeKeysForTesting();
        // Without a system SetUp stopped at the skip, and there is nothing more to take down.
        if (!system)
            return;
        // The model is emptied while the system is still up, since deinitialise comes next.
        if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
            objects->clear();
            objects->floorLabels.reset();
        }
        system->deinitialise();
        // The system lets go of the shell before the shell is destroyed, and the shell goes before
        // the window it was built on.
        system->setShell(nullptr);
        system.reset();
        shell.reset();
        window.reset();
        pool.reset();
        userSettings.clear();
    }

    // Runs the application thread's frames until a finish line is printed after `from` entries.
    bool runUntilFinished(size_t from)
    {
        // Each poll runs one whole frame on the calling thread and then samples the flags, because
        // no other loop drives the application here. It returns false if no finish line appears
        // before the wait gives up.
        return apptest::waitUntil(
            [&] {
                system->processIncoming();
                system->update(0.016f);
                system->lock().lock();
                system->flushOutgoing();
                system->lock().unlock();
                if (system->busy.load())
                    sawBusy = true;
                const float p = console.progress();
                // Only a value strictly between 0 and 1 counts as movement; a bar resting at
                // either end proves nothing.
                if (p > 0.0f && p < 1.0f)
                    sawProgress = true;
                const auto& entries = console.entries();
                // Starting at `from` keeps the finish line of an earlier export from ending this
                // wait. rfind with position 0 matches only at the start of the text. Success and
                // partial failure both end the wait, and the caller checks which one came.
                for (size_t i = from; i < entries.size(); ++i)
                    if (entries[i].text.rfind("全部文件导出成功", 0) == 0 ||
                        entries[i].text.rfind("部分文件保存失败", 0) == 0)
                        return true;
                return false;
            },
            300000, 5);
    }

    // The same frame steps as in runUntilFinished, without sampling the flags or reading the
    // console.
    void frame()
    {
        system->processIncoming();
        system->update(0.016f);
        system->lock().lock();
        system->flushOutgoing();
        system->lock().unlock();
    }

    // Opens the project as the open command's action does (load, then the project's path for the
    // window title and the file names), then lets the frames settle.
    bool openProject()
    {
        if (!system->loadProject(project.string(), kProjectOpen))
            return false;
        // The exported names start with this path's stem: "two floors.kvtx" gives "two
        // floors-墙_1F.dxf" for the walls of the first floor.
        system->projectPath = project.string();
        for (int i = 0; i < 60; ++i)
            frame();
        return ObjectManager::getSingleton().currentBuilding().floors.size() == 2;
    }

    // An empty console gives an empty string, since back() may not be called on an empty list.
    std::string lastText() const { return console.entries().empty() ? std::string() : console.entries().back().text; }

    testsupport::TempDir start;
    // Initialised from start, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    const fs::path project = start.path() / "two floors.kvtx";
    bool writtenProject = false;
    std::unique_ptr<ThreadPool> pool;
    // The shell holds this console's address, so the console has to outlive it; TearDown destroys
    // the shell while the fixture's members still exist.
    GUI_Console console;
    std::unique_ptr<AppWindow> window;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<GraphicsSystem> system;
    os::ScriptedMessageBoxes boxes;
    bool sawBusy = false;
    bool sawProgress = false;
};

TEST_F(DrawingExportWindowTest, EveryMemberKindWritesItsFilesAndLeavesTheMembersAlone)
{
    ASSERT_TRUE(writtenProject);
    ASSERT_TRUE(openProject());
    BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
    ASSERT_EQ(building.floors.size(), 2u);
    addPanels(building);
    for (int i = 0; i < 30; ++i)
        frame();

    // One row ties three things that must agree: the flag that selects members for the refresh and
    // the state, the number the export takes, and the suffix of the folder and file names.
    struct Kind {
        uint32_t typeFlag;
        uint32_t memberKind;
        std::string suffix;
    };
    const std::vector<Kind> kinds = {{kExportSlabPanels, 0, "-板"},
                                     {kExportBeams, 1, "-梁"},
                                     {kExportColumns, 2, "-柱"},
                                     {kExportWalls, 3, "-墙"},
                                     {kExportStairs, 4, "-楼梯"}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.suffix);
        const fs::path out = start.path() / ("出图" + kind.suffix);
        fs::create_directories(out);
        auto parm = std::make_shared<ExportDxfParm>();
        parm->memberKind = kind.memberKind;
        parm->outputFolder = out.string();
        // The parameters hold plain pointers; the building keeps owning the floors, so it must
        // stay open until the export has finished.
        for (const auto& floor : building.floors)
            parm->floors.push_back(static_cast<FloorLayer*>(floor.get()));
        // The members are refreshed before the state is taken, so that whatever the refresh
        // changes is not counted against the export.
        for (FloorLayer* floor : parm->floors)
            refreshExportMembers(*floor, kind.typeFlag);
        const std::string before = kindState(building, kind.typeFlag);
        // Two empty states would compare equal and prove nothing, so a kind without members is a
        // failure. The message lists the type flags of children and grandchildren in hex, and the
        // loop goes on to the next kind.
        if (before.empty()) {
            std::ostringstream types;
            for (const auto& floor : building.floors)
                for (const auto& child : floor->getChildren()) {
                    types << std::hex << child->getTypeFlag() << ":";
                    for (const auto& grandchild : child->getChildren())
                        types << grandchild->getTypeFlag() << ",";
                    types << " ";
                }
            ADD_FAILURE() << "no member of the kind in the project: " << types.str();
            continue;
        }
        // The answers are filled afresh for each export, so it does not matter how many the one
        // before used up.
        boxes.answers.assign(4, os::MessageBoxAnswer::Yes);
        // Taken before the export starts, so that no line it prints can fall ahead of the search.
        const size_t from = console.entries().size();
        sawBusy = sawProgress = false;

        ASSERT_EQ(exportMemberDrawings(building, parm), 0) << lastText();
        // Busy from the entry on: the window takes no input and the model's update is paused.
        sawBusy = system->busy.load();
        EXPECT_TRUE(ObjectManager::getSingleton().busy);
        ASSERT_TRUE(runUntilFinished(from)) << lastText();
        EXPECT_TRUE(sawBusy);
        EXPECT_FALSE(system->busy.load());
        EXPECT_FALSE(ObjectManager::getSingleton().busy);
        // A quick export can pass between two polls without showing a middle value, so a full bar
        // is accepted too.
        EXPECT_TRUE(sawProgress || console.progress() >= 1.0f);
        EXPECT_EQ(lastText(), "全部文件导出成功 , 文件位于 \"" + out.string() + "\" 中。");
        EXPECT_EQ(kindState(building, kind.typeFlag), before);

        const std::string stem = "two floors" + kind.suffix;
        // Each kind leaves three files: one for each floor and one table for both.
        for (const std::string& name : {stem + "_1F.dxf", stem + "_2F.dxf", stem + "_Bom表.dxf"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(fs::exists(out / name));
            const drawingtest::DrawingFacts facts = drawingtest::readDrawing(out / name);
            EXPECT_TRUE(facts.auditClean()) << facts.raw.substr(0, 2000);
        }
    }
}

TEST_F(DrawingExportWindowTest, ReadOnlyTargetEndsWithThePartialFailureLine)
{
    // The link made below needs this file as its target.
    if (!fs::is_regular_file("/proc/version"))
        GTEST_SKIP() << "no /proc";
    ASSERT_TRUE(writtenProject);
    ASSERT_TRUE(openProject());
    BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
    const fs::path out = start.path() / "只读";
    fs::create_directories(out);
    // The first floor's file leads into a read-only place.
    fs::create_symlink("/proc/version", out / "two floors-墙_1F.dxf");
    auto parm = std::make_shared<ExportDxfParm>();
    // 3 is the number of the wall kind in the first test's table. Walls come with the project
    // file, so no panels need to be added.
    parm->memberKind = 3;
    parm->outputFolder = out.string();
    for (const auto& floor : building.floors)
        parm->floors.push_back(static_cast<FloorLayer*>(floor.get()));
    boxes.answers.assign(4, os::MessageBoxAnswer::Yes);
    const size_t from = console.entries().size();
    // The entry still returns 0, as the export starts normally; the failed file shows only in the
    // console line at the end.
    ASSERT_EQ(exportMemberDrawings(building, parm), 0) << lastText();
    ASSERT_TRUE(runUntilFinished(from)) << lastText();
    EXPECT_EQ(lastText(), "部分文件保存失败！请确保  \"" + out.string() + "\"  可读写！");
    // A partial failure must release the busy state just as a success does.
    EXPECT_FALSE(system->busy.load());
    std::string names;
    for (const auto& entry : fs::directory_iterator(out))
        names += entry.path().filename().string() + " ";
    // The second floor's file must still be written: one file that cannot be saved does not stop
    // the others. The folder's names are collected only for the failure message.
    EXPECT_TRUE(fs::exists(out / "two floors-墙_2F.dxf")) << names;
}

}  // namespace
}  // namespace zel
