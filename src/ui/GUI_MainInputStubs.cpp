// Placeholders for the main window's selection and input operations until they are written in
// GUI_MainSelection.cpp and GUI_MainInput.cpp (which replace this file).
#include <CEGUI/CEGUI.h>
#include <SDL2/SDL_events.h>

#include "ui/GUI_Main.h"

namespace zel {

bool GUI_Main::keyPressed(const SDL_KeyboardEvent&) { return true; }
bool GUI_Main::keyReleased(const SDL_KeyboardEvent&) { return true; }
void GUI_Main::mouseMoved(const SDL_Event& event)
{
    pointerX = event.motion.x;
    pointerY = event.motion.y;
}
void GUI_Main::mouseReleased(const SDL_Event& event)
{
    if (event.button.button == SDL_BUTTON_MIDDLE)
        mode &= ~0x7u;
}
bool GUI_Main::pointerLeftWindow(const SDL_Event&) { return true; }
bool GUI_Main::pointerEnteredWindow(const SDL_Event&) { return true; }
void GUI_Main::windowFocusLost() { updateMouseCursor(); }
void GUI_Main::leaveMode() {}
bool GUI_Main::onViewportScroll(const CEGUI::EventArgs&) { return true; }
bool GUI_Main::onViewportPress(const CEGUI::EventArgs& args)
{
    const auto& e = static_cast<const CEGUI::MouseEventArgs&>(args);
    if (e.button == CEGUI::MiddleButton)
        mode |= 0x1;
    return true;
}
bool GUI_Main::onViewportClick(const CEGUI::EventArgs&) { return true; }
bool GUI_Main::onViewportPointerMove(const CEGUI::EventArgs&) { return true; }
bool GUI_Main::onViewportSemantic(const CEGUI::EventArgs&) { return true; }
bool GUI_Main::onViewportEntered(const CEGUI::EventArgs&) { return true; }
bool GUI_Main::onViewportLeft(const CEGUI::EventArgs&) { return true; }
bool GUI_Main::onCharacterKey(const CEGUI::EventArgs&) { return false; }
bool GUI_Main::onRootSemantic(const CEGUI::EventArgs&) { return false; }
bool GUI_Main::onAreaHover(const CEGUI::EventArgs&)
{
    updateMouseCursor();
    return false;
}
void GUI_Main::clearHover() {}
bool GUI_Main::queryHover(const VORN::Ray&, float, bool) { return false; }
bool GUI_Main::updateSelectionBox() { return false; }
void GUI_Main::boxSelectionStep() {}
void GUI_Main::rebuildLoopMarkers() {}
void GUI_Main::clearSelection(UndoBase**, bool, bool) { selection.clear(); }
void GUI_Main::clearHighlightedObjects() {}
void GUI_Main::endIsolation() { isolationStack.clear(); }
bool GUI_Main::isSelectionEmpty(const SelectionSet& set)
{
    return set.objects.empty() && set.labels.empty() && set.rebarParts.empty() && set.trussParts.empty() &&
           set.outlineLines.empty();
}

}  // namespace zel
