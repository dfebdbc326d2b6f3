// Re-splitting slab regions into panels by the splitting settings, as the object context menu,
// the settings dialogs and the format command ask for it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zel {

struct BuildingRecord;
class Plate;
class plateSetting;
class plateSplitData;
class SearchResult;
class ThreadTaskBase;
struct PanelGroup;

// Answers of regeneratePanelsBySetting.
inline constexpr int kPanelsRegenerated = 0;
inline constexpr int kNoRegionGroup = -2;
inline constexpr int kNothingToRegenerate = 254;

// The part of the slab settings that decides a panel layout: the joint mode, then three pairs of
// lengths in whole millimetres packed as first * 65536 + second: (maximum width, minimum width),
// (joint minimum, joint maximum), (maximum length, maximum width), the widths and joints of the
// joint mode in force.
using SlabLayoutKey = std::array<uint32_t, 4>;
SlabLayoutKey slabLayoutKey(const plateSetting& setting);

// The layout search of one group: new layouts for the outlines, counted against the panel
// groups of the context. The default is the split planner (direction segments followed when
// byOutline); tests put a recording or failing search here.
using SlabLayoutSearch = std::function<std::vector<std::shared_ptr<plateSplitData>>(
    const std::vector<std::shared_ptr<SearchResult>>& outlines, const plateSetting& setting, bool byOutline,
    const std::vector<const PanelGroup*>& context)>;
void setSlabLayoutSearch(SlabLayoutSearch search);

// One group of regions with equal layout keys, as a worker computes its layouts: reads the model
// and the context only, and writes nothing but `layouts`.
struct RelayoutGroup {
    std::vector<Plate*> regions;
    std::vector<std::shared_ptr<SearchResult>> outlines;
    std::vector<std::shared_ptr<plateSplitData>> layouts;
};
// The worker body: 0, or -1 when the search failed (the group's regions then keep their panels).
int relayoutPlateGroup(ThreadTaskBase* task, RelayoutGroup& group, const std::vector<const PanelGroup*>& context,
                       int mode);

// Re-splits the slab regions: strategy 0 (local optimum), 1 (whole building), 2 (the regions'
// floors) or 3 (by outline and split lines). Regions are grouped by layout key; one worker task
// per group computes the layouts, counted against the current panels of the other regions the
// strategy names; then the layouts are applied here, on the calling thread, group by group.
// Strategy 3 searches and applies by outline: the panels follow the split lines and pieces of the
// recognised outlines. The other strategies queue the regions' floors for the per-frame panel
// refresh. A failed group prints "重新切分失败!" and leaves its regions as they were. Returns
// kPanelsRegenerated when the work ran (also for an empty list), kNoRegionGroup when no region
// could be grouped, kNothingToRegenerate for an unknown strategy.
int regeneratePanelsBySetting(BuildingRecord& building, const std::vector<std::shared_ptr<Plate>>& regions,
                              int strategy);

}  // namespace zel
