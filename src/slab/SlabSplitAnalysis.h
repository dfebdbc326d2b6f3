// The split analysis of the automatic modelling: the recognised slab outlines of every floor,
// shrunk by their floor's outline offset, planned together and handed back per floor.
#pragma once

#include <memory>
#include <vector>

#include "slab/PlateSplitPlanner.h"

namespace zel {

class BaseObject;
class FloorLayer;

// For every floor (in order) the split records of its recognised slab outlines (search results
// of kind 4 that are not hidden and, unless `keepExcluded`, not excluded). Each outline first
// takes the outline offset of its floor's slab settings, else of the project default; all are
// planned together with the project default settings. Records whose outline is gone are left
// out. Application thread.
std::vector<std::shared_ptr<SplitRecords>> analyseSlabSplits(const std::vector<std::shared_ptr<BaseObject>>& floors,
                                                             bool keepExcluded = false);

}  // namespace zel
