// Private helper of the scene manager: a fixed set of worker threads that each run the same
// task once per request, with its thread index and the thread count.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace VORN {

class UniformScalableTask;

class WorkerSet {
public:
    explicit WorkerSet(size_t count);
    ~WorkerSet();
    WorkerSet(const WorkerSet&) = delete;
    WorkerSet& operator=(const WorkerSet&) = delete;

    size_t size() const { return mCount; }
    // Starts task on every worker; a task still running is waited for first. An exception
    // raised by the previous task is rethrown here before the new one starts.
    void run(UniformScalableTask* task);
    // Waits until every worker has finished the current task and rethrows the first exception
    // a worker raised in it. Returns at once when nothing runs.
    void wait();

private:
    void workerLoop(size_t index);
    void waitLocked(std::unique_lock<std::mutex>& lock);

    const size_t mCount;
    std::mutex mMutex;
    std::condition_variable mStart;
    std::condition_variable mDone;
    std::vector<std::thread> mThreads;
    UniformScalableTask* mTask = nullptr;
    uint64_t mGeneration = 0;
    size_t mPending = 0;
    bool mStop = false;
    std::exception_ptr mError;
};

}  // namespace VORN
