// The table of shared names: a map from text to entry number whose strings never move, read under
// a shared lock, the entries' texts in fixed chunks read without any lock, and in front of it a
// cache per thread that answers the names a thread uses again without any lock, keyed by the
// thread's own copies of the texts.
#include "DRW_Name.h"

#include <forward_list>
#include <mutex>
#include <ostream>
#include <shared_mutex>
#include <stdexcept>
#include <unordered_map>

namespace {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct TextEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

struct NameTable {
    std::shared_mutex mutex;
    std::unordered_map<std::string, std::uint32_t, TextHash, TextEqual> names;
    std::uint32_t next = 1;  // 0 is the empty text
};

// Never destroyed: records in static objects may name entries while the program ends.
NameTable& table() {
    static NameTable* const t = new NameTable;
    return *t;
}

}  // namespace

std::atomic<const std::string* const*> DRW_Name::chunks_[DRW_Name::kChunks];
std::atomic<bool> DRW_Name::cacheViewsTableTexts{false};

std::uint32_t DRW_Name::intern(std::string_view text) {
    if (text.empty())
        return 0;
    // Keys view the thread's copies (or, in the first form, the table's own strings); neither moves.
    thread_local std::unordered_map<std::string_view, std::uint32_t> cache;
    thread_local std::forward_list<std::string> copies;
    if (auto hit = cache.find(text); hit != cache.end())
        return hit->second;
    NameTable& t = table();
    const std::string* key = nullptr;
    std::uint32_t index = 0;
    {
        std::shared_lock lock(t.mutex);
        if (auto it = t.names.find(text); it != t.names.end()) {
            key = &it->first;
            index = it->second;
        }
    }
    if (!key) {
        std::unique_lock lock(t.mutex);
        auto it = t.names.find(text);
        if (it == t.names.end()) {
            if (t.next >= kCapacity)
                throw std::length_error("too many distinct drawing names");
            const std::uint32_t chunk = t.next >> kChunkBits;
            auto* slots = const_cast<const std::string**>(chunks_[chunk].load(std::memory_order_relaxed));
            if (!slots) {
                slots = new const std::string*[std::size_t{1} << kChunkBits]();
                chunks_[chunk].store(slots, std::memory_order_release);
            }
            it = t.names.emplace(std::string(text), t.next).first;
            slots[t.next & ((1u << kChunkBits) - 1)] = &it->first;
            ++t.next;
        }
        key = &it->first;
        index = it->second;
    }
    if (cacheViewsTableTexts.load(std::memory_order_relaxed)) {
        cache.emplace(std::string_view(*key), index);
    } else {
        copies.emplace_front(*key);
        cache.emplace(std::string_view(copies.front()), index);
    }
    return index;
}

const DRW_Name& DRW_Name::layerZero() {
    static const DRW_Name name("0");
    return name;
}

const DRW_Name& DRW_Name::byLayer() {
    static const DRW_Name name("BYLAYER");
    return name;
}

const DRW_Name& DRW_Name::standard() {
    static const DRW_Name name("STANDARD");
    return name;
}

std::ostream& operator<<(std::ostream& out, const DRW_Name& name) {
    return out << name.str();
}
