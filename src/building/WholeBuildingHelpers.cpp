#include "building/BuildingHelpers.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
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
    // The floors met so far: a member held by one of them directly has it as its floor, found
    // without locking the owner chain.
    std::vector<std::pair<std::weak_ptr<const BaseObject>, const BaseObject*>> knownFloors;
    auto knownOwnerFloor = [&knownFloors](const BaseObject& member) -> const BaseObject* {
        if (member.getTypeFlag() == FloorLayer::kTypeFlag)
            return nullptr;
        for (const auto& [weak, floor] : knownFloors)
            if (!weak.expired() && !member.owner.owner_before(weak) && !weak.owner_before(member.owner))
                return floor;
        return nullptr;
    };
    for (size_t i = 0; i < members.size(); ++i) {
        const BaseObject* floor = knownOwnerFloor(*members[i]);
        if (!floor) {
            floor = members[i]->findFloorLayer();
            if (floor && floor != members[i] && knownFloors.size() < 16 &&
                std::none_of(knownFloors.begin(), knownFloors.end(), [floor](const auto& k) { return k.second == floor; }))
                knownFloors.emplace_back(floor->weak_from_this(), floor);
        }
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

namespace {

// Dense numbers for equal values in first-seen order: an open-addressing table of positions into
// the caller's values, twice as many slots as values or more.
template <class Value, class Hash>
std::vector<uint32_t> numberEqualValues(size_t count, const Value& valueAt, const Hash& hashOf,
                                        std::vector<size_t>& firstOfNumber)
{
    size_t slots = 16;
    while (slots < 2 * count)
        slots *= 2;
    constexpr uint32_t kEmpty = UINT32_MAX;
    std::vector<uint32_t> table(slots, kEmpty);
    std::vector<uint32_t> numbers(count);
    firstOfNumber.clear();
    for (size_t i = 0; i < count; ++i) {
        size_t slot = size_t(hashOf(valueAt(i))) & (slots - 1);
        for (;;) {
            const uint32_t held = table[slot];
            if (held == kEmpty) {
                table[slot] = uint32_t(firstOfNumber.size());
                numbers[i] = uint32_t(firstOfNumber.size());
                firstOfNumber.push_back(i);
                break;
            }
            if (valueAt(firstOfNumber[held]) == valueAt(i)) {
                numbers[i] = held;
                break;
            }
            slot = (slot + 1) & (slots - 1);
        }
    }
    return numbers;
}

// Positions 0..n-1 stably sorted by their bucket (each below bucketCount), counting sort.
std::vector<uint32_t> bucketOrder(const std::vector<uint32_t>& given, const std::vector<uint32_t>& bucketOf,
                                  size_t bucketCount)
{
    std::vector<uint32_t> starts(bucketCount + 1, 0);
    for (uint32_t i : given)
        ++starts[bucketOf[i] + 1];
    for (size_t b = 0; b < bucketCount; ++b)
        starts[b + 1] += starts[b];
    std::vector<uint32_t> out(given.size());
    for (uint32_t i : given)
        out[starts[bucketOf[i]]++] = i;
    return out;
}

}  // namespace

std::vector<size_t> memberOrderOf(const std::vector<int32_t>& floorIds, const std::vector<int>& areas,
                                  const std::vector<std::string>& names, const std::vector<BaseObject*>& identities)
{
    // Members share few places (floor and area) and repeat names: each distinct place and each
    // distinct name is numbered once and the numbers ranked in memberOrderLess order, the places
    // by value on one word (floor and area with their sign bits flipped), the names on heads of
    // their natural keys (the first sixteen bytes in two unsigned words, which compare as the
    // bytes do) and then on whole keys and names. The members are then counted into name rank
    // order and, stably, into place rank order, and each run of one place and one name is put in
    // identity order.
    const size_t n = identities.size();
    std::vector<uint64_t> places(n);
    for (size_t i = 0; i < n; ++i)
        places[i] = uint64_t(uint32_t(floorIds[i]) ^ 0x80000000u) << 32 | (uint32_t(areas[i]) ^ 0x80000000u);

    std::vector<size_t> firstOfPlace, firstOfName;
    const std::vector<uint32_t> placeNumbers = numberEqualValues(
        n, [&](size_t i) { return places[i]; }, [](uint64_t v) { return (v * 0x9E3779B97F4A7C15ull) >> 20; },
        firstOfPlace);
    const std::vector<uint32_t> nameNumbers = numberEqualValues(
        n, [&](size_t i) { return std::string_view(names[i]); },
        [](std::string_view v) { return std::hash<std::string_view>()(v); }, firstOfName);

    std::vector<uint32_t> placeRank(firstOfPlace.size());
    {
        std::vector<uint32_t> byValue(firstOfPlace.size());
        for (uint32_t k = 0; k < byValue.size(); ++k)
            byValue[k] = k;
        std::sort(byValue.begin(), byValue.end(),
                  [&](uint32_t a, uint32_t b) { return places[firstOfPlace[a]] < places[firstOfPlace[b]]; });
        for (uint32_t r = 0; r < byValue.size(); ++r)
            placeRank[byValue[r]] = r;
    }

    std::vector<uint32_t> nameRank(firstOfName.size());
    {
        std::string arena;
        struct Head {
            uint64_t first, second;
            size_t keyAt, keyLength;
            uint32_t number;
        };
        std::vector<Head> heads(firstOfName.size());
        for (uint32_t k = 0; k < heads.size(); ++k) {
            const size_t at = arena.size();
            appendNaturalKey(arena, names[firstOfName[k]]);
            heads[k].keyAt = at;
            heads[k].keyLength = arena.size() - at;
            heads[k].number = k;
        }
        for (Head& h : heads) {
            const std::string_view key(arena.data() + h.keyAt, h.keyLength);
            h.first = keyWord(key, 0);
            h.second = keyWord(key, 8);
        }
        // Distinct names never compare equal: equal natural keys leave the names to decide.
        std::sort(heads.begin(), heads.end(), [&](const Head& a, const Head& b) {
            if (a.first != b.first)
                return a.first < b.first;
            if (a.second != b.second)
                return a.second < b.second;
            const std::string_view ka(arena.data() + a.keyAt, a.keyLength), kb(arena.data() + b.keyAt, b.keyLength);
            if (const int c = ka.compare(kb))
                return c < 0;
            return names[firstOfName[a.number]] < names[firstOfName[b.number]];
        });
        for (uint32_t r = 0; r < heads.size(); ++r)
            nameRank[heads[r].number] = r;
    }

    std::vector<uint32_t> byName(n), byPlace(n);
    for (size_t i = 0; i < n; ++i) {
        byName[i] = nameRank[nameNumbers[i]];
        byPlace[i] = placeRank[placeNumbers[i]];
    }
    std::vector<uint32_t> given(n);
    for (size_t i = 0; i < n; ++i)
        given[i] = uint32_t(i);
    const std::vector<uint32_t> sorted =
        bucketOrder(bucketOrder(given, byName, firstOfName.size()), byPlace, firstOfPlace.size());

    std::vector<size_t> order(sorted.begin(), sorted.end());
    for (size_t from = 0; from < n;) {
        size_t to = from + 1;
        while (to < n && byPlace[order[to]] == byPlace[order[from]] && byName[order[to]] == byName[order[from]])
            ++to;
        if (to - from > 1)
            std::sort(order.begin() + std::ptrdiff_t(from), order.begin() + std::ptrdiff_t(to), [&](size_t a, size_t b) {
                return std::less<const BaseObject*>()(identities[a], identities[b]);
            });
        from = to;
    }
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
