#include "runtime/ThreadPool.h"

#include <concurrentqueue.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "os/SystemInfo.h"
#include "runtime/AllocatorTuning.h"
#include "runtime/ThreadTaskBase.h"
#include "runtime/ThreadTasks.h"

namespace zel {

namespace {

// Starts at 1 and grows with every stop, so a task made before a stop can tell it is stale.
std::atomic<uint64_t> poolGeneration{1};

constexpr size_t kTaskQueueCapacity = 4096;
constexpr size_t kCompletionQueueCapacity = 1024;
constexpr uint64_t kPumpIntervalMs = 50;
constexpr uint32_t kFirstWorkerIdleSleepMs = 25;
// A worker out of tasks looks for this long before it sleeps: the next task of a burst, or the
// next batch of a loop that submits batch after batch, is then taken without a wake-up.
constexpr uint32_t kIdleSpinMicroseconds = 20;
// A loop over runs that ends is often followed by the next within a millisecond (the passes of
// one numbering, one loop per export step): its workers look that long before they sleep, since
// waking them costs tens of microseconds a loop.
constexpr uint32_t kLoopLookMicroseconds = 1000;

}  // namespace

// One worker thread and what is needed to wake it and to cancel its task.
class PoolWorker {
public:
    std::mutex lock;  // guards the wait
    std::condition_variable wakeUp;
    // -1 no thread or thread ended; 0 waiting for work; 1 busy or polling.
    std::atomic<int> state{-1};
    std::atomic<bool> stopRequest{false};
    // Leave the wait without new work (stop).
    std::atomic<bool> wakeFlag{false};
    std::atomic<ThreadTaskBase*> currentTask{nullptr};
    // Held while the current task is set or cleared and while stop cancels it, so that stop
    // never touches a task the worker has let go.
    std::mutex taskLock;
    ThreadPool* pool = nullptr;
    size_t index = 0;
    std::thread thread;
    // The end of a hinted look after the current task (keepLookingAfterTask); only this
    // worker's thread reads and writes it.
    std::chrono::steady_clock::time_point lookUntil{};
};

namespace {

// The worker the calling thread is, if any.
thread_local PoolWorker* tCurrentWorker = nullptr;

}  // namespace

bool ThreadPool::keepLookingAfterTask(uint32_t microseconds)
{
    PoolWorker* worker = tCurrentWorker;
    if (!worker)
        return false;
    worker->lookUntil =
        std::max(worker->lookUntil, std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds));
    return true;
}

int ThreadPool::currentWorkerIndex()
{
    return tCurrentWorker ? int(tCurrentWorker->index) : -1;
}

// A waiting worker is claimed (state 0 -> 1) by the one who wakes it, so that the next task
// wakes another worker instead of signalling the same one again while it is still waking. A
// busy worker is only read: the exchange would take its state's cache line from it.
bool ThreadPool::claimIdle(PoolWorker* worker)
{
    int waiting = 0;
    if (worker->state.load(std::memory_order_relaxed) != 0 || !worker->state.compare_exchange_strong(waiting, 1))
        return false;
    waitingWorkers_.fetch_sub(1);
    return true;
}

void ThreadPool::enterWaiting(PoolWorker* worker)
{
    // Counted with a read-modify-write even when the count stays, so that the count's changes
    // and wakeIdle's reading of it are ordered: either the submitter counts this worker, or the
    // worker's next look at the queue finds the submitter's task.
    waitingWorkers_.fetch_add(worker->state.exchange(0) != 0 ? 1 : 0);
}

void ThreadPool::leaveWaiting(PoolWorker* worker)
{
    if (worker->state.exchange(1) == 0)
        waitingWorkers_.fetch_sub(1);
}

struct ThreadPool::Queues {
    Queues(size_t producers)
        : tasks(kTaskQueueCapacity, producers, producers), completed(kCompletionQueueCapacity, producers, producers)
    {
    }
    moodycamel::ConcurrentQueue<ThreadTaskBase*> tasks;
    moodycamel::ConcurrentQueue<ThreadTaskBase*> completed;
};

uint64_t ThreadPool::generation()
{
    return poolGeneration.load();
}

ThreadPool::ThreadPool(int workerCount)
    : workerCount_(workerCount > 0 ? workerCount : static_cast<int>(os::processorCount())),
      queues_(std::make_unique<Queues>(static_cast<size_t>(workerCount_))),
      clock_(&os::tickCountMs),
      idleSpinUs_(kIdleSpinMicroseconds),
      loopLookUs_(kLoopLookMicroseconds)
{
    // Workers regenerating members make and drop bars by the thousand: their arenas keep what
    // is freed instead of shrinking and growing again for every task.
    tuneAllocatorForWorkers();
    start();
}

ThreadPool::~ThreadPool()
{
    stop();
}

size_t ThreadPool::queuedTasks() const
{
    return queues_->tasks.size_approx();
}

void ThreadPool::start()
{
    std::vector<PoolWorker*> surplus;
    {
        std::unique_lock<std::shared_mutex> guard(workerListLock_);
        while (workers_.size() > static_cast<size_t>(workerCount_)) {
            surplus.push_back(workers_.back());
            workers_.pop_back();
        }
        while (workers_.size() < static_cast<size_t>(workerCount_)) {
            auto* worker = new PoolWorker;
            worker->pool = this;
            worker->index = workers_.size();
            workers_.push_back(worker);
        }
        for (PoolWorker* worker : workers_) {
            if (worker->state.load() != -1 || worker->thread.joinable())
                continue;
            worker->stopRequest.store(false);
            worker->state.store(1);
            // Counted before the thread exists, so a stop right after start waits for it.
            runningWorkers_.fetch_add(1);
            try {
                worker->thread = std::thread([this, worker] { workerLoop(worker); });
            } catch (...) {
                runningWorkers_.fetch_sub(1);
                worker->state.store(-1);
                throw;
            }
        }
    }
    // A surplus record lives until its thread has left the loop; joined outside the list lock,
    // which its last task may still need for a submission.
    for (PoolWorker* worker : surplus) {
        worker->stopRequest.store(true);
        {
            std::lock_guard<std::mutex> lock(worker->lock);
            worker->wakeFlag.store(true);
        }
        worker->wakeUp.notify_one();
        if (worker->thread.joinable())
            worker->thread.join();
        delete worker;
    }
}

void ThreadPool::stop()
{
    // Everything made before this point is now stale: whatever it still reports is dropped.
    poolGeneration.fetch_add(1);

    std::vector<PoolWorker*> workers;
    {
        std::unique_lock<std::shared_mutex> guard(workerListLock_);
        workers.swap(workers_);
    }
    for (PoolWorker* worker : workers) {
        std::lock_guard<std::mutex> lock(worker->taskLock);
        ThreadTaskBase* task = worker->currentTask.load();
        if (task && task->cancelFlag())
            task->cancelFlag()->store(true);
    }
    for (PoolWorker* worker : workers) {
        worker->stopRequest.store(true);
        {
            std::lock_guard<std::mutex> lock(worker->lock);
            worker->wakeFlag.store(true);
        }
        worker->wakeUp.notify_one();
    }
    for (PoolWorker* worker : workers) {
        if (worker->thread.joinable())
            worker->thread.join();
        delete worker;
    }

    ThreadTaskBase* task = nullptr;
    while (queues_->tasks.try_dequeue(task))
        task->discardUnrun();
    while (queues_->completed.try_dequeue(task))
        delete task;

    // Hand over what is pending now, so tasks travelling with their last message reach their
    // target, which deletes stale ones without calling them.
    std::lock_guard<VORN::LightweightMutex> guard(lock());
    flushOutgoing();
}

bool ThreadPool::submit(ThreadTaskBase* task)
{
    if (!task || !queues_->tasks.enqueue(task))
        return false;
    wakeIdle(1);
    return true;
}

bool ThreadPool::submitMany(std::vector<ThreadTaskBase*> tasks)
{
    if (tasks.empty())
        return true;
    if (!queues_->tasks.enqueue_bulk(tasks.begin(), tasks.size()))
        return false;
    wakeIdle(static_cast<int>(tasks.size()));
    return true;
}

void ThreadPool::signalWorker(PoolWorker* worker)
{
    // Taking the worker's lock once orders this signal after its last look at the queue, so
    // the signal cannot fall between that look and its wait.
    {
        std::lock_guard<std::mutex> lock(worker->lock);
    }
    worker->wakeUp.notify_one();
}

void ThreadPool::wakeIdle(int n)
{
    if (n <= 0)
        return;
    // Nobody waits: every worker is busy or still looking at the queue, and finds the task there.
    // Read with a read-modify-write, which orders the caller's queued task before the reading
    // (see enterWaiting).
    if (waitingWorkers_.fetch_add(0) <= 0)
        return;
    // Workers in a hinted look take as many tasks without a wake-up. Read with a read-modify-write
    // as well: a worker leaving the look afterwards finds the caller's task when it looks again.
    n -= lookingWorkers_.fetch_add(0);
    if (n <= 0)
        return;
    std::shared_lock<std::shared_mutex> guard(workerListLock_);
    for (PoolWorker* worker : workers_) {
        if (n <= 0)
            break;
        if (claimIdle(worker)) {
            signalWorker(worker);
            --n;
        }
    }
}

void ThreadPool::pump()
{
    const uint64_t now = clock_.load()();
    if (now < nextPumpTime_)
        return;
    nextPumpTime_ = now + kPumpIntervalMs;
    flushOutgoing();
    ThreadTaskBase* done = nullptr;
    while (queues_->completed.try_dequeue(done))
        delete done;
    wakeIdle(static_cast<int>(queues_->tasks.size_approx()));
}

void ThreadPool::pushCompleted(ThreadTaskBase* task)
{
    if (!queues_->completed.enqueue(task))
        delete task;  // nobody refers to a finished child any more
}

void ThreadPool::runTask(PoolWorker* worker, ThreadTaskBase* task)
{
    {
        std::lock_guard<std::mutex> lock(worker->taskLock);
        worker->currentTask.store(task);
    }
    task->holdForRun();
    task->progress_.fetch_add(0);
    task->reportProgress(std::string());
    task->run();
    // Still held, so the task is alive even if its children are all done by now.
    const bool handedOver = task->childrenSubmitted_;
    {
        std::lock_guard<std::mutex> lock(worker->taskLock);
        worker->currentTask.store(nullptr);
    }
    const bool completionWaiting = task->releaseRunHold();
    if (completionWaiting || !handedOver)
        task->complete();
}

bool ThreadPool::spinForWork(PoolWorker* worker)
{
    // The worker stays busy (state 1) meanwhile: a submitter wakes a sleeping worker instead,
    // and this one takes whatever is still queued when it looks again.
    const auto ready = [&] {
        return queues_->tasks.size_approx() != 0 || worker->stopRequest.load(std::memory_order_relaxed);
    };
    const auto now = std::chrono::steady_clock::now();
    if (worker->lookUntil <= now)
        return spinBriefly(idleSpinMicroseconds(), ready);
    // A hinted look: counted, so that a submitter leaves a sleeper asleep for this worker.
    const uint32_t microseconds = uint32_t(
        std::chrono::duration_cast<std::chrono::microseconds>(worker->lookUntil - now).count() + 1);
    worker->lookUntil = {};
    lookingWorkers_.fetch_add(1);
    const bool found = spinBriefly(std::max(microseconds, idleSpinMicroseconds()), ready);
    // Out of the count first, then the last look: a submitter that counted this worker (and woke
    // nobody for it) queued its task before the count changed, so the look finds it.
    lookingWorkers_.fetch_sub(1);
    return found || ready();
}

void ThreadPool::workerLoop(PoolWorker* worker)
{
    tCurrentWorker = worker;
    while (!worker->stopRequest.load()) {
        ThreadTaskBase* task = nullptr;
        if (queues_->tasks.try_dequeue(task)) {
            // A wake-up can land on a worker that is already leaving its wait for an earlier
            // task; the task it was meant for would then wait for worker 0's next pump, or for
            // ever while worker 0 is busy. Whoever takes a task passes a wake-up on while more
            // are queued.
            if (queues_->tasks.size_approx() != 0)
                wakeIdle(1);
            runTask(worker, task);
            continue;
        }
        if (spinForWork(worker))
            continue;
        if (worker->index == 0) {
            // The first worker never waits for work: it keeps messages and finished children
            // moving even when no task reports, pumping every 25 ms. A submitter may cut its
            // nap short, so that it takes a share of a burst of short tasks instead of sleeping
            // through it.
            {
                std::lock_guard<VORN::LightweightMutex> guard(lock());
                pump();
            }
            std::unique_lock<std::mutex> lock(worker->lock);
            enterWaiting(worker);
            if (queues_->tasks.size_approx() == 0 && !worker->wakeFlag.load() && !worker->stopRequest.load())
                // Against the system clock: the wait then goes through pthread_cond_timedwait,
                // which ThreadSanitizer follows (the steady-clock wait it does not).
                worker->wakeUp.wait_until(
                    lock, std::chrono::system_clock::now() + std::chrono::milliseconds(kFirstWorkerIdleSleepMs));
            leaveWaiting(worker);
            worker->wakeFlag.store(false);
            continue;
        }
        std::unique_lock<std::mutex> lock(worker->lock);
        idleWorkers_.fetch_add(1);
        worker->wakeFlag.store(false);
        while (true) {
            // Waiting again (also after a wake-up whose task another worker took first).
            enterWaiting(worker);
            if (queues_->tasks.size_approx() != 0 || worker->wakeFlag.load() || worker->stopRequest.load())
                break;
            worker->wakeUp.wait(lock);
        }
        leaveWaiting(worker);
        idleWorkers_.fetch_sub(1);
    }
    worker->state.store(-1);
    runningWorkers_.fetch_sub(1);
}

// ---- factories --------------------------------------------------------------------------------------

bool ThreadPool::submitTask(TaskWork work, TaskProgress progress, TaskFinish finish)
{
    auto* task = new ThreadTask(currentThreadMessageSystem(), nullptr, std::move(work), std::move(progress),
                                std::move(finish));
    task->setPool(this);
    if (submit(task))
        return true;
    delete task;
    return false;
}

bool ThreadPool::submitTaskNoPercent(TaskWork work, TaskFinish finish)
{
    auto* task = new ThreadTask_NoPecent(currentThreadMessageSystem(), nullptr, std::move(work), std::move(finish));
    task->setPool(this);
    if (submit(task))
        return true;
    delete task;
    return false;
}

bool ThreadPool::submitTaskNoCallback(TaskWork work)
{
    auto* task =
        new ThreadTask_NoCallback(ThreadTaskBase::TopLevel, currentThreadMessageSystem(), nullptr, std::move(work));
    task->setPool(this);
    if (submit(task))
        return true;
    delete task;
    return false;
}

ThreadTaskBase* ThreadPool::createGroupTask(TaskProgress progress, TaskFinish finish)
{
    auto* task = new ThreadGroupTask(currentThreadMessageSystem(), nullptr, std::move(progress), std::move(finish));
    task->setPool(this);
    return task;
}

ThreadTaskBase* ThreadPool::createGroupTaskNoPercent(TaskFinish finish)
{
    auto* task = new ThreadGroupTask_NonePecent(currentThreadMessageSystem(), nullptr, std::move(finish));
    task->setPool(this);
    return task;
}

}  // namespace zel
