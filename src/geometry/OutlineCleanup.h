// Constructive helpers for outlines: collinear and duplicate point clean-up, convex hulls, the
// enclosing outline with pockets bridged, inward offsets, rectangles in a rotated frame and the
// difference of two polygons. Hulls, offsets and differences run in the CGAL folder.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/cgal/CgalTypes.h"
#include "vorn/core/FastArray.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class SingleLine;

// Outcome of the difference and offset operations. An empty result with Ok means there is
// nothing (the outline is covered, or vanishes at that distance); Failed means the operation
// could not be done (a self-crossing or clockwise input, or the kernel gave up).
enum class ShapeStatus : int {
    Ok = 0,
    PiecesDropped = 1,  // the first-piece forms: further pieces existed and were left out
    Failed = 2,
};

// ---- collinear clean-up ------------------------------------------------------------------------
// Repeated passes drop points within 0.0005 of the line through their neighbours (read as (x, z))
// and duplicates (measured in 3D); fewer than three points stay as they are.
void removeCollinearPointsXZ(VORN::FastArray<VORN::Vector3>& polygon);
// The same on an index loop into the points, with 0.00004.
void removeCollinearLoopPoints(const std::vector<VORN::Vector2>& points, std::vector<uint64_t>& loop);
// Drops points on, at the end of, or collinear beyond the segment of their neighbours
// (classifyPointToSegment2D 0, -2 or -3 with the tolerance), spikes included.
void removeCollinearPoints2D(VORN::FastArray<VORN::Vector2>& polygon, float tolerance);
// The line's vertex positions through removeCollinearPointsXZ; the vertices are replaced by fresh
// straight ones, so arc edges become chords.
void removeCollinearVerticesXZ(SingleLine& line);

// ---- hulls -------------------------------------------------------------------------------------
// Counter-clockwise hull of the candidates, appended to `out` without collinear points.
void convexHullLoop(const std::vector<cgal::PointD>& points, const std::vector<uint64_t>& candidates,
                    std::vector<uint64_t>& out);
std::vector<uint64_t> convexHullIndices2D(const std::vector<VORN::Vector2>& points);
// An outline enclosing the polygon whose edges follow the polygon's own edge directions where
// its pockets are bridged; pockets flanked by edges shorter than minFlank stay cut off by hull
// edges. Points (x, 0, z).
VORN::FastArray<VORN::Vector3> enclosingOutlineXZ(const VORN::FastArray<VORN::Vector3>& polygon, float minFlank);
VORN::FastArray<VORN::Vector3> enclosingOutlineOfLine(const SingleLine& line);
// Is A-B parallel (|cos| > 0.999) to some edge of the polygon?
bool edgeParallelToPolygonXZ(const VORN::FastArray<VORN::Vector3>& polygon, const VORN::Vector2& a,
                             const VORN::Vector2& b);

// ---- offsets and rectangles --------------------------------------------------------------------
// Two points: the segment moved d to its left. Three or more (a counter-clockwise polygon): the
// first polygon of the inward offset by -d (d < 0 shrinks); empty for d >= 0 or when the outline
// vanishes. `status` says PiecesDropped when the offset fell apart into several polygons.
VORN::FastArray<VORN::Vector2> offsetPolyline2D(const VORN::FastArray<VORN::Vector2>& points, float d,
                                                ShapeStatus* status = nullptr);
// Every polygon of the inward offset by -d of a counter-clockwise polygon (three or more points).
ShapeStatus offsetPolygonAll2D(const VORN::FastArray<VORN::Vector2>& points, float d,
                               std::vector<VORN::FastArray<VORN::Vector2>>& pieces);
// The rectangle with base corner P0 and opposite corner P1 whose base runs along D.
VORN::FastArray<VORN::Vector2> rectangleFromCorners2D(const VORN::Vector2& p0, const VORN::Vector2& p1,
                                                      const VORN::Vector2& dir);

// ---- difference --------------------------------------------------------------------------------
// P minus Q in (x, z): the first polygon with holes of the difference as its outer boundary, then
// its holes, points (x, 0, z). Empty when Q covers P or on failure; `status` tells those apart and
// says PiecesDropped when the difference had further pieces.
std::vector<VORN::FastArray<VORN::Vector3>> subtractPolygonsXZ(const VORN::FastArray<VORN::Vector3>& p,
                                                               const VORN::FastArray<VORN::Vector3>& q,
                                                               ShapeStatus* status = nullptr);
// Every piece of P minus Q, each as its outer boundary followed by its holes.
ShapeStatus subtractPolygonsAllXZ(const VORN::FastArray<VORN::Vector3>& p, const VORN::FastArray<VORN::Vector3>& q,
                                  std::vector<std::vector<VORN::FastArray<VORN::Vector3>>>& pieces);

}  // namespace zel
