// The command "StairBeamAlign" (设置楼梯平台梁对齐位置): fits one precast stair between its two
// platform beams. The user picks the stair, then the step-side faces of the two beams as model
// edges; from where they cross the stair's long sides come the platform lengths, their skew
// corrections and the start offset, written into the stair's setting with the flights' support
// lengths reset to 0, as one undo step.
#pragma once

#include <string>

#include "command/Command_ObjectRelevant.h"
#include "stair/stairSetting.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Stair;

// The stair's setting fitted to two beam lines given in the stair's own frame (x and z used);
// false when the lines do not fit (parallel to the stair, crossing behind its origin, out of
// range) or nothing would change.
bool stairBeamAlignSetting(const stairSetting& current, VORN::Vector3 firstA, VORN::Vector3 firstB,
                           VORN::Vector3 secondA, VORN::Vector3 secondB, stairSetting& out);
// Applies the fitted setting to the stair with the flights' supports reset, as one undo step;
// false, with nothing changed or recorded, when the lines do not fit. Lines in world coordinates.
bool alignStairToBeamLines(Stair& stair, const VORN::Vector3& firstA, const VORN::Vector3& firstB,
                           const VORN::Vector3& secondA, const VORN::Vector3& secondB);

class Command_Stair_BeamAlign final : public Command_ObjectRelevant {
public:
    Command_Stair_BeamAlign();

    // Step 0 takes the selection; steps 1 and 2 take the captured edge.
    void onClick() override;
    // Step 2: "u" or the empty text picks the first line again.
    void onInput(const std::string& text) override;
    // Edge capture at steps 1 and 2, plain selection otherwise.
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    // The work of the step being left: one stair only; the first line's preview; the alignment.
    void nextStep() override;

    VORN::Vector3 firstLine[2]{{0, 0, 0}, {0, 0, 0}};
    VORN::Vector3 secondLine[2]{{0, 0, 0}, {0, 0, 0}};

private:
    bool takeCapturedEdge(VORN::Vector3 (&line)[2]);
};

}  // namespace zel
