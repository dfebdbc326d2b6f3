// The program's standard conversions between wide (UTF-16) and UTF-8 text, over the string
// library. Both end at the first NUL; text that is not valid in its encoding converts to empty.
#pragma once

#include <string>
#include <string_view>

namespace zel {

std::string toUtf8(std::u16string_view wide);
std::u16string fromUtf8(std::string_view utf8);

}  // namespace zel
