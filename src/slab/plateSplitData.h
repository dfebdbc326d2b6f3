// The split record of a recognised slab region: the search result it was made from. The split
// frame, outline rows and derived lines come with the split analysis.
#pragma once

#include <memory>

namespace zel {

class SearchResult;

class plateSplitData {
public:
    plateSplitData() = default;
    explicit plateSplitData(const std::shared_ptr<SearchResult>& result) : reference(result) {}

    // Held weakly: a record whose result is gone fails its build instead of keeping it alive.
    std::weak_ptr<SearchResult> reference;
};

}  // namespace zel
