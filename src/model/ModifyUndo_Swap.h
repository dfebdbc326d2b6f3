// Undo record that exchanges a whole list: it keeps a copy of the list taken when it is made,
// and applying it (undo or redo alike) swaps the live list with the copy through the given swap
// function, which also sees to redrawing what was swapped in.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "model/UndoBase.h"
#include "model/UndoRecords.h"

namespace zel {

template <class T>
class ModifyUndo_Swap : public UndoBase {
public:
    using List = std::vector<T>;
    using SwapFunction = std::function<void(List&, List&)>;

    // The live list must outlive the record.
    static ModifyUndo_Swap* create(List* live, SwapFunction swap, List copy, bool push)
    {
        auto* record = new ModifyUndo_Swap(live, std::move(swap), std::move(copy));
        record->kind = 0;
        record->open = 0;
        return pushIfAsked(record, push);
    }

    void apply(bool undo) override
    {
        if (undo)
            applyChildren(true);
        if (live && swap)
            swap(*live, stored);
        if (!undo)
            applyChildren(false);
    }

    const List& storedList() const { return stored; }

private:
    ModifyUndo_Swap(List* l, SwapFunction s, List copy) : live(l), swap(std::move(s)), stored(std::move(copy)) {}

    List* live;
    SwapFunction swap;
    List stored;
};

}  // namespace zel
