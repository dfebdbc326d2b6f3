// Reloads the hotkey file on top of the aliases ("t" or an empty line), or resets the file and the
// aliases to the defaults ("d").
#pragma once

#include <string>

#include "command/Command_Base.h"

namespace zel {

class Command_LoadHotkey final : public Command_Base {
public:
    Command_LoadHotkey();
    void onInput(const std::string& text) override;
    void onClick() override {}
    void prepareStep() override {}
    bool acceptsInput(const std::string& text) override;
};

}  // namespace zel
