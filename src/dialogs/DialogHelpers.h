// Small helpers of the member settings dialogs: the undo step of one gesture and window lookup
// below a page.
#pragma once

#include <string>
#include <vector>

namespace CEGUI {
class Combobox;
class Window;
}

namespace zel {

class UndoBase;

// The first record of a gesture is pushed on the undo stack and becomes its group; later ones are
// its children. A refused push drops the record and leaves the slot empty, so the next record is
// offered the same way. Null is ignored.
void addToGestureUndo(UndoBase*& group, UndoBase* record);

// The first window of that name anywhere below parent (depth first), null when none.
CEGUI::Window* findWindowBelow(CEGUI::Window* parent, const char* name);

// Empties the list and adds the texts as items with ids 0 ... n-1, in opaque black.
void fillComboTexts(CEGUI::Combobox* combo, const std::vector<std::string>& texts);

}  // namespace zel
