// The former form of the neighbour search along one ray, kept beside the quick one that
// findNeighbourResultAlongRay is: it casts against every edge of every connection and gathers the
// connections into a list of its own. Both give the same answer.
#pragma once

#include "recognition/SearchResult.h"

namespace zel {

NeighbourHit findNeighbourResultAlongRayEveryEdge(const SearchResult& from, const std::vector<int32_t>& kinds,
                                                  const VORN::Vector2& p, const VORN::Vector2& direction,
                                                  bool acceptAnyWidth, bool elongatedColumnsOnly);

}  // namespace zel
