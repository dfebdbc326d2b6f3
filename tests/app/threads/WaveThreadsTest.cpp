// The waves of jobs the object manager runs on the worker pool: the wave on worker tasks that take
// the jobs in turn (one at a time, and in runs) against the wave on a group task (one task a job),
// on random waves, back to back (tasks of a wave that come after it has ended), and under a pool
// that stops while a wave waits; truss bars rebuilt in waves (their new member bars on the vertex
// lists of the old ones) against rebuilds on fresh lists; parking on recycled lists against the former lists; locks
// taken spinning first against plain ones; the lock-free hand-over against the former lists; lists
// dropped looking ahead against lists cleared at once; run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "foundation/DeferredRelease.h"
#include "foundation/SpinFirstLock.h"
#include "model/BaseObject.h"
#include "model/ObjectManagerServices.h"
#include "model/ObjectRefresh.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "runtime/ThreadPool.h"
#include "vorn/core/LightweightMutex.h"

namespace zel {
namespace {

using WaveRunner = void (*)(ThreadPool&, std::vector<std::function<void()>>);

struct WaveForm {
    const char* name;
    WaveRunner run;
};
// The group task first, as the reference; then the worker tasks taking runs of jobs as runWave
// does, one job a take (the former form) and runs of a few or of more jobs than most waves hold.
const WaveForm kForms[] = {
    {"group task", &runWaveAsTaskGroup},
    {"worker tasks", &runWaveOnWorkers},
    {"worker tasks, one job a take",
     [](ThreadPool& pool, std::vector<std::function<void()>> jobs) { runWaveOnWorkers(pool, std::move(jobs), 1); }},
    {"worker tasks, runs of 3",
     [](ThreadPool& pool, std::vector<std::function<void()>> jobs) { runWaveOnWorkers(pool, std::move(jobs), 3); }},
    {"worker tasks, runs of 64",
     [](ThreadPool& pool, std::vector<std::function<void()>> jobs) { runWaveOnWorkers(pool, std::move(jobs), 64); }},
};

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

// Every form on the same random waves (up to a few thousand jobs, so that runWave's runs grow
// past one and the last run of a wave is mostly cut short): every job runs once and leaves the
// same slots, every object parked is freed on the calling thread before the wave returns, every
// refresh asked is queued by then.
TEST(WaveThreads, WorkerTasksDoWhatTheGroupTaskDoesOnRandomWaves)
{
    ThreadPool pool(6);
    std::mt19937 sizes(20270104);
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const size_t count = std::uniform_int_distribution<size_t>(1, seed % 4 == 0 ? 3000 : 300)(sizes);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(count) + " jobs");
        const WaveOutcome reference = runRandomWave(kForms[0], pool, seed, count);
        EXPECT_EQ(reference.runs, std::vector<int>(count, 1));
        EXPECT_EQ(reference.freed, reference.parked);
        for (size_t f = 1; f < std::size(kForms); ++f) {
            SCOPED_TRACE(kForms[f].name);
            const WaveOutcome outcome = runRandomWave(kForms[f], pool, seed, count);
            EXPECT_EQ(outcome.slots, reference.slots);
            EXPECT_EQ(outcome.runs, std::vector<int>(count, 1));
            for (const WaveOutcome* o : {&reference, &outcome}) {
                EXPECT_EQ(o->freed, o->parked);
                EXPECT_EQ(o->freedElsewhere, 0);
                EXPECT_EQ(o->refreshesMissing, 0);
            }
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


// ---- truss bars rebuilt in waves -----------------------------------------------------------------

// One random shape of a truss: runs along X or along Z, girder type, steel pipe or a custom
// section, mirror flags and a turn.
struct TrussShape {
    TrussPath path;
    bool alongZ = false, steelPipe = false, customSize = false;
    int32_t typeIndex = 0;
    uint32_t mirrorFlags = 0;
    float turn = 0, customWidth = 0.15f, customHeight = 0.15f, extension = 0;
};

TrussShape randomTrussShape(std::mt19937& random)
{
    std::uniform_real_distribution<float> length(0.3f, 6.0f), place(-2.0f, 2.0f), unit(0, 1);
    TrussShape t;
    const int runs = std::uniform_int_distribution<int>(1, 3)(random);
    t.alongZ = unit(random) < 0.3f;
    VORN::Vector3 at(place(random), 0.05f * float(int(unit(random) * 3)), place(random));
    for (int r = 0; r < runs; ++r) {
        const float w = length(random);
        t.path.push_back({at, w});
        (t.alongZ ? at.z : at.x) += w + 0.4f * unit(random);
    }
    t.steelPipe = unit(random) < 0.2f;
    t.customSize = !t.steelPipe && unit(random) < 0.3f;
    t.typeIndex = std::uniform_int_distribution<int32_t>(0, 3)(random);
    t.mirrorFlags = std::uniform_int_distribution<uint32_t>(0, 7)(random);
    t.turn = unit(random) < 0.5f ? 0.0f : 6.2831853f * unit(random);
    t.customWidth = 0.08f + 0.1f * unit(random);
    t.customHeight = 0.07f + 0.1f * unit(random);
    t.extension = unit(random) < 0.5f ? 0.0f : 0.2f * unit(random);
    return t;
}

void applyTrussShape(walkingReinforcement& truss, const TrussShape& t)
{
    truss.steelPipe = t.steelPipe;
    truss.customSize = t.customSize;
    truss.customWidth = t.customWidth;
    truss.customHeight = t.customHeight;
    truss.typeIndex = t.typeIndex;
    truss.mirrorFlags = t.mirrorFlags;
    truss.topChordExtension = t.extension;
    truss.orientation.FromAngleAxis(VORN::Radian(t.turn), VORN::Vector3::UNIT_Y);
    if (t.alongZ)
        truss.setPathPointsAlongZ(t.path);
    else
        truss.setPathPoints(t.path);
    truss.markDirty();
}

// Whether two member bars are alike in all the rebuild writes: lines, radius, removed flag and
// the pending mark.
bool sameMemberBar(const RebarData& a, const RebarData& b)
{
    if (a.shape.lines.size() != b.shape.lines.size() || a.radius != b.radius || a.removed != b.removed ||
        a.rebuildPending != b.rebuildPending)
        return false;
    for (size_t i = 0; i < a.shape.lines.size(); ++i)
        if (!a.shape.lines[i].sameFieldsAs(b.shape.lines[i]))
            return false;
    return true;
}

// Random trusses reshaped and rebuilt over several rounds, in three copies: on fresh vertex lists
// on the calling thread (the reference), on the old bars' lists on the calling thread, and on the
// old bars' lists in waves of one job a truss on the worker tasks. Each round some old bars are
// held elsewhere first: those keep their lines. Within a job the bars it replaced are still
// alive (parked, not freed on the worker); once the wave has returned every old bar nobody holds
// is gone.
TEST(WaveThreads, TrussBarsRebuiltInWavesOnTheOldBarsListsMatchRebuildsOnFreshLists)
{
    ThreadPool pool(6);
    constexpr size_t kTrusses = 24;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed * 2654435761u);
        std::vector<std::unique_ptr<walkingReinforcement>> reference, inlined, waved;
        for (size_t i = 0; i < kTrusses; ++i) {
            reference.push_back(std::make_unique<walkingReinforcement>());
            inlined.push_back(std::make_unique<walkingReinforcement>());
            waved.push_back(std::make_unique<walkingReinforcement>());
            reference.back()->reuseReplacedVertexLists = false;
        }
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            // Old bars held elsewhere, with a copy of their lines as they were.
            std::vector<std::pair<std::shared_ptr<RebarData>, SingleLineList>> held;
            std::vector<std::weak_ptr<RebarData>> dropped;
            for (size_t i = 0; i < kTrusses; ++i) {
                const TrussShape shape = randomTrussShape(random);
                for (auto* copy : {&reference, &inlined, &waved})
                    applyTrussShape(*(*copy)[i], shape);
                for (auto* copy : {&inlined, &waved})
                    for (const auto& bar : (*copy)[i]->bars) {
                        if (!bar)
                            continue;
                        if (random() % 4 == 0)
                            held.emplace_back(bar, bar->shape.lines);
                        else
                            dropped.push_back(bar);
                    }
            }
            for (size_t i = 0; i < kTrusses; ++i) {
                reference[i]->updateGeometry();
                inlined[i]->updateGeometry();
            }
            std::vector<int> replacedFreedInJob(kTrusses, 0);
            std::vector<std::function<void()>> jobs;
            for (size_t i = 0; i < kTrusses; ++i)
                jobs.push_back([&, i] {
                    std::vector<std::weak_ptr<RebarData>> before;
                    for (const auto& bar : waved[i]->bars)
                        if (bar)
                            before.push_back(bar);
                    waved[i]->updateGeometry();
                    for (const auto& w : before)
                        replacedFreedInJob[i] += w.expired();
                });
            runWaveOnWorkers(pool, std::move(jobs));
            size_t unlike = 0;
            for (size_t i = 0; i < kTrusses; ++i)
                for (size_t slot = 0; slot < 5; ++slot)
                    for (const auto* copy : {&inlined, &waved}) {
                        const auto& bar = (*copy)[i]->bars[slot];
                        unlike += !bar || !sameMemberBar(*bar, *reference[i]->bars[slot]);
                    }
            EXPECT_EQ(unlike, 0u);
            size_t heldChanged = 0;
            for (const auto& [bar, lines] : held) {
                heldChanged += bar->shape.lines.size() != lines.size();
                for (size_t k = 0; k < lines.size() && k < bar->shape.lines.size(); ++k)
                    heldChanged += !bar->shape.lines[k].sameFieldsAs(lines[k]);
            }
            EXPECT_EQ(heldChanged, 0u);
            size_t lingering = 0;
            for (const auto& w : dropped)
                lingering += !w.expired();
            EXPECT_EQ(lingering, 0u);
            EXPECT_EQ(replacedFreedInJob, std::vector<int>(kTrusses, 0));
        }
    }
}

// What one round of parking left: references handed over before the release, those alive right
// before it, those freed by it (and on which thread), and whether a list came back with room.
struct ParkingRound {
    size_t pending = 0;
    int aliveBefore = 0;
    int freedByRelease = 0;
    int freedElsewhere = 0;
    bool roomHandedBack = false;
    bool operator==(const ParkingRound&) const = default;
};

// Random rounds of four threads opening scopes on one collector and parking random numbers of
// objects (some past a batch, nested scopes among them), then a release on this thread, or,
// every third round, this thread releasing while they park (releaseUntilClosed).
// The forms of the hand-over: fresh lists under the lock (the former form), recycled lists
// under the lock, and lists that stay their thread's on the lock-free chain.
enum class HandOver { FreshLists, RecycledLists, WithoutLock };

std::vector<ParkingRound> parkRandomRounds(uint32_t seed, HandOver form)
{
    constexpr int kThreads = 4;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> scopes(1, 12), parks(0, 40), large(0, 9), nested(0, 5);
    DeferredReleases collector;
    collector.recycleLists = form == HandOver::RecycledLists;
    collector.handOverWithoutLock = form == HandOver::WithoutLock;
    std::vector<ParkingRound> rounds;
    size_t closings = 0;
    for (int round = 0; round < 9; ++round) {
        // Each thread's plan: per scope, how many it parks and whether it opens an inner scope.
        std::vector<std::vector<std::pair<int, bool>>> plans(kThreads);
        int total = 0;
        for (auto& plan : plans) {
            plan.resize(size_t(scopes(random)));
            for (auto& [count, inner] : plan) {
                count = large(random) == 0 ? 1024 + parks(random) * 30 : parks(random);
                inner = nested(random) == 0;
                total += count;
            }
        }
        std::atomic<int> freed{0}, freedElsewhere{0};
        const std::thread::id releaser = std::this_thread::get_id();
        std::atomic<bool> roomBack{false};
        std::vector<std::thread> threads;
        for (const auto& plan : plans)
            threads.emplace_back([&, plan] {
                for (const auto& [count, inner] : plan) {
                    DeferredReleaseScope scope(collector);
                    std::optional<DeferredReleaseScope> innerScope;
                    for (int k = 0; k < count; ++k) {
                        if (inner && k == count / 2)
                            innerScope.emplace(collector);
                        releaseLater(std::shared_ptr<const void>(new Parked{&freed, &freedElsewhere, releaser}));
                    }
                }
                // A scope of nothing: the list it starts on is the one the last hand-over gave back.
                std::vector<std::shared_ptr<const void>> none;
                if (collector.take(std::move(none), false).capacity() != 0)
                    roomBack.store(true);
            });
        // The outer scopes close on the collector (an inner one leaves the outer in charge);
        // it counts them over all rounds.
        for (const auto& plan : plans)
            closings += plan.size();
        if (round % 3 == 2)
            collector.releaseUntilClosed(closings);
        for (auto& t : threads)
            t.join();
        ParkingRound r;
        r.pending = collector.pending();
        r.aliveBefore = total - freed.load();
        collector.release();
        r.freedByRelease = freed.load();
        r.freedElsewhere = freedElsewhere.load();
        r.roomHandedBack = roomBack.load();
        rounds.push_back(r);
    }
    return rounds;
}

// The lists emptied and handed back change nothing of what is parked, how long it lives or where
// it goes: both forms on the same random rounds free every object, and only, on the releasing
// thread, none before its release (or before its scope closed, while this thread releases as
// they come). With recycling the threads get lists with room back once a release has run.
TEST(WaveThreads, RecycledParkingListsFreeWhatTheFormerListsFreeWhereAndWhenTheyDid)
{
    for (const uint32_t seed : {3u, 41u, 977u, 20261u}) {
        SCOPED_TRACE(seed);
        const auto former = parkRandomRounds(seed, HandOver::FreshLists);
        const auto recycled = parkRandomRounds(seed, HandOver::RecycledLists);
        ASSERT_EQ(former.size(), recycled.size());
        bool anyRoom = false;
        for (size_t i = 0; i < former.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(recycled[i].pending, former[i].pending);
            EXPECT_EQ(recycled[i].aliveBefore, former[i].aliveBefore);
            EXPECT_EQ(recycled[i].freedByRelease, former[i].freedByRelease);
            EXPECT_EQ(recycled[i].freedElsewhere, 0);
            EXPECT_EQ(former[i].freedElsewhere, 0);
            EXPECT_FALSE(former[i].roomHandedBack);
            anyRoom = anyRoom || recycled[i].roomHandedBack;
            if (i % 3 != 2) {
                // Released only after the threads ended: everything parked was still alive.
                EXPECT_EQ(former[i].aliveBefore, former[i].freedByRelease);
                EXPECT_EQ(former[i].pending, size_t(former[i].aliveBefore));
            } else {
                EXPECT_EQ(former[i].pending, 0u);
                EXPECT_EQ(former[i].aliveBefore, 0);
            }
        }
        EXPECT_TRUE(anyRoom);
    }
}

// The lock-free hand-over on the same random rounds as the former lists: the same references
// pending before each release, alive until it, freed by it and only on the releasing thread;
// the threads end with their lists still on the chain (the releasing thread deletes those links).
TEST(WaveThreads, ListsHandedOverWithoutTheLockFreeWhatTheFormerListsFreeWhereAndWhenTheyDid)
{
    for (const uint32_t seed : {5u, 63u, 4099u, 77777u, 20262u}) {
        SCOPED_TRACE(seed);
        const auto former = parkRandomRounds(seed, HandOver::FreshLists);
        const auto chained = parkRandomRounds(seed, HandOver::WithoutLock);
        ASSERT_EQ(former.size(), chained.size());
        for (size_t i = 0; i < former.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(chained[i].pending, former[i].pending);
            EXPECT_EQ(chained[i].aliveBefore, former[i].aliveBefore);
            EXPECT_EQ(chained[i].freedByRelease, former[i].freedByRelease);
            EXPECT_EQ(chained[i].freedElsewhere, 0);
        }
    }
}

// Random scopes on one parking thread, each parking a random mix of objects made with their counts
// and apart from them, references to parts of others and empty references, some scopes past a
// batch; then a release here with the collector looking ahead or clearing each
// list at once (the former form). Returns the objects' numbers in the order they were freed, and
// whether any was freed elsewhere or before the release.
struct DropOrder {
    std::vector<int> order;
    bool early = false;
    bool elsewhere = false;
    bool operator==(const DropOrder&) const = default;
};

struct Numbered {
    std::vector<int>* order;
    std::thread::id home;
    bool* elsewhere;
    int number;
    int part = 0;  // a member a reference may point at
    Numbered(std::vector<int>* o, std::thread::id h, bool* e, int n) : order(o), home(h), elsewhere(e), number(n) {}
    Numbered(const Numbered&) = delete;
    Numbered& operator=(const Numbered&) = delete;
    ~Numbered()
    {
        order->push_back(number);
        if (std::this_thread::get_id() != home)
            *elsewhere = true;
    }
};

DropOrder dropRandomScopes(uint32_t seed, bool lookAhead)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> scopes(1, 9), counts(0, 30), large(0, 7), kind(0, 3);
    DropOrder out;
    DeferredReleases collector;
    collector.lookAhead = lookAhead;
    std::vector<std::vector<int>> plan(size_t(scopes(random)));
    for (auto& scope : plan) {
        scope.resize(size_t(large(random) == 0 ? 1024 + counts(random) * 40 : counts(random)));
        for (int& k : scope)
            k = kind(random);
    }
    const std::thread::id releaser = std::this_thread::get_id();
    std::thread parker([&] {
        int number = 0;
        for (const auto& scope : plan) {
            DeferredReleaseScope parked(collector);
            for (const int k : scope) {
                if (k == 3) {
                    releaseLater(nullptr);
                    continue;
                }
                const int n = number++;
                // Made with its count in one block (as make_shared makes the model's objects), or apart.
                std::shared_ptr<Numbered> whole = k == 1
                                                      ? std::shared_ptr<Numbered>(new Numbered(&out.order, releaser, &out.elsewhere, n))
                                                      : std::make_shared<Numbered>(&out.order, releaser, &out.elsewhere, n);
                if (k == 2) {
                    const int* part = &whole->part;
                    releaseLater(std::shared_ptr<const int>(whole, part));
                } else {
                    releaseLater(std::move(whole));
                }
            }
        }
    });
    parker.join();
    out.early = !out.order.empty();
    collector.release();
    return out;
}

// The collector looking ahead frees, on the same random scopes, every parked object as the former
// form does: in the order they were parked, on the releasing thread, none before the release.
TEST(WaveThreads, ListsDroppedLookingAheadFreeWhatTheFormerFormFreesInTheSameOrder)
{
    for (const uint32_t seed : {2u, 71u, 3331u, 90001u, 20263u}) {
        SCOPED_TRACE(seed);
        const auto former = dropRandomScopes(seed, false);
        const auto ahead = dropRandomScopes(seed, true);
        EXPECT_EQ(ahead, former);
        EXPECT_FALSE(ahead.elsewhere);
        EXPECT_FALSE(ahead.early);
        ASSERT_FALSE(ahead.order.empty());
        EXPECT_TRUE(std::is_sorted(ahead.order.begin(), ahead.order.end()));
        EXPECT_EQ(std::adjacent_find(ahead.order.begin(), ahead.order.end()), ahead.order.end());
    }
}

// One parking thread and this one releasing in turn, random scope sizes: what the thread parked
// is freed by the release that follows and no earlier, on the releasing thread; after it the
// thread's next references start on a list with room (its own, emptied), while a thread that
// never handed a list over gets none (the room goes back to the thread that made it). A thread
// that ends with its lists on the chain leaves them to the release, which frees them here.
TEST(WaveThreads, ListsHandedOverWithoutTheLockComeBackEmptiedToTheThreadThatMadeThem)
{
    for (const uint32_t seed : {11u, 808u, 31337u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> parks(1, 2500);
        std::vector<int> plan(30);
        for (int& n : plan)
            n = parks(random);
        DeferredReleases collector;
        std::atomic<int> freed{0}, freedElsewhere{0};
        const std::thread::id releaser = std::this_thread::get_id();
        // Even 2r: round r is the parking thread's; odd: this thread releases it.
        std::atomic<int> turn{0};
        std::vector<int> freedBeforeRelease, freedByRelease;
        std::vector<char> roomBack, strangerRoom;
        std::thread parker([&] {
            for (size_t r = 0; r < plan.size(); ++r) {
                while (turn.load() != int(2 * r))
                    std::this_thread::yield();
                if (r > 0) {
                    std::vector<std::shared_ptr<const void>> none;
                    roomBack.push_back(collector.take(std::move(none), false).capacity() != 0);
                }
                {
                    DeferredReleaseScope scope(collector);
                    for (int k = 0; k < plan[r]; ++k)
                        releaseLater(std::shared_ptr<const void>(new Parked{&freed, &freedElsewhere, releaser}));
                }
                turn.store(int(2 * r + 1));
            }
        });
        for (size_t r = 0; r < plan.size(); ++r) {
            while (turn.load() != int(2 * r + 1))
                std::this_thread::yield();
            const int before = freed.load();
            freedBeforeRelease.push_back(before);
            collector.release();
            freedByRelease.push_back(freed.load() - before);
            std::thread([&] {
                std::vector<std::shared_ptr<const void>> none;
                strangerRoom.push_back(collector.take(std::move(none), false).capacity() != 0);
            }).join();
            turn.store(int(2 * r + 2));
        }
        parker.join();
        EXPECT_EQ(freedElsewhere.load(), 0);
        int parkedSoFar = 0;
        for (size_t r = 0; r < plan.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(freedBeforeRelease[r], parkedSoFar);
            EXPECT_EQ(freedByRelease[r], plan[r]);
            parkedSoFar += plan[r];
            EXPECT_FALSE(strangerRoom[r]);
            if (r > 0) {
                EXPECT_TRUE(roomBack[r - 1]);
            }
        }
        // A thread that ends with its lists on the chain: they are freed, here, by the release.
        std::atomic<int> late{0};
        std::thread([&] {
            DeferredReleaseScope scope(collector);
            for (int k = 0; k < 3000; ++k)
                releaseLater(std::shared_ptr<const void>(new Parked{&late, &freedElsewhere, releaser}));
        }).join();
        EXPECT_EQ(late.load(), 0);
        EXPECT_EQ(collector.pending(), 3000u);
        collector.release();
        EXPECT_EQ(late.load(), 3000);
        EXPECT_EQ(collector.pending(), 0u);
        EXPECT_EQ(freedElsewhere.load(), 0);
    }
}

// Threads taking one lock by both forms, lockSpinningFirst and the plain lock, at random, with
// random work under it and the lock taken again by its holder: the count it guards (no atomic)
// ends with every increment and no holder sees another thread's increment meanwhile.
TEST(WaveThreads, SpinFirstAndPlainLockingExcludeEachOtherOnRandomRounds)
{
    for (const uint32_t seed : {7u, 1234u, 99991u}) {
        SCOPED_TRACE(seed);
        VORN::LightweightMutex mutex;
        long count = 0;
        int overlaps = 0;  // written under the lock only
        constexpr int kThreads = 6;
        constexpr int kRounds = 3000;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                std::mt19937 random(seed + uint32_t(t));
                std::uniform_int_distribution<int> form(0, 2), work(0, 60);
                for (int i = 0; i < kRounds; ++i) {
                    const int f = form(random);
                    if (f == 0)
                        mutex.lock();
                    else
                        lockSpinningFirst(mutex);
                    const long seen = count;
                    volatile int spin = 0;
                    for (int w = work(random); w > 0; --w)
                        spin = spin + 1;
                    if (f == 2) {
                        // Held already: both forms take it again at once.
                        lockSpinningFirst(mutex);
                        mutex.lock();
                        mutex.unlock();
                        mutex.unlock();
                    }
                    if (count != seen)
                        ++overlaps;
                    ++count;
                    mutex.unlock();
                }
            });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(count, long(kThreads) * kRounds);
        EXPECT_EQ(overlaps, 0);
    }
}

}  // namespace
}  // namespace zel
