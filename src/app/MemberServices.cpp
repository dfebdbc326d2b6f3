#include "app/LayerServices.h"

namespace zel {

void registerMemberServices() {}

}  // namespace zel
