// Brings the hotkey file up to date when needed and opens it in the text editor.
#pragma once

#include <string>

#include "command/Command_Base.h"

namespace zel {

class Command_EditHotkey final : public Command_Base {
public:
    Command_EditHotkey()
    {
        keyword = "edithotkey";
        title = "编辑快捷键";
    }
    void onInput(const std::string& text) override;
    void onClick() override {}
    void prepareStep() override {}
};

}  // namespace zel
