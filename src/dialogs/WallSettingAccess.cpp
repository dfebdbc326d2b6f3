/*
 * Carries settings between the wall settings panel and the prefabricated walls and wall parts of a
 * selection. The collectors turn the selection into sets of walls and parts; buildWallSettingRefs
 * lists pointers to their records for reading, and the applyTo functions write. A write hands a
 * copy of each record to the setter and passes an accepted copy to the wall or part itself, which
 * replaces its record under the shared undo group. Hoop edits take a path of their own, because
 * they also reach neighbouring parts and mark bodies for new bars. The record pointers are not
 * owned here, so they hold only as long as the parts keep their records.
 */
#include "dialogs/WallSettingAccess.h"

#include <algorithm>

#include "model/BaseObject.h"
#include "model/UndoBase.h"
#include "model/UndoRecords.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartRecordIO.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_link_base.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_outsideSetting2.h"

namespace zel {

namespace {

// Compared with getTypeFlag() for equality, not as bits of a mask.
constexpr uint32_t kPrefabWallFlag = 0x8000, kWallPartFlag = 0x1000, kPlainWallFlag = 0x4000;

bool flaggedRemoved(const BaseObject& object) { return (object.stateFlags & BaseObject::kRemoved) != 0; }

// Gives whatever owningWall returns and doesn't look at the removed flag; a caller that must leave
// out removed walls tests it itself, as applyToWalls does.
std::shared_ptr<Wall_prefab3D> liveOwner(const subwall_base& part) { return part.owningWall(); }

// The record of the part's kind, or null (a part of another kind or without the record).
subwall_flatHoopSetting* hoopOf(subwall_base& part)
{
    // The kind is tested before the cast, so the dynamic_cast runs just for parts that can match.
    // A flat or endpoint whose record is missing gives null, the same as a part of another kind.
    if (part.kind == subwall_base::kFlat)
        if (auto* flat = dynamic_cast<subwall_flat*>(&part))
            return flat->hoopSetting.get();
    if (part.kind == subwall_base::kEndpoint)
        if (auto* endpoint = dynamic_cast<subwall_endpoint*>(&part))
            return endpoint->hoopSetting.get();
    return nullptr;
}
subwall_flatSetting2* flatOf(subwall_base& part)
{
    auto* flat = part.kind == subwall_base::kFlat ? dynamic_cast<subwall_flat*>(&part) : nullptr;
    return flat ? flat->flatSetting.get() : nullptr;
}
subwall_endpointSetting2* endpointOf(subwall_base& part)
{
    auto* endpoint = part.kind == subwall_base::kEndpoint ? dynamic_cast<subwall_endpoint*>(&part) : nullptr;
    return endpoint ? endpoint->setting.get() : nullptr;
}
// Covers each kind that isLinkKind accepts, through their common base class.
subwall_linkSetting2* linkOf(subwall_base& part)
{
    auto* link = isLinkKind(part.kind) ? dynamic_cast<subwall_link_base*>(&part) : nullptr;
    return link ? link->linkSetting.get() : nullptr;
}
// Takes a pointer, unlike the helpers above, because a wall's beamPart may be null. outsideOf does
// the same for the outer leaf.
subwall_beamSetting2* beamOf(subwall_base* part)
{
    auto* beam = part && part->kind == subwall_base::kBeam ? dynamic_cast<subwall_beam*>(part) : nullptr;
    return beam ? beam->setting.get() : nullptr;
}
subwall_outsideSetting2* outsideOf(subwall_base* part)
{
    auto* outside = part && part->kind == subwall_base::kOutside ? dynamic_cast<subwall_outside*>(part) : nullptr;
    return outside ? outside->outsideSetting.get() : nullptr;
}

// Appends the record unless it repeats the one appended last.
template <class Record, class Same>
void appendUnlessRepeated(std::vector<Record*>& list, Record* record, Same same)
{
    // Compares with the last entry and not with the whole list, so runs collapse but a value that
    // returns is kept: A A B A becomes A B A.
    if (record && (list.empty() || !same(*list.back(), *record)))
        list.push_back(record);
}

bool partDirty(const subwall_base& part)
{
    // Either the bars mark or one nonzero entry among the dirty flags is enough.
    return part.barsDirty != 0 || std::any_of(part.dirtyFlags.begin(), part.dirtyFlags.end(), [](uint8_t f) { return f != 0; });
}

// The common walk of the part writers: each part of the kinds that holds the record gets a copy
// through the setter, and an accepted copy goes to the part's own replacing operation.
template <class Part, class Record, class RecordOf, class Apply>
bool writePartRecords(int32_t mask, const SetterBinding<Record>& setter, const WallSet& walls,
                      const WallPartSet& parts, RecordOf recordOf, Apply apply)
{
    // Local to the call, so that the records of all parts changed by one edit meet in one group;
    // the first apply that makes a record is expected to fill it.
    UndoBase* group = nullptr;
    bool refused = false;
    for (subwall_base* base : collectWallPartsOfKind(mask, walls, parts)) {
        auto* part = dynamic_cast<Part*>(base);
        Record* own = part ? recordOf(*part) : nullptr;
        // A part that fails the cast or lacks its record is passed over without counting as a
        // refusal.
        if (!own)
            continue;
        Record copy = *own;
        // The setter sees the copy, so a refusal leaves the part's record untouched, and the walk
        // goes on to the remaining parts.
        if (setter(copy))
            apply(*part, copy, group);
        else
            refused = true;
    }
    return refused;
}

// A template so that it takes the wall set itself or the vector that byCreation sorts; the order
// of the result follows the container.
template <class Walls>
std::vector<subwall_base*> partsOfKind(int32_t mask, const Walls& walls, const WallPartSet& parts)
{
    std::vector<subwall_base*> out;
    out.reserve(parts.size() + 2 * walls.size());
    // One filter for both sources: null pointers, removed parts and kinds outside the mask are
    // dropped. The mask is tested bit by bit, so one call can gather several kinds.
    auto take = [mask, &out](subwall_base* part) {
        if (part && !flaggedRemoved(*part) && (part->kind & mask) != 0)
            out.push_back(part);
    };
    // Each wall gives its segments' parts first, then the outer leaf and the beam. Parts selected
    // on their own follow, so a part selected together with its wall appears twice;
    // hoopEditTargets removes such repeats.
    for (const std::shared_ptr<Wall_prefab3D>& wall : walls) {
        for (const auto& segment : wall->segments)
            for (subwall_base* part : segment->parts)
                take(part);
        take(wall->outerLeafPart);
        take(wall->beamPart);
    }
    for (const std::shared_ptr<subwall_base>& part : parts)
        take(part.get());
    return out;
}

// The walls in the order they were made, so that an edit walks them the same way in every run
// (the set's own order is their addresses').
std::vector<std::shared_ptr<Wall_prefab3D>> byCreation(const WallSet& walls)
{
    std::vector<std::shared_ptr<Wall_prefab3D>> ordered(walls.begin(), walls.end());
    // Sorts by runtimeId. The stable sort leaves walls with equal ids in the order the set gave
    // them.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a->runtimeId < b->runtimeId; });
    return ordered;
}

}  // namespace

// ---- Selection collection ----------------------------------------------------------------------

WallSet collectSelectedWalls(const SelectedObjects& selection)
{
    WallSet walls;
    // The type flag is what justifies the static cast. The set drops an object that the selection
    // lists twice.
    for (const std::shared_ptr<BaseObject>& object : selection)
        if (object && object->getTypeFlag() == kPrefabWallFlag)
            walls.insert(std::static_pointer_cast<Wall_prefab3D>(object));
    return walls;
}

WallPartSet collectSelectedWallParts(const SelectedObjects& selection)
{
    WallPartSet parts;
    for (const std::shared_ptr<BaseObject>& object : selection)
        if (object && object->getTypeFlag() == kWallPartFlag)
            parts.insert(std::static_pointer_cast<subwall_base>(object));
    return parts;
}

// Joins the walls selected directly with the owners of the selected parts; a wall reached both
// ways is in the set once.
WallSet collectWallsOfSelection(const SelectedObjects& selection)
{
    WallSet walls = collectSelectedWalls(selection);
    addOwnerWalls(walls, collectSelectedWallParts(selection));
    return walls;
}

void addOwnerWalls(WallSet& walls, const WallPartSet& parts)
{
    // Each part in the set must be non-null, as it is dereferenced at once;
    // collectSelectedWallParts ensures that. A part without an owning wall adds nothing.
    for (const std::shared_ptr<subwall_base>& part : parts)
        if (std::shared_ptr<Wall_prefab3D> wall = liveOwner(*part))
            walls.insert(wall);
}

std::vector<subwall_base*> collectWallPartsOfKind(int32_t mask, const WallSet& walls, const WallPartSet& parts)
{
    // The returned pointers don't own the parts, so the walls and the selection must outlive the
    // list.
    return partsOfKind(mask, walls, parts);
}

bool selectionHasPlainWall(const SelectedObjects& selection)
{
    return std::any_of(selection.begin(), selection.end(),
                       [](const auto& o) { return o && o->getTypeFlag() == kPlainWallFlag; });
}

bool selectionHasPrefabWallOrPart(const SelectedObjects& selection)
{
    // Null entries are skipped. One matching object is enough, and an empty selection gives false.
    return std::any_of(selection.begin(), selection.end(), [](const auto& o) {
        return o && (o->getTypeFlag() == kPrefabWallFlag || o->getTypeFlag() == kWallPartFlag);
    });
}

// ---- Record references ---------------------------------------------------------------------------

bool sameFlatHoopSetting(const subwall_flatHoopSetting& a, const subwall_flatHoopSetting& b) { return a.equals(b); }

bool sameEndpointSetting(const subwall_endpointSetting2& a, const subwall_endpointSetting2& b)
{
    // The two arrays pair the fields by position, so a field added to one must go to the same
    // place in the other. The loop takes its length from the first array alone.
    const float x[] = {a.verticalRebarRadius, a.verticalRebarExtendLen, a.verticalRebarMarginLeft,
                       a.verticalRebarMarginLeft2, a.verticalRebarSpace, a.hoopRadius, a.hoopSpace,
                       a.hoopBottomMargin, a.hoopTopMargin, a.hoopOutExtend_left, a.hoopOutExtend_right,
                       a.verticalEdgeRebarRadius, a.verticalEdgeRebarIntoBeam};
    const float y[] = {b.verticalRebarRadius, b.verticalRebarExtendLen, b.verticalRebarMarginLeft,
                       b.verticalRebarMarginLeft2, b.verticalRebarSpace, b.hoopRadius, b.hoopSpace,
                       b.hoopBottomMargin, b.hoopTopMargin, b.hoopOutExtend_left, b.hoopOutExtend_right,
                       b.verticalEdgeRebarRadius, b.verticalEdgeRebarIntoBeam};
    for (size_t i = 0; i < std::size(x); ++i)
        if (!wallrec::near(x[i], y[i]))
            return false;
    // The hoop density value must match exactly, while the floats above may differ within the
    // tolerance of near.
    return a.densityHoop == b.densityHoop;
}

bool sameLinkSetting(const subwall_linkSetting2& a, const subwall_linkSetting2& b) { return a.equals(b); }

// The six floats; the anchor-plate span is not compared.
bool sameFlatSetting(const subwall_flatSetting2& a, const subwall_flatSetting2& b)
{
    using wallrec::near;
    return near(a.verticalRebarRadius_normal, b.verticalRebarRadius_normal) &&
           near(a.verticalRebarRadius_Bold, b.verticalRebarRadius_Bold) &&
           near(a.verticalRebarExtendLen_Bold, b.verticalRebarExtendLen_Bold) &&
           near(a.verticalRebarSpace_Bold, b.verticalRebarSpace_Bold) &&
           near(a.verticalRebarEdgeSpace_min, b.verticalRebarEdgeSpace_min) &&
           near(a.verticalRebarEdgeSpace_max, b.verticalRebarEdgeSpace_max);
}

// Collects the wall's distinct neighbouring records into four lists, then spreads them over
// entries that hold at most one record of each sort. The wall-wide records are repeated in each
// entry, so a reader finds them whichever entry it looks at.
void appendWallSettingRefs(std::vector<WallSettingRefs>& list, const Wall_prefab3D& wall, bool direct)
{
    std::vector<subwall_flatHoopSetting*> hoops;
    std::vector<subwall_endpointSetting2*> endpoints;
    std::vector<subwall_flatSetting2*> flats;
    std::vector<subwall_linkSetting2*> links;
    for (const auto& segment : wall.segments)
        for (subwall_base* part : segment->parts) {
            if (!part)
                continue;
            // Flats and endpoints feed the same hoop list in part order, so a flat followed by an
            // endpoint with an equal hoop record adds one entry, not two.
            if (part->kind == subwall_base::kFlat || part->kind == subwall_base::kEndpoint)
                appendUnlessRepeated(hoops, hoopOf(*part), sameFlatHoopSetting);
            if (part->kind == subwall_base::kEndpoint)
                appendUnlessRepeated(endpoints, endpointOf(*part), sameEndpointSetting);
            if (part->kind == subwall_base::kFlat)
                appendUnlessRepeated(flats, flatOf(*part), sameFlatSetting);
            if (isLinkKind(part->kind))
                appendUnlessRepeated(links, linkOf(*part), sameLinkSetting);
        }
    WallSettingRefs head;
    head.main = wall.mainSetting.get();
    head.beam = beamOf(wall.beamPart);
    head.outside = outsideOf(wall.outerLeafPart);
    head.direct = direct;
    // Pushed by itself first, so that a wall without any part records still gives one entry with
    // its main, beam and outside records.
    list.push_back(head);
    // Takes the last record of a list, or null once the list is empty, so lists of different
    // lengths can be emptied side by side.
    auto takeLast = [](auto& records) {
        using Record = std::remove_pointer_t<typename std::decay_t<decltype(records)>::value_type>;
        Record* record = nullptr;
        if (!records.empty()) {
            record = records.back();
            records.pop_back();
        }
        return record;
    };
    // Runs until the longest list is empty. With 3 hoops, 1 endpoint, 2 flats and no links it adds
    // three entries: hoop 3 with endpoint 1 and flat 2, hoop 2 with flat 1, then hoop 1 alone. The
    // head makes four in all.
    while (!hoops.empty() || !endpoints.empty() || !flats.empty() || !links.empty()) {
        WallSettingRefs entry = head;
        entry.hoop = takeLast(hoops);
        entry.endpoint = takeLast(endpoints);
        entry.flat = takeLast(flats);
        entry.link = takeLast(links);
        list.push_back(entry);
    }
}

// A selected wall gives its entries as direct. A selected part first gives the entries of its
// owning wall as not direct, then an entry with its own records as direct, so a reader can tell
// what was picked from what merely surrounds it.
std::vector<WallSettingRefs> buildWallSettingRefs(const SelectedObjects& selection)
{
    std::vector<WallSettingRefs> list;
    for (const std::shared_ptr<Wall_prefab3D>& wall : collectSelectedWalls(selection))
        appendWallSettingRefs(list, *wall, true);
    for (const std::shared_ptr<subwall_base>& part : collectSelectedWallParts(selection)) {
        std::shared_ptr<Wall_prefab3D> owner = liveOwner(*part);
        // A part without an owning wall is left out altogether, its own records too.
        if (!owner)
            continue;
        appendWallSettingRefs(list, *owner, false);
        // Starts with all pointers unset but for the direct mark, and the switch fills in the
        // records that belong to the part's kind. The main record stays null, as it belongs to the
        // wall.
        WallSettingRefs own;
        own.direct = true;
        switch (part->kind) {
        case subwall_base::kBeam: own.beam = beamOf(part.get()); break;
        case subwall_base::kOutside: own.outside = outsideOf(part.get()); break;
        case subwall_base::kFlat:
            own.hoop = hoopOf(*part);
            own.flat = flatOf(*part);
            break;
        case subwall_base::kEndpoint:
            own.hoop = hoopOf(*part);
            own.endpoint = endpointOf(*part);
            break;
        case subwall_base::kLinkTop:
        case subwall_base::kLinkBottom: own.link = linkOf(*part); break;
        default: break;
        }
        // A part whose kind has no record here, or whose record is missing, would give an empty
        // entry, so it is not listed.
        if (own.beam || own.outside || own.hoop || own.flat || own.endpoint || own.link)
            list.push_back(own);
    }
    return list;
}

// ---- Readers -----------------------------------------------------------------------------------

ComputedReadResult readComputedBeamValue(const std::function<float(const subwall_beam&)>& compute,
                                         const std::vector<subwall_beam*>& parts, float tolerance)
{
    // Returned with its default values when the list is empty or holds null pointers only.
    ComputedReadResult result;
    bool first = true;
    for (const subwall_beam* part : parts) {
        if (!part)
            continue;
        const float value = compute(*part);
        if (first) {
            result = {true, value};
            first = false;
        } else if (!(std::fabs(double(value) - double(result.value)) <= double(tolerance))) {
            result.uniform = false;
            return result;
        }
    }
    return result;
}

// ---- Writers -----------------------------------------------------------------------------------

bool applyToWalls(const SetterBinding<subwall_mainSetting>& setter, const WallSet& walls, const WallPartSet& parts,
                  UndoBase*& group)
{
    // Gathered in a set first, so a wall selected together with several of its parts is edited
    // once. Removed walls are left out on both ways in.
    WallSet targets;
    for (const std::shared_ptr<Wall_prefab3D>& wall : walls)
        if (!flaggedRemoved(*wall))
            targets.insert(wall);
    for (const std::shared_ptr<subwall_base>& part : parts)
        if (std::shared_ptr<Wall_prefab3D> wall = liveOwner(*part); wall && !flaggedRemoved(*wall))
            targets.insert(wall);
    bool refused = false;
    for (const std::shared_ptr<Wall_prefab3D>& wall : targets) {
        // A wall that has no main record yet starts from the default settings, so the setter has
        // something to change and the wall gets a record when the copy is applied.
        subwall_mainSetting copy = wall->mainSetting ? *wall->mainSetting : subwall_mainSetting();
        if (setter(copy))
            wall->applyMainSetting(copy, group, true);
        else
            refused = true;
    }
    return refused;
}

bool applyToWalls(const SetterBinding<subwall_mainSetting>& setter, const WallSet& walls, const WallPartSet& parts)
{
    // For callers that add nothing more to the same undo step; the group is dropped on return.
    UndoBase* group = nullptr;
    return applyToWalls(setter, walls, parts, group);
}

bool applyToHoops(const SetterBinding<subwall_flatHoopSetting>& setter, const WallSet& walls,
                  const WallPartSet& parts, UndoBase*& group)
{
    // The plain hoop edit, with the part's undo record in the Settings form. The group comes from
    // the caller, so that other edits can share the step.
    return applyToHoopsRecordedAs(PartUndoForm::Settings, setter, walls, parts, group);
}

namespace {
// Asks the memory system ahead for what the hoop edit reads of targets[i] (past the end: nothing),
// one link of the chain a stage: the part's fields (stage 0), its child list (1), its children (2),
// which the part's undo record walks for its blocks. Right after the parts were rebuilt none of it
// is in the cache, and the parts lie far apart.
void prefetchHoopTarget(const std::vector<subwall_base*>& targets, size_t i, int stage)
{
    // The loop in applyToHoopsRecordedAs asks up to 12 places ahead, so its last rounds run past
    // the end.
    if (i >= targets.size())
        return;
    const subwall_base* part = targets[i];
    // This stage takes the addresses of the fields without reading them, so it needs no lock.
    if (stage == 0) {
        __builtin_prefetch(&part->children);
        __builtin_prefetch(&part->childLock);
        __builtin_prefetch(&part->kind);
        return;
    }
    // The later stages read the child list itself, which must not change under them. The result of
    // the edit doesn't depend on any of these hints.
    std::lock_guard<VORN::LightweightMutex> lock(part->childLock);
    if (stage == 1) {
        if (!part->children.empty())
            __builtin_prefetch(part->children.data());
        return;
    }
    for (const std::shared_ptr<BaseObject>& child : part->children)
        if (const BaseObject* c = child.get()) {
            __builtin_prefetch(c);
            __builtin_prefetch(&c->stateFlags);
        }
}
}  // namespace

// One sort of the places by part, rather than a set grown one node a part.
void keepFirstOfEach(std::vector<subwall_base*>& list)
{
    // Sorts positions instead of the parts themselves, because the list must keep its order. For A
    // B A C B, with the addresses rising from A to C, the sorted positions are 0 2 1 4 3.
    std::vector<uint32_t> order(list.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&list](uint32_t a, uint32_t b) {
        // std::less gives a total order even for pointers to unrelated objects, which the plain
        // operator doesn't promise. Equal parts are ordered by position, so the earliest one leads
        // its run.
        return list[a] != list[b] ? std::less<subwall_base*>()(list[a], list[b]) : a < b;
    });
    std::vector<uint8_t> first(list.size(), 0);
    // The head of each run is the first place of that part. In the example the places 0, 1 and 3
    // are marked, which leaves A B C.
    for (size_t k = 0; k < order.size(); ++k)
        if (k == 0 || list[order[k]] != list[order[k - 1]])
            first[order[k]] = 1;
    // Packs the marked entries to the front within the same list. The write position never passes
    // the read position, so no entry is overwritten before it is read.
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (first[i])
            list[kept++] = list[i];
    list.resize(kept);
}

namespace {
// Each body with the edge members overlapping it, each edge member with its neighbouring bodies;
// every part once, in the order first met.
std::vector<subwall_base*> hoopEditTargets(const WallSet& walls, const WallPartSet& parts)
{
    std::vector<subwall_base*> targets;
    auto add = [&targets](subwall_base* part) {
        if (part)
            targets.push_back(part);
    };
    // Walks the walls in order of creation instead of set order, so the targets and their undo
    // records come in the same order each time.
    for (subwall_base* part : partsOfKind(kHoopPartMask, byCreation(walls), parts)) {
        if (part->kind == subwall_base::kFlat) {
            for (subwall_base* endpoint : part->overlappingSubWallsOfKind(subwall_base::kEndpoint))
                add(endpoint);
        } else {
            // Either neighbour may be null, as at the end of a wall; add drops it.
            const auto [previous, next] = part->neighbourFlatWalls();
            add(previous);
            add(next);
        }
        // The part follows its neighbours, unless it was already met as the neighbour of an
        // earlier part. Repeats are allowed while collecting and removed in one go below.
        add(part);
    }
    keepFirstOfEach(targets);
    return targets;
}
}  // namespace

namespace {
// The edit's one record raising the regeneration flag of every wall it changed, on undo and redo;
// made at the first change (an edit that changes nothing records nothing), the walls added as met.
class EditRegenerationRecord {
public:
    void add(subwall_base& part, UndoBase*& group)
    {
        std::shared_ptr<Wall_prefab3D> wall = part.owningWall();
        // A part without a wall has nothing to regenerate. The compare catches runs of parts of
        // one wall; a wall met again after another one is listed once more.
        if (!wall || wall.get() == last_)
            return;
        last_ = wall.get();
        if (!walls_) {
            walls_ = std::make_shared<std::vector<std::weak_ptr<Wall_prefab3D>>>();
            UndoBase* record = FillValueUndo2::create(
                [walls = walls_] {
                    for (const std::weak_ptr<Wall_prefab3D>& weak : *walls)
                        if (std::shared_ptr<Wall_prefab3D> w = weak.lock())
                            w->raiseRegenerationFlag();
                },
                false);
            // Joins an existing group as a child; otherwise the record is pushed and becomes the
            // group that later records join.
            if (group)
                group->addChild(record);
            else
                group = pushIfAsked(record, true);
        }
        walls_->push_back(wall);
    }

private:
    std::shared_ptr<std::vector<std::weak_ptr<Wall_prefab3D>>> walls_;
    const Wall_prefab3D* last_ = nullptr;  // a wall met again right after is not listed twice
};
}  // namespace

// Edits the hoop records in a first pass and marks the remaining bodies for new bars in a second.
// In the per-part form applySettings is told to take care of the wall's regeneration itself;
// otherwise one record covers all the changed walls.
bool applyToHoopsRecordedAs(PartUndoForm form, const SetterBinding<subwall_flatHoopSetting>& setter,
                            const WallSet& walls, const WallPartSet& parts, UndoBase*& group,
                            WallRegenerationUndoForm regeneration)
{
    const std::vector<subwall_base*> targets = hoopEditTargets(walls, parts);
    const bool perPart = regeneration == WallRegenerationUndoForm::PerPart;
    EditRegenerationRecord editRegeneration;
    bool refused = false;
    for (size_t i = 0; i < targets.size(); ++i) {
        // The three stages follow each other for the same part: target 20 has its fields requested
        // at i = 8, its child list at 14 and its children at 17, so each stage finds what the one
        // before asked for.
        prefetchHoopTarget(targets, i + 12, 0);
        prefetchHoopTarget(targets, i + 6, 1);
        prefetchHoopTarget(targets, i + 3, 2);
        subwall_base* part = targets[i];
        subwall_flatHoopSetting* own = hoopOf(*part);
        if (!own)
            continue;
        subwall_flatHoopSetting copy = *own;
        if (!setter(copy)) {
            refused = true;
            continue;
        }
        // applySettings takes the hoop record together with the part's other record, so that one
        // is passed unchanged. A part without it is left as it is, and changed stays false.
        bool changed = false;
        if (auto* flat = dynamic_cast<subwall_flat*>(part); flat && flat->flatSetting)
            changed = flat->applySettings(copy, *flat->flatSetting, group, form, perPart);
        else if (auto* endpoint = dynamic_cast<subwall_endpoint*>(part); endpoint && endpoint->setting)
            changed = endpoint->applySettings(copy, *endpoint->setting, group, form, perPart);
        // Added just for parts that report a change, so an edit that alters nothing leaves no
        // regeneration record.
        if (changed && !perPart)
            editRegeneration.add(*part, group);
    }
    // Bodies that the first pass didn't leave dirty still need their bars laid again, since an
    // edge member beside them may have changed. This includes bodies whose own setter call was
    // refused. A body already dirty is skipped, which spares a second record.
    for (subwall_base* part : targets)
        if (part->kind == subwall_base::kFlat && !partDirty(*part)) {
            // Recorded before the mark is set, so that undo returns to the unmarked state.
            part->recordPartUndo(group, form);
            part->markBarsDirty();
        }
    return refused;
}

bool applyToHoops(const SetterBinding<subwall_flatHoopSetting>& setter, const WallSet& walls,
                  const WallPartSet& parts)
{
    UndoBase* group = nullptr;
    return applyToHoops(setter, walls, parts, group);
}

bool applyToFlats(const SetterBinding<subwall_flatSetting2>& setter, const WallSet& walls, const WallPartSet& parts)
{
    return writePartRecords<subwall_flat>(
        kFlatPartMask, setter, walls, parts,
        [](subwall_flat& f) { return f.hoopSetting ? f.flatSetting.get() : nullptr; },
        [](subwall_flat& f, const subwall_flatSetting2& copy, UndoBase*& group) {
            f.applySettings(*f.hoopSetting, copy, group);
        });
}

bool applyToEndpoints(const SetterBinding<subwall_endpointSetting2>& setter, const WallSet& walls,
                      const WallPartSet& parts)
{
    auto apply = [](subwall_endpoint& endpoint, const subwall_endpointSetting2& copy, UndoBase*& group) {
        // The neighbouring body lays its bars against the edge member's margins and spacing.
        const subwall_endpointSetting2& old = *endpoint.setting;
        // Half a millimetre decides whether the neighbour is affected: a margin going from 0.050
        // to 0.0503 leaves it alone, one going to 0.051 doesn't.
        const bool spacingChanged = !wallrec::near(old.verticalRebarMarginLeft, copy.verticalRebarMarginLeft, 0.0005f) ||
                                    !wallrec::near(old.verticalRebarMarginLeft2, copy.verticalRebarMarginLeft2, 0.0005f) ||
                                    !wallrec::near(old.verticalRebarSpace, copy.verticalRebarSpace, 0.0005f);
        if (spacingChanged) {
            const auto [previous, next] = endpoint.neighbourFlatWalls();
            // One body is marked, the previous one if there is one and otherwise the next. Its
            // state is recorded before the mark.
            if (subwall_base* body = previous ? previous : next) {
                body->recordStateUndo(group);
                body->markBarsDirty();
            }
        }
        // Comes last, because the comparison above needs the old record, which this call replaces.
        endpoint.applySettings(*endpoint.hoopSetting, copy, group);
    };
    return writePartRecords<subwall_endpoint>(
        kEndpointPartMask, setter, walls, parts,
        [](subwall_endpoint& e) { return e.hoopSetting ? e.setting.get() : nullptr; }, apply);
}

bool applyToLinks(const SetterBinding<subwall_linkSetting2>& setter, const WallSet& walls, const WallPartSet& parts)
{
    // A link takes its single record alone, so the selector has no second record to check, unlike
    // flats and endpoints.
    return writePartRecords<subwall_link_base>(
        kLinkPartMask, setter, walls, parts, [](subwall_link_base& l) { return l.linkSetting.get(); },
        [](subwall_link_base& l, const subwall_linkSetting2& copy, UndoBase*& group) { l.applyLinkSetting(copy, group); });
}

bool applyToOutsides(const SetterBinding<subwall_outsideSetting2>& setter, const WallSet& walls,
                     const WallPartSet& parts)
{
    // The facing takes nothing when all its values stay within 0.0004 of the old ones.
    return writePartRecords<subwall_outside>(
        kOutsidePartMask, setter, walls, parts,
        [](subwall_outside& o) { return o.owningWall() ? o.outsideSetting.get() : nullptr; },
        [](subwall_outside& o, const subwall_outsideSetting2& copy, UndoBase*& group) { o.applySettings(copy, group); });
}

bool applyToBeams(const SetterBinding<subwall_beamSetting2>& setter, const WallSet& walls, const WallPartSet& parts)
{
    // Covers the beams of the given walls as well as beams selected on their own, since the common
    // walk gathers both.
    return writePartRecords<subwall_beam>(
        kBeamPartMask, setter, walls, parts, [](subwall_beam& b) { return b.setting.get(); },
        [](subwall_beam& b, const subwall_beamSetting2& copy, UndoBase*& group) { b.applySetting(copy, group); });
}

}  // namespace zel
