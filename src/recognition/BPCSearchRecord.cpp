// The search results block inside a floor record.
#include <algorithm>
#include <string>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace zel {

namespace {
// The lists in the order the block stores them, with the data version above which each is read.
struct StoredList {
    int listNumber;
    int32_t readAbove;
};
constexpr StoredList kStoredLists[] = {
    {1, -1},    // columns
    {2, -1},    // cast-in-place walls
    {3, 132},   // precast walls
    {4, -1},    // beams
    {5, -1},    // slab regions
    {6, -1},    // holes
    {8, 107},   // cable boxes
    {7, 164},   // holes keeping the bottom bars
    {11, 164},  // column detail outlines
    {9, 264},   // water stops
    {10, 312},  // slab-outline items
};
constexpr const char* kSearchRecordTag = "[BPCSearch]";

bool storedIdBefore(const std::pair<int32_t, std::shared_ptr<SearchResult>>& entry, int32_t id)
{
    return entry.first < id;
}

template <class Link>
void resolveIds(const std::vector<int32_t>& ids, const BPCSearch::StoredIds& byId, Link&& link)
{
    for (int32_t id : ids)
        if (const auto it = std::lower_bound(byId.begin(), byId.end(), id, storedIdBefore);
            it != byId.end() && it->first == id)
            link(it->second);
}
}  // namespace

void BPCSearch::save(ArchiveWriter& w) const
{
    w.writeString(kSearchRecordTag);
    for (const StoredList& stored : kStoredLists) {
        const ResultList& entries = list(stored.listNumber);
        int32_t shown = 0;
        for (const auto& r : entries)
            shown += r && !r->hidden ? 1 : 0;
        w.writeInt(shown);
        for (const auto& r : entries)
            if (r && !r->hidden)
                r->save(w);
    }
}

void BPCSearch::readResultList(Loader& l, int32_t version, ResultList& entries, StoredIds& byId)
{
    int32_t count = 0;
    // Every record takes at least a byte: a count beyond the bytes left cannot be true.
    l.readCountOrThrow(count, 1);
    entries.reserve(entries.size() + size_t(count));
    byId.reserve(byId.size() + size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        auto result = std::make_shared<SearchResult>(floor, 0);
        result->load(l, version);
        entries.push_back(result);
        byId.emplace_back(int32_t(result->fileId), std::move(result));
    }
}

void BPCSearch::load(Loader& l, int32_t version)
{
    if (!readRecords(l, version))
        return;
    for (const auto& slab : list(5))
        slab->cutEdgeHoles();
    applySearchResultsAfterLoad();
    changed = true;
}

bool BPCSearch::readRecords(Loader& l, int32_t version)
{
    std::string tag;
    l.readStringOrThrow(tag);
    if (tag != kSearchRecordTag)
        return false;
    StoredIds byId;
    for (const StoredList& stored : kStoredLists)
        if (version > stored.readAbove)
            readResultList(l, version, list(stored.listNumber), byId);
    // By ascending id; of results stored under one id the first read keeps it. The order is found
    // over (id, reading position) pairs, so that the shared pointers move once.
    {
        std::vector<std::pair<int32_t, uint32_t>> order(byId.size());
        for (size_t i = 0; i < byId.size(); ++i)
            order[i] = {byId[i].first, uint32_t(i)};
        std::sort(order.begin(), order.end());
        const auto sameId = [](const auto& a, const auto& b) { return a.first == b.first; };
        order.erase(std::unique(order.begin(), order.end(), sameId), order.end());
        StoredIds sorted;
        sorted.reserve(order.size());
        for (const auto& [id, position] : order)
            sorted.emplace_back(id, std::move(byId[position].second));
        byId.swap(sorted);
    }

    // Connections run both ways. Each result first takes its own stored links in their order, then
    // every partner that lacks the way back gets it at its end: the lists read back as they were
    // saved, so a file keeps its order through any number of saves. A result is never its own
    // partner. The holes and items of a result go to lists of its own, so they are linked in the
    // same visit as its stored connections.
    for (const auto& entry : byId) {
        const std::shared_ptr<SearchResult>& result = entry.second;
        resolveIds(result->pendingConnectionIds, byId, [&](const auto& other) {
            if (other != result)
                result->connectBack(other);
        });
        resolveIds(result->pendingHoleIds, byId, [&](const auto& other) { result->addHole(other); });
        if (version > 107)
            resolveIds(result->pendingCableBoxIds, byId, [&](const auto& other) { result->addCableBox(other); });
        if (version > 264)
            resolveIds(result->pendingWaterStopIds, byId, [&](const auto& other) { result->addWaterStop(other); });
        if (version > 312)
            resolveIds(result->pendingOutlineItemIds, byId,
                       [&](const auto& other) { result->addOutlineItem(other); });
    }
    // Only the partners' lists grow here, never the one walked (no result is its own partner).
    for (const auto& entry : byId) {
        const SearchResult::LinkList& partners = entry.second->connections;
        for (size_t i = 0; i < partners.size(); ++i)
            if (const std::shared_ptr<SearchResult> other = partners[i].lock())
                other->connectBack(entry.second);
    }
    return true;
}

}  // namespace zel
