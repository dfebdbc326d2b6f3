// Building-level helpers: moving a floor in the floor list, testing and emptying a building,
// grouping stairs by numbering area, and the order in which drawings and production lists
// present members.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel {

class BaseObject;
class Stair;
struct BuildingRecord;

// Swaps the floor at index with the one before (1 <= index < floor count) or after
// (0 <= index < floor count - 1); both floors take their new ids and the elevations are
// restacked. Any other index changes nothing.
void swapFloorWithPrevious(BuildingRecord& building, int index);
void swapFloorWithNext(BuildingRecord& building, int index);

// True when no floor holds a visible recognition result of the five member lists (columns,
// cast walls, precast walls, beams, slab regions) nor a live beam, column, wall, prefabricated
// wall, slab region, stair or reverse model.
bool isEmpty(const BuildingRecord& building);

// Flags every object of the list removed (their recognition results hidden with them) and
// empties the list; the objects live on while undo records hold them.
void removeAllObjects(std::vector<std::shared_ptr<BaseObject>>& list);
// The same over the building's floors.
void removeAllObjects(BuildingRecord& building);

// The stairs of every floor grouped by the stair-part numbering area holding their reference
// flight (the first flight collected). Stairs in no area form the first group; stairs without
// flights are in none. The other groups follow in the order their areas are first met.
std::vector<std::vector<Stair*>> stairGroupsByNumberingArea(const BuildingRecord& building);

// The sort key of a member: floor id (INT_MAX without a floor), numbering-area index (-1 outside
// every area), qualified name, identity. Computed once per member so that sorting does not ask
// the model again for every comparison; the name is held as byte strings that compare like the
// natural order ("B2" before "B10"; digit runs of any length, never converted to numbers); names
// the natural order holds equivalent ("B01", "B1") are told apart by their bytes.
struct MemberOrderKey {
    int32_t floorIndex = INT_MAX;
    int32_t areaIndex = -1;
    std::string naturalKey;   // compares bytewise as naturalOrderLess compares the names
    std::string name;
    const BaseObject* identity = nullptr;
};
MemberOrderKey makeMemberOrderKey(int32_t floorIndex, int32_t areaIndex, std::string name,
                                  const BaseObject* identity);
MemberOrderKey memberOrderKey(BaseObject& member);
// A strict weak order: floor, area, natural order of the names, the names byte by byte, then
// identity.
bool memberOrderLess(const MemberOrderKey& a, const MemberOrderKey& b);
// The same for two members, their keys computed on the spot.
bool memberOrderLess(BaseObject* a, BaseObject* b);
// Sorts the members by memberOrderLess (each key computed once).
void sortByMemberOrder(std::vector<BaseObject*>& members);
// The positions of the members in memberOrderLess order, given each member's floor id, area
// index and qualified name: each distinct place and name ranked once, the members counted into
// those ranks and equal runs put in identity order.
std::vector<size_t> memberOrderOf(const std::vector<int32_t>& floorIds, const std::vector<int>& areas,
                                  const std::vector<std::string>& names, const std::vector<BaseObject*>& identities);
// The same through one MemberOrderKey per member, every comparison on the whole keys, as the
// members were first sorted (the oracle of the sort on heads).
std::vector<size_t> memberOrderOfWholeKeys(const std::vector<int32_t>& floorIds, const std::vector<int>& areas,
                                           const std::vector<std::string>& names,
                                           const std::vector<BaseObject*>& identities);
// The first position of the sorted members whose floor id is not less than floorIndex; members
// without a floor count as beyond every floor.
std::vector<BaseObject*>::const_iterator lowerBoundByFloorIndex(const std::vector<BaseObject*>& sorted,
                                                                int32_t floorIndex);

}  // namespace zel
