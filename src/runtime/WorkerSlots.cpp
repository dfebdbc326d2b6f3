#include "runtime/WorkerSlots.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include <sched.h>

#include "runtime/ThreadTasks.h"

namespace zel {

namespace {

// What the threads of one loop share. The workers' tasks keep it alive: a task that runs after
// the loop has returned finds it closed and leaves.
struct RunLoop {
    const std::function<void(size_t)>* work = nullptr;
    size_t runs = 0;
    uint32_t lookMicroseconds = 0;
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    // Set by the calling thread once it finds no run left; a worker joins only before.
    std::atomic<bool> closed{false};
    // Workers that joined and are not yet done.
    std::atomic<int> joined{0};
    std::mutex mutex;  // the calling thread's sleep, and the first error
    std::condition_variable ended;
    std::exception_ptr error;

    void take()
    {
        for (size_t r = next.fetch_add(1); r < runs && !failed.load(); r = next.fetch_add(1)) {
            try {
                (*work)(r);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!error)
                    error = std::current_exception();
                failed.store(true);
            }
        }
    }

    // A worker's share. Joining and closing are both sequentially consistent: either the calling
    // thread sees this worker joined and waits for it, or the worker sees the loop closed.
    void joinAndTake()
    {
        if (closed.load())
            return;
        joined.fetch_add(1);
        if (!closed.load()) {
            take();
            // The next loop of the pass finds this worker still looking instead of asleep.
            ThreadPool::keepLookingAfterTask(lookMicroseconds);
        }
        leave();
    }

    void leave()
    {
        if (joined.fetch_sub(1) == 1) {
            // Under the lock: the calling thread cannot be between its look and its sleep.
            std::lock_guard lock(mutex);
            ended.notify_all();
        }
    }

    // The calling thread, out of runs: closes the loop and waits for the workers that joined.
    void closeAndWait()
    {
        closed.store(true);
        const auto none = [this] { return joined.load() == 0; };
        if (spinBriefly(lookMicroseconds, none))
            return;
        std::unique_lock lock(mutex);
        ended.wait(lock, none);
    }
};

}  // namespace

int allowedProcessorCount()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, int(std::thread::hardware_concurrency()));
}

void runWorkerRuns(size_t runs, int threads, const std::function<void(size_t)>& work)
{
    const size_t count = std::min(runs, size_t(std::max(threads, 1)));
    ThreadPool* pool = count > 1 ? ThreadPool::getSingletonPtr() : nullptr;
    const size_t helpers = pool ? std::min(count - 1, size_t(std::max(pool->workerCount(), 0))) : 0;
    std::vector<ThreadTaskBase*> tasks;
    std::shared_ptr<RunLoop> loop;
    if (helpers > 0) {
        try {
            loop = std::make_shared<RunLoop>();
            loop->work = &work;
            loop->runs = runs;
            loop->lookMicroseconds = pool->loopLookMicroseconds();
            tasks.reserve(helpers);
            for (size_t h = 0; h < helpers; ++h) {
                auto* task = new ThreadTask_NoCallback(ThreadTaskBase::TopLevel, nullptr, nullptr,
                                                       [loop](ThreadTaskBase*) {
                                                           loop->joinAndTake();
                                                           return 0;
                                                       });
                task->setPool(pool);
                tasks.push_back(task);
            }
        } catch (const std::bad_alloc&) {
            for (ThreadTaskBase* task : tasks)
                delete task;
            tasks.clear();
        }
        if (!tasks.empty() && !pool->submitMany(tasks)) {
            for (ThreadTaskBase* task : tasks)
                delete task;
            tasks.clear();
        }
    }
    if (tasks.empty()) {
        for (size_t r = 0; r < runs; ++r)
            work(r);
        return;
    }
    // The calling thread takes runs at once; the workers join as they wake.
    loop->take();
    loop->closeAndWait();
    // Taken out of the loop: a late worker's task may be the one to free the loop, and the
    // exception must not go with it.
    std::exception_ptr error;
    {
        std::lock_guard lock(loop->mutex);
        error.swap(loop->error);
    }
    if (error)
        std::rethrow_exception(error);
}

}  // namespace zel
