// Shows the production platform dialog and ends.
#pragma once

#include <string>

#include "command/Command_Base.h"

namespace zel {

class Command_ExportNubra final : public Command_Base {
public:
    Command_ExportNubra()
    {
        keyword = "ExportNubra";
        title = "导出物料表";
    }
    void onInput(const std::string& text) override;
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
