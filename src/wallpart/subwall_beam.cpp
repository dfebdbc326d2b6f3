#include "wallpart/subwall_beam.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "wallpart/SettingsLegacyRecords.h"
#include "wallpart/WallPartRecordIO.h"
#include "geometry/MultiLine.h"
#include "wallpart/subwall_beamSetting2.h"

namespace zel {

subwall_beam::subwall_beam()
{
    kind = kBeam;
    setting = std::make_shared<subwall_beamSetting2>();
}

subwall_beam::~subwall_beam() = default;

void subwall_beam::save(ArchiveWriter& w) const
{
    w.writeString("[SWB]");
    saveBase(w);
    setting->save(w);
    saveRebarBatchSlot(w, "[bo]", bottomBars);
    saveRebarBatchSlot(w, "[tw]", topAndWaistBars);
    saveRebarBatchSlot(w, "[ho]", stirrups);
    saveRebarBatchSlot(w, "[sh]", tieBars);
    saveRebarBatchSlot(w, "[ebo]", extraBottomBars);
    saveRebarBatchSlot(w, "[etw]", extraWaistBars);
    w.writeString("[ap]");
    w.writeInt(0);
    saveRebarBatchSlot(w, "[aho]", extraStirrups);
    w.writeString("[EWB]");
}

bool subwall_beam::load(Loader& l, int32_t version)
{
    if (version < 290) {
        loadBase(l, version);
        if (version >= 224 && layerColours) {
            for (RebarBatch** slot : {&bottomBars, &tieBars, &topAndWaistBars, &stirrups}) {
                RebarBatch* batch = ensureRebarBatch(*slot, slot == &tieBars ? 5 : slot == &stirrups ? 4 : 2, true);
                if (!batch->load(l, version))
                    throw LoaderError();
            }
            const std::shared_ptr<AnchorPlateBatch> plates = makeAnchorPlateBatch();
            if (!plates->load(l, version))
                throw LoaderError();
            relinkAnchorPlatesOf(bottomBars, *plates);
            markRenderDataDirty();
        }
        if (version >= 226) {
            subwall_beamSetting legacy;
            legacy.load(l, version);
        }
        return true;
    }
    wallrec::readText(l);
    loadBase(l, version);
    setting->load(l, version);
    loadRebarBatchSlot(bottomBars, 2, l, version);
    loadRebarBatchSlot(topAndWaistBars, 1, l, version);
    loadRebarBatchSlot(stirrups, 4, l, version);
    loadRebarBatchSlot(tieBars, 5, l, version);
    const std::shared_ptr<AnchorPlateBatch> plates = makeAnchorPlateBatch();
    if (version >= 379) {
        loadRebarBatchSlot(extraBottomBars, 2, l, version);
        loadRebarBatchSlot(extraWaistBars, 1, l, version);
    }
    loadAnchorPlateBatchSlot(*plates, l, version);
    if (version >= 453)
        loadRebarBatchSlot(extraStirrups, 4, l, version);
    wallrec::readText(l);
    return true;
}

void subwall_beam::collectRebarBatches(std::vector<RebarBatch*>& out) const
{
    out.insert(out.end(), {bottomBars, topAndWaistBars, stirrups, extraStirrups, tieBars, extraBottomBars, extraWaistBars});
}

void subwall_beam::setPath(const std::shared_ptr<MultiLine>& path)
{
    outline = path;
    markRenderDataDirty();
}

}  // namespace zel
