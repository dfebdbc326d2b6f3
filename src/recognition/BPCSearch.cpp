#include "recognition/BPCSearch.h"

#include "recognition/SearchResult.h"

namespace zel {

std::shared_ptr<SearchResult> BPCSearch::createResult(int32_t kind)
{
    auto result = std::make_shared<SearchResult>(kind);
    results[kind].push_back(result);
    return result;
}

std::shared_ptr<SearchResult> BPCSearch::findResult(uint32_t id) const
{
    for (const auto& [kind, list] : results)
        for (const auto& r : list)
            if (r->id == id)
                return r;
    return nullptr;
}

}  // namespace zel
