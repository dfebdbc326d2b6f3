// The recognised-component record and a floor's search results block read from outside bytes at
// any archive version. A read either succeeds or raises "Loader error"; what was read writes out
// and reads back to the same bytes.
//
// Input: bytes 0-1 = archive version (little-endian, taken mod 600), byte 2 = which reader
// (even: one record, odd: the block), the rest = the record or block (format flag first).
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace {

// Saved under the ids they were read with, so that a second save repeats the first.
void takeReadIds(zel::BPCSearch& search)
{
    for (const auto& [kind, list] : search.results)
        for (const auto& r : list)
            r->runtimeId = r->fileId;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int32_t version = static_cast<int32_t>((data[0] | (data[1] << 8)) % 600);
    const bool block = (data[2] & 1) != 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    try {
        if (!block) {
            zel::SearchResult result(nullptr, 0);
            zel::Loader l(bytes);
            result.load(l, version);
            result.runtimeId = result.fileId;
            zel::ArchiveWriter w1;
            result.save(w1);
            zel::SearchResult again(nullptr, 0);
            zel::Loader back(w1.bytes());
            again.load(back, 516);
            again.runtimeId = again.fileId;
            zel::ArchiveWriter w2;
            again.save(w2);
            if (w1.bytes() != w2.bytes() || !back.atEnd())
                __builtin_trap();
        } else {
            zel::BPCSearch search;
            zel::Loader l(bytes);
            search.load(l, version);
            takeReadIds(search);
            zel::ArchiveWriter w1;
            search.save(w1);
            zel::BPCSearch again;
            zel::Loader back(w1.bytes());
            again.load(back, 516);
            takeReadIds(again);
            zel::ArchiveWriter w2;
            again.save(w2);
            if (w1.bytes() != w2.bytes() || !back.atEnd())
                __builtin_trap();
        }
    } catch (const zel::LoaderError&) {
    }
    return 0;
}
