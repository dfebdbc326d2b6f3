#include "foundation/ArchiveWriter.h"

namespace zel {

ArchiveWriter::ArchiveWriter()
{
    writeVarint(0);
}

void appendVarint(std::string& out, int64_t value)
{
    const bool negative = value < 0;
    // Magnitude in unsigned arithmetic, so that the most negative value gives 2^63.
    const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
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

void ArchiveWriter::writeVarint(int64_t value)
{
    appendVarint(bytes_, value);
}

void ArchiveWriter::writeString(std::string_view bytes)
{
    writeVarint(static_cast<int64_t>(bytes.size()));
    bytes_.append(bytes.data(), bytes.size());
}

}  // namespace zel
