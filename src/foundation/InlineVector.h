// A growable array with room for N elements inside the object itself: a list that stays within
// that room makes no heap block, a longer one moves to the heap like a std::vector. The interface
// is the part of std::vector's the model uses (iteration, indexing, push_back, insert, erase,
// resize, reserve, swap, comparison). Element pointers stay valid across appends within the
// capacity, as with std::vector; a move of a list kept inside the object moves its elements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace zel {

template <class T, size_t N>
class InlineVector {
    static_assert(N > 0, "an inline vector keeps at least one element in place");

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    static constexpr size_t inlineCapacity = N;

    InlineVector() noexcept = default;
    explicit InlineVector(size_t count) { resize(count); }
    InlineVector(size_t count, const T& value) { assign(count, value); }
    InlineVector(std::initializer_list<T> values) { append(values.begin(), values.end()); }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    InlineVector(It first, It last)
    {
        append(first, last);
    }
    // A copy of a std::vector's elements.
    InlineVector(const std::vector<T>& values) { append(values.begin(), values.end()); }
    InlineVector(const InlineVector& other) { append(other.begin(), other.end()); }
    InlineVector(InlineVector&& other) noexcept { takeFrom(other); }
    ~InlineVector() { release(); }

    InlineVector& operator=(const InlineVector& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    InlineVector& operator=(InlineVector&& other) noexcept
    {
        if (this != &other) {
            release();
            takeFrom(other);
        }
        return *this;
    }
    InlineVector& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }

    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    void assign(It first, It last)
    {
        clear();
        append(first, last);
    }
    void assign(size_t count, const T& value)
    {
        if (count > capacity_) {
            // The value may be one of the elements.
            T copy(value);
            clear();
            reserve(count);
            std::uninitialized_fill_n(data_, count, copy);
        } else {
            clear();
            std::uninitialized_fill_n(data_, count, value);
        }
        size_ = uint32_t(count);
    }
    void assign(std::initializer_list<T> values) { assign(values.begin(), values.end()); }

    // ---- access ------------------------------------------------------------------------------
    T& operator[](size_t i) noexcept { return data_[i]; }
    const T& operator[](size_t i) const noexcept { return data_[i]; }
    T& at(size_t i)
    {
        if (i >= size_)
            throw std::out_of_range("InlineVector::at");
        return data_[i];
    }
    const T& at(size_t i) const
    {
        if (i >= size_)
            throw std::out_of_range("InlineVector::at");
        return data_[i];
    }
    T& front() noexcept { return data_[0]; }
    const T& front() const noexcept { return data_[0]; }
    T& back() noexcept { return data_[size_ - 1]; }
    const T& back() const noexcept { return data_[size_ - 1]; }
    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }

    iterator begin() noexcept { return data_; }
    iterator end() noexcept { return data_ + size_; }
    const_iterator begin() const noexcept { return data_; }
    const_iterator end() const noexcept { return data_ + size_; }
    const_iterator cbegin() const noexcept { return data_; }
    const_iterator cend() const noexcept { return data_ + size_; }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
    const_reverse_iterator crbegin() const noexcept { return rbegin(); }
    const_reverse_iterator crend() const noexcept { return rend(); }

    // ---- size --------------------------------------------------------------------------------
    bool empty() const noexcept { return size_ == 0; }
    size_t size() const noexcept { return size_; }
    size_t capacity() const noexcept { return capacity_; }
    size_t max_size() const noexcept { return UINT32_MAX; }
    // True while the elements are kept inside the object.
    bool isInline() const noexcept { return data_ == inlineData(); }

    void reserve(size_t count)
    {
        if (count > capacity_)
            moveTo(count);
    }
    void shrink_to_fit()
    {
        if (isInline() || size_ == capacity_)
            return;
        moveTo(size_);
    }

    // ---- editing -----------------------------------------------------------------------------
    void clear() noexcept
    {
        std::destroy_n(data_, size_);
        size_ = 0;
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if (size_ == capacity_) {
            // Made in the new block before the old elements move: an argument may refer to one.
            const size_t grown = grownCapacity(size_ + 1);
            T* fresh = allocate(grown);
            ::new (static_cast<void*>(fresh + size_)) T(std::forward<Args>(args)...);
            relocate(fresh, grown);
        } else {
            ::new (static_cast<void*>(data_ + size_)) T(std::forward<Args>(args)...);
        }
        return data_[size_++];
    }
    void pop_back() noexcept
    {
        --size_;
        std::destroy_at(data_ + size_);
    }

    void resize(size_t count)
    {
        if (count < size_) {
            std::destroy(data_ + count, data_ + size_);
        } else if (count > size_) {
            reserve(count);
            std::uninitialized_value_construct(data_ + size_, data_ + count);
        }
        size_ = uint32_t(count);
    }
    void resize(size_t count, const T& value)
    {
        if (count < size_) {
            std::destroy(data_ + count, data_ + size_);
        } else if (count > size_) {
            if (count > capacity_) {
                T copy(value);
                reserve(count);
                std::uninitialized_fill(data_ + size_, data_ + count, copy);
            } else {
                std::uninitialized_fill(data_ + size_, data_ + count, value);
            }
        }
        size_ = uint32_t(count);
    }

    template <class... Args>
    iterator emplace(const_iterator pos, Args&&... args)
    {
        const size_t at = size_t(pos - data_);
        if (at == size_) {
            emplace_back(std::forward<Args>(args)...);
            return data_ + at;
        }
        T value(std::forward<Args>(args)...);
        openGap(at, 1);
        data_[at] = std::move(value);
        return data_ + at;
    }
    iterator insert(const_iterator pos, const T& value) { return emplace(pos, value); }
    iterator insert(const_iterator pos, T&& value) { return emplace(pos, std::move(value)); }
    iterator insert(const_iterator pos, size_t count, const T& value)
    {
        const size_t at = size_t(pos - data_);
        if (count == 0)
            return data_ + at;
        const T copy(value);
        openGap(at, count);
        for (size_t i = 0; i < count; ++i)
            data_[at + i] = copy;
        return data_ + at;
    }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    iterator insert(const_iterator pos, It first, It last)
    {
        const size_t at = size_t(pos - data_);
        if constexpr (std::is_base_of_v<std::forward_iterator_tag, typename std::iterator_traits<It>::iterator_category>) {
            const size_t count = size_t(std::distance(first, last));
            if (count == 0)
                return data_ + at;
            openGap(at, count);
            for (T* p = data_ + at; first != last; ++first, ++p)
                *p = *first;
        } else {
            InlineVector taken(first, last);
            insert(pos, std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
        }
        return data_ + at;
    }
    iterator insert(const_iterator pos, std::initializer_list<T> values)
    {
        return insert(pos, values.begin(), values.end());
    }

    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        T* from = data_ + (first - data_);
        T* to = data_ + (last - data_);
        if (from != to) {
            T* newEnd = from;
            for (T* p = to; p != end(); ++p, ++newEnd)
                *newEnd = std::move(*p);
            std::destroy(newEnd, end());
            size_ = uint32_t(newEnd - data_);
        }
        return from;
    }

    void swap(InlineVector& other) noexcept
    {
        if (this == &other)
            return;
        InlineVector held(std::move(other));
        other = std::move(*this);
        *this = std::move(held);
    }
    friend void swap(InlineVector& a, InlineVector& b) noexcept { a.swap(b); }

    // A std::vector with the same elements.
    std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

    friend bool operator==(const InlineVector& a, const InlineVector& b) { return sameElements(a, b); }
    friend bool operator==(const InlineVector& a, const std::vector<T>& b) { return sameElements(a, b); }

    // Erases the elements the predicate holds for, keeping the order of the others.
    template <class Predicate>
    friend size_t erase_if(InlineVector& v, Predicate predicate)
    {
        T* kept = v.begin();
        for (T* p = v.begin(); p != v.end(); ++p)
            if (!predicate(*p)) {
                if (p != kept)
                    *kept = std::move(*p);
                ++kept;
            }
        const size_t removed = size_t(v.end() - kept);
        v.erase(kept, v.end());
        return removed;
    }

private:
    T* inlineData() noexcept { return reinterpret_cast<T*>(room_); }
    const T* inlineData() const noexcept { return reinterpret_cast<const T*>(room_); }

    template <class A, class B>
    static bool sameElements(const A& a, const B& b)
    {
        if (a.size() != b.size())
            return false;
        auto j = b.begin();
        for (const T& x : a)
            if (!(x == *j++))
                return false;
        return true;
    }

    static T* allocate(size_t count) { return std::allocator<T>().allocate(count); }
    size_t grownCapacity(size_t needed) const
    {
        const size_t doubled = size_t(capacity_) * 2;
        return doubled > needed ? doubled : needed;
    }

    // Moves the elements into a heap block of the given capacity (at least the size).
    void moveTo(size_t count)
    {
        if (count <= N && !isInline()) {
            // Back into the object's own room.
            T* old = data_;
            const size_t oldCapacity = capacity_;
            std::uninitialized_move(old, old + size_, inlineData());
            std::destroy_n(old, size_);
            std::allocator<T>().deallocate(old, oldCapacity);
            data_ = inlineData();
            capacity_ = uint32_t(N);
            return;
        }
        if (count <= N)
            return;
        relocate(allocate(count), count);
    }
    // Moves the elements into the given heap block and frees the old one.
    void relocate(T* fresh, size_t freshCapacity)
    {
        std::uninitialized_move(data_, data_ + size_, fresh);
        std::destroy_n(data_, size_);
        if (!isInline())
            std::allocator<T>().deallocate(data_, capacity_);
        data_ = fresh;
        capacity_ = uint32_t(freshCapacity);
    }
    // Makes room for count elements at `at`: the elements from there move up; the gap holds
    // constructed elements to be assigned.
    void openGap(size_t at, size_t count)
    {
        const size_t newSize = size_ + count;
        if (newSize > capacity_) {
            const size_t grown = grownCapacity(newSize);
            T* fresh = allocate(grown);
            std::uninitialized_move(data_, data_ + at, fresh);
            std::uninitialized_value_construct_n(fresh + at, count);
            std::uninitialized_move(data_ + at, data_ + size_, fresh + at + count);
            std::destroy_n(data_, size_);
            if (!isInline())
                std::allocator<T>().deallocate(data_, capacity_);
            data_ = fresh;
            capacity_ = uint32_t(grown);
            size_ = uint32_t(newSize);
            return;
        }
        const size_t tail = size_ - at;
        if (count >= tail) {
            std::uninitialized_move(data_ + at, data_ + size_, data_ + at + count);
            std::uninitialized_value_construct(data_ + size_, data_ + at + count);
        } else {
            std::uninitialized_move(data_ + size_ - count, data_ + size_, data_ + size_);
            for (T *from = data_ + size_ - count, *to = data_ + size_; from != data_ + at;)
                *--to = std::move(*--from);
        }
        size_ = uint32_t(newSize);
    }
    template <class It>
    void append(It first, It last)
    {
        if constexpr (std::is_base_of_v<std::forward_iterator_tag, typename std::iterator_traits<It>::iterator_category>) {
            const size_t count = size_t(std::distance(first, last));
            reserve(size_ + count);
            std::uninitialized_copy(first, last, data_ + size_);
            size_ += uint32_t(count);
        } else {
            for (; first != last; ++first)
                emplace_back(*first);
        }
    }
    // Takes the other list's elements (its block when on the heap); the other is left empty.
    void takeFrom(InlineVector& other) noexcept
    {
        if (other.isInline()) {
            data_ = inlineData();
            capacity_ = uint32_t(N);
            std::uninitialized_move(other.data_, other.data_ + other.size_, data_);
            size_ = other.size_;
            other.clear();
        } else {
            data_ = other.data_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            other.data_ = other.inlineData();
            other.size_ = 0;
            other.capacity_ = uint32_t(N);
        }
    }
    void release() noexcept
    {
        std::destroy_n(data_, size_);
        if (!isInline())
            std::allocator<T>().deallocate(data_, capacity_);
        data_ = inlineData();
        size_ = 0;
        capacity_ = uint32_t(N);
    }

    T* data_ = inlineData();
    uint32_t size_ = 0;
    uint32_t capacity_ = uint32_t(N);
    alignas(T) unsigned char room_[N * sizeof(T)];
};

}  // namespace zel
