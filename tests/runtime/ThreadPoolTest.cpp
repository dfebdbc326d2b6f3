/*
 * Checks a worker pool from outside: singleton registration, worker counts, submission order, the
 * timed hand-over of completions, and stopping, restarting and destroying. Work is submitted as
 * lambdas that run on workers and bump atomics, while progress and finish callbacks run on the
 * test's own thread when its message system dispatches. That system is shared between tests, so
 * the fixture drains it before and after each one. Tests that need work to stay queued first
 * occupy the only worker with a task that ends on cancel. Shared pointers captured in the lambdas,
 * watched through weak ones, show when a task was destroyed.
 */
#include "runtime/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "ThreadTestSupport.h"
#include "os/SystemInfo.h"
#include "runtime/ThreadTaskBase.h"
#include "runtime/ThreadTasks.h"

using namespace zel;
using threadtest::RecordingSystem;
using threadtest::TaskEvents;
using threadtest::waitUntil;

namespace {

// Time that the pump test sets by hand. It lives at namespace scope because the clock is installed
// as a plain function, which cannot capture a local.
std::atomic<uint64_t> fakeNow{0};
uint64_t fakeClock()
{
    return fakeNow.load();
}

class ThreadPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Leftovers of earlier tests are stale and only freed here.
        target().processIncoming();
        // Cleared after the dispatch, not before, since processIncoming() itself puts plain
        // messages into this list.
        target().messages.clear();
    }
    // Completions that reached this thread after the test's pool went away still own their
    // tasks; dispatching frees them.
    void TearDown() override
    {
        target().processIncoming();
        target().messages.clear();
    }
    RecordingSystem& target() { return threadtest::mainThreadSystem(); }
};

// A counted child that a pool can be handed as finished work.
class CountedTask : public ThreadTaskBase {
public:
    explicit CountedTask(std::atomic<int>* destroyed) : ThreadTaskBase(Child, nullptr, nullptr), destroyed_(destroyed) {}
    ~CountedTask() override { destroyed_->fetch_add(1); }

private:
    // Borrowed, so the counter must outlive the task, which may be freed only at a later
    // hand-over.
    std::atomic<int>* destroyed_;
};

// A top-level task that blocks its worker until its cancel flag is set.
ThreadTask* makeBlocker(MessageQueueSystem* target, std::atomic<bool>* cancel, std::atomic<bool>* started,
                        TaskEvents* events, std::shared_ptr<int> keepAlive)
{
    // The caller still has to set the pool and submit. The work lambda holds keepAlive, so a weak
    // pointer to it expires once the task's work function is destroyed. The events are held by raw
    // pointer and must outlive any dispatch that could call back.
    return new ThreadTask(
        target, cancel,
        [started, keepAlive](ThreadTaskBase* task) {
            // Reported before started is raised, so a test that has seen the flag knows the
            // progress call has already returned.
            task->addProgress(0.5f, "half");
            started->store(true);
            // Nothing but a cancel ends this loop, so a stop that failed to raise the flag would
            // wait for the worker forever.
            while (!task->isCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 0;
        },
        [events](ThreadTaskBase*, float fraction, const std::string&) { events->fractions.push_back(fraction); },
        [events](ThreadTaskBase*, int, int) { ++events->finishCount; });
}

TEST_F(ThreadPoolTest, IsTheSingletonWhileItLives)
{
    // Holds only if no earlier test left a pool alive, which is why each test owns its pool in a
    // local scope.
    EXPECT_EQ(ThreadPool::getSingletonPtr(), nullptr);
    {
        auto poolOwner = std::make_unique<ThreadPool>(2);
        ThreadPool& pool = *poolOwner;
        EXPECT_EQ(ThreadPool::getSingletonPtr(), &pool);
        EXPECT_EQ(pool.workerCount(), 2);
    }
    EXPECT_EQ(ThreadPool::getSingletonPtr(), nullptr);
}

TEST_F(ThreadPoolTest, DefaultWorkerCountIsOnePerProcessor)
{
    auto poolOwner = std::make_unique<ThreadPool>();
    ThreadPool& pool = *poolOwner;
    EXPECT_EQ(pool.workerCount(), static_cast<int>(std::thread::hardware_concurrency()));
}

TEST_F(ThreadPoolTest, RunsEverySubmittedTaskOnceOffTheCallingThread)
{
    auto poolOwner = std::make_unique<ThreadPool>(3);
    ThreadPool& pool = *poolOwner;
    constexpr int kTasks = 300;
    // Sized once at construction, because atomics can be neither copied nor moved and the vector
    // could not grow later.
    std::vector<std::atomic<int>> runs(kTasks);
    std::atomic<int> onCaller{0};
    const auto caller = std::this_thread::get_id();
    for (int i = 0; i < kTasks; ++i) {
        // The index is captured by value, as the loop moves on while the task is still queued; the
        // counters are shared by reference.
        ASSERT_TRUE(pool.submitTaskNoCallback([&, i](ThreadTaskBase*) {
            runs[i].fetch_add(1);
            if (std::this_thread::get_id() == caller)
                onCaller.fetch_add(1);
            return 0;
        }));
    }
    ASSERT_TRUE(waitUntil([&] {
        for (auto& r : runs)
            if (r.load() == 0)
                return false;
        return true;
    }));
    // The wait above proves that each task ran at least once. Stopping first leaves no worker that
    // could still run one a second time, so the exact count below is final.
    pool.stop();
    for (auto& r : runs)
        EXPECT_EQ(r.load(), 1);
    EXPECT_EQ(onCaller.load(), 0);
}

TEST_F(ThreadPoolTest, OnlyWorkerOfASingleWorkerPoolPicksTasksUpAndNeverWaits)
{
    auto poolOwner = std::make_unique<ThreadPool>(1);
    ThreadPool& pool = *poolOwner;
    std::atomic<int> ran{0};
    ASSERT_TRUE(pool.submitTaskNoCallback([&](ThreadTaskBase*) {
        ran.store(1);
        return 0;
    }));
    ASSERT_TRUE(waitUntil([&] { return ran.load() == 1; }));
    // One worker stays out of the idle count even with nothing left to do: one worker gives 0
    // here, and the four-worker test below waits for 3.
    EXPECT_EQ(pool.idleWorkers(), 0);
    EXPECT_EQ(pool.runningWorkers(), 1);
}

TEST_F(ThreadPoolTest, OneThreadsTasksAreTakenInSubmissionOrder)
{
    // A single worker runs tasks one after another, so the order in which they are recorded is the
    // order in which they were taken.
    auto poolOwner = std::make_unique<ThreadPool>(1);
    ThreadPool& pool = *poolOwner;
    std::mutex mutex;
    std::vector<int> order;
    std::thread submitter([&] {
        for (int i = 0; i < 200; ++i) {
            pool.submitTaskNoCallback([&, i](ThreadTaskBase*) {
                std::lock_guard<std::mutex> guard(mutex);
                order.push_back(i);
                return 0;
            });
        }
    });
    submitter.join();
    ASSERT_TRUE(waitUntil([&] {
        // The worker may be appending at this moment, so the size is read under the same mutex.
        // Once 200 entries are in, no writer is left and the loop below needs no lock.
        std::lock_guard<std::mutex> guard(mutex);
        return order.size() == 200;
    }));
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
}

TEST_F(ThreadPoolTest, IdleWorkersAreWokenForEachTask)
{
    // Four tasks that can only finish together prove that four workers run at once.
    auto poolOwner = std::make_unique<ThreadPool>(4);
    ThreadPool& pool = *poolOwner;
    // Waits until the other three have gone idle, so the submissions below really have to wake
    // them.
    ASSERT_TRUE(waitUntil([&] { return pool.idleWorkers() == 3; }));
    std::atomic<int> arrived{0};
    std::atomic<int> met{0};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(pool.submitTaskNoCallback([&](ThreadTaskBase*) {
            arrived.fetch_add(1);
            // Each task keeps its worker until all four have arrived. If one submission failed to
            // wake a worker, arrived would stall at 3 and met could not reach 4.
            if (waitUntil([&] { return arrived.load() == 4; }))
                met.fetch_add(1);
            return 0;
        }));
    }
    ASSERT_TRUE(waitUntil([&] { return met.load() == 4; }));
}

TEST_F(ThreadPoolTest, SubmitManyWithAnEmptyListQueuesNothing)
{
    auto poolOwner = std::make_unique<ThreadPool>(2);
    ThreadPool& pool = *poolOwner;
    // An empty list counts as success here, unlike submitChildren() on a task without children,
    // which returns false.
    EXPECT_TRUE(pool.submitMany({}));
    EXPECT_EQ(pool.queuedTasks(), 0u);
}

TEST_F(ThreadPoolTest, PumpHandsOverAtMostEveryFiftyMilliseconds)
{
    // Declared before the pool and so destroyed after it; the pool is given this address with each
    // message.
    auto receiverOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& receiver = *receiverOwner;
    auto poolOwner = std::make_unique<ThreadPool>(1);
    ThreadPool& pool = *poolOwner;
    pool.stop();  // no worker pumps behind the test's back
    // Past any pump the worker made on the real clock before it stopped.
    const uint64_t t0 = os::tickCountMs() + 100000;
    // Swapped only after the stop, when no worker is left running.
    pool.setClockForTesting(&fakeClock);
    std::atomic<int> destroyed{0};

    // Sets the time before pumping, then posts and pumps under one hold of the pool's lock. The
    // word only tags the message so that the expected lists can name it.
    auto postAndPump = [&](uint64_t now, uint32_t word) {
        fakeNow.store(now);
        std::lock_guard<VORN::LightweightMutex> guard(pool.lock());
        pool.postMessage(&receiver, word, nullptr, 0);
        pool.pump();
    };
    // Empties the receiver as it reads, so each call returns just what was handed over since the
    // last one.
    auto delivered = [&] {
        receiver.processIncoming();
        std::vector<uint32_t> words;
        for (const auto& m : receiver.messages)
            words.push_back(m.word);
        receiver.messages.clear();
        return words;
    };

    // Traced: 1 goes out at t0, which starts the interval. 2 at +10 and 3 at +49 are held back,
    // and the pump at +50 delivers 2, 3 and 4 together in posting order. The limit is inclusive:
    // 49 is too early, 50 is enough.
    postAndPump(t0, 1);
    EXPECT_EQ(delivered(), std::vector<uint32_t>{1});
    postAndPump(t0 + 10, 2);  // ten milliseconds later: nothing happens
    EXPECT_TRUE(delivered().empty());
    // The pool owns the task from here. It waits for the same interval as messages do, so it is
    // still alive after the pump at +49 and gone once the one at +50 has been delivered.
    pool.pushCompleted(new CountedTask(&destroyed));
    postAndPump(t0 + 49, 3);
    EXPECT_TRUE(delivered().empty());
    EXPECT_EQ(destroyed.load(), 0);
    postAndPump(t0 + 50, 4);
    EXPECT_EQ(delivered(), (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(ThreadPoolTest, StopDiscardsQueuedWorkAndSilencesRunningWork)
{
    auto poolOwner = std::make_unique<ThreadPool>(1);
    ThreadPool& pool = *poolOwner;
    std::atomic<bool> cancel{false};
    std::atomic<bool> started{false};
    TaskEvents blockerEvents;
    auto blockerAlive = std::make_shared<int>(0);
    std::weak_ptr<int> blockerGuard = blockerAlive;
    // Moved, not copied: a reference left in this scope would keep blockerGuard from ever
    // expiring.
    ThreadTask* blocker = makeBlocker(&target(), &cancel, &started, &blockerEvents, std::move(blockerAlive));
    // A task built by hand has to be told its pool before it is submitted; submitTask() needs no
    // such step from the caller.
    blocker->setPool(&pool);
    ASSERT_TRUE(pool.submit(blocker));
    // Until the blocker is running it would itself count as queued, and the total below could be 7
    // instead of 6.
    ASSERT_TRUE(waitUntil([&] { return started.load(); }));

    // Queued behind the blocker: three single tasks and a group's children.
    std::atomic<int> queuedRuns{0};
    TaskEvents queuedEvents;
    auto queuedAlive = std::make_shared<int>(0);
    std::weak_ptr<int> queuedGuard = queuedAlive;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pool.submitTask(
            [&queuedRuns, queuedAlive](ThreadTaskBase*) {
                queuedRuns.fetch_add(1);
                return 0;
            },
            [&](ThreadTaskBase*, float f, const std::string&) { queuedEvents.fractions.push_back(f); },
            [&](ThreadTaskBase*, int, int) { ++queuedEvents.finishCount; }));
    }
    // The group's finish callback holds queuedAlive too, so the guard also covers the destruction
    // of the group, not just of the three single tasks.
    ThreadTaskBase* group = pool.createGroupTask(
        [&](ThreadTaskBase*, float f, const std::string&) { queuedEvents.fractions.push_back(f); },
        [&, queuedAlive](ThreadTaskBase*, int, int) { ++queuedEvents.finishCount; });
    for (int i = 0; i < 3; ++i) {
        group->addChildTask([&queuedRuns](ThreadTaskBase*) {
            queuedRuns.fetch_add(1);
            return 0;
        });
    }
    ASSERT_TRUE(group->submitChildren(true));
    // Drops the test's own reference. The remaining ones sit in the three work lambdas and the
    // group's finish callback.
    queuedAlive.reset();
    // Three single tasks plus three children; the group itself takes no place in the queue.
    EXPECT_EQ(pool.queuedTasks(), 6u);

    pool.stop();
    // Raised by the stop itself, as the test never sets it. Without that the blocker would not
    // return and stop() could not finish.
    EXPECT_TRUE(cancel.load());
    EXPECT_EQ(pool.runningWorkers(), 0);
    EXPECT_EQ(pool.queuedTasks(), 0u);
    EXPECT_EQ(queuedRuns.load(), 0);
    EXPECT_TRUE(queuedGuard.expired());  // destroyed unrun, nothing sent for them

    // The stopped task had already reported; its records reach the target but no callback does.
    target().processIncoming();
    // Checked only after the dispatch, because the finished blocker travels to the target and is
    // freed there, while the queued tasks were already gone when stop() returned.
    EXPECT_TRUE(blockerGuard.expired());
    EXPECT_TRUE(blockerEvents.fractions.empty());
    EXPECT_EQ(blockerEvents.finishCount, 0);
    EXPECT_TRUE(queuedEvents.fractions.empty());
    EXPECT_EQ(queuedEvents.finishCount, 0);
    EXPECT_TRUE(target().messages.empty());
}

TEST_F(ThreadPoolTest, ProgressHandedOverBeforeStopIsDroppedAfterIt)
{
    auto poolOwner = std::make_unique<ThreadPool>(2);
    ThreadPool& pool = *poolOwner;
    TaskEvents events;
    std::atomic<bool> reported{false};
    std::atomic<bool> release{false};
    ASSERT_TRUE(pool.submitTask(
        [&](ThreadTaskBase* task) {
            task->addProgress(0.3f, "old project");
            reported.store(true);
            waitUntil([&] { return release.load(); });
            return 0;
        },
        [&](ThreadTaskBase*, float f, const std::string&) { events.fractions.push_back(f); },
        [&](ThreadTaskBase*, int, int) { ++events.finishCount; }));
    ASSERT_TRUE(waitUntil([&] { return reported.load(); }));
    // Stopping blocks until the running task returns, and that task waits for release, so the stop
    // needs a thread of its own.
    std::thread stopper([&] { pool.stop(); });
    // Ends the task while the stop waits for it; it completes as stopped work.
    release.store(true);
    stopper.join();

    target().processIncoming();
    EXPECT_TRUE(events.fractions.empty());
    EXPECT_EQ(events.finishCount, 0);

    // The restarted pool's work reports as usual.
    pool.start();
    // Recorded apart from the first task's events, so a late report of the old task cannot pass
    // for one of the new.
    TaskEvents fresh;
    ASSERT_TRUE(pool.submitTask(
        [](ThreadTaskBase* task) {
            task->addProgress(0.5f, "new project");
            return 0;
        },
        [&](ThreadTaskBase*, float f, const std::string& caption) {
            fresh.fractions.push_back(f);
            fresh.captions.push_back(caption);
        },
        [&](ThreadTaskBase*, int cancelled, int result) {
            ++fresh.finishCount;
            fresh.cancelled = cancelled;
            fresh.result = result;
        }));
    ASSERT_TRUE(threadtest::dispatchUntil(target(), [&] { return fresh.finishCount == 1; }));
    EXPECT_EQ(fresh.fractions, std::vector<float>{0.5f});
    EXPECT_EQ(fresh.captions, std::vector<std::string>{"new project"});
    EXPECT_EQ(fresh.cancelled, 0);
    EXPECT_EQ(fresh.result, 0);
    // Looked at again after the new task's records were dispatched, in case an old one arrived
    // along with them.
    EXPECT_TRUE(events.fractions.empty());
    EXPECT_EQ(events.finishCount, 0);
}

TEST_F(ThreadPoolTest, StopEndsARunAndWaitWhoseChildrenNeverRan)
{
    auto poolOwner = std::make_unique<ThreadPool>(1);
    ThreadPool& pool = *poolOwner;
    std::atomic<bool> cancel{false};
    std::atomic<bool> started{false};
    TaskEvents blockerEvents;
    ThreadTask* blocker = makeBlocker(nullptr, &cancel, &started, &blockerEvents, nullptr);
    blocker->setPool(&pool);
    ASSERT_TRUE(pool.submit(blocker));
    ASSERT_TRUE(waitUntil([&] { return started.load(); }));

    std::atomic<int> childRuns{0};
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        // Built on a plain thread that has no message system. The test never deletes it:
        // runAndWait() takes over ownership, so the pointer must not be used after that call.
        auto* loop = new ThreadGroupTask_NonePecentNoneEnd(&pool);
        for (int i = 0; i < 3; ++i) {
            loop->addChildTask([&](ThreadTaskBase*) {
                childRuns.fetch_add(1);
                return 0;
            });
        }
        loop->runAndWait();
        returned.store(true);
    });
    // Three queued tasks show that the waiter has handed out its children and that the only worker
    // is still held by the blocker.
    ASSERT_TRUE(waitUntil([&] { return pool.queuedTasks() == 3; }));
    pool.stop();
    // Returns only if children discarded by the stop still count as ended for the waiting loop;
    // otherwise the waiter would hang here.
    waiter.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(childRuns.load(), 0);
}

TEST_F(ThreadPoolTest, StartAfterStopMakesFreshWorkers)
{
    auto poolOwner = std::make_unique<ThreadPool>(3);
    ThreadPool& pool = *poolOwner;
    for (int round = 0; round < 3; ++round) {
        pool.stop();
        EXPECT_EQ(pool.runningWorkers(), 0);
        pool.start();
        // Read without waiting, so start() has to count all three workers by the time it returns.
        EXPECT_EQ(pool.runningWorkers(), 3);
        std::atomic<int> ran{0};
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(pool.submitTaskNoCallback([&](ThreadTaskBase*) {
                ran.fetch_add(1);
                return 0;
            }));
        // The tasks write to a counter that lives for one round, so the round must not end before
        // the tenth has run.
        ASSERT_TRUE(waitUntil([&] { return ran.load() == 10; }));
    }
}

TEST_F(ThreadPoolTest, StopRightAfterStartWaitsForEveryThread)
{
    // Repeated because the outcome depends on how far the new threads have come when the stop
    // reaches them, which differs from round to round.
    for (int round = 0; round < 20; ++round) {
        auto poolOwner = std::make_unique<ThreadPool>(4);
        ThreadPool& pool = *poolOwner;
        pool.stop();
        EXPECT_EQ(pool.runningWorkers(), 0);
    }
}

TEST_F(ThreadPoolTest, DestroyingThePoolDeletesQueuedTasksUnrun)
{
    std::atomic<int> runs{0};
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> guard = alive;
    {
        auto poolOwner = std::make_unique<ThreadPool>(1);
        ThreadPool& pool = *poolOwner;
        std::atomic<bool> cancel{false};
        std::atomic<bool> started{false};
        TaskEvents events;
        ThreadTask* blocker = makeBlocker(nullptr, &cancel, &started, &events, nullptr);
        blocker->setPool(&pool);
        ASSERT_TRUE(pool.submit(blocker));
        ASSERT_TRUE(waitUntil([&] { return started.load(); }));
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(pool.submitTaskNoCallback([&runs, alive](ThreadTaskBase*) {
                runs.fetch_add(1);
                return 0;
            }));
        // From here on only the five queued lambdas keep the value alive, so an expired guard
        // below means that all of them were destroyed.
        alive.reset();
    }
    EXPECT_TRUE(guard.expired());
    EXPECT_EQ(runs.load(), 0);
}

}  // namespace
