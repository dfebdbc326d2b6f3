// Small numeric and text helpers shared by dialogs, tables and exports.
#pragma once

#include <cmath>
#include <string_view>

namespace zel {

// Rounds x to n decimals the way every table of the program shows its values: halves away from
// zero in double, then the result is re-truncated in single precision, which can take the unit
// back. Examples: (2.5, 0) -> 3; (0.125, 2) -> 0.13f; (2.345, 2) -> 2.34f, because 100 x 2.35f
// is 234.99998f. A negative n gives 0.
float roundToDecimals(float x, int n);
// 10 to the power n as std::pow(10.0, n) gives it; the powers a sheet's decimals use (0 to 15,
// exact doubles) from a table.
double powerOfTen(int n);

// std::lround(x), halves away from zero, worked out inline for |x| below 2^52 (the library call
// is the larger part of rounding a figure in the bar grouping loops): the integer part is cut off
// exactly and the fraction left, exact as well, decides the step. Larger, infinite and
// not-a-number figures go to std::lround itself.
inline long roundToLong(double x)
{
    if (!(std::fabs(x) < 4503599627370496.0))
        return std::lround(x);
    long whole = static_cast<long>(x);
    const double fraction = x - static_cast<double>(whole);
    if (fraction >= 0.5)
        ++whole;
    else if (fraction <= -0.5)
        --whole;
    return whole;
}

// True when the text is not empty and holds only the characters "0123456789.+-" ("1e5" is not).
bool isNumberToken(std::string_view text);

}  // namespace zel
