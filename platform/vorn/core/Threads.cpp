/*
 * Starts, joins and identifies threads on top of std::thread. CreateThread makes the handle first
 * and ThreadStarter then puts the running thread into it, while the thread itself receives only a
 * plain pointer to the handle. The joinMutex in each handle orders starting, joining and
 * destruction, so a thread is joined at most once.
 */
#include "vorn/core/Threads.h"

#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include "vorn/core/Exception.h"
#include "vorn/core/ThreadHandle.h"

namespace VORN {

// Defined here so that the header needs neither the thread nor the mutex header.
struct ThreadHandle::Impl {
    std::thread thread;
    std::mutex joinMutex;  // two waiters on one handle must not both join
};

ThreadHandle::ThreadHandle(size_t threadIdx, void* userParam)
    : mThreadIdx(threadIdx), mUserParam(userParam), mImpl(std::make_unique<Impl>())
{
}

// Dropping the last reference from another thread blocks until the entry point returns, which also
// keeps the plain pointer given to the thread valid for that long.
ThreadHandle::~ThreadHandle()
{
    std::lock_guard lock(mImpl->joinMutex);
    if (!mImpl->thread.joinable())
        return;
    // A thread that drops the last reference to its own handle cannot join itself.
    if (mImpl->thread.get_id() == std::this_thread::get_id())
        mImpl->thread.detach();
    else
        mImpl->thread.join();
}

void ThreadHandle::join()
{
    std::lock_guard lock(mImpl->joinMutex);
    // After the first join the thread is no longer joinable, so later callers fall through. A
    // thread calling this on its own handle returns without waiting.
    if (mImpl->thread.joinable() && mImpl->thread.get_id() != std::this_thread::get_id())
        mImpl->thread.join();
}

struct ThreadStarter {
    static void start(ThreadHandle& handle, ThreadEntryPoint entryPoint)
    {
        // The pointer takes no share in the handle, so a running thread does not keep its own
        // handle alive.
        ThreadHandle* raw = &handle;
        // Held while the thread object is stored, so that the new thread may join its own handle.
        std::lock_guard lock(handle.mImpl->joinMutex);
        handle.mImpl->thread = std::thread([entryPoint, raw] { entryPoint(raw); });
    }
};

namespace Threads {

uint32_t currentThreadId()
{
    // Initialised once per thread, so the system call is made only on a thread's first request.
    thread_local const uint32_t id = static_cast<uint32_t>(::syscall(SYS_gettid));
    return id;
}

void Sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ThreadHandlePtr CreateThread(ThreadEntryPoint entryPoint, size_t threadIdx, void* param)
{
    auto handle = std::make_shared<ThreadHandle>(threadIdx, param);
    try {
        ThreadStarter::start(*handle, entryPoint);
    } catch (const std::system_error& e) {
        // The handle holds no thread at this point, so its destructor has nothing to join as the
        // exception leaves.
        throw InternalErrorException(Exception::ERR_INTERNAL_ERROR,
                                     std::string("Error while creating a thread: ") + e.what(),
                                     "Threads::CreateThread");
    }
    return handle;
}

void WaitForThreads(size_t numThreadHandles, const ThreadHandlePtr* threadHandles)
{
    // Joins one after another; the order does not matter, as the call lasts until the slowest
    // thread ends.
    for (size_t i = 0; i < numThreadHandles; ++i) {
        if (threadHandles[i])
            threadHandles[i]->join();
    }
}

void WaitForThreads(const std::vector<ThreadHandlePtr>& threadHandles)
{
    WaitForThreads(threadHandles.size(), threadHandles.data());
}

}  // namespace Threads
}  // namespace VORN
