// Readers of typed command input: lists of whole numbers, lists of lengths (typed in millimetres,
// returned in metres) and points. Locale-free; they never throw and report unusable text through
// the valid flag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

struct IntegerList {
    bool valid = false;
    std::vector<int32_t> values;
};

struct CoordinateList {
    bool valid = false;
    std::vector<float> values;  // metres
};

struct PointInput {
    bool valid = false;
    VORN::Vector3 point{0, 0, 0};
};

// Runs of "-0123456789" each give one number read from the run's start ("1-2" gives 1, a lone
// "-" gives 0); the text must begin with such a character. A number outside the 32-bit range
// makes the whole list invalid.
IntegerList parseIntegerList(std::string_view text);
// Runs of "-0123456789." each give one length in millimetres, returned in metres; the scan starts
// at position 1 when startAfterAt (the text begins with '@'). A run that reads as no number gives
// 0; a number outside the float range makes the list invalid.
CoordinateList parseCoordinateList(std::string_view text, bool startAfterAt);
// One number: that distance from base towards cursor; two (x, y): the plan point at base's
// height; three (x, y, z): the point (x, z, -y). A leading '@' is skipped. Anything else is
// invalid with (0, 0, 0).
PointInput parsePointInput(std::string_view text, const VORN::Vector3& base, const VORN::Vector3& cursor);

// Prints "参数错误，请重新输入......" as a hint.
void reportInvalidInput();

}  // namespace zel
