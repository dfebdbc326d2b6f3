#include "wallpart/subwall_mainSetting.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

subwall_mainSetting::subwall_mainSetting() = default;

void subwall_mainSetting::load(Loader& loader, int32_t /*version*/)
{
    loader.readStringOrThrow(settingLabel);
}

void subwall_mainSetting::save(ArchiveWriter& writer) const
{
    writer.writeString(settingLabel);
}

bool subwall_mainSetting::equals(const subwall_mainSetting& /*other*/) const { return true; }

void subwall_mainSetting::applyWallTypeDefaults(int32_t /*wallType*/) {}

bool subwall_mainSetting::setWallPrefabType(int32_t type)
{
    if (type == wallPrefabType)
        return false;
    wallPrefabType = type;
    applyWallTypeDefaults(type);
    return true;
}

bool subwall_mainSetting::setRingTypeName(const std::string& name)
{
    if (name == ringTypeName)
        return false;
    ringTypeName = name;
    return true;
}

}  // namespace zel
