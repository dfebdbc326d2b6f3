// Consolidation plates of a beam: four plates (both side faces, near the bottom and near the top)
// at every zone around the notches where other beams lap onto it.
#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "geometry/IntervalLists.h"
#include "model/ConsolidatePlateBatch.h"
#include "model/ObjectFactory.h"

namespace zel {

// Notches from derivedBreaks and breaks are merged into lengthwise zones, and each zone gets four
// consecutive plate records. The update reuses the batch's live records, adds or retires some to
// match the zone count, then writes section, length, position and axes into them. Only plates that
// really changed are marked stale, so an unchanged beam keeps its plates as they are.
std::vector<Beam2::ConsolidationZone> Beam2::consolidationZones() const
{
    IntervalList autoRanges, userRanges;
    for (const BeamBreak& n : derivedBreaks)
        autoRanges.push_back({n.x - n.width / 2, n.x + n.width / 2});
    for (const BeamBreak& n : breaks)
        userRanges.push_back({n.x - n.width / 2, n.x + n.width / 2});
    auto byMin = [](const Interval& a, const Interval& b) { return a.min < b.min; };
    std::sort(autoRanges.begin(), autoRanges.end(), byMin);
    std::sort(userRanges.begin(), userRanges.end(), byMin);
    IntervalList merged = unionIntervalLists(mergeIntervals(autoRanges, 0.0f), mergeIntervals(userRanges, 0.0f), 0.0f);
    std::sort(merged.begin(), merged.end(), byMin);
    std::vector<ConsolidationZone> zones;
    for (const Interval& r : merged) {
        // A zone reaches 0.25 past the notch on both sides: a notch from 1.0 to 1.4 gives centre
        // 1.2 and length 0.9, so 0.75 to 1.65.
        const ConsolidationZone z{(r.min + r.max) / 2, (r.max - r.min) + 0.5f};
        if (!zones.empty()) {
            ConsolidationZone& last = zones.back();
            const float lastEnd = last.centre + last.length / 2;
            // Only the last zone is compared, which needs the ranges sorted by min. Zones less
            // than about 0.05 apart are joined: 0.75 to 1.65 and 1.68 to 2.4 become 0.75 to 2.4.
            if (z.centre - z.length / 2 - 0.05f <= lastEnd) {
                const float from = last.centre - last.length / 2, to = z.centre + z.length / 2;
                last = {(from + to) / 2, to - from};
                continue;
            }
        }
        zones.push_back(z);
    }
    return zones;
}

void Beam2::updateConsolidatePlates()
{
    const bool detailed = isPrecast() && findDrawingSetting();
    if (!detailed) {
        // An existing batch is emptied but kept for reuse; without one, nothing is created.
        if (consolidatePlates) {
            consolidatePlates->records.clear();
            consolidatePlates->markRenderDataDirty();
        }
        return;
    }
    if (!consolidatePlates) {
        auto made = makeObject<ConsolidatePlateBatch>();
        addChild(made);
        // This is a plain pointer that keeps nothing alive; the shared pointer was handed to
        // addChild just before.
        consolidatePlates = made.get();
        consolidatePlates->setLayerIndex(27);
        // Keeps the top two bits, clears the lower thirty and sets bit 30.
        consolidatePlates->queryMask = (consolidatePlates->queryMask & 0xC0000000u) | 0x4000000u;
        consolidatePlates->updateQueryFlags(false);
        consolidatePlates->setOptionBits5(false);
    }
    if (!setting->mIsSetConsolidatePlate) {
        consolidatePlates->records.clear();
        consolidatePlates->markRenderDataDirty();
        return;
    }
    const std::vector<ConsolidationZone> zones = consolidationZones();
    const size_t needed = 4 * zones.size();
    auto visible = [this] {
        std::vector<std::shared_ptr<ConsolidateData>> out;
        for (const auto& p : consolidatePlates->records)
            if (p && !p->removed)
                out.push_back(p);
        return out;
    };
    std::vector<std::shared_ptr<ConsolidateData>> plates = visible();
    while (plates.size() < needed)
        plates.push_back(consolidatePlates->addConsolidateData());
    // Surplus records are flagged, not erased, and visible() skips them from then on. Going from
    // three zones to two retires plates 8 to 11.
    for (size_t i = needed; i < plates.size(); ++i) {
        plates[i]->removed = true;
        plates[i]->markStale();
    }
    plates = visible();
    const float W = resolveWidth(), H = height;
    const int32_t type = setting->mConsolidatePlateType;
    const VORN::Vector3 X = VORN::Vector3::UNIT_X, Z = VORN::Vector3::UNIT_Z;
    // The second condition stops before a group of four that the record list cannot fill.
    for (size_t i = 0; i < zones.size() && 4 * i + 3 < plates.size(); ++i) {
        const float c = zones[i].centre, len = zones[i].length;
        // Rows are the bottom pair, then the top pair, with the -W/2 face first. This order ties
        // record 4 * i + k to its place between updates.
        const struct {
            VORN::Vector3 at, a, b;
        } place[4] = {{{c, 0.15f, -W / 2}, -Z, X},
                      {{c, 0.15f, W / 2}, Z, -X},
                      {{c, H - 0.15f, -W / 2}, -Z, -X},
                      {{c, H - 0.15f, W / 2}, Z, X}};
        for (int k = 0; k < 4; ++k) {
            ConsolidateData& plate = *plates[4 * i + size_t(k)];
            // The axes are set every time, but do not count as a change.
            const bool changed = plate.sectionIndex != type || std::fabs(plate.length - len) > 1.19e-7f ||
                                 plate.position.distance(place[k].at) > 0.00001f;
            plate.setAxes(place[k].a, place[k].b);
            if (!changed)
                continue;
            plate.sectionIndex = type;
            plate.length = len;
            plate.position = place[k].at;
            plate.markStale();
        }
    }
    consolidatePlates->markRenderDataDirty();
}

}  // namespace zel
