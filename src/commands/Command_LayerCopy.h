// The command "layercopy" (层间复制): copies members of the current floor to other floors of the
// building, typed by their numbers: the selected members, or every member of the floor with or
// without its reference drawing. The copy cannot be undone; the command warns before it starts.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"

namespace zel {

class Command_LayerCopy final : public Command_ObjectRelevant {
public:
    Command_LayerCopy();

    // The start warns; at the selection step "a" and "b" choose a whole-floor copy; then the
    // floor numbers.
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;

    // 0 the selected members, 1 the whole floor with its reference drawing, 2 without it.
    int copyMode = 0;

private:
    void copyToFloors(const std::string& text);
};

}  // namespace zel
