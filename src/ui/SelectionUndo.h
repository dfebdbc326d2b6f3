// The undo record of a change of the main window's selection. It keeps only the difference
// between the two selections (what left and what joined), not the whole old selection: a large
// selection edited a little at a time would otherwise hold a full copy per step.
#pragma once

#include <functional>

#include "building/SelectionSet.h"
#include "model/UndoBase.h"

namespace zel {

class SelectionUndo : public UndoBase {
public:
    // What left the selection and what joined it.
    struct Difference {
        SelectionSet removed;
        SelectionSet added;
    };

    // current reads the selection, restore replaces it (without undo or notification). Both
    // selections normalised.
    SelectionUndo(const SelectionSet& before, const SelectionSet& after, std::function<const SelectionSet&()> current,
                  std::function<void(const SelectionSet&)> restore);
    SelectionUndo(Difference difference, std::function<const SelectionSet&()> current,
                  std::function<void(const SelectionSet&)> restore);

    void apply(bool undo) override;

    // The set algebra over normalised selection records (lists sorted by address, index lists
    // sorted), element-wise on objects, overlay items and the indices of each map entry; the
    // results are normalised, without empty map entries, and carry no hover part.
    // (set minus removed) plus added.
    static SelectionSet patch(const SelectionSet& set, const SelectionSet& removed, const SelectionSet& added);
    static SelectionSet unite(const SelectionSet& a, const SelectionSet& b);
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
