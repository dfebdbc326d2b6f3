// The command "DrawColumn" (手动绘制柱): columns on the current floor, placed four ways: one column of
// the current size at a point with a chosen anchor ("P"), one whose outline is a drawn rectangle
// ("C"), one whose outline is a closed polyline ("PL"), or one of the current size at every
// crossing of the floor's axis lines inside a box ("R"). An outline touching or overlapping an
// existing column is refused; the others become column records, from which the floor makes the
// columns in the model phase.
#pragma once

#include <string>
#include <vector>

#include "commands/Command_Closedline.h"
#include "commands/Command_Rect.h"
#include "commands/CompositeCommand.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class UndoBase;

class Command_DrawColumn final : public Command_CompositeSteps, public Command_Closedline, public Command_Rect {
public:
    enum PlacementMode : int { kAtPoint = 0, kCorners = 1, kPolyline = 2, kAxisCrossings = 3 };

    Command_DrawColumn();

    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    void onMouseMove() override;

    Command_Closedline& outlinePart() { return *this; }
    Command_Rect& rectanglePart() { return *this; }

    // The footprint of a column of the current size whose anchor lies at the point.
    std::vector<VORN::Vector3> footprintAt(const VORN::Vector3& point, int anchorKind) const;
    bool placeColumnAt(const VORN::Vector3& point, int anchorKind, UndoBase*& group, bool report);
    bool addColumnFromOutline(const std::vector<VORN::Vector3>& outline, UndoBase*& group, bool report);
    // Proper crossings of the floor's axis lines (at least 0.3 m long, not wholly beside the box).
    std::vector<VORN::Vector2> axisCrossingsInBox(const VORN::Vector3& a, const VORN::Vector3& b) const;
    void placeColumnsAtAxisCrossings();

    int placementMode = kCorners;
    // 0 centre, 1 left-top, 2 left-bottom, 3 right-top, 4 right-bottom.
    int anchor = 0;
    VORN::Vector3 lastPoint{0, 0, 0};
    VORN::Vector3 boxCorner{0, 0, 0};
    float columnWidth = 0.6f;
    float columnHeight = 0.6f;
    int returnStep = 0;

private:
    void refreshPreview() { onMouseMove(); }
};

}  // namespace zel
