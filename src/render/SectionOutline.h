// The outline where a horizontal plane cuts triangle meshes: the segments of every crossed
// triangle, then collinear pieces that overlap or touch joined into longer lines. The assembly
// animation draws it at the top of its rising section box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

using Segment3 = std::pair<VORN::Vector3, VORN::Vector3>;

// Appends the segments where the plane y = height crosses the triangles of a mesh placed by
// position, scale and orientation (scale first, then rotation, then translation). The segment
// ends lie on the plane.
void cutMeshAtHeight(const VORN::Vector3* positions, size_t positionCount, const int32_t* triangleIndices,
                     size_t indexCount,
                     const VORN::Vector3& position, const VORN::Vector3& scale, const VORN::Quaternion& orientation,
                     float height, std::vector<Segment3>& out);

// Joins segments whose directions differ by at most angleTolerance (radians), whose lines lie
// within distanceTolerance of each other and which overlap or touch; degenerate pieces go.
std::vector<Segment3> mergeCollinearSegments(const std::vector<Segment3>& segments, float angleTolerance,
                                             float distanceTolerance);

}  // namespace zel
