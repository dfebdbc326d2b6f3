// The engine's growable array: a data pointer, an element count and a capacity. It grows to
// max(needed, capacity + capacity/2 + 1), so repeated appends stay amortised constant, and a
// copy holds exactly as many elements as it has room for. With the standard allocator, blocks of
// up to kKeptBlockLargest bytes go through the thread's kept blocks (FastArrayBlocks.h).
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "vorn/core/FastArrayBlocks.h"

namespace VORN {

template <typename T, typename Alloc = std::allocator<T>>
class FastArray {
    using Traits = std::allocator_traits<Alloc>;

public:
    using value_type = T;
    using allocator_type = Alloc;
    using size_type = size_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    FastArray() = default;

    explicit FastArray(size_t count, const T& value = T()) { resize(count, value); }

    FastArray(std::initializer_list<T> values) { appendRange(values.begin(), values.end()); }

    template <typename It, typename = decltype(*std::declval<It&>()), typename = decltype(++std::declval<It&>())>
    FastArray(It first, It last)
    {
        appendRange(first, last);
    }

    FastArray(const FastArray& other) { appendRange(other.begin(), other.end()); }

    FastArray(FastArray&& other) noexcept
        : mData(std::exchange(other.mData, nullptr)),
          mSize(std::exchange(other.mSize, 0)),
          mCapacity(std::exchange(other.mCapacity, 0)),
          mAlloc(other.mAlloc)
    {
    }

    ~FastArray() { destroy(); }

    FastArray& operator=(const FastArray& other)
    {
        if (this != &other) {
            FastArray copy(other);
            swap(copy);
        }
        return *this;
    }

    FastArray& operator=(FastArray&& other) noexcept
    {
        if (this != &other) {
            destroy();
            mData = std::exchange(other.mData, nullptr);
            mSize = std::exchange(other.mSize, 0);
            mCapacity = std::exchange(other.mCapacity, 0);
        }
        return *this;
    }

    void swap(FastArray& other) noexcept
    {
        std::swap(mData, other.mData);
        std::swap(mSize, other.mSize);
        std::swap(mCapacity, other.mCapacity);
    }

    // ---- size and storage ----
    size_t size() const { return mSize; }
    size_t capacity() const { return mCapacity; }
    bool empty() const { return mSize == 0; }

    // Makes room for at least newCapacity elements; never shrinks.
    void reserve(size_t newCapacity)
    {
        if (newCapacity > mCapacity)
            reallocate(newCapacity);
    }

    // Makes room for extra more elements than the array holds now, growing as an append would.
    void reserveMore(size_t extra) { growToFit(extra); }

    // A larger count fills the new elements with value; a smaller count only drops the tail and
    // keeps the capacity.
    void resize(size_t count, const T& value = T())
    {
        if (count > mSize) {
            growToFit(count - mSize);
            std::uninitialized_fill(mData + mSize, mData + count, value);
        } else {
            std::destroy(mData + count, mData + mSize);
        }
        mSize = count;
    }

    void clear()
    {
        std::destroy(mData, mData + mSize);
        mSize = 0;
    }

    // Frees the storage too.
    void destroy()
    {
        clear();
        if (mData)
            deallocateBlock(mData, mCapacity);
        mData = nullptr;
        mCapacity = 0;
    }

    // ---- element access ----
    T& operator[](size_t i)
    {
        assert(i < mSize && "FastArray index out of range");
        return mData[i];
    }
    const T& operator[](size_t i) const
    {
        assert(i < mSize && "FastArray index out of range");
        return mData[i];
    }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[mSize - 1]; }
    const T& back() const { return (*this)[mSize - 1]; }
    T* data() { return mData; }
    const T* data() const { return mData; }

    iterator begin() { return mData; }
    iterator end() { return mData + mSize; }
    const_iterator begin() const { return mData; }
    const_iterator end() const { return mData + mSize; }
    const_iterator cbegin() const { return mData; }
    const_iterator cend() const { return mData + mSize; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    // ---- changes ----
    void push_back(const T& value)
    {
        if (mSize == mCapacity) {
            // The value may live inside this array; copy it before the storage moves.
            T copy(value);
            growToFit(1);
            ::new (static_cast<void*>(mData + mSize)) T(std::move(copy));
        } else {
            ::new (static_cast<void*>(mData + mSize)) T(value);
        }
        ++mSize;
    }

    void push_back(T&& value)
    {
        if (mSize == mCapacity) {
            T moved(std::move(value));
            growToFit(1);
            ::new (static_cast<void*>(mData + mSize)) T(std::move(moved));
        } else {
            ::new (static_cast<void*>(mData + mSize)) T(std::move(value));
        }
        ++mSize;
    }

    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        T value(std::forward<Args>(args)...);
        push_back(std::move(value));
        return back();
    }

    void pop_back()
    {
        assert(mSize > 0 && "pop_back on an empty FastArray");
        --mSize;
        std::destroy_at(mData + mSize);
    }

    // Inserts before where; returns the position of the new element.
    iterator insert(const_iterator where, const T& value)
    {
        const size_t at = static_cast<size_t>(where - mData);
        assert(at <= mSize);
        T copy(value);
        push_back(std::move(copy));
        std::rotate(mData + at, mData + mSize - 1, mData + mSize);
        return mData + at;
    }

    // Inserts the range [first, last) before where.
    template <typename It>
    iterator insert(const_iterator where, It first, It last)
    {
        const size_t at = static_cast<size_t>(where - mData);
        assert(at <= mSize);
        const size_t oldSize = mSize;
        appendRange(first, last);
        std::rotate(mData + at, mData + oldSize, mData + mSize);
        return mData + at;
    }

    // Appends the range [first, last).
    template <typename It>
    void append(It first, It last)
    {
        appendRange(first, last);
    }

    // Removes one element, keeping the order; returns the position after it.
    iterator erase(const_iterator where) { return erase(where, where + 1); }

    iterator erase(const_iterator first, const_iterator last)
    {
        const size_t from = static_cast<size_t>(first - mData);
        const size_t to = static_cast<size_t>(last - mData);
        assert(from <= to && to <= mSize);
        // An empty range moves nothing: moving the tail onto itself would move each element
        // into itself, which leaves a std::string empty.
        if (from == to)
            return mData + from;
        std::move(mData + to, mData + mSize, mData + from);
        std::destroy(mData + mSize - (to - from), mData + mSize);
        mSize -= to - from;
        return mData + from;
    }

    // Removes one element by moving the last one into its place (order not kept).
    iterator eraseUnordered(const_iterator where)
    {
        const size_t at = static_cast<size_t>(where - mData);
        assert(at < mSize);
        if (at != mSize - 1)
            mData[at] = std::move(mData[mSize - 1]);
        pop_back();
        return mData + at;
    }

private:
    // Kept blocks serve the standard allocator only: a given allocator is always asked.
    static constexpr bool kKeepsBlocks = kKeptBlocksUsed && std::is_same_v<Alloc, std::allocator<T>> &&
                                         alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && sizeof(T) <= kKeptBlockLargest;
    static constexpr size_t kKeptElements = kKeepsBlocks ? kKeptBlockLargest / sizeof(T) : 0;

    T* allocateBlock(size_t count)
    {
        if constexpr (kKeepsBlocks)
            if (count <= kKeptElements)
                return static_cast<T*>(takeKeptBlock(count * sizeof(T)));
        return Traits::allocate(mAlloc, count);
    }

    void deallocateBlock(T* block, size_t count) noexcept
    {
        if constexpr (kKeepsBlocks)
            if (count <= kKeptElements) {
                giveKeptBlock(block, count * sizeof(T));
                return;
            }
        Traits::deallocate(mAlloc, block, count);
    }

    // Grows so that extra more elements fit.
    void growToFit(size_t extra)
    {
        const size_t needed = mSize + extra;
        if (needed <= mCapacity)
            return;
        const size_t grown = mCapacity + mCapacity / 2 + 1;
        reallocate(needed > grown ? needed : grown);
    }

    void reallocate(size_t newCapacity)
    {
        T* fresh = allocateBlock(newCapacity);
        try {
            if constexpr (std::is_nothrow_move_constructible_v<T> || !std::is_copy_constructible_v<T>)
                std::uninitialized_move(mData, mData + mSize, fresh);
            else
                std::uninitialized_copy(mData, mData + mSize, fresh);
        } catch (...) {
            deallocateBlock(fresh, newCapacity);
            throw;
        }
        std::destroy(mData, mData + mSize);
        if (mData)
            deallocateBlock(mData, mCapacity);
        mData = fresh;
        mCapacity = newCapacity;
    }

    template <typename It>
    void appendRange(It first, It last)
    {
        if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                        typename std::iterator_traits<It>::iterator_category>) {
            const size_t count = static_cast<size_t>(std::distance(first, last));
            if (mSize == 0 && mCapacity < count)
                reserve(count);  // a fresh copy gets exactly its element count as capacity
            else
                growToFit(count);
            std::uninitialized_copy(first, last, mData + mSize);
            mSize += count;
        } else {
            for (; first != last; ++first)
                push_back(*first);
        }
    }

    T* mData = nullptr;
    size_t mSize = 0;
    size_t mCapacity = 0;
    [[no_unique_address]] Alloc mAlloc{};
};

}  // namespace VORN
