#include "foundation/PooledList.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

namespace zel {

namespace {

// Pieces of at most this size come from the pool; larger ones from the heap.
constexpr std::size_t kLargestPooled = 4096;
// A pool's first chunk is small (a read of a few bars), each further one twice the last, up to
// the largest.
constexpr std::size_t kFirstChunkBytes = 2048;
constexpr std::size_t kLargestChunkBytes = 64 * 1024;
// What the pool holds of its current chunk: pieces are counted against it as they are handed
// out without touching the atomic count, and the pool gives back what is left of it when it
// leaves the chunk.
constexpr int64_t kPoolHold = int64_t(1) << 48;

struct Chunk {
    std::atomic<int64_t> holders{kPoolHold};
    std::size_t used = 0;  // bytes handed out after the header
    std::size_t room = 0;  // bytes after the header

    void release(int64_t count) noexcept
    {
        if (holders.fetch_sub(count, std::memory_order_acq_rel) == count) {
            this->~Chunk();
            ::operator delete(static_cast<void*>(this));
        }
    }
};

// In front of every piece: the chunk it is part of, null for a heap piece.
struct alignas(16) PieceHead {
    Chunk* chunk;
};
static_assert(sizeof(PieceHead) == 16);
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16, "heap pieces rely on operator new's alignment");

constexpr std::size_t kChunkHeader = (sizeof(Chunk) + 15) / 16 * 16;

// A thread's pool. Its current chunk carries over from one scope to the next, so that reads of a
// few bars each share chunks; the thread gives it up when it ends.
struct Pool {
    Chunk* chunk = nullptr;
    int64_t handedOut = 0;  // pieces of the current chunk
    std::size_t nextChunkBytes = kFirstChunkBytes;

    ~Pool() { leaveChunk(); }

    void leaveChunk() noexcept
    {
        if (chunk)
            chunk->release(kPoolHold - handedOut);
        chunk = nullptr;
        handedOut = 0;
    }
    PieceHead* take(std::size_t total)
    {
        if (!chunk || chunk->room - chunk->used < total) {
            leaveChunk();
            std::size_t bytes = nextChunkBytes;
            while (bytes - kChunkHeader < total)
                bytes *= 2;
            nextChunkBytes = std::min(bytes * 2, kLargestChunkBytes);
            void* block = ::operator new(bytes);
            chunk = new (block) Chunk();
            chunk->room = bytes - kChunkHeader;
        }
        auto* head = reinterpret_cast<PieceHead*>(reinterpret_cast<std::byte*>(chunk) + kChunkHeader + chunk->used);
        chunk->used += total;
        ++handedOut;
        head->chunk = chunk;
        return head;
    }
};

thread_local Pool threadPool;
thread_local bool poolOpen = false;

}  // namespace

void* pooledAllocate(std::size_t bytes)
{
    if (bytes > kLargestPooled) {
        if (bytes > SIZE_MAX - sizeof(PieceHead))
            throw std::bad_alloc();
        auto* head = static_cast<PieceHead*>(::operator new(bytes + sizeof(PieceHead)));
        head->chunk = nullptr;
        return head + 1;
    }
    const std::size_t total = sizeof(PieceHead) + (bytes + 15) / 16 * 16;
    PieceHead* head;
    if (poolOpen) {
        head = threadPool.take(total);
    } else {
        head = static_cast<PieceHead*>(::operator new(total));
        head->chunk = nullptr;
    }
    return head + 1;
}

void pooledDeallocate(void* piece) noexcept
{
    if (!piece)
        return;
    PieceHead* head = static_cast<PieceHead*>(piece) - 1;
    if (head->chunk)
        head->chunk->release(1);
    else
        ::operator delete(static_cast<void*>(head));
}

ListPoolScope::ListPoolScope()
{
    if (!poolOpen) {
        poolOpen = true;
        opened_ = true;
    }
}

ListPoolScope::~ListPoolScope()
{
    if (opened_)
        poolOpen = false;
}

}  // namespace zel
