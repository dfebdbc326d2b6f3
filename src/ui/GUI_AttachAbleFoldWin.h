// The base of the settings panels whose content is a stack of fold windows (beam, column, stair
// and wall settings): the panel owns the fold windows, moves them together when it is attached,
// detached, shown or hidden, and asks its host panel to lay its content out again after every fold
// and unfold. It loads no layout of its own; the derived panels fill the fold windows.
#pragma once

#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class Widget_FoldWin;

class GUI_AttachAbleFoldWin : public GUI_Base {
public:
    GUI_AttachAbleFoldWin() = default;
    // Deletes the fold windows in order; their windows stay with the window tree that holds them.
    ~GUI_AttachAbleFoldWin() override;

    // Appends fold windows (empty title, no maximum size, fold handler notifyOwnerLayout) until
    // there are at least count; then the first fold window's window is the root window.
    void ensureFoldWindows(int count);
    // The owner lays its content out again (handleId(0)); nothing without an owner.
    void notifyOwnerLayout();

    // GUI_Base's attach, then, with an owner, the second and later fold windows go to the end of
    // parent's children in list order, behind the root window.
    void attach(CEGUI::Element* parent, GUI_Base* owner) override;
    // Nothing while the root window hangs nowhere; else the further fold windows leave the root's
    // parent, then GUI_Base's detach.
    void detach() override;
    // Shows or hides every fold window, the first through GUI_Base.
    void setVisible(bool show) override;

    const std::vector<Widget_FoldWin*>& foldWindows() const { return foldWindows_; }

protected:
    // Detaches the panel and destroys the fold windows' windows with everything in them, then
    // leaves the panel without a root window (nothing without a GUI). For the destructors of
    // panels whose fold windows hold their pages.
    void destroyFoldWindowTrees();

    std::vector<Widget_FoldWin*> foldWindows_;
};

}  // namespace zel
