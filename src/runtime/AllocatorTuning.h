// The allocator's settings for a program whose worker threads make and drop many small objects.
#pragma once

namespace zel {

// With glibc's defaults each worker's arena is grown a page at a time and handed back to the
// system as soon as a little is free, so the next burst of work pays for it again (page faults,
// mprotect calls, and the threads meeting on the process's memory-map lock). Free memory is kept
// up to 64 MiB per arena, the heaps grow in 64 MiB steps (a post-load wave of hundreds of walls
// fills several hundred MiB, and every step is an mprotect call that the other workers' page
// faults queue behind), and blocks up to 32 MiB come from the arenas rather than from mappings
// of their own; small blocks are merged with their free neighbours when they are freed, not
// later in bulk by whichever worker next needs a larger block. Safe to call more than once.
void tuneAllocatorForWorkers();

// The first form of the settings: the same, with glibc's fast bins (blocks up to
// kDefaultFastBinLimit bytes kept unmerged when freed). Kept to check the other against; it also
// undoes the other's setting.
inline constexpr int kDefaultFastBinLimit = 64 * int(sizeof(void*)) / 4;
void tuneAllocatorForWorkersFirstForm();

}  // namespace zel
