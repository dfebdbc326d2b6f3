// Eight floors searched on the pool at once while this (the application) thread runs its frames
// over them; run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "../recognition_run/RunFixtures.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"

using namespace runtest;
using zel::BPCSearch;

namespace {

// Gives the application thread a message system to pump in its frames; messages handed to it have
// no effect.
class FramesSystem : public zel::MessageQueueSystem {
public:
    void handleMessage(uint32_t, const void*, uint32_t) override {}
};

// Built and registered on the first call only. It is never deleted, so the registered pointer
// stays valid until the process ends.
zel::MessageQueueSystem& framesSystem()
{
    static zel::MessageQueueSystem* system = [] {
        auto* made = new FramesSystem;
        zel::registerThreadMessageSystem(made);
        return made;
    }();
    return *system;
}

// Sums the results under the numbers 1 to 11. Two runs are compared by this total, not by the
// outlines themselves.
size_t countResults(const BPCSearch& search)
{
    size_t n = 0;
    for (int number = 1; number <= 11; ++number)
        n += search.list(number).size();
    return n;
}

}  // namespace

TEST(FloorRunThreads, EightFloorsWhileFramesRun)
{
    constexpr int kFloors = 8;
    std::vector<std::unique_ptr<PlanDrawing>> drawings;
    std::vector<std::unique_ptr<BPCSearch>> searches;
    for (int f = 0; f < kFloors; ++f) {
        drawings.push_back(std::make_unique<PlanDrawing>());
        // 2 + f % 3 gives 2, 3, 4, 2, 3, 4, 2, 3, so the floors differ in size and in their
        // expected totals.
        drawGridFloor(*drawings.back(), 2 + f % 3, 2, 6.0, 5.0);
        drawings.back()->rect(kHoles, 2, 2, 2.6, 2.5);
        drawings.back()->rect(kCableBoxes, 3, 3, 3.2, 3.1);
        // The search keeps a pointer to the drawing. The unique_ptr holds each drawing at a fixed
        // address while the vector grows.
        searches.push_back(std::make_unique<BPCSearch>(nullptr, &drawings.back()->drawing));
    }
    // The inline results to compare with.
    std::vector<size_t> expected;
    for (int f = 0; f < kFloors; ++f) {
        // The reference runs on this thread before the pool exists, so no drawing is yet in use by
        // a second search.
        BPCSearch reference(nullptr, &drawings[size_t(f)]->drawing);
        reference.run(nullptr);
        expected.push_back(countResults(reference));
    }

    zel::MessageQueueSystem& app = framesSystem();
    auto pool = std::make_unique<zel::ThreadPool>(8);
    std::atomic<bool> finished{false};
    // Starts at a value other than 0, so the final check cannot pass unless the callback has
    // stored a result.
    int result = -2;
    zel::ThreadTaskBase* group = pool->createGroupTaskNoPercent([&](zel::ThreadTaskBase*, int, int r) {
        // The result is stored before the atomic flag. A thread that sees the flag set therefore
        // also sees the result, although that is a plain int.
        result = r;
        finished = true;
    });
    for (auto& search : searches) {
        search->running.store(true);  // as the stage start marks the floors before queuing
        // The init capture copies the raw pointer, as the loop variable is gone by the time the
        // task runs. A successful run maps to 0, the value expected of the group.
        group->addChildTask([s = search.get()](zel::ThreadTaskBase* task) { return s->run(task) ? 0 : 1; });
    }
    group->submitChildren(true);
    // The frames: refresh what is not being searched, read the flags of what is.
    size_t frames = 0;
    // Bounds the wait, so a group that never finishes fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!finished && std::chrono::steady_clock::now() < deadline) {
        for (auto& search : searches)
            search->refreshDirtyResults();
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
    }
}
