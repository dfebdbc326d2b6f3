// Shows the layer manager panel and ends.
#pragma once

#include <string>

#include "command/Command_Base.h"

namespace zel {

class Command_LayerManager final : public Command_Base {
public:
    Command_LayerManager()
    {
        keyword = "layerMgr";
        title = "图层管理器";
    }
    void onInput(const std::string& text) override;
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
