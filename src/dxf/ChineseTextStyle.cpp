/*
 * Decodes the text by hand, one UTF-8 character at a time, and stops at the first code point in
 * one of the ranges tested at the end of the loop.
 */
#include "dxf/ChineseTextStyle.h"

#include <cstdint>
#include <cstring>

namespace zel {

bool hasChineseCharacters(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            // ASCII is none of those characters, nor the start of one: passed over eight bytes
            // at a time while they are all ASCII.
            ++p;
            while (end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, sizeof word);
                // A set top bit in one of the eight bytes means a byte that is not ASCII: the
                // outer loop goes on singly up to it.
                if (word & 0x8080808080808080ull)
                    break;
                p += 8;
            }
            continue;
        }
        int extra = 0;
        std::uint32_t code = lead;
        if (lead >= 0xF0 && lead < 0xF8) {
            extra = 3;
            code = lead & 0x07u;
        } else if (lead >= 0xE0) {
            extra = 2;
            code = lead & 0x0Fu;
        } else if (lead >= 0xC0) {
            extra = 1;
            code = lead & 0x1Fu;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0u) != 0x80u)
                return false;
            // The bytes E4 B8 AD give 0x4, then 0x138, then 0x4E2D, which lies in the first range
            // below.
            code = (code << 6) | (p[i] & 0x3Fu);
        }
        p += extra + 1;
        if ((code >= 0x2E80 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF) ||
            (code >= 0xFF00 && code <= 0xFFEF) || (code >= 0x20000 && code <= 0x2FA1F))
            return true;
    }
    return false;
}

}  // namespace zel
