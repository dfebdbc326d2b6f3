#include "ui/Widget_AutoScroll.h"

#include <CEGUI/CEGUI.h>

#include "ui/VerticalScrollStrip.h"
#include "vorn/cegui/GuiNames.h"

namespace zel {

int autoScrollSteps(float s, float v)
{
    if (s <= v)
        return 1;
    return static_cast<int>((s - v) / 60.0f) + 2;
}

Widget_AutoScroll::Widget_AutoScroll()
{
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    outer = manager.createWindow("centre/StaticImage");
    outer->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    outer->setProperty("FrameEnabled", "false");
    outer->setAlwaysOnTop(true);
    outer->setMouseInputPropagationEnabled(true);

    content = manager.createWindow("centre/StaticImage");
    content->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    content->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    content->setProperty("FrameEnabled", "false");
    content->setMouseInputPropagationEnabled(true);
    outer->addChild(content);
    VORN::subscribeGuiEvent(content, "Scroll", CEGUI::Event::Subscriber(&Widget_AutoScroll::onWheel, this));

    scrollStrip = manager.createWindow("centre/StaticImage");
    scrollStrip->setHorizontalAlignment(CEGUI::HA_RIGHT);
    scrollStrip->setSize(CEGUI::USize(CEGUI::UDim(0, 15), CEGUI::UDim(1, 0)));
    scrollStrip->setProperty("FrameEnabled", "true");
    scrollStrip->setVisible(false);
    outer->addChild(scrollStrip);

    scrollbar = manager.createWindow("centre/VerticalScrollbar");
    scrollbar->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    asScrollbar(scrollbar)->setDocumentSize(static_cast<float>(scrollSteps));
    scrollStrip->addChild(scrollbar);
    VORN::subscribeGuiEvent(scrollbar, "ScrollPositionChanged",
                            CEGUI::Event::Subscriber(&Widget_AutoScroll::onScrollPositionChanged, this));
}

bool Widget_AutoScroll::removeChild(CEGUI::Window* window)
{
    if (!Widget_Base::removeChild(window))
        return false;
    layoutChildren();
    return true;
}

bool Widget_AutoScroll::removeAllChildren()
{
    if (Widget_Base::removeAllChildren())
        layoutChildren();
    return true;
}

void Widget_AutoScroll::addChild(CEGUI::Window* window)
{
    if (!content || !window)
        return;
    if (CEGUI::Window* parent = window->getParent())
        parent->removeChild(window);
    resetMaxSizeAndPropagateInput(window);
    content->addChild(window);
    layoutChildren();
}

void Widget_AutoScroll::layoutChildren()
{
    const float v = outer->getPixelSize().d_height;
    float s = 0;
    bool anyVisible = false;
    for (size_t i = 0; i < content->getChildCount(); ++i) {
        CEGUI::Window* child = content->getChildAtIdx(i);
        if (!child->isVisible())
            continue;
        anyVisible = true;
        const float h = child->getPixelSize().d_height;
        if (fillWidth)
            child->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(0, h)));
        else
            child->setHeight(CEGUI::UDim(0, h));
        if (i != 0)
            s -= 1;  // neighbours share their border line
        child->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, s)));
        child->setMouseInputPropagationEnabled(true);
        s += h;
    }
    if (!disableInsteadOfHide) {
        if (s < v) {
            scrollStrip->setVisible(false);
            content->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        } else {
            scrollStrip->setVisible(true);
            content->setSize(CEGUI::USize(CEGUI::UDim(1, -15), CEGUI::UDim(0, s + bottomSpace)));
        }
    } else {
        scrollStrip->setEnabled(v <= s);
        if (v > s)
            asScrollbar(scrollbar)->setScrollPosition(0);
        scrollStrip->setVisible(true);
        content->setSize(CEGUI::USize(CEGUI::UDim(1, -15), CEGUI::UDim(0, s + bottomSpace)));
    }
    content->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    scrollSteps = autoScrollSteps(s, v);
    asScrollbar(scrollbar)->setDocumentSize(static_cast<float>(scrollSteps));
    if (asScrollbar(scrollbar)->getScrollPosition() > static_cast<float>(scrollSteps) && anyVisible)
        asScrollbar(scrollbar)->setScrollPosition(static_cast<float>(scrollSteps));
    applyScrollPosition(asScrollbar(scrollbar)->getScrollPosition());
}

void Widget_AutoScroll::applyScrollPosition(float position)
{
    applyStripScrollPosition(scrollStrip, content, outer, scrollSteps, position);
}

bool Widget_AutoScroll::onWheel(const CEGUI::EventArgs& args)
{
    return stepStripByWheel(args, content, scrollStrip, scrollbar);
}

bool Widget_AutoScroll::onScrollPositionChanged(const CEGUI::EventArgs&)
{
    followStripScrollbar(scrollStrip, content, outer, scrollSteps, scrollbar);
    return true;
}

}  // namespace zel
