// The settings libraries on outside bytes: a library section of any kind, opened or merged, and
// a record kept as bytes by the settings editors. Every input must either load or raise
// "Loader error", and whatever loaded must save and load again to the same bytes.
//
// Input: byte 0 = kind (mod 10) and mode (bit 7: merge), the rest = the section body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int kind = data[0] % zel::kPropertyKindCount;
    const bool merge = (data[0] & 0x80) != 0;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

    zel::PropertyLibrary& library = zel::getPropertyLibrary(kind);
    library.clear();
    try {
        zel::Loader loader(body);
        if (merge)
            library.loadMerging(loader);
        else
            library.load(loader);
        // What loaded saves and reads back to the same bytes.
        zel::ArchiveWriter first;
        library.save(first);
        zel::Loader again(first.bytes());
        library.load(again);
        zel::ArchiveWriter second;
        library.save(second);
        check(first.bytes() == second.bytes());
    } catch (const zel::LoaderError&) {
    }

    // The same bytes as a record kept by a settings editor.
    if (auto record = library.createRecord("fuzz")) {
        try {
            record->loadFromBytes(body);
            const std::string saved = record->saveToBytes();
            auto copy = library.createRecord("copy");
            copy->loadFromBytes(saved);
            check(copy->saveToBytes() == saved);
        } catch (const zel::LoaderError&) {
        }
    }
    library.clear();
    return 0;
}
