// The silhouette and section stage of tubes in view space: occluder quads of the tube segments,
// the visibility of each ring's halves, the two silhouette lines of every drawn tube segment
// (collected per tag) and each ring's or bend's section lines, arcs, circles and ellipses.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "layout/ProjectionSet.h"
#include "layout/SectionData.h"
#include "vorn/core/Vector2.h"

namespace zel {

// Tag -> 3D points, two per segment.
using SegmentsByTag = std::map<uint64_t, std::vector<VORN::Vector3>>;

// Silhouette points of the tube segment from ring A to ring B and its quad (A+, B+, B-, A-).
void addTubeOccluder(ProjectionData_Arc& a, ProjectionData_Arc& b, std::vector<VORN::Vector3>& buffer);
// True when a quad of the buffer lies in front of the point by at least minDepth.
bool isPointHiddenByTubes(const VORN::Vector3& point, float minDepth, const std::vector<VORN::Vector3>& buffer);
// The same, each quad's point-in-quad test made before its depth test as first written (for
// comparisons).
bool isPointHiddenByTubesQuadTestFirst(const VORN::Vector3& point, float minDepth,
                                       const std::vector<VORN::Vector3>& buffer);
// isPointHiddenByTubes answers as isPointHiddenByTubesQuadTestFirst on this thread.
extern thread_local bool tubeQuadTestFirstOnThisThread;

// What the hiding test takes of each quad of a buffer, made once for many points: the normal
// (B - A) x (C - A) of its plane through its first three corners and its box in the view.
struct TubeQuadFacts {
    VORN::Vector3 normal;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
};
std::vector<TubeQuadFacts> tubeQuadFacts(const std::vector<VORN::Vector3>& buffer);
// isPointHiddenByTubes with the buffer's quad facts made beforehand.
bool isPointHiddenByTubes(const VORN::Vector3& point, float minDepth, const std::vector<VORN::Vector3>& buffer,
                          const std::vector<TubeQuadFacts>& facts);

void buildSilhouettesAndSections(ProjectionSet& set, SegmentsByTag& segmentsByTag, SectionData& sectionData);

void addRingSectionGeometry(SectionData& sectionData, ProjectionData_Arc& record);
// Arc about the record's position from dirA to dirB, running counter-clockwise through the side
// of dirB (or of w when the two are parallel).
void addSectionArc(SectionData& sectionData, const ProjectionData_Arc& centre, float radius,
                   const VORN::Vector3& dirA, const VORN::Vector3& dirB, const VORN::Vector3& w);
// The view of the circular arc through a, b, c (from a to b through c) as an elliptic arc; false,
// adding nothing, when no such ellipse can be drawn.
bool addSectionEllipseArcThroughPoints(SectionData& sectionData, uint64_t tag, const VORN::Vector3& a,
                                       const VORN::Vector3& b, const VORN::Vector3& c);
// Angle of the 2D vector in (-pi, pi].
float angleOfVector2(const VORN::Vector2& v);

}  // namespace zel
