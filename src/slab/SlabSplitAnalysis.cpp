/*
 * Gathers the slab outlines of all floors into one list, has them planned in a single call and
 * sorts the resulting records back to their floors. The way back runs through floorOf, which maps
 * each outline to its floor's index, because the planner knows nothing of floors. Outline offsets
 * must be set before that call.
 */
#include "slab/SlabSplitAnalysis.h"

#include <map>

#include "floor/FloorLayer.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/plateSetting.h"

namespace zel {

std::vector<std::shared_ptr<SplitRecords>> analyseSlabSplits(const std::vector<std::shared_ptr<BaseObject>>& floors,
                                                             bool keepExcluded)
{
    std::vector<std::shared_ptr<SplitRecords>> perFloor;
    std::vector<std::shared_ptr<SearchResult>> sources;
    std::map<const SearchResult*, size_t> floorOf;
    const auto defaults = projectDefaultPlateSetting();
    for (size_t i = 0; i < floors.size(); ++i) {
        // The entry is added before any skip, so perFloor[i] belongs to floors[i] even when that
        // floor yields nothing.
        perFloor.push_back(std::make_shared<SplitRecords>());
        auto* floor = dynamic_cast<FloorLayer*>(floors[i].get());
        if (!floor || !floor->search)
            continue;
        const float offset = (floor->ownSlabSettings ? *floor->ownSlabSettings : *defaults).productionWidthIndent;
        auto it = floor->search->results.find(4);
        if (it == floor->search->results.end())
            continue;
        for (const auto& r : it->second) {
            if (!r || r->hidden || (r->excluded && !keepExcluded))
                continue;
            r->setDisplayOffset(offset);
            sources.push_back(r);
            // An outline met twice keeps its first floor, as emplace does not overwrite.
            floorOf.emplace(r.get(), i);
        }
    }
    if (sources.empty())
        return perFloor;
    for (auto& record : planSlabSplits(sources, *defaults)) {
        const auto source = record ? record->source.lock() : nullptr;
        if (!source)
            continue;
        const auto at = floorOf.find(source.get());
        if (at != floorOf.end())
            perFloor[at->second]->push_back(std::move(record));
    }
    return perFloor;
}

}  // namespace zel
