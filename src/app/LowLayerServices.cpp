#include "app/LayerServices.h"

namespace zel {

void registerLowLayerServices() {}

}  // namespace zel
