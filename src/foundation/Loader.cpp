/*
 * Reads typed values from an owned byte buffer through one shared position, which a successful
 * read moves behind its value. Numbers and string lengths are decoded by decodeLimited, which
 * leaves the position alone when it fails. The raising forms wrap the plain ones and return the
 * reader, so calls can be chained. Construction consumes the format flag first and, in the derived
 * class, the version next, so later reads start behind them.
 */
#include "foundation/Loader.h"

#include "vorn/core/UTFString.h"

#include <algorithm>

namespace zel {

Loader::Loader(std::string bytes) : buffer_(std::move(bytes))
{
    bool flag = false;
    if (readBool(flag))
        streamFlag_ = flag ? 1 : 0;
}

Loader::Loader(const void* data, size_t size) : Loader(std::string(static_cast<const char*>(data), size)) {}

// The plain varint read is called once per value by the readers that only walk a stream: it
// starts on a cache line of its own, so that its decoding loop runs at the same speed whatever
// code the linker places before it.
[[gnu::aligned(64)]] bool Loader::readVarint(int64_t& out)
{
    return readLimited(out, 10);
}

bool Loader::readLimited(int64_t& out, unsigned maxBytes)
{
    return decodeLimited(out, maxBytes);
}

void Loader::throwLoaderError()
{
    throw LoaderError();
}

bool Loader::readString(std::string& out)
{
    int64_t length;
    if (!decodeLimited(length, 10))
        return false;
    // A negative length counts as huge.
    const uint64_t n = static_cast<uint64_t>(length);
    // Checked before any copying, so a corrupt length cannot cause a huge allocation. The position
    // already stands behind the length here, and a refusal leaves it there.
    if (length < 0 || n > buffer_.size() || n > bytesLeft())
        return false;
    // Most stored texts are empty.
    if (n == 0)
        out.clear();
    else
        out.assign(buffer_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return true;
}

Loader& Loader::readStringOrThrow(std::string& out)
{
    if (atEnd() || !readString(out))
        throw LoaderError();
    return *this;
}

Loader& Loader::readUtfString(VORN::UTFString& out)
{
    std::string bytes;
    readStringOrThrow(bytes);
    out = VORN::UTFString(bytes);
    return *this;
}

Loader& Loader::readInt64OrThrow(int64_t& out)
{
    if (atEnd() || !readVarint(out))
        throw LoaderError();
    return *this;
}

Loader& Loader::readCountOrThrow(int32_t& count, size_t minBytesPerItem)
{
    int64_t wide;
    int32_t narrow;
    readIntOrThrow(narrow);
    wide = narrow;
    if (wide < 0 || static_cast<uint64_t>(wide) * std::max<size_t>(minBytesPerItem, 1) > bytesLeft())
        throw LoaderError();
    count = narrow;
    return *this;
}

Loader& Loader::readCountOrThrow(int64_t& count, size_t minBytesPerItem)
{
    int64_t v;
    readInt64OrThrow(v);
    const uint64_t per = std::max<size_t>(minBytesPerItem, 1);
    // Dividing avoids a product that could wrap past 64 bits: with 10 bytes left and 4 per item
    // the limit is 2, so a count of 3 raises.
    if (v < 0 || static_cast<uint64_t>(v) > bytesLeft() / per)
        throw LoaderError();
    count = v;
    return *this;
}

bool Loader::readTag(std::string_view expected)
{
    std::string text;
    if (!readString(text))
        text.clear();
    // An unreadable string therefore matches an empty expected text.
    return text == expected;
}

bool Loader::seekTag(std::string_view tag, uint64_t start)
{
    // An offset equal to the size still counts: an empty tag is found there.
    if (start <= buffer_.size()) {
        const size_t found = buffer_.find(tag, static_cast<size_t>(start));
        if (found != std::string::npos) {
            position_ = found + tag.size();
            return true;
        }
    }
    position_ = buffer_.size();
    return false;
}

Loader_includeVersion::Loader_includeVersion(std::string bytes) : Loader(std::move(bytes))
{
    readVersion();
}

Loader_includeVersion::Loader_includeVersion(const void* data, size_t size) : Loader(data, size)
{
    readVersion();
}

void Loader_includeVersion::readVersion()
{
    int32_t v = 0;
    if (readInt(v))
        version_ = v;
    else
        version_ = 0;
    // With a one-byte flag and version 70, stored as 0x86 0x01, this is 3.
    behindVersion_ = position_;
}

}  // namespace zel
