// Hidden-edge removal for polygon meshes in view space (x/y the drawing plane, z towards the
// viewer): the visible edges of a mesh, edges split where they pass behind a polygon's outline,
// and the single-point test whether a polygon hides a point.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/PolygonData.h"
#include "vorn/core/FastArray.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector3.h"

namespace zel {

// Index pair into a point array; a first index of -1 marks a removed edge.
struct MeshEdge {
    int32_t first = -1;
    int32_t second = -1;
};

using ViewPoints = VORN::FastArray<VORN::Vector3>;
using ViewPolygons = VORN::FastArray<PolygonData>;

// Maps the points by the view matrix into viewPoints, copies the polygons into viewPolygons with
// their centroids and normals recomputed there, collects every loop edge of every polygon (an
// edge shared by two polygons twice) and removes their hidden parts (tolerance 0.0001).
void buildVisibleMeshEdges(const VORN::FastArray<VORN::Vector3>& points, const ViewPolygons& polygons,
                           const VORN::Matrix4& viewMatrix, ViewPoints& viewPoints, ViewPolygons& viewPolygons,
                           std::vector<MeshEdge>& edges);

// Splits the edges where they pass behind polygon outlines (new points appended to viewPoints,
// new edges to the list) and marks the hidden ones removed; at the end the removed ones are
// dropped, the rest keep their order.
void removeHiddenEdges(ViewPoints& viewPoints, std::vector<MeshEdge>& edges, const ViewPolygons& viewPolygons,
                       float tolerance);

// The same pass calling splitEdgeBehindPolygon and isPointHiddenByPolygon for each polygon whose
// box meets the edge: the form removeHiddenEdges must match bit for bit.
void removeHiddenEdgesPerPolygonCalls(ViewPoints& viewPoints, std::vector<MeshEdge>& edges,
                                      const ViewPolygons& viewPolygons, float tolerance);

// The same, every edge tried against every polygon: the plain pass the boxed one above must match.
void removeHiddenEdgesAllPairs(ViewPoints& viewPoints, std::vector<MeshEdge>& edges, const ViewPolygons& viewPolygons,
                               float tolerance);

// The points, sorted along the edge, where it passes behind the polygon's outline.
std::vector<VORN::Vector3> splitEdgeBehindPolygon(const ViewPoints& viewPoints, const PolygonData& polygon,
                                                  const MeshEdge& edge);

// True when the polygon hides the view-space point: the point lies below the polygon's highest
// corner, behind its plane and within its outline (the plane asked before the outline).
bool isPointHiddenByPolygon(const VORN::Vector3& point, const ViewPoints& viewPoints, const PolygonData& polygon,
                            float tolerance);
// The same with the outline asked before the plane: the form isPointHiddenByPolygon must answer
// as on every input.
bool isPointHiddenByPolygonOutlineFirst(const VORN::Vector3& point, const ViewPoints& viewPoints,
                                        const PolygonData& polygon, float tolerance);
// Set on a thread, the hidden-edge passes and isPointHiddenByPolygon there ask the outline first
// (the drawings' tests compare whole sheets drawn either way).
extern thread_local bool polygonOutlineFirstOnThisThread;

}  // namespace zel
