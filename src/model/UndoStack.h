// The program's undo manager.
#pragma once

#include "vorn/core/Singleton.h"

namespace zel {

class UndoStack : public VORN::Singleton<UndoStack> {
public:
    UndoStack() = default;
    ~UndoStack() = default;

    // Marks the present state as saved.
    void markSaved() { savedMark = appliedCount; }
    bool hasUnsavedChanges() const { return appliedCount - savedMark > 0; }
    // Drops every record and zeroes the applied counter and the saved mark (project restart).
    void clear();

    int appliedCount = 0;
    int savedMark = 0;
    bool busy = false;
};

}  // namespace zel
