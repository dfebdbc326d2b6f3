// Small measuring helpers of drawings and bars: a circle drawn as a closed polyline, the circle
// nearest to a text in drawing outlines, and the dominant value of a list of measurements.
#pragma once

#include <memory>
#include <vector>

#include "vorn/core/Vector3.h"

namespace VORN {
class Matrix4;
}

namespace zel {

class Shape3D;
class SingleLine;

struct CircleRecord {
    VORN::Vector3 centre{0, 0, 0};
    double diameter = -1;  // -1: no circle (the centre means nothing then)
};

// The circle a polyline stands for: its tessellated points pass the circle-likeness test; centre
// and diameter from the vertices' box (2 x the larger half extent in x and z).
CircleRecord circleOfOutline(SingleLine line);
// The circle of the entities' outlines nearest to point (centres through transform) with
// distance < 2·factor·diameter and diameter < 5·factor·referenceLength.
CircleRecord findNearestCircle(const VORN::Vector3& point, double referenceLength,
                               const std::vector<std::shared_ptr<Shape3D>>& entities, const VORN::Matrix4& transform,
                               double factor);
// The mean of the largest group of close values (the first of equally large groups); the first
// value for fewer than three. values must not be empty.
float dominantClusterMean(std::vector<float> values);

}  // namespace zel
