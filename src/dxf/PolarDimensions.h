// Polar dimensioning of points set around a centre: the radius of the layout, then per ring of
// equal radius the ring, a radial line to every point and the angle between neighbours.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace VORN {
class Matrix4;
}

namespace zel {

class DXF_IO;
class RebarBatch;

// Positions in model metres keyed by their millimetre grid cell.
using PolarPointMap = std::map<uint64_t, VORN::Vector2>;

// The key of a position: (round(x * 1000) + 65535) * 2^32 + (round(y * 1000) + 65535).
uint64_t polarPointKey(double x, double y);

// Stores the view position of every bar of the group (its shape's first vertex plus its offset,
// through the view matrix) under the position's key; a later bar in the same cell replaces the
// earlier one. A null group adds nothing.
void collectBarPositions(const VORN::Matrix4& view, const RebarBatch* group, PolarPointMap& points);

// offset: drawing millimetres; centre and radius: model metres. Writes into the calling thread's
// current block; nothing when the map is empty and force is clear.
void writePolarDimensions(std::shared_ptr<DXF_IO> document, const VORN::Vector3& offset, const VORN::Vector3& centre,
                          const PolarPointMap& points, float radius, float textScale, bool force);

}  // namespace zel
