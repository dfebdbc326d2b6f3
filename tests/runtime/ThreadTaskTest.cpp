/*
 * Checks the tasks themselves: how progress adds up, how children complete their parent, how
 * failure and cancel reach the finish callback, and who frees a task. Work runs on pool workers,
 * but progress and finish callbacks run when the main thread's system dispatches, so tests submit
 * and then dispatch until a finish is counted. Pools of one worker are used where children must
 * end in a known order, larger ones where they should overlap. Tasks belong to the pool machinery
 * once submitted, so results are read from recorded events and counters instead of from the task.
 */
#include "runtime/ThreadTaskBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "ThreadTestSupport.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTasks.h"

using namespace zel;
using threadtest::dispatchUntil;
using threadtest::handOverAtOnceClock;
using threadtest::RecordingSystem;
using threadtest::TaskEvents;
using threadtest::waitUntil;

namespace {

class ThreadTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        target().processIncoming();
        target().messages.clear();
    }
    RecordingSystem& target() { return threadtest::mainThreadSystem(); }

    // Dispatches while it waits, so it must be called on the thread that owns the target. It
    // returns at the first finish; a test that wants to rule out a second one has to dispatch
    // again.
    bool waitForFinish(const TaskEvents& events)
    {
        return dispatchUntil(target(), [&] { return events.finishCount > 0; });
    }
};

// Keeps a reference to the events, which must therefore outlive the task's last report. The note
// puts progress, stages and finish into one list so that their order can be compared.
TaskProgress recordProgress(TaskEvents& events)
{
    return [&events](ThreadTaskBase*, float fraction, const std::string& caption) {
        events.fractions.push_back(fraction);
        events.captions.push_back(caption);
        events.note("progress");
    };
}

TaskFinish recordFinish(TaskEvents& events)
{
    return [&events](ThreadTaskBase*, int cancelled, int result) {
        // Counted, not flagged, so that a parent completing twice shows up.
        ++events.finishCount;
        events.cancelled = cancelled;
        events.result = result;
        events.note("finish");
    };
}

// A blocking loop whose destruction can be seen.
class CountedLoop : public ThreadGroupTask_NonePecentNoneEnd {
public:
    CountedLoop(ThreadPool* pool, std::atomic<int>* destroyed) : ThreadGroupTask_NonePecentNoneEnd(pool), destroyed_(destroyed)
    {
    }
    // A blocking loop is built without callbacks, so its destructor is how a test learns that it
    // was freed.
    ~CountedLoop() override { destroyed_->fetch_add(1); }

private:
    // Borrowed; the counter must stay alive until the loop is freed, which can be well after
    // runAndWait() has returned.
    std::atomic<int>* destroyed_;
};

TEST_F(ThreadTaskTest, GroupOfFourChildrenReportsQuartersThenFinishes)
{
    auto poolOwner = std::make_unique<ThreadPool>(1);
    ThreadPool& pool = *poolOwner;
    TaskEvents events;
    ThreadTaskBase* group = pool.createGroupTask(recordProgress(events), recordFinish(events));
    // Progress is counted in whole units, and 100000 of them make up the full task.
    EXPECT_EQ(group->share(), 100000);
    for (int i = 0; i < 4; ++i)
        group->addChildTask([](ThreadTaskBase*) { return 0; });
    ASSERT_TRUE(group->submitChildren(true));
    ASSERT_TRUE(waitForFinish(events));
    // The children report nothing themselves; ending is what fills in a child's part. Four
    // children split 100000 units into 25000 each, and with one worker they end one by one, giving
    // 0.25, 0.5, 0.75 and 1.0.
    EXPECT_EQ(events.fractions, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(events.order, (std::vector<std::string>{"progress", "progress", "progress", "progress", "finish"}));
    EXPECT_EQ(events.cancelled, 0);
    EXPECT_EQ(events.result, 0);
}

TEST_F(ThreadTaskTest, AFailingChildFailsTheParent)
{
    struct Case {
        std::vector<int> childResults;
        int expected;
    };
    // Any nonzero child result turns into -1 for the parent: 1, -1 and 7 all do. The first case
    // shows that a later success does not clear the failure, the last that the child's own code is
    // not passed on.
    const Case cases[] = {{{0, 1, 0}, -1}, {{0, 0, 0}, 0}, {{-1}, -1}, {{0, 0, 7}, -1}};
    auto poolOwner = std::make_unique<ThreadPool>(2);
    ThreadPool& pool = *poolOwner;
    for (const Case& c : cases) {
        TaskEvents events;
        // A fresh group for each case, as a group is used up once it has finished.
        ThreadTaskBase* group = pool.createGroupTaskNoPercent(recordFinish(events));
        for (int r : c.childResults)
            group->addChildTask([r](ThreadTaskBase*) { return r; });
        ASSERT_TRUE(group->submitChildren(true));
        ASSERT_TRUE(waitForFinish(events));
        EXPECT_EQ(events.result, c.expected);
        EXPECT_EQ(events.cancelled, 0);
        EXPECT_EQ(events.finishCount, 1);
    }
}

TEST_F(ThreadTaskTest, SubmittingNoChildrenCompletesAtOnce)
{
    auto poolOwner = std::make_unique<ThreadPool>(1);
    ThreadPool& pool = *poolOwner;
    TaskEvents events;
    ThreadTaskBase* group = pool.createGroupTask(recordProgress(events), recordFinish(events));
    // False means that no child went out, not that the group is still the caller's: it completes
    // by itself with result 0 and must not be used again.
    EXPECT_FALSE(group->submitChildren(true));
    ASSERT_TRUE(waitForFinish(events));
    EXPECT_EQ(events.cancelled, 0);
    EXPECT_EQ(events.result, 0);
    // Not even a closing 1.0 is sent when there were no children to report for.
    EXPECT_TRUE(events.fractions.empty());
}

TEST_F(ThreadTaskTest, ProgressPastTheEndReportsOneOnce)
{
    auto poolOwner = std::make_unique<ThreadPool>(1);
    ThreadPool& pool = *poolOwner;
    TaskEvents events;
    ASSERT_TRUE(pool.submitTask(
        [](ThreadTaskBase* task) {
            // The sum is capped at the whole: 0.6 is reported, then 1.2 becomes 1.0 with caption
            // "b". The third step finds nothing left to add, so "c" never reaches the callback.
            task->addProgress(0.6f, "a");
            task->addProgress(0.6f, "b");
            task->addProgress(0.3f, "c");
            return 0;
        },
        recordProgress(events), recordFinish(events)));
    ASSERT_TRUE(waitForFinish(events));
    EXPECT_EQ(events.fractions, (std::vector<float>{0.6f, 1.0f}));
    EXPECT_EQ(events.captions, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ThreadTaskTest, ShareCapsASingleStep)
{
    auto poolOwner = std::make_unique<ThreadPool>(1);
    ThreadPool& pool = *poolOwner;
    TaskEvents events;
    std::atomic<int> reportedAfter{0};
    ASSERT_TRUE(pool.submitTask(
        [&](ThreadTaskBase* task) {
            task->setShare(20000);
            // Raises the counter directly, without the report that addProgress() would send, so
            // that one report has to cover the whole jump.
            task->progress().fetch_add(50000);
            task->reportProgress("step");
            // Read inside the work, while the task is sure to exist. The step of 50000 is shown as
            // 20000, yet all 50000 count as reported, so the other 30000 do not turn up in a later
            // report.
            reportedAfter.store(task->reportedProgress());
            return 0;
        },
        recordProgress(events), recordFinish(events)));
    ASSERT_TRUE(waitForFinish(events));
    EXPECT_EQ(events.fractions, std::vector<float>{0.2f});
    EXPECT_EQ(reportedAfter.load(), 50000);
}

TEST_F(ThreadTaskTest, AddProgressRoundsToWholeUnits)
{
    struct Case {
        float fraction;
        int units;
    };
    // One third is 33333.3 units and rounds down; two thirds is 66666.7 and rounds up to 66667,
    // where plain truncation would give 66666.
    const Case cases[] = {{1.0f / 3.0f, 33333}, {2.0f / 3.0f, 66667}, {0.25f, 25000}, {0.0f, 0}};
    for (const Case& c : cases) {
        // Lives on the stack and is never submitted. With null for every pointer it has nobody to
        // report to, and the counting must work all the same.
        ThreadTask_NoCallback task(ThreadTaskBase::TopLevel, nullptr, nullptr, nullptr);
        task.addProgress(c.fraction, "");
        EXPECT_EQ(task.progress().load(), c.units) << c.fraction;
        EXPECT_EQ(task.reportedProgress(), c.units);
    }
}

TEST_F(ThreadTaskTest, NewTasksStartUnrunWithRisingSequenceNumbers)
{
    ThreadTask_NoCallback first(ThreadTaskBase::TopLevel, nullptr, nullptr, nullptr);
    ThreadTask_NoCallback second(ThreadTaskBase::TopLevel, nullptr, nullptr, nullptr);
    // The status of -1 marks a task that has not run. The result already starts at 0, so it cannot
    // tell an unrun task from a successful one.
    EXPECT_EQ(first.status(), -1);
    EXPECT_EQ(first.result(), 0);
    // Only the order is compared, since tasks made by earlier tests have drawn numbers as well.
    EXPECT_GT(second.sequenceNumber(), first.sequenceNumber());
    EXPECT_FALSE(first.isStale());
}

TEST_F(ThreadTaskTest, TaskMadeWithoutASystemIsDeletedSilently)
{
    auto poolOwner = std::make_unique<ThreadPool>(2);
    ThreadPool& pool = *poolOwner;
    TaskEvents events;
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> guard = alive;
    std::atomic<int> ran{0};
    // A task takes its target from the thread that creates it. A fresh thread has no message
    // system, so this task gets a null one, even though the main thread has its own.
    std::thread([&, alive] {
        EXPECT_EQ(currentThreadMessageSystem(), nullptr);
        // A failing ASSERT inside this lambda leaves only the lambda, not the whole test.
        ASSERT_TRUE(pool.submitTask(
            [&ran, alive](ThreadTaskBase* task) {
                EXPECT_EQ(task->targetSystem(), nullptr);
                task->addProgress(0.5f, "nobody listens");
                ran.fetch_add(1);
                return 0;
            },
            recordProgress(events), recordFinish(events)));
    }).join();
    alive.reset();
    // With no finish message to wait for, the release of the captured pointer is the sign that the
    // task was deleted. Its work has returned by then, so the run count below is final.
    ASSERT_TRUE(waitUntil([&] { return guard.expired(); }));
    target().processIncoming();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_TRUE(events.fractions.empty());
    EXPECT_EQ(events.finishCount, 0);
}

TEST_F(ThreadTaskTest, RunAndWaitWithoutChildrenReturnsAtOnce)
{
    auto poolOwner = std::make_unique<ThreadPool>(2);
    ThreadPool& pool = *poolOwner;
    std::atomic<int> destroyed{0};
    // Without a system the task is gone on return.
    std::thread([&] { (new CountedLoop(&pool, &destroyed))->runAndWait(); }).join();
    // Read straight after the join, with no dispatch in between, so the loop must have been
    // deleted inside runAndWait().
    EXPECT_EQ(destroyed.load(), 1);
    // With one, it travels to the system as its finish message.
    (new CountedLoop(&pool, &destroyed))->runAndWait();
    ASSERT_TRUE(dispatchUntil(target(), [&] { return destroyed.load() == 2; }));
}

TEST_F(ThreadTaskTest, RunAndWaitReturnsAfterEveryChild)
{
    auto poolOwner = std::make_unique<ThreadPool>(4);
    ThreadPool& pool = *poolOwner;
    pool.setClockForTesting(&handOverAtOnceClock);  // each round waits for its own hand-over
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> done{0};
        std::atomic<int> onCaller{0};
        std::atomic<int> destroyed{0};
        const auto caller = std::this_thread::get_id();
        auto* loop = new CountedLoop(&pool, &destroyed);
        for (int i = 0; i < 40; ++i) {
            // Captures locals of the round by reference, which holds only because runAndWait()
            // does not return before the last child has run.
            loop->addChildTask([&](ThreadTaskBase*) {
                if (std::this_thread::get_id() == caller)
                    onCaller.fetch_add(1);
                done.fetch_add(1);
                return 0;
            });
        }
        loop->runAndWait();
        // Checked without any waiting: all 40 increments must be visible to the caller at the
        // moment the call returns.
        EXPECT_EQ(done.load(), 40);
        EXPECT_EQ(onCaller.load(), 0);
        // The loop still points at this round's counter, so the round may not end until the
        // dispatch has freed the loop.
        ASSERT_TRUE(dispatchUntil(target(), [&] { return destroyed.load() == 1; }));
    }
}

TEST_F(ThreadTaskTest, RunAndWaitCallsTheWaitingHookOnTheCallerUntilTheChildrenAreDone)
{
    auto poolOwner = std::make_unique<ThreadPool>(4);
    ThreadPool& pool = *poolOwner;
    // Spares the final dispatch from sitting out the usual 50 ms between hand-overs.
    pool.setClockForTesting(&handOverAtOnceClock);
    std::atomic<int> destroyed{0};
    std::atomic<int> hookCalls{0};
    std::atomic<int> done{0};
    std::atomic<int> offCaller{0};
    const auto caller = std::this_thread::get_id();
    auto* loop = new CountedLoop(&pool, &destroyed);
    // Every child waits until the hook ran a few times: it must run while the caller waits.
    for (int i = 0; i < 8; ++i)
        loop->addChildTask([&](ThreadTaskBase*) {
            // Four of the eight children occupy all the workers here. If the hook ran only before
            // or after the wait, no child could ever end and the call would hang.
            while (hookCalls.load() < 3)
                std::this_thread::yield();
            done.fetch_add(1);
            return 0;
        });
    loop->runAndWait([&] {
        if (std::this_thread::get_id() != caller)
            offCaller.fetch_add(1);
        hookCalls.fetch_add(1);
    });
    EXPECT_EQ(done.load(), 8);
    // A lower bound only, because how often the hook runs beyond the third call depends on timing.
    EXPECT_GE(hookCalls.load(), 3);
    EXPECT_EQ(offCaller.load(), 0);
    ASSERT_TRUE(dispatchUntil(target(), [&] { return destroyed.load() == 1; }));
}

TEST_F(ThreadTaskTest, StageContinuationRunsOnceBeforeTheParentFinishes)
{
    struct Case {
        bool stageLast;
        int continuations;
    };
    // A continuation runs only if its child is the last to end. Added after three plain children
    // it runs once; added before them it is passed over, and the parent just finishes.
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.stageLast);
        auto poolOwner = std::make_unique<ThreadPool>(1);
        ThreadPool& pool = *poolOwner;  // one worker: children end in the order they were added
        TaskEvents events;
        std::atomic<int> continuations{0};
        std::atomic<ThreadTaskBase*> seenParent{nullptr};
        // Starts as true so that a continuation that never ran cannot satisfy the check for false
        // further down.
        std::atomic<bool> parentFinishedAtStage{true};
        ThreadTaskBase* group = pool.createGroupTask(recordProgress(events), recordFinish(events));
        auto addStage = [&] {
            group->addStageTask([](ThreadTaskBase*) { return 0; },
                                [&](ThreadTaskBase* parent) {
                                    continuations.fetch_add(1);
                                    seenParent.store(parent);
                                    // Asked inside the continuation, the one point where the
                                    // parent is certain to be still there.
                                    parentFinishedAtStage.store(parent->isFinished());
                                    events.note("stage");
                                });
        };
        if (!c.stageLast)
            addStage();
        for (int i = 0; i < 3; ++i)
            group->addChildTask([](ThreadTaskBase*) { return 0; });
        if (c.stageLast)
            addStage();
        ASSERT_TRUE(group->submitChildren(true));
        ASSERT_TRUE(waitForFinish(events));
        EXPECT_EQ(continuations.load(), c.continuations);
        if (c.stageLast) {
            // Compares addresses only. The group has finished by now and must not be dereferenced.
            EXPECT_EQ(seenParent.load(), group);
            // The parent had not completed (nor posted its finish message) yet.
            EXPECT_FALSE(parentFinishedAtStage.load());
            EXPECT_EQ(std::count(events.order.begin(), events.order.end(), "stage"), 1);
        }
        EXPECT_EQ(events.order.back(), "finish");
    }
}

TEST_F(ThreadTaskTest, ChildrenDoNotSwallowACancelRequest)
{
    auto poolOwner = std::make_unique<ThreadPool>(1);
    ThreadPool& pool = *poolOwner;
    TaskEvents events;
    // Starts as true on purpose, to show that constructing a top-level task clears the flag.
    std::atomic<bool> cancel{true};
    auto* group = new ThreadGroupTask(&target(), &cancel, recordProgress(events), recordFinish(events));
    group->setPool(&pool);
    EXPECT_FALSE(cancel.load());  // a new top-level task starts uncancelled
    std::atomic<int> sawCancel{0};
    // With one worker this child ends before the next begins, so the three others must all see the
    // cancel. If creating or running a child reset the flag, as a new top-level task does,
    // sawCancel would stay below 3.
    group->addChildTask([&](ThreadTaskBase*) {
        cancel.store(true);  // the user cancels while the first child runs
        return 0;
    });
    for (int i = 0; i < 3; ++i) {
        group->addChildTask([&](ThreadTaskBase* child) {
            if (child->isCancelled())
                sawCancel.fetch_add(1);
            return 0;
        });
    }
    ASSERT_TRUE(group->submitChildren(true));
    ASSERT_TRUE(waitForFinish(events));
    EXPECT_EQ(sawCancel.load(), 3);
    // The group counts as cancelled although every child ran to its end.
    EXPECT_EQ(events.cancelled, 1);
}

TEST_F(ThreadTaskTest, CancelledWorkReportsCancelled)
{
    auto poolOwner = std::make_unique<ThreadPool>(2);
    ThreadPool& pool = *poolOwner;
    TaskEvents events;
    std::atomic<bool> cancel{false};
    std::atomic<bool> started{false};
    auto* task = new ThreadTask(
        &target(), &cancel,
        [&](ThreadTaskBase* t) {
            started.store(true);
            waitUntil([&] { return t->isCancelled(); });
            // The work's own result is delivered next to the cancelled mark, not replaced by it.
            return 3;
        },
        recordProgress(events), recordFinish(events));
    task->setPool(&pool);
    ASSERT_TRUE(pool.submit(task));
    // The flag is raised only once the work is running, so the cancel meets a task in progress and
    // not one still in the queue.
    ASSERT_TRUE(waitUntil([&] { return started.load(); }));
    cancel.store(true);
    ASSERT_TRUE(waitForFinish(events));
    EXPECT_EQ(events.cancelled, 1);
    EXPECT_EQ(events.result, 3);
}

TEST_F(ThreadTaskTest, TaskThatSplitsItselfReportsItsOwnPartThenItsChildren)
{
    auto poolOwner = std::make_unique<ThreadPool>(1);
    ThreadPool& pool = *poolOwner;
    TaskEvents events;
    ASSERT_TRUE(pool.submitTask(
        [](ThreadTaskBase* task) {
            // The share has two effects. It caps a single report at 20000 units, which the steps
            // of 0.2 just fill, and it is what the children divide among themselves: 20000 / 4 =
            // 5000 each.
            task->setShare(20000);
            for (int i = 0; i < 4; ++i)
                task->addProgress(0.2f, "own");
            for (int i = 0; i < 4; ++i)
                task->addChildTask([](ThreadTaskBase*) { return 0; });
            task->submitChildren(true);
            return 0;  // the task is not touched after its children are out
        },
        recordProgress(events), recordFinish(events)));
    ASSERT_TRUE(waitForFinish(events));
    // The task's own steps lead to 0.8, then each child adds 0.05. The floats can be compared
    // exactly because the sum is kept in whole units, so no rounding error builds up.
    EXPECT_EQ(events.fractions, (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 0.85f, 0.9f, 0.95f, 1.0f}));
    EXPECT_EQ(events.result, 0);
}

TEST_F(ThreadTaskTest, ChildrenEndingBeforeTheirParentsRunReturnsCompleteItOnce)
{
    // Children finish while the parent's work is still running; the parent completes once,
    // after its work returned, and keeps a child's failure.
    auto poolOwner = std::make_unique<ThreadPool>(4);
    ThreadPool& pool = *poolOwner;
    pool.setClockForTesting(&handOverAtOnceClock);  // each round waits for its own hand-over
    for (int round = 0; round < 10; ++round) {
        TaskEvents events;
        std::atomic<int> childRuns{0};
        ASSERT_TRUE(pool.submitTask(
            [&childRuns](ThreadTaskBase* task) {
                for (int i = 0; i < 8; ++i) {
                    task->addChildTask([&childRuns, i](ThreadTaskBase*) {
                        childRuns.fetch_add(1);
                        // One failure among eight; it must survive the parent's own return value
                        // of 0 and come out as -1.
                        return i == 5 ? 1 : 0;
                    });
                }
                task->submitChildren(true);
                // Keeps the parent's work from returning until all children have run. The count
                // rises before a child has returned, so the short sleep after it leaves time for
                // their completions to be processed as well.
                waitUntil([&childRuns] { return childRuns.load() == 8; });
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return 0;
            },
            recordProgress(events), recordFinish(events)));
        ASSERT_TRUE(waitForFinish(events));
        EXPECT_EQ(events.finishCount, 1);
        EXPECT_EQ(events.result, -1);
        ASSERT_FALSE(events.fractions.empty());
        // Only the last fraction is fixed; the earlier ones depend on how the four workers
        // interleave.
        EXPECT_EQ(events.fractions.back(), 1.0f);
    }
}

TEST_F(ThreadTaskTest, ManyChildrenAndGrandchildrenReportRisingProgress)
{
    auto poolOwner = std::make_unique<ThreadPool>(4);
    ThreadPool& pool = *poolOwner;
    TaskEvents events;
    std::atomic<int> leaves{0};
    ThreadTaskBase* group = pool.createGroupTask(recordProgress(events), recordFinish(events));
    for (int i = 0; i < 200; ++i) {
        group->addChildTask([&leaves, i](ThreadTaskBase* child) {
            // Every tenth child splits again, so 20 of the 200 hand out four grandchildren each
            // and the other 180 are leaves themselves: 180 + 80 = 260.
            if (i % 10 == 0) {
                for (int g = 0; g < 4; ++g) {
                    child->addChildTask([&leaves](ThreadTaskBase* grandchild) {
                        grandchild->addProgress(0.5f, "");
                        leaves.fetch_add(1);
                        return 0;
                    });
                }
                // The child returns right after this, but it is complete only when its
                // grandchildren are, and the group in turn waits for the child.
                child->submitChildren(true);
                return 0;
            }
            for (int step = 0; step < 4; ++step)
                child->addProgress(0.25f, "");
            leaves.fetch_add(1);
            return 0;
        });
    }
    ASSERT_TRUE(group->submitChildren(true));
    ASSERT_TRUE(waitForFinish(events));
    EXPECT_EQ(leaves.load(), 180 + 20 * 4);
    EXPECT_EQ(events.result, 0);
    ASSERT_FALSE(events.fractions.empty());
    EXPECT_EQ(events.fractions.back(), 1.0f);
    // Strictly rising: although four workers report at the same time, no fraction may arrive twice
    // or after a larger one.
    for (size_t i = 1; i < events.fractions.size(); ++i)
        EXPECT_LT(events.fractions[i - 1], events.fractions[i]);
}

TEST_F(ThreadTaskTest, SubmitChildrenOrRunFallsBackToTheInlineCall)
{
    auto poolOwner = std::make_unique<ThreadPool>(2);
    ThreadPool& pool = *poolOwner;
    TaskEvents events;
    std::atomic<bool> inlineOnCaller{false};
    const auto caller = std::this_thread::get_id();
    ThreadTaskBase* group = pool.createGroupTaskNoPercent(recordFinish(events));
    // False again means that there were no children. The callable has then run on the calling
    // thread before the call returns, and the group completes with result 0.
    EXPECT_FALSE(group->submitChildrenOrRun(
        [&](ThreadTaskBase*) { inlineOnCaller.store(std::this_thread::get_id() == caller); }));
    ASSERT_TRUE(waitForFinish(events));
    EXPECT_TRUE(inlineOnCaller.load());
    EXPECT_EQ(events.finishCount, 1);
    EXPECT_EQ(events.result, 0);
}

TEST_F(ThreadTaskTest, InlineCallThatSubmitsChildrenTakesOverTheCompletion)
{
    auto poolOwner = std::make_unique<ThreadPool>(2);
    ThreadPool& pool = *poolOwner;
    TaskEvents events;
    std::atomic<int> childRuns{0};
    ThreadTaskBase* group = pool.createGroupTaskNoPercent(recordFinish(events));
    // The group has no children when this call begins, but the callable gives it five. Completion
    // now belongs to them, so submitChildrenOrRun() must not complete the group as well when the
    // callable returns.
    group->submitChildrenOrRun([&](ThreadTaskBase* task) {
        for (int i = 0; i < 5; ++i) {
            task->addChildTask([&](ThreadTaskBase*) {
                childRuns.fetch_add(1);
                return 0;
            });
        }
        task->submitChildren(true);
    });
    ASSERT_TRUE(waitForFinish(events));
    // The wait ended at the first finish; this dispatch would bring out a second one if it had
    // been sent.
    target().processIncoming();
    EXPECT_EQ(childRuns.load(), 5);
    EXPECT_EQ(events.finishCount, 1);
    EXPECT_EQ(events.result, 0);
}

TEST_F(ThreadTaskTest, SingleTaskVariantsCallTheirOwnCallbacks)
{
    auto poolOwner = std::make_unique<ThreadPool>(2);
    ThreadPool& pool = *poolOwner;
    // One recorder per variant, so a callback that reached the wrong task's recorder would be
    // noticed.
    TaskEvents withPercent, noPercent;
    std::atomic<int> noCallbackRuns{0};
    ASSERT_TRUE(pool.submitTask(
        [](ThreadTaskBase* task) {
            task->addProgress(1.0f, "done");
            return 0;
        },
        recordProgress(withPercent), recordFinish(withPercent)));
    ASSERT_TRUE(pool.submitTaskNoPercent(
        [](ThreadTaskBase* task) {
            task->addProgress(1.0f, "unseen");
            // A task's own nonzero result arrives unchanged as 2, whereas a failing child's would
            // reach its parent as -1.
            return 2;
        },
        recordFinish(noPercent)));
    ASSERT_TRUE(pool.submitTaskNoCallback([&](ThreadTaskBase*) {
        noCallbackRuns.fetch_add(1);
        return 0;
    }));
    // The variant without callbacks tells the main thread nothing, so its own counter has to be
    // watched alongside the two finish counts.
    ASSERT_TRUE(dispatchUntil(target(), [&] {
        return withPercent.finishCount == 1 && noPercent.finishCount == 1 && noCallbackRuns.load() == 1;
    }));
    EXPECT_EQ(withPercent.fractions, std::vector<float>{1.0f});
    EXPECT_EQ(withPercent.captions, std::vector<std::string>{"done"});
    EXPECT_EQ(withPercent.result, 0);
    EXPECT_TRUE(noPercent.fractions.empty());
    EXPECT_EQ(noPercent.result, 2);
}

// A chain of stages in the way multi-step builds use them: the last child of each stage queues
// the next stage's children (some stages have none and fall through inline) while the thread
// that ran the stage is still on its way out.
struct StageChain : std::enable_shared_from_this<StageChain> {
    static constexpr int kStages = 6;
    std::atomic<int> stagesRun{0};
    std::atomic<int> childRuns{0};

    // Stages 0 to 5 get 1, 0, 3, 4, 0 and 2 children, ten in all. Stages 1 and 4 are the empty
    // ones, for example 4 % 3 == 1.
    static int childrenOf(int stage) { return stage % 3 == 1 ? 0 : 1 + stage % 4; }

    void run(int stage, ThreadTaskBase* task)
    {
        // Counted before the end check, so the closing call with stage 6 counts too and a full
        // chain gives 7.
        stagesRun.fetch_add(1);
        // Returning without adding children ends the chain: nothing takes over the completion any
        // more, so the parent can finish.
        if (stage == kStages)
            return;
        // Held by the queued lambdas, so the chain lives as long as any stage can still run.
        auto self = shared_from_this();
        // All children of a stage get the same continuation, but only the one that ends last runs
        // it, so the next stage starts once.
        const TaskStage next = [self, stage](ThreadTaskBase* parent) { self->run(stage + 1, parent); };
        for (int i = 0; i < childrenOf(stage); ++i)
            task->addStageTask(
                [self](ThreadTaskBase*) {
                    self->childRuns.fetch_add(1);
                    return 0;
                },
                next);
        // Must stay the last use of the task. Once the children are out, another worker may run
        // the remaining stages and finish the parent before this call has returned.
        task->submitChildrenOrRun(next);
    }
};

TEST_F(ThreadTaskTest, ChainedStagesFinishTheParentOnceAfterTheLastStage)
{
    // More workers than any stage has children, so the next stage can start while the thread that
    // queued it is still leaving run().
    auto poolOwner = std::make_unique<ThreadPool>(8);
    ThreadPool& pool = *poolOwner;
    pool.setClockForTesting(&handOverAtOnceClock);  // each round waits for its own hand-over
    int expectedChildren = 0;
    for (int stage = 0; stage < StageChain::kStages; ++stage)
        expectedChildren += StageChain::childrenOf(stage);
    // Many rounds, because a double or lost completion would depend on a rare interleaving of
    // threads.
    for (int round = 0; round < 200; ++round) {
        TaskEvents events;
        auto chain = std::make_shared<StageChain>();
        ThreadTaskBase* group = pool.createGroupTaskNoPercent(recordFinish(events));
        // The first stage runs on the main thread; the later ones run on the worker whose child
        // ended last, or inline after an empty stage.
        chain->run(0, group);
        ASSERT_TRUE(waitForFinish(events)) << "round " << round;
        target().processIncoming();
        // Ends the test at the first bad round, so later rounds do not bury the one that matters.
        ASSERT_EQ(events.finishCount, 1) << "round " << round;
        EXPECT_EQ(chain->stagesRun.load(), StageChain::kStages + 1);
        EXPECT_EQ(chain->childRuns.load(), expectedChildren);
    }
}

}  // namespace
