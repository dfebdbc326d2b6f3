/*
 * Keeps freed array blocks in per-thread lists, one per size class, and hands them out again.
 * give() pushes a block onto its class's list and take() pops the latest one; the link to the next
 * block lives in the free block's first bytes, so a list needs no memory of its own.
 * KeptArrayBlocks switches the two flags that lead callers here, and the thread's end frees what
 * is left.
 */
#include "vorn/core/FastArrayBlocks.h"

#include <cstdint>
#include <new>

namespace VORN {

namespace kept_blocks {
thread_local constinit bool tTaking = false;
thread_local constinit bool tKeeping = false;
}  // namespace kept_blocks

using kept_blocks::tKeeping;
using kept_blocks::tTaking;

namespace {

// keptBlockSize(256) is 264 and 264 / 16 is 16, so the indices run 0 .. 16, which makes 17
// classes.
constexpr size_t kClasses = keptBlockSize(kKeptBlockLargest) / 16 + 1;
// Bytes kept per class: the blocks several hundred dropped objects free.
constexpr size_t kKeptBytesPerClass = 128 * 1024;

struct Kept {
    void* head = nullptr;
    uint32_t count = 0;
};

// Plain data, so that reading them needs no construction check.
thread_local constinit Kept tKept[kClasses] = {};
thread_local constinit bool tGone = false;

void freeKept() noexcept
{
    // Later frees and scopes on this ending thread must not fill the lists again, as nothing would
    // empty them.
    tGone = true;
    tKeeping = false;
    tTaking = false;
    for (Kept& k : tKept) {
        while (void* block = k.head) {
            k.head = *static_cast<void**>(block);
            ::operator delete(block);
        }
        k.count = 0;
    }
}

// Frees the thread's kept blocks when it ends.
struct Release {
    ~Release() { freeKept(); }
};

}  // namespace

void* kept_blocks::take(size_t size)
{
    Kept& k = tKept[size / 16];
    if (void* block = k.head) {
        k.head = *static_cast<void**>(block);
        --k.count;
        return block;
    }
    return ::operator new(size);
}

void kept_blocks::give(void* block, size_t size) noexcept
{
    Kept& k = tKept[size / 16];
    // For 264-byte blocks the bound is 131072 / 264 = 496; further ones are freed.
    if (k.count < kKeptBytesPerClass / size) {
        *static_cast<void**>(block) = k.head;
        k.head = block;
        ++k.count;
        return;
    }
    ::operator delete(block);
}

KeptArrayBlocks::KeptArrayBlocks() : taking_(tTaking)
{
    if (!tKeeping && !tGone) {
        thread_local Release release;
        (void)release;
        tKeeping = true;
    }
    tTaking = !tGone;
}

KeptArrayBlocks::~KeptArrayBlocks()
{
    // Restores the outer scope's state, so that ending a nested scope does not stop the taking.
    tTaking = taking_ && !tGone;
}

size_t keptArrayBlockCount()
{
    size_t n = 0;
    for (const Kept& k : tKept)
        n += k.count;
    return n;
}

}  // namespace VORN
