// Blocking parallel loops on the program's worker pool, for work whose results go into slots of
// the caller's own (one member per slot, one run of lines per slot) put together in order after.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/ThreadPool.h"

namespace zel {

// The processors this thread may run on (its affinity), at least one.
int allowedProcessorCount();

// The threads a long parallel loop takes: the processors this thread may run on, eight at the
// most.
inline int loopThreadCount()
{
    return std::min(allowedProcessorCount(), 8);
}

// Runs work(run) for run 0 .. runs - 1 on up to `threads` threads: the calling one and up to
// threads - 1 of the program's pool's workers, each taking the next run not yet taken; returns
// once every run is done. The calling thread starts at once and the workers join as they wake;
// a worker that comes after the last run was taken leaves without touching the loop, and the
// workers of a loop keep looking for the next loop a while. With one thread or one run, or
// without a pool, the runs are done here in order. The first exception a run raises is raised
// here once every thread has stopped (the runs not yet started are then left undone).
void runWorkerRuns(size_t runs, int threads, const std::function<void(size_t)>& work);

// Calls work(i) once for every i below count: with the program's pool (a worker at least, two
// slots at least) as a loop over runs on every worker and the calling thread, each slot a run;
// a call that raises there is made again on the calling thread once the others are done, so
// that it raises here. Without a pool, in order on the calling thread. work must write only
// what slot i owns.
template <class Work>
void runWorkerSlots(size_t count, Work&& work)
{
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    if (!pool || pool->workerCount() < 1 || count < 2) {
        for (size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::vector<uint8_t> done(count, 0);
    runWorkerRuns(count, pool->workerCount() + 1, [&](size_t i) {
        try {
            work(i);
            done[i] = 1;
        } catch (...) {
            // Made again below, on the calling thread.
        }
    });
    for (size_t i = 0; i < count; ++i)
        if (!done[i])
            work(i);
}

}  // namespace zel
