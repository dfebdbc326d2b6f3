// The search results block inside a floor record.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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

// The results read so far under their stored ids, in reading order: each a place in the list it
// was read into. A list is sized for its records before they are read, so the places stay
// where they are while the block is read, and the index needs no reference of its own.
using ReadIds = std::vector<std::pair<int32_t, const std::shared_ptr<SearchResult>*>>;

bool storedIdBefore(const std::pair<int32_t, const std::shared_ptr<SearchResult>*>& entry, int32_t id)
{
    return entry.first < id;
}

// The results of a block by ascending stored id, of results stored under one id the first read.
// Saved ids are the running numbers of the saving program, so they mostly lie close together:
// when their range is at most a few times their count, a table over the range gives each id's
// place directly, and neither a sort nor a search per link is needed; spread ids take the sorted
// list and a binary search.
class StoredIdIndex {
public:
    // Takes the results out of `read` (in reading order).
    explicit StoredIdIndex(ReadIds& read)
    {
        if (read.empty())
            return;
        int32_t lowest = read.front().first, highest = lowest;
        for (const auto& entry : read) {
            lowest = std::min(lowest, entry.first);
            highest = std::max(highest, entry.first);
        }
        const uint64_t range = uint64_t(int64_t(highest) - int64_t(lowest)) + 1;
        if (range <= 4 * uint64_t(read.size()) + 64) {
            lowest_ = lowest;
            place_.assign(size_t(range), kNone);
            for (size_t i = 0; i < read.size(); ++i)
                if (uint32_t& slot = place_[size_t(int64_t(read[i].first) - lowest)]; slot == kNone)
                    slot = uint32_t(i);
            sorted.reserve(read.size());
            for (size_t k = 0; k < place_.size(); ++k)
                if (uint32_t& slot = place_[k]; slot != kNone) {
                    sorted.emplace_back(read[slot].first, read[slot].second);
                    slot = uint32_t(sorted.size() - 1);
                }
            read.clear();
            return;
        }
        // The order is found over (id, reading position) pairs.
        std::vector<std::pair<int32_t, uint32_t>> order(read.size());
        for (size_t i = 0; i < read.size(); ++i)
            order[i] = {read[i].first, uint32_t(i)};
        std::sort(order.begin(), order.end());
        const auto sameId = [](const auto& a, const auto& b) { return a.first == b.first; };
        order.erase(std::unique(order.begin(), order.end(), sameId), order.end());
        sorted.reserve(order.size());
        for (const auto& [id, position] : order)
            sorted.emplace_back(id, read[position].second);
        read.clear();
    }

    // The place in `sorted` of the result stored under the id, or npos.
    size_t placeOf(int32_t id) const
    {
        if (!place_.empty()) {
            const int64_t k = int64_t(id) - lowest_;
            if (k < 0 || uint64_t(k) >= place_.size() || place_[size_t(k)] == kNone)
                return npos;
            return place_[size_t(k)];
        }
        const auto it = std::lower_bound(sorted.begin(), sorted.end(), id, storedIdBefore);
        return it != sorted.end() && it->first == id ? size_t(it - sorted.begin()) : npos;
    }
    // The result stored under the id, or null.
    const std::shared_ptr<SearchResult>* find(int32_t id) const
    {
        const size_t k = placeOf(id);
        return k == npos ? nullptr : sorted[k].second;
    }

    static constexpr size_t npos = SIZE_MAX;

    ReadIds sorted;

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    int64_t lowest_ = 0;
    std::vector<uint32_t> place_;  // by id - lowest_: the place in `sorted`, or kNone
};

template <class Link>
void resolveIds(const std::vector<int32_t>& ids, const StoredIdIndex& byId, Link&& link)
{
    for (int32_t id : ids)
        if (const std::shared_ptr<SearchResult>* found = byId.find(id))
            link(*found);
}

// readResultList with the results' places kept instead of further references to them.
void readResultsInPlace(BPCSearch& search, Loader& l, int32_t version, BPCSearch::ResultList& entries, ReadIds& byId)
{
    int32_t count = 0;
    // Every record takes at least a byte: a count beyond the bytes left cannot be true.
    l.readCountOrThrow(count, 1);
    // Sized once, so that the places taken below stay.
    entries.reserve(entries.size() + size_t(count));
    byId.reserve(byId.size() + size_t(count));
    // The results' running numbers, as many made one after another take them.
    RuntimeIdRun running{uint32_t(count)};
    for (int32_t i = 0; i < count; ++i) {
        auto result = std::make_shared<SearchResult>(search.floor, 0, running.next());
        result->load(l, version);
        const int32_t id = int32_t(result->fileId);
        entries.push_back(std::move(result));
        byId.emplace_back(id, &entries.back());
    }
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
    ReadIds read;
    for (const StoredList& stored : kStoredLists)
        if (version > stored.readAbove)
            readResultsInPlace(*this, l, version, list(stored.listNumber), read);
    // By ascending id; of results stored under one id the first read keeps it.
    const StoredIdIndex index(read);
    const ReadIds& byId = index.sorted;

    // A slab is never a hole (of itself or of another slab): after loading, every slab's outline
    // is made again from its holes, so a slab taken as another's hole would cut it by an outline
    // that its own remaking then replaces, and the file would read back differently each time.
    std::vector<const SearchResult*> slabs;
    slabs.reserve(list(5).size());
    for (const auto& slab : list(5))
        slabs.push_back(slab.get());
    std::sort(slabs.begin(), slabs.end());
    const auto isSlab = [&](const SearchResult* r) { return std::binary_search(slabs.begin(), slabs.end(), r); };

    // Connections run both ways. Each result first takes its own stored links in their order, then
    // every partner that lacks the way back gets it at its end: the lists read back as they were
    // saved, so a file keeps its order through any number of saves. A result is never its own
    // partner. The holes and items of a result go to lists of its own, so they are linked in the
    // same visit as its stored connections.
    // Every target is a result of this block, alive and unlinked until here, so the lists are
    // worked out on places in byId: a result's own links (repeats dropped) in one visit with its
    // items, then, in byId order, each result that links to it without being among its own links.
    // That is what linking one by one and checking each list for the target gives, without
    // locking a link per check.
    const size_t count = byId.size();
    // Own links of result k: own[ownFrom[k]] up to own[ownFrom[k + 1]].
    std::vector<size_t> ownFrom(count + 1, 0);
    std::vector<uint32_t> own;
    std::vector<uint32_t> seenBy(count, UINT32_MAX);  // the last result whose own links took the place
    for (size_t k = 0; k < count; ++k) {
        const std::shared_ptr<SearchResult>& result = *byId[k].second;
        // The results lie far apart and were last touched when read: the lists of one a few
        // places ahead are fetched while this one is linked.
        if (k + 8 < count) {
            const SearchResult& ahead = **byId[k + 8].second;
            __builtin_prefetch(&ahead.pendingConnectionIds);
            __builtin_prefetch(&ahead.connections);
            __builtin_prefetch(&ahead.pendingOutlineItemIds);
        }
        ownFrom[k] = own.size();
        for (int32_t id : result->pendingConnectionIds)
            if (const size_t other = index.placeOf(id); other != StoredIdIndex::npos && other != k && seenBy[other] != k) {
                seenBy[other] = uint32_t(k);
                own.push_back(uint32_t(other));
            }
        if (const size_t links = own.size() - ownFrom[k]; links > 0) {
            result->connections.reserve(result->connections.size() + links);
            for (size_t i = ownFrom[k]; i < own.size(); ++i)
                result->connections.emplace_back(*byId[own[i]].second);
        }
        resolveIds(result->pendingHoleIds, index, [&](const auto& other) {
            if (other != result && !isSlab(other.get()))
                result->addHole(other);
        });
        if (version > 107)
            resolveIds(result->pendingCableBoxIds, index, [&](const auto& other) { result->addCableBox(other); });
        if (version > 264)
            resolveIds(result->pendingWaterStopIds, index, [&](const auto& other) { result->addWaterStop(other); });
        if (version > 312)
            resolveIds(result->pendingOutlineItemIds, index,
                       [&](const auto& other) { result->addOutlineItem(other); });
    }
    ownFrom[count] = own.size();
    // The ways back: result k at the end of partner p's list unless p links to k itself. Long own
    // lists are searched through a sorted copy.
    std::vector<uint32_t> sortedOwn;
    std::vector<size_t> sortedFrom(count, SIZE_MAX);
    const auto ownHolds = [&](uint32_t p, uint32_t target) {
        const size_t from = ownFrom[p], to = ownFrom[p + 1];
        if (to - from <= 16)
            return std::find(own.begin() + ptrdiff_t(from), own.begin() + ptrdiff_t(to), target) != own.begin() + ptrdiff_t(to);
        if (sortedFrom[p] == SIZE_MAX) {
            sortedFrom[p] = sortedOwn.size();
            sortedOwn.insert(sortedOwn.end(), own.begin() + ptrdiff_t(from), own.begin() + ptrdiff_t(to));
            std::sort(sortedOwn.begin() + ptrdiff_t(sortedFrom[p]), sortedOwn.end());
        }
        const auto first = sortedOwn.begin() + ptrdiff_t(sortedFrom[p]);
        return std::binary_search(first, first + ptrdiff_t(to - from), target);
    };
    std::vector<std::pair<uint32_t, uint32_t>> waysBack;  // {partner, result}, by result
    for (size_t k = 0; k < count; ++k)
        for (size_t i = ownFrom[k]; i < ownFrom[k + 1]; ++i)
            if (!ownHolds(own[i], uint32_t(k)))
                waysBack.emplace_back(own[i], uint32_t(k));
    // Each partner's ways back in byId order of the results.
    std::stable_sort(waysBack.begin(), waysBack.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < waysBack.size();) {
        size_t j = i;
        while (j < waysBack.size() && waysBack[j].first == waysBack[i].first)
            ++j;
        SearchResult::LinkList& partners = (*byId[waysBack[i].first].second)->connections;
        partners.reserve(partners.size() + (j - i));
        for (; i < j; ++i)
            partners.emplace_back(*byId[waysBack[i].second].second);
    }
    return true;
}

}  // namespace zel
