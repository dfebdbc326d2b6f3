// The worker pool's hand-over of batches and its idle workers' wait: random batches give what
// the same tasks give one after the other, and workers that went to sleep between batches are
// woken for the next one. Every wait here is guarded: a batch that never ends fails the test after
// several seconds instead of hanging it (a guard against a lost wake-up, not a measure of speed).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "PoolGuard.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "runtime/ThreadTasks.h"

using namespace zel;

namespace {

using poolguard::runGuarded;
using poolguard::waitFor;

// How long the meeting tasks wait for each other: shorter than the guard, so that a batch whose
// workers were never woken reports it.
constexpr auto kMeetGuard = std::chrono::seconds(5);

// What task i of a batch made with seed computes: some arithmetic of its own, sometimes a
// failure code.
struct Outcome {
    uint64_t value = 0;
    int code = 0;
    bool operator==(const Outcome&) const = default;
};

Outcome computeTask(uint64_t seed, size_t i)
{
    std::mt19937_64 random(seed * 1000003u + i);
    const int steps = int(random() % 400);
    uint64_t value = i;
    for (int s = 0; s < steps; ++s)
        value = value * 6364136223846793005u + random();
    return {value, random() % 9 == 0 ? 3 : 0};
}

struct Batch {
    uint64_t seed = 0;
    size_t size = 0;
    // Index of a task that runs a nested loop of its own (size nestedSize), or size for none.
    size_t nestedAt = 0;
    size_t nestedSize = 0;
};

struct BatchResult {
    std::vector<Outcome> outcomes;
    std::vector<Outcome> nested;
    bool operator==(const BatchResult&) const = default;
};

// The tasks one after the other on the calling thread.
BatchResult runSerially(const Batch& batch)
{
    BatchResult result;
    for (size_t i = 0; i < batch.size; ++i)
        result.outcomes.push_back(computeTask(batch.seed, i));
    if (batch.nestedAt < batch.size)
        for (size_t j = 0; j < batch.nestedSize; ++j)
            result.nested.push_back(computeTask(batch.seed + 77, j));
    return result;
}

// The tasks as one blocking loop on the pool, as the program's parallel loops run them.
BatchResult runOnPool(ThreadPool& pool, const Batch& batch)
{
    BatchResult result;
    result.outcomes.resize(batch.size);
    if (batch.nestedAt < batch.size)
        result.nested.resize(batch.nestedSize);
    auto* loop = new ThreadGroupTask_NonePecentNoneEnd(&pool);
    for (size_t i = 0; i < batch.size; ++i) {
        loop->addChildTask([&, i](ThreadTaskBase*) {
            if (i == batch.nestedAt) {
                auto* inner = new ThreadGroupTask_NonePecentNoneEnd(&pool);
                for (size_t j = 0; j < batch.nestedSize; ++j)
                    inner->addChildTask([&, j](ThreadTaskBase*) {
                        result.nested[j] = computeTask(batch.seed + 77, j);
                        return result.nested[j].code;
                    });
                inner->runAndWait();
            }
            result.outcomes[i] = computeTask(batch.seed, i);
            return result.outcomes[i].code;
        });
    }
    loop->runAndWait();
    return result;
}

// Workers 1.. of the pool are all in their wait (worker 0 never waits for long).
bool allAsleep(const ThreadPool& pool)
{
    return pool.idleWorkers() == pool.workerCount() - 1;
}

TEST(ThreadPoolHandOver, RandomBatchesGiveWhatTheirTasksGiveOneAfterTheOther)
{
    // Spin 0 is the former hand-over: workers and the waiting caller sleep at once.
    struct Case {
        int workers;
        uint32_t spinMicroseconds;
    };
    for (const Case c : {Case{1, 0}, Case{1, 20}, Case{3, 0}, Case{3, 20}, Case{8, 0}, Case{8, 20}, Case{8, 500}}) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, spin " << c.spinMicroseconds);
        auto pool = std::make_unique<ThreadPool>(c.workers);
        pool->setIdleSpinMicroseconds(c.spinMicroseconds);
        std::mt19937 random(uint32_t(c.workers * 131 + c.spinMicroseconds));
        for (int round = 0; round < 120; ++round) {
            Batch batch;
            batch.seed = random();
            batch.size = random() % 65;
            // A nested loop blocks its worker: only where another worker can run its children.
            batch.nestedAt = c.workers > 1 && random() % 3 == 0 ? random() % (batch.size + 1) : batch.size;
            batch.nestedSize = random() % 9;
            // Now and then the workers fall asleep before the batch comes, as between commands.
            if (round % 10 == 0 && c.workers > 1)
                ASSERT_TRUE(waitFor([&] { return allAsleep(*pool); }));
            BatchResult got;
            runGuarded([&] { got = runOnPool(*pool, batch); });
            ASSERT_EQ(got, runSerially(batch)) << "round " << round << ", " << batch.size << " tasks";
        }
    }
}

TEST(ThreadPoolHandOver, SleepingWorkersAreWokenForEveryBatch)
{
    // Each batch has one task per worker, and a task ends only once all of them have started:
    // the batch ends only if every worker, asleep before it came, was woken for it.
    for (const uint32_t spin : {0u, 20u}) {
        SCOPED_TRACE(testing::Message() << "spin " << spin);
        static constexpr int kWorkers = 6;
        auto pool = std::make_unique<ThreadPool>(kWorkers);
        pool->setIdleSpinMicroseconds(spin);
        for (int round = 0; round < 40; ++round) {
            ASSERT_TRUE(waitFor([&] { return allAsleep(*pool); })) << "round " << round;
            std::atomic<int> arrived{0};
            std::atomic<int> met{0};
            runGuarded([&] {
                auto* loop = new ThreadGroupTask_NonePecentNoneEnd(pool.get());
                for (int i = 0; i < kWorkers; ++i)
                    loop->addChildTask([&](ThreadTaskBase*) {
                        arrived.fetch_add(1);
                        if (waitFor([&] { return arrived.load() == kWorkers; }, kMeetGuard))
                            met.fetch_add(1);
                        return 0;
                    });
                loop->runAndWait();
            });
            ASSERT_EQ(met.load(), kWorkers) << "round " << round;
        }
    }
}

TEST(ThreadPoolHandOver, SingleSubmissionsFromManyThreadsAllRun)
{
    // Submitters race the workers' going to sleep: every task still runs, none twice.
    auto pool = std::make_unique<ThreadPool>(4);
    constexpr int kThreads = 4;
    static constexpr int kEach = 300;
    std::vector<std::atomic<int>> runs(kThreads * kEach);
    runGuarded([&] {
        std::vector<std::thread> submitters;
        for (int t = 0; t < kThreads; ++t)
            submitters.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i) {
                    ASSERT_TRUE(pool->submitTaskNoCallback([&runs, t, i](ThreadTaskBase*) {
                        runs[size_t(t * kEach + i)].fetch_add(1);
                        return 0;
                    }));
                    if (i % 50 == 0)
                        std::this_thread::yield();
                }
            });
        for (std::thread& s : submitters)
            s.join();
        ASSERT_TRUE(waitFor([&] {
            for (const auto& r : runs)
                if (r.load() == 0)
                    return false;
            return true;
        }));
    });
    for (const auto& r : runs)
        EXPECT_EQ(r.load(), 1);
}

TEST(ThreadPoolHandOver, StopEndsWorkersThatAreLookingForWork)
{
    // Right after a batch the workers are still looking at the queue; a stop then still ends
    // every one of them, and a fresh start runs the next batch.
    for (const uint32_t spin : {20u, 2000u}) {
        auto pool = std::make_unique<ThreadPool>(4);
        pool->setIdleSpinMicroseconds(spin);
        for (int round = 0; round < 10; ++round) {
            runGuarded([&] { runOnPool(*pool, Batch{uint64_t(round), 16, 16, 0}); });
            runGuarded([&] { pool->stop(); });
            EXPECT_EQ(pool->runningWorkers(), 0);
            pool->start();
        }
        BatchResult got;
        runGuarded([&] { got = runOnPool(*pool, Batch{5, 30, 30, 0}); });
        EXPECT_EQ(got, runSerially(Batch{5, 30, 30, 0}));
    }
}

}  // namespace
