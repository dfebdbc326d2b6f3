#include "wallpart/subwall_outside.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "wallpart/SettingsLegacyRecords.h"
#include "wallpart/WallPartRecordIO.h"
#include "wallpart/subwall_outsideSetting2.h"

namespace zel {

subwall_outside::subwall_outside()
{
    kind = kOutside;
    setSecondCustomColour({0.85882354f, 0.7411765f, 0.5647059f});
    setCustomColour({0.85882354f / 2, 0.7411765f / 2, 0.5647059f / 2});
    colourFlags |= 0x1;
    updateColours();
    outsideSetting = std::make_shared<subwall_outsideSetting2>();
}

subwall_outside::~subwall_outside() = default;

void subwall_outside::save(ArchiveWriter& w) const
{
    w.writeString("[SWO]");
    saveBase(w);
    outsideSetting->save(w);
    saveRebarBatchSlot(w, "[ve]", ve);
    saveRebarBatchSlot(w, "[hor]", hor);
    saveRebarBatchSlot(w, "[re]", re);
    w.writeString("[EWO]");
}

bool subwall_outside::load(Loader& l, int32_t version)
{
    if (version < 290) {
        loadBase(l, version);
        const int32_t legacy = wallrec::readI(l);
        if (legacy != 0 && version > 225)
            for (int i = 0; i < 6; ++i)
                wallrec::readF(l);
        if (layerColours) {
            loadRebarBatchSlot(ve, 7, l, version);
            loadRebarBatchSlot(hor, 6, l, version);
            loadRebarBatchSlot(re, 6, l, version);
        }
        return true;
    }
    wallrec::readText(l);
    loadBase(l, version);
    outsideSetting->load(l, version);
    loadRebarBatchSlot(ve, 7, l, version);
    loadRebarBatchSlot(hor, 6, l, version);
    loadRebarBatchSlot(re, 6, l, version);
    wallrec::readText(l);
    return true;
}

void subwall_outside::collectRebarBatches(std::vector<RebarBatch*>& out) const { out.insert(out.end(), {ve, hor, re}); }

}  // namespace zel
