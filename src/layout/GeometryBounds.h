// Plan extents of polylines, usually in the X-Z plane (the model is Y-up, drawings lie in X-Z),
// and the grouped output of a member's projected lines into a DXF document.
#pragma once

#include <cfloat>
#include <cstdint>
#include <string_view>

#include "layout/ProjectionResult.h"

namespace zel {

class DXF_IO;
class MultiLine;
class SingleLine;

// Minimum X, maximum V, maximum X, minimum V, where V is Z (or Y where stated). Empty input
// leaves the start values below.
struct PlanRect {
    float minX = FLT_MAX;
    float maxV = -FLT_MAX;
    float maxX = -FLT_MAX;
    float minV = FLT_MAX;

    bool operator==(const PlanRect&) const = default;
};

// Extent of x and z (useZ) or y over all vertices.
PlanRect boundsOfPointsXZ(const SingleLine& line, bool useZ);
// Extent of x and z over a cyclic range of vertices: a negative first means 0, a negative last
// the vertex count, other indices are taken modulo the count; the range runs from first up to
// (not including) last, wrapping past the end, and equal indices cover the whole ring.
// Example: 5 vertices, (3, 1) -> vertices 3, 4, 0. A line without vertices gives the empty rect.
PlanRect boundsOfPointRangeXZ(const SingleLine& line, int first, int last);
// Extent of x and z over every vertex of every line, whatever the line's kind.
PlanRect boundsOfMeshPartsXZ(const MultiLine& lines);

struct DrawingExtent {
    float minX = FLT_MAX, minY = FLT_MAX;
    float maxX = -FLT_MAX, maxY = -FLT_MAX;

    bool operator==(const DrawingExtent&) const = default;
};

// Writes the projected lines into the document group by group: the groups are the distinct
// masks, taken in order of appearance and dropped when they share a bit with an earlier one, then
// sorted; each group gets every entity sharing a bit with it (an entity may so be written twice).
// With the document's block switch on, each group goes into a block of its own, inserted at the
// group's first point, with coordinates relative to it. Drawing units are metres x 1000; the
// result is the extent of the 2D segments only, in drawing units. Lines left in the section data
// are written as 3D lines after the 2D segments of their group. Defined with the document, in dxf/.
DrawingExtent mergeOverlappingBitMasks(ProjectionResult lineSet, DXF_IO& document, std::string_view layer,
                                       std::string_view lineType);

}  // namespace zel
