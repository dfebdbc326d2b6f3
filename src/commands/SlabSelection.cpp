#include "commands/SlabSelection.h"

#include "building/SelectionSet.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "model/BaseObject.h"

namespace zel {

bool selectionHoldsOnlySlabs()
{
    CommandHost* host = commandHost();
    const SelectionSet* selection = host ? host->selection() : nullptr;
    if (!selection || selection->objects.empty())
        return false;
    for (const auto& object : selection->objects) {
        const uint32_t type = object ? object->getTypeFlag() : 0;
        if (type != 0x80000 && type != 0x100000)
            return false;
    }
    return true;
}

}  // namespace zel
