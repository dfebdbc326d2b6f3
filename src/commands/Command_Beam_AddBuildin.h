// The command "Beam_AddHole" (在梁上添加预埋): built-in items of the record chosen in the built-in
// items panel placed on one beam, in a plan view (through the beam at the plan height) or in a
// side view (on the face turned to the camera). The first point is clicked; further points are
// clicked or typed relative to the last accepted one. Each accepted item is one undo step.
#pragma once

#include <memory>
#include <string>

#include "commands/Command_Wall3D_CheckInterSectionPointAtWall.h"

namespace zel {

class BeamBuildInProperty;

class Command_Beam_AddBuildin final : public Command_Wall3D_CheckInterSectionPointAtWall {
public:
    Command_Beam_AddBuildin();

    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    void onMouseMove() override;
    void nextStep() override;

    // Places the item of the chosen record at the first point (step 1) or the moved point
    // (step 2); false, with nothing recorded, when the beam refuses it.
    bool addBuiltIn();
    // The chosen record's item box on the target beam (max - min); zero without a beam.
    VORN::Vector3 builtInSize() const;
    std::shared_ptr<BeamBuildInProperty> chosenRecord() const;

    VORN::Vector3 firstPoint{0, 0, 0};
    VORN::Vector3 movedPoint{0, 0, 0};

protected:
    bool beamItemSize(VORN::Vector3& size, int32_t& type) const override;
};

}  // namespace zel
