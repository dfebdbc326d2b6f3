#include "layout/ViewMatrices.h"

#include "render/RenderPackage.h"
#include "vorn/core/Math.h"

namespace zel {

using VORN::Matrix4;
using VORN::Quaternion;
using VORN::Radian;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// The camera orientation of a kind: it turns -Z onto the kind's viewing direction.
Quaternion orientationForKind(int32_t kind)
{
    const Vector3 back = Vector3::NEGATIVE_UNIT_Z;
    switch (kind) {
    case 1: return back.getRotationTo(Vector3::NEGATIVE_UNIT_Y);
    case 3: return back.getRotationTo(Vector3::UNIT_X);
    case 4: return back.getRotationTo(Vector3::NEGATIVE_UNIT_X);
    case 5: return isoViewYawMinus45();
    case 6: return isoViewYawPlus45();
    case 7: return isoViewYawMinus135();
    case 8: return isoViewYawPlus135();
    case 9: return back.getRotationTo(Vector3::UNIT_Z);  // the half turn about +Y
    case 10: return back.getRotationTo(Vector3::UNIT_Y);
    default: return Quaternion::IDENTITY;
    }
}

Matrix4 transform(const Vector3& position, const Quaternion& orientation)
{
    Matrix4 m;
    m.makeTransform(position, Vector3::UNIT_SCALE, orientation);
    return m;
}

// T(offset) * Rz(angle) * inverse(T(position) * R(q))
Matrix4 sheetView(const Quaternion& q, const Vector3& position, const Vector2& sheetOffset, float angle)
{
    const Matrix4 camera = transform(position, q).inverse();
    const Quaternion turn(Radian(angle), Vector3::UNIT_Z);
    const Matrix4 sheet = transform(Vector3(sheetOffset.x, sheetOffset.y, 0), turn);
    return sheet.concatenate(camera);
}

}  // namespace

Quaternion viewRotationForKind(int32_t kind)
{
    if (kind < 1 || kind > 10) return Quaternion::IDENTITY;
    return orientationForKind(kind).Inverse();
}

Matrix4 makeViewMatrix(const Quaternion& orientation, const Vector3& position, const Vector2& sheetOffset,
                       float angle, bool invertOrientation)
{
    const Quaternion r = invertOrientation ? orientation.Inverse() : orientation;
    return sheetView(r, position, sheetOffset, angle);
}

Matrix4 makeViewMatrixForKind(int32_t kind, const Matrix4& modelMatrix, const Vector3& position,
                              const Vector2& sheetOffset, float angle)
{
    const Quaternion q = viewRotationForKind(kind).Inverse();
    return sheetView(q, position, sheetOffset, angle).concatenate(modelMatrix);
}

Matrix4 makeViewMatrixWithRotation(const Quaternion& rotation, const Matrix4& modelMatrix, const Vector3& position,
                                   const Vector2& sheetOffset, float angle)
{
    return sheetView(rotation.Inverse(), position, sheetOffset, angle).concatenate(modelMatrix);
}

Vector3 projectPointToView(const Vector3& point, const Matrix4& matrix)
{
    Vector3 p = matrix * point;
    p.z = 0;
    return p;
}

}  // namespace zel
