// The check a cut-out edit of a slab panel asks before it moves a hole or cable box: the moved
// cut-out must stay inside the panel's outline with room for the edge bars.
#pragma once

#include "vorn/core/Vector3.h"

namespace zel {

class subPlate;

// True when the cut-out line at index (1 <= index < line count of the base outline; line 0 is
// the outline) may be moved by move (metres). Only the dominant plan axis of the move is tested
// (Z when |x| and |z| are equal), against the outline's extent less the margins: along X the
// panel's bar axis depth, along Z half the larger X-bar diameter plus the cover; the comparisons
// are strict. A refused move, or an index that names no cut-out, prints
// "输入数据错误，无法将线盒或洞移出板的范围..." as an error and gives false.
bool canMoveCutout(const subPlate& panel, int index, const VORN::Vector3& move);

}  // namespace zel
