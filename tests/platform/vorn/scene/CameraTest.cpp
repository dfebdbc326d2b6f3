#include <cmath>

#include <gtest/gtest.h>

#include "vorn/core/Camera.h"
#include "vorn/core/Exception.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

using namespace VORN;

namespace {

class CameraTest : public ::testing::Test {
protected:
    Root root;
    SceneManager* scene = root.createSceneManager(ST_GENERIC, 1, INSTANCING_CULLING_SINGLETHREAD, "scene");
    Camera* camera = scene->createCamera("cam");
};

// Planes taken from the rows of projection x view (the clip-space inequalities -w <= x,y,z <= w),
// an independent way to the same planes.
void planesFromMatrix(const Matrix4& m, Plane out[6])
{
    auto row = [&](int r) { return Vector4(m[r][0], m[r][1], m[r][2], m[r][3]); };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vector4 rows[6] = {r3 + r2, r3 - r2, r3 + r0, r3 - r0, r3 - r1, r3 + r1};
    for (int i = 0; i < 6; ++i) {
        out[i] = Plane(rows[i].x, rows[i].y, rows[i].z, rows[i].w);
        out[i].normalise();
    }
}

void expectPlanesMatch(const Camera& cam, float tol)
{
    Plane expected[6];
    planesFromMatrix(cam.getProjectionMatrix() * cam.getViewMatrix(), expected);
    const Plane* actual = cam.getFrustumPlanes();
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(actual[i].normal.x, expected[i].normal.x, tol) << "plane " << i;
        EXPECT_NEAR(actual[i].normal.y, expected[i].normal.y, tol) << "plane " << i;
        EXPECT_NEAR(actual[i].normal.z, expected[i].normal.z, tol) << "plane " << i;
        EXPECT_NEAR(actual[i].d, expected[i].d, tol * std::max(1.0f, std::abs(expected[i].d))) << "plane " << i;
    }
}

struct Pose {
    Vector3 position;
    Quaternion orientation;
};

const Pose kPoses[] = {
    {Vector3(0, 0, 0), Quaternion::IDENTITY},
    {Vector3(3, -2, 10), Quaternion(Radian(0.7f), Vector3::UNIT_Y)},
    {Vector3(-5, 8, 1), Quaternion(Radian(-1.1f), Vector3(1, 2, 0.5f).normalisedCopy())},
};

TEST_F(CameraTest, PerspectivePlanesAgreeWithTheProjectionViewMatrix)
{
    camera->setProjectionType(PT_PERSPECTIVE);
    camera->setFOVy(Degree(60));
    camera->setAspectRatio(1.5f);
    camera->setNearClipDistance(0.5f);
    camera->setFarClipDistance(200);
    for (const Pose& pose : kPoses) {
        camera->setPosition(pose.position);
        camera->setOrientation(pose.orientation);
        expectPlanesMatch(*camera, 2e-4f);
    }
}

TEST_F(CameraTest, OrthographicPlanesAgreeWithTheProjectionViewMatrix)
{
    camera->setProjectionType(PT_ORTHOGRAPHIC);
    camera->setOrthoWindow(40, 20);
    camera->setNearClipDistance(0.1f);
    camera->setFarClipDistance(1000);
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 2.0f);
    for (const Pose& pose : kPoses) {
        camera->setPosition(pose.position);
        camera->setOrientation(pose.orientation);
        expectPlanesMatch(*camera, 2e-4f);
    }
}

TEST_F(CameraTest, PlanesAreOrderedAndPointInside)
{
    // Looking down -Z from the origin with a 20 x 10 window, near 1, far 100.
    camera->setProjectionType(PT_ORTHOGRAPHIC);
    camera->setOrthoWindow(20, 10);
    camera->setNearClipDistance(1);
    camera->setFarClipDistance(100);
    const Plane* p = camera->getFrustumPlanes();
    struct Expect {
        int plane;
        Vector3 normal;
        float d;
    };
    const Expect expects[] = {
        {FRUSTUM_PLANE_NEAR, Vector3(0, 0, -1), -1},  {FRUSTUM_PLANE_FAR, Vector3(0, 0, 1), 100},
        {FRUSTUM_PLANE_LEFT, Vector3(1, 0, 0), 10},   {FRUSTUM_PLANE_RIGHT, Vector3(-1, 0, 0), 10},
        {FRUSTUM_PLANE_TOP, Vector3(0, -1, 0), 5},    {FRUSTUM_PLANE_BOTTOM, Vector3(0, 1, 0), 5},
    };
    for (const Expect& e : expects) {
        EXPECT_TRUE(p[e.plane].normal.positionEquals(e.normal, 1e-6f)) << "plane " << e.plane;
        EXPECT_NEAR(p[e.plane].d, e.d, 1e-5f) << "plane " << e.plane;
        EXPECT_GT(p[e.plane].getDistance(Vector3(0, 0, -50)), 0) << "plane " << e.plane;
    }
}

TEST_F(CameraTest, ParentNodeMovesTheCamera)
{
    camera->detachFromParent();
    SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(SCENE_DYNAMIC, Vector3(0, 500, 0));
    node->attachObject(camera);
    camera->setOrientation(Vector3::NEGATIVE_UNIT_Z.getRotationTo(Vector3::NEGATIVE_UNIT_Y));
    EXPECT_TRUE(camera->getDerivedPosition().positionEquals(Vector3(0, 500, 0)));
    EXPECT_TRUE(camera->getDerivedDirection().positionEquals(Vector3(0, -1, 0), 1e-6f));
    EXPECT_TRUE(camera->isVisible(Vector3(0, 0, 0)));
    EXPECT_FALSE(camera->isVisible(Vector3(0, 600, 0)));
}

TEST_F(CameraTest, ViewportRays)
{
    camera->setPosition(1, 2, 3);
    camera->setOrientation(Quaternion(Degree(90), Vector3::UNIT_Y));  // looks down -X
    camera->setNearClipDistance(1);

    camera->setProjectionType(PT_PERSPECTIVE);
    camera->setFOVy(Degree(90));
    camera->setAspectRatio(2);
    Ray centre = camera->getCameraToViewportRay(0.5f, 0.5f);
    EXPECT_TRUE(centre.getOrigin().positionEquals(Vector3(1, 2, 3)));
    EXPECT_TRUE(centre.getDirection().positionEquals(Vector3(-1, 0, 0), 1e-6f));
    // Top-left corner: camera space (-2, 1, -1) for tan(45) = 1 and aspect 2.
    Ray corner = camera->getCameraToViewportRay(0, 0);
    const Vector3 expected = (camera->getOrientation() * Vector3(-2, 1, -1)).normalisedCopy();
    EXPECT_TRUE(corner.getDirection().positionEquals(expected, 1e-5f));

    camera->setProjectionType(PT_ORTHOGRAPHIC);
    camera->setOrthoWindow(8, 4);
    Ray ortho = camera->getCameraToViewportRay(1, 1);  // bottom right
    EXPECT_TRUE(ortho.getDirection().positionEquals(Vector3(-1, 0, 0), 1e-6f));
    // Camera space (4, -2, -1) turned by 90 degrees about Y.
    EXPECT_TRUE(ortho.getOrigin().positionEquals(Vector3(1 - 1, 2 - 2, 3 - 4), 1e-5f));
}

TEST_F(CameraTest, ProjectionMapsNearAndFarToTheDepthRange)
{
    camera->setNearClipDistance(2);
    camera->setFarClipDistance(50);
    for (ProjectionType type : {PT_PERSPECTIVE, PT_ORTHOGRAPHIC}) {
        camera->setProjectionType(type);
        const Matrix4 p = camera->getProjectionMatrix();
        const Vector4 nearPoint = p * Vector4(0, 0, -2, 1);
        const Vector4 farPoint = p * Vector4(0, 0, -50, 1);
        EXPECT_NEAR(nearPoint.z / nearPoint.w, -1, 1e-5f);
        EXPECT_NEAR(farPoint.z / farPoint.w, 1, 1e-5f);
    }
}

TEST_F(CameraTest, WithoutFarDistanceTheFarPlaneAcceptsEverything)
{
    camera->setProjectionType(PT_PERSPECTIVE);
    camera->setFarClipDistance(0);
    EXPECT_TRUE(camera->isVisible(Vector3(0, 0, -1e7f)));
    EXPECT_TRUE(camera->isVisible(Aabb(Vector3(0, 0, -1e7f), Vector3(1, 1, 1))));
    EXPECT_FALSE(camera->isVisible(Aabb::BOX_NULL));
    EXPECT_TRUE(camera->isVisible(Aabb::BOX_INFINITE));
}

TEST_F(CameraTest, OrthoWindowWidthFollowsAspect)
{
    camera->setOrthoWindow(10, 10);
    camera->setOrthoWindowWidth(30);
    EXPECT_FLOAT_EQ(camera->getOrthoWindowHeight(), 30);
    camera->setOrthoWindow(10, 20);
    EXPECT_FLOAT_EQ(camera->getOrthoWindowWidth(), 10);
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), 0.5f);
}

TEST_F(CameraTest, NamesAreUnique)
{
    EXPECT_THROW(scene->createCamera("cam"), Exception);
    EXPECT_EQ(scene->findCamera("cam"), camera);
    scene->destroyCamera(camera);
    EXPECT_EQ(scene->findCamera("cam"), nullptr);
}

}  // namespace
