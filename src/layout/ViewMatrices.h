// View matrices of detail drawings: a view takes model points (metres, Y up) into view space,
// where the viewer looks along -Z, view +X is the drawing's right and +Y its up. Views never
// scale; the factor 1000 to drawing millimetres is applied when sheets are written.
//
// View kinds: 1 plan from above, 2 front, 3 side from -X, 4 side from +X, 5-8 the four oblique
// views, 9 rear, 10 from below; any other kind is the front view.
#pragma once

#include <cstdint>

#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

// The inverse of the kind's camera orientation: it turns the kind's viewing direction onto -Z.
// Unknown kinds give the identity.
VORN::Quaternion viewRotationForKind(int32_t kind);

// T(sheetOffset) * Rz(angle) * inverse(T(position) * R(r)), with r = orientation^-1 when
// invertOrientation is set, else orientation.
VORN::Matrix4 makeViewMatrix(const VORN::Quaternion& orientation, const VORN::Vector3& position,
                             const VORN::Vector2& sheetOffset, float angle, bool invertOrientation);

// The camera view of a kind, applied after the model matrix.
VORN::Matrix4 makeViewMatrixForKind(int32_t kind, const VORN::Matrix4& modelMatrix, const VORN::Vector3& position,
                                    const VORN::Vector2& sheetOffset, float angle);

// As makeViewMatrixForKind with the camera orientation rotation^-1; passing
// viewRotationForKind(kind) gives the kind's view.
VORN::Matrix4 makeViewMatrixWithRotation(const VORN::Quaternion& rotation, const VORN::Matrix4& modelMatrix,
                                         const VORN::Vector3& position, const VORN::Vector2& sheetOffset,
                                         float angle);

// matrix * point (with the division by the fourth row), z set to 0.
VORN::Vector3 projectPointToView(const VORN::Vector3& point, const VORN::Matrix4& matrix);

}  // namespace zel
