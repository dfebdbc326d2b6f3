/*
 * Reads a stored block into a BPCSearch and then finds which of its results conflict. Control
 * enters at referenceLoadBlock: the records of the lists are read first and gathered by id, the
 * ids they hold are then turned into links, and the outlines are cut and compared last. This order
 * matters, because a record may name one that is read later, and the comparison works on outlines
 * that the earlier steps have changed. A block with a different tag ends the work before any
 * record is read.
 */
#pragma once
// The plain form of reading a search block, kept as the reference the loading path is compared
// with: each record read field by field through the loader's own reads, the links resolved one
// kind per pass over the results, and the conflict pass after it with a box per query taken
// afresh from the outlines and a fresh candidate list per query.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "HashedBoxGridReference.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"
#include "foundation/Loader.h"
#include "model/ObjectManager.h"
#include "model/ObsoleteRecords.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace zel::test {

// Bounds of an outline in x and z; y plays no part. While valid is false the four numbers mean
// nothing, and the conflict pass does not use them to rule a pair out.
struct ReferencePlanBox {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    bool valid = false;
};

inline ReferencePlanBox referencePlanBox(const VORN::FastArray<VORN::Vector3>& outline)
{
    ReferencePlanBox b;
    // Two points are enough for a valid box, which may then be flat. The points (0,0) and (3,0)
    // give minZ = maxZ = 0.
    if (outline.size() < 2)
        return b;
    b.minX = b.maxX = outline[0].x;
    b.minZ = b.maxZ = outline[0].z;
    for (const VORN::Vector3& p : outline) {
        // One bad coordinate makes the whole box invalid. Without this test std::min and std::max
        // would keep their first argument against a NaN and pass over the damaged point silently.
        if (!std::isfinite(p.x) || !std::isfinite(p.z))
            return ReferencePlanBox{};
        b.minX = std::min(b.minX, p.x), b.maxX = std::max(b.maxX, p.x);
        b.minZ = std::min(b.minZ, p.z), b.maxZ = std::max(b.maxZ, p.z);
    }
    b.valid = true;
    return b;
}

// The grid over one list's boxes in its first form (every cell in a hash table by its key).
class ReferenceBoxIndex {
public:
    // The boxes are a snapshot taken here, so an outline changed afterwards is not seen by the
    // grid.
    explicit ReferenceBoxIndex(const BPCSearch::ResultList& list) : grid(boxesOf(list)) {}

    std::vector<size_t> candidates(const ReferencePlanBox& b) const
    {
        std::vector<size_t> out;
        grid.candidates(asGridBox(b), out);
        return out;
    }

private:
    static ResultPlanBox asGridBox(const ReferencePlanBox& b) { return {b.minX, b.minZ, b.maxX, b.maxZ, b.valid}; }
    static std::vector<ResultPlanBox> boxesOf(const BPCSearch::ResultList& list)
    {
        std::vector<ResultPlanBox> boxes;
        boxes.reserve(list.size());
        // A null entry still gets a box, an invalid one, so that positions in the grid stay equal
        // to positions in the list. The caller uses the candidates directly as indices into that
        // list.
        for (const auto& r : list)
            boxes.push_back(asGridBox(r ? referencePlanBox(r->outline()) : ReferencePlanBox{}));
        return boxes;
    }

    box_grid_reference::HashedBoxGrid grid;
};

// Compares the results of lists 1 to 5 across lists, never within one. The slabs of list 5 carry a
// small offset during the comparison and are reset after it.
inline void referenceApplyAfterLoad(BPCSearch& s)
{
    // The hole corners by the full point test, as every corner was once classed.
    const SearchResult::PlainCornerTests plainCorners;
    for (const auto& slab : s.list(5))
        slab->setOutlineOffset(-0.0005f);
    // Built after the offset so that list 5 is indexed by its offset outlines. Slots 0 and 1 stay
    // null, as the second list of a pair is at least 2.
    std::vector<std::unique_ptr<ReferenceBoxIndex>> index(6);
    for (int number = 2; number <= 5; ++number)
        index[size_t(number)] = std::make_unique<ReferenceBoxIndex>(s.list(number));
    // With a < b each pair of lists comes up once, ten pairs in all: 1 with 2 to 5, 2 with 3 to 5,
    // and so on to 4 with 5.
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
                    // Boxes that merely touch are skipped too: x ranges 0 to 2 and 2 to 5 give 2
                    // <= 2. A flat box is ruled out in the same way against any valid box. If
                    // either box is invalid, the pair goes on to the polygon test.
                    if (own.valid && box.valid
                        && (std::min(own.maxX, box.maxX) <= std::max(own.minX, box.minX)
                            || std::min(own.maxZ, box.maxZ) <= std::max(own.minZ, box.minZ)))
                        continue;
                    // A static counter that is not reset here, so it adds up over calls. It counts
                    // the pairs that got past the boxes.
                    ++BPCSearch::polygonTests;
                    first->addConflictIfOverlapping(others[i]);
                }
            }
        }
    // Must follow the whole comparison, since list 5 is the second list in four of the pairs.
    for (const auto& slab : s.list(5))
        slab->resetOutline();
    for (int number = 1; number <= 5; ++number)
        for (const auto& result : s.list(number))
            result->colourDirty = true;
}

inline void referenceReadPoints(Loader& l, VORN::FastArray<VORN::Vector3>& points)
{
    // The count is in points, not floats: a count of 4 is followed by 12 floats.
    int32_t count = 0;
    l.readCountOrThrow(count, 3);
    points.resize(size_t(count));
    for (VORN::Vector3& p : points)
        l.readFloatOrThrow(p.x).readFloatOrThrow(p.y).readFloatOrThrow(p.z);
}

inline void referenceReadIds(Loader& l, std::vector<int32_t>& ids)
{
    int32_t count = 0;
    l.readCountOrThrow(count, 1);
    ids.clear();
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        l.readIntOrThrow(id);
        ids.push_back(id);
    }
}

// One record, every field through the loader's reads, in every form since the early versions.
inline void referenceLoadRecord(SearchResult& r, Loader& l, int32_t v)
{
    r.LoadableIDObject::load(l, v);
    l.readIntOrThrow(r.kind);
    if (v >= 140)
        l.readIntOrThrow(r.subKind);
    referenceReadPoints(l, r.recognisedOutline);
    referenceReadPoints(l, r.editedOutline);
    // These groups are read only to move the loader past them; the points are thrown away.
    if (v <= 100) {
        int32_t groups = 0;
        l.readCountOrThrow(groups, 1);
        VORN::FastArray<VORN::Vector3> dropped;
        for (int32_t g = 0; g < groups; ++g)
            referenceReadPoints(l, dropped);
    }
    referenceReadIds(l, r.pendingConnectionIds);
    referenceReadIds(l, r.pendingHoleIds);
    if (v >= 108)
        referenceReadIds(l, r.pendingCableBoxIds);
    if (v >= 127) {
        std::string setting;
        l.readStringOrThrow(setting);
        const ObjectManager* manager = ObjectManager::getSingletonPtr();
        const std::string named = manager && manager->buildings.size() == 2 ? "2_" + setting : setting;
        // The empty test is on the stored name, not the prefixed one, which would be "2_" and
        // never empty when there are two buildings.
        r.cableBoxSetting = setting.empty() ? nullptr : getPropertyLibrary(kPropertyCableBox).getOrCreate(named);
    }
    if (v >= 134)
        l.readBoolOrThrow(r.prefab);
    if (v >= 220)
        l.readBoolOrThrow(r.prefabEnabled);
    if (v >= 137)
        referenceReadPoints(l, r.splitLines);
    if (v >= 156)
        referenceReadPoints(l, r.centreLine);
    if (v >= 195) {
        int32_t flag = 0;
        l.readIntOrThrow(flag);
        // The flag tells whether the old block and its string follow. Both have to be consumed,
        // though nothing is kept.
        if (flag == 1) {
            readObsoleteSearchResultBlock(l, v);
            std::string dropped;
            l.readStringOrThrow(dropped);
        }
    }
    if (v >= 208) {
        int32_t flag = 0;
        l.readIntOrThrow(flag);
        if (flag == 1) {
            std::string dropped;
            l.readStringOrThrow(dropped);
        }
    }
    if (v >= 265)
        referenceReadIds(l, r.pendingWaterStopIds);
    if (v >= 313)
        referenceReadIds(l, r.pendingOutlineItemIds);
    if (v >= 315)
        referenceReadPoints(l, r.barLines);
    if (v >= 321)
        l.readStringOrThrow(r.columnSettingName);
    if (v >= 328)
        l.readStringOrThrow(r.beamSettingName);
    if (v >= 333)
        l.readBoolOrThrow(r.notationConsistent);
    // From here on the fields are nested by version, so an early return skips the rest. Version
    // 420 reads the bar setting and stops at the next bound; version 430 reads the comment setting
    // without its thickness, and the point pairs.
    if (v < 418)
        return;
    {
        int32_t flag = 0;
        l.readIntOrThrow(flag);
        if (flag == 1) {
            auto bars = std::make_shared<SearchResult::GfcRbSetting>();
            for (int32_t* field : {&bars->xDiameter, &bars->xSecondDiameter, &bars->xGrade, &bars->xSpacing,
                                   &bars->yDiameter, &bars->ySecondDiameter, &bars->yGrade, &bars->ySpacing})
                l.readIntOrThrow(*field);
            r.rbSetting = std::move(bars);
        } else {
            r.rbSetting = nullptr;
        }
    }
    if (v < 424)
        return;
    {
        int32_t flag = 0;
        l.readIntOrThrow(flag);
        if (flag == 1) {
            auto properties = std::make_shared<SearchResult::GfcCommentSetting>();
            l.readIntOrThrow(properties->coverThickness)
                .readIntOrThrow(properties->concreteGrade)
                .readIntOrThrow(properties->seismicLevel);
            if (v >= 437)
                l.readIntOrThrow(properties->thickness);
            r.commentSetting = std::move(properties);
        } else {
            r.commentSetting = nullptr;
        }
    }
    if (v < 426)
        return;
    int32_t pairs = 0;
    l.readCountOrThrow(pairs, 6);
    // The pairs are appended below, so older ones are cleared first.
    r.pointPairs.clear();
    for (int32_t i = 0; i < pairs; ++i) {
        VORN::Vector3 a, b;
        l.readFloatOrThrow(a.x).readFloatOrThrow(a.y).readFloatOrThrow(a.z);
        l.readFloatOrThrow(b.x).readFloatOrThrow(b.y).readFloatOrThrow(b.z);
        r.pointPairs.emplace_back(a, b);
    }
}

// Appends to the list without emptying it. A record enters the list and byId once it is fully
// read, so a read that throws leaves the earlier records in place and the current one out.
inline void referenceReadResultList(BPCSearch& s, Loader& l, int32_t version, BPCSearch::ResultList& entries,
                                    BPCSearch::StoredIds& byId)
{
    int32_t count = 0;
    l.readCountOrThrow(count, 1);
    for (int32_t i = 0; i < count; ++i) {
        auto result = std::make_shared<SearchResult>(s.floor, 0);
        referenceLoadRecord(*result, l, version);
        entries.push_back(result);
        // The id is copied out before emplace_back runs, and std::move is only a cast, so using
        // result twice in this call is sound.
        byId.emplace_back(int32_t(result->fileId), std::move(result));
    }
}

template <class Link>
void referenceResolveIds(const std::vector<int32_t>& ids, const BPCSearch::StoredIds& byId, Link&& link)
{
    // The binary search needs byId sorted by id. An id that no record has is passed over without
    // an error.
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
    // Each pair is a list number and the version above which that list is stored, in reading
    // order, which is not numeric. Version 120 reads lists 1, 2, 4, 5, 6 and 8; list 3 needs a
    // version above 132.
    const std::pair<int, int32_t> stored[] = {{1, -1}, {2, -1}, {3, 132}, {4, -1},  {5, -1},  {6, -1},
                                              {8, 107}, {7, 164}, {11, 164}, {9, 264}, {10, 312}};
    BPCSearch::StoredIds byId;
    for (const auto& [number, above] : stored)
        if (version > above)
            referenceReadResultList(s, l, version, s.list(number), byId);
    // By ascending id, the first read of an id keeping it.
    std::stable_sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A later record with a repeated id stays in its list, but no id leads to it and its own ids
    // are not resolved, because the loops below run over byId.
    byId.erase(std::unique(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
               byId.end());
    for (const auto& entry : byId) {
        const std::shared_ptr<SearchResult>& result = entry.second;
        referenceResolveIds(result->pendingConnectionIds, byId, [&](const auto& other) {
            if (other != result)
                result->connectBack(other);
        });
    }
    // Offers each link to the other side: if A names B but B does not name A, B gets A here. The
    // index loop reads the size afresh each turn, so it would hold even if the list grew
    // meanwhile.
    for (const auto& entry : byId) {
        const SearchResult::LinkList& partners = entry.second->connections;
        for (size_t i = 0; i < partners.size(); ++i)
            if (const std::shared_ptr<SearchResult> other = partners[i].lock())
                other->connectBack(entry.second);
    }
    for (const auto& entry : byId) {
        const std::shared_ptr<SearchResult>& result = entry.second;
        // A slab is no hole, of itself or of another slab.
        referenceResolveIds(result->pendingHoleIds, byId, [&](const auto& other) {
            const auto& slabs = s.list(5);
            if (other != result && std::find(slabs.begin(), slabs.end(), other) == slabs.end())
                result->addHole(other);
        });
        // These bounds match those in referenceLoadRecord: above 107, 264 and 312 there is the
        // same as from 108, 265 and 313.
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
    // On a different tag the tag string has already been consumed, and changed is left as it was.
    if (!referenceReadRecords(s, l, version))
        return;
    // Held until the function ends, so it covers the cuts as well; the conflict pass makes one of
    // its own.
    const SearchResult::PlainCornerTests plainCorners;
    for (const auto& slab : s.list(5))
        slab->cutEdgeHoles();
    referenceApplyAfterLoad(s);
    s.changed = true;
}

}  // namespace zel::test
