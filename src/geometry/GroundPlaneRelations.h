// Relations of segments and polygons in the ground plane (x, z): does a segment run inside,
// along or across an outline, how two outlines lie to each other, where a line leaves a set of
// outlines, which way an outline runs, the main axis of a beam outline, tessellated circles.
#pragma once

#include <vector>

#include "vorn/core/FastArray.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class SingleLine;

// 3 both ends inside; 2 one inside, one on the boundary, not along an edge; 1 one inside, one
// outside; 0 both on the boundary, not through the interior; -1 along an edge from inside, or
// both on the boundary through the interior; -2 outside end on the boundary along an edge;
// -3 / -4 outside end, boundary end, with / without a proper edge crossing; -5 / -6 both
// outside with / without a proper crossing.
int segmentPolygonRelationXZ(const VORN::Vector3& a, const VORN::Vector3& b, const VORN::FastArray<VORN::Vector3>& polygon);
// 2 inside, 1 partly inside, 0 along the boundary with an inside end, -1 along the boundary,
// -2 outside (see the table in the source for the boundary cases).
int classifySegmentInPolygonXZ(const VORN::Vector3& a, const VORN::Vector3& b, const VORN::FastArray<VORN::Vector3>& polygon);
// 3 one within the other (or equal), 2 within and touching, 1 overlapping, 0 touching, -1 apart.
int classifyPolygonOverlapXZ(const VORN::FastArray<VORN::Vector3>& p, const VORN::FastArray<VORN::Vector3>& q,
                             const float* tolerance = nullptr);

// Cuts A-B where it crosses the polygons' edges: points gets A, the crossings (ascending) and B;
// each piece is an index pair into points, pushed to `inside` when its middle lies inside or on
// any of the polygons, else to `outside`.
void splitSegmentByPolygonsXZ(const VORN::Vector2& a, const VORN::Vector2& b,
                              const std::vector<VORN::FastArray<VORN::Vector3>>& polygons,
                              std::vector<VORN::Vector2>& points, std::vector<int>& outside, std::vector<int>& inside);

struct MainAxis {
    VORN::Vector3 start;
    VORN::Vector3 end;
    float width = 0;
    float startRatio = 0;
    float endRatio = 0;
};

// The centre line of a beam outline along the direction shared by the most edges, with the
// outline's width across it and the ratios 2 x gap / width of the ends' set-backs.
MainAxis polygonMainAxisXZ(const VORN::FastArray<VORN::Vector3>& polygon);

// Reverses the polygon so that with flag true it runs clockwise (x first, z second), with flag
// false counter-clockwise. Fewer than three vertices: unchanged.
void orientPolygonXZ(VORN::FastArray<VORN::Vector3>& polygon, bool flag);
void reversePolygon(VORN::FastArray<VORN::Vector3>& polygon);
void makeCounterClockwise2D(VORN::FastArray<VORN::Vector2>& polygon);

// Is the ring of points (at least eight) a tessellated circle about the centre of the line's
// vertex box? The closing chord is not tested.
bool isCircularOutline(const VORN::FastArray<VORN::Vector3>& points, const SingleLine& line);

}  // namespace zel
