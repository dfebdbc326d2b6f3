/*
 * Captures the geometry of bars in a record and trades it back and forth with the live bars.
 * ofGroups copies each bar's state under that bar's mutex. apply swaps instead of assigning, so
 * after one call the record holds what the bars had before, and the next call in the other
 * direction puts that back.
 */
#include "building/RebarStateUndo.h"

#include <mutex>
#include <utility>

#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

RebarStateUndo* RebarStateUndo::ofGroups(const std::vector<RebarBatch*>& groups)
{
    auto* record = new RebarStateUndo;
    record->kind = 0;
    for (RebarBatch* group : groups) {
        if (!group)
            continue;
        for (const auto& bar : group->copyRebarList(true)) {
            std::lock_guard lock(bar->mutex);
            record->states.push_back(
                {bar, bar->shape, bar->baseLines, bar->offset, bar->axisStart, bar->axisEnd, bar->startBend, bar->endBend});
        }
    }
    return record;
}

void RebarStateUndo::apply(bool undo)
{
    // Children are undone before this record's bars and redone after them, so redo runs in the
    // reverse order of undo.
    if (undo)
        applyChildren(true);
    for (BarState& s : states) {
        RebarData& bar = *s.bar;
        {
            std::lock_guard lock(bar.mutex);
            std::swap(bar.editShape(), s.shape);
            std::swap(bar.editBaseLines(), s.baseLines);
            std::swap(bar.axisStart, s.axisStart);
            std::swap(bar.axisEnd, s.axisEnd);
            std::swap(bar.startBend, s.startBend);
            std::swap(bar.endBend, s.endBend);
        }
        // The offset goes through the bar so its end plates move with it.
        const VORN::Vector3 now = bar.offset;
        bar.setOffset(s.offset);
        s.offset = now;
        bar.rebuildPending = true;
        bar.markOwnerDirty();
    }
    if (!undo)
        applyChildren(false);
}

}  // namespace zel
