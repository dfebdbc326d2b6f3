#include "runtime/AllocatorTuning.h"

#include <malloc.h>

namespace zel {

void tuneAllocatorForWorkers()
{
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
    // Setting the trim threshold fixes the mapping threshold at its start value (128 KiB), so
    // that every larger block (bar lists, tie grids) would be mapped and unmapped anew: blocks
    // up to 32 MiB come from the arenas instead.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
}

}  // namespace zel
