// The undo bookkeeping of one run of an edit command: the run's group slot, the rule that pushes
// its first record (open while the run may still be taken back) and joins the later ones to it,
// and the guard that keeps a failed run from leaving an open record on the stack.
#pragma once

#include <exception>

#include "model/UndoBase.h"

namespace zel {

class EditUndoRun {
public:
    // The first record made while the slot is empty is pushed when pushAllowed (open when nothing
    // of the run was recorded before) and becomes the group; without push it only becomes the
    // group. Later records join the group. A refused push loses the record, and the next record
    // tries again.
    void place(UndoBase* record, bool pushAllowed = true);
    // Undoes the record and its children, each on its own: one that raises does not keep the
    // others from being applied.
    static void undoEach(UndoBase& record);
    // Undoes the run's group when it is the newest record of the stack (before it is discarded).
    void undoGroupIfNewest();
    // Whether the newest record of the stack is an open one (of another run).
    static bool foreignOpenRecordNewest();
    // Makes the stack's open records permanent (the run succeeded).
    void close();
    // Removes the stack's open records without applying them (the run was taken back).
    void discard();
    void reset()
    {
        group = nullptr;
        recorded = false;
    }

    UndoBase* group = nullptr;
    bool recorded = false;
};

// The scope of one run's records: unless the run commits or discards them itself, leaving the
// scope (an error on the way) undoes the run's group when it is the newest record and takes the
// open records off the stack, so that the stack stays usable.
class EditUndoGuard {
public:
    explicit EditUndoGuard(EditUndoRun& run) : run(run) {}
    ~EditUndoGuard()
    {
        if (settled)
            return;
        try {
            run.undoGroupIfNewest();
        } catch (...) {
        }
        run.discard();
    }
    EditUndoGuard(const EditUndoGuard&) = delete;
    EditUndoGuard& operator=(const EditUndoGuard&) = delete;
    void commit()
    {
        run.close();
        settled = true;
    }
    void discard()
    {
        run.discard();
        settled = true;
    }

private:
    EditUndoRun& run;
    bool settled = false;
};

// Runs a step of a command; when it raises, the command's open records are taken off the stack
// (after the rollback, which must not raise) before the error goes on.
template <class Step, class Rollback>
void runGuarded(Step&& step, Rollback&& rollback)
{
    try {
        step();
    } catch (...) {
        try {
            rollback();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace zel
