// Member geometry turned into the straight 2D lines of a drawing view: polylines, line sets given
// as points and index pairs, the visible edges of polygon meshes and the cut of a triangle mesh by
// the view plane. Every operation works in view space (x/y the drawing plane, z the depth, z = 0
// the view or cut plane, metres) and returns a shared 2D segment list (entries 2i and 2i + 1 are
// the ends of segment i) whose collinear pieces have been merged.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "geometry/PolygonData.h"
#include "render/MeshArrays.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class HiddenLineMesh;
class MultiLine;
class RebarData;
class walkingReinforcement;

using Segment2DList = std::vector<VORN::Vector2>;
using SharedSegment2DList = std::shared_ptr<Segment2DList>;

// Merges 2D segments (pairs of points) with 0.0014 rad and 0.0004 m; segments shorter than
// 0.0002 m are refused. The merged lines in their stored order, start then end.
SharedSegment2DList mergeSegments2D(const std::vector<VORN::Vector2>& pairs);

// Every edge of every polyline of two or more vertices (the closing edge of a closed one),
// projected whole as its chord. With clip, the parts in front of the view plane (z > 0) are cut
// away. The hidden-line mesh is only read (it removes nothing here) and is never emptied.
SharedSegment2DList projectMultiLine(const HiddenLineMesh& hiddenLineMesh, const MultiLine& lines,
                                     const VORN::Matrix4& viewMatrix, bool clip);

// The segments (index pairs into the points) projected as by projectMultiLine; with both box
// corners, only the segments whose two points lie strictly inside the box of the corners grown by
// 0.01 m (model coordinates) remain; with only one corner none.
SharedSegment2DList projectMultiLineInBox(const HiddenLineMesh& hiddenLineMesh, const Vector3Array& points,
                                          const IndexArray& segmentIndices, const VORN::Matrix4& viewMatrix, bool clip,
                                          const std::optional<VORN::Vector3>& boxCorner1,
                                          const std::optional<VORN::Vector3>& boxCorner2);

// A copy of the bar's shape (lines, closed flags, arc values, names) with every vertex p mapped
// to M (p + offset), z then 0: M is the view matrix times the placement of the bar's owner (its
// scene node, else its stored placement, else identity).
std::shared_ptr<MultiLine> transformMultiLine(RebarData& bar, const VORN::Matrix4& viewMatrix);
// The same for component bar `index` (0 to 4) of a truss bar, its geometry brought up to date
// first; an empty MultiLine when the truss bar has no first component or no such one.
std::shared_ptr<MultiLine> transformTrussBarLine(walkingReinforcement& trussBar, const VORN::Matrix4& viewMatrix,
                                                 int index);

// The visible polygon edges of a polygon mesh; with skipFarSide the edges lying wholly behind the
// view plane are left out. Null (not empty) when there are no polygons or the first has no
// triangles.
SharedSegment2DList projectMeshOutline(const Vector3Array& points, const VORN::FastArray<PolygonData>& polygons,
                                       const VORN::Matrix4& viewMatrix, bool skipFarSide);

// The cut of a triangle mesh by the view plane. With rectangle corners (view x/y extents of the
// mapped corners grown by 0.01 m) a cut segment remains when both ends lie strictly inside
// rectangle A or both inside rectangle B; one complete pair serves as both.
SharedSegment2DList cutMeshWithPlane(const Vector3Array& points, const IndexArray& triangleIndices,
                                     const VORN::Matrix4& viewMatrix, const std::optional<VORN::Vector3>& rectA1,
                                     const std::optional<VORN::Vector3>& rectA2,
                                     const std::optional<VORN::Vector3>& rectB1,
                                     const std::optional<VORN::Vector3>& rectB2);

}  // namespace zel
