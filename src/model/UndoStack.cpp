#include "model/UndoStack.h"

namespace zel {

void UndoStack::clear()
{
    // No records are kept yet; clearing leaves nothing to undo, so the present state is the
    // reference for unsaved changes.
    appliedCount = 0;
    savedMark = 0;
}

}  // namespace zel
