#include "dialogs/DialogNumbers.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace zel {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The number at the start of the text and the position after it.
std::optional<double> readNumber(std::string_view text, size_t& end)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Only digits and the point start a number: from_chars would also take "inf" and "nan".
    if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.'))
        return std::nullopt;
    double value = 0;
    const char* first = text.data() + i;
    const auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
    if (ptr == first)
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Past the double range: an overflow is big enough to be refused, an underflow is zero.
        const std::string_view digits(first, size_t(ptr - first));
        const size_t e = digits.find_first_of("eE");
        value = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-' ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    end = size_t(ptr - text.data());
    return negative ? -value : value;
}

}  // namespace

std::optional<double> leadingDialogNumber(std::string_view text)
{
    size_t end = 0;
    return readNumber(text, end);
}

bool isNumber(std::string_view text)
{
    size_t end = 0;
    if (!readNumber(text, end))
        return false;
    for (size_t i = end; i < text.size(); ++i)
        if (!isBlank(text[i]))
            return false;
    return true;
}

std::optional<int32_t> leadingDialogInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+' && i + 1 < text.size() && text[i + 1] != '-')
        ++i;
    int32_t n = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), n);
    if (error != std::errc() || end == text.data() + i)
        return std::nullopt;
    return n;
}

}  // namespace zel
