// The command "Wall3D_AddDoor" (在墙上添加门窗洞口) and the base of the four commands that mark a
// rectangle on a prefabricated wall's face the same way: walls are selected, then two corners are
// clicked (on the face, or along the wall in a plan view) or typed in millimetres relative to the
// wall's lower-left corner; applyRectangle makes the kind's edit, one undo step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "commands/Command_Wall3D_CheckInterSectionPointAtWall.h"
#include "vorn/core/Vector2.h"

namespace zel {

class Command_Wall3D_AddDoor : public Command_Wall3D_CheckInterSectionPointAtWall {
public:
    Command_Wall3D_AddDoor();

    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    void onMouseMove() override;
    void nextStep() override;
    // The kind's edit of the picked wall with the normalised rectangle; prints its result.
    virtual void applyRectangle();

    // Left, right, bottom and top of the two corners.
    struct FaceRectangle {
        float left = 0, right = 0, bottom = 0, top = 0;
    };
    FaceRectangle rectangle() const;

    VORN::Vector2 corner1{0, 0};
    VORN::Vector2 corner2{0, 0};

protected:
    // The shared input of steps -1 to 2 (after a kind's own options).
    void cornerInput(const std::string& text);
    // A coordinate list of at least two numbers.
    static bool isCornerText(const std::string& text);
    // Option E: each selected wall's list of the kind recorded (one undo step per wall) and
    // emptied through `clear`; then the run ends.
    void deleteAllOfKind(const std::function<void(Wall_prefab3D&, UndoBase*&)>& record,
                         const std::function<void(Wall_prefab3D&)>& clear);
    // A zone or hole edit as one transaction: an open group that regenerates the wall, the
    // kind's records, the wall operation; committed when it accepts, taken back when it refuses.
    void applyTransaction(const std::function<void(Wall_prefab3D&, UndoBase*&)>& record,
                          const std::function<bool(Wall_prefab3D&)>& operation, const std::string& refusal);
    // The message when no wall is picked at apply time.
    std::string missingWallText = "数据错误，添加洞口失败";
};

}  // namespace zel
