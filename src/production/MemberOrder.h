// The order in which the member data workbooks list the components of a floor, and the final
// column layout of a block's embedded-part rows.
#pragma once

#include <vector>

namespace xl {
class Sheet;
}

namespace zel {

class BaseObject;

// A group of identical components, its first component standing for the group. Never empty.
using MemberGroup = std::vector<BaseObject*>;

// True when a is listed before b: floor id of their floor layers, then the numbering-area index
// (-1, outside every area, first), then the natural order of the qualified names. Components
// equal under the three keys keep a fixed order (their names' bytes, then identity) so that every
// sort gives the same book.
bool memberOrderLess(const BaseObject* a, const BaseObject* b);
// memberOrderLess of the first components.
bool groupOrderLess(const MemberGroup& a, const MemberGroup& b);
// Sorts the components of every group, then the groups; every key is computed once.
void sortMemberGroups(std::vector<MemberGroup>& groups);

// Rewrites the embedded-part rows first..last (both included; nothing when first > last) from
// the writers' layout (running number 0, code 2, name 3, size designation 4, quantity 5, remark 6)
// to the block's: code 0, name 1, size designation 2-3 merged, quantity 4, remark 5-7 merged;
// columns 9-11 are left empty and column 8 untouched. Merges holding columns 0-9 of a row go.
void arrangeEmbeddedPartRows(xl::Sheet& sheet, int firstRow, int lastRow);

}  // namespace zel
