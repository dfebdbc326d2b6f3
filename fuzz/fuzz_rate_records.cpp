// The three rate calculators' project records on outside bytes, read one after the other as the
// object manager reads them: every input must read, stop quietly or raise the loader's error,
// never crash; records that were read must save and read back to the same values and bytes.
//
// Input: bytes 0-1 = archive version (little-endian, mod 600), the rest = the records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/RateCalculatorRecords.h"

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string saved(const zel::ZhejiangRecord& z, const zel::NingboRecord& n, const zel::ShanghaiRecord& s)
{
    zel::ArchiveWriter w;
    zel::saveZhejiangRecord(w, z);
    zel::saveNingboRecord(w, n);
    zel::saveShanghaiRecord(w, s);
    return w.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t version = int32_t((data[0] | (data[1] << 8)) % 600);
    zel::Loader loader(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    zel::ZhejiangRecord z;
    zel::NingboRecord n;
    zel::ShanghaiRecord s;
    try {
        zel::loadZhejiangRecord(loader, version, z);
        zel::loadNingboRecord(loader, version, n);
        zel::loadShanghaiRecord(loader, version, s);
    } catch (const zel::LoaderError&) {
        return 0;
    }
    check(loader.position() <= loader.size());
    const std::string first = saved(z, n, s);
    zel::Loader back(first);
    zel::ZhejiangRecord z2;
    zel::NingboRecord n2;
    zel::ShanghaiRecord s2;
    zel::loadZhejiangRecord(back, zel::kArchiveVersion, z2);
    check(zel::loadNingboRecord(back, zel::kArchiveVersion, n2));
    zel::loadShanghaiRecord(back, zel::kArchiveVersion, s2);
    check(back.atEnd());
    check(z2 == z && n2 == n && s2 == s);
    check(saved(z2, n2, s2) == first);
    return 0;
}
