#include "command/Command_AddObjectManager.h"

#include "model/BaseObject.h"

namespace zel {

Command_AddObjectManager::Command_AddObjectManager() = default;
Command_AddObjectManager::~Command_AddObjectManager() = default;

bool Command_AddObjectManager::preparePanelEdit()
{
    // No slab panel can be opened for item placement yet.
    return false;
}

}  // namespace zel
