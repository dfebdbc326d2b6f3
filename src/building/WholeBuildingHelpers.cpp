#include "building/BuildingHelpers.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>
#include <map>
#include <utility>

#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"

namespace zel {

namespace {

FloorLayer* floorAt(const BuildingRecord& building, size_t i)
{
    const auto& f = building.floors[i];
    return f && f->getTypeFlag() == FloorLayer::kTypeFlag ? static_cast<FloorLayer*>(f.get()) : nullptr;
}

void swapFloors(BuildingRecord& building, size_t a, size_t b)
{
    std::swap(building.floors[a], building.floors[b]);
    if (FloorLayer* fa = floorAt(building, a))
        fa->setFloorId(int32_t(a));
    if (FloorLayer* fb = floorAt(building, b))
        fb->setFloorId(int32_t(b));
    building.restackFloors();
}

// The member lists of the recognition store: columns, cast walls, precast walls, beams, slab
// regions.
constexpr int32_t kMemberResultKinds[] = {1, 2, 8, 3, 4};
// Beam2, Column2, Wall, Wall_prefab3D, Plate, Stair, VirtualRevModel.
constexpr uint32_t kMemberTypeFlags[] = {0x200, 0x2000, 0x4000, 0x8000, 0x80000, 0x100, 0x40};

bool hasVisibleMemberResult(const FloorLayer& floor)
{
    if (!floor.search)
        return false;
    for (int32_t kind : kMemberResultKinds) {
        auto it = floor.search->results.find(kind);
        if (it == floor.search->results.end())
            continue;
        for (const auto& r : it->second)
            if (r && !r->hidden)
                return true;
    }
    return false;
}

}  // namespace

void swapFloorWithPrevious(BuildingRecord& building, int index)
{
    if (index >= 1 && size_t(index) < building.floors.size())
        swapFloors(building, size_t(index), size_t(index) - 1);
}

void swapFloorWithNext(BuildingRecord& building, int index)
{
    if (index >= 0 && size_t(index) + 1 < building.floors.size())
        swapFloors(building, size_t(index), size_t(index) + 1);
}

bool isEmpty(const BuildingRecord& building)
{
    for (size_t i = 0; i < building.floors.size(); ++i) {
        const FloorLayer* floor = floorAt(building, i);
        if (!floor)
            continue;
        if (hasVisibleMemberResult(*floor))
            return false;
        for (uint32_t flag : kMemberTypeFlags)
            if (!liveChildrenOfType(*floor, flag).empty())
                return false;
    }
    return true;
}

void removeAllObjects(BuildingRecord& building)
{
    removeAllObjects(building.floors);
}

std::vector<std::vector<Stair*>> stairGroupsByNumberingArea(const BuildingRecord& building)
{
    std::vector<Stair*> noArea;
    std::vector<std::pair<const BaseObject*, std::vector<Stair*>>> byArea;
    for (size_t i = 0; i < building.floors.size(); ++i) {
        const FloorLayer* floor = floorAt(building, i);
        if (!floor)
            continue;
        for (Stair* stair : floor->childrenOfType<Stair>()) {
            const auto flights = stair->collectFlights(false);
            if (flights.empty())
                continue;
            const BaseObject& reference = *flights.front();
            std::shared_ptr<BaseObject> area;
            for (size_t j = 0; j < building.floors.size() && !area; ++j)
                if (const FloorLayer* f = floorAt(building, j))
                    area = f->numberingAreaOf(reference);
            if (!area) {
                noArea.push_back(stair);
                continue;
            }
            auto it = std::find_if(byArea.begin(), byArea.end(), [&](const auto& g) { return g.first == area.get(); });
            if (it == byArea.end())
                byArea.emplace_back(area.get(), std::vector<Stair*>{stair});
            else
                it->second.push_back(stair);
        }
    }
    std::vector<std::vector<Stair*>> groups;
    if (!noArea.empty())
        groups.push_back(std::move(noArea));
    for (auto& g : byArea)
        groups.push_back(std::move(g.second));
    return groups;
}

namespace {

// Appends the natural key of the text: it compares byte by byte (unsigned) as the natural order
// compares the names: a text byte becomes 0x01 and the byte with its sign bit flipped (signed
// order), a digit run 0x00, the length of its significant digits (four bytes, most significant
// first) and those digits, so a digit run sorts before any text byte and leading zeros do not
// count. Written through a pointer into room for the longest key: a text byte takes two bytes, a
// digit run at most six bytes per digit (a run of one digit).
void appendNaturalKey(std::string& key, std::string_view text)
{
    const size_t start = key.size();
    key.resize(start + text.size() * 6);
    char* out = key.data() + start;
    for (size_t i = 0; i < text.size();) {
        if (text[i] < '0' || text[i] > '9') {
            *out++ = char(0x01);
            *out++ = char(uint8_t(text[i]) ^ 0x80u);
            ++i;
            continue;
        }
        while (i < text.size() && text[i] == '0')
            ++i;
        const size_t significant = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        const size_t n = i - significant;
        const uint32_t length = n > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(n);
        *out++ = char(0x00);
        for (int shift = 24; shift >= 0; shift -= 8)
            *out++ = char((length >> shift) & 0xFF);
        out = std::copy(text.begin() + std::ptrdiff_t(significant), text.begin() + std::ptrdiff_t(i), out);
    }
    key.resize(size_t(out - key.data()));
}

// Eight bytes of a key from position at, most significant first, zeros past its end.
uint64_t keyWord(std::string_view key, size_t at)
{
    uint64_t word = 0;
    for (size_t i = 0; i < 8; ++i)
        word = word << 8 | (at + i < key.size() ? uint8_t(key[at + i]) : 0u);
    return word;
}

}  // namespace

MemberOrderKey makeMemberOrderKey(int32_t floorIndex, int32_t areaIndex, std::string name,
                                  const BaseObject* identity)
{
    MemberOrderKey key;
    key.floorIndex = floorIndex;
    key.areaIndex = areaIndex;
    key.identity = identity;
    appendNaturalKey(key.naturalKey, name);
    key.name = std::move(name);
    return key;
}

MemberOrderKey memberOrderKey(BaseObject& member)
{
    int32_t floorIndex = INT_MAX, areaIndex = -1;
    BaseObject* floor = member.findFloorLayer();
    if (floor && floor->getTypeFlag() == FloorLayer::kTypeFlag) {
        const auto& f = static_cast<const FloorLayer&>(*floor);
        floorIndex = f.floorId;
        areaIndex = f.findNumberingAreaIndex(member);
    }
    return makeMemberOrderKey(floorIndex, areaIndex, makeQualifiedName(member, false), &member);
}

bool memberOrderLess(const MemberOrderKey& a, const MemberOrderKey& b)
{
    if (a.floorIndex != b.floorIndex)
        return a.floorIndex < b.floorIndex;
    if (a.areaIndex != b.areaIndex)
        return a.areaIndex < b.areaIndex;
    if (const int c = a.naturalKey.compare(b.naturalKey))
        return c < 0;
    if (const int c = a.name.compare(b.name))
        return c < 0;
    return std::less<const BaseObject*>()(a.identity, b.identity);
}

bool memberOrderLess(BaseObject* a, BaseObject* b)
{
    return memberOrderLess(memberOrderKey(*a), memberOrderKey(*b));
}

void sortByMemberOrder(std::vector<BaseObject*>& members)
{
    // Each member's floor once; a floor's numbering areas are read once for all its members.
    std::vector<const FloorLayer*> floors(members.size(), nullptr);
    std::map<const FloorLayer*, std::vector<size_t>> byFloor;
    for (size_t i = 0; i < members.size(); ++i) {
        const BaseObject* floor = members[i]->findFloorLayer();
        if (floor && floor->getTypeFlag() == FloorLayer::kTypeFlag) {
            floors[i] = static_cast<const FloorLayer*>(floor);
            byFloor[floors[i]].push_back(i);
        }
    }
    std::vector<int> areas(members.size(), -1);
    for (const auto& [floor, positions] : byFloor) {
        std::vector<const BaseObject*> list;
        list.reserve(positions.size());
        for (size_t i : positions)
            list.push_back(members[i]);
        const std::vector<int> found = floor->findNumberingAreaIndices(list);
        for (size_t k = 0; k < positions.size(); ++k)
            areas[positions[k]] = found[k];
    }
    std::vector<int32_t> floorIds(members.size(), INT_MAX);
    std::vector<std::string> names;
    names.reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        if (floors[i])
            floorIds[i] = floors[i]->floorId;
        names.push_back(makeQualifiedName(*members[i], false));
    }
    const std::vector<size_t> order = memberOrderOf(floorIds, areas, names, members);
    const std::vector<BaseObject*> given = members;
    for (size_t i = 0; i < order.size(); ++i)
        members[i] = given[order[i]];
}

std::vector<size_t> memberOrderOf(const std::vector<int32_t>& floorIds, const std::vector<int>& areas,
                                  const std::vector<std::string>& names, const std::vector<BaseObject*>& identities)
{
    // The natural keys of all members in one string; each member sorted by value on a head of
    // floor and area in one word and the first sixteen bytes of its natural key in two: unsigned
    // words compare as the fields and the bytes do (a shorter key's zero padding sorts before any
    // longer key's further bytes, or ties with its zero bytes). Members equal on all three words
    // compare as memberOrderLess compares the rest: whole natural keys, names, identities.
    std::string arena;
    struct Head {
        uint64_t place, first, second;
        size_t keyAt, keyLength;
        size_t member;
    };
    std::vector<Head> heads(identities.size());
    for (size_t i = 0; i < identities.size(); ++i) {
        const size_t at = arena.size();
        appendNaturalKey(arena, names[i]);
        heads[i].place = uint64_t(uint32_t(floorIds[i]) ^ 0x80000000u) << 32 | (uint32_t(areas[i]) ^ 0x80000000u);
        heads[i].keyAt = at;
        heads[i].keyLength = arena.size() - at;
        heads[i].member = i;
    }
    for (Head& h : heads) {
        const std::string_view key(arena.data() + h.keyAt, h.keyLength);
        h.first = keyWord(key, 0);
        h.second = keyWord(key, 8);
    }
    std::sort(heads.begin(), heads.end(), [&](const Head& a, const Head& b) {
        if (a.place != b.place)
            return a.place < b.place;
        if (a.first != b.first)
            return a.first < b.first;
        if (a.second != b.second)
            return a.second < b.second;
        const std::string_view ka(arena.data() + a.keyAt, a.keyLength), kb(arena.data() + b.keyAt, b.keyLength);
        if (const int c = ka.compare(kb))
            return c < 0;
        if (const int c = names[a.member].compare(names[b.member]))
            return c < 0;
        return std::less<const BaseObject*>()(identities[a.member], identities[b.member]);
    });
    std::vector<size_t> order(heads.size());
    for (size_t i = 0; i < heads.size(); ++i)
        order[i] = heads[i].member;
    return order;
}

std::vector<size_t> memberOrderOfWholeKeys(const std::vector<int32_t>& floorIds, const std::vector<int>& areas,
                                           const std::vector<std::string>& names,
                                           const std::vector<BaseObject*>& identities)
{
    std::vector<MemberOrderKey> keys;
    keys.reserve(identities.size());
    for (size_t i = 0; i < identities.size(); ++i)
        keys.push_back(makeMemberOrderKey(floorIds[i], areas[i], names[i], identities[i]));
    // The keys stay in place; only pointers to them move while sorting.
    std::vector<const MemberOrderKey*> sorted;
    sorted.reserve(keys.size());
    for (const MemberOrderKey& key : keys)
        sorted.push_back(&key);
    std::sort(sorted.begin(), sorted.end(),
              [](const MemberOrderKey* a, const MemberOrderKey* b) { return memberOrderLess(*a, *b); });
    std::vector<size_t> order(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        order[i] = size_t(sorted[i] - keys.data());
    return order;
}

std::vector<BaseObject*>::const_iterator lowerBoundByFloorIndex(const std::vector<BaseObject*>& sorted,
                                                                int32_t floorIndex)
{
    return std::partition_point(sorted.begin(), sorted.end(), [floorIndex](BaseObject* m) {
        BaseObject* floor = m->findFloorLayer();
        const int32_t id = floor && floor->getTypeFlag() == FloorLayer::kTypeFlag
                               ? static_cast<const FloorLayer&>(*floor).floorId
                               : INT_MAX;
        return id < floorIndex;
    });
}

}  // namespace zel
