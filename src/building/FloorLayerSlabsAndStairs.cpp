// The floor's slab settings record and the settings in force of its slab regions, and the
// flights of its stairs: the floor steps that read the slab and stair members.
#include "floor/FloorLayer.h"

#include <map>

#include "floor/SettingsNumbers.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"

namespace zel {

std::vector<BaseObject*> FloorLayer::collectStairFlights() const
{
    std::vector<BaseObject*> flights;
    for (const auto& child : getChildren())
        if (child && child->getTypeFlag() == Stair::kTypeFlag && !child->isRemoved())
            if (const auto* stair = dynamic_cast<const Stair*>(child.get()))
            {
                // The stair lists its flights last child first; the floor hands them out in
                // child order.
                const std::vector<subStairStair*> own = stair->collectFlights(false);
                flights.insert(flights.end(), own.rbegin(), own.rend());
            }
    return flights;
}

// The first call creates the record, so even a caller that only looks leaves the floor with
// settings of its own, which are then archived and consulted by hasSlabTypeTwoRegion.
std::shared_ptr<plateSetting> FloorLayer::slabSettings()
{
    if (!ownSlabSettings)
        ownSlabSettings = std::make_shared<plateSetting>();
    return ownSlabSettings;
}

// Loading goes into a fresh record that replaces the old one only on success; when it throws, the
// floor still holds its previous settings.
void FloorLayer::readOwnSlabSettings(Loader& l, int32_t v, int32_t present)
{
    if (present == 0) {
        ownSlabSettings.reset();
        return;
    }
    auto setting = std::make_shared<plateSetting>();
    if (!setting->load(l, v))
        throw LoaderError();
    ownSlabSettings = std::move(setting);
}

// The leading 1 or 0 tells whether a record follows it.
void FloorLayer::writeOwnSlabSettings(ArchiveWriter& w) const
{
    w.writeInt(ownSlabSettings ? 1 : 0);
    if (ownSlabSettings)
        ownSlabSettings->save(w);
}

void FloorLayer::numberSlabSettings(bool markPanels)
{
    struct Filed {
        std::shared_ptr<plateSetting> record;
        int32_t settingsNumber;
    };
    std::vector<Filed> filed;
    std::vector<Plate*> regions;
    for (const auto& child : getChildren()) {
        auto* region = child && child->getTypeFlag() == Plate::kTypeFlag && !child->isRemoved()
                           ? dynamic_cast<Plate*>(child.get())
                           : nullptr;
        // A region without panels takes no part, so this pass does not file its record for
        // numbering.
        if (!region || region->panels().empty())
            continue;
        auto record = region->effectivePlateSetting();
        filed.push_back({record, record->groupIndex});
        regions.push_back(region);
    }
    // A record shared by several regions is numbered once: the entries point at one number.
    std::map<const plateSetting*, Filed*> first;
    std::vector<Filed*> entries;
    // Pointers into filed are taken only now that it is complete, because a push_back could move
    // its elements. With regions 0 and 1 sharing a record and region 2 on another, entries becomes
    // filed[0], filed[0], filed[2].
    for (Filed& f : filed) {
        auto [it, inserted] = first.emplace(f.record.get(), &f);
        entries.push_back(it->second);
    }
    const std::vector<size_t> unnumbered = assignSettingsNumbers(
        entries, [](const Filed& a, const Filed& b) { return *a.record == *b.record; });
    // A repeated record's own entry was never handed out for numbering and still holds the old
    // number, so the number is looked up through the record's first entry. This write-back happens
    // whether or not panels are marked.
    for (Filed& f : filed)
        f.record->groupIndex = first.at(f.record.get())->settingsNumber;
    if (!markPanels)
        return;
    // The returned positions index entries, which runs parallel to regions, so skipping a region
    // above must skip both lists.
    for (size_t i : unnumbered)
        for (subPlate* panel : regions[i]->panels())
            panel->regenerateRequested = 1;
}

bool FloorLayer::hasSlabTypeTwoRegion() const
{
    for (const auto& child : getChildren()) {
        if (!child || child->getTypeFlag() != Plate::kTypeFlag || child->isRemoved())
            continue;
        const auto* region = dynamic_cast<const Plate*>(child.get());
        if (!region)
            continue;
        // The region's own record wins, then the floor's, then the effective one. The member is
        // read directly because slabSettings() would create a record.
        std::shared_ptr<plateSetting> setting = region->ownSetting;
        if (!setting)
            setting = ownSlabSettings;
        if (!setting)
            setting = region->effectivePlateSetting();
        if (setting && setting->slabType == 2)
            return true;
    }
    return false;
}

}  // namespace zel
