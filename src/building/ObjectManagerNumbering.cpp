// Automatic component numbering: components without a number get the next numbers of their
// numbering group, in reading order over the plan, floor by floor.
#include <algorithm>
#include <map>
#include <unordered_map>

#include "building/NumberingState.h"
#include "floor/FloorLayer.h"
#include "model/AutoNumbering.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"

namespace zel {

namespace {

// Fills in missing component numbers for one type flag of a building, leaving numbers already
// given as they are. autoNumber first checks whether a component lacks a number, then collects
// groups, sorts the members that need numbers into reading order and hands out values from a
// counter that starts afresh for each group. Panels and stair parts are reached through their
// owners: plates and stairs are what is grouped and sorted, and partsOf supplies the children to
// be numbered. The group vectors hold raw pointers that do not keep the objects alive, so the
// building's child lists must stay unchanged while a pass runs.
constexpr uint32_t kNumberingPanel = 0x100000, kNumberingPlate = 0x80000, kNumberingBeam = 0x200,
                   kNumberingStairPart = 0x400, kNumberingStair = 0x100;

// Numbering-eligible children of kind t of a slab region or stair (empty when the owner has
// numbering disabled); stair parts also need their own part flag, which the flight list holds.
std::vector<BaseObject*> partsOf(BaseObject& owner, uint32_t t)
{
    std::vector<BaseObject*> out;
    if (!numberingEnabled(owner))
        return out;
    if (t == kNumberingStairPart) {
        if (auto* stair = dynamic_cast<Stair*>(&owner))
            for (subStairStair* f : stair->collectFlights(false))
                out.push_back(f);
        // Flights come from collectFlights rather than the child scan below, so the participation
        // test has to be applied here separately.
        out.erase(std::remove_if(out.begin(), out.end(), [](BaseObject* p) { return !takesPartInNumbering(*p); }),
                  out.end());
        return out;
    }
    for (const auto& c : owner.getChildren())
        if (c && c->getTypeFlag() == t && takesPartInNumbering(*c))
            out.push_back(c.get());
    return out;
}

// Only -1 means "no number yet"; an effective number of 0 counts as numbered.
bool wantsNumber(const BaseObject& c) { return effectiveNumber(c) == -1; }

// Matches by pointer identity and returns the position in the floor list, which serves as the
// floor's rank in the reading key. -1 means not found; autoNumber turns that into the floor count,
// so with three floors (0 to 2) such a component gets rank 3.
int floorIndexIn(const BuildingRecord& b, const BaseObject* floor)
{
    for (size_t i = 0; i < b.floors.size(); ++i)
        if (b.floors[i].get() == floor)
            return int(i);
    return -1;
}

// Groups one floor's objects by numbering area. A kind not listed here yields no groups, so under
// scope 4 nothing of that kind is numbered on a FloorLayer.
FloorLayer::MemberGroups regionGroups(const FloorLayer& floor, uint32_t g)
{
    switch (g) {
    case kNumberingPlate: return floor.platesByNumberingArea();
    case kNumberingBeam: return floor.beamsByNumberingArea();
    case kNumberingStair: return floor.stairsByNumberingArea();
    case 0x8000: return floor.prefabWallsByNumberingArea();
    case 0x2000: return floor.columnsByNumberingArea();
    default: return {};
    }
}

}  // namespace

// Writes the value to direct stair-part children whose kind parameter is 1; other children keep
// their flag. The value may be 0, which clears a mark left by an earlier pass.
void ObjectManager::markStairFlights(const std::vector<std::vector<BaseObject*>>& stairGroups, uint8_t value)
{
    for (const auto& group : stairGroups)
        for (BaseObject* stair : group) {
            if (!stair)
                continue;
            for (const auto& c : stair->getChildren())
                if (c && c->getTypeFlag() == kNumberingStairPart && c->getKindParameter() == 1)
                    c->crossFloorNumbering = value;
        }
}

void ObjectManager::autoNumber(uint32_t t, int64_t start, BuildingRecord* record)
{
    BuildingRecord& b = record ? *record : currentBuilding();
    // Zero and negative starts also become 1, so the counter, which begins at start - 1, never
    // begins below 0.
    if (start < 2)
        start = 1;
    // g is the kind that gets grouped and sorted, t the kind that gets numbers. They differ only
    // for panels (grouped by plate) and stair parts (grouped by stair); the test g == t below
    // tells the two paths apart.
    const uint32_t g = t == kNumberingPanel ? kNumberingPlate : t == kNumberingStairPart ? kNumberingStair : t;
    const NumberingSettings settings{numberingOptions};

    // 1. Anything to do at all.
    bool any = false;
    // Leaving early here means that a pass with nothing to number changes neither numbers nor
    // flight flags.
    for (const auto& floor : b.floors) {
        for (const auto& c : floor->getChildren()) {
            if (!c)
                continue;
            if (g == t) {
                any = c->getTypeFlag() == t && takesPartInNumbering(*c) && wantsNumber(*c);
            } else if (c->getTypeFlag() == g && !c->isRemoved()) {
                for (BaseObject* p : partsOf(*c, t))
                    any = any || wantsNumber(*p);
            }
            if (any)
                break;
        }
        if (any)
            break;
    }
    if (!any)
        return;

    // 2 and 3. Numbering groups of grouping-kind objects.
    std::vector<std::vector<BaseObject*>> groups;
    bool grouped = false;
    if (t == kNumberingStairPart) {
        std::vector<std::vector<BaseObject*>> stairGroups;
        if (stairGroupsOf) {
            stairGroups = stairGroupsOf(b);
        } else {
            // Without a grouping callback each stair that isn't removed forms a group of its own.
            for (const auto& floor : b.floors)
                for (const auto& c : floor->getChildren())
                    if (c && c->getTypeFlag() == kNumberingStair && !c->isRemoved())
                        stairGroups.push_back({c.get()});
        }
        const bool byStairGroups = settings.stairsByStairGroups();
        // Runs for both settings, so that switching stair grouping off resets the flags to 0. It
        // must come before the move below, which takes the contents of stairGroups.
        markStairFlights(stairGroups, byStairGroups ? 1 : 0);
        if (byStairGroups) {
            groups = std::move(stairGroups);
            grouped = true;
        }
    }
    if (!grouped) {
        auto live = [](const BaseObject& o) { return takesPartInNumbering(o); };
        // Scope 6 makes one group for the whole building, so numbers run on across floors. Scope 4
        // makes one group per numbering area of a floor, and other scopes make one per floor, each
        // with its own counter.
        if (settings.scope() == 6) {
            groups.emplace_back();
            for (const auto& floor : b.floors)
                for (const auto& c : floor->getChildren())
                    if (c && c->getTypeFlag() == g && live(*c))
                        groups.back().push_back(c.get());
        } else {
            for (const auto& object : b.floors) {
                auto* floor = dynamic_cast<FloorLayer*>(object.get());
                if (settings.scope() == 4 && floor) {
                    for (auto& group : regionGroups(*floor, g)) {
                        group.erase(std::remove_if(group.begin(), group.end(),
                                                   [&](BaseObject* o) { return !o || !live(*o); }),
                                    group.end());
                        groups.push_back(std::move(group));
                    }
                    // The floor's objects are already in their area groups; going on would add
                    // them again as a whole-floor group.
                    continue;
                }
                groups.emplace_back();
                for (const auto& c : object->getChildren())
                    if (c && c->getTypeFlag() == g && live(*c))
                        groups.back().push_back(c.get());
            }
        }
    }

    // 4. Beams split by their flag: flagged ones keep the group, the others follow as a new one.
    if (settings.splitBeams() && t == kNumberingBeam) {
        // The count is taken before the loop because new groups are appended during it. Groups A
        // and B become A flagged, B flagged, A other, B other, and each of the four then counts
        // separately. Without the callback every beam lands in the unflagged half.
        const size_t count = groups.size();
        for (size_t i = 0; i < count; ++i) {
            std::vector<BaseObject*> flagged, other;
            for (BaseObject* beam : groups[i])
                (beamSplitFlag && beamSplitFlag(*beam) ? flagged : other).push_back(beam);
            groups[i] = std::move(flagged);
            groups.push_back(std::move(other));
        }
    }

    for (const auto& group : groups) {
        // 5. Candidates.
        std::vector<BaseObject*> candidates;
        for (BaseObject* member : group) {
            if (g == t) {
                if (wantsNumber(*member))
                    candidates.push_back(member);
            } else {
                const auto parts = partsOf(*member, t);
                // One unnumbered part is enough to make the owner a candidate. Owners whose parts
                // are all numbered stay out of the sort but still count in step 8.
                if (std::any_of(parts.begin(), parts.end(), [](BaseObject* p) { return wantsNumber(*p); }))
                    candidates.push_back(member);
            }
        }
        if (candidates.empty())
            continue;

        // 6 and 7. Reading order.
        std::vector<ReadingKey> keys;
        keys.reserve(candidates.size());
        for (size_t i = 0; i < candidates.size(); ++i) {
            BaseObject* c = candidates[i];
            NumberingRect rect;
            // The plan rectangle callback has priority; the bounding box is used when it is unset
            // or returns false. Plan coordinates are world X and Z, with Y as height left out, and
            // a null or infinite box is not copied.
            if (!numberingPlanRect || !numberingPlanRect(*c, rect)) {
                const VORN::Aabb box = c->getWorldBounds(true, 0xFFFFFFFFu);
                if (!box.isNull() && !box.isInfinite()) {
                    const VORN::Vector3 lo = box.getMinimum(), hi = box.getMaximum();
                    rect = {lo.x, lo.z, hi.x, hi.z};
                }
            }
            // A component without a floor goes after every floor of the building.
            int floorIndex = floorIndexIn(b, c->findFloorLayer());
            if (floorIndex < 0)
                floorIndex = int(b.floors.size());
            keys.push_back(makeReadingKey(rect, floorIndex, settings, i));
        }
        // Only the keys are sorted. Candidates keep their order, and each key's index leads back
        // to its candidate.
        sortReadingOrder(keys);

        // 8. Counter: after the highest number of the group, manual names left out.
        int64_t counter = start - 1;
        // Scans the whole group, not just the candidates, so new numbers follow those already
        // given. Gaps are not filled: with start 1 and existing numbers 1, 2 and 5, the next is 6.
        // With start 10 the counter stays at 9 and the next is 10.
        for (BaseObject* member : group) {
            std::vector<BaseObject*> numbered;
            if (g == t)
                numbered.push_back(member);
            else
                numbered = partsOf(*member, t);
            for (BaseObject* c : numbered)
                if (c->name.empty() && c->number > 0)
                    counter = std::max(counter, c->number);
        }

        // 9. Numbers.
        std::unordered_map<int64_t, int64_t> byIdentity;
        // With identity sharing, the counter advances only for an identity not yet met in this
        // group's pass. From a counter of 5, identities A, B, A receive 6, 7, 6; without sharing
        // they receive 6, 7, 8.
        auto give = [&](BaseObject& c) {
            if (settings.shareIdentityNumbers()) {
                const int64_t identity = identityGroup(c);
                auto it = byIdentity.find(identity);
                if (it == byIdentity.end())
                    it = byIdentity.emplace(identity, ++counter).first;
                c.number = it->second;
            } else {
                c.number = ++counter;
            }
            setNumberChanged(c, true);
        };
        for (const ReadingKey& key : keys) {
            BaseObject* candidate = candidates[key.index];
            if (g == t) {
                give(*candidate);
                continue;
            }
            std::vector<BaseObject*> parts;
            if (g == kNumberingStair) {
                if (auto* stair = dynamic_cast<Stair*>(candidate))
                    for (subStairStair* f : stair->collectFlights(true))
                        parts.push_back(f);
                // Flights follow the sign of the row key alone; the stair's own orientation plays
                // no part, unlike the plate case below.
                if (settings.rowKeyNegated())
                    std::reverse(parts.begin(), parts.end());
                parts.erase(std::remove_if(parts.begin(), parts.end(),
                                           [](BaseObject* p) { return !takesPartInNumbering(*p); }),
                            parts.end());
            } else {
                parts = partsOf(*candidate, t);
                // Backwards when the region's X axis runs along a negated key's axis.
                const VORN::Vector3 axis = candidate->getWorldXAxis();
                // Absolute values compare direction regardless of sense. With rows along X, an
                // axis of x 0.8 and z -0.6 is closer to the in-row axis, so the in-row key's sign
                // decides; with x 0.6 and z 0.8 the row key's sign does. A tie goes to the in-row
                // key.
                const float alongX = std::abs(axis.x), alongZ = std::abs(axis.z);
                const bool inRowIsX = settings.inRowAlongX();
                const bool closerToInRow = inRowIsX ? alongX >= alongZ : alongZ >= alongX;
                const bool backwards =
                    closerToInRow ? settings.inRowKeyNegated() : settings.rowKeyNegated();
                if (backwards)
                    std::reverse(parts.begin(), parts.end());
            }
            // A candidate may hold a mix of parts, so each is tested again; numbered or manually
            // named ones are passed over and use up no number.
            for (BaseObject* p : parts)
                if (p->name.empty() && p->number == -1)
                    give(*p);
        }
    }
}

}  // namespace zel
