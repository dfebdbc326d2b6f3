// Helpers of the sweeps cut into mesh faces.
#pragma once

#include <vector>

#include "geometry/MoveableMesh.h"
#include "geometry/cgal/CgalTypes.h"
#include "vorn/core/Quaternion.h"

namespace zel {

// 2D points already seen in the rotated frame, with the position each stands for.
struct FacePointCache {
    struct Entry {
        double x, y;
        int index;
    };
    std::vector<Entry> entries;
    // First entry within 1e-4 in both coordinates; -1 when none.
    int find(double x, double y) const;
};

// The polygon's loops rotated by q, as a 2D polygon with holes (outer loop first); every point
// is entered in the cache.
cgal::PolygonWithHolesD toPolygonWithHoles(const PolygonData& polygon, const MoveableMesh& mesh,
                                           const VORN::Quaternion& q, FacePointCache& cache);

}  // namespace zel
