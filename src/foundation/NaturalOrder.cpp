#include "foundation/NaturalOrder.h"

#include <algorithm>
#include <climits>

namespace zel {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Signed byte order: 0x80..0xFF before 0x00..0x7F.
int compareSignedBytes(char a, char b)
{
    const auto sa = static_cast<signed char>(a), sb = static_cast<signed char>(b);
    return sa < sb ? -1 : (sa > sb ? 1 : 0);
}

// Digit strings without leading zeros: the shorter is the smaller number, equal lengths compare
// digit by digit. <0 when a is smaller.
int compareDigitRuns(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string_view significantDigits(std::string_view run)
{
    size_t i = 0;
    while (i < run.size() && run[i] == '0')
        ++i;
    return run.substr(i);
}

// Three-way natural comparison of the two names: <0 a first, >0 b first, 0 equivalent.
int compareNames(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = isDigit(a[i]), db = isDigit(b[j]);
        if (da && db) {
            size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            if (const int c = compareDigitRuns(significantDigits(a.substr(i, ei - i)),
                                               significantDigits(b.substr(j, ej - j))))
                return c;
            i = ei;
            j = ej;
            continue;
        }
        // A digit where the other name goes on with text: either a number token meets a text
        // token, or one text run ended where the other goes on (the shorter text first); the
        // name at its digit comes first in both cases.
        if (da != db)
            return da ? -1 : 1;
        if (const int c = compareSignedBytes(a[i], b[j]))
            return c;
        ++i;
        ++j;
    }
    // The name that ended has fewer tokens, or a text token that is a prefix of the other's.
    const bool endA = i >= a.size(), endB = j >= b.size();
    if (endA && endB)
        return 0;
    return endA ? -1 : 1;
}

}  // namespace

std::vector<NameToken> splitNameTokens(std::string_view s)
{
    std::vector<NameToken> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t e = i;
        if (isDigit(s[i])) {
            while (e < s.size() && isDigit(s[e]))
                ++e;
            NameToken t;
            const std::string_view digits = significantDigits(s.substr(i, e - i));
            t.text.assign(digits);
            int64_t v = 0;
            for (char c : digits) {
                v = v * 10 + (c - '0');
                if (v > INT32_MAX) {
                    v = INT32_MAX;
                    break;
                }
            }
            t.value = int32_t(v);
            out.push_back(std::move(t));
        } else {
            while (e < s.size() && !isDigit(s[e]))
                ++e;
            out.push_back(NameToken{-1, std::string(s.substr(i, e - i))});
        }
        i = e;
    }
    return out;
}

int32_t compareNameTokens(const std::vector<NameToken>& a, const std::vector<NameToken>& b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t k = 0; k < n; ++k) {
        const NameToken& x = a[k];
        const NameToken& y = b[k];
        if (x.isNumber() != y.isNumber())
            return x.isNumber() ? 1 : -1;
        if (x.isNumber()) {
            if (const int c = compareDigitRuns(x.text, y.text))
                return c < 0 ? 1 : -1;
            continue;
        }
        const size_t m = x.text.size() < y.text.size() ? x.text.size() : y.text.size();
        for (size_t p = 0; p < m; ++p)
            if (const int c = compareSignedBytes(x.text[p], y.text[p]))
                return c < 0 ? 1 : -1;
        if (x.text.size() != y.text.size())
            return x.text.size() < y.text.size() ? 1 : -1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? 1 : -1;
    return 0;
}

bool naturalOrderLess(std::string_view a, std::string_view b)
{
    return compareNames(a, b) < 0;
}

std::u16string naturalOrderKey(std::string_view s)
{
    std::u16string key;
    key.reserve(s.size() + 4);
    appendNaturalOrderKey(s, key);
    return key;
}

void appendNaturalOrderKey(std::string_view s, std::u16string& key)
{
    // A digit run is 1, its count of significant digits (two units), then those digits: below every text
    // unit, and the shorter number first. A text byte is 2 + its signed value + 128, keeping the
    // signed byte order. A name that ends first is a prefix of the other's key.
    // The units are written in place: a digit run of n bytes takes at most 3 + n <= 4n units, a
    // text byte one, so four units a byte always suffice.
    const size_t start = key.size();
    key.resize(start + 4 * s.size());
    char16_t* out = key.data() + start;
    size_t i = 0;
    while (i < s.size()) {
        if (isDigit(s[i])) {
            size_t e = i;
            while (e < s.size() && isDigit(s[e]))
                ++e;
            const std::string_view digits = significantDigits(s.substr(i, e - i));
            const uint32_t length = uint32_t(std::min<size_t>(digits.size(), 0xFFFFFFFFu));
            *out++ = char16_t(1);
            *out++ = char16_t(length >> 16);
            *out++ = char16_t(length & 0xFFFF);
            for (char c : digits)
                *out++ = char16_t(c);
            i = e;
            continue;
        }
        *out++ = char16_t(2 + int(static_cast<signed char>(s[i])) + 128);
        ++i;
    }
    key.resize(size_t(out - key.data()));
}

}  // namespace zel
