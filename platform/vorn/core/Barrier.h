// A meeting point for a fixed number of threads: sync() returns once all have arrived, and the
// barrier is ready for the next round at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace VORN {

class Barrier {
public:
    // threadCount participants; 0 is taken as 1.
    explicit Barrier(size_t threadCount);

    // Waits for all participants of this round; with one participant it returns at once.
    void sync();

private:
    std::mutex mMutex;
    std::condition_variable mAllArrived;
    size_t mThreadCount;
    size_t mWaiting = 0;
    size_t mGeneration = 0;
};

}  // namespace VORN
