// The command "DrawPlate" (手动绘制板): composite floor slabs drawn on the current floor. The outline
// comes from one of four inputs built into the command: the boundary around a picked point, every
// boundary inside a rectangle, a rectangle, or a closed polyline. The outlines are shown, the user
// says whether the reference drawing's openings and line boxes belong to the slab, and each
// outline becomes a slab-region record and, in the model phase, a slab region split into panels.
#pragma once

#include <string>
#include <vector>

#include "commands/Command_Closedline.h"
#include "commands/Command_Rect.h"
#include "commands/Command_SearchBoundery.h"
#include "commands/CompositeCommand.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Command_DrawPlate final : public Command_CompositeSteps,
                                public Command_Closedline,
                                public Command_Rect,
                                public Command_SearchBoundery {
public:
    // The input ways: boundary at a point ("P"), rectangle ("R"), boundaries inside a rectangle
    // ("RA"), closed polyline ("PL").
    enum InputMode : int { kPointBoundary = 0, kRectangle = 1, kBoundariesInRectangle = 2, kPolyline = 3 };

    Command_DrawPlate();

    void releaseResources() override;
    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    // Serves both a part that finished its outline (the composite at step 1) and the end of the
    // whole run.
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    void onMouseMove() override;
    void nextStep() override;

    Command_Closedline& outlinePart() { return *this; }
    Command_Rect& rectanglePart() { return *this; }
    Command_SearchBoundery& boundaryPart() { return *this; }

    // The seeds of the "RA" search: a 0.2 m grid strictly inside the rectangle (plan x, z).
    static std::vector<VORN::Vector2> rectangleSeeds(const std::vector<VORN::Vector3>& corners);

    std::vector<std::vector<VORN::Vector3>> outlines;
    int inputMode = kPointBoundary;
    bool addOpenings = true;

private:
    void outlineFinished();
    void createSlabs();
    void finishRun(bool completed);
    // Every part idle again, then the active one started anew with empty text.
    void restartActivePart();
    void startActivePart(const std::string& text);
    void showOutlines();
    bool overlapsExistingSlab(const std::vector<VORN::Vector3>& outline) const;
};

}  // namespace zel
