// A blocking loop over numbered runs of work on a few threads of its own, the calling thread one
// of them, for passes whose runs write only their own slots and are put together in order after.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace zel {

// The processors this thread may run on (its affinity), at least one.
inline int allowedProcessorCount()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Runs work(run) for run 0 .. runs - 1 on up to `threads` threads (the calling one included),
// each thread taking the next run not yet taken; returns once every run is done. With one thread
// or one run the runs are done here in order. The first exception a run raises is raised here
// once all threads have stopped (the runs not yet started are then left undone). A thread that
// cannot be started leaves its share to the others.
template <class Work>
void runOnThreads(size_t runs, int threads, const Work& work)
{
    const size_t count = std::min(runs, size_t(std::max(threads, 1)));
    if (count <= 1) {
        for (size_t r = 0; r < runs; ++r)
            work(r);
        return;
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorLock;
    const auto take = [&] {
        for (size_t r = next.fetch_add(1); r < runs && !failed.load(); r = next.fetch_add(1)) {
            try {
                work(r);
            } catch (...) {
                std::lock_guard lock(errorLock);
                if (!error)
                    error = std::current_exception();
                failed.store(true);
            }
        }
    };
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(count - 1);
        for (size_t t = 1; t < count; ++t)
            helpers.emplace_back(take);
    } catch (const std::system_error&) {
        // Fewer helpers: those that started, and this thread, share the runs.
    } catch (const std::bad_alloc&) {
    }
    take();
    for (std::thread& t : helpers)
        t.join();
    if (error)
        std::rethrow_exception(error);
}

}  // namespace zel
