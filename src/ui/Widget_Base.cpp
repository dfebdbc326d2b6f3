#include "ui/Widget_Base.h"

#include <CEGUI/CEGUI.h>

namespace zel {

void Widget_Base::attachTo(CEGUI::Window* parent)
{
    if (!parent || !outer)
        return;
    if (CEGUI::Window* old = outer->getParent())
        old->removeChild(outer);
    parent->addChild(outer);
    outer->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    outer->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
}

bool Widget_Base::removeChild(CEGUI::Window* window)
{
    if (!content || !window)
        return false;
    content->removeChild(window);
    return true;
}

bool Widget_Base::removeAllChildren()
{
    if (!content)
        return false;
    bool any = false;
    for (size_t i = content->getChildCount(); i-- > 0;) {
        content->removeChild(content->getChildAtIdx(i));
        any = true;
    }
    return any;
}

void resetMaxSizeAndPropagateInput(CEGUI::Window* window)
{
    if (!window)
        return;
    window->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    window->setMouseInputPropagationEnabled(true);
    for (size_t i = 0; i < window->getChildCount(); ++i)
        resetMaxSizeAndPropagateInput(window->getChildAtIdx(i));
}

}  // namespace zel
