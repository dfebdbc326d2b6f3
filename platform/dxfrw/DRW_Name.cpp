// The table of shared names: a set of strings that never moves them, read under a shared lock,
// and in front of it a cache per thread that answers the names a thread uses again without any lock.
#include "DRW_Name.h"

#include <mutex>
#include <ostream>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>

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
    std::unordered_set<std::string, TextHash, TextEqual> names;
};

// Never destroyed: records in static objects may name entries while the program ends.
NameTable& table() {
    static NameTable* const t = new NameTable;
    return *t;
}

}  // namespace

const std::string& DRW_Name::emptyText() noexcept {
    static const std::string* const empty = new std::string;
    return *empty;
}

const std::string* DRW_Name::intern(std::string_view text) {
    if (text.empty())
        return &emptyText();
    // Keys view the table's own strings, which stay where they are.
    thread_local std::unordered_map<std::string_view, const std::string*> cache;
    if (auto hit = cache.find(text); hit != cache.end())
        return hit->second;
    NameTable& t = table();
    const std::string* entry = nullptr;
    {
        std::shared_lock lock(t.mutex);
        if (auto it = t.names.find(text); it != t.names.end())
            entry = &*it;
    }
    if (!entry) {
        std::unique_lock lock(t.mutex);
        entry = &*t.names.emplace(text).first;
    }
    cache.emplace(std::string_view(*entry), entry);
    return entry;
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
