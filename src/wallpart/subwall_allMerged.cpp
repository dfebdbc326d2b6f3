#include "wallpart/subwall_allMerged.h"

#include "wall/Wall_prefab3D.h"

namespace zel {

subwall_allMerged::subwall_allMerged()
{
    kind = kAllMerged;
    setSecondCustomColour({0.14117648f, 0.37254903f, 0.47058824f});
    setCustomColour({0.14117648f / 2, 0.37254903f / 2, 0.47058824f / 2});
    updateColours();
}

void subwall_allMerged::updateCollisionData()
{
    subwall_base::updateCollisionData();
    if (std::shared_ptr<Wall_prefab3D> wall = owningWall())
        wall->updateCollisionData();
}

}  // namespace zel
