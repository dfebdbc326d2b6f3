// The stair, column and ring-bar records read from outside bytes at any archive version: a read
// either succeeds or raises "Loader error"; a record that was read writes out and reads back to
// the same bytes.
//
// Input: bytes 0-1 = archive version (little-endian, taken mod 600), byte 2 = record kind (mod 5:
// flight settings, column settings, legacy stair block up to 404, legacy block 405-463, ring
// bar), the rest = the record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "column/ColumnSetting2.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/RebarData_Ring.h"
#include "stair/LegacyStairBlock.h"

namespace {

template <class Record>
void roundTrip(const Record& record)
{
    zel::ArchiveWriter first;
    record.save(first);
    Record again;
    zel::Loader loader(first.bytes());
    again.load(loader, 516);
    zel::ArchiveWriter second;
    again.save(second);
    if (first.bytes() != second.bytes())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int32_t version = static_cast<int32_t>((data[0] | (data[1] << 8)) % 600);
    const int kind = data[2] % 5;
    try {
        zel::Loader loader(data + 3, size - 3);
        switch (kind) {
        case 0: {
            zel::subStairSetting s;
            s.load(loader, version);
            roundTrip(s);
            break;
        }
        case 1: {
            zel::ColumnSetting2 s;
            s.load(loader, version);
            roundTrip(s);
            break;
        }
        case 2:
        case 3: {
            zel::LegacyStairRecord legacy;
            if (kind == 2)
                zel::readLegacyStairBlock(legacy, loader, version);
            else
                zel::readLegacyStairBlock405(legacy, loader, version);
            const zel::stairSetting st = zel::legacyToStairSetting(legacy);
            roundTrip(zel::legacyToFlightSetting(legacy));
            (void)st;
            break;
        }
        default: {
            zel::RebarData_Ring ring;
            ring.load(loader, version);
            // The property named by the record is not in the (empty) library: no lines.
            ring.rebuild();
            if (!ring.shape.lines.empty())
                __builtin_trap();
            break;
        }
        }
    } catch (const zel::LoaderError&) {
        return 0;
    }
    return 0;
}
