// Polar dimensioning of points set around a centre: the radius of the layout, then per ring of
// equal radius the ring, a radial line to every point and the angle between neighbours.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;

// Positions in model metres keyed by their millimetre grid cell.
using PolarPointMap = std::map<uint64_t, VORN::Vector2>;

// The key of a position: (round(x * 1000) + 65535) * 2^32 + (round(y * 1000) + 65535).
uint64_t polarPointKey(double x, double y);

// offset: drawing millimetres; centre and radius: model metres. Writes into the calling thread's
// current block; nothing when the map is empty and force is clear.
void writePolarDimensions(std::shared_ptr<DXF_IO> document, const VORN::Vector3& offset, const VORN::Vector3& centre,
                          const PolarPointMap& points, float radius, float textScale, bool force);

}  // namespace zel
