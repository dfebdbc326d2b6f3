// Holder of the wall-part settings of the open project.
#pragma once

#include <memory>
#include <vector>

#include "vorn/core/Singleton.h"

namespace zel {

class SubWallSetting;

class SubWallSettingManager : public VORN::Singleton<SubWallSettingManager> {
public:
    SubWallSettingManager();
    ~SubWallSettingManager();

    void clear();

    std::vector<std::shared_ptr<SubWallSetting>> settings;
};

}  // namespace zel
