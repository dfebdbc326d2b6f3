// One planar polygon of a MoveableMesh: index loops (outer first, then holes) into the mesh's
// position array, its triangulation, normal and centroid, and an optional image in its own plane.
#pragma once

#include <memory>
#include <vector>

#include "vorn/core/FastArray.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class PolygonData {
public:
    // The polygon seen in its own plane: toPlane turns the normal onto +Z about `origin`.
    struct PointData2D {
        VORN::Vector3 origin = VORN::Vector3::ZERO;
        VORN::Quaternion toPlane = VORN::Quaternion::IDENTITY;
        VORN::Quaternion fromPlane = VORN::Quaternion::IDENTITY;
        std::vector<VORN::FastArray<VORN::Vector2>> loops2D;
    };

    using Positions = VORN::FastArray<VORN::Vector3>;

    // Normal of the first usable corner of the loop (zero when every corner is degenerate).
    static VORN::Vector3 computeLoopNormal(const VORN::FastArray<int>& loop, const Positions& positions);
    // Centroid of the outer loop and its normal; nothing changes for fewer than three points.
    void updateCentroidAndNormal(const Positions& positions);
    // Replaces `triangles` (triangles and quadrilaterals of one loop directly, the rest by earcut).
    void triangulate(const Positions& positions);
    // Creates or refreshes the shared 2D image; a polygon without loops drops it.
    void update2DPoints(const Positions& positions);
    // Cuts the holes out of the outer loop: the first remaining region stays in this polygon, the
    // others come back; crossing points are appended to the positions.
    VORN::FastArray<PolygonData> subtractHoles(Positions& positions);

    std::vector<VORN::FastArray<int>> loops;
    VORN::FastArray<int> triangles;
    VORN::Vector3 normal = VORN::Vector3::ZERO;
    VORN::Vector3 centroid = VORN::Vector3::ZERO;
    // Shared by copies of the polygon.
    std::shared_ptr<PointData2D> points2D;
};

}  // namespace zel
