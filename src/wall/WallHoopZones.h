// The collectors of the wall's hoop-zone step and tie clean-up, open to tests and benchmarks.
#pragma once

#include <utility>
#include <vector>

#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

class RebarBatch;
class RebarData;

// A vertical bar inside a hoop zone with its extent across the thickness and the radii of the
// bars at its two sides.
struct ZoneVertical {
    float x = 0, lowZ = 0, highZ = 0, lowRadius = 0, highRadius = 0;
};

// A part tie in the wall plane.
struct TieCandidate {
    float x = 0, y = 0;
    RebarData* bar = nullptr;
};

// Bars of the group (at `origin` in the wall) whose lowest point lies in the zone's height and
// whose x-range meets it: (lowest y, radius), one per level within 0.01.
void collectZoneLevels(const RebarBatch& group, const VORN::Vector3& origin, const Wall_prefab3D::Rect& zone,
                       std::vector<std::pair<float, float>>& out);
// Vertical bars of the group inside the zone, merged by x within 0.001.
void collectZoneVerticals(const RebarBatch& group, const VORN::Vector3& origin, const Wall_prefab3D::Rect& zone,
                          std::vector<ZoneVertical>& out);
// Makes the group hold exactly n live hoops (bars of other kinds removed; hoops reused).
void setHoopCount(RebarBatch& group, size_t n);

std::vector<TieCandidate> collectTieCandidates(const Wall_prefab3D& wall);
// Plane positions of every bar edge that crosses the thickness (part horizontal bars and zone
// hoops).
std::vector<VORN::Vector2> collectCrossingPoints(const Wall_prefab3D& wall);
// Which ties have a crossing point closer than their radius + 0.05: through a grid of cells, and
// by testing every pair (the reference the grid must match).
std::vector<bool> tiesToRemove(const std::vector<TieCandidate>& ties, const std::vector<VORN::Vector2>& points);
std::vector<bool> tiesToRemovePairwise(const std::vector<TieCandidate>& ties,
                                       const std::vector<VORN::Vector2>& points);

}  // namespace zel
