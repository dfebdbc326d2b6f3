// A growable array whose blocks come from the collision memory pool (the heap when the pool
// does not exist, as in tools and tests). Capacities fill a pool size class exactly: a block of
// p - 4 bytes, p the smallest power of two above n * size + 3 and at least 16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "runtime/MemoryPool.h"

namespace zel {

// Elements a block of the class chosen for `wanted` elements holds.
inline size_t pooledCapacity(size_t wanted, size_t elementSize)
{
    size_t bytes = 16;
    while (bytes <= wanted * elementSize + 3)
        bytes <<= 1;
    return (bytes - 4) / elementSize;
}

template <typename T>
class FastArray_MA {
    static_assert(std::is_trivially_copyable_v<T>, "elements are relocated bytewise");

public:
    FastArray_MA() = default;
    FastArray_MA(const FastArray_MA& other) { assign(other.begin(), other.end()); }
    FastArray_MA& operator=(const FastArray_MA& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    ~FastArray_MA()
    {
        nextPooled_ = pooled_;
        release(data_);
    }

    size_t size() const { return count_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return count_ == 0; }
    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

    // Room for count + extra elements; the count stays.
    void reserveMore(size_t extra) { grow(count_ + extra); }
    void resize(size_t count, const T& value = T())
    {
        grow(count);
        for (size_t i = count_; i < count; ++i)
            data_[i] = value;
        count_ = count;
    }
    void push_back(const T& value)
    {
        grow(count_ + 1);
        data_[count_++] = value;
    }
    void clear() { count_ = 0; }
    template <typename It>
    void assign(It first, It last)
    {
        count_ = 0;
        grow(static_cast<size_t>(last - first));
        for (; first != last; ++first)
            data_[count_++] = *first;
    }
    // Reallocates to the block a fresh request for the current count would take.
    void trim()
    {
        const size_t cap = count_ ? pooledCapacity(count_, sizeof(T)) : 0;
        if (cap == capacity_)
            return;
        T* block = cap ? acquire(cap) : nullptr;
        if (count_)
            std::memcpy(static_cast<void*>(block), data_, count_ * sizeof(T));
        release(data_);
        data_ = block;
        capacity_ = cap;
    }

private:
    void grow(size_t wanted)
    {
        if (wanted <= capacity_)
            return;
        const size_t n = std::max(wanted, capacity_ + capacity_ / 2 + 1);
        const size_t cap = pooledCapacity(n, sizeof(T));
        T* block = acquire(cap);
        if (count_)
            std::memcpy(static_cast<void*>(block), data_, count_ * sizeof(T));
        release(data_);
        data_ = block;
        capacity_ = cap;
    }
    // Blocks go back where they came from, even if the pool appeared in between.
    T* acquire(size_t cap)
    {
        void* p = nullptr;
        MemoryPool_CollsionData* pool = MemoryPool_CollsionData::getSingletonPtr();
        if (pool)
            p = pool->allocate(cap * sizeof(T));
        else
            p = std::malloc(cap * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        nextPooled_ = pool != nullptr;
        return static_cast<T*>(p);
    }
    void release(T* p)
    {
        if (p) {
            if (pooled_)
                MemoryPool_CollsionData::getSingleton().deallocate(p);
            else
                std::free(p);
        }
        pooled_ = nextPooled_;
    }

    T* data_ = nullptr;
    bool pooled_ = false;
    bool nextPooled_ = false;
    size_t count_ = 0;
    size_t capacity_ = 0;
};

}  // namespace zel
