// Reader of the archive stream (see ArchiveWriter). Non-raising reads return false and leave the
// position where the read began; the "OrThrow" forms raise LoaderError ("Loader error"), the one
// error of the format. The error never leaves the operation that started a read: the reader of a
// whole project, record or reply catches it and reports its own failure.
#pragma once

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace VORN {
class UTFString;
}

namespace zel {

// Raised on any short or malformed read; its text is exactly "Loader error".
class LoaderError : public std::runtime_error {
public:
    LoaderError() : std::runtime_error("Loader error") {}
};

class Loader {
public:
    // Copies the bytes and reads the stream's format flag (as a bool); a stream too short to
    // hold one leaves the flag 0.
    explicit Loader(std::string bytes);
    Loader(const void* data, size_t size);
    virtual ~Loader() = default;

    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // --- non-raising reads ------------------------------------------------------------------
    // Fails when no byte with bit 7 clear occurs within 10 bytes or before the end.
    bool readVarint(int64_t& out);
    // Low 32 bits of a varint of at most 6 bytes.
    bool readInt(int32_t& out)
    {
        int64_t v;
        if (!decodeLimited(v, 6))
            return false;
        out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
        return true;
    }
    // Non-zero is true; at most 3 bytes.
    bool readBool(bool& out)
    {
        int64_t v;
        if (!decodeLimited(v, 3))
            return false;
        out = v != 0;
        return true;
    }
    // Low 32 bits while the stream's format flag equals the reader's (always 0), else 0.
    bool readWord32(uint32_t& out)
    {
        int64_t v;
        if (!decodeLimited(v, 6))
            return false;
        out = streamFlag_ == readerFlag_ ? static_cast<uint32_t>(static_cast<uint64_t>(v)) : 0u;
        return true;
    }
    // readWord32 taken as an IEEE-754 bit pattern.
    bool readFloat(float& out)
    {
        uint32_t w;
        if (!readWord32(w))
            return false;
        out = std::bit_cast<float>(w);
        return true;
    }
    // Length varint, then the bytes; fails (position behind the length) when they run past the end.
    bool readString(std::string& out);

    // --- raising reads (also raise when the position is already at the end) ------------------
    // The word and float forms also raise when the stream's format flag differs from the
    // reader's, where the plain forms would give 0.
    Loader& readIntOrThrow(int32_t& out)
    {
        if (!readInt(out))
            throwLoaderError();
        return *this;
    }
    Loader& readBoolOrThrow(bool& out)
    {
        if (!readBool(out))
            throwLoaderError();
        return *this;
    }
    // A stream of the other format marker would give every word as 0: a record read that way
    // would load silently wrong, so the raising forms refuse it.
    Loader& readWord32OrThrow(uint32_t& out)
    {
        if (streamFlag_ != readerFlag_ || !readWord32(out))
            throwLoaderError();
        return *this;
    }
    Loader& readFloatOrThrow(float& out)
    {
        if (streamFlag_ != readerFlag_ || !readFloat(out))
            throwLoaderError();
        return *this;
    }
    Loader& readStringOrThrow(std::string& out);
    // A string field decoded as UTF-8 into the engine's string type (broken UTF-8 becomes U+FFFD).
    Loader& readUtfString(VORN::UTFString& out);
    Loader& readInt64OrThrow(int64_t& out);

    // A record or element count that must fit into what is left: raises when it is negative or
    // when count x minBytesPerItem exceeds the bytes left. Readers size containers only by it.
    Loader& readCountOrThrow(int32_t& count, size_t minBytesPerItem = 1);
    Loader& readCountOrThrow(int64_t& count, size_t minBytesPerItem = 1);

    // x, y, z, w by readWord32; any type with those float members serves.
    template <class Q>
    Loader& readQuaternion(Q& q)
    {
        if (atEnd())
            throw LoaderError();
        float x, y, z, w;
        if (streamFlag_ != readerFlag_ || !readFloat(x) || !readFloat(y) || !readFloat(z) || !readFloat(w))
            throw LoaderError();
        q.x = x;
        q.y = y;
        q.z = z;
        q.w = w;
        return *this;
    }

    // Consumes the next string; true when it equals the expected text. Never raises; a string
    // that cannot be read counts as empty.
    bool readTag(std::string_view expected);
    // Searches the raw bytes for the text from the given offset; found: the position moves just
    // behind it; not found: to the end of the buffer.
    bool seekTag(std::string_view tag, uint64_t start);
    bool seekTag(std::string_view tag) { return seekTag(tag, position_); }
    // The position of seekTag with an empty text from the offset (found right there while the
    // offset is within the buffer), put in place.
    void moveTo(uint64_t at) { position_ = at < buffer_.size() ? at : buffer_.size(); }

    // --- state ---------------------------------------------------------------------------------
    uint64_t position() const { return position_; }
    uint64_t size() const { return buffer_.size(); }
    // The whole stream the reader reads, from its format flag on.
    const std::string& bytes() const { return buffer_; }
    uint64_t bytesLeft() const { return position_ < buffer_.size() ? buffer_.size() - position_ : 0; }
    bool atEnd() const { return position_ >= buffer_.size(); }
    bool streamFormatFlag() const { return streamFlag_ != 0; }
    int32_t version() const { return version_; }
    const std::string& buffer() const { return buffer_; }

protected:
    // Reads a varint of at most maxBytes bytes; puts the position back on failure.
    bool readLimited(int64_t& out, unsigned maxBytes);
    // The decoding itself, inline for the typed reads of records (a value of one byte takes no
    // loop); readLimited is its out-of-line form.
    bool decodeLimited(int64_t& out, unsigned maxBytes)
    {
        if (position_ >= buffer_.size())
            return false;
        const uint64_t left = buffer_.size() - position_;
        const auto* p = reinterpret_cast<const uint8_t*>(buffer_.data()) + position_;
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
                // Bits shifted past the 64th are dropped; unsigned arithmetic keeps that well defined.
                magnitude |= static_cast<uint64_t>(byte & 0x7F) << shift;
                shift += 7;
                ++count;
            } while (byte & 0x80);
        }
        out = static_cast<int64_t>(negative ? uint64_t{0} - magnitude : magnitude);
        position_ += count;
        return true;
    }
    [[noreturn]] static void throwLoaderError();

    uint8_t streamFlag_ = 0;
    uint8_t readerFlag_ = 0;
    uint64_t position_ = 0;
    std::string buffer_;
    int32_t version_ = 0;
};

// A Loader whose stream begins with a version behind the format flag.
class Loader_includeVersion : public Loader {
public:
    explicit Loader_includeVersion(std::string bytes);
    Loader_includeVersion(const void* data, size_t size);

    // Position just behind the version (where it would begin when it could not be read).
    uint64_t positionBehindVersion() const { return behindVersion_; }

private:
    void readVersion();
    uint64_t behindVersion_ = 0;
};

}  // namespace zel
