// The clash check in the running program under a virtual X server: the graphics system's shell
// makes the compute-job manager and the clash processor, gives them the engine's render system,
// the compute programs of resource/Hlms and its worker threads; the object manager's
// whole-building check runs through the GPU path (the "CheckTool" setting 2) with the same
// entries as the CPU path, finds a known clash, and holds the busy state only while it runs.
// Label app_gui.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "../../rebar/ClashSignature.h"
#include "TestSupport.h"
#include "app/AppShell.h"
#include "app/AppWindow.h"
#include "app/ClashWiring.h"
#include "app/GraphicsSystem.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/CollisionManager3.h"
#include "model/ObjectManager.h"
#include "rebar/ComputeJobManager.h"
#include "recognition/SearchResult.h"
#include "render/DynamicRenderable.h"
#include "ui/GUI_Console.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using namespace clashtest;
using V = VORN::Vector3;

// Fixture that builds a real window, shell and graphics system for each test, over a temporary
// startup folder whose resource tree is made of links into the source tree. SetUp creates the
// objects in dependency order and TearDown releases them in reverse; placeBuilding then fills the
// object manager with members to check, so it needs a SetUp that succeeded.
class ClashWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This comes before anything is created, so a skipped test leaves system null and TearDown
        // returns at once.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        const fs::path resource = fs::path(KVTA_SOURCE_DIR) / "resource";
        if (withCompute) {
            fs::create_directory_symlink(resource, start.path() / "resource");
        } else {
            // Everything but the compute programs.
            fs::create_directories(start.path() / "resource" / "Hlms");
            // Hlms is a real directory here, not a link, so that its content can be chosen. The
            // other entries are linked one by one and only DR and LE are put back inside it.
            for (const auto& entry : fs::directory_iterator(resource))
                if (entry.path().filename() != "Hlms")
                    fs::create_symlink(entry.path(), start.path() / "resource" / entry.path().filename());
            for (const char* name : {"DR", "LE"})
                fs::create_directory_symlink(resource / "Hlms" / name, start.path() / "resource" / "Hlms" / name);
        }
        // The startup folder has to point at the linked tree before initialise runs, because that
        // tree decides whether compute programs are found.
        setStartupFolderForTesting(start.str());
        setCurrentUserName("tester");
        userSettings.clear();
        setRebarAvoidDistance(0.010f);
        window = std::make_unique<AppWindow>();
        shell = std::make_unique<AppShell>(*window, &console);
        system = std::make_unique<GraphicsSystem>();
        system->setShell(shell.get());
        ASSERT_TRUE(system->initialise()) << shell->failure();
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when there is no system to shut down.
        if (!system)
            return;
        // The members' renderables live in the engine's scene: the model lets them go first.
        b = Building{};
        extraBeams.clear();
        crossing[0].reset();
        crossing[1].reset();
        groups.clear();
        // The system shuts down while its shell is still attached. Only then is the shell detached
        // and destroyed, and the window goes last because the shell was constructed on a reference
        // to it.
        system->deinitialise();
        system->setShell(nullptr);
        system.reset();
        shell.reset();
        window.reset();
        userSettings.clear();
    }

    // One floor of the generated building in the object manager, its members linked as
    // recognition links them, with two beams whose bars cross 15 mm apart at (20, 10, 0).
    void placeBuilding()
    {
        // The fixed seed gives each run the same building, so CPU and GPU results are compared on
        // repeatable input.
        BuildingSpec spec;
        spec.floors = 1;
        spec.seed = 23;
        b = makeBuilding(spec);
        ObjectManager& objects = ObjectManager::getSingleton();
        auto floor = objects.currentBuilding().addFloor(1);
        auto regionGroup = result(4);
        b.regions[0]->linkReference(regionGroup);
        floor->addChild(b.regions[0]);
        for (const auto& column : b.columns) {
            column->linkReference(result(1));
            floor->addChild(column);
        }
        for (const auto& beam : b.beams) {
            auto g = result(3);
            beam->linkReference(g);
            link(g, regionGroup);
            floor->addChild(beam);
        }
        // Only pairs listed as beam then column are linked; other neighbours are passed over. The
        // loop must follow the two above, since groupOf finds a group only after linkReference has
        // been called on the member.
        for (const auto& [a, c] : b.neighbours)
            if (a->getTypeFlag() == RebarConflictProcessor::kBeamFlag &&
                c->getTypeFlag() == RebarConflictProcessor::kColumnFlag)
                link(groupOf(*a), groupOf(*c));

        // The known clash: beams framing into one column, bars of radius 10 mm 15 mm apart.
        auto joint = result(1);
        // Bar 0 runs along x at y = 10 and bar 1 along z at y = 10.015. The axes are 0.015 apart
        // and the radii add up to 0.020, so the bars overlap by 5 mm. Both beams get the same
        // bounding box, and their groups meet in the joint, which has no column object of its own.
        for (int i = 0; i < 2; ++i) {
            auto beam = makeObject<Member>(RebarConflictProcessor::kBeamFlag);
            auto group = makeObject<RebarBatch>();
            beam->addChild(group);
            crossing[i] = RebarBatch::createRebarData(group.get(), RebarKind::Bend);
            crossing[i]->assignRadius(0.01f);
            setLines(*crossing[i], {i == 0 ? polyline({V(19, 10, 0), V(21, 10, 0)})
                                           : polyline({V(20, 10.015f, -1), V(20, 10.015f, 1)})});
            group->addExistingRebar(crossing[i]);
            beam->localBounds = VORN::Aabb(V(20, 10, 0), V(1.1f, 0.1f, 1.1f));
            auto g = result(3);
            beam->linkReference(g);
            link(g, joint);
            floor->addChild(beam);
            extraBeams.push_back(beam);
        }
        // Bounds are rebuilt from the bars themselves: starting from the null box, each vertex of
        // each line is merged in, and a member without bars keeps the null box. The two extra
        // beams are not in these lists, so they keep the boxes set by hand above.
        for (const auto* list : {&b.panels, &b.beams, &b.columns})
            for (const auto& m : *list) {
                VORN::Aabb box = VORN::Aabb::BOX_NULL;
                for (RebarBatch* g : RebarConflictProcessor::collectClashGroups(*m))
                    for (const auto& bar : g->copyRebarList(true))
                        for (const SingleLine& line : bar->shape.lines)
                            for (const auto& v : line.vertices)
                                box.merge(v.position());
                m->localBounds = box;
            }
    }
    // Each new group is also stored in the fixture, which keeps it alive for the whole test and
    // lets groupOf find it later.
    std::shared_ptr<SearchResult> result(int32_t kind)
    {
        groups.push_back(std::make_shared<SearchResult>(kind));
        return groups.back();
    }
    // Turns the member's plain pointer into the owning shared pointer by searching the stored
    // groups. The result is null for a member whose group did not come from result(), and link
    // must not be given null.
    std::shared_ptr<SearchResult> groupOf(const BaseObject& m) const
    {
        for (const auto& g : groups)
            if (g.get() == m.getSearchResult())
                return g;
        return nullptr;
    }
    // Links are made in both directions, so either group can be reached from the other.
    static void link(const std::shared_ptr<SearchResult>& x, const std::shared_ptr<SearchResult>& y)
    {
        x->addLink(y);
        y->addLink(x);
    }

    // Read once by SetUp, so a derived fixture has to change it before calling the base version.
    bool withCompute = true;
    testsupport::TempDir start;
    GUI_Console console;
    std::unique_ptr<AppWindow> window;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<GraphicsSystem> system;
    Building b;
    std::vector<std::shared_ptr<SearchResult>> groups;
    std::vector<std::shared_ptr<BaseObject>> extraBeams;
    std::shared_ptr<RebarData> crossing[2];
};

TEST_F(ClashWiringTest, ShellCheckRunsOnTheGpuWithTheCpuEntriesAndFindsTheKnownClash)
{
    ClashWiring* wiring = shell->clash();
    ASSERT_NE(wiring, nullptr);
    RebarConflictProcessor* processor = wiring->processor();
    ComputeJobManager* jobs = wiring->jobs();
    ASSERT_NE(processor, nullptr);
    ASSERT_NE(jobs, nullptr);
    EXPECT_EQ(RebarConflictProcessor::instance(), processor);
    EXPECT_EQ(ComputeJobManager::instance(), jobs);
    ASSERT_TRUE(jobs->computeSupported) << "the program's context offers no compute shaders";
    EXPECT_NE(jobs->computeSystem, nullptr);
    EXPECT_GT(jobs->batchSize(), 0u);
    EXPECT_TRUE(static_cast<bool>(processor->taskRunner));
    for (int i = 0; i < 6; ++i)
        processor->setTypePair(true, i);
    placeBuilding();

    // Clash marks shown before the check are rebuilt by it.
    ObjectManager& objects = ObjectManager::getSingleton();
    // Creates the mark renderable while there are no entries yet. It starts without geometry, so
    // the geometry expected after the checks must come from them.
    objects.refreshClashMarks();
    ASSERT_NE(objects.clashMarkRenderable, nullptr);
    EXPECT_FALSE(objects.clashMarkRenderable->hasGeometry());

    // The busy state holds while the check runs and is gone afterwards.
    std::vector<std::pair<bool, bool>> during;
    auto marks = processor->refreshMarkers;
    // The original callback is wrapped, not replaced, so marks are still rebuilt while the busy
    // and picking states are sampled in the middle of a check.
    processor->refreshMarkers = [&] {
        CollisionManager3* picking = CollisionManager3::getSingletonPtr();
        during.emplace_back(system->busy.load(), picking && picking->enabled.load() != 0);
        if (marks)
            marks();
    };
    // Runs one whole-building check with the given tool setting, reports which path was taken and
    // returns the signature of the resulting entries. The signature covers b, which does not hold
    // the extra beams, so the crossing bars are examined separately.
    auto check = [&](const char* tool, bool* gpu) {
        setCurrentUserSettingValue("CheckTool", tool);
        ObjectManager::getSingleton().checkBuildingClashes(false, true, true, nullptr);
        *gpu = processor->usedGpu;
        return signature(b);
    };
    // Both flags start at the opposite of the expected value, so a flag that is never written
    // fails the test.
    bool cpuUsedGpu = true, gpuUsedGpu = false;
    const auto cpu = check("1", &cpuUsedGpu);
    // The count is saved now because the second check works on the same bars. One entry here and
    // one after the GPU run shows that a check replaces old entries; adding to them would give
    // two.
    const auto cpuCrossing = crossing[0]->clashEntries.size();
    const auto gpu = check("2", &gpuUsedGpu);
    EXPECT_FALSE(cpuUsedGpu);
    EXPECT_TRUE(gpuUsedGpu);
    // The lower bound keeps the comparison below from passing on two empty signatures.
    EXPECT_GT(entryCount(cpu), 50u);
    EXPECT_EQ(gpu, cpu);
    EXPECT_EQ(cpuCrossing, 1u);
    EXPECT_TRUE(objects.clashMarkRenderable->hasGeometry());
    for (const auto& bar : crossing) {
        // This must be a fatal assertion, because front() on an empty container is undefined.
        ASSERT_EQ(bar->clashEntries.size(), 1u);
        const ClashEntry& e = bar->clashEntries.front();
        EXPECT_EQ(e.other.lock(), bar == crossing[0] ? crossing[1] : crossing[0]);
        // The nearest points of the two axes are (20, 10, 0) and (20, 10.015, 0), so a point
        // anywhere between them is within the 0.02 tolerance.
        EXPECT_NEAR(e.point.x, 20.0f, 0.02f);
        EXPECT_NEAR(e.point.y, 10.0f, 0.02f);
        EXPECT_NEAR(e.point.z, 0.0f, 0.02f);
    }
    EXPECT_EQ(processor->pendingGpuBatches, 0);
    EXPECT_FALSE(jobs->hasPendingJobs());
    EXPECT_FALSE(jobs->hasRunningJobs());
    // One sample per check: the CPU run and the GPU run each call the marker callback once.
    ASSERT_EQ(during.size(), 2u);
    for (const auto& [busy, picking] : during) {
        EXPECT_TRUE(busy);
        EXPECT_FALSE(picking);
    }
    EXPECT_FALSE(system->busy.load());
    EXPECT_EQ(window->eventSuspension, 0);
    // A missing picking manager would also have been sampled as "not picking", so its existence is
    // confirmed here.
    ASSERT_NE(CollisionManager3::getSingletonPtr(), nullptr);
    EXPECT_NE(CollisionManager3::getSingletonPtr()->enabled.load(), 0);

    // Frames after the check poll the jobs without anything left to do.
    system->update(0.016f);
    system->update(0.016f);
    // The wrapper captures locals of this test by reference, while the processor lives on until
    // TearDown, so the original callback is put back.
    processor->refreshMarkers = marks;
}

TEST_F(ClashWiringTest, RestartEmptiesTheJobsBeforeTheEngineGoesAndFillsThemAgain)
{
    ComputeJobManager* jobs = shell->clash()->jobs();
    ASSERT_TRUE(jobs->computeSupported);
    // This slice is deliberately not released, so the manager still holds an input block when the
    // restart begins.
    ASSERT_NE(jobs->allocateBuffer(1024, 1), nullptr);
    EXPECT_EQ(jobs->inputBlocks.size(), 1u);
    // The restart builds a new engine; the buffers of the old one went with it.
    system->startNewProject();
    // A null scene manager means the restart failed, and the checks below would then say nothing
    // about the jobs.
    ASSERT_NE(shell->sceneManager(), nullptr) << shell->failure();
    EXPECT_TRUE(jobs->inputBlocks.empty());
    EXPECT_TRUE(jobs->computeSupported);
    EXPECT_NE(jobs->computeSystem, nullptr);
    EXPECT_TRUE(static_cast<bool>(shell->clash()->processor()->taskRunner));
    ComputeBufferSlice* slice = jobs->allocateBuffer(1024, 1);
    ASSERT_NE(slice, nullptr);
    // Offset 0 shows that the slice opens a fresh block and does not follow the 1024 allocated
    // before the restart.
    EXPECT_EQ(slice->offset, 0u);
    jobs->releaseBuffer(slice, 1);
    system->update(0.016f);
}

// Same fixture with a resource tree that lacks the compute programs.
class ClashWiringWithoutComputeProgramsTest : public ClashWiringTest {
protected:
    void SetUp() override
    {
        withCompute = false;
        // A skip or fatal failure in the base version returns only from that function, so code
        // added after this call would still run.
        ClashWiringTest::SetUp();
    }
};

TEST_F(ClashWiringWithoutComputeProgramsTest, AnInstallationWithoutThemChecksOnTheCpu)
{
    ComputeJobManager* jobs = shell->clash()->jobs();
    EXPECT_FALSE(jobs->computeSupported);
    RebarConflictProcessor* processor = shell->clash()->processor();
    // Type pair 1 alone is enough for the crossing, which lies between two beams.
    processor->setTypePair(true, 1);
    placeBuilding();
    // The GPU path is requested on purpose: the check has to fall back to the CPU by itself and
    // still find the crossing.
    setCurrentUserSettingValue("CheckTool", "2");
    ObjectManager::getSingleton().checkBuildingClashes(false, true, true, nullptr);
    EXPECT_FALSE(processor->usedGpu);
    ASSERT_EQ(crossing[0]->clashEntries.size(), 1u);
    EXPECT_EQ(crossing[0]->clashEntries.front().other.lock(), crossing[1]);
    EXPECT_FALSE(system->busy.load());
}

}  // namespace
}  // namespace zel
