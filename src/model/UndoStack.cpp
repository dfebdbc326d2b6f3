#include "model/UndoStack.h"

namespace zel {

void UndoStack::clear()
{
    // No records are kept yet. Clearing is the reset of a project restart, which starts the
    // applied counter from zero; the saved mark follows so that the fresh state counts as saved.
    appliedCount = 0;
    savedMark = 0;
}

}  // namespace zel
