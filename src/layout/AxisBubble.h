// Axis bubbles of floor plans: the circles drawn at the ends of axis lines, which axis numbers
// are placed in.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class SingleLine;

// (centre of the box, twice the larger half extent in x and y) of a polyline that is a full
// circle; diameter -1 for any other polyline.
std::pair<VORN::Vector3, double> circleOfLine(const SingleLine& line);

// The circle of the axis objects' outlines (centres transformed) nearest to the point, among those
// closer than factor x 2 x their diameter and smaller than factor x 5 x labelSize; diameter -1
// when none qualifies.
std::pair<VORN::Vector3, double> findAxisBubble(const VORN::Vector3& point, float labelSize,
                                                const std::vector<std::shared_ptr<BaseObject>>& axisObjects,
                                                const VORN::Matrix4& transform, float factor);

}  // namespace zel
