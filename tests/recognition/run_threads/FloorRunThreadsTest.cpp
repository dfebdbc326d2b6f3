// Eight floors searched on the pool at once while this (the application) thread runs its frames
// over them, and a floor's drawing searched while this thread sets its display state (the copy a
// search's import hands over is shown in the frame that follows); run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "../run/RunFixtures.h"
#include "../run/RunOnPool.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"

using namespace runtest;
using zel::BPCSearch;

namespace {

// The notation search of each floor, found by its search object (filled before the run).
std::map<const BPCSearch*, zel::BeamNotationSearch*>& notationOf()
{
    static std::map<const BPCSearch*, zel::BeamNotationSearch*> map;
    return map;
}

zel::NotationTextSource threadText(const std::u16string& text, double x, double z, double width)
{
    zel::NotationTextSource s;
    s.text = text;
    s.x = x;
    s.z = z;
    s.width = width;
    s.height = 0.4;
    return s;
}

size_t countResults(const BPCSearch& search)
{
    size_t n = 0;
    for (int number = 1; number <= 11; ++number)
        n += search.list(number).size();
    return n;
}

std::set<int32_t> categoryKeys(const zel::StrReferenceGraph& drawing)
{
    std::set<int32_t> keys;
    for (const auto& [category, entities] : drawing.objectLists)
        keys.insert(category);
    return keys;
}

}  // namespace

TEST(FloorRunThreads, EightFloorsWhileFramesRun)
{
    constexpr int kFloors = 8;
    std::vector<std::unique_ptr<PlanDrawing>> drawings;
    std::vector<std::unique_ptr<BPCSearch>> searches;
    for (int f = 0; f < kFloors; ++f) {
        drawings.push_back(std::make_unique<PlanDrawing>());
        drawGridFloor(*drawings.back(), 2 + f % 3, 2, 6.0, 5.0);
        drawings.back()->rect(kHoles, 2, 2, 2.6, 2.5);
        drawings.back()->rect(kCableBoxes, 3, 3, 3.2, 3.1);
        searches.push_back(std::make_unique<BPCSearch>(nullptr, &drawings.back()->drawing));
    }
    // Every floor reads a notation block tied to its first beam and a column name.
    std::vector<std::unique_ptr<zel::BeamNotationSearch>> notations;
    for (auto& search : searches) {
        auto n = std::make_unique<zel::BeamNotationSearch>();
        n->snapshot[0].texts = {threadText(u"KL1(2) 300x600", 1, -1.9, 2.0),
                                threadText(u"\u00828@100/200(2)", 1, -1.4, 2.0),
                                threadText(u"2\u008225;4\u008225", 1, -0.9, 1.8)};
        n->snapshot[0].leaderSegments = {{0.9, -2.0, 0.9, 0.0}};
        n->snapshot[2].texts = {threadText(u"KZ1", 1, -1, 0.6)};
        n->snapshot[2].leaderSegments = {{1.7, -0.65, 0.1, -0.65}, {0.1, -0.65, 0.1, 0.1}};
        notationOf()[search.get()] = n.get();
        notations.push_back(std::move(n));
    }
    BPCSearch::notationSearch = [](BPCSearch& s) {
        const auto it = notationOf().find(&s);
        if (it == notationOf().end())
            return;
        it->second->searchBeams(s, {}, {});
        it->second->searchColumnNames(s);
    };

    // The inline results to compare with.
    std::vector<size_t> expected;
    for (int f = 0; f < kFloors; ++f) {
        BPCSearch reference(nullptr, &drawings[size_t(f)]->drawing);
        reference.run(nullptr);
        expected.push_back(countResults(reference));
    }

    // The thread keeps the first message system registered for it: the run tests' one system.
    zel::MessageQueueSystem& app = runTestSystem();
    auto pool = std::make_unique<zel::ThreadPool>(8);
    std::atomic<bool> finished{false};
    int result = -2;
    zel::ThreadTaskBase* group = pool->createGroupTaskNoPercent([&](zel::ThreadTaskBase*, int, int r) {
        result = r;
        finished = true;
    });
    for (auto& search : searches) {
        search->running.store(true);  // as the stage start marks the floors before queuing
        group->addChildTask([s = search.get()](zel::ThreadTaskBase* task) { return s->run(task) ? 0 : 1; });
    }
    group->submitChildren(true);
    // The frames: refresh what is not being searched, read the flags of what is.
    size_t frames = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!finished && std::chrono::steady_clock::now() < deadline) {
        for (auto& search : searches)
            if (!search->isRunning()) {
                search->refreshBeamLabels();
                search->refreshColumnLabels();
                search->refreshDirtyResults();
            }
        app.processIncoming();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(finished);
    pool.reset();
    EXPECT_EQ(result, 0);
    EXPECT_GT(frames, 0u);
    for (int f = 0; f < kFloors; ++f) {
        EXPECT_FALSE(searches[size_t(f)]->isRunning());
        EXPECT_EQ(countResults(*searches[size_t(f)]), expected[size_t(f)]) << f;
        EXPECT_EQ(searches[size_t(f)]->list(8).size(), 1u) << f;
        size_t named = 0;
        for (const auto& beam : searches[size_t(f)]->list(4))
            named += beam->getBeamSettingName() == "F_KL1";
        EXPECT_GE(named, 1u) << f;
        size_t columns = 0;
        for (const auto& column : searches[size_t(f)]->list(1))
            columns += column->getColumnSettingName() == "KZ1";
        EXPECT_EQ(columns, 1u) << f;
        searches[size_t(f)]->refreshBeamLabels();
        searches[size_t(f)]->refreshColumnLabels();
        searches[size_t(f)]->refreshDirtyResults();
    }
    BPCSearch::notationSearch = nullptr;
    notationOf().clear();
}

TEST(FloorRunThreads, TheSearchOnlyReadsTheCategoryMapOfADrawingShownMeanwhile)
{
    PlanDrawing plan;
    drawGridFloor(plan, 3, 2, 6.0, 5.0);
    plan.rect(kHoles, 2, 2, 2.6, 2.5);
    BPCSearch reference(nullptr, &plan.drawing);
    // As the floor's import does before it hands the drawing to the frame.
    BPCSearch::addLineSetCategories(plan.drawing);
    const std::set<int32_t> keys = categoryKeys(plan.drawing);
    for (int32_t category : BPCSearch::kLineSetCategories)
        EXPECT_TRUE(keys.count(category)) << category;
    reference.run(nullptr);
    const size_t expected = countResults(reference);
    EXPECT_GT(expected, 0u);
    // The search then adds no entry to the map the frame reads.
    EXPECT_EQ(categoryKeys(plan.drawing), keys);

    BPCSearch search(nullptr, &plan.drawing);
    auto pool = std::make_unique<zel::ThreadPool>(4);
    std::atomic<bool> finished{false};
    zel::ThreadTaskBase* group =
        pool->createGroupTaskNoPercent([&](zel::ThreadTaskBase*, int, int) { finished = true; });
    search.running.store(true);
    group->addChildTask([&search](zel::ThreadTaskBase* task) { return search.run(task) ? 0 : 1; });
    group->submitChildren(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    size_t frames = 0;
    // The thread keeps the first message system registered for it: the run tests' one system.
    zel::MessageQueueSystem& app = runTestSystem();
    while (!finished && std::chrono::steady_clock::now() < deadline) {
        plan.drawing.refreshDisplay();
        app.processIncoming();
        ++frames;
    }
    ASSERT_TRUE(finished);
    pool.reset();
    EXPECT_GT(frames, 0u);
    EXPECT_EQ(countResults(search), expected);
    EXPECT_EQ(categoryKeys(plan.drawing), keys);
}
