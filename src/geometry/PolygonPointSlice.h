// Point-in-polygon over a slice of a flat point buffer: for callers that keep many small
// polygons in one array instead of an array each.
#pragma once

#include <cstddef>

#include "vorn/core/Vector2.h"

namespace zel {

// classifyPointToPolygon2D over the n points from polygon: 1 inside, 0 on the boundary (within the
// tolerance; null = default), -1 outside.
int classifyPointToPolygon2D(const VORN::Vector2& p, const VORN::Vector2* polygon, size_t n,
                             const float* tolerance = nullptr);

}  // namespace zel
