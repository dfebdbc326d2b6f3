/*
 * Turns a camera's pose and projection settings into matrices, frustum planes, corner points and
 * viewport rays. The pose is stored relative to the parent node; world-space results go through
 * getDerivedPosition() and getDerivedOrientation(), which ask the parent for its transform on each
 * call. No result is reused between calls: mPlanes is refilled whenever the planes are needed, so
 * a setter takes effect at once. A far distance of 0 means no far plane, and the calculations that
 * use the far distance branch on it.
 */
#include "vorn/core/Camera.h"

#include <cmath>
#include <limits>

#include "vorn/core/Math.h"
#include "vorn/core/RenderSystem.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace VORN {

namespace {

// Depth used for the far corners and the orthographic depth range when there is no far plane.
constexpr Real kNoFarDepth = Real(1e6);

}  // namespace

// mFar is declared before mOrthoHeight and so already holds 100000 here, which makes the default
// orthographic window 50000 high.
Camera::Camera(IdType id, ObjectMemoryManager* objectMemoryManager, SceneManager* manager, const std::string& name)
    : MovableObject(id, objectMemoryManager, manager, 0),
      mPosition(Vector3::ZERO),
      mOrientation(Quaternion::IDENTITY),
      mFOVy(Radian(Math::PI / Real(4))),
      mOrthoHeight(mFar * Real(0.5))
{
    setName(name);
    // Cameras are never drawn or picked.
    setQueryFlags(0);
}

const std::string& Camera::getMovableType() const
{
    static const std::string type = "Camera";
    return type;
}

void Camera::setOrientation(const Quaternion& q)
{
    mOrientation = q;
    mOrientation.normalise();
}

void Camera::setDirection(const Vector3& dir)
{
    if (dir.squaredLength() == 0)
        return;
    Vector3 local = dir.normalisedCopy();
    // dir is in world space but mOrientation is relative to the parent, so the parent's rotation
    // is undone first. Upright below therefore refers to the parent's Y axis.
    if (SceneNode* parent = getParentSceneNode()) {
        Vector3 p, s;
        Quaternion q;
        parent->_computeDerivedTransform(p, q, s);
        local = q.Inverse() * local;
    }
    // Keep the camera upright (no roll about the view axis) unless it looks straight up or down.
    const Vector3 zAxis = -local;
    Vector3 xAxis = Vector3::UNIT_Y.crossProduct(zAxis);
    // The squared length is the squared sine of the angle to the Y axis, so this catches
    // directions within about a millionth of a radian of vertical, where no sideways axis can be
    // derived. The camera then turns from its current direction instead.
    if (xAxis.squaredLength() < Real(1e-12)) {
        setOrientation(getDirection().getRotationTo(local) * mOrientation);
        return;
    }
    xAxis.normalise();
    const Vector3 yAxis = zAxis.crossProduct(xAxis);
    Quaternion q;
    q.FromAxes(xAxis, yAxis, zAxis);
    setOrientation(q);
}

Vector3 Camera::getDerivedPosition() const
{
    if (SceneNode* parent = getParentSceneNode()) {
        Vector3 p, s;
        Quaternion q;
        parent->_computeDerivedTransform(p, q, s);
        // Scale, then rotation, then translation: with an unrotated parent at (10, 0, 0) scaled by
        // 2, a camera at (1, 0, 0) ends up at (12, 0, 0).
        return q * (s * mPosition) + p;
    }
    return mPosition;
}

Quaternion Camera::getDerivedOrientation() const
{
    if (SceneNode* parent = getParentSceneNode()) {
        Vector3 p, s;
        Quaternion q;
        parent->_computeDerivedTransform(p, q, s);
        return q * mOrientation;
    }
    return mOrientation;
}

void Camera::setOrthoWindow(Real width, Real height)
{
    mOrthoHeight = height;
    mAspect = width / height;
}

Matrix4 Camera::getProjectionMatrix() const
{
    Matrix4 m = Matrix4::ZERO;
    if (mProjectionType == PT_PERSPECTIVE) {
        const Real f = Real(1) / std::tan(mFOVy.valueRadians() * Real(0.5));
        m[0][0] = f / mAspect;
        m[1][1] = f;
        // The limit of the formulas below as the far distance grows without bound. With near 100,
        // z = -100 gives (100 - 200) / 100 = -1, and distant points approach 1.
        if (mFar == 0) {
            m[2][2] = -1;
            m[2][3] = -2 * mNear;
        } else {
            m[2][2] = -(mFar + mNear) / (mFar - mNear);
            m[2][3] = -2 * mFar * mNear / (mFar - mNear);
        }
        m[3][2] = -1;
    } else {
        // The orthographic depth scale would shrink to 0 over an unbounded range, so a finite one
        // is used.
        const Real far = mFar == 0 ? mNear + kNoFarDepth : mFar;
        m[0][0] = 2 / getOrthoWindowWidth();
        m[1][1] = 2 / mOrthoHeight;
        m[2][2] = -2 / (far - mNear);
        m[2][3] = -(far + mNear) / (far - mNear);
        m[3][3] = 1;
    }
    return m;
}

Matrix4 Camera::getProjectionMatrixWithRSDepth() const
{
    Matrix4 m = getProjectionMatrix();
    if (SceneManager* manager = getSceneManager()) {
        if (RenderSystem* rs = manager->getDestinationRenderSystem()) {
            Matrix4 converted;
            rs->_convertProjectionMatrix(m, converted);
            return converted;
        }
    }
    return m;
}

Matrix4 Camera::getViewMatrix() const
{
    Matrix4 view;
    view.makeInverseTransform(getDerivedPosition(), Vector3::UNIT_SCALE, getDerivedOrientation());
    return view;
}

// The returned array is the member mPlanes, which the next call overwrites. Although const, this
// writes to the camera, so threads sharing one must not call it at the same time.
const Plane* Camera::getFrustumPlanes() const
{
    const Vector3 p = getDerivedPosition();
    const Quaternion q = getDerivedOrientation();
    const Vector3 dir = q * Vector3::NEGATIVE_UNIT_Z;

    mPlanes[FRUSTUM_PLANE_NEAR] = Plane(dir, p + dir * mNear);
    if (mFar == 0)
        mPlanes[FRUSTUM_PLANE_FAR] = Plane(-dir, std::numeric_limits<Real>::max());
    else
        mPlanes[FRUSTUM_PLANE_FAR] = Plane(-dir, p + dir * mFar);

    // Side planes in camera space (looking down -Z), then turned into the world.
    Vector3 normals[4];
    Real offsets[4];
    if (mProjectionType == PT_PERSPECTIVE) {
        const Real tanY = std::tan(mFOVy.valueRadians() * Real(0.5));
        const Real tanX = tanY * mAspect;
        // A point on the left edge has x = tanX * z, so its dot product with this normal is 0, and
        // points inside give a positive value. All four planes pass through the camera, hence the
        // zero offsets.
        normals[0] = Vector3(1, 0, -tanX);   // left
        normals[1] = Vector3(-1, 0, -tanX);  // right
        normals[2] = Vector3(0, -1, -tanY);  // top
        normals[3] = Vector3(0, 1, -tanY);   // bottom
        for (int i = 0; i < 4; ++i) {
            normals[i].normalise();
            offsets[i] = 0;
        }
    } else {
        const Real hw = getOrthoWindowWidth() * Real(0.5);
        const Real hh = mOrthoHeight * Real(0.5);
        normals[0] = Vector3::UNIT_X;
        normals[1] = Vector3::NEGATIVE_UNIT_X;
        normals[2] = Vector3::NEGATIVE_UNIT_Y;
        normals[3] = Vector3::UNIT_Y;
        offsets[0] = offsets[1] = hw;
        offsets[2] = offsets[3] = hh;
    }
    for (int i = 0; i < 4; ++i) {
        const Vector3 n = q * normals[i];
        // Needs left, right, top and bottom to be consecutive in FrustumPlane. For an unrotated
        // orthographic camera at x = 10 with half width 5, the left plane gets d = 5 - 10 = -5 and
        // so accepts x >= 5.
        mPlanes[FRUSTUM_PLANE_LEFT + i] = Plane(n, offsets[i] - n.dotProduct(p));
    }
    return mPlanes;
}

bool Camera::isVisible(const Aabb& box) const
{
    if (box.isNull())
        return false;
    if (box.isInfinite())
        return true;
    const Plane* planes = getFrustumPlanes();
    for (int i = 0; i < 6; ++i) {
        if (i == FRUSTUM_PLANE_FAR && mFar == 0)
            continue;
        // One plane with the box on its negative side is enough to reject it. A box outside the
        // frustum but not wholly behind any single plane still counts as visible.
        if (planes[i].getSide(box.m_center, box.m_halfSize) == Plane::NEGATIVE_SIDE)
            return false;
    }
    return true;
}

bool Camera::isVisible(const Vector3& point) const
{
    const Plane* planes = getFrustumPlanes();
    for (int i = 0; i < 6; ++i) {
        if (i == FRUSTUM_PLANE_FAR && mFar == 0)
            continue;
        if (planes[i].getDistance(point) < 0)
            return false;
    }
    return true;
}

void Camera::getWorldSpaceCorners(Vector3 corners[8]) const
{
    const Real far = mFar == 0 ? kNoFarDepth : mFar;
    Real nearHalfH, nearHalfW, farHalfH, farHalfW;
    if (mProjectionType == PT_PERSPECTIVE) {
        const Real tanY = std::tan(mFOVy.valueRadians() * Real(0.5));
        nearHalfH = mNear * tanY;
        farHalfH = far * tanY;
    } else {
        nearHalfH = farHalfH = mOrthoHeight * Real(0.5);
    }
    nearHalfW = nearHalfH * mAspect;
    farHalfW = farHalfH * mAspect;

    const Vector3 p = getDerivedPosition();
    const Quaternion q = getDerivedOrientation();
    const Vector3 local[8] = {
        {nearHalfW, nearHalfH, -mNear}, {-nearHalfW, nearHalfH, -mNear},
        {-nearHalfW, -nearHalfH, -mNear}, {nearHalfW, -nearHalfH, -mNear},
        {farHalfW, farHalfH, -far}, {-farHalfW, farHalfH, -far},
        {-farHalfW, -farHalfH, -far}, {farHalfW, -farHalfH, -far},
    };
    for (int i = 0; i < 8; ++i)
        corners[i] = q * local[i] + p;
}

Ray Camera::getCameraToViewportRay(Real screenX, Real screenY) const
{
    // Maps 0..1 to -1..1 and flips y, since viewport y runs downwards: (0, 0) becomes (-1, 1).
    const Real nx = 2 * screenX - 1;
    const Real ny = 1 - 2 * screenY;
    const Vector3 p = getDerivedPosition();
    const Quaternion q = getDerivedOrientation();
    if (mProjectionType == PT_PERSPECTIVE) {
        const Real tanY = std::tan(mFOVy.valueRadians() * Real(0.5));
        Vector3 dir(nx * tanY * mAspect, ny * tanY, -1);
        dir.normalise();
        return Ray(p, q * dir);
    }
    const Vector3 origin(nx * getOrthoWindowWidth() * Real(0.5), ny * mOrthoHeight * Real(0.5), -mNear);
    return Ray(q * origin + p, q * Vector3::NEGATIVE_UNIT_Z);
}

}  // namespace VORN
