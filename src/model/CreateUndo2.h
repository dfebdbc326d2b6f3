// The undo record of an object's creation or removal: two bound actions that make the object
// absent or present, one run on undo and the other on redo (a creation makes it absent on undo,
// a removal present). The record holds the object, so it can always be redone.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "model/UndoRecords.h"

namespace zel {

class BaseObject;

class CreateUndo2 : public UndoBase {
public:
    using Action = std::function<void()>;

    static CreateUndo2* make(std::shared_ptr<BaseObject> target, Action onUndo, Action onRedo)
    {
        auto* record = new CreateUndo2(std::move(target), std::move(onUndo), std::move(onRedo));
        record->kind = 1;
        return record;
    }
    // Pushed when asked; null when the stack refused it (it is destroyed then).
    static CreateUndo2* create(std::shared_ptr<BaseObject> target, Action onUndo, Action onRedo, bool push)
    {
        return pushIfAsked(make(std::move(target), std::move(onUndo), std::move(onRedo)), push);
    }

    void apply(bool undo) override
    {
        if (undo) {
            applyChildren(true);
            if (undoAction)
                undoAction();
        }
        else {
            if (redoAction)
                redoAction();
            applyChildren(false);
        }
    }

    const std::shared_ptr<BaseObject>& object() const { return target; }
    // Runs when the record is destroyed (the binder itself tests whether the object is absent).
    void setCleanup(Action action) { cleanupAction = std::move(action); }
    ~CreateUndo2() override
    {
        if (cleanupAction)
            cleanupAction();
    }

private:
    CreateUndo2(std::shared_ptr<BaseObject> t, Action a, Action p)
        : target(std::move(t)), undoAction(std::move(a)), redoAction(std::move(p))
    {
    }

    std::shared_ptr<BaseObject> target;
    Action undoAction;
    Action redoAction;
    Action cleanupAction;
};

}  // namespace zel
