/*
 * Creates an edge member and moves its two setting records and eight bar groups to and from the
 * archive. save writes one fixed sequence of marked slots, and load has to take them back in the
 * same order, because each slot is read where the last one ended. Streams below version 290 follow
 * a different sequence whose setting records are read merely to get past them. Where stored bars
 * can't be kept, load calls markBarsDirty, so that the bar stages lay them again later.
 */
#include "wallpart/subwall_endpoint.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/SingleLine.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wallpart/SettingsLegacyRecords.h"
#include "wallpart/WallPartRecordIO.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flatHoopSetting.h"

namespace zel {

namespace {

// Earlier versions saved the anchor bars of walls below the top floor with a 1 mm placeholder
// line, which every sheet, bar list and production file then listed as a bar of its own. Such a
// group is laid again from the settings instead of being carried on.
bool holdsPlaceholderLines(const RebarBatch* group)
{
    if (!group)
        return false;
    // One line below 2 mm is enough to condemn the whole group: a length of 0.001 is caught, 0.002
    // is not.
    for (const auto& bar : group->copyRebarList(false))
        for (const SingleLine& line : bar->shape.lines)
            if (line.measureLength() < 0.002f)
                return true;
    return false;
}

}  // namespace

subwall_endpoint::subwall_endpoint()
{
    kind = kEndpoint;
    setSecondCustomColour({0.25882354f, 0.5529412f, 0.6509804f});
    setCustomColour({0.25882354f / 2, 0.5529412f / 2, 0.6509804f / 2});
    colourFlags |= 0x1;
    updateColours();
    // Both records exist from construction on; save, load and the layouts dereference them without
    // a null check.
    setting = std::make_shared<subwall_endpointSetting2>();
    hoopSetting = std::make_shared<subwall_flatHoopSetting>();
}

subwall_endpoint::~subwall_endpoint() = default;

void subwall_endpoint::save(ArchiveWriter& w) const
{
    w.writeString("[SWE]");
    saveBase(w);
    hoopSetting->save(w);
    setting->save(w);
    saveRebarBatchSlot(w, "[ba]", verticalBars);
    saveRebarBatchSlot(w, "[hoi]", edgeBars);
    saveRebarBatchSlot(w, "[hoo]", outerHoops);
    saveRebarBatchSlot(w, "[hos]", upperHoops);
    saveRebarBatchSlot(w, "[sh]", sleeveHoops);
    saveRebarBatchSlot(w, "[shh]", hoopTies);
    saveRebarBatchSlot(w, "[veh]", sleeveTies);
    saveRebarBatchSlot(w, "[ap]", anchorBars);
    w.writeString("[AP]");
    // An empty device slot: load still reads one after the bar groups, so these two writes have to
    // stay.
    w.writeInt(0);
    w.writeString("[EWE]");
}

bool subwall_endpoint::load(Loader& l, int32_t version)
{
    const std::shared_ptr<AnchorPlateBatch> plates = makeAnchorPlateBatch();
    if (version < 290) {
        loadBase(l, version);
        // The flag is read before the version is tested. With the operands swapped, a stream below
        // 226 would keep its flag unread and the reads after it would be out of step.
        if (wallrec::readI(l) != 0 && version >= 226) {
            Subwall_endpointSetting legacy;
            legacy.load(l, version);
        }
        if (wallrec::readI(l) != 0) {
            Subwall_bodySetting legacy;
            legacy.load(l, version);
        }
        if (layerColours) {
            loadRebarBatchSlot(verticalBars, 2, l, version);
            loadRebarBatchSlot(edgeBars, 3, l, version);
            loadRebarBatchSlot(outerHoops, 4, l, version);
            loadRebarBatchSlot(hoopTies, 5, l, version);
            // The older sequence holds three tie slots at different places where there is now one
            // group; each has to be consumed in turn.
            loadRebarBatchSlot(hoopTies, 5, l, version);
            loadRebarBatchSlot(upperHoops, 4, l, version);
            loadRebarBatchSlot(sleeveHoops, 4, l, version);
            loadRebarBatchSlot(hoopTies, 5, l, version);
            loadRebarBatchSlot(sleeveTies, 5, l, version);
            loadAnchorPlateBatchSlot(*plates, l, version);
            relinkAnchorPlatesOf(verticalBars, *plates);
        }
        markBarsDirty();
        return true;
    }
    wallrec::readText(l);
    loadBase(l, version);
    hoopSetting->load(l, version);
    setting->load(l, version);
    loadRebarBatchSlot(verticalBars, 2, l, version);
    loadRebarBatchSlot(edgeBars, 3, l, version);
    loadRebarBatchSlot(outerHoops, 4, l, version);
    loadRebarBatchSlot(upperHoops, 4, l, version);
    loadRebarBatchSlot(sleeveHoops, 4, l, version);
    loadRebarBatchSlot(hoopTies, 5, l, version);
    loadRebarBatchSlot(sleeveTies, 5, l, version);
    if (version >= 317)
        loadRebarBatchSlot(anchorBars, 2, l, version);
    loadAnchorPlateBatchSlot(*plates, l, version);
    // plates lives only until load returns, so devices stored apart from their bars must be handed
    // over here.
    if (version < 347) {
        relinkAnchorPlatesOf(verticalBars, *plates);
        relinkAnchorPlatesOf(anchorBars, *plates);
    }
    wallrec::readText(l);
    if (holdsPlaceholderLines(anchorBars))
        markBarsDirty();
    return true;
}

void subwall_endpoint::collectRebarBatches(std::vector<RebarBatch*>& out) const
{
    out.insert(out.end(), {verticalBars, anchorBars, edgeBars, outerHoops, upperHoops, sleeveHoops, hoopTies, sleeveTies});
}

void subwall_endpoint::makeStateUndo(UndoBase*& /*group*/, uint64_t /*changeMask*/) {}

}  // namespace zel
