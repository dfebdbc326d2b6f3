// The recognised-component store of a floor: search results by kind. This version creates and
// keeps results; the component search itself comes with the recognition code.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace zel {

class SearchResult;

class BPCSearch {
public:
    // A new result of that kind, appended to the list of the kind.
    std::shared_ptr<SearchResult> createResult(int32_t kind);
    // Clears the floor's results.
    void reset() { results.clear(); }
    // The result with that id, or null.
    std::shared_ptr<SearchResult> findResult(uint32_t id) const;

    std::map<int32_t, std::vector<std::shared_ptr<SearchResult>>> results;
};

}  // namespace zel
