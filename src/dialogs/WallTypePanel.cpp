/*
 * Shows and sets one type value on the selected 2D walls through a row of toggle buttons. A
 * selection change leads through refresh to showType, which picks the button to mark; a click
 * leads through onTypeSelected to applyType, which writes the walls. The updating flag shared by
 * both paths keeps a toggle changed by the panel itself from being taken for a click.
 */
#include "dialogs/WallTypePanel.h"

#include <CEGUI/CEGUI.h>

#include <string>

#include "building/MainWindowHooks.h"
#include "dialogs/RateCalculatorWindows.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "ui/DialogScopes.h"
#include "wall/Wall2D.h"

namespace zel {

namespace {

bool inPhase()
{
    return ratewin::inCalculatorPhase();
}

std::vector<std::shared_ptr<BaseObject>> selectedObjects()
{
    return MainWindowHooks::selectedList();
}

}  // namespace

WallTypePanel::WallTypePanel(const char* rootName, int32_t buttonCount, int32_t wallKind) : wallKind_(wallKind)
{
    // Without a root the constructor stops early: buttons_ stays empty and typeButton returns null
    // for every index.
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, rootName);
    if (!root)
        return;
    CEGUI::Window* frame = root->isChild("body/WallType_frame") ? root->getChild("body/WallType_frame") : nullptr;
    for (int32_t i = 0; i < buttonCount; ++i) {
        const std::string name = "WallType" + std::to_string(i);
        CEGUI::Window* button = frame && frame->isChild(name) ? frame->getChild(name) : nullptr;
        if (button)
            button->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(&WallTypePanel::onTypeSelected, this));
        // A missing button is stored as null, because the position in buttons_ is the type value
        // and must not shift.
        buttons_.push_back(button);
    }
    multiple_ = frame && frame->isChild("RBMultiple") ? frame->getChild("RBMultiple") : nullptr;
    GUI_Base::setVisible(false);
}

WallTypePanel::~WallTypePanel()
{
    destroyDialogRoot(*this);
}

CEGUI::Window* WallTypePanel::typeButton(int32_t index) const
{
    return index >= 0 && size_t(index) < buttons_.size() ? buttons_[size_t(index)] : nullptr;
}

// The returned pointers own nothing and hold only as long as the objects stay alive, so callers
// keep the shared pointers meanwhile.
std::vector<Wall2D*> WallTypePanel::wallsOfKind(const std::vector<std::shared_ptr<BaseObject>>& objects) const
{
    std::vector<Wall2D*> walls;
    for (const auto& o : objects)
        if (o && o->getTypeFlag() == Wall2D::kTypeFlag) {
            // The type flag checked above is what makes this static_cast valid.
            auto* wall = static_cast<Wall2D*>(o.get());
            if (wall->wallKind == wallKind_)
                walls.push_back(wall);
        }
    return walls;
}

void WallTypePanel::applyType(const std::vector<std::shared_ptr<BaseObject>>& objects, int32_t type) const
{
    bool changed = false;
    for (Wall2D* wall : wallsOfKind(objects)) {
        // The comparison has to come before the assignment. Applying type 2 to walls of types 2
        // and 0 marks the project as changed; applying it to walls that all have 2 does not.
        changed = changed || typeOf(*wall) != type;
        typeOf(*wall) = type;
    }
    // The types keep no undo record, but the project counts as changed.
    if (changed)
        if (UndoStack* undo = UndoStack::getSingletonPtr())
            undo->markChanged();
}

void WallTypePanel::showType(const std::vector<std::shared_ptr<BaseObject>>& selected)
{
    const std::vector<Wall2D*> walls = wallsOfKind(selected);
    CEGUI::Window* shown = nullptr;
    if (!walls.empty()) {
        const int32_t first = typeOf(*walls.front());
        bool same = true;
        for (Wall2D* w : walls)
            same = same && typeOf(*w) == first;
        // Walls of types 1, 1 give button 1, and 1, 2 give the marker. A common type outside the
        // button range gives null, as does a selection without walls of this kind.
        shown = same ? typeButton(first) : multiple_;
    }
    selectOnlyToggle(buttons_, multiple_, shown);
}

void WallTypePanel::refresh()
{
    restoreUpdatingFlag scope(updating);
    const std::vector<std::shared_ptr<BaseObject>> selected = selectedObjects();
    // An empty selection leaves the buttons as they are.
    if (selected.empty())
        return;
    showType(selected);
}

bool WallTypePanel::onSelectionChanged(void*)
{
    // The phase is checked here and not in refresh, so a direct call to refresh updates the
    // buttons in other phases too.
    if (isVisible() && inPhase())
        refresh();
    return true;
}

bool WallTypePanel::onTypeSelected(const CEGUI::EventArgs& args)
{
    if (updating || !isVisible() || !inPhase())
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* button = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    const std::vector<std::shared_ptr<BaseObject>> selected = selectedObjects();
    // Selecting one radio button deselects another, and both raise this event; only the newly
    // selected one may set the type.
    if (selected.empty() || !isToggleSelected(button))
        return true;
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] == button) {
            applyType(selected, int32_t(i));
            return true;
        }
    return true;
}

}  // namespace zel
