// Record bytes written by hand for golden tests: the stream's format flag, then sign-and-magnitude
// varints (bit 7 continuation, bit 6 sign and six magnitude bits in the first byte, seven bits
// in each further byte), floats as the varint of their 32-bit pattern, texts as length and bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

namespace zel::test {

class HandBytes {
public:
    HandBytes() { v(0); }
    HandBytes& v(int64_t value)
    {
        const bool negative = value < 0;
        uint64_t m = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
        uint64_t rest = m >> 6;
        bytes.push_back(char((rest ? 0x80 : 0) | (negative ? 0x40 : 0) | (m & 0x3F)));
        while (rest) {
            const uint64_t group = rest & 0x7F;
            rest >>= 7;
            bytes.push_back(char((rest ? 0x80 : 0) | group));
        }
        return *this;
    }
    HandBytes& i(int32_t x) { return v(x); }
    HandBytes& b(bool x) { return v(x ? 1 : 0); }
    HandBytes& f(float x) { return v(std::bit_cast<int32_t>(x)); }
    HandBytes& s(const std::string& x)
    {
        v(int64_t(x.size()));
        bytes += x;
        return *this;
    }
    std::string bytes;
};

}  // namespace zel::test
