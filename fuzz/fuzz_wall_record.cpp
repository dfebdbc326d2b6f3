// The prefabricated wall's record on outside bytes at any archive version: loading either
// succeeds or raises "Loader error", never crashes nor sizes anything by an unchecked count; a
// record that loaded saves, reads back and saves the same bytes once the ids are the ones read.
//
// Input: bytes 0-1 = archive version (little endian, taken modulo 600), the rest = the record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FileIds.h"
#include "app/ObjectMakers.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace {

void takeFileIds(zel::Wall_prefab3D& wall)
{
    takeObjectFileIds(wall);
    wall.mainSetting->runtimeId = wall.mainSetting->fileId;
    for (const auto* list : {&wall.buildIns, &wall.tubes})
        for (const auto& item : *list)
            item->runtimeId = item->fileId;
}

std::string saved(const zel::Wall_prefab3D& wall)
{
    zel::ArchiveWriter w;
    wall.save(w);
    return w.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zel::registerObjectMakers();  // bar groups and parts are made by their type flags
    if (size < 2)
        return 0;
    const int32_t version = static_cast<int32_t>((data[0] | (data[1] << 8)) % 600);
    auto wall = zel::makeObject<zel::Wall_prefab3D>();
    zel::Loader loader(data + 2, size - 2);
    try {
        if (!wall->load(loader, version))
            return 0;
    } catch (const zel::LoaderError&) {
        return 0;
    }
    const std::string first = saved(*wall);
    auto copy = zel::makeObject<zel::Wall_prefab3D>();
    zel::Loader back(first);
    if (!copy->load(back, zel::kArchiveVersion))
        __builtin_trap();
    takeFileIds(*copy);
    const std::string second = saved(*copy);
    auto third = zel::makeObject<zel::Wall_prefab3D>();
    zel::Loader again(second);
    if (!third->load(again, zel::kArchiveVersion))
        __builtin_trap();
    takeFileIds(*third);
    if (saved(*third) != second)
        __builtin_trap();
    return 0;
}
