/*
 * Keeps edits as trees of heap-allocated records, owned by two linked lists, each with a cursor:
 * records before it can be undone, those from it on redone. push stores a record without applying
 * it, so the model must already hold the edit. undo and redo call apply first and move the cursor
 * and change counter only when nothing was thrown. An open record at the end of a list blocks
 * further pushes there, and is itself skipped by undo and redo, until it is committed or popped.
 */
#include "model/UndoStack.h"

#include <algorithm>
#include <exception>
#include <string>

#include "foundation/LogBase.h"

namespace zel {

// ---- UndoBase ----------------------------------------------------------------------------------

UndoBase::~UndoBase()
{
    // Each child's destructor deletes its own children in turn, so deleting the top record frees
    // the whole tree.
    for (UndoBase* child : children)
        delete child;
}

void UndoBase::addChild(UndoBase* child)
{
    if (!child)
        return;
    // UndoStack::push sets the same mark, so a record held by a list or another parent is rejected
    // before two holders could both delete it.
    if (child->owned)
        throw InvalidStateException("This child undo have already at main undo list or have parent",
                                    "UndoBase::addChild");
    child->owned = 1;
    children.push_back(child);
}

void UndoBase::removeChild(UndoBase* child)
{
    auto it = std::find(children.begin(), children.end(), child);
    if (it != children.end())
        children.erase(it);
}

void UndoBase::applyChildren(bool undo)
{
    // Later children may build on what earlier ones changed, so undo has to unwind them from the
    // back.
    if (undo) {
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            (*it)->apply(true);
    } else {
        for (UndoBase* child : children)
            child->apply(false);
    }
}

// With records A, B and C grouped in that order, A holds B and C. If A is a ModifyUndo2, undo runs
// C, B, A and redo runs A, B, C; a FillValueUndo2 in A's place makes its call after the children
// both ways.
void UndoBase::group(UndoBase*& slot, UndoBase* record)
{
    if (!slot)
        slot = record;
    else if (record)
        slot->addChild(record);
}

// ---- UndoStack -----------------------------------------------------------------------------------

UndoStack::UndoStack() : mainCursor(mainList.end()), secondCursor(secondList.end()) {}

UndoStack::~UndoStack()
{
    clearList(mainList, mainCursor);
    clearList(secondList, secondCursor);
}

size_t UndoStack::cursorIndex() const
{
    // A std::list iterator has no index, so the distance is counted node by node; the result is
    // the number of records before the cursor.
    const RecordList::const_iterator cursor = activeList == &mainList ? mainCursor : secondCursor;
    const RecordList& list = *activeList;
    return static_cast<size_t>(std::distance(list.begin(), cursor));
}

bool UndoStack::push(UndoBase* record)
{
    if (!record)
        return false;
    RecordList& list = pushesToSecondList() ? secondList : mainList;
    RecordList::iterator& cursor = pushesToSecondList() ? secondCursor : mainCursor;
    // The caller's pointer is dangling after a refusal, so it must go by the returned value.
    if (!list.empty() && list.back()->isOpen()) {
        delete record;
        return false;
    }
    // Erasing returns the next node, which keeps the cursor valid until it reaches the end.
    while (cursor != list.end()) {
        delete *cursor;
        cursor = list.erase(cursor);
    }
    // The redo tail is gone by now, so the cursor stands at the end and cannot point at the record
    // removed here. With 1000 records and a limit of 1000, the oldest goes and the size stays
    // 1000.
    if (static_cast<int32_t>(list.size()) >= recordLimit) {
        delete list.front();
        list.pop_front();
    }
    list.push_back(record);
    record->owned = 1;
    cursor = list.end();
    ++changeCounter;
    notifyChanged();
    return true;
}

namespace {
// Reports a record that failed to apply; the model may be partly changed, but the history is
// left where it was so that it never runs ahead of the model.
void reportApplyFailure(const char* what)
{
    consolePrint("撤销记录执行失败: " + escapeConsoleMarkup(what), kConsoleError, kConsoleBlack);
}
}  // namespace

bool UndoStack::pushAppliedEdit(UndoBase* record)
{
    if (!record)
        return false;
    // The same condition on which push refuses, tested beforehand because push would already have
    // deleted the record that is needed to undo the edit.
    const RecordList& list = pushesToSecondList() ? secondList : mainList;
    if (list.empty() || !list.back()->isOpen())
        return push(record);
    // An open record is last: push would destroy the record and leave the edit in the model
    // without any way back. The edit is undone instead, before the record goes.
    try {
        record->apply(true);
    } catch (const std::exception& e) {
        reportApplyFailure(e.what());
    }
    delete record;
    consolePrint("当前操作尚未完成，本次修改无法记录撤销，已撤回", kConsoleError, kConsoleBlack);
    return false;
}

void UndoStack::undo()
{
    RecordList& list = *activeList;
    RecordList::iterator& cursor = activeCursor();
    if (busy || list.empty() || cursor == list.begin())
        return;
    // The cursor marks the next record to redo, so the one to undo lies just before it. With three
    // records and the cursor at the end, undo applies the third and leaves the cursor on it.
    RecordList::iterator previous = std::prev(cursor);
    UndoBase* record = *previous;
    if (record->isOpen())
        return;
    try {
        record->apply(true);
    } catch (const std::exception& e) {
        reportApplyFailure(e.what());
        return;
    }
    cursor = previous;
    --changeCounter;
    // Called after cursor and counter have moved, so the listener reads the new state.
    if (listener) {
        listener->onUndoApplied(record);
        listener->onUndoListChanged();
    }
}

void UndoStack::redo()
{
    RecordList& list = *activeList;
    RecordList::iterator& cursor = activeCursor();
    if (busy || list.empty() || cursor == list.end())
        return;
    UndoBase* record = *cursor;
    if (record->isOpen())
        return;
    try {
        record->apply(false);
    } catch (const std::exception& e) {
        reportApplyFailure(e.what());
        return;
    }
    ++cursor;
    ++changeCounter;
    if (listener) {
        listener->onUndoApplied(record);
        listener->onUndoListChanged();
    }
}

void UndoStack::clearList(RecordList& list, RecordList::iterator& cursor)
{
    for (UndoBase* record : list)
        delete record;
    list.clear();
    // Clearing invalidates an iterator to any element, so the cursor must be set again.
    cursor = list.end();
}

void UndoStack::clear()
{
    clearList(mainList, mainCursor);
    notifyChanged();
}

void UndoStack::clearSecondList()
{
    clearList(secondList, secondCursor);
    notifyChanged();
}

void UndoStack::moveSecondListToMain()
{
    // Undone records go first; what remains before the cursor is applied in the model and may join
    // the main history.
    while (secondCursor != secondList.end()) {
        delete *secondCursor;
        secondCursor = secondList.erase(secondCursor);
    }
    if (!secondList.empty()) {
        while (mainCursor != mainList.end()) {
            delete *mainCursor;
            mainCursor = mainList.erase(mainCursor);
        }
        // splice relinks the nodes, so ownership passes without copying and the second list ends
        // up empty. With a limit of 1000, 990 main records and 20 moved ones make 1010, and the
        // ten oldest are deleted.
        mainList.splice(mainList.end(), secondList);
        while (static_cast<int32_t>(mainList.size()) > recordLimit) {
            delete mainList.front();
            mainList.pop_front();
        }
        mainCursor = mainList.end();
    }
    secondCursor = secondList.end();
    notifyChanged();
}

void UndoStack::reset()
{
    clearList(mainList, mainCursor);
    clearList(secondList, secondCursor);
    // A new project records into the main list, whatever mode the old one was left in.
    activeList = &mainList;
    // Both counters are zeroed together, so hasUnsavedChanges reports false afterwards.
    changeCounter = 0;
    savedCounter = 0;
    notifyChanged();
}

void UndoStack::popOpenRecords()
{
    RecordList& list = *activeList;
    bool removed = false;
    while (!list.empty() && list.back()->isOpen()) {
        delete list.back();
        list.pop_back();
        removed = true;
    }
    activeCursor() = list.end();
    if (removed)
        notifyChanged();
}

void UndoStack::commitOpenRecords()
{
    RecordList& list = *activeList;
    // Stops at the first closed record from the back; once the last one is closed, push accepts
    // records again.
    for (auto it = list.rbegin(); it != list.rend() && (*it)->isOpen(); ++it)
        (*it)->open = 0;
}

void UndoStack::useSecondList(bool ownRecordsOnly)
{
    activeList = &secondList;
    secondListOwnRecordsOnly_ = ownRecordsOnly;
    notifyChanged();
}

void UndoStack::useMainList()
{
    activeList = &mainList;
    secondListOwnRecordsOnly_ = false;
    notifyChanged();
}

void undoStackPopOpenRecords()
{
    if (UndoStack* stack = UndoStack::getSingletonPtr())
        stack->popOpenRecords();
}

void undoStackCommitOpenRecords()
{
    if (UndoStack* stack = UndoStack::getSingletonPtr())
        stack->commitOpenRecords();
}

}  // namespace zel
