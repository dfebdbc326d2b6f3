/*
 * Creates, stores, reloads and sums up a wall body with its two setting records and its bar
 * groups. save writes a fixed sequence of tagged groups, and load walks through the same sequence,
 * with version tests for groups that came later. Records before 290 follow a separate path with
 * another layout, after which the bars are marked dirty. The group slots may be null, while the
 * two setting records exist from construction on.
 */
#include "wallpart/subwall_flat.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "wallpart/SettingsLegacyRecords.h"
#include "wallpart/WallPartRecordIO.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"

namespace zel {

subwall_flat::subwall_flat()
{
    kind = kFlat;
    setSecondCustomColour({0.30588236f, 0.67058825f, 0.63529414f});
    setCustomColour({0.30588236f / 2, 0.67058825f / 2, 0.63529414f / 2});
    colourFlags |= 0x1;
    updateColours();
    // save and load use both records without a null test, so they have to exist as soon as the
    // part does.
    hoopSetting = std::make_shared<subwall_flatHoopSetting>();
    flatSetting = std::make_shared<subwall_flatSetting2>();
}

subwall_flat::~subwall_flat() = default;

void subwall_flat::save(ArchiveWriter& w) const
{
    w.writeString("[SWF]");
    saveBase(w);
    hoopSetting->save(w);
    flatSetting->save(w);
    saveRebarBatchSlot(w, "[ve]", ve);
    saveRebarBatchSlot(w, "[veb]", veb);
    saveRebarBatchSlot(w, "[vee]", vee);
    saveRebarBatchSlot(w, "[ho]", ho);
    saveRebarBatchSlot(w, "[hoa]", hoa);
    saveRebarBatchSlot(w, "[sh]", sh);
    saveRebarBatchSlot(w, "[sha]", sha);
    // The anchor plate group is written as its tag and a zero count. load still reads this slot,
    // which keeps the following groups in step.
    w.writeString("[ap]");
    w.writeInt(0);
    saveRebarBatchSlot(w, "[wk]", wk);
    saveRebarBatchSlot(w, "[hi]", hi);
    w.writeString("[EWF]");
}

bool subwall_flat::load(Loader& l, int32_t version)
{
    // Plates are read into this local batch and not into a member. relinkAnchorPlatesOf passes
    // them to the bold bars for records before 347.
    const std::shared_ptr<AnchorPlateBatch> plates = makeAnchorPlateBatch();
    if (version < 290) {
        loadBase(l, version);
        // A non-zero number announces each legacy settings record. It is read into a temporary to
        // move the loader past it, and its values are dropped, so hoopSetting and flatSetting keep
        // what they held.
        if (wallrec::readI(l) != 0) {
            SubwallSetting_flat legacy;
            legacy.load(l, version);
        }
        if (wallrec::readI(l) != 0) {
            Subwall_bodySetting legacy;
            legacy.load(l, version);
        }
        if (layerColours) {
            loadAnchorPlateBatchSlot(*plates, l, version);
            loadRebarBatchSlot(ve, 1, l, version);
            loadRebarBatchSlot(veb, 2, l, version);
            loadRebarBatchSlot(vee, 3, l, version);
            loadRebarBatchSlot(ho, 4, l, version);
            loadRebarBatchSlot(hoa, 4, l, version);
            // Three stored groups follow one another here and go through the same slot. Each has
            // to be read, or sha would start at the wrong place.
            for (int i = 0; i < 3; ++i)
                loadRebarBatchSlot(sh, 5, l, version);
            loadRebarBatchSlot(sha, 5, l, version);
            if (version >= 240)
                loadRebarBatchSlot(sh, 5, l, version);
            relinkAnchorPlatesOf(veb, *plates);
        }
        markBarsDirty();
        return true;
    }
    wallrec::readText(l);
    loadBase(l, version);
    hoopSetting->load(l, version);
    flatSetting->load(l, version);
    loadRebarBatchSlot(ve, 1, l, version);
    loadRebarBatchSlot(veb, 2, l, version);
    loadRebarBatchSlot(vee, 3, l, version);
    loadRebarBatchSlot(ho, 4, l, version);
    loadRebarBatchSlot(hoa, 4, l, version);
    loadRebarBatchSlot(sh, 5, l, version);
    loadRebarBatchSlot(sha, 5, l, version);
    loadAnchorPlateBatchSlot(*plates, l, version);
    if (version >= 436)
        loadRebarBatchSlot(wk, 5, l, version);
    if (version >= 494)
        loadRebarBatchSlot(hi, 4, l, version);
    wallrec::readText(l);
    if (version < 347)
        relinkAnchorPlatesOf(veb, *plates);
    return true;
}

void subwall_flat::collectRebarBatches(std::vector<RebarBatch*>& out) const
{
    // Slots are added as they are, so the list can hold null pointers. The truss bars in wk are
    // not among them.
    out.insert(out.end(), {ve, veb, vee, ho, hi, hoa, sh, sha});
}

float subwall_flat::getRebarWeight() const
{
    float total = 0.0f;
    for (RebarBatch* b : {ve, veb, vee, ho, hoa, sh, sha})
        if (b)
            total += b->totalRebarWeight();
    return total;
}

}  // namespace zel
