// The base of the commands that bring objects up to a boundary: the user picks a line on the
// screen, which becomes the boundary marker (a thin plane through the line along the view,
// shown on the screen), then selects, batch after batch, the objects to bring to it, until ESC.
#pragma once

#include <memory>
#include <string>

#include "command/Command_Base.h"

namespace zel {

class Shape3D;

class Command_Edit : public Command_Base {
public:
    Command_Edit();

    // Drops the marker (the next start builds a new one).
    void releaseResources() override;
    // Step 0: the captured edge becomes the boundary; without one, or for an edge that gives no
    // plane (no length, or along the view), the click does nothing.
    void onClick() override;
    void onInput(const std::string& text) override;
    // The interaction mode is set when the step advances.
    void prepareStep() override {}
    void cancel() override;
    void end(bool completed) override;
    void nextStep() override;

    std::shared_ptr<Shape3D> boundaryMarker;

protected:
    void ensureMarker();
};

}  // namespace zel
