// Link groups: derived point lists an object keeps about its neighbours.
#include <mutex>

#include "model/BaseObject.h"
#include "model/CheckMarks.h"
#include "vorn/core/Quaternion.h"

namespace zel {

void BaseObject::addLinkPoints(int32_t key, const std::vector<VORN::Vector3>& floorPoints)
{
    // The frames from the floor down to this object, outermost first.
    std::vector<std::shared_ptr<const BaseObject>> chain;
    std::shared_ptr<const BaseObject> at = shared_from_this();
    while (at && at->getTypeFlag() != 0x10) {
        chain.push_back(at);
        at = at->owner.lock();
    }
    std::vector<VORN::Vector3> local = floorPoints;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const VORN::Vector3 position = (*it)->getPosition();
        const VORN::Vector3 scale = (*it)->getScale();
        const VORN::Quaternion inverse = (*it)->getOrientation().Inverse();
        for (VORN::Vector3& p : local) {
            p = inverse * (p - position);
            p = VORN::Vector3(scale.x != 0 ? p.x / scale.x : p.x, scale.y != 0 ? p.y / scale.y : p.y,
                              scale.z != 0 ? p.z / scale.z : p.z);
        }
    }
    {
        std::lock_guard<VORN::LightweightMutex> lock(childLock);
        std::vector<VORN::Vector3>& group = linkGroups[key];
        group.insert(group.end(), local.begin(), local.end());
    }
    // The points are also a problem marker of that key: the box around them.
    addCheckMarkBox(*this, key, local);
}

void BaseObject::removeLinkGroup(int32_t key)
{
    {
        std::lock_guard<VORN::LightweightMutex> lock(childLock);
        linkGroups.erase(key);
    }
    removeCheckMarkKind(*this, key);
}

}  // namespace zel
