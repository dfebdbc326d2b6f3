// Which kind of scene memory (dynamic or static) a movable object lives in.
#pragma once

#include "vorn/core/SceneTypes.h"

namespace VORN {

class ObjectMemoryManager {
public:
    explicit ObjectMemoryManager(SceneMemoryMgrTypes type) : mType(type) {}
    SceneMemoryMgrTypes getMemoryManagerType() const { return mType; }

private:
    SceneMemoryMgrTypes mType;
};

}  // namespace VORN
