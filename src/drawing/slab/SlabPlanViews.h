// The lifting-point symbol of the slab plan views and floor plans (subPlate::drawPlanViews draws
// the views themselves).
#pragma once

#include <cstdint>
#include <string_view>

#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;

// The position (metres) is turned into millimetres in place. With a mark length (whole
// millimetres) two 8 mm wide marks 100 mm either side in a block of their own on
// "PC-吊点加强筋", turned by the angle (radians); then the "plate_liftpoint" symbol on the layer.
void drawLiftingPointSymbol(DXF_IO& document, VORN::Vector3& position, std::string_view layer, int32_t markLength,
                            float angle);

}  // namespace zel
