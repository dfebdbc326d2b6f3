// Frames of a section swept along a polyline (bars): the section's local Z follows the path and
// its local X/Y are stretched at joints so that consecutive pieces meet in a mitre.
#pragma once

#include <utility>
#include <vector>

#include "vorn/core/Matrix3.h"
#include "vorn/core/Vector3.h"

namespace zel {

// Steps of the path shorter than this (squared length) do not set a frame's direction; a path
// with no longer step leaves the frames as they were.
inline constexpr float kSweepShortestStepSquared = 1e-7f;

// One frame per path point (resized to the point count). Returns (ok, folded): ok is false for
// fewer than two points; folded is true when the path turns back on itself at an interior point.
// scales, when given, scales each frame uniformly (one value per point).
std::pair<bool, bool> computeSweepFrames(const std::vector<VORN::Vector3>& path, bool closed,
                                         std::vector<VORN::Matrix3>& frames,
                                         const std::vector<float>* scales = nullptr);
// The same frames through Matrix3's own products, as they were first computed (the oracle of
// computeSweepFrames).
std::pair<bool, bool> computeSweepFramesByMatrixCalls(const std::vector<VORN::Vector3>& path, bool closed,
                                                      std::vector<VORN::Matrix3>& frames,
                                                      const std::vector<float>* scales = nullptr);

}  // namespace zel
