#include "runtime/MemoryPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace zel {

namespace {

void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Both locks are short spin locks: they guard only a few list operations. A holder that lost
// its processor would keep the spinners busy for a whole time slice, so they yield after a while.
void spinLock(std::atomic<bool>& flag)
{
    while (flag.exchange(true, std::memory_order_acquire)) {
        for (int spins = 0; flag.load(std::memory_order_relaxed); ++spins) {
            if (spins < 64)
                cpuRelax();
            else
                std::this_thread::yield();
        }
    }
}

void spinUnlock(std::atomic<bool>& flag)
{
    flag.store(false, std::memory_order_release);
}

// A free block's first 8 bytes link it to the next free block of its order.
void* nextOf(const void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

void setNext(void* block, void* next)
{
    std::memcpy(block, &next, sizeof next);
}

constexpr uintptr_t kBlockAlignment = 16;

}  // namespace

// ---- arena --------------------------------------------------------------------------------------------

int PoolArena::orderFor(uint64_t size)
{
    int order = kSmallestOrder;
    while (order < 63 && (uint64_t{1} << order) < size + 1)
        ++order;
    return order;
}

PoolArena* PoolArena::create(int topOrder)
{
    // Heads for orders 0..top, then a spare word whose last byte is the first block's tag; the
    // block area starts at the next 16-byte boundary so that every block is 16-byte aligned.
    const uint64_t header = (static_cast<uint64_t>(topOrder) + 2) * 8;
    const uint64_t alignedHeader = (header + kBlockAlignment - 1) & ~(kBlockAlignment - 1);
    const uint64_t slack = alignof(std::max_align_t) >= kBlockAlignment ? 0 : kBlockAlignment - 1;
    const uint64_t bufferSize = alignedHeader + slack + (uint64_t{1} << topOrder);
    auto* buffer = static_cast<uint8_t*>(std::calloc(1, bufferSize));
    if (!buffer)
        return nullptr;
    auto* arena = new (std::nothrow) PoolArena;
    if (!arena) {
        std::free(buffer);
        return nullptr;
    }
    const uintptr_t first = reinterpret_cast<uintptr_t>(buffer) + header;
    const uintptr_t aligned = (first + kBlockAlignment - 1) & ~(kBlockAlignment - 1);
    arena->buffer_ = buffer;
    arena->begin_ = buffer + (aligned - reinterpret_cast<uintptr_t>(buffer));
    arena->end_ = arena->begin_ + (uint64_t{1} << topOrder) - 16;
    arena->bufferSize_ = bufferSize;
    arena->topOrder_ = topOrder;
    // The whole area is the one free block of the top order (its next link is zero already).
    *arena->head(topOrder) = arena->begin_;
    return arena;
}

PoolArena::~PoolArena()
{
    std::free(buffer_);
}

void PoolArena::lock()
{
    spinLock(lock_);
}

void PoolArena::unlock()
{
    spinUnlock(lock_);
}

bool PoolArena::contains(const void* block) const
{
    const auto* p = static_cast<const uint8_t*>(block);
    return p >= begin_ && p <= end_;
}

void* PoolArena::allocate(uint64_t size)
{
    const int order = orderFor(size);
    if (order > topOrder_)
        return nullptr;
    lock();
    int found = order;
    while (found <= topOrder_ && !*head(found))
        ++found;
    if (found > topOrder_) {
        unlock();
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(*head(found));
    *head(found) = nextOf(block);
    // Split: each upper half becomes the only free block of its order (those lists were empty,
    // or the search would have stopped there).
    const uint64_t offset = static_cast<uint64_t>(block - begin_);
    for (int level = found - 1; level >= order; --level) {
        uint8_t* buddy = begin_ + (offset ^ (uint64_t{1} << level));
        setNext(buddy, nullptr);
        *head(level) = buddy;
    }
    unlock();
    block[-1] = static_cast<uint8_t>(order);
    return block;
}

void PoolArena::deallocate(void* pointer)
{
    auto* block = static_cast<uint8_t*>(pointer);
    int order = block[-1];
    uint64_t offset = static_cast<uint64_t>(block - begin_);
    // Not the start of a block this arena handed out: ignore rather than corrupt the lists.
    if (order < kSmallestOrder || order > topOrder_ || (offset & ((uint64_t{1} << order) - 1)) != 0)
        return;
    setNext(block, nullptr);
    lock();
    while (order < topOrder_) {
        uint8_t* buddy = begin_ + (offset ^ (uint64_t{1} << order));
        void** link = head(order);
        while (*link && *link != buddy)
            link = static_cast<void**>(*link);
        if (!*link)
            break;
        *link = nextOf(buddy);
        block = std::min(block, buddy);
        offset = static_cast<uint64_t>(block - begin_);
        ++order;
    }
    setNext(block, *head(order));
    *head(order) = block;
    unlock();
}

size_t PoolArena::freeBlockCount(int order)
{
    if (order < 0 || order > topOrder_)
        return 0;
    lock();
    size_t count = 0;
    for (void* block = *head(order); block; block = nextOf(block))
        ++count;
    unlock();
    return count;
}

// ---- pool ----------------------------------------------------------------------------------------------

MemoryPool_Base::~MemoryPool_Base()
{
    for (PoolArena* arena : arenas_)
        delete arena;
}

void MemoryPool_Base::lock()
{
    spinLock(lock_);
}

void MemoryPool_Base::unlock()
{
    spinUnlock(lock_);
}

void* MemoryPool_Base::allocate(uint64_t size)
{
    if (size == 0 || size >= kMaxRequest)
        return nullptr;
    lock();
    for (PoolArena* arena : arenas_) {
        if (void* block = arena->allocate(size)) {
            unlock();
            return block;
        }
    }
    unlock();

    // No arena can serve it: make one without holding the pool lock (two threads may each make
    // one; both are kept).
    uint64_t arenaSize = kMinArenaSize;
    int topOrder = 23;
    while (arenaSize <= size) {
        arenaSize <<= 1;
        ++topOrder;
    }
    PoolArena* arena = PoolArena::create(topOrder);
    if (!arena)
        return nullptr;
    void* block = arena->allocate(size);
    lock();
    try {
        const auto at = std::upper_bound(arenas_.begin(), arenas_.end(), arena->size(),
                                         [](uint64_t value, const PoolArena* a) { return value < a->size(); });
        arenas_.insert(at, arena);
    } catch (...) {
        unlock();
        delete arena;
        return nullptr;
    }
    unlock();
    return block;
}

void MemoryPool_Base::deallocate(void* block)
{
    if (!block)
        return;
    lock();
    for (PoolArena* arena : arenas_) {
        if (arena->contains(block)) {
            arena->deallocate(block);
            break;
        }
    }
    unlock();
}

size_t MemoryPool_Base::arenaCount()
{
    lock();
    const size_t count = arenas_.size();
    unlock();
    return count;
}

PoolArena* MemoryPool_Base::arena(size_t index)
{
    lock();
    PoolArena* found = index < arenas_.size() ? arenas_[index] : nullptr;
    unlock();
    return found;
}

uint64_t MemoryPool_Base::blockSize(const void* block)
{
    if (!block)
        return 0;
    return uint64_t{1} << static_cast<const uint8_t*>(block)[-1];
}

}  // namespace zel
