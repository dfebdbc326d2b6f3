// A project read through the graphics system opens a loading period and hands the rest to the
// post-load run at the next update: opened projects and merged ones with their own mode, failed
// and refused reads closing the period again (or never opening it) and scheduling nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../model/PostLoadTestFakes.h"
#include "HeadlessProjectFixture.h"
#include "ProjectArchiveBytes.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "app/HeadlessProjectFrontEnd.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/Loader.h"
#include "foundation/ProjectEnvelope.h"
#include "foundation/ProjectFile.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "ui/GUI_Console.h"

using namespace zel;
namespace fs = std::filesystem;
using apptest::archiveWithVersion;
using testsupport::readFileBytes;
using testsupport::writeFileBytes;

namespace {

// Notes what the run did that tells its mode and version apart, and how often the background
// regeneration reached the floors.
class RecordingSteps : public PostLoadSteps {
public:
    void versionRepair(char step, BuildingRecord&, int32_t) override { repairs += step; }
    void completeMergeCommand() override { calls.push_back("merge"); }
    void oldVersionUpdates(BuildingRecord&, int32_t version) override { openedVersions.push_back(version); }
    void refreshFloorTask(FloorLayer&) override { ++floorRegenerations; }

    std::string repairs;
    std::vector<std::string> calls;
    std::vector<int32_t> openedVersions;
    int floorRegenerations = 0;
};

std::string envelopeOf(const std::string& archive) { return makeProjectEnvelope(archive.data(), archive.size()).str(); }

std::string archiveOf(const std::string& fileBytes)
{
    const auto data = projectDataOf(fileBytes);
    return data ? openProjectEnvelope(data->data(), data->size()).str() : std::string();
}

bool has(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class LoadBracket : public testsupport::HeadlessProjectTest {
protected:
    void TearDown() override
    {
        if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
            objects->serviceOverride.reset();
            objects->postLoadOverride.reset();
            objects->numberingPlanRect = nullptr;
        }
        HeadlessProjectTest::TearDown();
    }

    ObjectManager& objects() { return ObjectManager::getSingleton(); }

    // The recording services and steps take over from here on.
    void record()
    {
        objects().serviceOverride = services;
        objects().postLoadOverride = steps;
        // Every component stands at the origin, so the numbering needs no geometry.
        objects().numberingPlanRect = [](const BaseObject&, NumberingRect& r) {
            r = {0, 0, 0.3, 0.3};
            return true;
        };
    }

    // A saved project of one floor holding one column without a number.
    std::string savedProject(const std::string& name)
    {
        objects().currentBuilding().addFloor(1);
        auto& floor = static_cast<FloorLayer&>(*objects().currentBuilding().floors.front());
        floor.addChild(makeObject<Column2>());
        const std::string file = (workDir / name).string();
        fs::create_directories(workDir);
        EXPECT_TRUE(system->writeProject(file, true, 0));
        system->startNewProject();
        return file;
    }

    void open(const std::string& file)
    {
        system->pendingPath = file;
        system->pendingAction = GraphicsSystem::kActionOpen;
        system->pendingFlag = true;
        system->processPendingProjectAction();
    }

    std::vector<std::shared_ptr<BaseObject>> columns()
    {
        std::vector<std::shared_ptr<BaseObject>> out;
        for (const auto& b : objects().buildings)
            for (const auto& floor : b->floors)
                for (const auto& c : floor->getChildren())
                    if (c && c->getTypeFlag() == Column2::kTypeFlag)
                        out.push_back(c);
        return out;
    }

    void expectClosed()
    {
        EXPECT_EQ(services->suspension, 0);
        EXPECT_TRUE(services->picking);
        EXPECT_FALSE(services->graphicsLoading);
        EXPECT_EQ(objects().loading, 0);
    }

    std::shared_ptr<modeltest::RecordingServices> services = std::make_shared<modeltest::RecordingServices>();
    std::shared_ptr<RecordingSteps> steps = std::make_shared<RecordingSteps>();
};

TEST_F(LoadBracket, AnOpenedProjectIsLeftAloneUntilItsPostLoadRun)
{
    const std::string file = savedProject("one.kvtx");
    record();
    open(file);
    ASSERT_EQ(system->projectPath, file);
    ASSERT_EQ(columns().size(), 1u);

    // The load opened the period.
    EXPECT_TRUE(has(services->calls, "clearUndo"));
    EXPECT_EQ(services->suspension, 1);
    EXPECT_FALSE(services->picking);
    EXPECT_TRUE(services->graphicsLoading);
    EXPECT_EQ(objects().loading, 1);
    ASSERT_EQ(services->deferred.size(), 1u);
    EXPECT_TRUE(steps->repairs.empty());

    // Frames before the run neither number nor regenerate the model just read.
    for (int i = 0; i < 3; ++i)
        system->update(0.6f);
    EXPECT_EQ(columns()[0]->number, -1);
    EXPECT_EQ(steps->floorRegenerations, 0);

    // The run of an opened project: its version's repairs, no merge command.
    auto run = std::move(services->deferred.front());
    services->deferred.clear();
    run();
    EXPECT_EQ(steps->repairs, "abdgh");
    EXPECT_EQ(steps->openedVersions, (std::vector<int32_t>{516}));
    EXPECT_TRUE(steps->calls.empty());
    EXPECT_GT(steps->floorRegenerations, 0);
    expectClosed();

    // From now on the frames number new components again.
    system->update(0.6f);
    EXPECT_EQ(columns()[0]->number, 1);
}

TEST_F(LoadBracket, AMergedProjectRunsInTheMergeMode)
{
    const std::string file = savedProject("merge.kvtx");
    record();
    ASSERT_TRUE(system->loadProject(file, kProjectMerge));
    EXPECT_TRUE(has(services->calls, "clearUndo"));
    EXPECT_EQ(services->suspension, 1);
    EXPECT_EQ(objects().loading, 1);
    ASSERT_EQ(services->deferred.size(), 1u);

    services->deferred.front()();
    // No version repairs, no overlap report, the merge command given its empty line.
    EXPECT_TRUE(steps->repairs.empty());
    EXPECT_TRUE(steps->openedVersions.empty());
    EXPECT_EQ(steps->calls, (std::vector<std::string>{"merge"}));
    EXPECT_TRUE(services->printed.empty());
    expectClosed();
}

TEST_F(LoadBracket, AFailedReadClosesThePeriodAndSchedulesNothing)
{
    const std::string archive = archiveOf(readFileBytes(savedProject("whole.kvtx")));
    const size_t objectsAt = archive.find("[ObjectManager::start]");
    ASSERT_NE(objectsAt, std::string::npos);
    writeFileBytes(workDir / "half.kvtx", envelopeOf(archive.substr(0, objectsAt + 5)));
    record();

    // Open: the failure empties the model again; nothing waits for a run.
    open((workDir / "half.kvtx").string());
    ASSERT_EQ(frontEnd->messageBoxes.size(), 1u);
    EXPECT_TRUE(has(services->calls, "clearUndo"));
    EXPECT_TRUE(services->deferred.empty());
    expectClosed();

    // Merge: the open project comes back, the period is closed all the same.
    services->calls.clear();
    EXPECT_FALSE(system->loadProject((workDir / "half.kvtx").string(), kProjectMerge));
    EXPECT_TRUE(has(services->calls, "clearUndo"));
    EXPECT_TRUE(services->deferred.empty());
    expectClosed();

    // The period stays closed: a later good open opens and closes it once.
    open((workDir / "whole.kvtx").string());
    ASSERT_EQ(services->deferred.size(), 1u);
    EXPECT_EQ(services->suspension, 1);
    services->deferred.front()();
    expectClosed();
}

TEST_F(LoadBracket, FilesRefusedForTheirVersionNeverOpenAPeriod)
{
    struct Case {
        int32_t version;
        ProjectLoadMode mode;
    };
    for (const Case& c : {Case{517, kProjectOpen}, Case{517, kProjectMerge}, Case{347, kProjectMerge}}) {
        writeFileBytes(workDir / "refused.kvtx", envelopeOf(archiveWithVersion(c.version)));
        record();
        services->calls.clear();
        EXPECT_FALSE(system->loadProject((workDir / "refused.kvtx").string(), c.mode)) << c.version;
        // The undo history of the open project is kept.
        EXPECT_FALSE(has(services->calls, "clearUndo")) << c.version;
        EXPECT_TRUE(services->deferred.empty()) << c.version;
        expectClosed();
    }
    // An archive without even a version is refused the same way.
    writeFileBytes(workDir / "empty.kvtx", envelopeOf(std::string(1, '\0')));
    EXPECT_FALSE(system->loadProject((workDir / "empty.kvtx").string(), kProjectOpen));
    EXPECT_FALSE(has(services->calls, "clearUndo"));
    EXPECT_TRUE(services->deferred.empty());
}

TEST_F(LoadBracket, WithTheProgramsOwnServicesTheNextUpdateRunsIt)
{
    const std::string file = savedProject("own.kvtx");
    open(file);
    ASSERT_EQ(system->projectPath, file);
    // The graphics system stays out of the model until the run.
    EXPECT_TRUE(system->busy);
    EXPECT_EQ(objects().loading, 1);
    EXPECT_EQ(system->deferredCount(GraphicsSystem::kDeferredA), 1u);

    system->update(0.016f);
    EXPECT_FALSE(system->busy);
    EXPECT_EQ(objects().loading, 0);
    EXPECT_EQ(system->deferredCount(GraphicsSystem::kDeferredA), 0u);
    // The overlap check ran over the floors it found (none overlapping).
    bool reported = false;
    for (const ConsoleEntry& e : console.entries())
        reported = reported || e.text == " 完成重叠检测，没有重叠的板";
    EXPECT_TRUE(reported);
}

}  // namespace
