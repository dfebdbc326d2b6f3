/*
 * Formats values and points as console text; formatPlanPoint passes each coordinate through
 * formatWhole.
 */
#include "command/CommandText.h"

#include <cstdio>

namespace zel {

std::string formatWhole(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    std::string text(buffer);
    // Small negatives such as -0.3 round to "-0", so the sign is dropped here.
    if (text == "-0")
        text = "0";
    return text;
}

std::string formatPlanPoint(const VORN::Vector3& point)
{
    const double x = static_cast<double>(point.x) * 1000.0;
    const double y = -static_cast<double>(point.z) * 1000.0;
    const double z = static_cast<double>(point.y) * 1000.0;
    return "X=" + formatWhole(x) + " , Y=" + formatWhole(y) + " , Z=" + formatWhole(z);
}

}  // namespace zel
