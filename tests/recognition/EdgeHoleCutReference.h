// The cut of a slab's edge holes in its former form: the outline's ring made first, then the
// holes looked at. The outline tests compare the library's cut with it on random slabs.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/cgal/PolygonSetSequence.h"
#include "recognition/SearchResult.h"

namespace zel::edge_hole_reference {

inline cgal::RingD ringOf(const VORN::FastArray<VORN::Vector3>& points)
{
    cgal::RingD ring;
    ring.reserve(points.size());
    for (const VORN::Vector3& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.z))
            return {};
        ring.push_back({double(p.x), double(p.z)});
    }
    return ring;
}

inline void cutEdgeHoles(SearchResult& slab)
{
    if (slab.holes.empty())
        return;
    const VORN::FastArray<VORN::Vector3>& current = slab.outline();
    if (current.size() < 3)
        return;
    std::vector<cgal::SetStep> steps;
    steps.push_back({false, ringOf(current)});
    if (steps.front().ring.size() < 3)
        return;
    bool anyHole = false;
    for (const auto& link : slab.holes) {
        const std::shared_ptr<SearchResult> hole = link.lock();
        if (!hole || hole->hidden || hole->edgeState != 2 || hole->outline().size() <= 2)
            continue;
        cgal::RingD ring = ringOf(hole->outline());
        if (ring.size() < 3)
            continue;
        steps.push_back({true, std::move(ring)});
        anyHole = true;
    }
    if (!anyHole)
        return;
    std::vector<cgal::PolygonWithHolesD> pieces;
    cgal::runPolygonSet(steps, pieces);
    if (pieces.empty() || pieces.front().outer.size() < 3)
        return;
    VORN::FastArray<VORN::Vector3> out;
    for (const cgal::PointD& p : pieces.front().outer)
        out.push_back(VORN::Vector3(float(p.x), 0.0f, float(p.y)));
    slab.editedOutline = std::move(out);
    slab.modelShapeDirty = true;
}

}  // namespace zel::edge_hole_reference
