// The command "StairEdgeHole" (添加/删除 楼梯边缘的洞口): adds a hole of the current size where the
// user clicks, flush with the nearest edge of the stair; cuts the corners of selected columns out
// of the stairs they overlap; removes all holes of the selected stairs; changes the hole size.
// Every change is one undo step that keeps a snapshot of the stair.
#pragma once

#include <memory>
#include <string>

#include "command/Command_ObjectRelevant.h"
#include "stair/EdgeHole.h"

namespace zel {

class Stair;

// The stair's plan box in its own frame: its landings and flights, each placed by its own
// transform; the stairwell rectangle while none has a mesh.
struct StairPlanBox {
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
};
StairPlanBox stairPlanBox(const Stair& stair);
// A hole of size (sx, sz) at (e, f) in stair coordinates, shifted without resizing against the
// nearer long side or end of the box and kept inside it.
EdgeHole edgeHoleAt(const StairPlanBox& box, float e, float f, float sx, float sz);

class Command_Stair_EdgeHole final : public Command_ObjectRelevant {
public:
    Command_Stair_EdgeHole();

    void onClick() override;
    void onInput(const std::string& text) override;
    // Point picking at step 1, plain selection with the capture reset otherwise.
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    void onMouseMove() override;

    // The hole the cursor points at and its stair (none away from every chosen stair).
    std::shared_ptr<Stair> computeHoleAtCursor(EdgeHole& hole);

    // The hole size in metres: along the stair's X axis and across it; kept between runs.
    float holeLength = 0.2f;
    float holeDepth = 0.1f;

private:
    void addHoleAtCursor();
    void removeAllHoles();
    void cutColumnCorners();
};

}  // namespace zel
