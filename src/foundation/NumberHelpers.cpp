#include "foundation/NumberHelpers.h"

#include <cmath>

namespace zel {

double powerOfTen(int n)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    return n >= 0 && n < 16 ? kPowers[n] : std::pow(10.0, n);
}

float roundToDecimals(float x, int n)
{
    if (n < 0)
        return 0.0f;
    const double a = powerOfTen(n);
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
