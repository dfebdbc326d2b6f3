// Line input: a chain of straight segments picked or typed point by point; each finished run
// becomes auxiliary line objects, one undo step. Also the base of the polyline and closed-outline
// inputs that the drawing commands build on.
#pragma once

#include <memory>
#include <string>

#include "command/Command_Base.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Shape3D;

class Command_Line : public Command_Base {
public:
    Command_Line();
    ~Command_Line() override;

    void releaseResources() override;
    void onClick() override;
    void onInput(const std::string& text) override;
    // Point picking for every step.
    void prepareStep() override;
    // With drawn segments a cancellation completes the run (ESC keeps what was drawn).
    void cancel() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;
    void onMouseMove() override;
    void nextStep() override;

    // Segments drawn so far (lines of the drawing shape).
    size_t segmentCount() const;

    std::shared_ptr<Shape3D> drawShape;
    VORN::Vector3 lastPoint{0, 0, 0};
    VORN::Vector3 currentPoint{0, 0, 0};
    bool advanceDirectly = false;

protected:
    // Advances through the virtual step, or through the input class's own step when
    // advanceDirectly is set.
    void advance();
    void ensureDrawShape();
    // Drops the drawn geometry and hides the shape and preview.
    void finishDrawing();
    void pinCapturePoint(const VORN::Vector3& point);
    void refreshDrawShape();
    // Hands every line of the drawing shape to the object manager as auxiliary line objects, in
    // one undo group.
    void handOnLines();
    VORN::Vector3 cursorPoint() const;

private:
    void removeLastSegment();
};

}  // namespace zel
