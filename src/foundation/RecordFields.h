// Field reads and writes of the records that are written by the hundred thousand (bar records
// and their lines): the same bytes and the same results as the Loader and ArchiveWriter calls
// they stand for, decoded and encoded in place.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

// writer.writeString(text): an empty text (most stored names) is its single length byte.
[[gnu::always_inline]] inline void writeTextField(ArchiveWriter& writer, std::string_view text)
{
    if (text.empty())
        writer.writeVarint(0);
    else
        writer.writeString(text);
}

// The raising reads of a Loader (readIntOrThrow, readFloatOrThrow, readCountOrThrow,
// readStringOrThrow, readBoolOrThrow) over a run of fields, decoded from a position of its own.
// The loader's position is set to it by commit() and before every error, so a loader read
// through a FieldReader ends where the same Loader calls would have left it, error or not.
// Between commit() and resync() the loader may be read directly.
class FieldReader {
public:
    explicit FieldReader(Loader& loader) : loader_(loader) { resync(); }
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    Loader& loader() { return loader_; }
    // Hands the position to the loader.
    void commit() { loader_.moveTo(position_); }
    // Takes the loader's position again (after it was read directly).
    void resync()
    {
        const std::string& bytes = loader_.bytes();
        data_ = reinterpret_cast<const uint8_t*>(bytes.data());
        size_ = bytes.size();
        position_ = loader_.position();
        sameFormat_ = !loader_.streamFormatFlag();
    }
    uint64_t position() const { return position_; }
    bool atEnd() const { return position_ >= size_; }
    uint64_t bytesLeft() const { return position_ < size_ ? size_ - position_ : 0; }

    [[gnu::always_inline]] int32_t readInt()
    {
        int64_t v;
        if (!decode(v, 6)) [[unlikely]]
            fail();
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
    }
    // Loader::readInt: false, with the position kept, where readIntOrThrow would raise.
    [[gnu::always_inline]] bool tryReadInt(int32_t& out)
    {
        int64_t v;
        if (!decode(v, 6))
            return false;
        out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
        return true;
    }
    [[gnu::always_inline]] float readFloat()
    {
        int64_t v;
        if (!sameFormat_ || !decode(v, 6)) [[unlikely]]
            fail();
        return std::bit_cast<float>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
    }
    [[gnu::always_inline]] bool readBool()
    {
        int64_t v;
        if (!decode(v, 3)) [[unlikely]]
            fail();
        return v != 0;
    }
    // A count of items of at least minBytesPerItem bytes that must fit into what is left.
    [[gnu::always_inline]] int32_t readCount(size_t minBytesPerItem)
    {
        const int32_t count = readInt();
        if (count < 0 ||
            static_cast<uint64_t>(count) * std::max<size_t>(minBytesPerItem, 1) > bytesLeft()) [[unlikely]]
            fail();
        return count;
    }
    // Length, then the bytes; out is left as it was on an error (the position then stays
    // behind a length that was read).
    [[gnu::always_inline]] void readString(std::string& out)
    {
        int64_t length;
        if (atEnd() || !decode(length, 10)) [[unlikely]]
            fail();
        const uint64_t n = static_cast<uint64_t>(length);
        if (length < 0 || n > size_ || n > bytesLeft()) [[unlikely]]
            fail();
        if (n == 0)
            out.clear();
        else
            out.assign(reinterpret_cast<const char*>(data_) + position_, static_cast<size_t>(n));
        position_ += n;
    }

    // Commits the position and raises LoaderError.
    [[noreturn, gnu::cold, gnu::noinline]] void fail()
    {
        commit();
        throw LoaderError();
    }

private:
    // The decoding of Loader::decodeLimited, on this reader's position (Loader keeps its own
    // copy: factoring the two into one function slowed the Loader's reads by a tenth).
    [[gnu::always_inline]] bool decode(int64_t& out, unsigned maxBytes)
    {
        if (position_ >= size_)
            return false;
        const uint64_t left = size_ - position_;
        const uint8_t* p = data_ + position_;
        uint8_t byte = p[0];
        uint64_t magnitude = byte & 0x3F;
        const bool negative = (byte & 0x40) != 0;
        uint64_t count = 1;
        if (byte & 0x80) {
            // No value takes more than ten bytes (6 + 9 x 7 bits): beyond them the shift would pass
            // the 64 bits, which is undefined, so a wider limit is taken as ten.
            const uint64_t limit = maxBytes < left ? (maxBytes < 10 ? maxBytes : 10) : (left < 10 ? left : 10);
            unsigned shift = 6;
            do {
                if (count >= limit)
                    return false;
                byte = p[count];
                magnitude |= static_cast<uint64_t>(byte & 0x7F) << shift;
                shift += 7;
                ++count;
            } while (byte & 0x80);
        }
        out = static_cast<int64_t>(negative ? uint64_t{0} - magnitude : magnitude);
        position_ += count;
        return true;
    }

    Loader& loader_;
    const uint8_t* data_ = nullptr;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    bool sameFormat_ = true;
};

}  // namespace zel
