// The command "StairShaft" (设置楼梯挑耳): sets on which ends the flights of the selected stairs
// (or the selected flights) carry ears: both, none, top only or bottom only. One undo step.
#pragma once

#include <cstdint>
#include <string>

#include "command/Command_ObjectRelevant.h"

namespace zel {

class Command_StairShaft final : public Command_ObjectRelevant {
public:
    Command_StairShaft();

    // Step 0: takes the selection; a stair or stair part first goes on to the option.
    void onClick() override;
    void onInput(const std::string& text) override;
    // Plain selection at every step.
    void prepareStep() override;
    // Step 1: "a", "n", "t", "b" or the empty text.
    bool acceptsInput(const std::string& text) override;

    // 3 top and bottom ("a"), 0 none ("n"), 2 bottom only ("b"), 1 top only ("t" or empty).
    static int32_t earModeFor(const std::string& text);

private:
    void applyEarMode(int32_t mode);
};

}  // namespace zel
