#include "model/ObjectManagerServices.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app/GraphicsShell.h"
#include "app/GraphicsSystem.h"
#include "app/ProjectFrontEnd.h"
#include "foundation/DeferredRelease.h"
#include "foundation/LogBase.h"
#include "model/CollisionManager3.h"
#include "model/ObjectRefresh.h"
#include "model/UndoStack.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "runtime/ThreadTasks.h"
#include "ui/GUI_Main.h"

namespace zel {

void ObjectManagerServices::changeInputSuspension(int delta)
{
    inputSuspension_ += delta;
    if (GraphicsSystem* gs = GraphicsSystem::getSingletonPtr())
        if (GraphicsShell* shell = gs->shell())
            shell->changeEventSuspension(delta);
}

void ObjectManagerServices::clearViewSelection()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr()) {
        main->clearHighlightedObjects();
        main->endIsolation();
        main->clearSelection(nullptr, false, false);
    }
}

void ObjectManagerServices::switchMainWindowPhase(int phase)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->switchPhase(phase);
}

int ObjectManagerServices::workPhase() const
{
    const GraphicsSystem* gs = GraphicsSystem::getSingletonPtr();
    return gs ? gs->workPhase : 0;
}

void ObjectManagerServices::setWorkPhase(int phase)
{
    if (GraphicsSystem* gs = GraphicsSystem::getSingletonPtr())
        gs->setWorkPhase(phase);
}

void ObjectManagerServices::setGraphicsLoading(bool on)
{
    if (GraphicsSystem* gs = GraphicsSystem::getSingletonPtr())
        gs->busy = on;
}

void ObjectManagerServices::queueDeferred(std::function<void()> call)
{
    if (GraphicsSystem* gs = GraphicsSystem::getSingletonPtr()) {
        gs->queueDeferred(GraphicsSystem::kDeferredA, std::move(call));
        return;
    }
    // Tools without a frame loop finish the load at once.
    call();
}

void ObjectManagerServices::setPickingEnabled(bool on)
{
    CollisionManager3* cm = CollisionManager3::getSingletonPtr();
    if (!cm)
        return;
    if (!on)
        cm->enabled.store(0);
    // Taking and releasing the lock byte: no query or rebuild is still at work afterwards.
    uint8_t expected = 0;
    while (!cm->busy.compare_exchange_weak(expected, 1)) {
        expected = 0;
        std::this_thread::yield();
    }
    cm->busy.store(0);
    if (on)
        cm->enabled.store(1);
}

namespace {

// What the worker tasks of one wave share. Each task keeps it alive, so that a task that comes
// after the wave has ended finds no job left and lets go.
struct WorkerWave {
    std::vector<std::function<void()>> jobs;
    size_t count = 0;
    // Jobs a task takes at once, one after another: neighbours in the wave (the panels of one
    // region) then mostly run on one worker instead of meeting on the locks and counts they share.
    size_t run = 1;
    // The first job of the next run to take; goes past count as tasks find none left.
    std::atomic<size_t> next{0};
    // Jobs neither done nor dropped: whoever brings it to zero ends the wave.
    std::atomic<size_t> outstanding{0};
    // Tasks that have not let go yet (run to their end, or deleted unrun by a stopping pool).
    std::atomic<size_t> tasksLeft{0};
    DeferredReleases retired;
    std::mutex mutex;
    std::condition_variable ended;
    std::atomic<bool> done{false};

    void finish(size_t jobsEnded)
    {
        if (jobsEnded == 0 || outstanding.fetch_sub(jobsEnded) != jobsEnded)
            return;
        std::lock_guard lock(mutex);
        done.store(true);
        ended.notify_all();
    }

    void takeJobs()
    {
        for (size_t first = next.fetch_add(run); first < count; first = next.fetch_add(run)) {
            const size_t end = std::min(count, first + run);
            for (size_t i = first; i < end; ++i) {
                {
                    DeferredReleaseScope parked(retired);
                    // What the job has refreshed is queued once, when it ends.
                    ObjectRefreshBatch refreshes;
                    jobs[i]();
                }
                finish(1);
            }
        }
    }

    // The last task to let go drops the jobs no task is left to take: those a stopping pool's
    // deleted tasks would have taken (as a stopping pool drops the queued jobs of a group).
    void letGo()
    {
        if (tasksLeft.fetch_sub(1) != 1)
            return;
        // Every run before `from` was taken whole by a task that ran it to its end.
        const size_t from = next.exchange(count);
        if (from < count)
            finish(count - from);
    }
};

// One worker task's hold on its wave; a task deleted without running lets go when it goes.
struct WorkerWaveTask {
    std::shared_ptr<WorkerWave> wave;
    bool ran = false;
    explicit WorkerWaveTask(std::shared_ptr<WorkerWave> w) : wave(std::move(w)) {}
    ~WorkerWaveTask()
    {
        if (!ran)
            wave->letGo();
    }
    WorkerWaveTask(const WorkerWaveTask&) = delete;
    WorkerWaveTask& operator=(const WorkerWaveTask&) = delete;
};

// How long the waiting thread sleeps at most between two rounds of freeing what the jobs parked.
constexpr auto kWaveReleaseInterval = std::chrono::microseconds(200);

}  // namespace

void runWaveAsTaskGroup(ThreadPool& pool, std::vector<std::function<void()>> jobs)
{
    if (jobs.empty())
        return;
    // What the jobs let go of on the workers is freed here, on the waiting thread, while it waits
    // and after (shared, so that a job outliving the wait still hands over to a live collector).
    auto retired = std::make_shared<DeferredReleases>();
    auto* group = new ThreadGroupTask_NonePecentNoneEnd(&pool);
    for (auto& job : jobs)
        group->addChildTask([job = std::move(job), retired](ThreadTaskBase*) {
            DeferredReleaseScope parked(*retired);
            // What the job has refreshed is queued once, when it ends.
            ObjectRefreshBatch refreshes;
            job();
            return 0;
        });
    group->runAndWait([&retired] { retired->release(); });
    retired->release();
}

size_t waveRunLength(size_t jobs, size_t workers)
{
    // Runs short enough that every worker still takes a few dozen of them: the last runs to end
    // keep the others waiting no longer than a few jobs do.
    constexpr size_t kLongestRun = 8;
    constexpr size_t kRunsPerWorker = 32;
    return std::clamp(jobs / (std::max<size_t>(workers, 1) * kRunsPerWorker), size_t(1), kLongestRun);
}

void runWaveOnWorkers(ThreadPool& pool, std::vector<std::function<void()>> jobs)
{
    const size_t run = waveRunLength(jobs.size(), size_t(std::max(pool.workerCount(), 1)));
    runWaveOnWorkers(pool, std::move(jobs), run);
}

void runWaveOnWorkers(ThreadPool& pool, std::vector<std::function<void()>> jobs, size_t jobsPerTake)
{
    if (jobs.empty())
        return;
    // No task, queue entry or progress report a job: as many tasks as workers take the jobs in
    // turn, and the waiting thread frees what they park as it comes.
    auto wave = std::make_shared<WorkerWave>();
    wave->count = jobs.size();
    wave->run = std::clamp<size_t>(jobsPerTake, 1, wave->count);
    wave->outstanding.store(jobs.size());
    wave->jobs = std::move(jobs);
    const size_t runs = (wave->count + wave->run - 1) / wave->run;
    const size_t taskCount = std::min(runs, size_t(std::max(pool.workerCount(), 1)));
    wave->tasksLeft.store(taskCount);
    std::vector<std::shared_ptr<WorkerWaveTask>> holds;
    std::vector<ThreadTaskBase*> tasks;
    holds.reserve(taskCount);
    tasks.reserve(taskCount);
    for (size_t t = 0; t < taskCount; ++t) {
        auto hold = std::make_shared<WorkerWaveTask>(wave);
        holds.push_back(hold);
        auto* task = new ThreadTask_NoCallback(ThreadTaskBase::TopLevel, nullptr, nullptr,
                                               [hold](ThreadTaskBase*) {
                                                   hold->ran = true;
                                                   hold->wave->takeJobs();
                                                   hold->wave->letGo();
                                                   return 0;
                                               });
        task->setPool(&pool);
        tasks.push_back(task);
    }
    if (!pool.submitMany(tasks)) {
        // Nothing was queued: the jobs run here instead of being lost.
        for (const auto& hold : holds)
            hold->ran = true;
        for (ThreadTaskBase* task : tasks)
            delete task;
        wave->takeJobs();
    }
    holds.clear();
    while (!wave->done.load()) {
        wave->retired.release();
        std::unique_lock lock(wave->mutex);
        wave->ended.wait_for(lock, kWaveReleaseInterval, [&wave] { return wave->done.load(); });
    }
    wave->retired.release();
    // The jobs' captures go here, on the calling thread; a task still to come reads only the
    // counters.
    std::vector<std::function<void()>>().swap(wave->jobs);
}

void ObjectManagerServices::runWave(std::vector<std::function<void()>> jobs)
{
    if (jobs.empty())
        return;
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    if (!pool) {
        for (auto& job : jobs)
            job();
        return;
    }
    runWaveOnWorkers(*pool, std::move(jobs));
}

void ObjectManagerServices::runGroupThenReport(std::vector<std::function<void()>> jobs, std::function<void()> report)
{
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    if (!pool) {
        for (auto& job : jobs)
            job();
        report();
        return;
    }
    ThreadTaskBase* group =
        pool->createGroupTaskNoPercent([report = std::move(report)](ThreadTaskBase*, int, int) { report(); });
    for (auto& job : jobs)
        group->addChildTask([job = std::move(job)](ThreadTaskBase*) {
            job();
            return 0;
        });
    group->submitChildren(true);
}

void ObjectManagerServices::print(const std::string& text, int level) { consolePrint(text, level, kConsoleBlack); }

void ObjectManagerServices::messageBox(const std::string& title, const std::string& text)
{
    if (GraphicsSystem* gs = GraphicsSystem::getSingletonPtr()) {
        gs->frontEnd().showMessageBox(text, title, ProjectFrontEnd::MessageIcon::Information);
        return;
    }
    consolePrint(text, kConsoleNotice, kConsoleBlack);
}

bool ObjectManagerServices::askYesNo(const std::string& title, const std::string& text)
{
    (void)title, (void)text;
    return false;
}

void ObjectManagerServices::clearUndoLists()
{
    if (UndoStack* undo = UndoStack::getSingletonPtr()) {
        undo->clear();
        undo->clearSecondList();
    }
}

}  // namespace zel
