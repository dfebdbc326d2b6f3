// The writer's number formatting as it was before its fast forms (every value through the shortest
// std::to_chars, then a point and an upper-case exponent): the reference the formatting is
// compared with.
#pragma once

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace formernumber {

inline std::string formatDouble(double value) {
    if (!std::isfinite(value) || value == 0.0)
        return "0.0";
    char digits[40];
    const auto res = std::to_chars(digits, digits + sizeof digits, value);
    const std::string s(digits, res.ptr);
    const size_t e = s.find('e');
    std::string mantissa = s.substr(0, e);
    if (mantissa.find('.') == std::string::npos)
        mantissa += ".0";
    if (e == std::string::npos)
        return mantissa;
    return mantissa + "E" + s.substr(e + 1);
}

}  // namespace formernumber
