// Members of statistics tables in floor order: by the floor number of their floor layer, then by
// number; members without a floor layer (a member left over from an edit) go last and are
// counted, so that the export can say so once.
#pragma once

#include <vector>

namespace zel {

class BaseObject;
class FloorLayer;
struct MemberStatisticsRow;
struct baseExportDataSet;

// The floor layer that owns the object (through its owners); null when there is none.
const FloorLayer* owningFloorLayer(const BaseObject& object);
// Sorts by floor and number, members without a floor layer last in their given order; adds
// their number to *missing when given.
void sortMembersByFloor(std::vector<BaseObject*>& members, int* missing = nullptr);
// Starts the statistics row of one group of equal members: the qualified names of its members in
// floor order and their count. Returns the group's first member as given (the one the row's
// values are taken from), or null for a group without members, which makes no row.
BaseObject* startMemberStatisticsRow(const baseExportDataSet& group, MemberStatisticsRow& row,
                                     int* missing = nullptr);
// The console hint of an export that met members without a floor layer; nothing for 0.
void reportMembersWithoutFloor(int count);

}  // namespace zel
