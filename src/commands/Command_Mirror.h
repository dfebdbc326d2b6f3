// The command "mirror" (镜像): reflects the selected members across the vertical plane through a
// line of two plan points, either in place or as reflected copies beside them, optionally with
// the beams, walls and columns supporting the selected slab regions. One run is one undo step;
// since a reflection applied twice gives back the start, the same call serves undo and redo.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "command/Command_ObjectRelevant.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Command_Mirror final : public Command_ObjectRelevant {
public:
    Command_Mirror();
    ~Command_Mirror() override;

    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void cancel() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    void onMouseMove() override;
    void nextStep() override;

    void mirrorObjects(bool keep);

    // The vertical plane through the plan line from first to second (their heights ignored);
    // false when the two points are closer than 0.01 in plan.
    static bool mirrorPlane(const VORN::Vector3& first, const VORN::Vector3& second, VORN::Plane& plane);

    VORN::Vector3 secondPoint{0, 0, 0};
    VORN::Vector3 firstPoint{0, 0, 0};
    bool keepOriginals = false;
    std::vector<std::shared_ptr<BaseObject>> linkedMembers;

private:
    void gatherLinkedMembers();
    // Every object whose option bit 0x10 the run cleared (originals and copies), set again at
    // the end.
    std::vector<std::shared_ptr<BaseObject>> movingObjects;
};

}  // namespace zel
