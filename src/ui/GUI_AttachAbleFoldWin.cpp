/*
 * Makes a list of fold windows act as one panel. The window of the first is the root window, which
 * GUI_Base attaches, detaches and shows; the loops starting at index 1 do the same for the rest.
 * ensureFoldWindows() only makes the windows, attach() puts them under a parent, and folding or
 * unfolding one reaches the owner through notifyOwnerLayout().
 */
#include "ui/GUI_AttachAbleFoldWin.h"

#include <CEGUI/CEGUI.h>

#include "ui/Widget_FoldWin.h"

namespace zel {

GUI_AttachAbleFoldWin::~GUI_AttachAbleFoldWin()
{
    for (Widget_FoldWin* fold : foldWindows_)
        delete fold;
    foldWindows_.clear();
}

void GUI_AttachAbleFoldWin::destroyFoldWindowTrees()
{
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    // Detaching comes first, while the root window still exists and leads to the parent the other
    // windows hang from.
    detach();
    for (Widget_FoldWin* fold : foldWindows_)
        if (fold && fold->outer) {
            if (CEGUI::Window* parent = fold->outer->getParent())
                parent->removeChild(fold->outer);
            manager->destroyWindow(fold->outer);
            // The fold object outlives its window, and the null keeps later calls off the
            // destroyed one.
            fold->outer = nullptr;
        }
    setRootWindow(nullptr);
}

void GUI_AttachAbleFoldWin::ensureFoldWindows(int count)
{
    while (int(foldWindows_.size()) < count) {
        auto* fold = new Widget_FoldWin(u"");
        foldWindows_.push_back(fold);
        if (fold->outer)
            fold->outer->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
        fold->addToggleHandler([this] { notifyOwnerLayout(); });
    }
    if (!foldWindows_.empty())
        setRootWindow(foldWindows_.front()->outer);
}

void GUI_AttachAbleFoldWin::notifyOwnerLayout()
{
    if (owner_)
        owner_->handleId(0);
}

void GUI_AttachAbleFoldWin::attach(CEGUI::Element* parent, GUI_Base* owner)
{
    GUI_Base::attach(parent, owner);
    if (!parent || !owner)
        return;
    for (size_t i = 1; i < foldWindows_.size(); ++i) {
        CEGUI::Window* window = foldWindows_[i]->outer;
        if (!window)
            continue;
        // Removing and adding again moves a window that is already there to the end, so the
        // children follow the list order.
        if (window->getParentElement() == parent)
            parent->removeChild(window);
        parent->addChild(window);
    }
}

void GUI_AttachAbleFoldWin::detach()
{
    if (!rootWindow_ || !rootWindow_->getParentElement())
        return;
    // Read before GUI_Base's detach, which takes the root away from this parent.
    CEGUI::Element* parent = rootWindow_->getParentElement();
    for (size_t i = 1; i < foldWindows_.size(); ++i) {
        CEGUI::Window* window = foldWindows_[i]->outer;
        if (window && window->getParentElement() == parent)
            parent->removeChild(window);
    }
    GUI_Base::detach();
}

void GUI_AttachAbleFoldWin::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    for (size_t i = 1; i < foldWindows_.size(); ++i)
        if (CEGUI::Window* window = foldWindows_[i]->outer)
            window->setVisible(show);
}

}  // namespace zel
