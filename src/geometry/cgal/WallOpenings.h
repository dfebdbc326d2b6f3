// The upright outline of a wall with openings: a rectangle in wall coordinates with each opening
// rectangle taken out in turn through an exact polygon set.
#pragma once

#include <array>
#include <vector>

#include "geometry/cgal/CgalTypes.h"

namespace zel::cgal {

// Rectangle (0, 0)-(length, height) minus each opening (x0, y0, x1, y1: opposite corners), in
// order. An opening the set cannot subtract is skipped (counted in `skipped` when given). The
// polygons of the set come out in its order: outer boundary counter-clockwise, holes clockwise.
std::vector<PolygonWithHolesD> cutWallOpenings(double length, double height,
                                               const std::vector<std::array<double, 4>>& openings,
                                               int* skipped = nullptr);

}  // namespace zel::cgal
