// Opens the component numbering dialog and ends.
#pragma once

#include <string>

#include "command/Command_Base.h"

namespace zel {

class Command_CreateNameID final : public Command_Base {
public:
    Command_CreateNameID()
    {
        keyword = "CreateNameID";
        title = "重新创建编号";
    }
    void onInput(const std::string& text) override;
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
