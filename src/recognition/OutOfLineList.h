// A list that most owners never fill, kept in a block of its own made on the first write: an
// empty one takes a pointer's room in its owner instead of the list's. Reading an absent list
// reads an empty one (nothing is made by a read), so the owner may be read from several threads.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace zel {

template <class List>
class OutOfLineList {
public:
    using value_type = typename List::value_type;
    using const_iterator = typename List::const_iterator;

    OutOfLineList() = default;
    OutOfLineList(const OutOfLineList& other) : list_(other.empty() ? nullptr : std::make_unique<List>(*other.list_)) {}
    OutOfLineList(OutOfLineList&&) noexcept = default;
    OutOfLineList& operator=(const OutOfLineList& other)
    {
        if (this != &other) {
            if (other.empty())
                clear();
            else
                edit() = *other.list_;
        }
        return *this;
    }
    OutOfLineList& operator=(OutOfLineList&&) noexcept = default;

    // The list as it stands (an empty one when never written).
    const List& get() const { return list_ ? *list_ : emptyList(); }
    operator const List&() const { return get(); }
    // The list for writing, made here on the first write.
    List& edit()
    {
        if (!list_)
            list_ = std::make_unique<List>();
        return *list_;
    }

    bool empty() const { return !list_ || list_->empty(); }
    size_t size() const { return list_ ? list_->size() : 0; }
    const_iterator begin() const { return get().begin(); }
    const_iterator end() const { return get().end(); }
    const value_type& operator[](size_t i) const { return (*list_)[i]; }
    value_type& operator[](size_t i) { return (*list_)[i]; }

    void clear()
    {
        if (list_)
            list_->clear();
    }
    void push_back(const value_type& v) { edit().push_back(v); }
    void push_back(value_type&& v) { edit().push_back(std::move(v)); }
    template <class... Args>
    value_type& emplace_back(Args&&... args)
    {
        return edit().emplace_back(std::forward<Args>(args)...);
    }
    template <class It>
    void assign(It first, It last)
    {
        if (first == last)
            clear();
        else
            edit().assign(first, last);
    }

private:
    static const List& emptyList()
    {
        static const List none;
        return none;
    }

    std::unique_ptr<List> list_;
};

}  // namespace zel
