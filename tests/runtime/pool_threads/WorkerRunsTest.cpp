// The blocking loop over numbered runs on the worker pool, and the workers' look for the next
// loop: random loops against the same runs done one after another (from the test thread, from
// several threads at once, from inside a run), the first failure raised once every thread has
// stopped, workers that come after the last run leaving the loop alone, and a worker in its look
// for the next loop woken once it sleeps. Every wait is guarded: a wake-up that is lost fails the
// test after several seconds instead of hanging it (a guard, not a measure of speed).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PoolGuard.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "runtime/ThreadTasks.h"
#include "runtime/WorkerSlots.h"

using namespace zel;

// Named: the folder's tests are built as one unit.
namespace workerruns {

using poolguard::runGuarded;
using poolguard::waitFor;

uint64_t mixed(uint64_t seed, size_t run)
{
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + run;
    for (int k = 0; k < 40; ++k)
        x = (x ^ (x >> 29)) * 0xBF58476D1CE4E5B9ull + uint64_t(k);
    return x;
}

// One loop of random runs and threads, checked against the runs done in turn: every run once,
// its value that of the run alone, on no more threads than asked. Returns a failure's text.
std::string checkRandomLoop(std::mt19937& random)
{
    const size_t runs = random() % 90;
    const int threads = int(random() % 10);
    const uint64_t seed = random();
    std::vector<uint64_t> expected(runs), got(runs, 0);
    for (size_t r = 0; r < runs; ++r)
        expected[r] = mixed(seed, r);
    std::vector<std::atomic<int>> taken(runs);
    std::mutex mutex;
    std::set<std::thread::id> seen;
    runWorkerRuns(runs, threads, [&](size_t r) {
        {
            std::lock_guard lock(mutex);
            seen.insert(std::this_thread::get_id());
        }
        taken[r].fetch_add(1);
        got[r] = mixed(seed, r);
    });
    for (size_t r = 0; r < runs; ++r)
        if (taken[r].load() != 1)
            return "run " + std::to_string(r) + " taken " + std::to_string(taken[r].load()) + " times";
    if (got != expected)
        return "values differ from the runs done in turn";
    if (seen.size() > size_t(std::max(threads, 1)))
        return std::to_string(seen.size()) + " threads for " + std::to_string(threads);
    return {};
}

// Where the loops start, each with the pool's look for the next loop as the program has it and
// with none (the workers then sleep between loops and join each loop late).
TEST(WorkerRuns, RandomLoopsGiveTheRunsDoneInTurn)
{
    const auto pool = std::make_unique<ThreadPool>(6);
    for (const uint32_t look : {pool->loopLookMicroseconds(), 0u}) {
        pool->setLoopLookMicroseconds(look);
        SCOPED_TRACE("look " + std::to_string(look));
        // From the test thread.
        runGuarded([&] {
            std::mt19937 random(11 + look);
            for (int trial = 0; trial < 300; ++trial)
                ASSERT_EQ(checkRandomLoop(random), "") << "trial " << trial;
        });
        // From several threads at once.
        runGuarded([&] {
            std::vector<std::string> failures(4);
            std::vector<std::thread> callers;
            for (int c = 0; c < 4; ++c)
                callers.emplace_back([&, c] {
                    std::mt19937 random(100 + c);
                    for (int trial = 0; trial < 60 && failures[size_t(c)].empty(); ++trial)
                        failures[size_t(c)] = checkRandomLoop(random);
                });
            for (auto& t : callers)
                t.join();
            EXPECT_EQ(failures, std::vector<std::string>(4));
        });
        // From inside the runs of another loop, wherever those are taken (the workers too).
        runGuarded([&] {
            std::vector<std::string> failures(12);
            runWorkerRuns(failures.size(), 4, [&](size_t r) {
                std::mt19937 random(uint32_t(500 + r));
                for (int trial = 0; trial < 10 && failures[r].empty(); ++trial)
                    failures[r] = checkRandomLoop(random);
            });
            EXPECT_EQ(failures, std::vector<std::string>(12));
        });
    }
}

// The first failure is raised here once every thread has stopped: no run is still going when
// the loop returns, and no run starts after.
TEST(WorkerRuns, TheFirstFailureIsRaisedOnceEveryThreadStopped)
{
    const auto pool = std::make_unique<ThreadPool>(4);
    runGuarded([&] {
        for (int trial = 0; trial < 100; ++trial) {
            pool->setLoopLookMicroseconds(trial % 2 ? 0 : 1000);
            std::atomic<int> going{0}, startedAfter{0};
            std::atomic<bool> returned{false};
            const std::function<void(size_t)> work = [&](size_t r) {
                if (returned.load())
                    startedAfter.fetch_add(1);
                going.fetch_add(1);
                volatile uint64_t sink = mixed(uint64_t(trial), r);
                (void)sink;
                going.fetch_sub(1);
                if (r == 37 || r == 38)
                    throw std::runtime_error("run " + std::to_string(r));
            };
            try {
                runWorkerRuns(400, 4, work);
                ADD_FAILURE() << "no failure raised";
            } catch (const std::runtime_error& e) {
                returned.store(true);
                const std::string what = e.what();
                EXPECT_TRUE(what == "run 37" || what == "run 38") << what;
                EXPECT_EQ(going.load(), 0);
            }
            EXPECT_EQ(startedAfter.load(), 0);
        }
    });
}

// The loops that keep to the calling thread take the runs in order there.
TEST(WorkerRuns, LoopsWithoutHelpersRunInOrderOnTheCallingThread)
{
    const auto inOrderHere = [](size_t runs, int threads) {
        std::vector<size_t> order;
        const auto caller = std::this_thread::get_id();
        bool elsewhere = false;
        runWorkerRuns(runs, threads, [&](size_t r) {
            order.push_back(r);
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
        });
        std::vector<size_t> expected(runs);
        for (size_t r = 0; r < runs; ++r)
            expected[r] = r;
        return !elsewhere && order == expected;
    };
    EXPECT_TRUE(inOrderHere(30, 4)) << "no pool";
    const auto pool = std::make_unique<ThreadPool>(4);
    struct Case {
        size_t runs;
        int threads;
    };
    for (const Case c : {Case{30, 1}, Case{30, 0}, Case{30, -3}, Case{1, 4}, Case{0, 4}})
        EXPECT_TRUE(inOrderHere(c.runs, c.threads)) << c.runs << " runs on " << c.threads << " threads";
}

// The loop over slots on the same workers: random slots give the values of the slots done in
// turn; a slot that raises on a worker is made again on the calling thread, and one that raises
// there too raises here.
TEST(WorkerRuns, SlotsThatRaiseAreMadeAgainOnTheCallingThread)
{
    const auto pool = std::make_unique<ThreadPool>(5);
    runGuarded([&] {
        std::mt19937 random(29);
        const auto caller = std::this_thread::get_id();
        for (int trial = 0; trial < 200; ++trial) {
            const size_t count = random() % 70;
            const size_t raising = random() % 8;  // every raising-th slot raises off the caller
            const size_t always = count ? random() % (count * 2) : 0;  // raises everywhere
            std::vector<uint64_t> got(count, 0);
            std::vector<std::atomic<int>> calls(count);
            bool raised = false;
            try {
                runWorkerSlots(count, [&](size_t i) {
                    calls[i].fetch_add(1);
                    if (i == always)
                        throw std::runtime_error("slot");
                    if (raising && i % raising == 0 && std::this_thread::get_id() != caller)
                        throw std::runtime_error("off the caller");
                    got[i] = mixed(uint64_t(trial), i);
                });
            } catch (const std::runtime_error& e) {
                raised = true;
                EXPECT_STREQ(e.what(), "slot");
            }
            EXPECT_EQ(raised, always < count) << "trial " << trial;
            // Every slot is called on the loop once; again at most once. Once a slot raises here,
            // the slots after it are left as the loop left them.
            for (size_t i = 0; i < count; ++i) {
                ASSERT_GE(calls[i].load(), 1) << "trial " << trial << " slot " << i;
                ASSERT_LE(calls[i].load(), 2) << "trial " << trial << " slot " << i;
                if (!raised)
                    ASSERT_EQ(got[i], mixed(uint64_t(trial), i)) << "trial " << trial << " slot " << i;
            }
        }
    });
}

// Holds every worker of a pool in a task until released; then frees them one at a time.
struct HeldWorkers {
    explicit HeldWorkers(ThreadPool& pool) : count(pool.workerCount())
    {
        for (int w = 0; w < count; ++w)
            pool.submitTaskNoCallback([this](ThreadTaskBase*) {
                held.fetch_add(1);
                const int index = ThreadPool::currentWorkerIndex();
                while (!release[size_t(index)].load())
                    std::this_thread::yield();
                held.fetch_sub(1);
                return 0;
            });
        EXPECT_TRUE(waitFor([&] { return held.load() == count; }));
    }
    ~HeldWorkers()
    {
        for (auto& r : release)
            r.store(true);
        EXPECT_TRUE(waitFor([&] { return held.load() == 0; }));
    }
    int count;
    std::atomic<int> held{0};
    std::atomic<bool> release[16] = {};
};

// A loop whose workers are all busy elsewhere is done by the calling thread; the workers' tasks
// of the loop run later, when the loop has long returned and its runs are gone, and leave it
// alone. Workers freed while a loop runs join it.
TEST(WorkerRuns, WorkersThatComeAfterTheLastRunLeaveTheLoopAlone)
{
    const auto pool = std::make_unique<ThreadPool>(3);
    runGuarded([&] {
        std::mt19937 random(7);
        for (int trial = 0; trial < 200; ++trial) {
            pool->setLoopLookMicroseconds(trial % 3 == 0 ? 1000 : 0);
            auto held = std::make_unique<HeldWorkers>(*pool);
            std::atomic<bool> returned{false};
            std::atomic<int> after{0}, going{0};
            const size_t runs = 20 + random() % 60;
            const size_t freeAt = random() % runs;  // the run that frees a worker
            const size_t freed = random() % 3;
            std::vector<uint64_t> got(runs, 0);
            const std::function<void(size_t)> work = [&](size_t r) {
                if (returned.load())
                    after.fetch_add(1);
                going.fetch_add(1);
                if (r == freeAt && trial % 2)
                    held->release[freed].store(true);
                got[r] = mixed(uint64_t(trial), r);
                going.fetch_sub(1);
            };
            runWorkerRuns(runs, 4, work);
            returned.store(true);
            EXPECT_EQ(going.load(), 0);
            held.reset();  // the loop's tasks run now, if not before
            // Every worker has taken its task of the loop, and none called a run.
            EXPECT_TRUE(waitFor([&] { return pool->queuedTasks() == 0; }));
            for (size_t r = 0; r < runs; ++r)
                ASSERT_EQ(got[r], mixed(uint64_t(trial), r)) << "trial " << trial << " run " << r;
            EXPECT_EQ(after.load(), 0) << "trial " << trial;
        }
    });
}

// A worker told to keep looking after its task takes the next task while it looks, and once its
// look ends and it sleeps, a submission wakes it: its look is no longer counted. Worker 0, whose
// naps would hand a forgotten task over at its next pump, is held meanwhile.
TEST(WorkerRuns, AWorkerLookingForTheNextLoopIsWokenOnceItSleeps)
{
    const auto pool = std::make_unique<ThreadPool>(2);
    EXPECT_FALSE(ThreadPool::keepLookingAfterTask(100)) << "the test thread is no worker";
    runGuarded([&] {
        HeldWorkers held(*pool);
        held.release[1].store(true);
        ASSERT_TRUE(waitFor([&] { return held.held.load() == 1 && pool->idleWorkers() == 1; }));
        std::mt19937 random(3);
        for (int round = 0; round < 400; ++round) {
            std::atomic<int> hinted{-1};
            std::atomic<bool> done{false};
            pool->submitTaskNoCallback([&](ThreadTaskBase*) {
                hinted.store(ThreadPool::keepLookingAfterTask(round % 2 ? 300 : 5) ? 1 : 0);
                done.store(true);
                return 0;
            });
            ASSERT_TRUE(waitFor([&] { return done.load(); })) << "round " << round;
            EXPECT_EQ(hinted.load(), 1);
            // Submitted while the worker looks, or once it sleeps again.
            if (random() % 2)
                ASSERT_TRUE(waitFor([&] { return pool->lookingWorkers() == 1 || pool->idleWorkers() == 1; }));
            else
                ASSERT_TRUE(waitFor([&] { return pool->idleWorkers() == 1; })) << "round " << round;
        }
        std::atomic<bool> last{false};
        pool->submitTaskNoCallback([&](ThreadTaskBase*) {
            last.store(true);
            return 0;
        });
        ASSERT_TRUE(waitFor([&] { return last.load(); }));
        ASSERT_TRUE(waitFor([&] { return pool->idleWorkers() == 1; }));
        EXPECT_EQ(pool->lookingWorkers(), 0);
    });
}

}  // namespace workerruns
