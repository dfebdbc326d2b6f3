// The closed regions a wall's reference drawing encloses inside the wall, for the automatic holes
// and cable boxes of Wall_prefab3D::importHolesFromReference. The drawing's lines lie in its XZ
// plane; a plan point here is (x, z). The functions run on the caller's thread and share nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "recognition/SegmentProcessor.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector2.h"

namespace zel {

class BaseObject;
class Wall_prefab3D;

// The segments of a drawing given to one region search are bounded: a drawing read from outside
// may hold anything.
inline constexpr uint64_t kMaxReferenceSegments = 100000;
// Drawing coordinates (metres) beyond this are taken as broken.
inline constexpr double kMaxReferenceCoordinate = 1.0e6;

// What one import works with and what it counts for its closing hints.
struct ReferenceHoleContext {
    Wall_prefab3D* wall = nullptr;
    // Drawing coordinates to the wall's frame, and back.
    VORN::Matrix4 drawingToWall = VORN::Matrix4::IDENTITY;
    VORN::Matrix4 wallToDrawing = VORN::Matrix4::IDENTITY;
    // The face the items go on (1 the +z face).
    uint8_t face = 1;
    uint64_t droppedSegments = 0;  // not finite or out of range
    uint64_t skippedSets = 0;      // more segments than the bound
    uint64_t refused = 0;          // regions the wall did not take
    uint64_t placed = 0;
};

// Counts of the input filter of referenceSegments.
struct ReferenceSegmentCounts {
    uint64_t dropped = 0;    // a coordinate not finite or beyond kMaxReferenceCoordinate
    bool overLimit = false;  // more than kMaxReferenceSegments near the search box: none returned
};

// The entity lines (each entity's render data brought up to date first) as plan segments near
// the search box spanned by c0 and c1, collinear overlapping pieces merged (0.5 degrees, 0.001),
// and every end that meets no other segment's end lengthened by 0.01, so that lines drawn up to
// each other cross. Ends already joined stay where they are: lengthened chords of a drawn circle
// or of short edges would cross outside the outline and give it spikes. Segments wholly beyond
// one side of the box (by more than the lengthening) cannot bound a face inside it and are left
// out before merging.
std::vector<SegmentProcessor::PlanSegment> referenceSegments(const std::vector<std::shared_ptr<BaseObject>>& entities,
                                                             const VORN::Vector2& c0, const VORN::Vector2& c1,
                                                             ReferenceSegmentCounts* counts = nullptr);

// The regions inside the axis-parallel box spanned by c0 and c1 (the wall with its margin, in
// drawing coordinates): the segments and the box's four sides go into an exact arrangement, and
// the first of the nine points c0 + i (c1 - c0) / 10 that lies inside a bounded face with two or
// more boundary loops gives that face's loops; the outer loop is dropped when it has exactly four
// points (the box itself). Each region has its dangling ends and collinear points removed
// (tolerance 4e-5). Empty when no sample point finds such a face.
std::vector<std::vector<VORN::Vector2>> referenceRegions(const std::vector<SegmentProcessor::PlanSegment>& segments,
                                                         const VORN::Vector2& c0, const VORN::Vector2& c1);

}  // namespace zel
