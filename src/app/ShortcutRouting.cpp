/*
 * Turns a decoded shortcut into one call on the object that owns the command. Project commands go
 * straight to the graphics system passed in, while undo, search and erase look up their singleton
 * at the moment of the key press.
 */
#include "app/ShortcutRouting.h"

#include "app/GraphicsSystem.h"
#include "model/UndoStack.h"
#include "ui/GUI_Main.h"

namespace zel {

void routeShortcut(GraphicsSystem& graphics, ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::OpenProject: graphics.openProjectDialog(); break;
    case ShortcutAction::SaveProject: graphics.saveProject(); break;
    case ShortcutAction::SaveProjectAs: graphics.saveProjectAs(); break;
    case ShortcutAction::Undo:
        // The stack may not exist yet; the shortcut then does nothing.
        if (UndoStack* undo = UndoStack::getSingletonPtr())
            undo->undo();
        break;
    case ShortcutAction::Redo:
        if (UndoStack* undo = UndoStack::getSingletonPtr())
            undo->redo();
        break;
    case ShortcutAction::ShowSearch:
        if (GUI_Main* main = GUI_Main::getSingletonPtr())
            main->showSearchPanel();
        break;
    case ShortcutAction::Delete:
        if (GUI_Main* main = GUI_Main::getSingletonPtr())
            main->eraseSelection();
        break;
    case ShortcutAction::None:
        break;
    }
}

}  // namespace zel
