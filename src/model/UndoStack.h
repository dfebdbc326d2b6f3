// The program's undo manager: two record lists (the project's and a dialog's own), each with a
// cursor, a limit of 1000 records, open (tentative) records, the busy flag, the change counter
// that decides whether the project has unsaved changes, and the listener (the main window).
#pragma once

#include <cstdint>
#include <list>

#include "model/UndoBase.h"
#include "vorn/core/Singleton.h"

namespace zel {

class undoListener {
public:
    virtual ~undoListener() = default;
    // A record has just been undone or redone.
    virtual void onUndoApplied(UndoBase* record) = 0;
    // The lists changed.
    virtual void onUndoListChanged() = 0;
};

class UndoStack : public VORN::Singleton<UndoStack> {
public:
    using RecordList = std::list<UndoBase*>;

    UndoStack();
    ~UndoStack();
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;

    // Appends the record to the active list (dropping the redo tail and, at the limit, the
    // oldest record). Refused while the last record is open: the record is destroyed and false
    // returned.
    bool push(UndoBase* record);
    // Pushes the record (or group) of an edit that is already applied to the model. When the
    // push is refused, the edit is taken back as a whole: the record is undone, then destroyed,
    // and the console says so; the model never keeps a change its history cannot undo.
    bool pushAppliedEdit(UndoBase* record);
    // One step back or forward on the active list. A record whose apply raises is reported on
    // the console and the cursor and counter stay where they were.
    void undo();
    void redo();
    // Empties the main list, or the second list; the counters are untouched.
    void clear();
    void clearSecondList();
    // The records of the second list before its cursor are appended to the main list in their
    // order, as if pushed there (the main list's redo tail goes, the oldest beyond the limit go);
    // its redo tail is destroyed; the counters are untouched. For a dialog closed without having
    // changed anything of its own: the edits made while it was open stay undoable.
    void moveSecondListToMain();
    // The trailing open records of the active list: discarded (not applied), or made permanent.
    void popOpenRecords();
    void commitOpenRecords();
    // ownRecordsOnly: only records pushed inside a SecondListRecords scope go to the second list;
    // the records of everything else (commands typed while the dialog is open) stay on the main
    // list, which the dialog's close does not empty. Undo and redo act on the second list.
    void useSecondList(bool ownRecordsOnly = false);
    void useMainList();
    // Held by a dialog of the second list (opened with ownRecordsOnly) while it pushes its records.
    class SecondListRecords {
    public:
        explicit SecondListRecords(UndoStack* stack) : stack_(stack)
        {
            if (stack_)
                ++stack_->secondListRecording_;
        }
        ~SecondListRecords()
        {
            if (stack_)
                --stack_->secondListRecording_;
        }
        SecondListRecords(const SecondListRecords&) = delete;
        SecondListRecords& operator=(const SecondListRecords&) = delete;

    private:
        UndoStack* stack_;
    };

    // An edit that keeps no undo record still counts as a change: the close question and the
    // auto-save see it. Nothing is recorded and the lists are untouched.
    void markChanged()
    {
        ++changeCounter;
        notifyChanged();
    }
    // The saved state is the present one.
    void markSaved() { savedCounter = changeCounter; }
    bool hasUnsavedChanges() const { return changeCounter - savedCounter > 0; }
    // Project restart: both lists emptied, counters zeroed.
    void reset();

    // Inspection.
    const RecordList& activeRecords() const { return *activeList; }
    size_t cursorIndex() const;
    bool secondListActive() const { return activeList == &secondList; }

    int32_t recordLimit = 1000;
    bool busy = false;
    int32_t changeCounter = 0;
    int32_t savedCounter = 0;
    undoListener* listener = nullptr;
    // Older names of the two counters.
    int32_t& appliedCount = changeCounter;
    int32_t& savedMark = savedCounter;

private:
    void clearList(RecordList& list, RecordList::iterator& cursor);
    RecordList::iterator& activeCursor() { return activeList == &mainList ? mainCursor : secondCursor; }
    // The list a push goes to: the active one, except the main list for records from outside the
    // dialog of a second list opened for its own records only.
    bool pushesToSecondList() const
    {
        return activeList == &secondList && (!secondListOwnRecordsOnly_ || secondListRecording_ > 0);
    }
    void notifyChanged()
    {
        if (listener)
            listener->onUndoListChanged();
    }

    RecordList mainList;
    RecordList secondList;
    RecordList::iterator mainCursor;
    RecordList::iterator secondCursor;
    RecordList* activeList = &mainList;
    bool secondListOwnRecordsOnly_ = false;
    int32_t secondListRecording_ = 0;
};

void undoStackPopOpenRecords();
void undoStackCommitOpenRecords();

}  // namespace zel
