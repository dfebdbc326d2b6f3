// The room of small engine arrays (FastArray over std::allocator), kept by the thread that let
// it go for the next array of the same size class on that thread. Arrays built by appending
// pass through several sizes on their way (a box outline: 1, 2, 4, 7, 11 points), and a model
// rebuild drops and makes such arrays by the thousand; a kept block is handed out without
// the general allocator's bookkeeping. Blocks are rounded up to a multiple of 16 bytes (the
// array's capacity stays what it asked for), and a thread keeps a bounded number of them,
// given back to the general allocator when the thread ends.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

namespace VORN {

namespace fast_array_blocks {

inline constexpr size_t kStep = 16;
inline constexpr size_t kClasses = 32;  // blocks of 16, 32, ... 512 bytes
inline constexpr size_t kLargest = kStep * kClasses;
inline constexpr uint32_t kPerClass = 2048;
inline constexpr size_t kThreadBytes = size_t(4) << 20;

// Whether kept blocks are reused (true unless switched off, as tests do to compare with plain
// allocation). Blocks of either setting can be let go under the other.
inline std::atomic<bool> reuseOn{true};

struct ThreadLists {
    void* head[kClasses];
    uint32_t count[kClasses];
    size_t bytes;
    bool reaperSet;
    bool gone;  // the thread is ending: blocks go straight back to the allocator
};
inline thread_local constinit ThreadLists tLists{};

// Arranges for the thread's blocks to be given back when it ends (on its first kept block).
void setThreadReaper();
// Gives every block the thread keeps back to the allocator.
void releaseThreadBlocks();

inline size_t classOf(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }

inline void* take(size_t bytes)
{
    const size_t c = classOf(bytes);
    ThreadLists& l = tLists;
    if (void* p = l.head[c]; p && reuseOn.load(std::memory_order_relaxed)) {
        l.head[c] = *static_cast<void**>(p);
        --l.count[c];
        l.bytes -= (c + 1) * kStep;
        return p;
    }
    return ::operator new((c + 1) * kStep);
}

inline void give(void* p, size_t bytes) noexcept
{
    if (!p)
        return;
    const size_t c = classOf(bytes);
    ThreadLists& l = tLists;
    if (!l.gone && l.count[c] < kPerClass && l.bytes + (c + 1) * kStep <= kThreadBytes &&
        reuseOn.load(std::memory_order_relaxed)) {
        if (!l.reaperSet)
            setThreadReaper();
        if (!l.gone) {
            *static_cast<void**>(p) = l.head[c];
            l.head[c] = p;
            ++l.count[c];
            l.bytes += (c + 1) * kStep;
            return;
        }
    }
    ::operator delete(p);
}

}  // namespace fast_array_blocks

// Switches the reuse of kept array blocks (on by default).
inline void setFastArrayBlockReuse(bool on) { fast_array_blocks::reuseOn.store(on, std::memory_order_relaxed); }
inline bool fastArrayBlockReuse() { return fast_array_blocks::reuseOn.load(std::memory_order_relaxed); }

}  // namespace VORN
