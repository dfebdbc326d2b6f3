// The command "BeamAutoBend" (梁柱钢筋自动避让): asks which kinds of bar clashes between beams,
// columns, slabs and walls to resolve, the least clearance between bars and the part of the model
// (a box drawn in the view, or all of it), then runs the object manager's bar avoidance.
#pragma once

#include <cstdint>
#include <string>

#include "command/Command_Base.h"

namespace zel {

class Command_BeamAutoBend final : public Command_Base {
public:
    Command_BeamAutoBend();

    // Step 2: a click that ends a box drawn in the view runs the avoidance over that box.
    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    // Completed: the selection is cleared and the avoidance runs with the chosen kinds, the typed
    // clearance and the box (none for the whole model).
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;

    // The kinds the letters of the first prompt name: L 0x1, B 0x2, G 0x4, A 0x8, C 0x10, D 0x20
    // (B and G exclude each other, B wins; without either L and B are set); 3 for no letters.
    static int32_t avoidanceKindsFor(const std::string& text);

    // The clearance typed at step 1, in millimetres (0..100).
    int32_t minimumDistance = 10;
    int32_t avoidanceKinds = 3;
    bool wholeModel = false;
};

}  // namespace zel
