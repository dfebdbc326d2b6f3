// Undo record of the geometry of a set of bars: it keeps each bar's lines, offset, axis and end
// bends as they were when it was made; applying it (undo or redo alike) exchanges them with the
// bars' present state, so bends and shifts made after it come and go with undo and redo.
#pragma once

#include <memory>
#include <vector>

#include "geometry/MultiLine.h"
#include "model/UndoBase.h"
#include "vorn/core/Vector3.h"

namespace zel {

class RebarBatch;
class RebarData;

class RebarStateUndo : public UndoBase {
public:
    struct BarState {
        std::shared_ptr<RebarData> bar;
        MultiLine shape;
        SingleLineList baseLines;
        VORN::Vector3 offset, axisStart, axisEnd, startBend, endBend;
    };

    // A record of every live bar of the groups.
    static RebarStateUndo* ofGroups(const std::vector<RebarBatch*>& groups);
    void apply(bool undo) override;
    size_t size() const { return states.size(); }

    std::vector<BarState> states;
};

}  // namespace zel
