// Reading the numbers typed into the settings boxes: one parser for every box, independent of the
// locale, and the bound beyond which a typed value is refused before it is turned into an integer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zel {

// Typed values whose magnitude lies beyond this are refused ("输入的数据有误，请重新输入......"):
// no box of the settings panels takes more, and an integer conversion of such a value would be
// undefined.
inline constexpr double kDialogNumberLimit = 1e7;

// The decimal number the text begins with (blanks before it and a sign allowed, '.' as the decimal
// point whatever the locale), and nothing when the text does not begin with a finite number.
std::optional<double> leadingDialogNumber(std::string_view text);

// The integer the text begins with (blanks before it and a sign allowed), read in the C locale;
// nothing when the text does not begin with one or it lies beyond a 32-bit integer.
std::optional<int32_t> leadingDialogInteger(std::string_view text);

// True when a number can be read from the text and nothing but white space follows it; false for
// an empty text, trailing characters or a text that does not start with a number.
bool isNumber(std::string_view text);

}  // namespace zel
