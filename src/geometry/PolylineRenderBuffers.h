// Turns a MultiLine into the arrays its owner hands to the renderables: tessellated line points
// with segment pairs and per-line tables (for mapping picked segments back to lines), and for
// closed lines a triangulated fill with its normal and area.
#pragma once

#include <cstdint>
#include <vector>

#include "vorn/core/Aabb.h"

namespace zel {

class MultiLine;

// Display code of a line from its display flags: transient marks 0x400 (2), 0x800 (3) and
// 0x1000 (+4) give 256 + mark; otherwise 256 for 0x100, else the low 8 bits.
int32_t lineDisplayCode(uint32_t displayFlags);

// Builds line points, line index pairs, lineStarts and lineIndexStarts; sets and returns bounds.
VORN::Aabb buildLineBuffers(MultiLine& shape);
// Builds the line buffers when missing, then the fill buffers of the closed lines (line 0 the
// outer boundary, the others holes) and fillArea; returns bounds.
VORN::Aabb buildFillBuffers(MultiLine& shape);
// Lines of the picked positions in the line index buffer (sorted ascending); all lines when
// usePicked is false.
std::vector<int32_t> linesFromPickedIndices(const MultiLine& shape, const std::vector<int32_t>& picked,
                                            bool usePicked);
// The engine box of the points; the null box for none.
VORN::Aabb aabbOfPoints(const std::vector<VORN::Vector3>& points);

}  // namespace zel
