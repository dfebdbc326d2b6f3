#include "stair/Stair.h"

#include <algorithm>

namespace zel {

const uint32_t& Stair::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void Stair::collectFlights(std::vector<BaseObject*>& out, bool sorted) const
{
    const size_t first = out.size();
    for (const auto& c : getChildren())
        if (c->getTypeFlag() == kPartTypeFlag && c->getKindParameter() == 1 && !c->isRemoved() &&
            (c->displayFlags & kVisible))
            out.push_back(c.get());
    if (sorted)
        std::stable_sort(out.begin() + std::ptrdiff_t(first), out.end(),
                         [](const BaseObject* a, const BaseObject* b) { return a->name < b->name; });
}

}  // namespace zel
