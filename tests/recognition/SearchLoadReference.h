#pragma once
// The plain form of reading a search block, kept as the reference the loading path is compared
// with: the links resolved one kind per pass over the results, and the conflict pass after it
// with a box per query taken afresh from the outlines and a fresh candidate list per query.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Loader.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace zel::test {

struct ReferencePlanBox {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    bool valid = false;
};

inline ReferencePlanBox referencePlanBox(const VORN::FastArray<VORN::Vector3>& outline)
{
    ReferencePlanBox b;
    if (outline.size() < 2)
        return b;
    b.minX = b.maxX = outline[0].x;
    b.minZ = b.maxZ = outline[0].z;
    for (const VORN::Vector3& p : outline) {
        if (!std::isfinite(p.x) || !std::isfinite(p.z))
            return ReferencePlanBox{};
        b.minX = std::min(b.minX, p.x), b.maxX = std::max(b.maxX, p.x);
        b.minZ = std::min(b.minZ, p.z), b.maxZ = std::max(b.maxZ, p.z);
    }
    b.valid = true;
    return b;
}

class ReferenceBoxIndex {
public:
    static constexpr float kMargin = 0.02f;

    explicit ReferenceBoxIndex(const BPCSearch::ResultList& list)
    {
        boxes.reserve(list.size());
        double extent = 0;
        size_t counted = 0;
        for (const auto& r : list) {
            boxes.push_back(r ? referencePlanBox(r->outline()) : ReferencePlanBox{});
            if (boxes.back().valid) {
                extent += double(boxes.back().maxX - boxes.back().minX) + double(boxes.back().maxZ - boxes.back().minZ);
                ++counted;
            }
        }
        cell = counted ? float(std::clamp(extent / double(counted), 0.5, 100.0)) : 1.0f;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const ReferencePlanBox& b = boxes[i];
            if (!b.valid) {
                always.push_back(i);
                continue;
            }
            const long x0 = key(b.minX - kMargin), x1 = key(b.maxX + kMargin);
            const long z0 = key(b.minZ - kMargin), z1 = key(b.maxZ + kMargin);
            if ((x1 - x0 + 1) * (z1 - z0 + 1) > 64) {
                always.push_back(i);
                continue;
            }
            for (long x = x0; x <= x1; ++x)
                for (long z = z0; z <= z1; ++z)
                    cells[cellKey(x, z)].push_back(i);
        }
    }

    std::vector<size_t> candidates(const ReferencePlanBox& b) const
    {
        std::vector<size_t> out;
        if (!b.valid) {
            out.resize(boxes.size());
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = i;
            return out;
        }
        out = always;
        const long x0 = key(b.minX - kMargin), x1 = key(b.maxX + kMargin);
        const long z0 = key(b.minZ - kMargin), z1 = key(b.maxZ + kMargin);
        if ((x1 - x0 + 1) * (z1 - z0 + 1) > 4096) {
            for (size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i].valid && near(boxes[i], b))
                    out.push_back(i);
        } else {
            for (long x = x0; x <= x1; ++x)
                for (long z = z0; z <= z1; ++z)
                    if (const auto it = cells.find(cellKey(x, z)); it != cells.end())
                        for (size_t i : it->second)
                            if (near(boxes[i], b))
                                out.push_back(i);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

private:
    static bool near(const ReferencePlanBox& a, const ReferencePlanBox& b)
    {
        return !(a.minX > b.maxX + kMargin || b.minX > a.maxX + kMargin || a.minZ > b.maxZ + kMargin
                 || b.minZ > a.maxZ + kMargin);
    }
    long key(float v) const
    {
        const double k = std::floor(double(v) / double(cell));
        return k > -1e9 ? (k < 1e9 ? long(k) : 1000000000L) : -1000000000L;
    }
    static long long cellKey(long x, long z) { return (static_cast<long long>(x) << 32) ^ (z & 0xFFFFFFFFLL); }

    float cell = 1.0f;
    std::vector<ReferencePlanBox> boxes;
    std::vector<size_t> always;
    std::unordered_map<long long, std::vector<size_t>> cells;
};

inline void referenceApplyAfterLoad(BPCSearch& s)
{
    for (const auto& slab : s.list(5))
        slab->setOutlineOffset(-0.0005f);
    std::vector<std::unique_ptr<ReferenceBoxIndex>> index(6);
    for (int number = 2; number <= 5; ++number)
        index[size_t(number)] = std::make_unique<ReferenceBoxIndex>(s.list(number));
    for (int a = 1; a <= 4; ++a)
        for (int b = a + 1; b <= 5; ++b) {
            const BPCSearch::ResultList& others = s.list(b);
            for (const auto& first : s.list(a)) {
                if (!first || first->hidden)
                    continue;
                const ReferencePlanBox own = referencePlanBox(first->outline());
                for (size_t i : index[size_t(b)]->candidates(own)) {
                    if (!others[i] || others[i]->hidden)
                        continue;
                    const ReferencePlanBox box = referencePlanBox(others[i]->outline());
                    if (own.valid && box.valid
                        && (std::min(own.maxX, box.maxX) <= std::max(own.minX, box.minX)
                            || std::min(own.maxZ, box.maxZ) <= std::max(own.minZ, box.minZ)))
                        continue;
                    ++BPCSearch::polygonTests;
                    first->addConflictIfOverlapping(others[i]);
                }
            }
        }
    for (const auto& slab : s.list(5))
        slab->resetOutline();
    for (int number = 1; number <= 5; ++number)
        for (const auto& result : s.list(number))
            result->colourDirty = true;
}

template <class Link>
void referenceResolveIds(const std::vector<int32_t>& ids, const BPCSearch::StoredIds& byId, Link&& link)
{
    for (int32_t id : ids)
        if (const auto it = std::lower_bound(byId.begin(), byId.end(), id,
                                             [](const auto& entry, int32_t value) { return entry.first < value; });
            it != byId.end() && it->first == id)
            link(it->second);
}

inline bool referenceReadRecords(BPCSearch& s, Loader& l, int32_t version)
{
    std::string tag;
    l.readStringOrThrow(tag);
    if (tag != "[BPCSearch]")
        return false;
    const std::pair<int, int32_t> stored[] = {{1, -1}, {2, -1}, {3, 132}, {4, -1},  {5, -1},  {6, -1},
                                              {8, 107}, {7, 164}, {11, 164}, {9, 264}, {10, 312}};
    BPCSearch::StoredIds byId;
    for (const auto& [number, above] : stored)
        if (version > above)
            s.readResultList(l, version, s.list(number), byId);
    // By ascending id, the first read of an id keeping it.
    std::stable_sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    byId.erase(std::unique(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
               byId.end());
    for (const auto& entry : byId) {
        const std::shared_ptr<SearchResult>& result = entry.second;
        referenceResolveIds(result->pendingConnectionIds, byId, [&](const auto& other) {
            if (other != result)
                result->connectBack(other);
        });
    }
    for (const auto& entry : byId) {
        const SearchResult::LinkList& partners = entry.second->connections;
        for (size_t i = 0; i < partners.size(); ++i)
            if (const std::shared_ptr<SearchResult> other = partners[i].lock())
                other->connectBack(entry.second);
    }
    for (const auto& entry : byId) {
        const std::shared_ptr<SearchResult>& result = entry.second;
        referenceResolveIds(result->pendingHoleIds, byId, [&](const auto& other) { result->addHole(other); });
        if (version > 107)
            referenceResolveIds(result->pendingCableBoxIds, byId, [&](const auto& other) { result->addCableBox(other); });
        if (version > 264)
            referenceResolveIds(result->pendingWaterStopIds, byId,
                                [&](const auto& other) { result->addWaterStop(other); });
        if (version > 312)
            referenceResolveIds(result->pendingOutlineItemIds, byId,
                                [&](const auto& other) { result->addOutlineItem(other); });
    }
    return true;
}

// The whole block read the plain way: the records and links, the edge-hole cuts, the pass above.
inline void referenceLoadBlock(BPCSearch& s, Loader& l, int32_t version)
{
    if (!referenceReadRecords(s, l, version))
        return;
    for (const auto& slab : s.list(5))
        slab->cutEdgeHoles();
    referenceApplyAfterLoad(s);
    s.changed = true;
}

}  // namespace zel::test
