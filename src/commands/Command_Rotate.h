// The command "rotate" (旋转): turns the selected members about a base point in the plane of the
// screen (counter-clockwise on screen for a positive angle). The angle is typed or picked, and
// may be measured against a reference direction. The selection follows the cursor while the
// angle is picked; every turn starts from the poses taken at the base point, so previews never
// accumulate error and ESC puts everything back exactly.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "command/Command_ObjectRelevant.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Command_Rotate final : public Command_ObjectRelevant {
public:
    Command_Rotate();
    ~Command_Rotate() override;

    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void cancel() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    void onMouseMove() override;
    void nextStep() override;

    void recordStartStates();
    // Puts every object back to its start pose and turns it by the angle (radians) about the
    // base point; with commit the turn is recorded as one undo step.
    void rotateBy(float angle, bool commit);

    // The angle (0 .. 2π) of the direction from `from` to `to` on the screen of a camera looking
    // along viewDirection with the given up direction: 0 right, π/2 up, π left, 3π/2 down.
    static float screenAngle(const VORN::Vector3& from, const VORN::Vector3& to, const VORN::Vector3& viewDirection,
                             const VORN::Vector3& up);

    VORN::Vector3 basePoint{0, 0, 0};
    float referenceAngle = 0.0f;
    VORN::Vector3 referencePoint{0, 0, 0};
    struct StartState {
        std::shared_ptr<BaseObject> object;
        VORN::Quaternion orientation;
        VORN::Vector3 position;
    };
    std::map<const BaseObject*, StartState> startStates;

private:
    float screenAngleOf(const VORN::Vector3& from, const VORN::Vector3& to) const;
};

}  // namespace zel
