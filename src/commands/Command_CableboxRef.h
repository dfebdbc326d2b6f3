// Starts the reference-drawing assignment for cable boxes; the run leaves no active command.
#pragma once

#include <string>

#include "command/Command_Base.h"

namespace zel {

class Command_CableboxRef final : public Command_Base {
public:
    Command_CableboxRef()
    {
        keyword = "ReSearchCableBox";
        title = "重新指定线盒图层并布置新的线盒";
    }
    void onInput(const std::string& text) override;
    void onClick() override {}
    void prepareStep() override {}
    void cancel() override {}
    void end(bool /*completed*/) override {}
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override { return {}; }
    void nextStep() override {}
};

}  // namespace zel
