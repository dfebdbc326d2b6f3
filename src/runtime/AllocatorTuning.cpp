#include "runtime/AllocatorTuning.h"

#include <malloc.h>

namespace zel {

namespace {

// The arena settings both forms share.
void keepArenaMemory()
{
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
    // Setting the trim threshold fixes the mapping threshold at its start value (128 KiB), so
    // that every larger block (bar lists, tie grids) would be mapped and unmapped anew: blocks
    // up to 32 MiB come from the arenas instead.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
}

}  // namespace

void tuneAllocatorForWorkers()
{
    keepArenaMemory();
    // No fast bins: a freed small block is merged with its free neighbours at once (the thread's
    // own cache of a few blocks per size still takes the quick frees). With fast bins, the
    // millions of records a document or a wave of members drops from one thread stay unmerged in
    // the arenas of the workers that made them, and the next worker to ask one of those arenas
    // for a larger block merges them all first, while the other workers run on: a stall of that
    // worker alone, walking memory that is in no cache, that grows with the arena.
    mallopt(M_MXFAST, 0);
}

void tuneAllocatorForWorkersFirstForm()
{
    keepArenaMemory();
    mallopt(M_MXFAST, kDefaultFastBinLimit);
}

}  // namespace zel
