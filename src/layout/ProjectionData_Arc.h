// One tube record of a bar or anchor plate drawn in a view: a ring (a circular or mitred cross-
// section at a centre-line vertex) or a bend (an arc edge of the centre line owning the rings
// along it). Always held by shared pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/core/Matrix3.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

struct ProjectionData_Arc {
    enum Flag : uint8_t {
        kEdgeOnVisible = 0x01,  // ring seen edge-on whose centre is visible
        kPlusHalf = 0x02,       // half on the + second-axis side visible
        kMinusHalf = 0x04,      // half on the - second-axis side visible
        kEdgeOnCut = 0x08,      // cut in a mesh face seen edge-on
        kBend = 0x10,
        kDrawn = 0x20,  // tube segments ending here are drawn
        kJoin = 0x40,   // the tube continues through a bend here
        kEndCap = 0x80,
    };

    VORN::Vector3 position = VORN::Vector3::ZERO;
    VORN::Vector3 normal = VORN::Vector3::ZERO;
    VORN::Vector3 firstAxis = VORN::Vector3::ZERO;
    VORN::Vector3 secondAxis = VORN::Vector3::ZERO;
    VORN::Vector3 startDirection = VORN::Vector3::ZERO;  // bend only
    VORN::Vector3 endDirection = VORN::Vector3::ZERO;    // bend only
    VORN::Vector3 extremePoints[4] = {VORN::Vector3::ZERO, VORN::Vector3::ZERO, VORN::Vector3::ZERO,
                                      VORN::Vector3::ZERO};
    // Arriving +, arriving -, leaving +, leaving -.
    VORN::Vector3 silhouettePoints[4] = {VORN::Vector3::ZERO, VORN::Vector3::ZERO, VORN::Vector3::ZERO,
                                         VORN::Vector3::ZERO};
    float radius = 0;  // ring: tube radius; bend: signed bend radius
    float tubeRadius = 0;  // bend only
    float plateRadius = 0;
    uint8_t flags = kDrawn;
    std::shared_ptr<VORN::Vector3> edgeOnSilhouettePoint;
    std::vector<std::shared_ptr<ProjectionData_Arc>> rings;  // bend only, start to end
    std::shared_ptr<VORN::Matrix3> mitreMatrix;
    uint8_t faceOnMark = 0;
    uint64_t tag = ~uint64_t(0);
    // The number of the last walk over a set that took this record (0: none); each walk takes a
    // number of its own, so a record listed twice in one set is taken once.
    uint64_t walkMark = 0;

    bool isBend() const { return (flags & kBend) != 0; }
    // Rings whose two top bits are exactly the join bit take no part in visibility and sections.
    bool isPlainJoin() const { return (flags & 0xC0) == kJoin; }

    // Normal and semi-axes from the depth axis and the directions towards the previous
    // (backward) and next (forward) centre-line points; a corner gives a mitred ring stretched
    // along the bisector. Without an in-plane axis the face-on mark is set.
    void setFrame(const VORN::Vector3& depthAxis, const VORN::Vector3& backward, const VORN::Vector3& forward,
                  bool allowFallback);
    void updateExtremePoints();
    // Positions by the matrix, directions by the orientation; a bend's start and end directions too.
    void transform(const VORN::Matrix4& matrix, const VORN::Quaternion& orientation);
};

using ProjectionArcPtr = std::shared_ptr<ProjectionData_Arc>;
using RingChain = std::vector<ProjectionArcPtr>;

// A copy of every field; the silhouette point, ring list contents and mitre matrix are shared.
ProjectionArcPtr cloneRing(const ProjectionData_Arc& ring);

// Over an ordered ring list: a ring whose first axis turns the other way from the nearest earlier
// ring without the face-on mark (seen across the line joining them) is turned half a circle.
void alignRingOrientations(const RingChain& rings);

}  // namespace zel
