// The command "CutBeam" (梁分段): the reference is one beam, whose two long sides cut the chosen
// beams once; see Command_BeamOperationBase.
#pragma once

#include "commands/Command_BeamOperationBase.h"

namespace zel {

class Command_BeamCut : public Command_BeamOperationBase {
public:
    Command_BeamCut();
    // Step 0 takes the one selected beam as the reference; step 1 applies.
    void onClick() override;
    void prepareStep() override { enterSelectionMode(); }
};

}  // namespace zel
