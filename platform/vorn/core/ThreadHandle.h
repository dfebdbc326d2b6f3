// A started thread of the engine layer: its index, its parameter and the means to join it.
#pragma once

#include <cstddef>
#include <memory>

namespace VORN {

class ThreadHandle {
public:
    ThreadHandle(size_t threadIdx, void* userParam);
    // Joins the thread if nobody did, so a dropped handle never ends the process.
    ~ThreadHandle();
    ThreadHandle(const ThreadHandle&) = delete;
    ThreadHandle& operator=(const ThreadHandle&) = delete;

    size_t getThreadIdx() const { return mThreadIdx; }
    void* getUserParam() const { return mUserParam; }

    // Waits for the thread to end; a second call returns at once.
    void join();

private:
    friend struct ThreadStarter;
    struct Impl;

    size_t mThreadIdx;
    void* mUserParam;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace VORN
