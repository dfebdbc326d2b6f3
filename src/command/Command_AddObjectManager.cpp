#include "command/Command_AddObjectManager.h"

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "model/BaseObject.h"

namespace zel {

Command_AddObjectManager::Command_AddObjectManager() = default;
Command_AddObjectManager::~Command_AddObjectManager() = default;

bool Command_AddObjectManager::preparePanelEdit()
{
    // A slab panel in the opened group is the panel items are placed on.
    CommandHost* host = commandHost();
    if (!host)
        return false;
    for (const auto& object : host->openedGroup())
        if (object && object->getTypeFlag() == 0x100000)
            return true;
    return false;
}

}  // namespace zel
