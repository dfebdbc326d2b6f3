#include "app/LayerServices.h"

namespace zel {

void registerObjectCoreServices() {}

}  // namespace zel
