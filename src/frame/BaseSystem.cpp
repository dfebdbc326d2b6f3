#include "frame/BaseSystem.h"

#include "frame/StartupFolder.h"

namespace zel {

BaseSystem::BaseSystem()
{
    initStartupFolder();
}

}  // namespace zel
