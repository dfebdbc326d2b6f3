// 4x4 single-precision matrix, stored row-major (m[row][column], translation in the last
// column) and acting on column vectors: (A * B) * v applies B first. Affine matrices have
// 0, 0, 0, 1 as their last row.
#pragma once

#include "vorn/core/Matrix3.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector4.h"

namespace VORN {

class Matrix4 {
public:
    Real m[4][4];

    // Identity, so that a fresh matrix is a harmless transform.
    constexpr Matrix4() : m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}
    constexpr Matrix4(Real m00, Real m01, Real m02, Real m03, Real m10, Real m11, Real m12, Real m13,
                      Real m20, Real m21, Real m22, Real m23, Real m30, Real m31, Real m32, Real m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
    {
    }
    // Rotation (and scale) part from the 3x3, no translation.
    explicit Matrix4(const Matrix3& m3x3) { *this = IDENTITY; *this = m3x3; }
    explicit Matrix4(const Quaternion& rot);
    // Sixteen values in row order.
    explicit Matrix4(const Real* rowMajor16);

    // Row access: M[row][column].
    Real* operator[](size_t row) { return m[row]; }
    const Real* operator[](size_t row) const { return m[row]; }
    // The sixteen values in row order.
    Real* ptr() { return &m[0][0]; }
    const Real* ptr() const { return &m[0][0]; }

    // Replaces the upper-left 3x3, leaving translation and last row.
    Matrix4& operator=(const Matrix3& mat3);

    Matrix4 concatenate(const Matrix4& m2) const;
    Matrix4 operator*(const Matrix4& m2) const { return concatenate(m2); }
    // Point with perspective divide by the resulting w.
    Vector3 operator*(const Vector3& v) const;
    Vector4 operator*(const Vector4& v) const;
    // Plane transformed by this matrix (the matrix maps the plane's space to the new one).
    Plane operator*(const Plane& p) const;
    Matrix4 operator+(const Matrix4& m2) const;
    Matrix4 operator-(const Matrix4& m2) const;
    Matrix4 operator*(Real scalar) const;
    bool operator==(const Matrix4& m2) const;
    bool operator!=(const Matrix4& m2) const { return !(*this == m2); }

    Matrix4 transpose() const;

    void setTrans(const Vector3& v)
    {
        m[0][3] = v.x;
        m[1][3] = v.y;
        m[2][3] = v.z;
    }
    Vector3 getTrans() const { return {m[0][3], m[1][3], m[2][3]}; }
    // Identity with the translation.
    void makeTrans(const Vector3& v);
    void makeTrans(Real tx, Real ty, Real tz) { makeTrans(Vector3(tx, ty, tz)); }
    static Matrix4 getTrans(const Vector3& v);
    static Matrix4 getTrans(Real tx, Real ty, Real tz) { return getTrans(Vector3(tx, ty, tz)); }
    // Sets the diagonal scale of the 3x3 part, leaving the rest.
    void setScale(const Vector3& v)
    {
        m[0][0] = v.x;
        m[1][1] = v.y;
        m[2][2] = v.z;
    }
    static Matrix4 getScale(const Vector3& v);
    static Matrix4 getScale(Real sx, Real sy, Real sz) { return getScale(Vector3(sx, sy, sz)); }

    void extract3x3Matrix(Matrix3& m3x3) const;
    // True when a column of the 3x3 part is not unit length (beyond 1e-4 on its square).
    bool hasScale() const;
    bool hasNegativeScale() const { return determinant() < 0; }
    // Rotation of the 3x3 part; the scale of its columns is divided out (shear is not).
    Quaternion extractQuaternion() const;

    Matrix4 adjoint() const;
    Real determinant() const;
    // General inverse; a singular matrix gives non-finite values.
    Matrix4 inverse() const;

    // Translation * rotation * scale: scales first, then rotates, then moves.
    void makeTransform(const Vector3& position, const Vector3& scale, const Quaternion& orientation);
    // The inverse of makeTransform with the same arguments.
    void makeInverseTransform(const Vector3& position, const Vector3& scale, const Quaternion& orientation);
    // Splits an affine matrix into position, positive-or-mirrored scale and rotation.
    void decomposition(Vector3& position, Vector3& scale, Quaternion& orientation) const;

    bool isAffine() const { return m[3][0] == 0 && m[3][1] == 0 && m[3][2] == 0 && m[3][3] == 1; }
    // Inverse of an affine matrix.
    Matrix4 inverseAffine() const;
    Matrix4 concatenateAffine(const Matrix4& m2) const;
    // Point through an affine matrix (no divide).
    Vector3 transformAffine(const Vector3& v) const
    {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3],
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3],
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3]};
    }
    Vector4 transformAffine(const Vector4& v) const;
    // Direction through an affine matrix (translation ignored).
    Vector3 transformDirectionAffine(const Vector3& v) const
    {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }

    static const Matrix4 ZERO;
    static const Matrix4 ZEROAFFINE;
    static const Matrix4 IDENTITY;
    // Maps clip space x, y (-1 .. 1) to image space (0 .. 1, y down).
    static const Matrix4 CLIPSPACE2DTOIMAGESPACE;
};

// Row vector times matrix.
Vector4 operator*(const Vector4& v, const Matrix4& mat);

// Files and GPU buffers take the sixteen floats as they lie in memory.
static_assert(sizeof(Matrix4) == 16 * sizeof(Real));

inline constexpr Matrix4 Matrix4::ZERO{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr Matrix4 Matrix4::ZEROAFFINE{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
inline constexpr Matrix4 Matrix4::IDENTITY{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
inline constexpr Matrix4 Matrix4::CLIPSPACE2DTOIMAGESPACE{0.5f, 0, 0, 0.5f, 0, -0.5f, 0, 0.5f,
                                                          0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace VORN
