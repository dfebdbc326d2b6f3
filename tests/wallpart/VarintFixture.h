// A small writer of archive bytes for hand-made fixtures, kept apart from the program's writer:
// a leading format flag 0, then varints (first byte: continuation bit, sign bit, six low bits;
// further bytes seven bits each), floats as their bit pattern, texts as length and bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "HandVarint.h"

namespace fixture {

class Bytes {
public:
    explicit Bytes(bool withFlag = true)
    {
        if (withFlag)
            data.push_back('\0');
    }
    Bytes& v(int64_t value)
    {
        handVarint(data, value);
        return *this;
    }
    Bytes& f(float value) { return v(std::bit_cast<int32_t>(value)); }
    Bytes& s(const std::string& text)
    {
        v(int64_t(text.size()));
        data += text;
        return *this;
    }
    Bytes& raw(const std::string& bytes)
    {
        data += bytes;
        return *this;
    }
    std::string data;
};

// Deterministic values for seeded fixtures.
class Seq {
public:
    explicit Seq(uint32_t seed) : state(seed ? seed : 1) {}
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float length() { return float(next() % 100000) / 10000.0f + 0.001f; }
    int32_t small() { return int32_t(next() % 7); }
    uint8_t flag() { return uint8_t(next() & 1); }

private:
    uint32_t state;
};

}  // namespace fixture
