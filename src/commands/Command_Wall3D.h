// The command "Wall3D" (添加3D墙): one prefabricated wall between two points of its centre line,
// clicked or typed, in the current floor layer, standing in the storey below the floor's level
// with the storey height and 200 mm thickness; a recognised beam it stands in is dropped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "command/Command_Base.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;

class Command_Wall3D final : public Command_Base {
public:
    Command_Wall3D();

    void releaseResources() override { objects.clear(); }
    void onClick() override;
    void onInput(const std::string& text) override;
    // Point picking, as the distance command picks its points.
    void prepareStep() override;
    // After the end point: makes the wall (with completed); the points go back to zero.
    void end(bool completed) override;
    // Coordinate lists are the steps' input.
    bool acceptsInput(const std::string& text) override;
    void onMouseMove() override;

    VORN::Vector3 startPoint{0, 0, 0};
    VORN::Vector3 endPoint{0, 0, 0};
    std::vector<std::shared_ptr<BaseObject>> objects;

private:
    // The model phase with a current floor; otherwise the hint and a cancellation.
    bool modelPhaseAllows();
};

}  // namespace zel
