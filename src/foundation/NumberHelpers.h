// Small numeric and text helpers shared by dialogs, tables and exports.
#pragma once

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

// True when the text is not empty and holds only the characters "0123456789.+-" ("1e5" is not).
bool isNumberToken(std::string_view text);

}  // namespace zel
