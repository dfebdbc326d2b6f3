#include "app/LayerServices.h"

namespace zel {

void registerOutputServices() {}

}  // namespace zel
