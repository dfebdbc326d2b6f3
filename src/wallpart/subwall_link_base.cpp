#include "wallpart/subwall_link_base.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "wallpart/SettingsLegacyRecords.h"
#include "wallpart/WallPartRecordIO.h"
#include "wallpart/subwall_linkSetting2.h"

namespace zel {

subwall_link_base::subwall_link_base() { linkSetting = std::make_shared<subwall_linkSetting2>(); }

subwall_link_base::~subwall_link_base() = default;

void subwall_link_base::save(ArchiveWriter& w) const
{
    w.writeString("[SWL]");
    saveBase(w);
    linkSetting->save(w);
    saveRebarBatchSlot(w, "[ve]", verticalBars);
    saveRebarBatchSlot(w, "[bo]", bottomBars);
    saveRebarBatchSlot(w, "[hor]", horizontalBars);
    saveRebarBatchSlot(w, "[wc]", conBars);
    saveRebarBatchSlot(w, "[sh]", shroudBars);
    saveRebarBatchSlot(w, "[wcr]", conRoundBars);
    w.writeString("[EWL]");
}

bool subwall_link_base::load(Loader& l, int32_t version)
{
    if (version < 290) {
        loadBase(l, version);
        if (wallrec::readI(l) != 0 && version >= 226) {
            SubwallSetting_link legacy;
            legacy.load(l, version);
        }
        if (layerColours) {
            // Old slots: a presence integer, then the batch.
            for (RebarBatch** slot : {&verticalBars, &horizontalBars})
                if (wallrec::readI(l) != 0) {
                    RebarBatch* batch = ensureRebarBatch(*slot, slot == &verticalBars ? 7 : 6, true);
                    if (!batch->load(l, version))
                        throw LoaderError();
                }
        }
        markBarsDirty();
        return true;
    }
    wallrec::readText(l);
    loadBase(l, version);
    linkSetting->load(l, version);
    loadRebarBatchSlot(verticalBars, 7, l, version);
    loadRebarBatchSlot(bottomBars, 7, l, version);
    loadRebarBatchSlot(horizontalBars, 6, l, version);
    loadRebarBatchSlot(conBars, 6, l, version);
    loadRebarBatchSlot(shroudBars, 5, l, version);
    if (version >= 457)
        loadRebarBatchSlot(conRoundBars, 6, l, version);
    wallrec::readText(l);
    return true;
}

void subwall_link_base::collectRebarBatches(std::vector<RebarBatch*>& out) const
{
    out.insert(out.end(), {verticalBars, bottomBars, horizontalBars, conBars, conRoundBars, shroudBars});
}

}  // namespace zel
