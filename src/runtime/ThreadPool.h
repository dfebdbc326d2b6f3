// The worker pool: one worker thread per logical processor runs thread tasks from a lock-free
// queue. The pool is also a message system: top-level tasks post their progress and completion
// into its outgoing buffers, and pump hands them over at most every 50 ms.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "runtime/MessageQueueSystem.h"
#include "runtime/TaskCallables.h"
#include "vorn/core/Singleton.h"

namespace zel {

class ThreadTaskBase;
class PoolWorker;

// Looks at ready() until it holds or the given microseconds have passed, pausing the processor
// between looks; true when it holds. The bound keeps the time burnt small: after it the caller
// sleeps as before.
template <class Ready>
bool spinBriefly(uint32_t microseconds, Ready&& ready)
{
    if (microseconds == 0)
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    while (true) {
        for (int i = 0; i < 32; ++i) {
            if (ready())
                return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#elif defined(__aarch64__)
            asm volatile("yield");
#endif
        }
        if (std::chrono::steady_clock::now() >= end)
            return ready();
    }
}

class ThreadPool : public VORN::Singleton<ThreadPool>, public MessageQueueSystem {
public:
    // A millisecond clock for the pump gate; monotonic, 64 bits.
    using Clock = uint64_t (*)();

    // workerCount 0: one worker per logical processor. Starts the workers.
    explicit ThreadPool(int workerCount = 0);
    // Stops the pool (queued tasks are deleted unrun).
    ~ThreadPool() override;

    // Nothing is ever sent to the pool.
    void handleMessage(uint32_t word, const void* payload, uint32_t length) override {}

    // Brings the workers to the worker count and starts a thread for each; again after stop.
    // Failure to create a thread raises std::system_error.
    void start();
    // Cancels running tasks, ends and removes all workers, deletes every queued task without
    // running it. Work of before the stop never reaches its target's callbacks afterwards.
    void stop();

    // Queues one task; true when it was queued (false only when memory runs out).
    bool submit(ThreadTaskBase* task);
    // Queues all tasks in one step; true when they were queued.
    bool submitMany(std::vector<ThreadTaskBase*> tasks);
    // The periodic hand-over: flushes the outgoing messages, deletes finished children and
    // wakes idle workers for queued tasks; does nothing within 50 ms of the last effective call.
    // The caller holds lock().
    void pump();
    // Wakes up to n waiting workers.
    void wakeIdle(int n);

    // ---- factories: the target is the calling thread's message system --------------------------
    bool submitTask(TaskWork work, TaskProgress progress, TaskFinish finish);
    bool submitTaskNoPercent(TaskWork work, TaskFinish finish);
    bool submitTaskNoCallback(TaskWork work);
    // Not submitted: the caller adds children and calls submitChildren.
    ThreadTaskBase* createGroupTask(TaskProgress progress, TaskFinish finish);
    ThreadTaskBase* createGroupTaskNoPercent(TaskFinish finish);

    // Hands a finished child to the pool, which deletes it at the next effective pump.
    void pushCompleted(ThreadTaskBase* task);

    int workerCount() const { return workerCount_; }
    int idleWorkers() const { return idleWorkers_.load(); }
    int runningWorkers() const { return runningWorkers_.load(); }
    // Tasks waiting in the queue (approximate while workers run).
    size_t queuedTasks() const;
    // Replaces the millisecond clock of the pump gate.
    void setClockForTesting(Clock clock) { clock_.store(clock); }
    // How long a worker that ran out of tasks, and a thread in runAndWait, keep looking before
    // they sleep (microseconds; 0: they sleep at once).
    uint32_t idleSpinMicroseconds() const { return idleSpinUs_.load(std::memory_order_relaxed); }
    void setIdleSpinMicroseconds(uint32_t microseconds) { idleSpinUs_.store(microseconds, std::memory_order_relaxed); }
    // Called on a worker by a task of a loop that submits again soon (the next loop of a pass):
    // once out of tasks, this worker keeps looking for the given microseconds (instead of the
    // idle spin) before it sleeps, and a submitter meanwhile leaves a sleeping worker asleep for
    // it. False, with nothing changed, on a thread that is not a pool's worker.
    static bool keepLookingAfterTask(uint32_t microseconds);
    // The index of the worker the calling thread is, -1 on a thread that is not a pool's worker.
    static int currentWorkerIndex();
    // How long the threads of a blocking loop over runs (runWorkerRuns) keep looking: a worker
    // for the next loop's runs, the calling thread for the workers' end (microseconds).
    uint32_t loopLookMicroseconds() const { return loopLookUs_.load(std::memory_order_relaxed); }
    void setLoopLookMicroseconds(uint32_t microseconds) { loopLookUs_.store(microseconds, std::memory_order_relaxed); }
    // Workers looking for work after such a hint at this moment.
    int lookingWorkers() const { return lookingWorkers_.load(); }

    // Counts the pool's stops; a task remembers the value it was made in.
    static uint64_t generation();

private:
    struct Queues;

    void workerLoop(PoolWorker* worker);
    void runTask(PoolWorker* worker, ThreadTaskBase* task);
    void signalWorker(PoolWorker* worker);
    // A waiting worker's state goes 0 -> 1 through these, which keep waitingWorkers_.
    bool claimIdle(PoolWorker* worker);
    void enterWaiting(PoolWorker* worker);
    void leaveWaiting(PoolWorker* worker);
    // The bounded look before a worker sleeps: true when a task or a stop came meanwhile.
    bool spinForWork(PoolWorker* worker);

    int workerCount_;
    std::vector<PoolWorker*> workers_;
    std::unique_ptr<Queues> queues_;
    uint64_t nextPumpTime_ = 0;
    std::atomic<Clock> clock_;
    std::atomic<int> idleWorkers_{0};
    std::atomic<int> runningWorkers_{0};
    std::atomic<uint32_t> idleSpinUs_;
    std::atomic<uint32_t> loopLookUs_;
    // Workers in state 0 (waiting, worker 0 in its nap included): a submission finding none
    // wakes nobody.
    std::atomic<int> waitingWorkers_{0};
    // Workers in a hinted look (keepLookingAfterTask): each takes the next queued task without a
    // wake-up, so a submission wakes that many sleepers fewer. A worker leaves the count before
    // its last look at the queue.
    std::atomic<int> lookingWorkers_{0};
    // Exclusive for start and stop; submitters hold it shared while they wake a worker, so a
    // stop never frees a record under them.
    std::shared_mutex workerListLock_;
};

}  // namespace zel
