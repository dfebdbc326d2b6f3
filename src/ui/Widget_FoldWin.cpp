#include "ui/Widget_FoldWin.h"

#include <CEGUI/CEGUI.h>

#include "foundation/TextMarkup.h"
#include "vorn/cegui/GuiNames.h"

namespace zel {

namespace {

// Keeps the fold windows' names unique for the program's life.
unsigned gFoldWinCounter = 0;

}  // namespace

Widget_FoldWin::Widget_FoldWin(const std::u16string& caption)
{
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    CEGUI::Window* loaded = manager.loadLayoutFromFile("WidgetExample.layout");
    outer = loaded->getChild("FoldWin");
    outer->setName("FoldWin" + CEGUI::PropertyHelper<CEGUI::uint>::toString(++gFoldWinCounter));
    outer->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    outer->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    outer->setMouseInputPropagationEnabled(true);
    outer->setZOrderingEnabled(false);
    loaded->removeChild(outer);
    manager.destroyWindow(loaded);

    content = outer->getChild("ChildWin");
    content->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(0, 0)));
    content->setMouseInputPropagationEnabled(true);
    titleWin = outer->getChild("TitleWin");
    titleWin->setMouseInputPropagationEnabled(true);
    titleWin->setAlwaysOnTop(true);
    titleWin->setZOrderingEnabled(false);
    titleHeight = titleWin->getHeight().d_offset;
    title = titleWin->getChild("Title");
    setTitle(toNarrowString(caption));
    title->setMouseInputPropagationEnabled(true);
    foldButton = titleWin->getChild("FoldButton");
    foldButton->setMouseInputPropagationEnabled(true);
    VORN::subscribeGuiEvent(foldButton, "Clicked", CEGUI::Event::Subscriber(&Widget_FoldWin::onFoldClicked, this));
    outer->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    content->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
}

Widget_FoldWin::~Widget_FoldWin()
{
    // Nested fold windows are owned: each leaves its parent window and is deleted (recursively);
    // the windows themselves stay with the window system.
    for (Widget_FoldWin* nested : nestedFoldWins) {
        if (!nested)
            continue;
        if (nested->outer && CEGUI::WindowManager::getSingletonPtr())
            if (CEGUI::Window* parent = nested->outer->getParent())
                parent->removeChild(nested->outer);
        delete nested;
    }
    nestedFoldWins.clear();
    toggleHandlers.clear();
}

bool Widget_FoldWin::removeChild(CEGUI::Window* window)
{
    if (!Widget_Base::removeChild(window))
        return false;
    relayout();
    return true;
}

bool Widget_FoldWin::removeAllChildren()
{
    if (Widget_Base::removeAllChildren())
        relayout();
    return true;
}

void Widget_FoldWin::addContent(CEGUI::Window* window)
{
    if (!window)
        return;
    if (CEGUI::Window* parent = window->getParent())
        parent->removeChild(window);
    resetMaxSizeAndPropagateInput(window);
    window->setWidth(CEGUI::UDim(1, 0));
    const float y = content->getHeight().d_offset;
    window->setYPosition(CEGUI::UDim(0, y));
    content->addChild(window);
    const float height = y + window->getHeight().d_offset;
    content->setHeight(CEGUI::UDim(0, height));
    outer->setHeight(CEGUI::UDim(0, height + titleHeight));
    relayout();
}

void Widget_FoldWin::setTitle(const std::string& utf8Caption)
{
    title->setText(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(utf8Caption.c_str())));
}

void Widget_FoldWin::unfold()
{
    if (content->isVisible())
        return;
    content->setVisible(true);
    foldButton->setProperty("Image", "centre/List_opened");
    relayout();
    for (const auto& handler : toggleHandlers)
        handler();
}

void Widget_FoldWin::fold()
{
    if (!content->isVisible())
        return;
    content->setVisible(false);
    foldButton->setProperty("Image", "centre/List_closed");
    relayout();
    for (const auto& handler : toggleHandlers)
        handler();
}

void Widget_FoldWin::relayout()
{
    for (Widget_FoldWin* nested : nestedFoldWins)
        if (nested && nested->outer)
            nested->relayout();
    float s = 0;
    if (content->isVisible()) {
        for (size_t i = 0; i < content->getChildCount(); ++i) {
            CEGUI::Window* child = content->getChildAtIdx(i);
            if (!child->isVisible())
                continue;
            child->setYPosition(CEGUI::UDim(0, s));
            s += child->getHeight().d_offset;
        }
        content->setHeight(CEGUI::UDim(0, s));
    }
    outer->setHeight(CEGUI::UDim(0, s + titleWin->getHeight().d_offset));
}

bool Widget_FoldWin::onFoldClicked(const CEGUI::EventArgs& args)
{
    const auto& windowArgs = static_cast<const CEGUI::WindowEventArgs&>(args);
    if (windowArgs.window != foldButton)
        return false;
    if (!content->isVisible())
        unfold();
    else
        fold();
    return true;
}

}  // namespace zel
