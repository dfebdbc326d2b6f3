/*
 * Derives the cross-section frames of tube records and keeps them consistent along a chain.
 * setFrame computes normal and semi-axes from the centre line, updateExtremePoints turns them into
 * four outline points, and transform moves the frame and refreshes those points. setFrame leaves
 * the extreme points alone, so they have to be updated before alignRingOrientations swaps them.
 */
#include "layout/ProjectionData_Arc.h"

#include <cmath>
#include <utility>

#include "layout/ProjectionSet.h"

namespace zel {

using VORN::Vector3;

void ProjectionData_Arc::setFrame(const Vector3& d, const Vector3& a, const Vector3& b, bool allowFallback)
{
    Vector3 c = b.crossProduct(a);
    VORN::Matrix3 M;  // identity
    bool mitred = false;
    Vector3 N;
    // On a straight run the cross product nearly vanishes and defines no corner plane, so the ring
    // stays circular with its normal along a.
    if (c.squaredLength() > 0.000001f) {
        const Vector3 s = (a + b).normalisedCopy();
        c.normalise();
        N = c.crossProduct(s);
        // For unit directions e is the sine of half the angle between them: a right-angled corner
        // gives 0.707 and a stretch of 1.41 along the bisector.
        const float e = a.crossProduct(c).dotProduct(s);
        if (e > 0.001f) {
            mitred = true;
            VORN::Matrix3 R, Rinv;
            s.getRotationTo(Vector3::UNIT_X).ToRotationMatrix(R);
            if (R.Inverse(Rinv, 0.000001f)) {
                const VORN::Matrix3 stretch(1.0f / e, 0, 0, 0, 1, 0, 0, 0, 1);
                M = Rinv * stretch * R;
            }
        } else {
            N = a.normalisedCopy();
        }
    } else {
        N = a.normalisedCopy();
    }
    // The first axis lies in the ring's plane and across the depth axis; a ring seen face-on has
    // no such direction.
    Vector3 u = N.crossProduct(d);
    bool derived = false;
    if (u.squaredLength() >= 0.000001f) {
        derived = true;
    } else if (!allowFallback) {
        faceOnMark = 1;
    } else {
        u = N.crossProduct(a);
        if (u.squaredLength() >= 0.000001f)
            derived = true;
        else
            faceOnMark = 1;
    }
    // Without derived axes the stretch has nowhere to go, so the matrix itself is kept.
    if (faceOnMark && mitred)
        mitreMatrix = std::make_shared<VORN::Matrix3>(M);
    if (derived) {
        u.normalise();
        Vector3 v = u.crossProduct(N).normalisedCopy();
        if (mitred) {
            u = M * u;
            v = M * v;
        }
        firstAxis = u;
        secondAxis = v;
    }
    normal = N;
}

void ProjectionData_Arc::updateExtremePoints()
{
    // A bend's radius is signed; its absolute value keeps the points on their own sides.
    const float r = std::abs(radius);
    extremePoints[0] = position + firstAxis * r;
    extremePoints[1] = position + secondAxis * r;
    extremePoints[2] = position - firstAxis * r;
    extremePoints[3] = position - secondAxis * r;
}

void ProjectionData_Arc::transform(const VORN::Matrix4& matrix, const VORN::Quaternion& orientation)
{
    position = matrix * position;
    normal = orientation * normal;
    firstAxis = orientation * firstAxis;
    secondAxis = orientation * secondAxis;
    updateExtremePoints();
    if (isBend()) {
        startDirection = orientation * startDirection;
        endDirection = orientation * endDirection;
    }
}

ProjectionArcPtr cloneRing(const ProjectionData_Arc& ring) { return std::make_shared<ProjectionData_Arc>(ring); }

void alignRingOrientations(const RingChain& rings)
{
    const ProjectionData_Arc* previous = nullptr;
    for (size_t i = 0; i < rings.size(); ++i) {
        ProjectionData_Arc& p = *rings[i];
        if (p.faceOnMark)
            continue;
        if (previous) {
            const Vector3 D = p.position - previous->position;
            // A negative product means the two first axes point to opposite sides of the joining
            // line. Negating both axes keeps their cross product, and the extreme points swap in
            // opposite pairs to match.
            if (D.crossProduct(p.firstAxis).dotProduct(D.crossProduct(previous->firstAxis)) < 0) {
                p.firstAxis = -p.firstAxis;
                p.secondAxis = -p.secondAxis;
                std::swap(p.extremePoints[0], p.extremePoints[2]);
                std::swap(p.extremePoints[1], p.extremePoints[3]);
            }
        }
        previous = &p;
    }
}

void ProjectionSet::setTag(uint64_t tag)
{
    for (const ProjectionArcPtr& bend : bends)
        bend->tag = tag;
    for (const RingChain& chain : chains)
        for (const ProjectionArcPtr& ring : chain)
            ring->tag = tag;
}

void ProjectionSet::append(ProjectionSet&& other)
{
    bends.insert(bends.end(), std::make_move_iterator(other.bends.begin()), std::make_move_iterator(other.bends.end()));
    chains.insert(chains.end(), std::make_move_iterator(other.chains.begin()),
                  std::make_move_iterator(other.chains.end()));
    occluders.insert(occluders.end(), other.occluders.begin(), other.occluders.end());
    // Elements moved out leave null pointers behind, so the source lists are emptied.
    other.bends.clear();
    other.chains.clear();
    other.occluders.clear();
}

}  // namespace zel
