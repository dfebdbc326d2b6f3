#include "wallpart/subwall_allMerged.h"

namespace zel {

subwall_allMerged::subwall_allMerged() { kind = kAllMerged; }

void subwall_allMerged::updateCollisionData() { subwall_base::updateCollisionData(); }

}  // namespace zel
