#include "wallpart/SubWallSettingManager.h"

#include "wallpart/SubWallSetting.h"

namespace zel {

SubWallSettingManager::SubWallSettingManager() = default;

SubWallSettingManager::~SubWallSettingManager() = default;

void SubWallSettingManager::clear()
{
    settings.clear();
}

}  // namespace zel
