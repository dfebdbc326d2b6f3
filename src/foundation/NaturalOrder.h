// Natural order of names: a name is read as tokens, runs of ASCII digits ('0' to '9') and the
// text between them. Digit runs compare by their numeric value (leading zeros do not count, runs
// of any length, never converted to a machine integer), text runs byte by byte as signed bytes,
// so bytes 0x80 and up (Chinese text) sort before ASCII. At one position a digit run sorts before
// a text run, and of two texts where one is a prefix of the other the shorter comes first; a name
// with fewer tokens comes first when all common tokens are equal. Names that differ only in
// leading zeros ("a01", "a1") are equivalent: callers that need a fixed order sort stably.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// One token of a name. A text run has value -1 and its bytes in text; a digit run has a value of
// 0 or more (its number, saturated at INT32_MAX, for display only) and in text its digits without
// leading zeros ("" for zero), which is what the comparison uses.
struct NameToken {
    int32_t value = -1;
    std::string text;
    bool isNumber() const { return value >= 0; }
};

// B12a3 gives B, 12, a, 3; abc gives one text token; an empty name none.
std::vector<NameToken> splitNameTokens(std::string_view s);

// 1 when a comes first, -1 when b comes first, 0 when equal.
int32_t compareNameTokens(const std::vector<NameToken>& a, const std::vector<NameToken>& b);

// True when a sorts before b (compareNameTokens of their tokens gives 1), without allocating.
bool naturalOrderLess(std::string_view a, std::string_view b);

// A sort key of the name: two names' keys compare (as plain strings) exactly as the names do in
// natural order, equivalent names giving equal keys. For sorting many names, each key made once.
std::u16string naturalOrderKey(std::string_view s);
// The key appended to out (many keys in one buffer).
void appendNaturalOrderKey(std::string_view s, std::u16string& out);

}  // namespace zel
