#include "vorn/core/WorkerSet.h"

#include "vorn/core/UniformScalableTask.h"

namespace VORN {

WorkerSet::WorkerSet(size_t count) : mCount(count == 0 ? 1 : count)
{
    mThreads.reserve(mCount);
    for (size_t i = 0; i < mCount; ++i)
        mThreads.emplace_back([this, i] { workerLoop(i); });
}

WorkerSet::~WorkerSet()
{
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mDone.wait(lock, [this] { return mPending == 0; });
        mStop = true;
    }
    mStart.notify_all();
    for (std::thread& thread : mThreads)
        thread.join();
}

void WorkerSet::waitLocked(std::unique_lock<std::mutex>& lock)
{
    mDone.wait(lock, [this] { return mPending == 0; });
    mTask = nullptr;
    if (mError) {
        std::exception_ptr error = mError;
        mError = nullptr;
        std::rethrow_exception(error);
    }
}

void WorkerSet::run(UniformScalableTask* task)
{
    if (!task)
        return;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        waitLocked(lock);
        mTask = task;
        mPending = mCount;
        ++mGeneration;
    }
    mStart.notify_all();
}

void WorkerSet::wait()
{
    std::unique_lock<std::mutex> lock(mMutex);
    waitLocked(lock);
}

void WorkerSet::workerLoop(size_t index)
{
    uint64_t seen = 0;
    for (;;) {
        UniformScalableTask* task;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mStart.wait(lock, [&] { return mStop || mGeneration != seen; });
            if (mStop)
                return;
            seen = mGeneration;
            task = mTask;
        }
        std::exception_ptr error;
        try {
            task->execute(index, mCount);
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (error && !mError)
                mError = error;
            --mPending;
        }
        mDone.notify_all();
    }
}

}  // namespace VORN
