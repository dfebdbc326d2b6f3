// Dimensions from one key point of a sheet to the edges of a dimension processor's extent: the
// point goes into the chain of every chosen edge.
#pragma once

#include <array>

#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector3.h"

namespace zel {

class DimProcessor;

struct PointDimHelper {
    // Edges by number: 1 left and 4 right take the point's height (spans along the first axis),
    // 2 bottom and 3 top its position along (spans along the second axis).
    enum Edge { kLeft = 0, kBottom = 1, kTop = 2, kRight = 3 };

    VORN::Matrix4 transform = VORN::Matrix4::IDENTITY;
    DimProcessor* processor = nullptr;
    std::array<bool, 4> edges{false, false, false, false};

    // The point is transformed, then one outer dimension (avoid 0.02, flag word 4) runs from it to
    // each chosen edge of the processor's frame extent. Nothing without a processor or a
    // non-finite point.
    void addPointDims(const VORN::Vector3& point) const;
};

}  // namespace zel
