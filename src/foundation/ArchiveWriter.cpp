/*
 * Manages the memory behind the archive stream: a malloc'ed buffer that values are appended to,
 * and a string copy of it that is made only when someone asks for one. Since bytes() judges that
 * copy by its length alone, whatever empties or replaces the buffer must clear text_ as well.
 * Copies own their own buffer, while moves hand it over and leave the source empty.
 */
#include "foundation/ArchiveWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace zel {

namespace {

// Most records are a few hundred bytes; larger ones double from there.
constexpr size_t kFirstCapacity = 256;

}  // namespace

ArchiveWriter::ArchiveWriter()
{
    // The flag takes one byte, so a new writer has size 1, not 0.
    writeVarint(0);
}

ArchiveWriter::~ArchiveWriter()
{
    std::free(data_);
}

ArchiveWriter::ArchiveWriter(const ArchiveWriter& other) : text_(other.text_)
{
    // An empty source may have no buffer at all, so nothing is allocated or copied for it.
    if (other.used_ != 0) {
        grow(other.used_);
        std::memcpy(data_, other.data_, other.used_);
        used_ = other.used_;
    }
}

ArchiveWriter::ArchiveWriter(ArchiveWriter&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      used_(std::exchange(other.used_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      text_(std::move(other.text_))
{
    // A moved-from string may still hold text; left there, bytes() on the emptied source would
    // return it.
    other.text_.clear();
}

ArchiveWriter& ArchiveWriter::operator=(const ArchiveWriter& other)
{
    if (this != &other) {
        // The copy is made first, so running out of memory leaves this writer unchanged.
        ArchiveWriter copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ArchiveWriter& ArchiveWriter::operator=(ArchiveWriter&& other) noexcept
{
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        used_ = std::exchange(other.used_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        text_ = std::move(other.text_);
        other.text_.clear();
    }
    return *this;
}

void ArchiveWriter::grow(size_t more)
{
    // With 250 of 256 bytes used, 10 more give 512 by doubling; 2000 more give 2250, because
    // doubling would not be enough.
    const size_t capacity = std::max({capacity_ * 2, used_ + more, kFirstCapacity});
    void* data = std::realloc(data_, capacity);
    // A failed realloc keeps the old block, so data_ is replaced only after this check and the
    // writer stays usable.
    if (!data)
        throw std::bad_alloc();
    data_ = static_cast<char*>(data);
    capacity_ = capacity;
}

void appendVarint(std::string& out, int64_t value)
{
    const bool negative = value < 0;
    // Magnitude in unsigned arithmetic, so that the most negative value gives 2^63.
    const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Example: -100 has magnitude 100, so the low six bits are 36 and the rest is 1. The bytes are
    // 0xE4 (continuation, sign, 36) and 0x01. The largest magnitude, 2^63, needs this first byte
    // and nine groups of 7 bits, which fills the ten bytes exactly.
    uint64_t rest = magnitude >> 6;
    // Composed on the stack and appended once: records are written a few bytes at a time.
    char groups[10];
    size_t n = 0;
    groups[n++] = static_cast<char>((rest != 0 ? 0x80 : 0) | (negative ? 0x40 : 0) | (magnitude & 0x3F));
    while (rest != 0) {
        const uint64_t group = rest & 0x7F;
        rest >>= 7;
        groups[n++] = static_cast<char>((rest != 0 ? 0x80 : 0) | group);
    }
    out.append(groups, n);
}

void ArchiveWriter::writeString(std::string_view bytes)
{
    // The bytes may be this writer's own (a block written into itself): growing moves them.
    const bool own = data_ && bytes.data() >= data_ && bytes.data() < data_ + capacity_;
    const size_t offset = own ? size_t(bytes.data() - data_) : 0;
    // Room is checked for the longest possible length prefix, so the prefix and the bytes can be
    // stored without a second check.
    if (capacity_ - used_ < kMaxVarintBytes + bytes.size())
        grow(kMaxVarintBytes + bytes.size());
    if (own)
        bytes = std::string_view(data_ + offset, bytes.size());
    used_ += encodeVarint(data_ + used_, static_cast<int64_t>(bytes.size()));
    // An empty view may carry a null pointer, which memmove must not be given.
    if (!bytes.empty())
        std::memmove(data_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

const std::string& ArchiveWriter::bytes() const
{
    // Only the missing tail is copied: with 300 bytes in text_ and 340 used, 40 are appended.
    if (text_.size() < used_)
        text_.append(data_ + text_.size(), used_ - text_.size());
    return text_;
}

std::string ArchiveWriter::takeBytes()
{
    std::string out;
    // A complete text_ is moved out without copying; a shorter one is stale, so the buffer is
    // copied instead.
    if (text_.size() == used_)
        out = std::move(text_);
    else
        out.assign(data_, used_);
    text_.clear();
    used_ = 0;
    return out;
}

void ArchiveWriter::restart()
{
    // The buffer and its capacity stay. Unlike takeBytes, this writes the flag again, so the
    // writer is ready for a new stream.
    text_.clear();
    used_ = 0;
    writeVarint(0);
}

}  // namespace zel
