/*
 * Transforms one key point and adds an outer dimension from it to each enabled edge of the
 * processor's frame extent, so that every dimension runs parallel to a sheet axis.
 */
#include "layout/PointDimHelper.h"

#include <cmath>

#include "layout/DimProcessor.h"

namespace zel {

void PointDimHelper::addPointDims(const VORN::Vector3& point) const
{
    if (!processor)
        return;
    const VORN::Vector3 p = transform.transformAffine(point);
    // z is not tested, because the dimensions take x and y alone.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return;
    const std::array<float, 4>& e = processor->frameExtent;  // left, top, right, bottom
    const VORN::Vector2 at(p.x, p.y);
    if (edges[kLeft])
        processor->addOuterDim(0, at, VORN::Vector2(e[0], p.y), 0.02f, 4, 0);
    if (edges[kRight])
        processor->addOuterDim(1, at, VORN::Vector2(e[2], p.y), 0.02f, 4, 0);
    if (edges[kBottom])
        processor->addOuterDim(0, at, VORN::Vector2(p.x, e[3]), 0.02f, 4, 0);
    if (edges[kTop])
        processor->addOuterDim(1, at, VORN::Vector2(p.x, e[1]), 0.02f, 4, 0);
}

}  // namespace zel
