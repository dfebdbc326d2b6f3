// One stair's record on outside bytes, read as a floor's task reads it: every input must either
// load or fail with the loader's error, never crash. A stair that loaded must save, and that save
// must load again and save the same bytes once the objects carry the ids they were read with;
// a small one must then regenerate its landings and flights without fault.
//
// Input: bytes 0-1 = archive version (little-endian, mod 600), the rest = the stair record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FileIds.h"
#include "app/ObjectMakers.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string saved(const zel::Stair& stair)
{
    zel::ArchiveWriter w;
    stair.save(w);
    return w.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t version = int32_t((data[0] | (data[1] << 8)) % 600);
    zel::registerObjectMakers();  // bar groups are made by their type flags
    zel::Loader loader(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    auto stair = zel::makeObject<zel::Stair>();
    try {
        if (!stair->load(loader, version))
            return 0;
    } catch (const zel::LoaderError&) {
        return 0;
    }
    const std::string first = saved(*stair);
    auto again = zel::makeObject<zel::Stair>();
    zel::Loader back(first);
    check(again->load(back, zel::kArchiveVersion));
    takeObjectFileIds(*again);
    const std::string second = saved(*again);
    auto third = zel::makeObject<zel::Stair>();
    zel::Loader backAgain(second);
    check(third->load(backAgain, zel::kArchiveVersion));
    takeObjectFileIds(*third);
    check(saved(*third) == second);

    // Regeneration of what was read, kept small so that one input stays quick.
    int64_t steps = 0;
    for (const zel::StepCompList& entry : third->getSetting().steps)
        for (const zel::StepComp& g : entry)
            steps += g.count;
    if (steps > 400 || third->getSetting().steps.size() > 8)
        return 0;
    third->markRenderDataDirty();
    third->regenerateFromSetting();
    for (zel::subStairStair* f : third->collectFlights(false))
        f->regenerate();
    for (zel::subStariPlatform* l : third->collectPlatforms(false))
        l->regenerate();
    return 0;
}
