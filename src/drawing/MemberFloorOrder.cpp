/*
 * Orders building members by floor for the statistics tables and starts a table row from a group
 * of them. A member's floor is found by climbing its owners. Members without one are moved to the
 * end and counted, and the count can be collected over several rows and reported once.
 */
#include "drawing/MemberFloorOrder.h"

#include <algorithm>
#include <string>

#include "beam/BeamListTables.h"
#include "floor/FloorLayer.h"
#include "floor/NameLabels.h"
#include "foundation/LogBase.h"
#include "layout/baseExportDataSet.h"
#include "model/BaseObject.h"

namespace zel {

const FloorLayer* owningFloorLayer(const BaseObject& object)
{
    // The search starts at the owner, so the object itself is not considered. An expired or empty
    // owner ends it with null. The result is a plain pointer that keeps no floor alive.
    std::shared_ptr<BaseObject> up = object.getOwner().lock();
    while (up && up->getTypeFlag() != FloorLayer::kTypeFlag)
        up = up->getOwner().lock();
    return up ? static_cast<const FloorLayer*>(up.get()) : nullptr;
}

void sortMembersByFloor(std::vector<BaseObject*>& members, int* missing)
{
    // Members without a floor, null pointers included, go to the end in their incoming order, so
    // the comparison below sees only members that have one.
    auto loose = std::stable_partition(members.begin(), members.end(),
                                       [](BaseObject* m) { return m && owningFloorLayer(*m); });
    std::stable_sort(members.begin(), loose, compareByFloorAndNumber);
    if (missing)
        *missing += int(members.end() - loose);
}

BaseObject* startMemberStatisticsRow(const baseExportDataSet& group, MemberStatisticsRow& row, int* missing)
{
    std::vector<BaseObject*> members;
    for (const auto& m : group.members)
        if (m)
            members.push_back(m.get());
    if (members.empty())
        return nullptr;
    // Taken before sorting, so the representative is the group's first non-null member and not
    // necessarily the first name in the row.
    BaseObject* representative = members.front();
    sortMembersByFloor(members, missing);
    row.names = collectQualifiedNames(members, 0, int(members.size()));
    row.count = int32_t(members.size());
    return representative;
}

void reportMembersWithoutFloor(int count)
{
    if (count > 0)
        consolePrint("有" + std::to_string(count) + "个构件不属于任何楼层，统计表中其楼层信息留空", kConsoleHint);
}

}  // namespace zel
