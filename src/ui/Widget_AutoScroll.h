// Stacks windows vertically (neighbours overlapping by 1 px) and scrolls them with a vertical
// scroll bar that appears when they overflow.
#pragma once

#include "ui/Widget_Base.h"

namespace CEGUI {
class EventArgs;
}

namespace zel {

class Widget_AutoScroll : public Widget_Base {
public:
    Widget_AutoScroll();

    bool removeChild(CEGUI::Window* window) override;
    bool removeAllChildren() override;
    // Nothing for a null window; otherwise moves it into content and lays out.
    void addChild(CEGUI::Window* window);
    // Stacking and scroll bar; owners call it after resizing or changing children.
    void layoutChildren();
    // Moves content for a scroll bar position (only while the strip is visible and enabled).
    void applyScrollPosition(float position);

    CEGUI::Window* scrollStrip = nullptr;
    CEGUI::Window* scrollbar = nullptr;
    int scrollSteps = 5;
    bool fillWidth = true;
    bool disableInsteadOfHide = false;
    float bottomSpace = 30.0f;

private:
    bool onWheel(const CEGUI::EventArgs& args);
    bool onScrollPositionChanged(const CEGUI::EventArgs& args);
};

// Scroll steps for children s px tall in a view v px tall: 1 when they fit, else the integer part
// of (s - v) / 60 + 2 (125 px of overflow -> 4).
int autoScrollSteps(float s, float v);

}  // namespace zel
