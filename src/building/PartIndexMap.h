// The picked parts of bar records, truss bars or outlines in a selection: an ordered map from the
// item to the indices of its picked parts. Copies share one tree until one of them is changed, so
// handing a selection of 30,000 bar entries from the main window to a command and back costs a
// counter step instead of 60,000 allocations and a walk over scattered nodes.
//
// Reading never detaches: iteration and find give const iterators. Writing (operator[], erase,
// edit()) first takes a tree of its own if another copy still shares it. A reference or iterator
// taken before the map is copied must not be written through after the copy; one taken from
// edit() or operator[] stays valid across inserts into the same map, as with std::map.
#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace zel {

template <class T>
class PartIndexMap {
public:
    using key_type = std::shared_ptr<T>;
    using mapped_type = std::vector<int>;
    using Map = std::map<key_type, mapped_type>;
    using value_type = typename Map::value_type;
    using size_type = typename Map::size_type;
    using const_iterator = typename Map::const_iterator;
    using iterator = const_iterator;

    PartIndexMap() = default;
    PartIndexMap(std::initializer_list<value_type> entries) { assign(Map(entries)); }
    explicit PartIndexMap(Map entries) { assign(std::move(entries)); }
    PartIndexMap(const PartIndexMap& other) noexcept : shared_(other.shared_) { retain(); }
    PartIndexMap(PartIndexMap&& other) noexcept : shared_(std::exchange(other.shared_, nullptr)) {}
    ~PartIndexMap() { release(); }

    PartIndexMap& operator=(const PartIndexMap& other) noexcept
    {
        if (shared_ != other.shared_) {
            Shared* old = shared_;
            shared_ = other.shared_;
            retain();
            drop(old);
        }
        return *this;
    }
    PartIndexMap& operator=(PartIndexMap&& other) noexcept
    {
        if (this != &other) {
            release();
            shared_ = std::exchange(other.shared_, nullptr);
        }
        return *this;
    }
    PartIndexMap& operator=(std::initializer_list<value_type> entries)
    {
        assign(Map(entries));
        return *this;
    }

    const Map& map() const { return shared_ ? shared_->map : emptyMap(); }
    // The tree for writing, taken over from the other copies first if they share it.
    Map& edit()
    {
        if (!shared_)
            shared_ = new Shared();
        else if (shared_->refs.load(std::memory_order_acquire) != 1) {
            Shared* own = new Shared(shared_->map);
            drop(std::exchange(shared_, own));
        }
        return shared_->map;
    }

    const_iterator begin() const { return map().begin(); }
    const_iterator end() const { return map().end(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    bool empty() const { return map().empty(); }
    size_type size() const { return map().size(); }
    size_type count(const key_type& key) const { return map().count(key); }
    bool contains(const key_type& key) const { return map().count(key) != 0; }
    const_iterator find(const key_type& key) const { return map().find(key); }

    mapped_type& operator[](const key_type& key) { return edit()[key]; }
    void clear() { release(); }
    size_type erase(const key_type& key)
    {
        if (map().count(key) == 0)
            return 0;
        return edit().erase(key);
    }
    // An iterator of a shared tree is found again by its key in the tree of this copy.
    const_iterator erase(const_iterator at)
    {
        if (shared_ && shared_->refs.load(std::memory_order_acquire) == 1)
            return shared_->map.erase(at);
        const key_type key = at->first;
        Map& own = edit();
        return own.erase(own.find(key));
    }
    // Erases the entries the predicate (taking a value_type) accepts; the tree is taken over only
    // when there is something to erase. Returns the number erased.
    template <class Pred>
    size_type eraseIf(Pred pred)
    {
        const_iterator first = begin();
        while (first != end() && !pred(*first))
            ++first;
        if (first == end())
            return 0;
        const size_type before = size();
        for (auto at = erase(first); at != end();)
            at = pred(*at) ? erase(at) : std::next(at);
        return before - size();
    }

    // Whether the two copies read one tree (for tests of the sharing).
    bool sharesTreeWith(const PartIndexMap& other) const { return shared_ && shared_ == other.shared_; }

private:
    struct Shared {
        Shared() = default;
        explicit Shared(const Map& from) : map(from) {}
        explicit Shared(Map&& from) : map(std::move(from)) {}
        std::atomic<long> refs{1};
        Map map;
    };

    static const Map& emptyMap()
    {
        static const Map none;
        return none;
    }
    void assign(Map&& entries)
    {
        release();
        if (!entries.empty())
            shared_ = new Shared(std::move(entries));
    }
    void retain() noexcept
    {
        if (shared_)
            shared_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    static void drop(Shared* shared) noexcept
    {
        if (shared && shared->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete shared;
    }
    void release() noexcept { drop(std::exchange(shared_, nullptr)); }

    Shared* shared_ = nullptr;
};

}  // namespace zel
