#include "foundation/NumberHelpers.h"

#include <cmath>

namespace zel {

float roundToDecimals(float x, int n)
{
    if (n < 0)
        return 0.0f;
    const double a = std::pow(10.0, n);
    const double t = std::trunc((std::fabs(double(x)) + 0.5 / a) * a);
    float v = float(t / a);
    if (std::signbit(x))
        v = -v;
    // The float product is part of the result users see; keep it in single precision.
    const float b = float(a);
    const float product = b * v;
    return std::trunc(product) / b;
}

bool isNumberToken(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789.+-") == std::string_view::npos;
}

}  // namespace zel
