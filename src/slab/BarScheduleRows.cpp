/*
 * Turns bar lines into schedule rows, in the order in which distinct lines are first met. The
 * floor walk passes each bar to one collector, whose hash map leads from a line's identity to its
 * row index, so a repeat raises a count instead of adding a row. The quadratic pass merges by the
 * same identity but finds the row by linear search.
 */
#include "slab/BarScheduleRows.h"

#include "floor/FloorLayer.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

size_t lineCount(const RebarData& bar)
{
    // Held for the size alone; the callers' loops over the lines run after its release.
    std::lock_guard lock(bar.mutex);
    return bar.shape.lines.size();
}

}  // namespace

void BarScheduleCollector::addBar(RebarData& bar, const subPlate& panel, bool flag)
{
    const size_t lines = lineCount(bar);
    if (lines == 0) return;
    const plateSetting& setting = *panel.effectivePlateSetting();
    for (size_t i = 0; i < lines; ++i) {
        BarLineIdentity id = barLineIdentity(bar, setting.steelGradeIndex, int32_t(i), flag);
        // The index stored is that of the row pushed below. Starting empty, a bar with three
        // lines, the first and third identical, gives rows 0 and 1 with counts 2 and 1.
        const auto [it, inserted] = rowOf_.try_emplace(std::move(id), rows_.size());
        if (!inserted) {
            // The row keeps the bar, line index and seismic class index of the first line met.
            ++rows_[it->second].count;
            continue;
        }
        keys_.push_back(key_ ? key_(bar, setting.steelGradeIndex, int32_t(i), flag)
                             : lineIdentityHash(bar, setting.steelGradeIndex, int32_t(i), flag));
        // Holds a plain pointer, so the bar must outlive the row's use.
        rows_.push_back(BarScheduleRow{&bar, int32_t(i), setting.steelGradeIndex, 1, setting.seismicClassIndex, flag});
    }
}

void collectPanelBarRows(std::vector<BarScheduleRow>& rows, const std::vector<FloorLayer*>& floors)
{
    if (rows.capacity() < 1000) rows.reserve(1000);
    // One collector for all floors: identical lines on different floors share a row.
    BarScheduleCollector collector(rows);
    auto addGroup = [&](const RebarBatch* group, const subPlate& panel, bool flag) {
        if (!group) return;
        for (const auto& bar : group->copyRebarList(false)) collector.addBar(*bar, panel, flag);
    };
    for (FloorLayer* floor : floors) {
        if (!floor) continue;
        for (Plate* region : floor->childrenOfType<Plate>()) {
            if (region->isRemoved() || region->layerColours == 0) continue;
            for (subPlate* panel : region->childrenOfType<subPlate>()) {
                if (panel->isRemoved()) continue;
                for (int kind : {1, 2, 8, 3, 5}) addGroup(panel->statisticsGroup(kind), *panel, false);
                // The flag is part of the identity, so these lines never merge with equal ones
                // collected with it off.
                if (panel->effectivePlateSetting()->createHandRings) addGroup(panel->liftingRingGroup(), *panel, true);
                addGroup(panel->liftingRingFollowGroup(), *panel, true);
                addGroup(panel->statisticsGroup(7), *panel, false);
            }
        }
    }
    // Swapping with a temporary frees the reserved memory, whereas shrink_to_fit is only a
    // request.
    if (rows.empty())
        std::vector<BarScheduleRow>().swap(rows);
    else
        rows.shrink_to_fit();
}

void collectBarRowsQuadratic(std::vector<BarScheduleRow>& rows,
                             const std::vector<std::pair<RebarData*, const subPlate*>>& bars, bool flag)
{
    // ids[k] describes rows[k], so rows must be empty on entry.
    std::vector<BarLineIdentity> ids;
    for (const auto& [bar, panel] : bars) {
        const std::shared_ptr<plateSetting> inForce = panel->effectivePlateSetting();
        const plateSetting& setting = *inForce;
        const size_t lines = lineCount(*bar);
        for (size_t i = 0; i < lines; ++i) {
            BarLineIdentity id = barLineIdentity(*bar, setting.steelGradeIndex, int32_t(i), flag);
            size_t k = 0;
            while (k < ids.size() && !(ids[k] == id)) ++k;
            if (k < ids.size()) {
                ++rows[k].count;
                continue;
            }
            ids.push_back(std::move(id));
            rows.push_back(BarScheduleRow{bar, int32_t(i), setting.steelGradeIndex, 1, setting.seismicClassIndex, flag});
        }
    }
}

}  // namespace zel
