/*
 * Ranks components by a key and rewrites embedded-part rows in place. The comparisons on pointers
 * and on groups both end in the key overload of memberOrderLess, while sortMemberGroups calls that
 * overload with keys it has cached. The row rewrite is independent of the ordering.
 */
#include "production/MemberOrder.h"

#include <algorithm>
#include <unordered_map>

#include "building/BuildingHelpers.h"
#include "model/BaseObject.h"
#include "xl/Sheet.h"

namespace zel {

bool memberOrderLess(const BaseObject* a, const BaseObject* b)
{
    return memberOrderLess(memberOrderKey(const_cast<BaseObject&>(*a)), memberOrderKey(const_cast<BaseObject&>(*b)));
}

bool groupOrderLess(const MemberGroup& a, const MemberGroup& b)
{
    return memberOrderLess(a.front(), b.front());
}

void sortMemberGroups(std::vector<MemberGroup>& groups)
{
    // keyOf fills this map when a component is first compared. less holds a reference to one key
    // while the other may be inserted, which works because unordered_map keeps references to its
    // elements valid across a rehash.
    std::unordered_map<const BaseObject*, MemberOrderKey> keys;
    auto keyOf = [&](BaseObject* member) -> const MemberOrderKey& {
        auto it = keys.find(member);
        if (it == keys.end())
            it = keys.emplace(member, memberOrderKey(*member)).first;
        return it->second;
    };
    auto less = [&](BaseObject* a, BaseObject* b) { return memberOrderLess(keyOf(a), keyOf(b)); };
    for (MemberGroup& group : groups)
        std::sort(group.begin(), group.end(), less);
    // Empty groups must go before the next sort, which reads front() on both sides.
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](const MemberGroup& g) { return g.empty(); }),
                 groups.end());
    std::sort(groups.begin(), groups.end(),
              [&](const MemberGroup& a, const MemberGroup& b) { return less(a.front(), b.front()); });
}

void arrangeEmbeddedPartRows(xl::Sheet& sheet, int firstRow, int lastRow)
{
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = 0; c <= 9; ++c)
            sheet.delMerge(r, c);
        // Columns 9-11 hold the contents of 4-6 while 2-6 are cleared and merged.
        const std::pair<int, int> moveOut[] = {{2, 0}, {3, 1}, {4, 9}, {5, 10}, {6, 11}};
        for (const auto& [from, to] : moveOut)
            sheet.copyCell(r, from, r, to);
        for (int c = 2; c <= 6; ++c)
            sheet.clear(r, r, c, c);
        sheet.setMerge(r, r, 2, 3);
        sheet.setMerge(r, r, 4, 4);
        sheet.setMerge(r, r, 5, 7);
        const std::pair<int, int> moveBack[] = {{9, 2}, {10, 4}, {11, 5}};
        for (const auto& [from, to] : moveBack)
            sheet.copyCell(r, from, r, to);
        for (int c = 9; c <= 11; ++c)
            sheet.clear(r, r, c, c);
    }
}

}  // namespace zel
