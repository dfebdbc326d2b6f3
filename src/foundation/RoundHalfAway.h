// Rounding to the nearest integer, halves away from zero, as std::lround gives it, without the
// call into the maths library for the values a drawing or a record meets (magnitudes below 2^62):
// the truncated integer and the fraction left over are both exact in double, so the fraction's
// comparison with one half decides exactly as lround does. Other values (larger, infinite, NaN)
// are handed to std::lround itself.
#pragma once

#include <cmath>
#include <cstdint>

namespace zel {

inline int64_t roundHalfAway(double x)
{
    if (!(std::fabs(x) < 0x1p62))
        return int64_t(std::lround(x));
    const int64_t whole = int64_t(x);
    const double fraction = x - double(whole);
    if (fraction >= 0.5)
        return whole + 1;
    if (fraction <= -0.5)
        return whole - 1;
    return whole;
}

}  // namespace zel
