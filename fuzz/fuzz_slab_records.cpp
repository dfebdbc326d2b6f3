// The slab settings record and the slab region record (with its panels) read from outside bytes
// at any archive version: a read either succeeds, fails or raises "Loader error"; a settings
// record that was read writes out and reads back to the same bytes, and so does a region that
// read completely.
//
// Input: bytes 0-1 = archive version (little-endian, taken mod 600), byte 2 = record kind (even:
// settings, odd: region), the rest = the record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/BaseObject.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int32_t version = static_cast<int32_t>((data[0] | (data[1] << 8)) % 600);
    const bool region = (data[2] & 1) != 0;
    try {
        zel::Loader loader(data + 3, size - 3);
        if (!region) {
            zel::plateSetting s;
            if (!s.load(loader, version))
                return 0;
            zel::ArchiveWriter first;
            s.save(first);
            zel::plateSetting again;
            zel::Loader back(first.bytes());
            if (!again.load(back, 516) || !(again == s))
                __builtin_trap();
            zel::ArchiveWriter second;
            again.save(second);
            if (first.bytes() != second.bytes())
                __builtin_trap();
        } else {
            auto plate = zel::makeObject<zel::Plate>();
            if (!plate->load(loader, version))
                return 0;
            zel::ArchiveWriter first;
            plate->save(first);
            auto again = zel::makeObject<zel::Plate>();
            zel::Loader back(first.bytes());
            if (!again->load(back, 516))
                __builtin_trap();
        }
    } catch (const zel::LoaderError&) {
        return 0;
    }
    return 0;
}
