// A std::vector whose storage comes from the current thread's list pool while one is open (see
// ListPoolScope), else from the heap. The pool hands out pieces of shared chunks front to back;
// a chunk goes with the last piece given back, wherever and on whichever thread that happens, so
// a list made in a pool may be copied, moved, kept and freed like any other. Lists read in bulk
// (a record's bars) thus cost no heap block each and are freed chunk by chunk.
#pragma once

#include <cstddef>
#include <vector>

namespace zel {

// A piece of at least `bytes` (aligned to 16), from the open pool of this thread or the heap.
void* pooledAllocate(std::size_t bytes);
// Gives back a piece of pooledAllocate (null does nothing).
void pooledDeallocate(void* piece) noexcept;

// While one lives, the pooled lists this thread allocates take pieces of the thread's pool; a
// scope opened inside another leaves the pool open to its end. The pool's chunks live on while
// pieces of them do, and the chunk the pool is filling carries over to the next scope.
class ListPoolScope {
public:
    ListPoolScope();
    ~ListPoolScope();
    ListPoolScope(const ListPoolScope&) = delete;
    ListPoolScope& operator=(const ListPoolScope&) = delete;

private:
    bool opened_ = false;
};

template <class T>
struct PooledAllocator {
    static_assert(alignof(T) <= 16, "pooled pieces are aligned to 16 bytes");
    using value_type = T;

    PooledAllocator() noexcept = default;
    template <class U>
    PooledAllocator(const PooledAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(pooledAllocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { pooledDeallocate(p); }
    template <class U>
    bool operator==(const PooledAllocator<U>&) const noexcept
    {
        return true;
    }
};

// The vector with pooled storage; it converts from and compares with a plain std::vector.
template <class T>
class PooledList : public std::vector<T, PooledAllocator<T>> {
    using Base = std::vector<T, PooledAllocator<T>>;

public:
    using Base::Base;
    PooledList() noexcept = default;
    PooledList(const std::vector<T>& values) : Base(values.begin(), values.end()) {}
    PooledList& operator=(std::initializer_list<T> values)
    {
        Base::assign(values);
        return *this;
    }

    // A std::vector with the same elements.
    std::vector<T> toVector() const { return std::vector<T>(this->begin(), this->end()); }

    friend bool operator==(const PooledList& a, const PooledList& b)
    {
        return static_cast<const Base&>(a) == static_cast<const Base&>(b);
    }
    friend bool operator==(const PooledList& a, const std::vector<T>& b)
    {
        if (a.size() != b.size())
            return false;
        auto j = b.begin();
        for (const T& x : a)
            if (!(x == *j++))
                return false;
        return true;
    }
};

}  // namespace zel
