// UTF-8 <-> UTF-16 conversion for the wide overloads and the .xls strings (private to xl).
#pragma once

#include <string>
#include <string_view>

namespace xl::detail {

// Invalid sequences become U+FFFD; never fails.
std::string toUtf8(std::u16string_view text);
std::u16string toUtf16(std::string_view utf8);

}  // namespace xl::detail
