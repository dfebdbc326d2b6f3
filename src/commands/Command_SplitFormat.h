// The command "splitformat" (切分刷): see Command_Format.h.
#pragma once

#include <string>

#include "commands/Command_Format.h"

namespace zel {

class Command_SplitFormat final : public Command_Format {
public:
    Command_SplitFormat();

    void onClick() override;
    void onInput(const std::string& text) override;
    std::string prompt() override;

    bool hasSinglePlate() const;
    // Gives every clicked slab region the reference's split and lays its panels out again; the
    // regions' states are recorded first, one undo step per click.
    void applySplit();
};

}  // namespace zel
