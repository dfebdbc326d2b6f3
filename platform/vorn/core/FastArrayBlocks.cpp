#include "vorn/core/FastArrayBlocks.h"

namespace VORN::fast_array_blocks {

namespace {
struct Reaper {
    ~Reaper()
    {
        releaseThreadBlocks();
        tLists.gone = true;
    }
};
}  // namespace

void setThreadReaper()
{
    // Made on the thread's first kept block; its end gives the blocks back. A thread whose
    // ending has begun keeps nothing.
    try {
        thread_local Reaper reaper;
        (void)reaper;
        tLists.reaperSet = true;
    } catch (...) {
        tLists.gone = true;
    }
}

void releaseThreadBlocks()
{
    ThreadLists& l = tLists;
    for (size_t c = 0; c < kClasses; ++c) {
        void* p = l.head[c];
        while (p) {
            void* next = *static_cast<void**>(p);
            ::operator delete(p);
            p = next;
        }
        l.head[c] = nullptr;
        l.count[c] = 0;
    }
    l.bytes = 0;
}

}  // namespace VORN::fast_array_blocks
