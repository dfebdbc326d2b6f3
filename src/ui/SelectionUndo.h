// The undo record of a change of the main window's selection. It keeps only the difference
// between the two selections (what left and what joined), not the whole old selection: a large
// selection edited a little at a time would otherwise hold a full copy per step.
#pragma once

#include <functional>

#include "model/SelectionSet.h"
#include "model/UndoBase.h"

namespace zel {

class SelectionUndo : public UndoBase {
public:
    // current reads the selection, restore replaces it (without undo or notification).
    SelectionUndo(const SelectionSet& before, const SelectionSet& after, std::function<const SelectionSet&()> current,
                  std::function<void(const SelectionSet&)> restore);

    void apply(bool undo) override;

    // (set minus removed) plus added; index lists element-wise. Both inputs normalised.
    static SelectionSet patch(const SelectionSet& set, const SelectionSet& removed, const SelectionSet& added);
    // this ∪ other, normalised.
    static SelectionSet unite(const SelectionSet& a, const SelectionSet& b);
    // a minus b (a copy of a is sorted first).
    static SelectionSet subtract(const SelectionSet& a, const SelectionSet& b);

    const SelectionSet& removedPart() const { return removed_; }
    const SelectionSet& addedPart() const { return added_; }

private:
    SelectionSet removed_;  // in the old selection, not in the new
    SelectionSet added_;    // in the new selection, not in the old
    std::function<const SelectionSet&()> current_;
    std::function<void(const SelectionSet&)> restore_;
};

}  // namespace zel
