// A view into the scene: position and orientation (looking down its local -Z, up +Y), an
// orthographic or perspective projection, the six frustum planes and rays through the viewport.
#pragma once

#include <string>

#include "vorn/core/Matrix4.h"
#include "vorn/core/MovableObject.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Ray.h"
#include "vorn/core/Vector3.h"

namespace VORN {

class Viewport;

enum ProjectionType {
    PT_ORTHOGRAPHIC = 0,
    PT_PERSPECTIVE = 1
};

// Frustum planes come in the order of FrustumPlane (Math.h).
class Camera : public MovableObject {
public:
    Camera(IdType id, ObjectMemoryManager* objectMemoryManager, SceneManager* manager, const std::string& name);

    const std::string& getMovableType() const override;
    SceneManager* getSceneManager() const { return _getManager(); }

    // ---- Pose, relative to the parent node ---------------------------------------------------
    void setPosition(const Vector3& pos) { mPosition = pos; }
    void setPosition(Real x, Real y, Real z) { mPosition = Vector3(x, y, z); }
    const Vector3& getPosition() const { return mPosition; }
    void move(const Vector3& d) { mPosition = mPosition + d; }
    // Moves along the camera's own axes.
    void moveRelative(const Vector3& d) { mPosition = mPosition + mOrientation * d; }
    void setOrientation(const Quaternion& q);
    const Quaternion& getOrientation() const { return mOrientation; }
    // Turns the camera so that it looks along dir by the shortest arc; a zero vector is ignored.
    void setDirection(const Vector3& dir);
    void lookAt(const Vector3& target) { setDirection(target - getDerivedPosition()); }
    Vector3 getDirection() const { return mOrientation * Vector3::NEGATIVE_UNIT_Z; }
    Vector3 getUp() const { return mOrientation * Vector3::UNIT_Y; }
    Vector3 getRight() const { return mOrientation * Vector3::UNIT_X; }

    // In world space, through the parent node.
    Vector3 getDerivedPosition() const;
    Quaternion getDerivedOrientation() const;
    Vector3 getDerivedDirection() const { return getDerivedOrientation() * Vector3::NEGATIVE_UNIT_Z; }
    Vector3 getDerivedUp() const { return getDerivedOrientation() * Vector3::UNIT_Y; }
    Vector3 getDerivedRight() const { return getDerivedOrientation() * Vector3::UNIT_X; }

    // ---- Projection ---------------------------------------------------------------------------
    void setProjectionType(ProjectionType type) { mProjectionType = type; }
    ProjectionType getProjectionType() const { return mProjectionType; }
    void setFOVy(const Radian& fovy) { mFOVy = fovy; }
    const Radian& getFOVy() const { return mFOVy; }
    void setAspectRatio(Real ratio) { mAspect = ratio; }
    Real getAspectRatio() const { return mAspect; }
    void setAutoAspectRatio(bool autoRatio) { mAutoAspect = autoRatio; }
    bool getAutoAspectRatio() const { return mAutoAspect; }
    void setNearClipDistance(Real distance) { mNear = distance; }
    Real getNearClipDistance() const { return mNear; }
    // 0 means no far plane.
    void setFarClipDistance(Real distance) { mFar = distance; }
    Real getFarClipDistance() const { return mFar; }
    // The orthographic window; its width is its height times the aspect ratio, so setting both
    // sets the aspect ratio too.
    void setOrthoWindow(Real width, Real height);
    void setOrthoWindowHeight(Real height) { mOrthoHeight = height; }
    void setOrthoWindowWidth(Real width) { mOrthoHeight = width / mAspect; }
    Real getOrthoWindowHeight() const { return mOrthoHeight; }
    Real getOrthoWindowWidth() const { return mOrthoHeight * mAspect; }

    // Projection with depth from -1 (near) to 1 (far).
    Matrix4 getProjectionMatrix() const;
    // Projection in the depth range of the render system that draws the scene.
    Matrix4 getProjectionMatrixWithRSDepth() const;
    // World to camera space.
    Matrix4 getViewMatrix() const;
    // This program never draws reflections; the camera is never reflected.
    bool isReflected() const { return false; }
    const Matrix4& getReflectionMatrix() const { return Matrix4::IDENTITY; }

    // ---- Frustum ------------------------------------------------------------------------------
    // World-space planes in the order near, far, left, right, top, bottom, normals pointing
    // inside, a point p inside when n.p + d >= 0. Without a far distance the far plane accepts
    // everything.
    const Plane* getFrustumPlanes() const;
    const Plane& getFrustumPlane(unsigned short plane) const { return getFrustumPlanes()[plane]; }
    // A null box is never visible, an infinite one always.
    bool isVisible(const Aabb& box) const;
    bool isVisible(const Vector3& point) const;
    // Near corners (top right, top left, bottom left, bottom right), then the far ones.
    void getWorldSpaceCorners(Vector3 corners[8]) const;

    // The ray through the viewport point (0,0 top left; 1,1 bottom right). A perspective ray
    // starts at the camera, an orthographic one on the near plane, along the view direction.
    Ray getCameraToViewportRay(Real screenX, Real screenY) const;

    void _notifyViewport(Viewport* viewport) { mLastViewport = viewport; }
    Viewport* getLastViewport() const { return mLastViewport; }

private:
    Vector3 mPosition;
    Quaternion mOrientation;
    ProjectionType mProjectionType = PT_PERSPECTIVE;
    Radian mFOVy;
    Real mAspect = Real(4) / Real(3);
    bool mAutoAspect = false;
    Real mNear = 100;
    Real mFar = 100000;
    Real mOrthoHeight;
    Viewport* mLastViewport = nullptr;
    mutable Plane mPlanes[6];
};

}  // namespace VORN
