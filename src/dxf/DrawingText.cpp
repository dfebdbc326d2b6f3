#include "dxf/DrawingText.h"

#include <iconv.h>

#include <cstdint>

#include "foundation/RebarGrades.h"
#include "vorn/core/MurmurHash3.h"

namespace zel {

namespace {

constexpr uint32_t kNameHashSeed = 982448743u;

bool validUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size())
                return false;
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// One double-byte character of code page 936 as UTF-8; empty when the pair is not a character.
std::string convertPair(unsigned char lead, unsigned char trail)
{
    iconv_t cd = iconv_open("UTF-8", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 2, outLeft = sizeof out;
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || inLeft != 0)
        return {};
    return std::string(out, sizeof out - outLeft);
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isFormatLetter(char c)
{
    return c == 'p' || c == 'f' || c == 'F' || c == 'W' || c == 'H' || c == 'A';
}

}  // namespace

std::pair<bool, std::string> decodeDrawingText(std::string_view bytes)
{
    if (validUtf8(bytes))
        return {true, std::string(bytes)};
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    bool ok = true;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // A lead byte at the very end has no character: the text cannot be read.
        if (i + 1 >= bytes.size()) {
            ok = false;
            break;
        }
        const std::string ch = convertPair(c, static_cast<unsigned char>(bytes[i + 1]));
        if (ch.empty()) {
            ok = false;
            break;
        }
        out += ch;
        ++i;
    }
    if (ok && validUtf8(out))
        return {true, out};
    return {false, std::to_string(VORN::murmurHash3(bytes, kNameHashSeed))};
}

std::pair<size_t, std::string> readTextCode(std::string_view t, size_t p)
{
    if (p >= t.size())
        return {0, {}};
    const char c0 = t[p];
    const char c1 = p + 1 < t.size() ? t[p + 1] : '\0';
    const char c2 = p + 2 < t.size() ? t[p + 2] : '\0';
    const bool has1 = p + 1 < t.size(), has2 = p + 2 < t.size();

    if (c0 == '{') {
        const size_t close = t.find('}', p);
        if (close == std::string_view::npos)
            return {1, "{"};
        const size_t consumed = close - p + 1;
        if (has1 && c1 == '\\' && has2 && isFormatLetter(c2)) {
            const size_t semi = t.find(';', p);
            if (semi == std::string_view::npos || semi > close)
                return {consumed, {}};
            return {consumed, std::string(t.substr(semi + 1, close - semi - 1))};
        }
        if (has1 && c1 == '\\')
            return {consumed, {}};
        return {consumed, std::string(t.substr(p + 1, close - p - 1))};
    }
    if (c0 == '\\') {
        if (!has1)
            return {1, "\\"};
        if (c1 == 'P')
            return {2, "\n"};
        if (isFormatLetter(c1)) {
            const size_t semi = t.find(';', p);
            return {semi == std::string_view::npos ? t.size() - p : semi - p + 1, {}};
        }
        if (c1 == '{' || c1 == '}')
            return {2, std::string(1, c1)};
        if (c1 == 'L')
            return {2, {}};
        if (c1 == 'U' || c1 == 'u') {
            if (has2 && c2 == '{')
                return {2, {}};
            size_t q = p + 2;
            const bool plus = q < t.size() && t[q] == '+';
            if (plus)
                ++q;
            if (q + 4 <= t.size() && isHex(t[q]) && isHex(t[q + 1]) && isHex(t[q + 2]) && isHex(t[q + 3])) {
                const uint32_t cp = static_cast<uint32_t>(std::stoul(std::string(t.substr(q, 4)), nullptr, 16));
                // A surrogate half is no character on its own and would make the text invalid
                // UTF-8: dropped like the control characters.
                std::string out;
                if (cp >= 32 && !(cp >= 0xD800 && cp <= 0xDFFF))
                    appendUtf8(out, cp);
                return {q + 4 - p, out};
            }
            return {plus ? 3u : 2u, {}};
        }
        return {1, "\\"};
    }
    if (c0 == '%' && has1 && c1 == '%' && has2) {
        if (c2 >= '0' && c2 <= '9') {
            size_t q = p + 2;
            uint32_t code = 0;
            while (q < t.size() && q < p + 5 && t[q] >= '0' && t[q] <= '9') {
                code = code * 10 + static_cast<uint32_t>(t[q] - '0');
                ++q;
            }
            // A NUL or another control character would cut or garble the text: dropped.
            std::string out;
            if (code >= 32)
                appendUtf8(out, code);
            return {q - p, out};
        }
        if (c2 == 'c' || c2 == 'C')
            return {3, rebarGradeSymbolScene(0)};
    }
    if (c0 == '[' || c0 == ']')
        return {1, std::string("\\") + c0};
    return {0, {}};
}

std::string stripTextCodes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t p = 0;
    while (p < text.size()) {
        auto [n, replacement] = readTextCode(text, p);
        if (n > 0) {
            out += replacement;
            p += n;
        } else {
            out += text[p];
            ++p;
        }
    }
    return out;
}

}  // namespace zel
