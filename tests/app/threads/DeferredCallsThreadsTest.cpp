// Workers queue deferred calls at once (two floors' searches hand their drawing copies to the
// frame this way) while the application thread takes the lists in its frames; run under
// ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/GraphicsSystem.h"

namespace zel {
namespace {

TEST(DeferredCallsThreads, CallsQueuedByManyWorkersAllRunOnceOnTheFrameThread)
{
    auto system = std::make_unique<GraphicsSystem>();
    constexpr int kWorkers = 8, kCallsEach = 2000;
    const std::thread::id frameThread = std::this_thread::get_id();
    std::atomic<int> ran{0}, offThread{0}, workersDone{0};
    std::vector<int> runs(size_t(kWorkers * kCallsEach), 0);  // written by the frame thread only
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < kCallsEach; ++i)
                system->queueDeferred(GraphicsSystem::kDeferredA, [&, slot = size_t(w * kCallsEach + i)] {
                    ++runs[slot];
                    ++ran;
                    if (std::this_thread::get_id() != frameThread)
                        ++offThread;
                });
            ++workersDone;
        });
    // The frames go on while the workers queue, then once more for what the last ones left.
    while (workersDone.load() < kWorkers) {
        system->runDeferred(GraphicsSystem::kDeferredA);
        (void)system->deferredCount(GraphicsSystem::kDeferredA);
    }
    for (std::thread& t : workers)
        t.join();
    system->runDeferred(GraphicsSystem::kDeferredA);

    EXPECT_EQ(ran.load(), kWorkers * kCallsEach);
    EXPECT_EQ(offThread.load(), 0);
    EXPECT_EQ(system->deferredCount(GraphicsSystem::kDeferredA), 0u);
    size_t wrong = 0;
    for (int n : runs)
        wrong += n != 1;
    EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace zel
