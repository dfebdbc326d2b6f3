/*
 * Brings a segment to one of two opposite directions and grades that direction as an integer, so
 * both drawing orders of a line agree.
 */
#include "layout/SegmentProcessor.h"

#include <cmath>
#include <utility>

namespace zel {

void SegmentProcessor::Segment::normalise()
{
    dirX = x1 - x0;
    dirY = y1 - y0;
    length = std::sqrt(dirX * dirX + dirY * dirY);
    if (length > 0) {
        dirX /= length;
        dirY /= length;
    }
    const bool flip = std::fabs(dirY) < 0.017453283658983 ? x1 < x0 : dirY < 0;
    if (flip) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dirX = -dirX;
        dirY = -dirY;
    }
    classCosine = dirX;
    if (std::fabs(classCosine - 1) <= 4e-8 || std::fabs(classCosine + 1) <= 4e-8) classCosine = 1;
    // The x axis gives 20000, a vertical or zero-length segment 10000.
    directionClass = int32_t(std::lround((classCosine + 1) * 10000));
}

}  // namespace zel
