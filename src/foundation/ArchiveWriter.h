// Writer of the archive stream: the one byte format that every model class, settings record,
// layout and server message is saved into. Values are appended in order to an in-memory byte
// string; the format carries no names or type marks, so a reader must read back exactly what
// was written.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace zel {

// Archive version that every saver of the program writes at the head of its blocks.
inline constexpr int32_t kArchiveVersion = 516;

class ArchiveWriter {
public:
    // Starts the stream with its format flag (always 0).
    ArchiveWriter();

    // Signed 64-bit value as a sign-and-magnitude varint of 1 to 10 bytes (not zigzag):
    // first byte = continuation bit 7, sign bit 6, low 6 magnitude bits; then 7 bits a byte.
    void writeVarint(int64_t value);

    // Integers of any width: signed ones sign-extended, unsigned ones zero-extended.
    template <class T>
        requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
    void writeInt(T value)
    {
        if constexpr (std::is_signed_v<T>)
            writeVarint(static_cast<int64_t>(value));
        else
            writeVarint(static_cast<int64_t>(static_cast<uint64_t>(value)));
    }

    void writeBool(bool value) { writeVarint(value ? 1 : 0); }

    // A 32-bit word (enumeration or bit set), zero-extended.
    void writeWord32(uint32_t value) { writeVarint(static_cast<int64_t>(value)); }

    // IEEE-754 single-precision bit pattern taken as a signed 32-bit integer, sign-extended.
    void writeFloat(float value) { writeVarint(std::bit_cast<int32_t>(value)); }

    // Byte count as a varint, then the bytes as they are.
    void writeString(std::string_view bytes);

    // x, y, z, w as four floats; any type with those members serves.
    template <class Q>
    void writeQuaternion(const Q& q)
    {
        writeFloat(q.x);
        writeFloat(q.y);
        writeFloat(q.z);
        writeFloat(q.w);
    }

    // A nested block: a complete stream of its own, stored as one string.
    void writeBlock(const ArchiveWriter& block) { writeString(block.bytes()); }

    const std::string& bytes() const { return bytes_; }
    std::string takeBytes() { return std::move(bytes_); }
    size_t size() const { return bytes_.size(); }

private:
    std::string bytes_;
};

// Appends the varint encoding of one value to a byte string.
void appendVarint(std::string& out, int64_t value);

}  // namespace zel
