// Matrix4 products, inverses and the transform builders.
#include "vorn/core/Matrix4.h"

namespace VORN {

// Starts from identity because assigning a Matrix3 fills only the upper-left 3x3.
Matrix4::Matrix4(const Quaternion& rot) : Matrix4()
{
    Matrix3 m3x3;
    rot.ToRotationMatrix(m3x3);
    *this = m3x3;
}

// The pointer must give sixteen readable values; index 7, for example, lands in m[1][3], the y
// translation.
Matrix4::Matrix4(const Real* rowMajor16)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = rowMajor16[r * 4 + c];
}

Matrix4& Matrix4::operator=(const Matrix3& mat3)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = mat3.m[r][c];
    return *this;
}

// Full product including the last row, so it also holds for projections; concatenateAffine skips
// that row.
Matrix4 Matrix4::concatenate(const Matrix4& m2) const
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[i][0] * m2.m[0][j] + m[i][1] * m2.m[1][j] + m[i][2] * m2.m[2][j] + m[i][3] * m2.m[3][j];
    return r;
}

Vector3 Matrix4::operator*(const Vector3& v) const
{
    // An affine matrix gives w = 1 and the divide changes nothing. With a last row of 0, 0, 1, 0
    // and v.z = 2, the result is halved. A w of zero gives non-finite values.
    Real invW = Real(1) / (m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3]);
    return {(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3]) * invW,
            (m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3]) * invW,
            (m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3]) * invW};
}

Vector4 Matrix4::operator*(const Vector4& v) const
{
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w,
            m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3] * v.w};
}

// Gives the same result as the transposed matrix times v as a column.
Vector4 operator*(const Vector4& v, const Matrix4& mat)
{
    return {v.x * mat[0][0] + v.y * mat[1][0] + v.z * mat[2][0] + v.w * mat[3][0],
            v.x * mat[0][1] + v.y * mat[1][1] + v.z * mat[2][1] + v.w * mat[3][1],
            v.x * mat[0][2] + v.y * mat[1][2] + v.z * mat[2][2] + v.w * mat[3][2],
            v.x * mat[0][3] + v.y * mat[1][3] + v.z * mat[2][3] + v.w * mat[3][3]};
}

Plane Matrix4::operator*(const Plane& p) const
{
    // Planes are covectors: they move with the inverse transpose.
    Matrix4 invTrans = inverse().transpose();
    // Moving by 5 along x turns normal (1, 0, 0), d = -3 into d = -8, so the points with x = 3
    // that satisfied n.p + d = 0 now do so at x = 8.
    Vector4 v4 = invTrans * Vector4(p.normal.x, p.normal.y, p.normal.z, p.d);
    Plane ret;
    ret.normal = v4.xyz();
    Real len = ret.normal.normalise();
    // d has to shrink by the same length as the normal or the plane would shift. A uniform scale
    // of 2 gives normal 0.5 and w = -3 from d = -3, hence d = -6. A zero normal leaves d
    // undivided.
    ret.d = len > Real(0) ? v4.w / len : v4.w;
    return ret;
}

Matrix4 Matrix4::operator+(const Matrix4& m2) const
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m[i][j] + m2.m[i][j];
    return r;
}

Matrix4 Matrix4::operator-(const Matrix4& m2) const
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m[i][j] - m2.m[i][j];
    return r;
}

Matrix4 Matrix4::operator*(Real scalar) const
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = scalar * m[i][j];
    return r;
}

bool Matrix4::operator==(const Matrix4& m2) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != m2.m[i][j]) return false;
    return true;
}

Matrix4 Matrix4::transpose() const
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m[j][i];
    return r;
}

void Matrix4::makeTrans(const Vector3& v)
{
    *this = IDENTITY;
    // The reset to identity has to come first, since this call touches only the last column.
    setTrans(v);
}

Matrix4 Matrix4::getTrans(const Vector3& v)
{
    Matrix4 r;
    r.makeTrans(v);
    return r;
}

Matrix4 Matrix4::getScale(const Vector3& v)
{
    // Relies on the default matrix being identity, because setScale writes just the three diagonal
    // entries.
    Matrix4 r;
    r.setScale(v);
    return r;
}

void Matrix4::extract3x3Matrix(Matrix3& m3x3) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m3x3.m[r][c] = m[r][c];
}

bool Matrix4::hasScale() const
{
    Matrix3 m3x3;
    extract3x3Matrix(m3x3);
    return m3x3.hasScale();
}

Quaternion Matrix4::extractQuaternion() const
{
    Matrix3 m3x3;
    extract3x3Matrix(m3x3);
    // The conversion reads a pure rotation; with scale left in, the quaternion would not be unit
    // length and would stretch the vectors it turns. Pure rotations are read unchanged.
    if (m3x3.hasScale()) {
        // Each column is the image of one axis, so bringing it to unit length takes out that
        // axis's scale.
        for (size_t c = 0; c < 3; ++c) {
            Vector3 axis = m3x3.GetColumn(c);
            axis.normalise();
            m3x3.SetColumn(c, axis);
        }
    }
    return Quaternion(m3x3);
}

namespace {
// Determinant of the 3x3 minor left after removing row `skipRow` and column `skipCol`.
Real minor3(const Real (&m)[4][4], int skipRow, int skipCol)
{
    int rows[3], cols[3];
    // Collects the three kept indices in ascending order; skipRow = 1 gives rows 0, 2, 3.
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != skipRow) rows[k++] = i;
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != skipCol) cols[k++] = i;
    auto e = [&](int r, int c) { return m[rows[r]][cols[c]]; };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(2, 1) * e(1, 2)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(2, 0) * e(1, 2)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(2, 0) * e(1, 1));
}
}  // namespace

Matrix4 Matrix4::adjoint() const
{
    // Transposed cofactors.
    Matrix4 adj;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            Real cof = minor3(m, r, c);
            // Writing to [c][r] does the transposing. The sign alternates like a chessboard, so r
            // = 0, c = 1 is negated and stored in adj[1][0].
            adj.m[c][r] = ((r + c) & 1) ? -cof : cof;
        }
    return adj;
}

Real Matrix4::determinant() const
{
    // minor3 returns unsigned minors, so the alternating signs are written out here.
    return m[0][0] * minor3(m, 0, 0) - m[0][1] * minor3(m, 0, 1) + m[0][2] * minor3(m, 0, 2) -
           m[0][3] * minor3(m, 0, 3);
}

Matrix4 Matrix4::inverse() const
{
    Matrix4 adj = adjoint();
    // Laplace expansion along the first row, reusing the cofactors.
    Real det = m[0][0] * adj.m[0][0] + m[0][1] * adj.m[1][0] + m[0][2] * adj.m[2][0] + m[0][3] * adj.m[3][0];
    return adj * (Real(1) / det);
}

void Matrix4::makeTransform(const Vector3& position, const Vector3& scale, const Quaternion& orientation)
{
    Matrix3 rot;
    orientation.ToRotationMatrix(rot);
    // Columns of the rotation scaled, so that the scale applies first.
    for (int r = 0; r < 3; ++r) {
        // Each column takes one scale factor. Every element of the matrix is assigned in this
        // method, so its earlier contents don't matter.
        m[r][0] = scale.x * rot.m[r][0];
        m[r][1] = scale.y * rot.m[r][1];
        m[r][2] = scale.z * rot.m[r][2];
    }
    m[0][3] = position.x;
    m[1][3] = position.y;
    m[2][3] = position.z;
    m[3][0] = m[3][1] = m[3][2] = 0;
    m[3][3] = 1;
}

void Matrix4::makeInverseTransform(const Vector3& position, const Vector3& scale, const Quaternion& orientation)
{
    // S^-1 R^-1 T^-1.
    Vector3 invScale(Real(1) / scale.x, Real(1) / scale.y, Real(1) / scale.z);
    Quaternion invRot = orientation.Inverse();
    // The inverse maps x to S^-1 R^-1 (x - position), so the negated position must be rotated
    // first and scaled second. With position (10, 0, 0), scale 2 and no rotation this gives -5: x
    // = 1 goes to 12 forward, and 0.5 * 12 - 5 is 1 again.
    Vector3 invTranslate = (invRot * -position) * invScale;
    Matrix3 rot;
    invRot.ToRotationMatrix(rot);
    for (int c = 0; c < 3; ++c) {
        // Rows are scaled here, not columns, because the inverse applies its scale after the
        // rotation.
        m[0][c] = invScale.x * rot.m[0][c];
        m[1][c] = invScale.y * rot.m[1][c];
        m[2][c] = invScale.z * rot.m[2][c];
    }
    m[0][3] = invTranslate.x;
    m[1][3] = invTranslate.y;
    m[2][3] = invTranslate.z;
    m[3][0] = m[3][1] = m[3][2] = 0;
    m[3][3] = 1;
}

// The shear is computed and dropped, so makeTransform rebuilds the matrix only if it had none. A
// mirrored matrix comes back with the sign of all three scale factors flipped, which keeps the
// orientation a proper rotation.
void Matrix4::decomposition(Vector3& position, Vector3& scale, Quaternion& orientation) const
{
    Matrix3 m3x3;
    extract3x3Matrix(m3x3);
    Matrix3 q;
    Vector3 shear;
    m3x3.QDUDecomposition(q, scale, shear);
    orientation = Quaternion(q);
    position = getTrans();
}

Matrix4 Matrix4::inverseAffine() const
{
    Matrix3 m3x3;
    extract3x3Matrix(m3x3);
    Matrix3 inv3;
    // Zero tolerance rejects only an exactly zero determinant; the default would also turn away
    // small but invertible scales.
    if (!m3x3.Inverse(inv3, Real(0))) {
        // Singular: the same non-finite values the general inverse gives.
        return inverse();
    }
    Matrix4 r;
    // This assignment fills only the 3x3 part, leaving the identity's last row in place.
    r = inv3;
    r.setTrans(-(inv3 * getTrans()));
    return r;
}

// Both matrices must be affine: their last rows are never read, and the result keeps the
// identity's.
Matrix4 Matrix4::concatenateAffine(const Matrix4& m2) const
{
    Matrix4 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * m2.m[0][j] + m[i][1] * m2.m[1][j] + m[i][2] * m2.m[2][j];
        // The translation of m2 passes through this 3x3 before this one's is added: scale 2 with
        // translation 1, times translation 3, gives 2 * 3 + 1 = 7.
        r.m[i][3] = m[i][0] * m2.m[0][3] + m[i][1] * m2.m[1][3] + m[i][2] * m2.m[2][3] + m[i][3];
    }
    return r;
}

// w passes through unchanged, so w = 1 moves a point and w = 0 leaves the translation out.
Vector4 Matrix4::transformAffine(const Vector4& v) const
{
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w, v.w};
}

}  // namespace VORN
