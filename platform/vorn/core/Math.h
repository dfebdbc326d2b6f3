// Scalar maths of the engine: the Real type, angles in radians and degrees, and the Math
// class of constants, float helpers and the intersection tests shared by the math types.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace VORN {

// The engine works in single precision throughout.
using Real = float;

class Degree;
class Vector2;
class Vector3;
class Vector4;
class Quaternion;
class Matrix3;
class Matrix4;
class Plane;
class Ray;
class Aabb;
class Sphere;

// ---------------------------------------------------------------------------------------------
// Angles

class Radian {
public:
    constexpr explicit Radian(Real r = 0) : mRad(r) {}
    constexpr Radian(const Degree& d);
    constexpr Radian& operator=(Real f) { mRad = f; return *this; }
    constexpr Radian& operator=(const Degree& d);

    constexpr Real valueRadians() const { return mRad; }
    constexpr Real valueDegrees() const;

    constexpr const Radian& operator+() const { return *this; }
    constexpr Radian operator+(const Radian& r) const { return Radian(mRad + r.mRad); }
    constexpr Radian operator+(const Degree& d) const;
    constexpr Radian& operator+=(const Radian& r) { mRad += r.mRad; return *this; }
    constexpr Radian operator-() const { return Radian(-mRad); }
    constexpr Radian operator-(const Radian& r) const { return Radian(mRad - r.mRad); }
    constexpr Radian operator-(const Degree& d) const;
    constexpr Radian& operator-=(const Radian& r) { mRad -= r.mRad; return *this; }
    constexpr Radian operator*(Real f) const { return Radian(mRad * f); }
    constexpr Radian operator*(const Radian& f) const { return Radian(mRad * f.mRad); }
    constexpr Radian& operator*=(Real f) { mRad *= f; return *this; }
    constexpr Radian operator/(Real f) const { return Radian(mRad / f); }
    constexpr Radian& operator/=(Real f) { mRad /= f; return *this; }

    constexpr bool operator<(const Radian& r) const { return mRad < r.mRad; }
    constexpr bool operator<=(const Radian& r) const { return mRad <= r.mRad; }
    constexpr bool operator==(const Radian& r) const { return mRad == r.mRad; }
    constexpr bool operator!=(const Radian& r) const { return mRad != r.mRad; }
    constexpr bool operator>=(const Radian& r) const { return mRad >= r.mRad; }
    constexpr bool operator>(const Radian& r) const { return mRad > r.mRad; }

private:
    Real mRad;
};

class Degree {
public:
    constexpr explicit Degree(Real d = 0) : mDeg(d) {}
    constexpr Degree(const Radian& r);
    constexpr Degree& operator=(Real f) { mDeg = f; return *this; }
    constexpr Degree& operator=(const Radian& r);

    constexpr Real valueDegrees() const { return mDeg; }
    constexpr Real valueRadians() const;

    constexpr const Degree& operator+() const { return *this; }
    constexpr Degree operator+(const Degree& d) const { return Degree(mDeg + d.mDeg); }
    constexpr Degree& operator+=(const Degree& d) { mDeg += d.mDeg; return *this; }
    constexpr Degree operator-() const { return Degree(-mDeg); }
    constexpr Degree operator-(const Degree& d) const { return Degree(mDeg - d.mDeg); }
    constexpr Degree& operator-=(const Degree& d) { mDeg -= d.mDeg; return *this; }
    constexpr Degree operator*(Real f) const { return Degree(mDeg * f); }
    constexpr Degree& operator*=(Real f) { mDeg *= f; return *this; }
    constexpr Degree operator/(Real f) const { return Degree(mDeg / f); }
    constexpr Degree& operator/=(Real f) { mDeg /= f; return *this; }

    constexpr bool operator<(const Degree& d) const { return mDeg < d.mDeg; }
    constexpr bool operator<=(const Degree& d) const { return mDeg <= d.mDeg; }
    constexpr bool operator==(const Degree& d) const { return mDeg == d.mDeg; }
    constexpr bool operator!=(const Degree& d) const { return mDeg != d.mDeg; }
    constexpr bool operator>=(const Degree& d) const { return mDeg >= d.mDeg; }
    constexpr bool operator>(const Degree& d) const { return mDeg > d.mDeg; }

private:
    Real mDeg;
};

constexpr Radian operator*(Real a, const Radian& b) { return Radian(a * b.valueRadians()); }
constexpr Radian operator/(Real a, const Radian& b) { return Radian(a / b.valueRadians()); }
constexpr Degree operator*(Real a, const Degree& b) { return Degree(a * b.valueDegrees()); }
constexpr Degree operator/(Real a, const Degree& b) { return Degree(a / b.valueDegrees()); }

// ---------------------------------------------------------------------------------------------
// Math

class Math {
public:
    static constexpr Real POS_INFINITY = std::numeric_limits<Real>::infinity();
    static constexpr Real NEG_INFINITY = -std::numeric_limits<Real>::infinity();
    static constexpr Real PI = Real(3.14159265358979323846);
    static constexpr Real TWO_PI = Real(2.0 * 3.14159265358979323846);
    static constexpr Real HALF_PI = Real(0.5 * 3.14159265358979323846);
    static constexpr Real fDeg2Rad = Real(3.14159265358979323846 / 180.0);
    static constexpr Real fRad2Deg = Real(180.0 / 3.14159265358979323846);
    static constexpr Real LOG2 = Real(0.69314718055994530942);

    static int IAbs(int v) { return v >= 0 ? v : -v; }
    static int ICeil(float v) { return int(std::ceil(v)); }
    static int IFloor(float v) { return int(std::floor(v)); }
    static int ISign(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

    static Real Abs(Real v) { return std::fabs(v); }
    static Degree Abs(const Degree& d) { return Degree(std::fabs(d.valueDegrees())); }
    static Radian Abs(const Radian& r) { return Radian(std::fabs(r.valueRadians())); }
    // Arguments outside [-1, 1] clamp to the nearest end instead of giving NaN.
    static Radian ACos(Real v);
    static Radian ASin(Real v);
    static Radian ATan(Real v) { return Radian(std::atan(v)); }
    static Radian ATan2(Real y, Real x) { return Radian(std::atan2(y, x)); }
    static Real Ceil(Real v) { return std::ceil(v); }
    static Real Floor(Real v) { return std::floor(v); }
    static bool isNaN(Real v) { return v != v; }
    static Real Cos(const Radian& r) { return std::cos(r.valueRadians()); }
    static Real Cos(Real r) { return std::cos(r); }
    static Real Sin(const Radian& r) { return std::sin(r.valueRadians()); }
    static Real Sin(Real r) { return std::sin(r); }
    static Real Tan(const Radian& r) { return std::tan(r.valueRadians()); }
    static Real Tan(Real r) { return std::tan(r); }
    static Real Exp(Real v) { return std::exp(v); }
    static Real Log(Real v) { return std::log(v); }
    static Real Log2(Real v) { return std::log2(v); }
    static Real LogN(Real base, Real v) { return std::log(v) / std::log(base); }
    static Real Pow(Real base, Real exponent) { return std::pow(base, exponent); }
    static Real Sqr(Real v) { return v * v; }
    static Real Sqrt(Real v) { return std::sqrt(v); }
    static Radian Sqrt(const Radian& v) { return Radian(std::sqrt(v.valueRadians())); }
    static Degree Sqrt(const Degree& v) { return Degree(std::sqrt(v.valueDegrees())); }
    static Real InvSqrt(Real v) { return Real(1) / std::sqrt(v); }
    static Real Sign(Real v) { return v > 0 ? Real(1) : (v < 0 ? Real(-1) : Real(0)); }
    static Radian Sign(const Radian& r) { return Radian(Sign(r.valueRadians())); }
    static Degree Sign(const Degree& d) { return Degree(Sign(d.valueDegrees())); }

    static constexpr Real DegreesToRadians(Real degrees) { return degrees * fDeg2Rad; }
    static constexpr Real RadiansToDegrees(Real radians) { return radians * fRad2Deg; }

    // True when |a - b| <= tolerance.
    static bool RealEqual(Real a, Real b, Real tolerance = std::numeric_limits<Real>::epsilon())
    {
        return std::fabs(b - a) <= tolerance;
    }

    template <typename T>
    static T Clamp(T val, T minval, T maxval)
    {
        return val < minval ? minval : (maxval < val ? maxval : val);
    }
    template <typename V, typename T>
    static V lerp(const V& v0, const V& v1, const T& t)
    {
        return v0 * (1 - t) + v1 * t;
    }
    static Real saturate(Real v) { return v < 0 ? Real(0) : (v > 1 ? Real(1) : v); }

    // Point in a 2D triangle, boundary inclusive, either winding.
    static bool pointInTri2D(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c);
    // Point in a 3D triangle with the given normal, boundary inclusive.
    static bool pointInTri3D(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c,
                             const Vector3& normal);

    // Ray against a plane: (hit, distance along the ray in units of the direction's length).
    // A ray parallel to the plane misses; a plane behind the origin gives (false, t < 0).
    static std::pair<bool, Real> intersects(const Ray& ray, const Plane& plane);
    // Ray against a sphere; an origin inside gives (true, 0) when discardInside is set.
    static std::pair<bool, Real> intersects(const Ray& ray, const Sphere& sphere,
                                            bool discardInside = true);
    // Ray against a box: (true, 0) when the origin is inside, else the entry distance.
    // The null box never hits; the infinite box hits at 0.
    static std::pair<bool, Real> intersects(const Ray& ray, const Aabb& box);
    // Ray against a box giving both the entry (d1) and exit (d2) distances; an origin inside
    // gives d1 = 0.
    static bool intersects(const Ray& ray, const Aabb& box, Real* d1, Real* d2);
    // Ray against a triangle with a known normal (need not be unit length). positiveSide
    // accepts rays hitting the front (against the normal), negativeSide the back.
    static std::pair<bool, Real> intersects(const Ray& ray, const Vector3& a, const Vector3& b,
                                            const Vector3& c, const Vector3& normal,
                                            bool positiveSide = true, bool negativeSide = true);
    // The same with the normal taken from the winding a, b, c.
    static std::pair<bool, Real> intersects(const Ray& ray, const Vector3& a, const Vector3& b,
                                            const Vector3& c, bool positiveSide = true,
                                            bool negativeSide = true);
    static bool intersects(const Sphere& sphere, const Aabb& box);
    static bool intersects(const Plane& plane, const Aabb& box);
    static bool intersects(const Sphere& sphere, const Plane& plane);

    // Face normals of the triangle v1, v2, v3 (counter-clockwise front): the 4D forms carry
    // the plane constant in w.
    static Vector4 calculateFaceNormal(const Vector3& v1, const Vector3& v2, const Vector3& v3);
    static Vector3 calculateBasicFaceNormal(const Vector3& v1, const Vector3& v2, const Vector3& v3);
    static Vector4 calculateFaceNormalWithoutNormalize(const Vector3& v1, const Vector3& v2,
                                                       const Vector3& v3);
    static Vector3 calculateBasicFaceNormalWithoutNormalize(const Vector3& v1, const Vector3& v2,
                                                            const Vector3& v3);

    // Mirror matrix about a plane.
    static Matrix4 buildReflectionMatrix(const Plane& p);
    // View matrix of a camera at position with orientation (the camera looks along its -Z);
    // with a reflection matrix the view is mirrored by it.
    static Matrix4 makeViewMatrix(const Vector3& position, const Quaternion& orientation,
                                  const Matrix4* reflectMatrix = nullptr);
    // Radius of the sphere around the origin that holds the box given by its extents.
    static Real boundingRadiusFromAABB(const Aabb& aabb);
    // The six clip planes of a combined projection * view matrix (GL depth range -1..1), in
    // the order near, far, left, right, top, bottom, normals unit length and pointing inwards.
    static void extractFrustumPlanes(const Matrix4& projView, Plane planes[6]);
};

constexpr Radian::Radian(const Degree& d) : mRad(d.valueDegrees() * Math::fDeg2Rad) {}
constexpr Radian& Radian::operator=(const Degree& d)
{
    mRad = d.valueDegrees() * Math::fDeg2Rad;
    return *this;
}
constexpr Real Radian::valueDegrees() const { return mRad * Math::fRad2Deg; }
constexpr Radian Radian::operator+(const Degree& d) const { return Radian(mRad + d.valueRadians()); }
constexpr Radian Radian::operator-(const Degree& d) const { return Radian(mRad - d.valueRadians()); }

constexpr Degree::Degree(const Radian& r) : mDeg(r.valueRadians() * Math::fRad2Deg) {}
constexpr Degree& Degree::operator=(const Radian& r)
{
    mDeg = r.valueRadians() * Math::fRad2Deg;
    return *this;
}
constexpr Real Degree::valueRadians() const { return mDeg * Math::fDeg2Rad; }

// Frustum plane indices, in the order the camera hands its planes out.
enum FrustumPlane {
    FRUSTUM_PLANE_NEAR = 0,
    FRUSTUM_PLANE_FAR = 1,
    FRUSTUM_PLANE_LEFT = 2,
    FRUSTUM_PLANE_RIGHT = 3,
    FRUSTUM_PLANE_TOP = 4,
    FRUSTUM_PLANE_BOTTOM = 5
};

}  // namespace VORN
