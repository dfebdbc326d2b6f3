// Thread-safe buddy allocators over large zero-filled arenas, for the short-lived bulk data of
// the 3D view (picking and collision data, render data), and the allocator adapter that lets
// standard containers draw from them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "vorn/core/Singleton.h"

namespace zel {

// One arena: a power-of-two block area with one free list per order. A block of order k is
// 2^k bytes, starts at begin + a multiple of 2^k and serves at most 2^k - 1 bytes: its last byte
// holds the order tag of the block that follows. Blocks are 16-byte aligned.
class PoolArena {
public:
    static constexpr int kSmallestOrder = 4;

    // Null when the buffer cannot be allocated. topOrder is log2 of the block area's size.
    static PoolArena* create(int topOrder);
    ~PoolArena();
    PoolArena(const PoolArena&) = delete;
    PoolArena& operator=(const PoolArena&) = delete;

    // A block for size bytes (size >= 1), or null when no free block is large enough.
    void* allocate(uint64_t size);
    // Returns a block of this arena and merges it with its free buddies.
    void deallocate(void* block);
    // begin <= block <= end.
    bool contains(const void* block) const;

    uint64_t size() const { return uint64_t{1} << topOrder_; }
    int topOrder() const { return topOrder_; }
    const uint8_t* begin() const { return begin_; }
    // Bytes taken from the system for this arena.
    uint64_t bufferSize() const { return bufferSize_; }
    // Blocks in the free list of an order.
    size_t freeBlockCount(int order);

    // The smallest order k >= 4 with 2^k > size.
    static int orderFor(uint64_t size);

private:
    PoolArena() = default;
    void lock();
    void unlock();
    void** head(int order) { return reinterpret_cast<void**>(buffer_) + order; }

    uint8_t* buffer_ = nullptr;  // free-list heads, then the tag of the first block, then blocks
    uint8_t* begin_ = nullptr;
    uint8_t* end_ = nullptr;  // begin + size - 16: the highest address a block may start at
    uint64_t bufferSize_ = 0;
    int topOrder_ = 0;
    std::atomic<bool> lock_{false};
};

class MemoryPool_Base {
public:
    MemoryPool_Base() = default;
    virtual ~MemoryPool_Base();
    MemoryPool_Base(const MemoryPool_Base&) = delete;
    MemoryPool_Base& operator=(const MemoryPool_Base&) = delete;

    // A 16-byte aligned block of at least size bytes; null for size 0, for sizes of 1 GiB and
    // more, and when memory runs out. Fresh arenas are zero-filled; reused blocks are not cleared.
    void* allocate(uint64_t size);
    // Returns a block; null and addresses outside every arena are ignored.
    void deallocate(void* block);

    // Arenas, smallest first; among equal sizes in creation order.
    size_t arenaCount();
    PoolArena* arena(size_t index);
    // Size in bytes of the block that allocate returned.
    static uint64_t blockSize(const void* block);

    // Requests from here on are refused: arenas larger than 2^30 bytes are outside the design.
    static constexpr uint64_t kMaxRequest = uint64_t{1} << 30;
    static constexpr uint64_t kMinArenaSize = uint64_t{1} << 23;

private:
    void lock();
    void unlock();

    std::atomic<bool> lock_{false};
    std::vector<PoolArena*> arenas_;
};

// Three pools keep three kinds of data apart.
class MemoryPool_Default : public MemoryPool_Base, public VORN::Singleton<MemoryPool_Default> {};
class MemoryPool_CollsionData : public MemoryPool_Base, public VORN::Singleton<MemoryPool_CollsionData> {};
class MemoryPool_RenderData : public MemoryPool_Base, public VORN::Singleton<MemoryPool_RenderData> {};

// Standard allocator over one of the pool singletons, e.g.
// std::vector<float, Allocator<float, MemoryPool_RenderData>>. Throws std::bad_alloc when the
// pool does not exist or cannot serve the request.
template <typename T, typename Pool>
class Allocator {
public:
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = Allocator<U, Pool>;
    };

    static_assert(alignof(T) <= 16, "pool blocks are 16-byte aligned");

    Allocator() noexcept = default;
    template <typename U>
    Allocator(const Allocator<U, Pool>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        Pool* pool = Pool::getSingletonPtr();
        void* block = pool ? pool->allocate(n ? n * sizeof(T) : 1) : nullptr;
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t) noexcept
    {
        if (Pool* pool = Pool::getSingletonPtr())
            pool->deallocate(block);
    }

    template <typename U>
    bool operator==(const Allocator<U, Pool>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const Allocator<U, Pool>&) const noexcept
    {
        return false;
    }
};

}  // namespace zel
