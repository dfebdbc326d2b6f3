// Small meshes built in code for the projection tests: an axis-aligned box as twelve outward
// triangles and as six quadrilateral polygons.
#pragma once

#include "geometry/PolygonData.h"
#include "render/MeshArrays.h"
#include "vorn/core/Vector3.h"

namespace zel::test {

struct BoxMesh {
    Vector3Array points;
    IndexArray triangles;
    VORN::FastArray<PolygonData> polygons;

    BoxMesh(const VORN::Vector3& lo = {0, 0, 0}, const VORN::Vector3& hi = {1, 1, 1})
    {
        for (int k = 0; k < 8; ++k)
            points.push_back(VORN::Vector3(k & 1 ? hi.x : lo.x, (k >> 1) & 1 ? hi.y : lo.y, (k >> 2) & 1 ? hi.z : lo.z));
        // Outward, counter-clockwise seen from outside.
        const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& q : quads) {
            for (int i : {q[0], q[1], q[2], q[0], q[2], q[3]})
                triangles.push_back(i);
            PolygonData polygon;
            polygon.loops.push_back(VORN::FastArray<int>{q[0], q[1], q[2], q[3]});
            polygon.updateCentroidAndNormal(points);
            polygon.triangulate(points);
            polygons.push_back(polygon);
        }
    }
};

}  // namespace zel::test
