/*
 * Constructing a system calls initStartupFolder after its message-queue base exists.
 */
#include "runtime/BaseSystem.h"

#include "foundation/StartupFolder.h"

namespace zel {

BaseSystem::BaseSystem()
{
    initStartupFolder();
}

}  // namespace zel
