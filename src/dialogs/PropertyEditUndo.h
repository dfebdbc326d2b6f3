// One undo step for a property that a panel sets on several objects at once (the property panels
// of the plan-design phase): made before the edit, it keeps each object's present value through
// a getter and a setter of the property, and runs the panel's refresh once after them in both
// directions.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "model/UndoRecords.h"
#include "model/UndoStack.h"

namespace zel {

template <class T, class Object, class Get, class Set>
UndoBase* propertyEditRecord(const std::vector<std::shared_ptr<Object>>& objects, Get get, Set set,
                             std::function<void()> after = {})
{
    UndoBase* head = FillValueUndo2::create(after ? std::move(after) : std::function<void()>([] {}), false);
    for (const auto& object : objects)
        if (object)
            head->addChild(ModifyUndo2<T>::create([object, get] { return T(get(*object)); },
                                                  [object, set](const T& value) { set(*object, value); }, T(),
                                                  nullptr, false));
    return head;
}

// After an undo or redo of such a step: the recognition labels and the panels of the selection
// column show the values again (in the next frame, outside the undo's own call).
void refreshPropertyPanelsLater();

// The step goes on the undo list when the edit changed something; otherwise it is dropped.
inline void finishPropertyEdit(UndoBase* record, bool changed)
{
    UndoStack* undo = UndoStack::getSingletonPtr();
    if (changed && undo)
        undo->pushAppliedEdit(record);
    else
        delete record;
}

}  // namespace zel
