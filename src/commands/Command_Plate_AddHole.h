// The command "Plate_AddHole" (板上加洞): a rectangular or round hole in an opened slab panel, by a
// dragged rectangle ("r") or by a click with a typed size and base point ("g"); then whether the
// hole cuts the bars. Size, shape, base point, cut flag and mode stay from run to run.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "command/Command_Base.h"
#include "commands/Command_Rect.h"
#include "geometry/SingleLine.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Command_Plate_AddHole;
class subPlate;

// The rectangle input of the hole command: its steps run inside the hole command's step 1.
class HoleRectangleInput final : public Command_Rect {
public:
    explicit HoleRectangleInput(Command_Plate_AddHole& owner) : owner_(owner) { allowedPhases = {1, 2}; }
    void end(bool completed) override;

private:
    Command_Plate_AddHole& owner_;
};

class Command_Plate_AddHole final : public Command_Base {
public:
    Command_Plate_AddHole();

    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    void onMouseMove() override;

    // The opened panel under the world point (its outline bounds widened by 0.2 m) and the hole
    // outline there in the panel's coordinates.
    std::pair<std::shared_ptr<subPlate>, SingleLine> holeAtPoint(const VORN::Vector3& world) const;
    // The rectangle input finished (completed or not).
    void rectangleFinished(bool completed);

    uint8_t mode = 1;  // 1 rectangle input, 0 reference point and size
    float size1 = 0.1f, size2 = 0.1f;
    int32_t basePoint = 4;  // 0 LT, 1 RT, 2 LB, 3 RB, 4 C
    uint8_t cutBars = 1;
    int32_t shape = 0;  // 0 rectangle, 1 circle
    VORN::Vector3 clickPoint{0, 0, 0};
    HoleRectangleInput rectangle{*this};

private:
    void commitHole();
    // The hole size dialog beside the command, its edits taken as the command's size.
    void showSizeDialog();
    void goToStep(int target);
};

}  // namespace zel
