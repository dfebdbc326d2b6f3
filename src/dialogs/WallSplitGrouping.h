// The grouping of the wall split panel: the sections of the collected walls clustered by their
// boxes, and per cluster on a worker the united outlines with the network of centre lines. One
// collection's data live in a work object that the panel and every grouping task co-own, so
// that hiding the panel or collecting again while tasks run frees nothing a task still writes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dialogs/WallSplitGroup.h"

namespace zel {

class ElementSection;
struct SectionGroup;

struct WallSplitWork {
    WallSplitWork();
    ~WallSplitWork();
    uint64_t serial = 0;  // the panel's collection serial when the work began
    std::vector<ElementSection> sections;
    std::shared_ptr<std::vector<SectionGroup>> clusters;
    // Sized before any task starts; the task of cluster i writes only groups[i].
    std::vector<GUI_WallSplit::WallGroup> groups;
};

// The clusters of the sections and one empty group each.
std::shared_ptr<WallSplitWork> makeWallSplitWork(std::vector<ElementSection> sections, uint64_t serial);

// One cluster into its group: the sections the union refuses first, unchanged, then the united
// polygons; the segment records of all the cluster's sections appended to the first section's;
// then the centre lines of the sections (none when no wall thickness is found).
void buildWallGroup(const SectionGroup& cluster, GUI_WallSplit::WallGroup& group);

// Groups every cluster, one child task each on the pool; progress (fraction) and done run on the
// thread that called this, through the task messages, done once after every cluster. Without a
// pool everything runs here before it returns.
void startWallGrouping(const std::shared_ptr<WallSplitWork>& work, std::function<void(float)> progress,
                       std::function<void(const std::shared_ptr<WallSplitWork>&)> done);

}  // namespace zel
