// Arranges equally sized windows in a grid (as many columns as fit) and scrolls vertically.
#pragma once

#include "ui/Widget_Base.h"

namespace CEGUI {
class EventArgs;
}

namespace zel {

class Widget_AutoScrollXY : public Widget_Base {
public:
    Widget_AutoScrollXY();

    bool removeChild(CEGUI::Window* window) override;
    bool removeAllChildren() override;
    void addChild(CEGUI::Window* window);
    void layoutGrid();

    CEGUI::Window* scrollStrip = nullptr;
    CEGUI::Window* scrollbar = nullptr;
    int scrollSteps = 5;
    bool disableInsteadOfHide = false;
    float bottomSpace = 30.0f;

private:
    void applyScrollPosition(float position);
    bool onWheel(const CEGUI::EventArgs& args);
    bool onScrollPositionChanged(const CEGUI::EventArgs& args);
};

// Columns of w px wide windows in W px: how often W can be reduced by w + 10 while it stays
// greater than w (W = 500, w = 100 -> 4); at least 1.
int gridColumns(float W, float w);

}  // namespace zel
