#include "slab/plateSetting.h"

#include <algorithm>
#include <cmath>

namespace zel {

bool plateSetting::setToppingThickness(float value)
{
    if (slabType == 0) {
        if (!(value > 0.0f && value <= 0.5005f) || std::fabs(value - toppingThickness) <= 0.0005f)
            return false;
    } else if (slabType == 1) {
        const float low = std::max(1.5f * panelThickness, 0.075f) - 0.0005f;
        const float high = 0.3f - panelThickness + 0.0005f;
        if (!(value >= low && value <= high) || std::fabs(value - toppingThickness) <= 0.0005f)
            return false;
    } else {
        tcHeelHeight += value - toppingThickness;
    }
    toppingThickness = value;
    groupIndex = -1;
    return true;
}

std::shared_ptr<plateSetting> projectDefaultPlateSetting()
{
    static const std::shared_ptr<plateSetting> setting = std::make_shared<plateSetting>();
    return setting;
}

}  // namespace zel
