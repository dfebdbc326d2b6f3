#include "app/LayerServices.h"

#include <mutex>

namespace zel {

void registerLayerServices()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerObjectCoreServices();
        registerMemberServices();
        registerOutputServices();
    });
}

}  // namespace zel
