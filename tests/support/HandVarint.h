// The archive's varint, written by hand for fixtures so that they do not depend on the program's
// own writer: sign and magnitude, the first byte with the continuation bit 7, the sign bit 6 and
// the low six bits of the magnitude, then seven bits a byte.
#pragma once

#include <cstdint>
#include <string>

inline void handVarint(std::string& out, int64_t value)
{
    const bool negative = value < 0;
    uint64_t m = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    uint8_t first = uint8_t(m & 0x3F) | (negative ? 0x40 : 0);
    m >>= 6;
    if (m)
        first |= 0x80;
    out.push_back(char(first));
    while (m) {
        uint8_t b = uint8_t(m & 0x7F);
        m >>= 7;
        if (m)
            b |= 0x80;
        out.push_back(char(b));
    }
}
