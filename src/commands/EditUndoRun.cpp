/*
 * Keeps the undo records of one edit run together: place collects them under one group, and the
 * run ends with close or discard, which both reset the slot for the next run.
 */
#include "commands/EditUndoRun.h"

#include <utility>
#include <vector>

#include "model/UndoStack.h"

namespace zel {

void EditUndoRun::place(UndoBase* record, bool pushAllowed)
{
    if (!record)
        return;
    if (group) {
        record->open = 0;
        group->addChild(record);
        recorded = true;
        return;
    }
    if (!pushAllowed) {
        record->open = 0;
        group = record;
        recorded = true;
        return;
    }
    record->open = recorded ? 0 : 1;
    UndoStack* stack = UndoStack::getSingletonPtr();
    if (!stack) {
        delete record;
        return;
    }
    if (stack->push(record)) {
        group = record;
        recorded = true;
    }
}

void EditUndoRun::undoEach(UndoBase& record)
{
    // The children are set aside so that applying the record cannot apply them a second time. They
    // are undone first, newest to oldest, and put back afterwards.
    std::vector<UndoBase*> children = std::move(record.children);
    record.children.clear();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        undoEach(**it);
    try {
        record.apply(true);
    } catch (...) {
    }
    record.children = std::move(children);
}

void EditUndoRun::undoGroupIfNewest()
{
    UndoStack* stack = UndoStack::getSingletonPtr();
    // A group that was never pushed is not on the stack, so nothing is undone for it here.
    if (group && stack && !stack->activeRecords().empty() && stack->activeRecords().back() == group)
        undoEach(*group);
}

bool EditUndoRun::foreignOpenRecordNewest()
{
    UndoStack* stack = UndoStack::getSingletonPtr();
    return stack && !stack->activeRecords().empty() && stack->activeRecords().back()->isOpen();
}

void EditUndoRun::close()
{
    // A run that recorded nothing leaves open records of other runs alone.
    if (recorded)
        undoStackCommitOpenRecords();
    reset();
}

void EditUndoRun::discard()
{
    if (recorded)
        undoStackPopOpenRecords();
    reset();
}

}  // namespace zel
