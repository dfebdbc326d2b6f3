#include "recognition/BPCSearch.h"

#include <algorithm>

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

void BPCSearch::moveResultToKind(const std::shared_ptr<SearchResult>& result, int32_t kind)
{
    if (!result)
        return;
    for (auto& [k, list] : results) {
        if (k == kind)
            continue;
        auto it = std::find(list.begin(), list.end(), result);
        if (it != list.end())
            list.erase(it);
    }
    auto& target = results[kind];
    if (std::find(target.begin(), target.end(), result) == target.end())
        target.push_back(result);
    result->kind = kind;
    changed = true;
}

bool BPCSearch::search(ThreadTaskBase* task)
{
    if (!engine)
        return false;
    const bool ok = engine(*this, task);
    changed = true;
    return ok;
}

}  // namespace zel
