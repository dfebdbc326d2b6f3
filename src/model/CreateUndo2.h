// The undo record of an object's creation or removal: two bound actions, one making the object
// absent (run on undo) and one making it present again (run on redo). The record holds the
// object, so an undone creation can still be redone.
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

    static CreateUndo2* make(std::shared_ptr<BaseObject> target, Action makeAbsent, Action makePresent)
    {
        auto* record = new CreateUndo2(std::move(target), std::move(makeAbsent), std::move(makePresent));
        record->kind = 1;
        return record;
    }
    // Pushed when asked; null when the stack refused it (it is destroyed then).
    static CreateUndo2* create(std::shared_ptr<BaseObject> target, Action makeAbsent, Action makePresent, bool push)
    {
        return pushIfAsked(make(std::move(target), std::move(makeAbsent), std::move(makePresent)), push);
    }

    void apply(bool undo) override
    {
        if (undo) {
            applyChildren(true);
            if (absent)
                absent();
        }
        else {
            if (present)
                present();
            applyChildren(false);
        }
    }

    const std::shared_ptr<BaseObject>& object() const { return target; }

private:
    CreateUndo2(std::shared_ptr<BaseObject> t, Action a, Action p)
        : target(std::move(t)), absent(std::move(a)), present(std::move(p))
    {
    }

    std::shared_ptr<BaseObject> target;
    Action absent;
    Action present;
};

}  // namespace zel
