#include "wallpart/subwall_warm.h"

namespace zel {

subwall_warm::subwall_warm() { kind = kWarm; }

void subwall_warm::updateRenderData() {}

}  // namespace zel
