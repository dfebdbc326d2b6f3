// A blocking parallel loop over numbered slots on the program's worker pool, for work whose
// results go into slots of the caller's own (one member per slot, results in the members' order).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/ThreadPool.h"
#include "runtime/ThreadTasks.h"

namespace zel {

// Calls work(i) once for every i below count. With the program's pool (a worker at least, two
// slots at least) the workers and the calling thread take the next slot until none is left, and
// the call returns when all are done; a call that raises there is made again on the calling
// thread once the others are done, so that it raises here. Without a pool, in order on the
// calling thread. work must write only what slot i owns; the calling thread is not one of the
// pool's workers (the application thread, as for every blocking loop on the pool).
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
    std::atomic<size_t> next{0};
    const auto take = [&] {
        for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            try {
                work(i);
                done[i] = 1;
            } catch (...) {
                // Made again below, on the calling thread.
            }
        }
    };
    const size_t children = std::min(count - 1, size_t(pool->workerCount()));
    auto* group = new ThreadGroupTask_NonePecentNoneEnd(pool);
    for (size_t c = 0; c < children; ++c)
        group->addChildTask([&take](ThreadTaskBase*) {
            take();
            return 0;
        });
    // The waiting thread takes slots as well, so the loop ends even while every worker is busy.
    group->runAndWait(take);
    for (size_t i = 0; i < count; ++i)
        if (!done[i])
            work(i);
}

}  // namespace zel
