// The post-load run and the background regeneration: version repairs by file version, the
// elapsed-time and faulty-panel texts, the regeneration waves (search results in a wave of
// their own, before any object regenerates), and the loading period around it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../model/PostLoadTestFakes.h"
#include "beam/Beam2.h"
#include "building/NumberingState.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/PostLoad.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "wall/Wall_prefab3D.h"

using namespace zel;

namespace {

// An object that notes in which wave it regenerates or updates its render data.
class WaveProbe : public BaseObject {
public:
    // Both pointers are borrowed, so the services and the log must outlive any call to the probe.
    WaveProbe(uint32_t flag, std::string tag, modeltest::RecordingServices* s, std::vector<std::string>* log)
        : flag(flag), tag(std::move(tag)), services(s), log(log)
    {
    }
    // The interface returns a reference, so the flag is kept as a member rather than returned from
    // a temporary.
    const uint32_t& getTypeFlag() const override { return flag; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}
    // The wave is read when the call happens, giving entries such as "4 regen beam". The log has
    // no lock, so the probe suits only services that run tasks one at a time; the worker pool test
    // counts with atomics instead.
    void regenerate() override { log->push_back(std::to_string(services->currentWave) + " regen " + tag); }
    void updateRenderData() override { log->push_back(std::to_string(services->currentWave) + " render " + tag); }

    uint32_t flag;
    std::string tag;
    modeltest::RecordingServices* services;
    std::vector<std::string>* log;
};

// Replaces the real steps with notes of the calls. The repair letters are joined in call order, so
// a whole run can be compared with the string that versionRepairSteps gives for its version.
class RecordingSteps : public PostLoadSteps {
public:
    void versionRepair(char step, BuildingRecord&, int32_t) override { repairs += step; }
    void settleSearchResults(BuildingRecord&) override { calls.push_back("settle"); }
    void recognitionPass(FloorLayer&, int, std::vector<std::function<void()>>& out) override
    {
        // Each task notes the wave in which it is run, not the one in which it was queued. It
        // captures this, so the steps object must live until the tasks are done.
        for (int i = 0; i < resultsPerFloor; ++i)
            out.push_back([this] { log->push_back(std::to_string(services->currentWave) + " result"); });
    }
    void makeIdentificationData(BaseObject& o) override { identified.push_back(&o); }
    void refreshFloorTask(FloorLayer&) override { log->push_back(std::to_string(services->currentWave) + " floor"); }
    void completeMergeCommand() override { calls.push_back("merge"); }
    void restoreView(int32_t) override { calls.push_back("view"); }

    std::string repairs;
    std::vector<std::string> calls;
    std::vector<BaseObject*> identified;
    int resultsPerFloor = 0;
    // Neither pointer is owned. Model sets both, which must happen before a result or floor task
    // runs, since those write through them.
    modeltest::RecordingServices* services = nullptr;
    std::vector<std::string>* log = nullptr;
};

struct Model {
    ObjectManager manager;
    std::shared_ptr<modeltest::RecordingServices> services = std::make_shared<modeltest::RecordingServices>();
    std::shared_ptr<RecordingSteps> steps = std::make_shared<RecordingSteps>();
    std::vector<std::string> log;

    Model()
    {
        // Both overrides are in place before a test can start a run, so loading and regeneration
        // reach the recorders from the first call.
        manager.serviceOverride = services;
        manager.postLoadOverride = steps;
        steps->services = services.get();
        steps->log = &log;
        manager.currentBuilding().addFloor(1);
    }
    FloorLayer& floor() { return static_cast<FloorLayer&>(*manager.currentBuilding().floors.front()); }
    std::shared_ptr<WaveProbe> probe(BaseObject& owner, uint32_t flag, const std::string& tag)
    {
        auto p = makeObject<WaveProbe>(flag, tag, services.get(), &log);
        // Each probe starts with its regeneration requested; a test that wants a quiet one
        // withdraws the request afterwards.
        requestRegeneration(*p, true);
        owner.addChild(p);
        return p;
    }
};

}  // namespace

TEST(PostLoad, VersionRepairsByFileVersion)
{
    struct Case {
        int32_t version;
        std::string steps;
    };
    // The rows stand on both sides of each change. Step j ends after 248, i after 274, c after
    // 316, e after 327, l after 434, m after 458 and k after 505. Step f applies only from 329 to
    // 347, while a, b, d, g and h appear in each row.
    const Case cases[] = {
        {200, "abcdeghijklm"}, {248, "abcdeghijklm"}, {249, "abcdeghiklm"}, {274, "abcdeghiklm"},
        {275, "abcdeghklm"},   {316, "abcdeghklm"},   {317, "abdeghklm"},   {327, "abdeghklm"},
        {328, "abdghklm"},     {329, "abdfghklm"},    {347, "abdfghklm"},   {348, "abdghklm"},
        {434, "abdghklm"},     {435, "abdghkm"},      {458, "abdghkm"},     {459, "abdghk"},
        {505, "abdghk"},       {506, "abdgh"},        {516, "abdgh"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionRepairSteps(c.version), c.steps) << c.version;
}

TEST(PostLoad, ElapsedTimeText)
{
    EXPECT_EQ(elapsedTimeText("搜索成功，耗时：", 75), "搜索成功，耗时：1分15秒......");
    EXPECT_EQ(elapsedTimeText("搜索成功，耗时：", 40), "搜索成功，耗时：40秒......");
    // Exactly 60 seconds still prints as seconds, so minutes begin above 60. An hour prints as 60
    // minutes and 0 seconds, for there is no larger unit.
    EXPECT_EQ(elapsedTimeText("x", 60), "x60秒......");
    EXPECT_EQ(elapsedTimeText("x", 3600), "x60分0秒......");
    // A clock set back never prints a negative time.
    EXPECT_EQ(elapsedTimeText("x", -5), "x0秒......");
}

TEST(PostLoad, FaultyPanelsMessage)
{
    EXPECT_EQ(faultyPanelsMessage({}), "");
    // A floor listed without any panel names must not bring up a message.
    EXPECT_EQ(faultyPanelsMessage({{"2", {}}}), "");
    EXPECT_EQ(faultyPanelsMessage({{"1", {"B1", "B2"}}, {"3-5", {"B9"}}}),
              "以下板的钢筋数据有错误 ： \n\nB1( 1F ) 、 B2( 1F )\n\nB9( 3-5F )\n\n已经忽略钢筋数据，请注意检查并重新配筋");
}

TEST(PostLoad, FaultyBarsAreThoseBeyondAHundredMetres)
{
    auto batch = makeObject<RebarBatch>();
    auto panel = makeObject<subPlate>();
    // Adds a bar of two vertices, of which only the second is set from the arguments.
    auto bar = [&](float x, float y, int32_t kind) {
        auto b = std::make_shared<RebarData>(nullptr, kind);
        SingleLine line;
        line.vertices.push_back({});
        SingleLine::Vertex v;
        v.x = x;
        v.y = y;
        line.vertices.push_back(v);
        b->editShape().lines.push_back(line);
        batch->editRebars().push_back(b);
    };
    // Each coordinate is judged alone by its absolute value: the distance of this point is about
    // 140.7, yet it passes.
    bar(99.0f, -100.0f, RebarKind::Plain);  // at the limit: fine
    bar(0.0f, -100.5f, RebarKind::Plain);
    // NaN is false in any ordering comparison, so a plain "greater than 100" would let it through.
    // It has to count as faulty, which makes the second of the two entries found.
    bar(std::nanf(""), 0.0f, RebarKind::Plain);
    bar(500.0f, 0.0f, RebarKind::Hoop);  // hoops are not judged
    batch->editRebars().push_back(std::make_shared<RebarData>());  // nor bars without a shape
    std::vector<FaultyPanelBar> found;
    collectFaultyBars(*batch, panel, 1, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].position.y, -100.5f);
    EXPECT_EQ(found[0].side, 1);
    // The entry refers to its panel weakly, so it does not keep a deleted panel alive.
    EXPECT_EQ(found[0].panel.lock(), panel);
}

TEST(Regeneration, SearchResultsRefreshInAWaveOfTheirOwnBeforeObjects)
{
    Model m;
    m.steps->resultsPerFloor = 2;
    auto region = m.probe(m.floor(), Plate::kTypeFlag, "region");
    auto beam = m.probe(m.floor(), Beam2::kTypeFlag, "beam");
    auto wall = m.probe(m.floor(), Wall_prefab3D::kTypeFlag, "wall");
    auto quiet = m.probe(m.floor(), Beam2::kTypeFlag, "quiet");
    requestRegeneration(*quiet, false);
    m.manager.regenerateDirtyObjects(true);
    // The beam appears twice, for its render data in wave 1 and its regeneration in wave 4, while
    // the wall regenerates earlier in wave 2. The quiet beam is absent because its request was
    // withdrawn.
    EXPECT_EQ(m.log, (std::vector<std::string>{"1 render beam", "2 regen wall", "3 result", "3 result",
                                               "4 regen region", "4 regen beam", "5 floor"}));
    // The requests were taken: a second pass regenerates nothing but refreshes the floor.
    m.log.clear();
    m.steps->resultsPerFloor = 0;
    // The count starts over for the second pass. The floor is still refreshed in wave 5, so waves
    // with nothing to do are counted too.
    m.services->waves = 0;
    m.manager.regenerateDirtyObjects(true);
    EXPECT_EQ(m.log, (std::vector<std::string>{"5 floor"}));
}

TEST(Regeneration, WithoutResultsTheOtherWavesStillRunInOrder)
{
    Model m;
    auto beam = m.probe(m.floor(), Beam2::kTypeFlag, "beam");
    auto region = makeObject<Plate>();
    m.floor().addChild(region);
    auto fresh = m.probe(*region, subPlate::kTypeFlag, "fresh");
    requestRegeneration(*fresh, false);  // regenerates for its missing identity group alone
    auto known = m.probe(*region, subPlate::kTypeFlag, "known");
    requestRegeneration(*known, false);
    // Neither a request nor a missing identity group applies to this panel, so it must stay out of
    // the log.
    setIdentityGroup(*known, 4);
    m.manager.regenerateDirtyObjects(true);
    // The panel comes before the beam in wave 4 although the beam was added first.
    EXPECT_EQ(m.log, (std::vector<std::string>{"1 render beam", "4 regen fresh", "4 regen beam", "5 floor"}));
    EXPECT_EQ(m.steps->identified, (std::vector<BaseObject*>{fresh.get()}));
}

TEST(Regeneration, OnlyShownFloorsUnlessAllAreAsked)
{
    Model m;
    auto beam = m.probe(m.floor(), Beam2::kTypeFlag, "beam");
    // Clearing this bit takes the floor out of the pass for shown floors. The beam's request must
    // survive that pass, since the next one, over all floors, still has to find it.
    m.floor().displayFlags &= ~0x100u;
    m.manager.regenerateDirtyObjects(false);
    EXPECT_TRUE(m.log.empty());
    m.manager.regenerateDirtyObjects(true);
    EXPECT_FALSE(m.log.empty());
}

// The same on the worker pool: no object starts regenerating before every search result has
// finished its refresh, however long the refreshes take.
TEST(Regeneration, WorkerWavesNeverOverlap)
{
    ThreadPool pool(4);
    ObjectManagerServices real;
    std::atomic<int> resultsDone{0};
    std::atomic<int> early{0};
    std::atomic<int> regenerated{0};
    constexpr int kResults = 12;

    class Counting : public BaseObject {
    public:
        Counting(std::atomic<int>& done, std::atomic<int>& early, std::atomic<int>& count)
            : done(done), early(early), count(count)
        {
        }
        const uint32_t& getTypeFlag() const override { return flag; }
        void updateCollisionData() override {}
        void updateCollisionDataEx() override {}
        void regenerate() override
        {
            // An object that starts while fewer than 12 refreshes are done has overlapped the wave
            // before it.
            if (done.load() != kResults)
                early.fetch_add(1);
            count.fetch_add(1);
        }
        uint32_t flag = Plate::kTypeFlag;
        std::atomic<int>& done;
        std::atomic<int>& early;
        std::atomic<int>& count;
    };
    RegenerationLists lists;
    for (int i = 0; i < kResults; ++i)
        lists.resultRefreshes.push_back([&, i] {
            // Sleeps of 1, 2 and 3 milliseconds make the refreshes end at different times. i is
            // captured by value because each task runs after its loop step is over.
            std::this_thread::sleep_for(std::chrono::milliseconds(1 + i % 3));
            resultsDone.fetch_add(1);
        });
    for (int i = 0; i < 24; ++i)
        lists.objects.push_back(std::make_shared<Counting>(resultsDone, early, regenerated));
    for (int round = 0; round < 3; ++round) {
        // Without the reset the count would reach 24 in the second round, and the objects would
        // all be taken for early ones.
        resultsDone = 0;
        runRegenerationWaves(lists, real);
        EXPECT_EQ(resultsDone.load(), kResults);
    }
    // The same lists serve three rounds, so running the waves must not use them up: 3 times 24
    // makes 72 regenerations.
    EXPECT_EQ(regenerated.load(), 3 * 24);
    EXPECT_EQ(early.load(), 0);
}

TEST(LoadingPeriod, BeginLoadAndPostLoadRunOpenAndCloseIt)
{
    Model m;
    m.manager.beginLoad();
    EXPECT_EQ(m.services->suspension, 1);
    EXPECT_FALSE(m.services->picking);
    EXPECT_TRUE(m.services->graphicsLoading);
    EXPECT_EQ(m.manager.loading, 1);
    EXPECT_EQ(m.services->calls.back(), "clearUndo");
    EXPECT_GT(m.manager.loadStartTime, 0);

    // The run waits for the next graphics update.
    m.manager.schedulePostLoadRun(0, 0, kProjectOpened, 516);
    // A fatal check, because front() on an empty list would be undefined.
    ASSERT_EQ(m.services->deferred.size(), 1u);
    EXPECT_TRUE(m.steps->repairs.empty());
    // Running the deferred call by hand plays the part of the next graphics update. Version 516
    // asks for the repairs "abdgh", and the same call closes the loading period.
    m.services->deferred.front()();
    EXPECT_EQ(m.steps->repairs, "abdgh");
    EXPECT_EQ(m.services->suspension, 0);
    EXPECT_TRUE(m.services->picking);
    EXPECT_FALSE(m.services->graphicsLoading);
    EXPECT_EQ(m.manager.loading, 0);
    // A project opened gets the overlap check (no overlapping panels here).
    EXPECT_EQ(m.services->printed.back(), (std::pair<std::string, int>{" 完成重叠检测，没有重叠的板", 3}));
    EXPECT_TRUE(m.services->boxes.empty());
}

TEST(LoadingPeriod, ModesDecideWhatTheRunDoes)
{
    {
        // A merged project: no version repairs, no overlap check, the merge command completed.
        Model m;
        m.manager.beginLoad();
        // An opened project of version 300 would get the repairs "abcdeghklm", so the empty string
        // shows that the mode overrides the version.
        m.manager.runPostLoad({&m.manager, 0, 0, kProjectMerged, 300});
        EXPECT_TRUE(m.steps->repairs.empty());
        EXPECT_TRUE(m.services->printed.empty());
        EXPECT_EQ(m.steps->calls, (std::vector<std::string>{"merge"}));
    }
    {
        // Reader failures of an opened project are reported, and the run goes on.
        Model m;
        m.manager.runPostLoad({&m.manager, 1, 0, kProjectOpened, 516});
        ASSERT_FALSE(m.services->printed.empty());
        EXPECT_EQ(m.services->printed.front(), (std::pair<std::string, int>{"工程文件解析失败!", 2}));
        EXPECT_EQ(m.steps->repairs, "abdgh");
    }
    {
        // A finished search: phase 1 and the time it took.
        Model m;
        m.manager.beginLoad();
        // Moving the start back by 75 seconds gives the run a known duration without waiting for
        // it.
        m.manager.loadStartTime -= 75;
        m.manager.runPostLoad({&m.manager, 0, 0, kSearchFinished, 516});
        EXPECT_EQ(m.services->phase, 1);
        ASSERT_EQ(m.services->printed.size(), 1u);
        // Only the beginning up to "1分1" is compared, so a slow run that ends at 79 seconds still
        // passes.
        EXPECT_EQ(m.services->printed[0].first.rfind("搜索成功，耗时：1分1", 0), 0u) << m.services->printed[0].first;
        EXPECT_EQ(m.services->printed[0].second, 3);
        EXPECT_EQ(m.steps->calls, (std::vector<std::string>{"settle"}));
    }
}

TEST(LoadingPeriod, FaultyPanelsAreReportedOnce)
{
    Model m;
    auto region = makeObject<Plate>();
    m.floor().addChild(region);
    auto panel = makeObject<subPlate>();
    panel->name = "YB-7";
    region->addChild(panel);
    auto batch = makeObject<RebarBatch>();
    for (int i = 0; i < 2; ++i) {
        auto b = std::make_shared<RebarData>();
        SingleLine line;
        SingleLine::Vertex v;
        v.x = 250.0f;
        line.vertices.push_back(v);
        b->editShape().lines.push_back(line);
        batch->editRebars().push_back(b);
    }
    // Both bars lie at x = 250, beyond the limit, so the panel is recorded for two bars while its
    // name may appear only once in the message.
    m.manager.collectFaultyPanelBars(m.floor(), panel, *batch, 0);
    m.manager.runPostLoad({&m.manager, 0, 0, kProjectOpened, 516});
    ASSERT_EQ(m.services->boxes.size(), 1u);
    EXPECT_EQ(m.services->boxes[0].first, "注意");
    EXPECT_NE(m.services->boxes[0].second.find("YB-7( " + m.floor().floorRangeText() + "F )\n\n"), std::string::npos);
    // The inner search finds the first mention and the outer one starts a character later, so npos
    // means there is no second mention.
    EXPECT_EQ(m.services->boxes[0].second.find("YB-7", m.services->boxes[0].second.find("YB-7") + 1), std::string::npos);
}

// Panels whose bar groups could not be read are listed once per failed group, with their floor,
// and panels outside any floor by name alone; the lists are emptied after the message.
TEST(LoadingPeriod, PanelsWithUnreadableBarGroupsAreReported)
{
    Model m;
    auto region = makeObject<Plate>();
    m.floor().addChild(region);
    auto panel = makeObject<subPlate>();
    panel->name = "YB-8";
    region->addChild(panel);
    auto lone = makeObject<subPlate>();
    lone->name = "YB-9";
    // The panel is entered twice, as for two failed groups, and its name is then expected twice;
    // panels recorded for far bars are named once.
    m.floor().badRebarPanels = {panel, panel};
    // This list does not belong to the Model, so entries left in it would reach later tests. The
    // run has to empty it.
    projectBadRebarPanels() = {lone};
    m.manager.runPostLoad({&m.manager, 0, 0, kProjectOpened, 516});
    ASSERT_EQ(m.services->boxes.size(), 1u);
    EXPECT_EQ(m.services->boxes[0].first, "注意");
    const std::string floorText = "YB-8( " + m.floor().floorRangeText() + "F )";
    EXPECT_EQ(m.services->boxes[0].second, "以下板的钢筋数据有错误 ： \n\n" + floorText + " 、 " + floorText +
                                               "\n\nYB-9\n\n已经忽略钢筋数据，请注意检查并重新配筋");
    EXPECT_TRUE(m.floor().badRebarPanels.empty());
    EXPECT_TRUE(projectBadRebarPanels().empty());
}

TEST(LoadProgress, ForwardsOnlySteps)
{
    std::vector<float> shown;
    setLoadProgressDisplay([&](float f) { shown.push_back(f); });
    // 0.01 and 0.04 are too close to the shown 0.0, but 0.05 passes although it is only 0.01 above
    // the value before it: steps are not measured from the last report. The repeated 1.0 and the
    // fall back to 0.0 are forwarded as well.
    for (float f : {0.0f, 0.01f, 0.04f, 0.05f, 0.07f, 0.5f, 0.52f, 1.0f, 1.0f, 0.0f})
        reportLoadProgress(f);
    EXPECT_EQ(shown, (std::vector<float>{0.0f, 0.05f, 0.5f, 1.0f, 1.0f, 0.0f}));
    // The display holds a reference to the local vector, so it must be removed before the test
    // returns.
    setLoadProgressDisplay(nullptr);
}

TEST(LoadingPeriod, OldPanelDataIsRepairedByVersion)
{
    struct Case {
        int32_t version;
        bool regenerate, flattened, scanned;
    };
    // Version 200 gets all three repairs, 316 loses the scan for far bars, 505 only has its
    // outline flattened and 506 is left as read.
    for (const Case& c : {Case{200, true, true, true}, Case{316, true, true, false}, Case{505, false, true, false},
                          Case{506, false, false, false}}) {
        Model m;
        auto region = makeObject<Plate>();
        m.floor().addChild(region);
        auto panel = makeObject<subPlate>();
        panel->name = "B1";
        region->addChild(panel);
        SingleLine line;
        SingleLine::Vertex v;
        // A height other than zero, so that flattening can be told from an outline that was never
        // touched.
        v.y = 0.25f;
        line.vertices.push_back(v);
        panel->baseOutline.lines.push_back(line);
        // Second batch (side 1) holds a bar far away.
        for (int i = 0; i < 2; ++i) {
            auto batch = makeObject<RebarBatch>();
            panel->addChild(batch);
            if (i == 1) {
                auto bar = std::make_shared<RebarData>();
                SingleLine barLine;
                SingleLine::Vertex far;
                // The bar is far away along z alone, so the scan has to judge that coordinate too,
                // and by its absolute value.
                far.z = -300.0f;
                barLine.vertices.push_back(far);
                bar->editShape().lines.push_back(barLine);
                batch->editRebars().push_back(bar);
            }
        }
        m.manager.runPostLoad({&m.manager, 0, 0, kProjectOpened, c.version});
        EXPECT_EQ(panel->regenerateRequested != 0, c.regenerate) << c.version;
        EXPECT_EQ(panel->baseOutline.lines[0].vertices[0].y == 0.0f, c.flattened) << c.version;
        // The entries are still there after the run has reported them, unlike the lists of panels
        // with unreadable bar groups, which the run empties.
        const auto& faulty = m.manager.faultyPanels[&m.floor()];
        ASSERT_EQ(faulty.size(), c.scanned ? 1u : 0u) << c.version;
        if (c.scanned) {
            EXPECT_EQ(faulty[0].side, 1);
            EXPECT_EQ(m.services->boxes.size(), 1u);
        }
    }
}

TEST(LoadingPeriod, AGeneratedModelIsRenumberedFromOne)
{
    Model m;
    // Both settings start from values other than those expected below, so the run itself must have
    // set them.
    m.manager.numberingOptions = 0x1060000;
    m.manager.numberingFlags = 0;
    auto numbered = makeObject<Column2>();
    numbered->number = 40;
    m.floor().addChild(numbered);
    setIdentityGroup(*numbered, 1);
    m.manager.beginLoad();
    m.manager.runPostLoad({&m.manager, 0, 0, kModelGenerated, 516});
    EXPECT_EQ(m.services->phase, 2);
    EXPECT_EQ(m.manager.numberingOptions, 0x50300u);
    EXPECT_EQ(m.manager.numberingFlags, 0x100000u);
    // The only numbered object drops from 40 to 1: numbering starts afresh instead of going on
    // from the highest number in use.
    EXPECT_EQ(numbered->number, 1);
    ASSERT_FALSE(m.services->printed.empty());
    // Only the opening words are compared, since the time that follows depends on the run.
    EXPECT_EQ(m.services->printed.front().first.rfind("模型生成成功，耗时： ", 0), 0u);
    EXPECT_EQ(m.services->suspension, 0);
}
