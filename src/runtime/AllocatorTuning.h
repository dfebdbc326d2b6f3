// The allocator's settings for a program whose worker threads make and drop many small objects.
#pragma once

namespace zel {

// With glibc's defaults each worker's arena is grown a page at a time and handed back to the
// system as soon as a little is free, so the next burst of work pays for it again (page faults,
// mprotect calls, and the threads meeting on the process's memory-map lock). Free memory is kept
// up to 64 MiB per arena, the heaps grow in 64 MiB steps (a post-load wave of hundreds of walls
// fills several hundred MiB, and every step is an mprotect call that the other workers' page
// faults queue behind), and blocks up to 32 MiB come from the arenas rather than from mappings
// of their own. Safe to call more than once.
void tuneAllocatorForWorkers();

}  // namespace zel
