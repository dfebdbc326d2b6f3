// Small array blocks kept by a thread that fills many small arrays in rounds, as a scene's
// refresh of its objects does: each round fills the arrays of a few hundred new objects, most of
// them grown one element at a time, while objects dropped between rounds freed arrays of the
// same sizes. A few hundred frees of one size overflow the general allocator's per-thread cache,
// and its bins must be sorted again by the next allocations. A thread that has started keeping
// blocks keeps what it frees (up to a bound per size class) and hands the blocks out again while
// it is in a KeptArrayBlocks scope; everywhere else arrays are served by the allocator as
// before, so work outside the rounds lays its arrays out as it always did.
//
// A class is the size the general allocator gives a request anyway (16-byte steps, 8 bytes of
// which its header): every block of a class is asked for at the class's full size, kept or not,
// so any kept block of the class serves any request of it.
#pragma once

#include <cstddef>
#include <new>

namespace VORN {

// Under the address and thread checkers every block is the allocator's, which they must see
// live and die.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VORN_KEPT_BLOCKS_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VORN_KEPT_BLOCKS_OFF 1
#endif
#endif
#ifdef VORN_KEPT_BLOCKS_OFF
inline constexpr bool kKeptBlocksUsed = false;
#else
inline constexpr bool kKeptBlocksUsed = true;
#endif

// The largest request whose block may be kept; larger ones go straight to the allocator.
inline constexpr size_t kKeptBlockLargest = 256;

// The size a request of bytes (at most kKeptBlockLargest) is given.
constexpr size_t keptBlockSize(size_t bytes)
{
    const size_t chunk = (bytes + 8 + 15) / 16 * 16;
    return (chunk < 32 ? 32 : chunk) - 8;
}

namespace kept_blocks {
// Whether the thread hands out kept blocks (inside a scope) and keeps the ones it frees.
extern thread_local constinit bool tTaking;
extern thread_local constinit bool tKeeping;
void* take(size_t size);
void give(void* block, size_t size) noexcept;
}  // namespace kept_blocks

// A block of keptBlockSize(bytes): a kept one inside a KeptArrayBlocks scope, else a new one.
inline void* takeKeptBlock(size_t bytes)
{
    const size_t size = keptBlockSize(bytes);
    if (kept_blocks::tTaking)
        return kept_blocks::take(size);
    return ::operator new(size);
}

// Takes back a block takeKeptBlock(bytes) handed out (on any thread): kept when this thread
// keeps blocks and has room in the class, else freed.
inline void giveKeptBlock(void* block, size_t bytes) noexcept
{
    const size_t size = keptBlockSize(bytes);
    if (kept_blocks::tKeeping)
        kept_blocks::give(block, size);
    else
        ::operator delete(block);
}

// While it lasts, the thread's array blocks come from the ones it kept; from its start on the
// thread keeps the blocks it frees, until it ends.
class KeptArrayBlocks {
public:
    KeptArrayBlocks();
    ~KeptArrayBlocks();
    KeptArrayBlocks(const KeptArrayBlocks&) = delete;
    KeptArrayBlocks& operator=(const KeptArrayBlocks&) = delete;

private:
    bool taking_;
};

// Blocks the calling thread keeps now (for tests).
size_t keptArrayBlockCount();

}  // namespace VORN
