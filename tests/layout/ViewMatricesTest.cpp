// View matrices of the ten view kinds, checked against Eigen built from the kinds' viewing
// directions, and the worked points of the drawing views.
#include <eigen3/Eigen/Dense>
#include <eigen3/Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "layout/ViewMatrices.h"

namespace {

using namespace zel;
using VORN::Matrix4;
using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

// Copies the components in their order, with no axis swap or sign change, so both libraries work
// in the same right-handed frame.
Eigen::Vector3f e(const Vector3& v) { return {v.x, v.y, v.z}; }

// The orientation that turns -Z onto the kind's viewing direction, made by Eigen. Kind 9 is the
// literal half turn about +Y (Eigen picks another axis for opposite vectors); the oblique views
// are yaw after pitch.
Eigen::Quaternionf eigenOrientation(int kind)
{
    const float pi = float(M_PI);
    const Eigen::Vector3f back(0, 0, -1);
    auto arc = [&](Eigen::Vector3f to) { return Eigen::Quaternionf::FromTwoVectors(back, to); };
    // The right-hand factor acts first: the pitch tips -Z down to (0, -h, -h) with h = sqrt(1/2),
    // then the yaw swings it about Y. For kind 5, a yaw of -45 degrees gives (0.5, -h, -0.5).
    // Swapped factors would roll the view, and its right axis would no longer be level.
    auto iso = [&](float yaw) {
        return Eigen::Quaternionf(Eigen::AngleAxisf(yaw, Eigen::Vector3f::UnitY())) *
               Eigen::Quaternionf(Eigen::AngleAxisf(-pi / 4, Eigen::Vector3f::UnitX()));
    };
    switch (kind) {
    case 1: return arc({0, -1, 0});
    case 3: return arc({1, 0, 0});
    case 4: return arc({-1, 0, 0});
    case 5: return iso(-pi / 4);
    case 6: return iso(pi / 4);
    case 7: return iso(-3 * pi / 4);
    case 8: return iso(3 * pi / 4);
    case 9: return Eigen::Quaternionf(Eigen::AngleAxisf(pi, Eigen::Vector3f::UnitY()));
    case 10: return arc({0, 1, 0});
    // Kind 2 already looks along -Z, and the numbers outside 1..10 get the same front view.
    default: return Eigen::Quaternionf::Identity();
    }
}

Eigen::Matrix4f eigenView(int kind, const Eigen::Matrix4f& model, const Eigen::Vector3f& position,
                          const Eigen::Vector2f& offset, float angle)
{
    // Places the camera in the world; its inverse below takes world points into camera axes.
    Eigen::Affine3f camera = Eigen::Translation3f(position) * eigenOrientation(kind);
    Eigen::Affine3f sheet = Eigen::Translation3f(offset.x(), offset.y(), 0) *
                            Eigen::AngleAxisf(angle, Eigen::Vector3f::UnitZ());
    // Read from the right: model to world, world to camera, then the turn and shift on the sheet.
    // The offset is applied last, so the angle does not turn it.
    return sheet.matrix() * camera.inverse().matrix() * model;
}

TEST(ViewMatricesTest, EveryKindMatchesEigenForRandomPlacements)
{
    std::mt19937 rng(44);
    std::uniform_real_distribution<float> coord(-20.0f, 20.0f), ang(-3.1f, 3.1f);
    // 0, 11 and 12 lie outside the kinds on purpose and must give the identity orientation.
    for (int kind = 0; kind <= 12; ++kind) {
        for (int round = 0; round < 20; ++round) {
            const Vector3 position(coord(rng), coord(rng), coord(rng));
            const Vector2 offset(coord(rng), coord(rng));
            const float angle = ang(rng);
            Matrix4 model;
            // The axis has unit length (0.36 + 0.64 = 1), as a rotation from angle and axis needs.
            const Quaternion modelTurn(VORN::Radian(ang(rng)), Vector3(0.6f, 0.0f, 0.8f));
            model.makeTransform(Vector3(coord(rng), coord(rng), coord(rng)), Vector3::UNIT_SCALE, modelTurn);
            Eigen::Matrix4f eModel;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) eModel(r, c) = model[r][c];

            const Matrix4 ours = makeViewMatrixForKind(kind, model, position, offset, angle);
            const Eigen::Matrix4f theirs = eigenView(kind, eModel, e(position), {offset.x, offset.y}, angle);
            // The second route, from the kind's quaternion, has to meet the same reference as the
            // direct one.
            const Matrix4 viaRotation = makeViewMatrixWithRotation(viewRotationForKind(kind), model, position, offset, angle);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    // The tolerance grows with the entry, since translations add up several
                    // coordinates of up to 20 in float: an entry of 40 may differ by about 0.008,
                    // a rotation entry by at most about 0.0004.
                    const float tol = 2e-4f * (1.0f + std::fabs(theirs(r, c)));
                    EXPECT_NEAR(ours[r][c], theirs(r, c), tol) << "kind " << kind << " at " << r << "," << c;
                    EXPECT_NEAR(viaRotation[r][c], theirs(r, c), tol) << "kind " << kind;
                }
        }
    }
}

TEST(ViewMatricesTest, KindsMapViewingDirectionAndDrawingAxes)
{
    // World directions of unit length, with right = looks x up. Checking all three also catches a
    // roll about the viewing direction or a mirrored axis, which looks alone would miss.
    struct Case {
        int kind;
        Vector3 looks, right, up;
    };
    const float h = 0.70710678f;
    const Case cases[] = {
        {1, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {2, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
        {3, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {4, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {5, {0.5f, -h, -0.5f}, {h, 0, h}, {0.5f, h, -0.5f}},
        {6, {-0.5f, -h, -0.5f}, {h, 0, -h}, {-0.5f, h, -0.5f}},
        {7, {0.5f, -h, 0.5f}, {-h, 0, h}, {0.5f, h, 0.5f}},
        {8, {-0.5f, -h, 0.5f}, {-h, 0, -h}, {-0.5f, h, 0.5f}},
        {9, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {10, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {77, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        // With position, offset and angle at zero the matrix is a pure rotation, so directions can
        // be multiplied like points.
        const Matrix4 m = makeViewMatrixForKind(c.kind, Matrix4::IDENTITY, Vector3::ZERO, Vector2::ZERO, 0);
        auto expectNear = [&](const Vector3& got, const Vector3& want, const char* what) {
            EXPECT_NEAR(got.x, want.x, 1e-5f) << what << " kind " << c.kind;
            EXPECT_NEAR(got.y, want.y, 1e-5f) << what << " kind " << c.kind;
            EXPECT_NEAR(got.z, want.z, 1e-5f) << what << " kind " << c.kind;
        };
        // A point 1 m along the viewing direction lies 1 m in front of the viewer.
        expectNear(m * c.looks, {0, 0, -1}, "looks");
        expectNear(m * c.right, {1, 0, 0}, "right");
        expectNear(m * c.up, {0, 1, 0}, "up");
    }
}

TEST(ViewMatricesTest, WorkedPoints)
{
    const Matrix4 front = makeViewMatrixForKind(2, Matrix4::IDENTITY, Vector3::ZERO, Vector2::ZERO, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(front[r][c], r == c ? 1.0f : 0.0f);

    struct Case {
        int kind;
        Vector3 model, view;
    };
    // Kind 1 looks down with -Z as its up, so z = 2 lands at y = -2; kind 10 looks up with +Z as
    // its up and gives +2.
    const Case cases[] = {
        {1, {1, 0, 2}, {1, -2, 0}},
        {10, {1, 0, 2}, {1, 2, 0}},
        {9, {1, 0, 0}, {-1, 0, 0}},
        {9, {0, 1, 0}, {0, 1, 0}},
        {0, {1, 2, 3}, {1, 2, 0}},
        {11, {1, 2, 3}, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        const Matrix4 m = makeViewMatrixForKind(c.kind, Matrix4::IDENTITY, Vector3::ZERO, Vector2::ZERO, 0);
        const Vector3 p = projectPointToView(c.model, m);
        EXPECT_NEAR(p.x, c.view.x, 1e-5f) << c.kind;
        EXPECT_NEAR(p.y, c.view.y, 1e-5f) << c.kind;
        // Exact, because the projection drops the depth: kinds 0 and 11 start from z = 3 and still
        // give 0.
        EXPECT_EQ(p.z, 0.0f);
    }

    // The sheet angle turns about view Z, then the offset moves in the drawing plane.
    const Matrix4 turned = makeViewMatrixForKind(2, Matrix4::IDENTITY, Vector3::ZERO, Vector2(5, 0), float(M_PI / 2));
    // (1, 0) turns to (0, 1) and then moves to (5, 1); shifting first would give (0, 6).
    const Vector3 p = projectPointToView({1, 0, 0}, turned);
    EXPECT_NEAR(p.x, 5.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);

    // A camera view of a kind from makeViewMatrix with the inverted kind rotation.
    const Matrix4 plan = makeViewMatrix(viewRotationForKind(1), Vector3(1, 1, 1), Vector2::ZERO, 0, true);
    // Relative to the camera the point is (1, -1, 2). Right keeps x = 1, up = -Z gives -2, and
    // lying 1 below the camera gives z = -1, in front of the viewer. The plain matrix product
    // keeps this depth.
    const Vector3 q = plan * Vector3(2, 0, 3);
    EXPECT_NEAR(q.x, 1.0f, 1e-5f);
    EXPECT_NEAR(q.y, -2.0f, 1e-5f);
    EXPECT_NEAR(q.z, -1.0f, 1e-5f);
    // Outside 1..10 the rotation is the identity.
    EXPECT_EQ(viewRotationForKind(0), Quaternion::IDENTITY);
    EXPECT_EQ(viewRotationForKind(11), Quaternion::IDENTITY);
}

}  // namespace
