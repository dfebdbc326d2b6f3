#include "layout/DimItem.h"

#include <cmath>

namespace zel {

void DimItem::setStyle(const dim_style& value)
{
    if (!style)
        style = std::make_shared<dim_style>();
    *style = value;
    updateGeometry();
}

void DimItem::updateGeometry()
{
    lengthText = std::to_string(static_cast<int64_t>(std::lround(double(length()) * 1000.0)));
}

}  // namespace zel
