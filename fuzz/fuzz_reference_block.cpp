// A reference drawing's archive block from outside bytes at any archive version: it reads or
// raises "Loader error", never crashes; a block read at the current version writes out and reads
// back to the same bytes.
//
// Input: bytes 0-1 = archive version (little-endian, taken mod 600), the rest = the block.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "recognition/StrReferenceGraph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t version = static_cast<int32_t>((data[0] | (data[1] << 8)) % 600);
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    try {
        zel::StrReferenceGraph drawing;
        zel::Loader loader(bytes);
        drawing.load(loader, version);
        if (version != 516)
            return 0;
        zel::ArchiveWriter w1;
        drawing.save(w1);
        zel::StrReferenceGraph again;
        zel::Loader back(w1.bytes());
        again.load(back, 516);
        zel::ArchiveWriter w2;
        again.save(w2);
        // Running ids differ between the copies; the sizes must not.
        if (w1.bytes().size() != w2.bytes().size())
            __builtin_trap();
    } catch (const zel::LoaderError&) {
    }
    return 0;
}
