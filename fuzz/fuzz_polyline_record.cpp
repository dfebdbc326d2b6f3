// The polyline records (a multi-line with its lines and vertices) read from outside bytes at any
// archive version: a read either succeeds or raises "Loader error"; a record that was read
// writes out and reads back to the same bytes.
//
// Input: bytes 0-1 = archive version (little-endian, taken mod 600), byte 2 = merge flag, the
// rest = the record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "geometry/RecordMergeContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int32_t version = static_cast<int32_t>((data[0] | (data[1] << 8)) % 600);
    zel::RecordMergeContext merge;
    merge.merging = (data[2] & 1) != 0;
    zel::MultiLine lines;
    try {
        zel::Loader loader(data + 3, size - 3);
        lines.load(loader, version, merge);
    } catch (const zel::LoaderError&) {
        return 0;
    }
    // Whatever was read must be usable and write out as a current record that reads back the same.
    lines.getArea(false, false);
    zel::ArchiveWriter first;
    lines.save(first);
    zel::MultiLine again;
    zel::Loader loader(first.bytes());
    again.load(loader, 516, zel::RecordMergeContext{});
    zel::ArchiveWriter second;
    again.save(second);
    if (first.bytes() != second.bytes())
        __builtin_trap();
    return 0;
}
