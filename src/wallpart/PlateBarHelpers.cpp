/*
 * Prepares a rebar group for refilling, builds plain bars in it from point lists, and spreads bar
 * positions so that no tiny gap remains at the end.
 */
#include "wallpart/PlateBarHelpers.h"

#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

namespace zel {

// An existing group is reused, so its settings are applied only on creation. The slot is a bare
// pointer and relies on the part's child list to keep the group alive.
RebarBatch* ensureClearedBatch(BaseObject& part, RebarBatch*& slot)
{
    if (!slot) {
        auto made = std::dynamic_pointer_cast<RebarBatch>(makeObjectByType(RebarBatch::kTypeFlag));
        if (!made)
            made = makeObject<RebarBatch>();
        part.addChild(made);
        slot = made.get();
        slot->optionMask = (slot->optionMask & 0xC0000000u) | 0x04000000u;
        slot->updateQueryFlags(false);
        slot->setLayerIndex(19);
    }
    slot->clear();
    return slot;
}

// Returns null when the batch gives no bar; otherwise the pointer is non-owning.
RebarData* addPlainBar(RebarBatch& batch, float diameter, const std::vector<BarPoint>& points)
{
    std::shared_ptr<RebarData> bar = batch.addRebar(RebarKind::Plain);
    if (!bar)
        return nullptr;
    bar->assignRadius(diameter / 2);
    bar->rebuildPending = true;
    MultiLine& lines = bar->editShape();
    for (const BarPoint& point : points)
        lines.addPoint(point.p, point.arc);
    lines.closeCurrentLine(false);
    bar->markOwnerDirty();
    return bar.get();
}

void evenLastGap(std::vector<float>& positions, float end, bool downward)
{
    if (positions.empty())
        return;
    const float g = downward ? positions.back() - end : end - positions.back();
    if (!(g < 0.1f))
        return;
    // With the end at 1.0 and the last position at 0.94, g is 0.06 and all move back by 0.07,
    // leaving a gap of 0.13.
    const float shift = (g + 0.2f) / 2 - g;
    for (float& p : positions)
        p += downward ? shift : -shift;
}

}  // namespace zel
