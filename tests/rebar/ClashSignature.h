// A comparable summary of the clash entries of a building: per item (by building order) the
// entries with the other item's building index, the edge and the exact point bits.
#pragma once

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "ClashTestBuilding.h"

namespace zel::clashtest {

using EntryKey = std::tuple<int64_t, int32_t, uint32_t, uint32_t, uint32_t>;

inline uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

inline std::vector<std::vector<EntryKey>> signature(const Building& b)
{
    const auto items = b.items();
    std::map<const ConflicData_Base*, int64_t> index;
    for (size_t i = 0; i < items.size(); ++i)
        index[items[i].get()] = static_cast<int64_t>(i);
    std::vector<std::vector<EntryKey>> out(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        for (const ClashEntry& e : items[i]->clashEntries) {
            const auto other = e.other.lock();
            out[i].emplace_back(other ? index.at(other.get()) : -1, e.lineIndex, bitsOf(e.point.x), bitsOf(e.point.y),
                                bitsOf(e.point.z));
        }
    return out;
}

inline size_t entryCount(const std::vector<std::vector<EntryKey>>& s)
{
    size_t n = 0;
    for (const auto& v : s)
        n += v.size();
    return n;
}

}  // namespace zel::clashtest
