/*
 * Hashes numbers, text and pairs of ids with MurmurHash3 under one shared Seed, which keeps ids
 * from all these routes comparable.
 */
#include "vorn/core/IdString.h"

#include "vorn/core/MurmurHash3.h"

namespace VORN {

IdString::IdString(uint32_t value)
{
    MurmurHash3_x86_32(&value, sizeof(value), Seed, &mHash);
}

IdString::IdString(const char* text) : IdString(std::string_view(text ? text : ""))
{
}

IdString::IdString(const std::string& text) : IdString(std::string_view(text))
{
}

IdString::IdString(std::string_view text) : mHash(murmurHash3(text, Seed))
{
}

void IdString::operator+=(IdString other)
{
    // Both hashes are copied before mHash is overwritten; their order matters, so a + b and b + a
    // generally differ.
    const uint32_t both[2] = {mHash, other.mHash};
    MurmurHash3_x86_32(both, sizeof(both), Seed, &mHash);
}

IdString IdString::operator+(IdString other) const
{
    IdString sum(*this);
    sum += other;
    return sum;
}

std::string IdString::getFriendlyText() const
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text(8, '0');
    // The lowest four bits go last: 0x1A gives "0000001A".
    for (int i = 0; i < 8; ++i)
        text[7 - i] = digits[(mHash >> (4 * i)) & 0xF];
    return text;
}

}  // namespace VORN
