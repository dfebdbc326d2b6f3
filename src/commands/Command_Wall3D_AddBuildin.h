// The command "Wall3D_AddBuildin" (在墙上添加预埋): built-in items of the current wall built-in
// setting on one prefabricated wall, one per click or typed offset from the last one, until an
// empty line ends the run; each item is its own undo step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/Command_Wall3D_CheckInterSectionPointAtWall.h"

namespace zel {

class WallBuildInProperty;

// The wall built-in setting the custom built-in manager has chosen (library kind 0, its first
// entry while the manager keeps no choice of its own); empty with an empty library.
std::shared_ptr<WallBuildInProperty> currentWallBuildInSetting();

class Command_Wall3D_AddBuildin final : public Command_Wall3D_CheckInterSectionPointAtWall {
public:
    static constexpr int kHeightStep = 4;

    Command_Wall3D_AddBuildin();

    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    void onMouseMove() override;
    void nextStep() override;

    // The item position under the cursor for the first (repeat false) or a further item.
    PointHit pickBuiltInPosition(bool repeat);
    // One item at the position, committed or taken back; whether the wall took it.
    bool placeBuiltIn(const VORN::Vector3& position);

    VORN::Vector3 firstPosition{0, 0, 0};
    VORN::Vector3 secondPosition{0, 0, 0};
};

}  // namespace zel
