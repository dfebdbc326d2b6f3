// Writer of the archive stream: the one byte format that every model class, settings record,
// layout and server message is saved into. Values are appended in order to an in-memory byte
// buffer; the format carries no names or type marks, so a reader must read back exactly what
// was written.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace zel {

// Archive version that every saver of the program writes at the head of its blocks.
inline constexpr int32_t kArchiveVersion = 516;

// Longest varint encoding of a 64-bit value.
inline constexpr size_t kMaxVarintBytes = 10;

// Writes the varint encoding of one value at out (room for kMaxVarintBytes) and returns its
// length; the same bytes as appendVarint.
inline size_t encodeVarint(char* out, int64_t value)
{
    const bool negative = value < 0;
    // Magnitude in unsigned arithmetic, so that the most negative value gives 2^63.
    const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    uint64_t rest = magnitude >> 6;
    char* p = out;
    *p++ = static_cast<char>((rest != 0 ? 0x80 : 0) | (negative ? 0x40 : 0) | (magnitude & 0x3F));
    while (rest != 0) {
        const uint64_t group = rest & 0x7F;
        rest >>= 7;
        *p++ = static_cast<char>((rest != 0 ? 0x80 : 0) | group);
    }
    return static_cast<size_t>(p - out);
}

class ArchiveWriter {
public:
    // Starts the stream with its format flag (always 0).
    ArchiveWriter();
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter& other);
    ArchiveWriter(ArchiveWriter&& other) noexcept;
    ArchiveWriter& operator=(const ArchiveWriter& other);
    ArchiveWriter& operator=(ArchiveWriter&& other) noexcept;

    // Signed 64-bit value as a sign-and-magnitude varint of 1 to 10 bytes (not zigzag):
    // first byte = continuation bit 7, sign bit 6, low 6 magnitude bits; then 7 bits a byte.
    // Records are written a few bytes at a time, so the common case is one room check and the
    // stores; growing is out of line.
    void writeVarint(int64_t value)
    {
        if (capacity_ - used_ < kMaxVarintBytes)
            grow(kMaxVarintBytes);
        used_ += encodeVarint(data_ + used_, value);
    }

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
    void writeBlock(const ArchiveWriter& block) { writeString(block.view()); }

    // The bytes written so far as a string; the reference stays the writer's, and is brought up
    // to date by each call (a later write shows only after the next call).
    const std::string& bytes() const;
    // The bytes written so far; the writer is left empty.
    std::string takeBytes();
    // Starts the stream again with its format flag, keeping the buffer's room: a writer reused
    // for one record after another writes each into the same warm memory.
    void restart();
    // Bytes the buffer has room for.
    size_t capacity() const { return capacity_; }
    size_t size() const { return used_; }
    // The bytes written so far, valid until the next write.
    std::string_view view() const { return {data_, used_}; }

private:
    // Makes room for at least `more` bytes behind the used ones.
    void grow(size_t more);

    char* data_ = nullptr;
    size_t used_ = 0;
    size_t capacity_ = 0;
    // What bytes() hands out: always a prefix of the buffer, extended on demand.
    mutable std::string text_;
};

// Appends the varint encoding of one value to a byte string.
void appendVarint(std::string& out, int64_t value);

}  // namespace zel
