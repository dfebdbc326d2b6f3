// Sweep frames: a rotation carried along the path, half of each joint's turn applied on either
// side of the joint, and a stretch of 1 / cos(half turn) across the joint for the mitre.
#include "geometry/SweepFrames.h"

#include <cmath>

#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Matrix3;
using VORN::Quaternion;
using VORN::Vector3;

namespace {

Matrix3 rotationMatrix(const Quaternion& q)
{
    Matrix3 m;
    q.ToRotationMatrix(m);
    return m;
}

// a * b with the products and sums of Matrix3's operator*, in its order, made here so that the
// frame's chain of products stays in registers.
inline Matrix3 product(const Matrix3& a, const Matrix3& b)
{
    Matrix3 p;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p[size_t(r)][c] = a[size_t(r)][0] * b[0][c] + a[size_t(r)][1] * b[1][c] + a[size_t(r)][2] * b[2][c];
    return p;
}

inline Matrix3 transposed(const Matrix3& a)
{
    return Matrix3(a[0][0], a[1][0], a[2][0], a[0][1], a[1][1], a[2][1], a[0][2], a[1][2], a[2][2]);
}

// Matrix3() * s as Matrix3's operator* (Real) gives it: s times every element of the identity.
inline Matrix3 scaled(float s)
{
    const Matrix3 one;
    Matrix3 p;
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            p[r][c] = s * one[r][c];
    return p;
}

// Vector3::getRotationTo(dest) with its sums in its order, here so that a joint's two rotations
// stay inline; the opposite case (any perpendicular axis) is left to it.
[[gnu::always_inline]] inline Quaternion rotationBetween(const Vector3& from, const Vector3& dest)
{
    Vector3 v0 = from;
    Vector3 v1 = dest;
    v0.normalise();
    v1.normalise();
    const float d = v0.dotProduct(v1);
    if (d >= 1.0f) return Quaternion::IDENTITY;
    if (d < 1e-6f - 1.0f) return from.getRotationTo(dest);
    const float s = std::sqrt((1 + d) * 2);
    const float invs = 1 / s;
    const Vector3 c = v0.crossProduct(v1);
    Quaternion q(s * 0.5f, c.x * invs, c.y * invs, c.z * invs);
    // Quaternion::normalise.
    const float len = std::sqrt(q.Norm());
    if (len > 0.0f) {
        const float factor = 1 / len;
        q.w *= factor;
        q.x *= factor;
        q.y *= factor;
        q.z *= factor;
    }
    return q;
}

// Matrix3 * s as Matrix3's operator* (Real) gives it.
inline Matrix3 scaledBy(const Matrix3& a, float s)
{
    Matrix3 p;
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            p[r][c] = s * a[r][c];
    return p;
}

}  // namespace

std::pair<bool, bool> computeSweepFrames(const std::vector<Vector3>& path, bool closed, std::vector<Matrix3>& frames,
                                         const std::vector<float>* scales)
{
    const size_t count = path.size();
    frames.resize(count, Matrix3());
    if (count < 2)
        return {false, false};
    auto scaleAt = [&](size_t i) { return scales && i < scales->size() ? (*scales)[i] : 1.0f; };

    // First each point's turn, from the path alone: the joint's rotation J (at an open end, the
    // end's own rotation), the stretch axis' rotation R2 and the stretch S. No point's turn waits
    // for another's, so the roots and quotients of many points are under way at once.
    struct Turn {
        Quaternion J, R2;
        float S;
    };
    thread_local std::vector<Turn> turns;
    turns.resize(count);
    Quaternion start = Quaternion::IDENTITY;
    Vector3 In;
    bool folded = false;
    bool framed = false;
    size_t firstFramed = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t next = i + 1 < count ? i + 1 : 0;
        Vector3 Out = path[next] - path[i];
        if (!framed) {
            if (!closed && i == 0) {
                In = -Out;
            } else {
                const size_t prev = i == 0 ? count - 1 : i - 1;
                In = path[i] - path[prev];
            }
            if (In.squaredLength() < kSweepShortestStepSquared)
                continue;
            In.normalise();
            start = rotationBetween(Vector3::UNIT_Z, In);
            framed = true;
            firstFramed = i;
        }
        if (Out.squaredLength() < kSweepShortestStepSquared)
            Out = In;
        else
            Out.normalise();
        if (i > 0 && i + 1 < count && Out.dotProduct(-In) > 0.999f)
            folded = true;

        Turn& turn = turns[i];
        turn.J = Quaternion::IDENTITY;
        turn.R2 = Quaternion::IDENTITY;
        turn.S = 1;
        if (!closed && (i == 0 || i + 1 == count)) {
            if (i == 0) turn.J = rotationBetween(Vector3::UNIT_Z, Out);
        } else {
            const Vector3 bis = In + Out;
            const float b = bis.length();
            const bool zero = bis.x == 0 && bis.y == 0 && bis.z == 0;
            // bis.normalisedCopy(), its length being b.
            Vector3 unitBis = bis;
            if (b > 0.0f) {
                const float inv = 1 / b;
                unitBis.x *= inv;
                unitBis.y *= inv;
                unitBis.z *= inv;
            }
            const float c = zero ? 0.0f : In.dotProduct(unitBis);
            if (!(zero || std::fabs(c) > 0.99999f || b < 0.001f || std::fabs(c) < 0.008726535f)) {
                turn.J = rotationBetween(In, unitBis);
                turn.R2 = rotationBetween((Out - In).normalisedCopy(), Vector3::UNIT_X);
                turn.S = 1 / c;
            }
        }
        In = Out;
    }
    if (!framed)
        return {true, folded};

    // Then the rotation carried along the path, and each frame from it.
    Quaternion A = start;
    Quaternion H = Quaternion::IDENTITY;
    for (size_t i = firstFramed; i < count; ++i) {
        const Turn& turn = turns[i];
        if (!closed && (i == 0 || i + 1 == count)) {
            A = i == 0 ? turn.J : H * A;
            frames[i] = rotationMatrix(A);
            if (scales)
                frames[i] = scaledBy(frames[i], scaleAt(i));
        } else {
            A = turn.J * H * A;
            if (turn.S != 1 || scales) {
                const Matrix3 r2 = rotationMatrix(turn.R2);
                const Matrix3 stretch(turn.S, 0, 0, 0, 1, 0, 0, 0, 1);
                frames[i] = product(product(product(product(transposed(r2), stretch), scaled(scaleAt(i))), r2),
                                    rotationMatrix(A));
            } else {
                frames[i] = rotationMatrix(A);
            }
            H = turn.J;
        }
    }
    for (size_t i = 0; i < firstFramed; ++i)
        frames[i] = frames[firstFramed];
    return {true, folded};
}

std::pair<bool, bool> computeSweepFramesByMatrixCalls(const std::vector<Vector3>& path, bool closed,
                                                      std::vector<Matrix3>& frames, const std::vector<float>* scales)
{
    const size_t count = path.size();
    frames.resize(count, Matrix3());
    if (count < 2)
        return {false, false};
    auto scaleAt = [&](size_t i) { return scales && i < scales->size() ? (*scales)[i] : 1.0f; };

    Quaternion A = Quaternion::IDENTITY;
    Quaternion H = Quaternion::IDENTITY;
    Vector3 In;
    bool folded = false;
    bool framed = false;
    size_t firstFramed = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t next = i + 1 < count ? i + 1 : 0;
        Vector3 Out = path[next] - path[i];
        if (!framed) {
            if (!closed && i == 0) {
                In = -Out;
            } else {
                const size_t prev = i == 0 ? count - 1 : i - 1;
                In = path[i] - path[prev];
            }
            if (In.squaredLength() < kSweepShortestStepSquared)
                continue;
            In.normalise();
            A = Vector3::UNIT_Z.getRotationTo(In);
            framed = true;
            firstFramed = i;
        }
        if (Out.squaredLength() < kSweepShortestStepSquared)
            Out = In;
        else
            Out.normalise();
        if (i > 0 && i + 1 < count && Out.dotProduct(-In) > 0.999f)
            folded = true;

        if (!closed && (i == 0 || i + 1 == count)) {
            A = i == 0 ? Vector3::UNIT_Z.getRotationTo(Out) : H * A;
            frames[i] = rotationMatrix(A);
            if (scales)
                frames[i] = frames[i] * scaleAt(i);
        } else {
            const Vector3 bis = In + Out;
            const float b = bis.length();
            Quaternion J = Quaternion::IDENTITY;
            Quaternion R2 = Quaternion::IDENTITY;
            float S = 1;
            const bool zero = bis.x == 0 && bis.y == 0 && bis.z == 0;
            const float c = zero ? 0.0f : In.dotProduct(bis.normalisedCopy());
            if (!(zero || std::fabs(c) > 0.99999f || b < 0.001f || std::fabs(c) < 0.008726535f)) {
                J = In.getRotationTo(bis.normalisedCopy());
                R2 = (Out - In).normalisedCopy().getRotationTo(Vector3::UNIT_X);
                S = 1 / c;
            }
            A = J * H * A;
            if (S != 1 || scales) {
                const Matrix3 r2 = rotationMatrix(R2);
                const Matrix3 stretch(S, 0, 0, 0, 1, 0, 0, 0, 1);
                frames[i] = r2.Transpose() * stretch * (Matrix3() * scaleAt(i)) * r2 * rotationMatrix(A);
            } else {
                frames[i] = rotationMatrix(A);
            }
            H = J;
        }
        In = Out;
    }
    if (framed)
        for (size_t i = 0; i < firstFramed; ++i)
            frames[i] = frames[firstFramed];
    return {true, folded};
}

}  // namespace zel
