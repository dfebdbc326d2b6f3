// A blocking loop over numbered runs of work on a few threads, the calling thread one of them, for
// passes whose runs write only their own slots and are put together in order after.
#pragma once

#include <cstddef>
#include <functional>

namespace zel {

// The processors this thread may run on (its affinity), at least one.
int allowedProcessorCount();

// Runs work(run) for run 0 .. runs - 1 on up to `threads` threads (the calling one included),
// each thread taking the next run not yet taken; returns once every run is done. The helpers are
// a few threads of the process kept waiting between loops (started on first use, more as a loop
// asks for more, at most seven). With one thread or one run, or while another loop has the
// helpers (a loop started from inside a run, or on another thread at the same time), the runs
// are done here in order. The first exception a run raises is raised here once every thread has
// stopped (the runs not yet started are then left undone).
void runOnThreads(size_t runs, int threads, const std::function<void(size_t)>& work);

}  // namespace zel
