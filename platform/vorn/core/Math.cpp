// Clamped inverse trigonometry, intersection tests and the matrix builders of Math.
#include "vorn/core/Math.h"

#include "vorn/core/Aabb.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Ray.h"
#include "vorn/core/Sphere.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector4.h"

namespace VORN {

// The comparisons are written so that NaN fails the first one and returns PI rather than passing
// through.
Radian Math::ACos(Real v)
{
    if (v > Real(-1)) {
        if (v < Real(1)) return Radian(std::acos(v));
        return Radian(0);
    }
    return Radian(PI);
}

Radian Math::ASin(Real v)
{
    if (v > Real(-1)) {
        if (v < Real(1)) return Radian(std::asin(v));
        return Radian(HALF_PI);
    }
    return Radian(-HALF_PI);
}

bool Math::pointInTri2D(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c)
{
    // The point is inside when it lies on the same side of all three edges (or on one).
    Real d0 = (b - a).crossProduct(p - a);
    Real d1 = (c - b).crossProduct(p - b);
    Real d2 = (a - c).crossProduct(p - c);
    bool hasNeg = d0 < 0 || d1 < 0 || d2 < 0;
    bool hasPos = d0 > 0 || d1 > 0 || d2 > 0;
    // Mixed signs mean the point is left of one edge and right of another, hence outside. Zeros
    // count for neither side, which makes the boundary inclusive and lets either winding pass.
    return !(hasNeg && hasPos);
}

bool Math::pointInTri3D(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c,
                        const Vector3& normal)
{
    // In 3D each cross product is a vector, so its dot product with the normal supplies the sign.
    // The point is taken to lie in the triangle's plane; its distance from that plane is not
    // tested.
    Real d0 = (b - a).crossProduct(p - a).dotProduct(normal);
    Real d1 = (c - b).crossProduct(p - b).dotProduct(normal);
    Real d2 = (a - c).crossProduct(p - c).dotProduct(normal);
    bool hasNeg = d0 < 0 || d1 < 0 || d2 < 0;
    bool hasPos = d0 > 0 || d1 > 0 || d2 > 0;
    return !(hasNeg && hasPos);
}

std::pair<bool, Real> Math::intersects(const Ray& ray, const Plane& plane)
{
    Real denom = plane.normal.dotProduct(ray.getDirection());
    if (std::fabs(denom) < std::numeric_limits<Real>::epsilon()) return {false, Real(0)};
    Real nom = plane.normal.dotProduct(ray.getOrigin()) + plane.d;
    // Solves n.(o + t d) + plane.d = 0 for t. For the plane y = 5 (normal (0, 1, 0), d = -5),
    // origin zero and direction (0, 2, 0), denom is 2 and nom is -5, so t = 2.5.
    Real t = -(nom / denom);
    return {t >= 0, t};
}

std::pair<bool, Real> Math::intersects(const Ray& ray, const Sphere& sphere, bool discardInside)
{
    const Vector3& dir = ray.getDirection();
    // Working relative to the centre reduces the test to a sphere at the origin.
    Vector3 rayOrig = ray.getOrigin() - sphere.getCenter();
    Real radius = sphere.getRadius();
    if (rayOrig.squaredLength() <= radius * radius && discardInside) return {true, Real(0)};

    // |o + t d|^2 = r^2.
    Real a = dir.dotProduct(dir);
    Real b = 2 * rayOrig.dotProduct(dir);
    Real c = rayOrig.dotProduct(rayOrig) - radius * radius;
    Real disc = b * b - 4 * a * c;
    // A negative discriminant means the line misses. A zero direction gives a == 0, which must
    // stop here before the divisions by 2 * a.
    if (disc < 0 || a == 0) return {false, Real(0)};
    Real root = std::sqrt(disc);
    // The nearer crossing is tried first, and the farther one only when that lies behind the
    // origin, as for a ray starting inside. From (0, 0, 5) along -Z at a unit sphere: a = 1, b =
    // -10, c = 24, root = 2, so t = 4.
    Real t = (-b - root) / (2 * a);
    if (t < 0) t = (-b + root) / (2 * a);
    // Both crossings behind the origin: the sphere lies behind the ray.
    if (t < 0) return {false, Real(0)};
    return {true, t};
}

namespace {
// Slab test; entry and exit parameters of the ray's line in the box, or false.
bool raySlabs(const Ray& ray, const Aabb& box, Real& tNear, Real& tFar)
{
    Vector3 min = box.getMinimum();
    Vector3 max = box.getMaximum();
    const Vector3& o = ray.getOrigin();
    const Vector3& d = ray.getDirection();
    tNear = Math::NEG_INFINITY;
    tFar = Math::POS_INFINITY;
    for (size_t i = 0; i < 3; ++i) {
        // Handled apart because the division would give infinity, and infinity times a zero offset
        // is NaN.
        if (d[i] == 0) {
            // Parallel to this slab: inside it or never.
            if (o[i] < min[i] || o[i] > max[i]) return false;
            continue;
        }
        Real inv = Real(1) / d[i];
        Real t1 = (min[i] - o[i]) * inv;
        Real t2 = (max[i] - o[i]) * inv;
        // A negative direction component meets the maximum face first; the swap keeps t1 as the
        // entry.
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tNear) tNear = t1;
        if (t2 < tFar) tFar = t2;
        // The ray is in the box only while it is in all three slabs, so the latest entry must not
        // pass the earliest exit.
        if (tNear > tFar) return false;
    }
    // A negative exit means the whole box lies behind the origin. A negative entry alone is
    // accepted: the origin is then inside.
    return tFar >= 0;
}
}  // namespace

std::pair<bool, Real> Math::intersects(const Ray& ray, const Aabb& box)
{
    Real d1, d2;
    if (!intersects(ray, box, &d1, &d2)) return {false, Real(0)};
    return {true, d1};
}

// Either output pointer may be null when the caller does not need it. On a miss neither output is
// written.
bool Math::intersects(const Ray& ray, const Aabb& box, Real* d1, Real* d2)
{
    if (box.isNull()) return false;
    if (box.isInfinite()) {
        if (d1) *d1 = 0;
        if (d2) *d2 = POS_INFINITY;
        return true;
    }
    Real tNear, tFar;
    if (!raySlabs(ray, box, tNear, tFar)) return false;
    // An origin inside the box has its entry behind it, so the entry is raised to 0.
    if (d1) *d1 = tNear > 0 ? tNear : Real(0);
    if (d2) *d2 = tFar;
    return true;
}

std::pair<bool, Real> Math::intersects(const Ray& ray, const Vector3& a, const Vector3& b, const Vector3& c,
                                       const Vector3& normal, bool positiveSide, bool negativeSide)
{
    // Distance to the triangle's plane first, then an inside test in the coordinate plane
    // where the triangle's projection is largest.
    Real t;
    {
        Real denom = normal.dotProduct(ray.getDirection());
        if (denom > std::numeric_limits<Real>::epsilon()) {
            // Travelling with the normal: meets the back.
            if (!negativeSide) return {false, Real(0)};
        } else if (denom < -std::numeric_limits<Real>::epsilon()) {
            if (!positiveSide) return {false, Real(0)};
        } else {
            return {false, Real(0)};
        }
        // The normal's length appears above and below the division and cancels, which is why t
        // needs no unit normal.
        t = normal.dotProduct(a - ray.getOrigin()) / denom;
        if (t < 0) return {false, Real(0)};
    }

    // Starts with the y and z axes, that is, with x dropped. The tests below drop the axis where
    // the normal is largest instead, so a triangle seen edge-on in one projection never collapses
    // to a line.
    size_t i0 = 1, i1 = 2;
    {
        Real n0 = std::fabs(normal[0]), n1 = std::fabs(normal[1]), n2 = std::fabs(normal[2]);
        if (n1 > n2) {
            if (n1 > n0) i0 = 0;
        } else {
            if (n2 > n0) i1 = 0;
        }
    }

    {
        Real u1 = b[i0] - a[i0], v1 = b[i1] - a[i1];
        Real u2 = c[i0] - a[i0], v2 = c[i1] - a[i1];
        Real u0 = t * ray.getDirection()[i0] + ray.getOrigin()[i0] - a[i0];
        Real v0 = t * ray.getDirection()[i1] + ray.getOrigin()[i1] - a[i1];
        // alpha and beta are the weights of edges ab and ac at the hit point, each multiplied by
        // area, which avoids a division. With a = (0, 0), b = (4, 0), c = (0, 4) and the hit at
        // (1, 1), alpha = 4, beta = 4 and area = 16; the sum 8 is below 16, so it is a hit.
        Real alpha = u0 * v2 - u2 * v0;
        Real beta = u1 * v0 - u0 * v1;
        Real area = u1 * v2 - u2 * v1;
        // A little slack so that rays through a shared edge hit one of the two triangles.
        constexpr Real epsilon = Real(1e-6);
        // area is signed by the projected winding and tolerance takes the opposite sign, so each
        // comparison below is loosened for both windings. The slack scales with the triangle's
        // size.
        Real tolerance = -epsilon * area;
        if (area > 0) {
            if (alpha < tolerance || beta < tolerance || alpha + beta > area - tolerance) return {false, Real(0)};
        } else {
            if (alpha > tolerance || beta > tolerance || alpha + beta < area - tolerance) return {false, Real(0)};
        }
    }
    return {true, t};
}

std::pair<bool, Real> Math::intersects(const Ray& ray, const Vector3& a, const Vector3& b, const Vector3& c,
                                       bool positiveSide, bool negativeSide)
{
    Vector3 normal = calculateBasicFaceNormalWithoutNormalize(a, b, c);
    return intersects(ray, a, b, c, normal, positiveSide, negativeSide);
}

bool Math::intersects(const Sphere& sphere, const Aabb& box)
{
    if (box.isNull()) return false;
    if (box.isInfinite()) return true;
    Real r = sphere.getRadius();
    // Comparing squares avoids a square root; a sphere that just touches the box counts as a hit.
    return box.squaredDistance(sphere.getCenter()) <= r * r;
}

bool Math::intersects(const Plane& plane, const Aabb& box)
{
    return plane.getSide(box) == Plane::BOTH_SIDE;
}

bool Math::intersects(const Sphere& sphere, const Plane& plane)
{
    return std::fabs(plane.getDistance(sphere.getCenter())) <= sphere.getRadius();
}

Vector3 Math::calculateBasicFaceNormalWithoutNormalize(const Vector3& v1, const Vector3& v2, const Vector3& v3)
{
    // The length is twice the triangle's area, and swapping two corners flips the direction. (0,
    // 0, 0), (1, 0, 0), (0, 1, 0) gives (0, 0, 1).
    return (v2 - v1).crossProduct(v3 - v1);
}

Vector3 Math::calculateBasicFaceNormal(const Vector3& v1, const Vector3& v2, const Vector3& v3)
{
    Vector3 normal = calculateBasicFaceNormalWithoutNormalize(v1, v2, v3);
    normal.normalise();
    return normal;
}

Vector4 Math::calculateFaceNormal(const Vector3& v1, const Vector3& v2, const Vector3& v3)
{
    Vector3 normal = calculateBasicFaceNormal(v1, v2, v3);
    // w is chosen so that normal.v + w = 0 on the plane: a triangle at z = 5 facing +Z gives (0,
    // 0, 1, -5).
    return Vector4(normal, -normal.dotProduct(v1));
}

Vector4 Math::calculateFaceNormalWithoutNormalize(const Vector3& v1, const Vector3& v2, const Vector3& v3)
{
    Vector3 normal = calculateBasicFaceNormalWithoutNormalize(v1, v2, v3);
    // w is scaled by the same length as the normal, so this describes the same plane, but
    // evaluating it does not give true distances.
    return Vector4(normal, -normal.dotProduct(v1));
}

// Maps x to x - 2 (n.x + d) n, which is a mirror only if the plane's normal has unit length. For y
// = 3 (n = (0, 1, 0), d = -3) the second row gives y' = -y + 6, so 5 goes to 1.
Matrix4 Math::buildReflectionMatrix(const Plane& p)
{
    const Vector3& n = p.normal;
    return Matrix4(-2 * n.x * n.x + 1, -2 * n.x * n.y, -2 * n.x * n.z, -2 * n.x * p.d,
                   -2 * n.y * n.x, -2 * n.y * n.y + 1, -2 * n.y * n.z, -2 * n.y * p.d,
                   -2 * n.z * n.x, -2 * n.z * n.y, -2 * n.z * n.z + 1, -2 * n.z * p.d,
                   0, 0, 0, 1);
}

Matrix4 Math::makeViewMatrix(const Vector3& position, const Quaternion& orientation, const Matrix4* reflectMatrix)
{
    // The inverse of the camera's placement: R^T and -R^T p.
    Matrix3 rot;
    orientation.ToRotationMatrix(rot);
    // The transpose equals the inverse only for a pure rotation, so the orientation must be a unit
    // quaternion.
    Matrix3 rotT = rot.Transpose();
    Vector3 trans = -(rotT * position);
    Matrix4 view;
    view = rotT;
    view.setTrans(trans);
    // Multiplied on the right so that world points are mirrored first and then taken into view
    // space.
    if (reflectMatrix) view = view * (*reflectMatrix);
    return view;
}

Real Math::boundingRadiusFromAABB(const Aabb& aabb)
{
    return aabb.getRadiusOrigin();
}

void Math::extractFrustumPlanes(const Matrix4& projView, Plane planes[6])
{
    // A clip-space point is inside when -w <= x, y, z <= w; each inequality is a plane of the
    // last row plus or minus another row.
    const Matrix4& m = projView;
    // With sign 1 the plane expresses w + x >= 0 (or y, z), with -1 it expresses w - x >= 0. The
    // inside is therefore the positive side, and the normals point inwards.
    auto rowPlane = [&](int row, Real sign) {
        return Plane(m[3][0] + sign * m[row][0], m[3][1] + sign * m[row][1], m[3][2] + sign * m[row][2],
                     m[3][3] + sign * m[row][3]);
    };
    planes[FRUSTUM_PLANE_NEAR] = rowPlane(2, 1);
    planes[FRUSTUM_PLANE_FAR] = rowPlane(2, -1);
    planes[FRUSTUM_PLANE_LEFT] = rowPlane(0, 1);
    planes[FRUSTUM_PLANE_RIGHT] = rowPlane(0, -1);
    planes[FRUSTUM_PLANE_TOP] = rowPlane(1, -1);
    planes[FRUSTUM_PLANE_BOTTOM] = rowPlane(1, 1);
    // The rows carry the projection's scale; normalising makes plane distances true lengths, as
    // tests against a radius need.
    for (int i = 0; i < 6; ++i) planes[i].normalise();
}

}  // namespace VORN
