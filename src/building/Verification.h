// Comparison of a stored model with its regenerated copy: components matched by their boxes in
// plan, and the report lines; and the clash marks drawn at the clash points of bars.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;

struct MatchBox {
    VORN::Vector3 centre;
    VORN::Vector3 halfSize;  // already shrunk to 0.9
    BaseObject* object = nullptr;
};

using MatchedPairs = std::vector<std::pair<BaseObject*, BaseObject*>>;

// The candidate whose centre equals the box centre within 0.01 (the first such), else the nearest
// one whose centre lies inside the box and whose box holds the box centre (in x and z); null.
BaseObject* findNearestMatch(const MatchBox& box, const std::vector<MatchBox>& candidates);
void matchComponents(BaseObject& stored, BaseObject& copy, uint32_t typeFlag, uint32_t boxMask, MatchedPairs& matched,
                     std::vector<BaseObject*>& unmatched);
// The count line and the name lines of one kind, each passed to `log`.
void appendComparisonLines(const std::string& line, const std::vector<BaseObject*>& mismatched,
                           const std::vector<BaseObject*>& unmatched, const MatchedPairs& matched,
                           const std::function<void(const std::string&)>& log);

// A clash recorded on an item: the other item (may be gone) and the position.
struct ClashRecord {
    std::weak_ptr<const void> other;
    std::array<float, 3> position{0, 0, 0};
};
using ClashPointMap = std::map<std::pair<const void*, const void*>, std::array<float, 3>>;
void collectClashPoints(ClashPointMap& map, const void* item, const std::vector<ClashRecord>& records);
// Four points per clash point: two strokes 0.05 by 0.05 crossing in the horizontal plane.
std::vector<VORN::Vector3> clashMarkPositions(const ClashPointMap& map);

}  // namespace zel
