#include "ui/Widget_AutoScrollXY.h"

#include <CEGUI/CEGUI.h>

#include <cmath>

#include "ui/VerticalScrollStrip.h"
#include "vorn/cegui/GuiNames.h"

namespace zel {

int gridColumns(float W, float w)
{
    int columns = 0;
    while (W > w) {
        W -= w + 10.0f;
        ++columns;
    }
    return columns > 0 ? columns : 1;  // no column fits: one column
}

Widget_AutoScrollXY::Widget_AutoScrollXY()
{
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    outer = manager.createWindow("centre/StaticImage");
    outer->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    outer->setProperty("FrameEnabled", "true");
    outer->setAlwaysOnTop(true);
    outer->setMouseInputPropagationEnabled(true);

    content = manager.createWindow("centre/StaticImage");
    content->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    content->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    content->setProperty("FrameEnabled", "true");
    content->setMouseInputPropagationEnabled(true);
    outer->addChild(content);
    VORN::subscribeGuiEvent(content, "Scroll", CEGUI::Event::Subscriber(&Widget_AutoScrollXY::onWheel, this));

    scrollStrip = manager.createWindow("centre/StaticImage");
    scrollStrip->setHorizontalAlignment(CEGUI::HA_RIGHT);
    scrollStrip->setSize(CEGUI::USize(CEGUI::UDim(0, 15), CEGUI::UDim(1, 0)));
    scrollStrip->setXPosition(CEGUI::UDim(0, -5));
    scrollStrip->setProperty("FrameEnabled", "false");
    scrollStrip->setVisible(false);
    outer->addChild(scrollStrip);

    scrollbar = manager.createWindow("centre/VerticalScrollbar");
    scrollbar->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    asScrollbar(scrollbar)->setDocumentSize(5);
    scrollStrip->addChild(scrollbar);
    VORN::subscribeGuiEvent(scrollbar, "ScrollPositionChanged",
                            CEGUI::Event::Subscriber(&Widget_AutoScrollXY::onScrollPositionChanged, this));
}

bool Widget_AutoScrollXY::removeChild(CEGUI::Window* window)
{
    if (!Widget_Base::removeChild(window))
        return false;
    layoutGrid();
    return true;
}

bool Widget_AutoScrollXY::removeAllChildren()
{
    if (Widget_Base::removeAllChildren())
        layoutGrid();
    return true;
}

void Widget_AutoScrollXY::addChild(CEGUI::Window* window)
{
    if (!content || !window)
        return;
    if (CEGUI::Window* parent = window->getParent())
        parent->removeChild(window);
    resetMaxSizeAndPropagateInput(window);
    content->addChild(window);
    layoutGrid();
}

void Widget_AutoScrollXY::layoutGrid()
{
    const size_t n = content->getChildCount();
    const float v = outer->getPixelSize().d_height;
    float t = 0;
    if (n > 0) {
        CEGUI::Window* first = content->getChildAtIdx(0);
        const float w = first->getPixelSize().d_width;
        const float h = first->getPixelSize().d_height;
        const size_t columns = static_cast<size_t>(gridColumns(content->getPixelSize().d_width, w));
        const size_t rows = (n + columns - 1) / columns;
        float needed = static_cast<float>(rows) * h;
        if (rows > 1)
            needed += static_cast<float>(rows - 1);
        if (needed > scrollbar->getPixelSize().d_height) {
            scrollbar->setHeight(CEGUI::UDim(1, -50));
            scrollbar->setVisible(true);
        } else {
            scrollbar->setVisible(false);
        }
        for (size_t r = 0; r < rows; ++r) {
            float rowHeight = h;
            for (size_t k = 0; k < columns && r * columns + k < n; ++k) {
                CEGUI::Window* child = content->getChildAtIdx(r * columns + k);
                if (!child->isVisible())
                    continue;
                child->setPosition(
                    CEGUI::UVector2(CEGUI::UDim(0, static_cast<float>(k) * w), CEGUI::UDim(0, t)));
                child->setMouseInputPropagationEnabled(true);
                child->setHeight(CEGUI::UDim(0, rowHeight));
            }
            t = t - 1 + rowHeight;
        }
    }
    if (!disableInsteadOfHide) {
        if (t < v) {
            scrollStrip->setVisible(false);
            content->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        } else {
            scrollStrip->setVisible(true);
            content->setSize(CEGUI::USize(CEGUI::UDim(1, -15), CEGUI::UDim(0, t + bottomSpace)));
        }
    } else {
        scrollStrip->setEnabled(v <= t);
        if (v > t)
            asScrollbar(scrollbar)->setScrollPosition(0);
        scrollStrip->setVisible(true);
        content->setSize(CEGUI::USize(CEGUI::UDim(1, -15), CEGUI::UDim(0, t + bottomSpace)));
    }
    content->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    applyScrollPosition(asScrollbar(scrollbar)->getScrollPosition());
}

void Widget_AutoScrollXY::applyScrollPosition(float position)
{
    applyStripScrollPosition(scrollStrip, content, outer, scrollSteps, position);
}

bool Widget_AutoScrollXY::onWheel(const CEGUI::EventArgs& args)
{
    return stepStripByWheel(args, content, scrollStrip, scrollbar);
}

bool Widget_AutoScrollXY::onScrollPositionChanged(const CEGUI::EventArgs&)
{
    followStripScrollbar(scrollStrip, content, outer, scrollSteps, scrollbar);
    return true;
}

}  // namespace zel
