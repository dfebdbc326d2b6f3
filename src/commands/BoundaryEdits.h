// Bringing things up to a boundary the user picked: the boundary is the plane through the first
// three points of the first polyline of a reference shape (in world coordinates).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class RebarBatch;
class RebarData;
class Shape3D;

struct BoundaryPlane {
    VORN::Vector3 point;
    VORN::Vector3 normal;  // unit length
    float distance(const VORN::Vector3& p) const { return normal.dotProduct(p - point); }
};

// The plane of the reference shape; none when its polyline has fewer than three points or they
// lie on one line (no normal longer than 1e-9).
std::optional<BoundaryPlane> boundaryPlaneOf(const Shape3D& reference);

// The pose that lays the unit square of a boundary marker on the segment a-b seen along the
// view direction: first axis along the view, second from b back to a over the segment's
// length. None when the segment has no length or runs along the view (no plane).
struct MarkerPose {
    VORN::Vector3 position;
    VORN::Quaternion orientation;
    VORN::Vector3 scale;
};
std::optional<MarkerPose> boundaryMarkerPose(const VORN::Vector3& a, const VORN::Vector3& b,
                                             const VORN::Vector3& viewDirection);

// Each selected 2D wall line that lies wholly on one side of the plane is lengthened at its
// nearer end up to it: a new line replaces it, in one undo chain. A selected wall line without
// exactly two points, or one that would pass 10 m, stops the walk (the lines before it keep their
// change). A reference without a plane prints one hint and changes nothing.
void extendWallLinesToPlane(const Shape3D& reference, const std::vector<std::shared_ptr<BaseObject>>& selection);

// The new extra treatment of the bar end nearer to the pick ray, brought to the plane: F and L
// are the bar's first and last shape points, S and E its start and end points (world). A bar
// crossing the plane is cut back inwards (negative length), one wholly on a side lengthened
// outwards (positive length); an end on the plane gets type 512. The current types of the two
// ends decide the kept type. None when the end's ray misses the plane.
struct BarEndFit {
    bool atStart = true;
    int32_t type = 1;
    float length = 0;
};
std::optional<BarEndFit> fitBarEndToPlane(const BoundaryPlane& plane, const VORN::Vector3& rayOrigin,
                                          const VORN::Vector3& rayDirection, const VORN::Vector3& first,
                                          const VORN::Vector3& last, const VORN::Vector3& start,
                                          const VORN::Vector3& end, int32_t startType, int32_t endType);

// The selected single bars, each with its selected parts (the main window's bar selection).
using SelectedBarParts = std::map<std::shared_ptr<RebarData>, std::vector<int>>;

// Whether bars of the group may be brought to a boundary: a bar group owned by a slab panel that
// is not one of the panel's companion groups (their bars follow the bars of the main groups).
bool isBoundaryEditableBarGroup(const BaseObject* group);

// Each selected bar is trimmed or lengthened at the end nearer to the pick ray up to the plane:
// the end gets a new extra treatment and the owning panel places the bar again, in one undo
// chain over every panel involved, which are then regenerated. False when the mouse lies outside
// the view, the first bar does not belong to a bar group, or the reference has no plane (one
// hint, no change).
bool trimExtendBarsToPlane(const Shape3D& reference, const SelectedBarParts& bars);

}  // namespace zel
