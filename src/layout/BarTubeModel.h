// Bars and anchor plates as tubes: rings at the centre-line vertices, bends owning the rings
// along them; the set is then brought into the view by the hidden-line mesh's view stage.
#pragma once

#include <optional>

#include "layout/ProjectionSet.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class AnchorPlate;
class HiddenLineMesh;
class RebarData;

// What the tube builders take besides the source: the view and object transforms, the view's
// axes in the source's coordinates, the clip options and an optional box (world coordinates).
struct TubeViewInput {
    VORN::Matrix4 viewMatrix = VORN::Matrix4::IDENTITY;
    VORN::Quaternion viewOrientation = VORN::Quaternion::IDENTITY;
    VORN::Matrix4 objectMatrix = VORN::Matrix4::IDENTITY;
    VORN::Quaternion objectOrientation = VORN::Quaternion::IDENTITY;
    VORN::Vector3 depthAxis = VORN::Vector3::UNIT_Z;
    VORN::Vector3 viewXAxis = VORN::Vector3::UNIT_X;
    VORN::Vector3 viewYAxis = VORN::Vector3::UNIT_Y;
    bool clipAtViewPlane = false;
    bool keepFront = false;
    std::optional<VORN::Vector3> boxMin, boxMax;
};

// The bar's tube in view space (empty for a bar without a shape or outside the box).
ProjectionSet projectBarTube(const HiddenLineMesh& hiddenLineMesh, RebarData& bar, const TubeViewInput& input);
// The plate's turned body in view space (its profile's vertices carry the body radius).
ProjectionSet projectAnchorPlateTube(const HiddenLineMesh& hiddenLineMesh, AnchorPlate& plate,
                                     const TubeViewInput& input);

// The tube set of one polyline list in the source's coordinates, before the view stage: what
// projectBarTube builds from a bar's shape, offset and radius.
ProjectionSet buildBarTubeSet(const class MultiLine& shape, const VORN::Vector3& offset, float barRadius,
                              const VORN::Vector3& depthAxis, const std::optional<VORN::Vector3>& localBoxMin,
                              const std::optional<VORN::Vector3>& localBoxMax);

}  // namespace zel
