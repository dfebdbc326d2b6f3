// A beam settings body on outside bytes: every input must either load or fail with the loader's
// error, never crash or hang. A body that loaded must save, and that save must load again at the
// current version and save the same bytes.
//
// Input: bytes 0-1 = file version (little-endian; 332 + value mod 185), the rest = the body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "beam/beamSetting2.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string saved(const zel::beamSetting2& s)
{
    zel::ArchiveWriter w;
    s.save(w);
    return w.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t version = 332 + int32_t((data[0] | (data[1] << 8)) % 185);
    zel::Loader loader(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    zel::beamSetting2 first;
    try {
        first.load(loader, version);
    } catch (const zel::LoaderError&) {
        return 0;
    }
    const std::string bytes = saved(first);
    zel::beamSetting2 second;
    zel::Loader back(bytes);
    second.load(back, zel::kArchiveVersion);
    check(back.atEnd());
    check(zel::beamSetting2::sameValues(first, second));
    check(saved(second) == bytes);
    return 0;
}
