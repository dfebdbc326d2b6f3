// A name reduced to its 32-bit hash, for cheap comparison and map keys. Two names are the same
// IdString when their hashes agree; the text itself is not kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace VORN {

class IdString {
public:
    // The engine's string-hash seed.
    static constexpr uint32_t Seed = 982448743u;

    IdString() = default;
    explicit IdString(uint32_t value);
    IdString(const char* text);
    IdString(const std::string& text);
    IdString(std::string_view text);

    // Folds another name into this one: the hash of the eight bytes of both hashes, this first.
    void operator+=(IdString other);
    IdString operator+(IdString other) const;

    bool operator==(const IdString&) const = default;
    bool operator<(const IdString& other) const { return mHash < other.mHash; }

    // The hash as eight upper-case hexadecimal digits, for messages and logs.
    std::string getFriendlyText() const;

    uint32_t mHash = 0;
};

}  // namespace VORN
