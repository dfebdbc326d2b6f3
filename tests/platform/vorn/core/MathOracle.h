// Conversions between the engine math types and Eigen, which the math tests use as an
// independent reference, and float comparisons with a relative tolerance.
#pragma once

#include <eigen3/Eigen/Dense>
#include <eigen3/Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>

#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace mathoracle {

inline Eigen::Vector3f toEigen(const VORN::Vector3& v) { return {v.x, v.y, v.z}; }
inline VORN::Vector3 fromEigen(const Eigen::Vector3f& v) { return {v.x(), v.y(), v.z()}; }
// Eigen's constructor takes w first as well, and its product has the same order.
inline Eigen::Quaternionf toEigen(const VORN::Quaternion& q) { return {q.w, q.x, q.y, q.z}; }
inline Eigen::Matrix4f toEigen(const VORN::Matrix4& m)
{
    Eigen::Matrix4f e;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) e(r, c) = m[r][c];
    return e;
}

// Float results carry rounding of single precision: compare with a tolerance that scales with
// the magnitude of the values.
inline ::testing::AssertionResult near(float a, float b, float tol = 1e-5f)
{
    float scale = std::max({1.0f, std::fabs(a), std::fabs(b)});
    if (std::fabs(a - b) <= tol * scale) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " differs from " << b << " by " << std::fabs(a - b);
}

inline ::testing::AssertionResult near(const VORN::Vector3& a, const Eigen::Vector3f& b, float tol = 1e-5f)
{
    for (int i = 0; i < 3; ++i)
        if (!near(a[size_t(i)], b[i], tol))
            return ::testing::AssertionFailure()
                   << "(" << a.x << ", " << a.y << ", " << a.z << ") differs from (" << b.x() << ", " << b.y()
                   << ", " << b.z() << ") in component " << i;
    return ::testing::AssertionSuccess();
}

// The same rotation: q and -q are equal.
inline ::testing::AssertionResult sameRotation(const VORN::Quaternion& a, const Eigen::Quaternionf& b,
                                               float tol = 1e-5f)
{
    float sign = (a.w * b.w() + a.x * b.x() + a.y * b.y() + a.z * b.z()) < 0 ? -1.0f : 1.0f;
    float d[4] = {a.w - sign * b.w(), a.x - sign * b.x(), a.y - sign * b.y(), a.z - sign * b.z()};
    for (float v : d)
        if (std::fabs(v) > tol)
            return ::testing::AssertionFailure()
                   << "(" << a.w << ", " << a.x << ", " << a.y << ", " << a.z << ") is not the rotation ("
                   << b.w() << ", " << b.x() << ", " << b.y() << ", " << b.z() << ")";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult near(const VORN::Matrix4& a, const Eigen::Matrix4f& b, float tol = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!near(a[r][c], b(r, c), tol))
                return ::testing::AssertionFailure() << "entry (" << r << ", " << c << ") is " << a[r][c]
                                                     << ", expected " << b(r, c);
    return ::testing::AssertionSuccess();
}

}  // namespace mathoracle
