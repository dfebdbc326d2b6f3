// Re-splitting slab regions into panels by the splitting settings, as the object context menu
// asks for it.
#pragma once

#include <memory>
#include <vector>

namespace zel {

struct BuildingRecord;
class Plate;

// Answers of regeneratePanelsBySetting.
inline constexpr int kPanelsRegenerated = 0;
inline constexpr int kNothingToRegenerate = 254;

// Re-splits the slab regions of a building by strategy 0 (local optimum), 1 (whole building),
// 2 (floor) or 3 (by outline and split lines). Runs to its end before it returns: each live
// region re-anchors its split data and queues its panels for rebuilding. kPanelsRegenerated
// when regions were re-split (also for an empty list); kNothingToRegenerate for an unknown
// strategy or when every region is removed.
int regeneratePanelsBySetting(BuildingRecord& building, const std::vector<std::shared_ptr<Plate>>& regions,
                              int strategy);

}  // namespace zel
