/*
 * Runs tasks on a scene manager's worker threads and checks that each index runs once per call,
 * whether the caller waits at once or later. A task counts its runs per index in atomics, which
 * the test thread reads only after a wait or after the scene is gone. Exceptions thrown by a
 * worker must reach the waiting thread and leave the workers usable.
 */
#include <atomic>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/UniformScalableTask.h"

using namespace VORN;

namespace {

// Counts how often each index ran; records a wrong thread count.
class CountingTask : public UniformScalableTask {
public:
    // One counter for each worker; their number doubles as the thread count that execute expects.
    // The vector is sized once here, as atomics cannot be copied or moved.
    explicit CountingTask(size_t n) : counts(n) {}
    void execute(size_t threadId, size_t numThreads) override
    {
        // Runs on a worker, so a wrong call is only flagged for the test thread to check.
        // Returning here also keeps a bad index from reaching outside the counters.
        if (numThreads != counts.size() || threadId >= counts.size()) {
            badCall = true;
            return;
        }
        counts[threadId].fetch_add(1);
    }
    std::vector<std::atomic<int>> counts;
    std::atomic<bool> badCall{false};
};

class ThrowingTask : public UniformScalableTask {
public:
    void execute(size_t threadId, size_t) override
    {
        // Only index 0 throws; the other workers finish normally, so there is one exception to
        // pass on.
        if (threadId == 0)
            throw std::runtime_error("task failed");
    }
};

class ScalableTaskTest : public ::testing::TestWithParam<size_t> {
protected:
    Root root;
};

TEST_P(ScalableTaskTest, EveryIndexRunsExactlyOncePerCall)
{
    const size_t workers = GetParam();
    SceneManager* scene = root.createSceneManager(ST_GENERIC, workers, INSTANCING_CULLING_THREADED, "scene");
    ASSERT_EQ(scene->getNumWorkerThreads(), workers);
    CountingTask task(workers);
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        scene->executeUserScalableTask(&task, true);
        // Checked after every round: a skipped index shows as a count too low, a repeated one as
        // too high.
        for (size_t i = 0; i < workers; ++i)
            ASSERT_EQ(task.counts[i].load(), round + 1) << "index " << i << " round " << round;
    }
    EXPECT_FALSE(task.badCall);
}

TEST_P(ScalableTaskTest, WithoutWaitingTheNextCallOrTheWaitCompletesTheTask)
{
    const size_t workers = GetParam();
    SceneManager* scene = root.createSceneManager(ST_GENERIC, workers, INSTANCING_CULLING_THREADED, "scene");
    CountingTask task(workers);
    scene->executeUserScalableTask(&task, false);
    // The first task may still be running here. It must be completed, not dropped or overlaid, for
    // each index to reach 2.
    scene->executeUserScalableTask(&task, false);
    scene->waitForPendingUserScalableTask();
    for (size_t i = 0; i < workers; ++i)
        EXPECT_EQ(task.counts[i].load(), 2);
    scene->waitForPendingUserScalableTask();  // nothing pending: returns at once
}

INSTANTIATE_TEST_SUITE_P(WorkerCounts, ScalableTaskTest, ::testing::Values(size_t(1), size_t(2), size_t(8)));

TEST(ScalableTask, ZeroWorkersMeansOne)
{
    Root root;
    SceneManager* scene = root.createSceneManager(ST_GENERIC, 0, INSTANCING_CULLING_SINGLETHREAD, "scene");
    EXPECT_EQ(scene->getNumWorkerThreads(), 1u);
}

TEST(ScalableTask, AFailingTaskIsReportedToTheWaiterAndTheWorkersGoOn)
{
    Root root;
    SceneManager* scene = root.createSceneManager(ST_GENERIC, 4, INSTANCING_CULLING_THREADED, "scene");
    ThrowingTask failing;
    EXPECT_THROW(scene->executeUserScalableTask(&failing, true), std::runtime_error);

    scene->executeUserScalableTask(&failing, false);
    // Without waiting, the exception is kept back until the wait and thrown there.
    EXPECT_THROW(scene->waitForPendingUserScalableTask(), std::runtime_error);

    // After two failures the same four workers must still run a normal task in full.
    CountingTask task(4);
    scene->executeUserScalableTask(&task, true);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(task.counts[i].load(), 1);
}

TEST(ScalableTask, DestroyingTheSceneWaitsForAPendingTask)
{
    // Declared outside the block so that it outlives the root: workers may still be using it while
    // the scene is being destroyed.
    CountingTask task(3);
    {
        Root root;
        SceneManager* scene = root.createSceneManager(ST_GENERIC, 3, INSTANCING_CULLING_THREADED, "scene");
        scene->executeUserScalableTask(&task, false);
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(task.counts[i].load(), 1);
}

}  // namespace
