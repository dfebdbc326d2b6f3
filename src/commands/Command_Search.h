// Opens the main window's search dialog; the run ends at once.
#pragma once

#include <string>

#include "command/Command_Base.h"

namespace zel {

class Command_Search final : public Command_Base {
public:
    Command_Search()
    {
        keyword = "search";
        title = "查找";
    }
    void onInput(const std::string& text) override;
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
