// 3x3 single-precision matrix, row-major, acting on column vectors (M * v).
#pragma once

#include "vorn/core/Vector3.h"

namespace VORN {

class Matrix3 {
public:
    // Identity, so that a fresh matrix is a harmless transform.
    constexpr Matrix3() : m{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}
    constexpr Matrix3(Real e00, Real e01, Real e02, Real e10, Real e11, Real e12, Real e20, Real e21,
                      Real e22)
        : m{{e00, e01, e02}, {e10, e11, e12}, {e20, e21, e22}}
    {
    }
    explicit Matrix3(const Real arr[3][3])
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[r][c] = arr[r][c];
    }

    // Row access: M[row][column].
    const Real* operator[](size_t row) const { return m[row]; }
    Real* operator[](size_t row) { return m[row]; }

    Vector3 GetColumn(size_t col) const { return {m[0][col], m[1][col], m[2][col]}; }
    void SetColumn(size_t col, const Vector3& v)
    {
        m[0][col] = v.x;
        m[1][col] = v.y;
        m[2][col] = v.z;
    }
    // The axes become the columns.
    void FromAxes(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis)
    {
        SetColumn(0, xAxis);
        SetColumn(1, yAxis);
        SetColumn(2, zAxis);
    }

    bool operator==(const Matrix3& rhs) const;
    bool operator!=(const Matrix3& rhs) const { return !(*this == rhs); }
    Matrix3 operator+(const Matrix3& rhs) const;
    Matrix3 operator-(const Matrix3& rhs) const;
    Matrix3 operator*(const Matrix3& rhs) const;
    Matrix3 operator-() const;
    Matrix3 operator*(Real s) const;
    friend Matrix3 operator*(Real s, const Matrix3& mat) { return mat * s; }
    // Column vector: M * v.
    Vector3 operator*(const Vector3& v) const
    {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    // Row vector: v * M.
    friend Vector3 operator*(const Vector3& v, const Matrix3& mat)
    {
        return {v.x * mat.m[0][0] + v.y * mat.m[1][0] + v.z * mat.m[2][0],
                v.x * mat.m[0][1] + v.y * mat.m[1][1] + v.z * mat.m[2][1],
                v.x * mat.m[0][2] + v.y * mat.m[1][2] + v.z * mat.m[2][2]};
    }

    Matrix3 Transpose() const;
    // False (and inverse untouched) when |determinant| <= tolerance.
    bool Inverse(Matrix3& inverse, Real tolerance = Real(1e-06)) const;
    // The zero matrix when singular.
    Matrix3 Inverse(Real tolerance = Real(1e-06)) const;
    Real Determinant() const;

    // Gram-Schmidt on the columns.
    void Orthonormalize();
    // Splits into orthogonal Q, diagonal D (scale) and upper-unit-triangular U (shear), M = Q D U.
    void QDUDecomposition(Matrix3& q, Vector3& d, Vector3& u) const;

    void ToAngleAxis(Vector3& axis, Radian& angle) const;
    void FromAngleAxis(const Vector3& axis, const Radian& angle);

    // Euler angles; the name gives the order in which the matrix factors (XYZ: Rx * Ry * Rz).
    // Return false when the decomposition is not unique.
    bool ToEulerAnglesXYZ(Radian& yAngle, Radian& pAngle, Radian& rAngle) const;
    bool ToEulerAnglesYXZ(Radian& yAngle, Radian& pAngle, Radian& rAngle) const;
    void FromEulerAnglesXYZ(const Radian& yAngle, const Radian& pAngle, const Radian& rAngle);
    void FromEulerAnglesYXZ(const Radian& yAngle, const Radian& pAngle, const Radian& rAngle);

    bool hasScale() const;

    static const Matrix3 ZERO;
    static const Matrix3 IDENTITY;

private:
    friend class Matrix4;
    Real m[3][3];
};

inline constexpr Matrix3 Matrix3::ZERO{0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr Matrix3 Matrix3::IDENTITY{1, 0, 0, 0, 1, 0, 0, 0, 1};

}  // namespace VORN
