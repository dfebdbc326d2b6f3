// The waves of jobs the object manager runs on the worker pool: the wave on worker tasks that take
// the jobs in turn against the wave on a group task (one task a job), on random waves, back to
// back (tasks of a wave that come after it has ended), and under a pool that stops while a wave
// waits; run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "foundation/DeferredRelease.h"
#include "model/BaseObject.h"
#include "model/ObjectManagerServices.h"
#include "model/ObjectRefresh.h"
#include "runtime/ThreadPool.h"

namespace zel {
namespace {

using WaveRunner = void (*)(ThreadPool&, std::vector<std::function<void()>>);

struct WaveForm {
    const char* name;
    WaveRunner run;
};
const WaveForm kForms[] = {{"group task", &runWaveAsTaskGroup}, {"worker tasks", &runWaveOnWorkers}};

class WaveObject : public BaseObject {
public:
    const uint32_t& getTypeFlag() const override { return flag_; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}

private:
    uint32_t flag_ = 0x1000;
};

// Something a job lets go of: notes where and whether it was freed.
struct Parked {
    std::atomic<int>* freed;
    std::atomic<int>* freedElsewhere;
    std::thread::id home;
    ~Parked()
    {
        freed->fetch_add(1);
        if (std::this_thread::get_id() != home)
            freedElsewhere->fetch_add(1);
    }
};

// What one wave did, as seen once the runner has returned.
struct WaveOutcome {
    std::vector<uint64_t> slots;
    std::vector<int> runs;
    int parked = 0;
    int freed = 0;
    int freedElsewhere = 0;
    int refreshesMissing = 0;
};

// A wave of `count` jobs drawn from `seed`: job i spins a random while, writes a value of its own
// into slot i, parks some objects and asks some refreshes.
WaveOutcome runRandomWave(const WaveForm& form, ThreadPool& pool, uint32_t seed, size_t count)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> spins(0, 4000), parks(0, 3), refreshes(0, 2);
    struct Plan {
        int spins, parks, refreshes;
    };
    std::vector<Plan> plans(count);
    for (auto& p : plans)
        p = {spins(random), parks(random), refreshes(random)};

    WaveOutcome out;
    out.slots.assign(count, 0);
    out.runs.assign(count, 0);
    std::atomic<int> freed{0}, freedElsewhere{0}, parked{0};
    std::vector<std::shared_ptr<WaveObject>> objects(count * 2);
    for (auto& o : objects)
        o = std::make_shared<WaveObject>();
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::function<void()>> jobs;
    for (size_t i = 0; i < count; ++i)
        jobs.push_back([&, i] {
            uint64_t value = seed * 1000003ull + i;
            for (int s = 0; s < plans[i].spins; ++s)
                value = value * 6364136223846793005ull + 1442695040888963407ull;
            out.slots[i] = value;
            ++out.runs[i];
            for (int p = 0; p < plans[i].parks; ++p) {
                parked.fetch_add(1);
                releaseLater(std::shared_ptr<const void>(new Parked{&freed, &freedElsewhere, caller}));
            }
            for (int r = 0; r < plans[i].refreshes; ++r)
                queueObjectRefresh(objects[i * 2 + size_t(r % 2)].get());
        });
    form.run(pool, std::move(jobs));
    out.parked = parked.load();
    out.freed = freed.load();
    out.freedElsewhere = freedElsewhere.load();
    for (size_t i = 0; i < count; ++i)
        for (int r = 0; r < plans[i].refreshes; ++r)
            out.refreshesMissing += !isInRefreshQueue(objects[i * 2 + size_t(r % 2)].get());
    clearObjectLists();
    return out;
}

// Both forms on the same random waves: every job runs once and leaves the same slots, every
// object parked is freed on the calling thread before the wave returns, every refresh asked is
// queued by then.
TEST(WaveThreads, WorkerTasksDoWhatTheGroupTaskDoesOnRandomWaves)
{
    ThreadPool pool(6);
    std::mt19937 sizes(20270104);
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const size_t count = std::uniform_int_distribution<size_t>(1, 300)(sizes);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(count) + " jobs");
        const WaveOutcome reference = runRandomWave(kForms[0], pool, seed, count);
        const WaveOutcome outcome = runRandomWave(kForms[1], pool, seed, count);
        EXPECT_EQ(outcome.slots, reference.slots);
        EXPECT_EQ(outcome.runs, std::vector<int>(count, 1));
        EXPECT_EQ(reference.runs, std::vector<int>(count, 1));
        for (const WaveOutcome* o : {&reference, &outcome}) {
            EXPECT_EQ(o->freed, o->parked);
            EXPECT_EQ(o->freedElsewhere, 0);
            EXPECT_EQ(o->refreshesMissing, 0);
        }
    }
}

// Waves of one to a few jobs back to back on more workers than jobs, and on fewer: the tasks a
// wave leaves behind come after it has returned and its jobs are gone.
TEST(WaveThreads, ShortWavesBackToBackEachRunEveryJobOnce)
{
    for (const int workers : {1, 3, 8}) {
        ThreadPool pool(workers);
        for (const WaveForm& form : kForms) {
            SCOPED_TRACE(std::string(form.name) + " on " + std::to_string(workers) + " workers");
            std::mt19937 random(uint32_t(workers) * 7919u);
            size_t wrong = 0;
            for (int wave = 0; wave < 400; ++wave) {
                const size_t count = std::uniform_int_distribution<size_t>(1, 5)(random);
                auto runs = std::make_shared<std::vector<int>>(count, 0);
                std::vector<std::function<void()>> jobs;
                for (size_t i = 0; i < count; ++i)
                    jobs.push_back([runs, i] { ++(*runs)[i]; });
                form.run(pool, std::move(jobs));
                wrong += *runs != std::vector<int>(count, 1);
            }
            EXPECT_EQ(wrong, 0u);
        }
    }
}

// The jobs a wave on worker tasks was given are gone once it returns, dropped on the calling thread
// (what they hold, often the last hold on a member, is not let go on a worker later).
TEST(WaveThreads, WorkerTasksDropTheJobsOnTheCallingThreadBeforeReturning)
{
    ThreadPool pool(4);
    for (const size_t count : {1, 3, 64}) {
        SCOPED_TRACE(std::to_string(count) + " jobs");
        std::atomic<int> freed{0}, freedElsewhere{0};
        std::vector<std::function<void()>> jobs;
        for (size_t i = 0; i < count; ++i) {
            auto held = std::shared_ptr<Parked>(new Parked{&freed, &freedElsewhere, std::this_thread::get_id()});
            jobs.push_back([held] { (void)held; });
        }
        runWaveOnWorkers(pool, std::move(jobs));
        EXPECT_EQ(freed.load(), int(count));
        EXPECT_EQ(freedElsewhere.load(), 0);
    }
}

// A pool stopped while a wave waits, its work still queued behind the only worker's task: the
// wave returns (with its jobs unrun, unless the worker took the work before it saw the stop)
// instead of waiting for ever.
TEST(WaveThreads, AStoppingPoolLetsAWaitingWaveReturn)
{
    for (const WaveForm& form : kForms) {
        SCOPED_TRACE(form.name);
        ThreadPool pool(1);
        std::atomic<bool> busy{false};
        const uint64_t before = ThreadPool::generation();
        // Busy until the stop has begun.
        pool.submitTaskNoCallback([&](ThreadTaskBase*) {
            busy.store(true);
            while (ThreadPool::generation() == before)
                std::this_thread::yield();
            return 0;
        });
        while (!busy.load())
            std::this_thread::yield();
        std::atomic<int> ran{0};
        std::atomic<bool> returned{false};
        std::thread waiter([&] {
            std::vector<std::function<void()>> jobs(5, [&] { ran.fetch_add(1); });
            form.run(pool, std::move(jobs));
            returned.store(true);
        });
        while (pool.queuedTasks() == 0)
            std::this_thread::yield();
        pool.stop();
        waiter.join();
        EXPECT_TRUE(returned.load());
        EXPECT_LE(ran.load(), 5);
    }
}

}  // namespace
}  // namespace zel
