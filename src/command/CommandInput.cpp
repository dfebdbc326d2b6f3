/*
 * Reads typed text into whole numbers, lengths and points without keeping anything between calls.
 * Both list readers walk the text alike: skip to the next number character, take the longest run
 * of them, read the number at its start, then go on behind the run. The point reader builds on the
 * length reader and lets the count of lengths decide what the point means.
 */
#include "command/CommandInput.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/LogBase.h"

namespace zel {

namespace {

bool isIntegerChar(char c)
{
    return c == '-' || (c >= '0' && c <= '9');
}

bool isCoordinateChar(char c)
{
    return isIntegerChar(c) || c == '.';
}

}  // namespace

IntegerList parseIntegerList(std::string_view text)
{
    IntegerList result;
    // Only the first character is checked; further on, any other character merely separates
    // numbers. "3,4 5" gives 3, 4, 5, while " 3" is invalid because of its leading blank.
    if (text.empty() || !isIntegerChar(text.front()))
        return result;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && !isIntegerChar(text[at]))
            ++at;
        if (at >= text.size())
            break;
        size_t end = at;
        while (end < text.size() && isIntegerChar(text[end]))
            ++end;
        // The number at the start of the run; a run that starts with no number ("-", "--5")
        // gives 0, as the C reader does.
        int32_t value = 0;
        const auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + end, value);
        (void)ptr;
        // A fresh list is returned so that numbers read before the overflow are dropped too.
        if (ec == std::errc::result_out_of_range)
            return IntegerList{};
        result.values.push_back(ec == std::errc() ? value : 0);
        at = end;
    }
    result.valid = true;
    return result;
}

CoordinateList parseCoordinateList(std::string_view text, bool startAfterAt)
{
    CoordinateList result;
    size_t at = startAfterAt ? 1 : 0;
    // The length test comes first because a lone "@" starts the scan at position 1, past its end.
    if (at >= text.size() || !isCoordinateChar(text[at]))
        return result;
    while (at < text.size()) {
        while (at < text.size() && !isCoordinateChar(text[at]))
            ++at;
        if (at >= text.size())
            break;
        size_t end = at;
        while (end < text.size() && isCoordinateChar(text[end]))
            ++end;
        double value = 0;
        // Reading stops at a second point, so "1.2.3" gives one length from 1.2; "1e3" is two
        // runs, 1 and 3.
        const auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + end, value,
                                               std::chars_format::fixed);
        (void)ptr;
        if (ec == std::errc::result_out_of_range)
            return CoordinateList{};
        if (ec != std::errc())
            value = 0;
        const double metres = value * 0.001;
        // Checked while still a double, since narrowing a value beyond the float range is
        // undefined.
        if (!std::isfinite(metres) || std::fabs(metres) > static_cast<double>(std::numeric_limits<float>::max()))
            return CoordinateList{};
        result.values.push_back(static_cast<float>(metres));
        at = end;
    }
    result.valid = true;
    return result;
}

PointInput parsePointInput(std::string_view text, const VORN::Vector3& base, const VORN::Vector3& cursor)
{
    PointInput result;
    const CoordinateList list = parseCoordinateList(text, !text.empty() && text.front() == '@');
    if (!list.valid)
        return result;
    const auto& v = list.values;
    if (v.size() == 1) {
        // Typing 1500 goes 1.5 m from base towards the cursor; a negative length goes the opposite
        // way.
        VORN::Vector3 direction = cursor - base;
        direction.normalise();
        result.point = base + direction * v[0];
    } else if (v.size() == 2) {
        // Plan y runs along negative world z: "1000,2000" gives (1, base.y, -2).
        result.point = VORN::Vector3(v[0], base.y, -v[1]);
    } else if (v.size() == 3) {
        result.point = VORN::Vector3(v[0], v[2], -v[1]);
    } else {
        // Four or more lengths leave the result invalid at its default point.
        return result;
    }
    result.valid = true;
    return result;
}

void reportInvalidInput()
{
    consolePrint("参数错误，请重新输入......", kConsoleHint, kConsoleBlack);
}

}  // namespace zel
