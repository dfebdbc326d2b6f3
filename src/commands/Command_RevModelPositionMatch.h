// The command "RevModelMatch" (反向模型对位): links the reverse models built from slab detail
// drawings (the second building) to the members of the structural model that stand at their
// places (the first building): by picking a pair, by the automatic matching (A), by unlinking
// picked models (D) or by resetting every link (E). While it runs the structural members are
// shown greyed.
#pragma once

#include <cstdint>
#include <string>

#include "command/Command_ObjectRelevant.h"

namespace zel {

class FloorLayer;
class ParmTabSearchProssor;

class Command_RevModelPositionMatch final : public Command_ObjectRelevant {
public:
    Command_RevModelPositionMatch();

    // At the start: the checks, the floors of the reverse-model building, the unlinked models
    // beside the current floor and the greying. At the pick step: the options "a", "e", "d".
    void onInput(const std::string& text) override;
    // At the pick step: links the picked pair, or unlinks the picked models after "d".
    void onClick() override;
    // Takes the greying back and shows the links again.
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;

    // 1 after "d" until the command ends.
    int32_t unmatchMode = 0;
    // The drawing's entities are not picked while the command runs (set at its start).
    bool drawingPickingOff = false;

private:
    // Set while the structural members are greyed (from a start that passed its checks).
    bool greyed = false;
    void start(const std::string& text);
    void applyOption(const std::string& text);
};

// The reverse-modelling processor the command works with: that of the first floor of the first
// building; null when there is none.
ParmTabSearchProssor* reverseModelProcessor();

}  // namespace zel
