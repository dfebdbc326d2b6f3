/*
 * Flattens the value lists of components into one store, groups the records whose chosen lists
 * agree, and sets numbers on the components from those groups. Records enter through addComponent,
 * called by the collect functions that read the installed member source or by numberNewPanels.
 * Grouping marks records with their grouped flag and returns record indices, so the store must not
 * change meanwhile. A merged value has two 16-bit halves, low as placed and high reversed, which
 * lets one comparison test both orientations. A number is a key or counter shifted left by 16
 * bits, with a panel's suffix below it.
 */
#include "catalogue/ComponentNumbering.h"

#include <algorithm>
#include <climits>
#include <span>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include "catalogue/PropertyLibrary.h"

namespace zel {

namespace {

// The compared lists in store order.
constexpr std::array<int, kComparedListCount> kComparedLists = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 17, 18};

// Lists 10 to 12 have no slot, so the later ones move down by three: list 13 sits in slot 10 and
// list 18 in slot 15. This must stay in step with the order of kComparedLists. Callers with a list
// number from outside have to test for -1 before indexing.
int slotOfList(int list)
{
    if (list >= 0 && list <= 9)
        return list;
    if (list >= 13 && list <= 18)
        return list - 3;
    return -1;
}

// Flag bit and the lists it compares, in test order.
struct FlagLists {
    uint32_t bit;
    int first;
    int second;  // -1: one list
};

// A bit with two lists asks for both to be compared whole. Lists 17 and 18 are absent because only
// their first values count, under bits of their own. Both identical() and IdentityPlan read this
// table, so a changed row reaches the indexed and the pairwise grouping alike.
constexpr FlagLists kFlagLists[] = {
    {0x1, 0, -1},     {0x2, 1, -1},      {0x4, 2, -1},     {0x10, 3, 4},      {0x40, 5, 6},    {0x100, 7, 8},
    {0x200, 9, -1},   {0x1000, 13, 14},  {0x2000, 15, -1}, {0x10000, 16, -1},
};

// The half as placed, in 0 .. 65535, so the difference of two halves cannot overflow an int.
int low(uint32_t v)
{
    return static_cast<int>(v & 0xFFFFu);
}

int high(uint32_t v)
{
    return static_cast<int>(v >> 16);
}

// The match state (bit 1 as placed, bit 2 reversed) a pair of merged values keeps.
unsigned pairState(uint32_t p, uint32_t q, int tolerance)
{
    unsigned keep = 0;
    if (std::abs(low(p) - low(q)) <= tolerance)
        keep |= 1;
    // Reversed needs both cross pairs to agree. With tolerance 0, 0x00050003 and 0x00030005 fail
    // as placed (3 against 5) but keep bit 2, as 5 meets 5 and 3 meets 3.
    if (std::abs(high(p) - low(q)) <= tolerance && std::abs(low(p) - high(q)) <= tolerance)
        keep |= 2;
    return keep;
}

// The test shared by records of a store and IDData records, on list accessors.
template <class ListOf>
bool identical(ListOf&& listA, ListOf&& listB, uint32_t flags, int tolerance, bool countsOfFirstValues)
{
    // Both orientations start open and each pair of values can only clear bits. The state is
    // shared by all compared lists, so two records that agree as placed in one list and only
    // reversed in another end at 0 and are not identical.
    unsigned state = 3;
    auto compareList = [&](int list) {
        const auto a = listA(list);
        const auto b = listB(list);
        // Must come before the loop, which indexes b with a's positions.
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            state &= pairState(a[i], b[i], tolerance);
            if (state == 0)
                return false;
        }
        return true;
    };
    for (const FlagLists& f : kFlagLists) {
        if (!(flags & f.bit))
            continue;
        if (!compareList(f.first))
            return false;
        if (f.second >= 0 && !compareList(f.second))
            return false;
    }
    // The first values of lists 18 and 17. A record without such a value matches only another
    // without one.
    for (auto [bit, list] : {std::pair<uint32_t, int>{0x20000, 18}, std::pair<uint32_t, int>{0x200000, 17}}) {
        if (!(flags & bit))
            continue;
        const auto a = listA(list);
        const auto b = listB(list);
        // Here the whole lists must have equal lengths although only their first values are
        // compared. Without this option a list of three values can match a list of one.
        if (countsOfFirstValues && a.size() != b.size())
            return false;
        if (a.empty() != b.empty())
            return false;
        if (a.empty())
            continue;
        state &= pairState(a[0], b[0], tolerance);
        if (state == 0)
            return false;
    }
    // Agreement in the reversed orientation alone counts only when the flags ask for it; agreement
    // as placed is enough by itself.
    return (state & 1) || ((state & 2) && (flags & kNumberReversedMatches));
}

// Compares the whole flag, not single bits, so a combination of types is not a slab type.
bool isSlabType(uint32_t typeFlag)
{
    return typeFlag == 0x80000 || typeFlag == 0x100000;
}

// recordsIdentical's test (outside the name mode) with the flags' lists resolved to store slots
// once, for the many pairs of one grouping: the same lists, the same checks. Each pair of values
// only clears match states, so the order the values are taken in does not change the answer:
// the counts of every compared list are looked at first, then, when the compared lists are
// consecutive slots (as their values lie one after another in the store), their values in one
// run.
class IdentityPlan {
public:
    explicit IdentityPlan(uint32_t flags) : reversed_((flags & kNumberReversedMatches) != 0)
    {
        for (const FlagLists& f : kFlagLists) {
            if (!(flags & f.bit))
                continue;
            whole_[size_t(slotOfList(f.first))] = 1;
            if (f.second >= 0)
                whole_[size_t(slotOfList(f.second))] = 1;
        }
        for (auto [bit, list] : {std::pair<uint32_t, int>{0x20000, 18}, std::pair<uint32_t, int>{0x200000, 17}})
            if (flags & bit)
                firsts_[firstCount_++] = uint8_t(slotOfList(list));
        // Finds the first run of marked slots; a marked slot after it rules out the single run.
        // Flags 0x1, 0x2 and 0x10 mark slots 0, 1, 3 and 4: the run ends at 2, slot 3 is still
        // marked, and the lists are taken one by one. Adding 0x4 marks slot 2 and closes the gap.
        size_t first = 0;
        while (first < kComparedListCount && !whole_[first])
            ++first;
        size_t end = first;
        while (end < kComparedListCount && whole_[end])
            ++end;
        runFirst_ = first;
        runEnd_ = end;
        consecutive_ = std::all_of(whole_.begin() + std::ptrdiff_t(end), whole_.end(), [](uint8_t w) { return !w; });
    }

    bool identical(const uint32_t* values, const ComponentRecord& a, const ComponentRecord& b, int tolerance) const
    {
        // Equal counts slot by slot are what make the two runs below equally long and line up list
        // by list, so this check has to precede any reading of values.
        unsigned differ = 0;
        for (size_t slot = 0; slot < kComparedListCount; ++slot)
            differ |= whole_[slot] & unsigned(a.count[slot] != b.count[slot]);
        if (differ)
            return false;
        unsigned state = 3;
        if (consecutive_) {
            if (runFirst_ < runEnd_) {
                const size_t last = runEnd_ - 1;
                // Length from the first value of the run to the end of its last list. It relies on
                // addComponent appending a record's lists in slot order without gaps; b's run is
                // as long because the counts are equal.
                const uint32_t n = a.start[last] + a.count[last] - a.start[runFirst_];
                state = runState(values + a.start[runFirst_], values + b.start[runFirst_], n, tolerance);
            }
        } else {
            for (size_t slot = 0; slot < kComparedListCount && state; ++slot)
                if (whole_[slot])
                    state &= runState(values + a.start[slot], values + b.start[slot], a.count[slot], tolerance);
        }
        if (state == 0)
            return false;
        // A record without a first value matches only another without one.
        for (size_t k = 0; k < firstCount_; ++k) {
            const size_t slot = firsts_[k];
            const bool emptyA = a.count[slot] == 0, emptyB = b.count[slot] == 0;
            if (emptyA != emptyB)
                return false;
            if (emptyA)
                continue;
            // Both lists have at least one value here, so reading at start stays inside the
            // record's own list.
            state &= pairState(values[a.start[slot]], values[b.start[slot]], tolerance);
            if (state == 0)
                return false;
        }
        return (state & 1) || ((state & 2) && reversed_);
    }

private:
    // The states every pair of the two runs keeps (pairState over all of them).
    static unsigned runState(const uint32_t* p, const uint32_t* q, uint32_t n, int tolerance)
    {
        // Differences are gathered over the whole run without leaving early; a single nonzero
        // contribution is enough to lose that state.
        unsigned placed = 0, turned = 0;  // set by a pair that loses the state
        if (tolerance == 0) {
            // Exact: the low halves equal, or each half equal to the other's other half.
            for (uint32_t i = 0; i < n; ++i) {
                placed |= (p[i] ^ q[i]) & 0xFFFFu;
                // Swapping the halves of p gives the value a reversed partner must have:
                // 0x00050003 becomes 0x00030005, and the XOR with q is zero only when both halves
                // agree.
                turned |= q[i] ^ ((p[i] << 16) | (p[i] >> 16));
            }
            return (placed ? 0u : 1u) | (turned ? 0u : 2u);
        }
        // The same conditions as pairState, negated. The two have to change together, or the
        // indexed grouping would differ from the pairwise one.
        for (uint32_t i = 0; i < n; ++i) {
            const int lp = low(p[i]), hp = high(p[i]), lq = low(q[i]), hq = high(q[i]);
            placed |= unsigned(std::abs(lp - lq) > tolerance);
            turned |= unsigned(std::abs(hp - lq) > tolerance) | unsigned(std::abs(lp - hq) > tolerance);
        }
        return (placed ? 0u : 1u) | (turned ? 0u : 2u);
    }

    std::array<uint8_t, kComparedListCount> whole_{};  // 1: the slot's list is compared whole
    // Half-open slot range of the run; both ends are equal when no list is compared whole.
    size_t runFirst_ = 0, runEnd_ = 0;
    bool consecutive_ = false;
    // Slots of which only the first value is compared, one for each of the bits 0x20000 and
    // 0x200000 that is set; firstCount_ tells how many entries are in use.
    std::array<uint8_t, 2> firsts_{};
    size_t firstCount_ = 0;
    bool reversed_;
};

}  // namespace

// Works on the lists by list number, without a store. The name mode bits are masked out since this
// test looks at lists only, and lists 17 and 18 must have equal lengths when their bits are set.
bool IDData::matches(const IDData& other, uint32_t flags, int tolerance) const
{
    auto listOf = [](const IDData& d) {
        return [&d](int list) -> const std::vector<uint32_t>& { return d.lists[static_cast<size_t>(list)]; };
    };
    return identical(listOf(*this), listOf(other), flags & ~kNumberNameModeMask, tolerance, true);
}

// Packs two readings of one component into the half-and-half values the comparisons expect. A
// placed value 0x7D64 and a reversed value 0x7DC8 at the same position become 0x7DC87D64. The kind
// and type flag are taken from the placed reading.
void mergeIDData(IDData& out, const IDData& placed, const IDData& reversed)
{
    // Empties the target first, so lists 10 to 12 come out empty, and out must be a different
    // object from placed and reversed.
    out = IDData{};
    out.kind = placed.kind;
    out.typeFlag = placed.typeFlag;
    for (int list : kComparedLists) {
        const auto& a = placed.lists[static_cast<size_t>(list)];
        const auto& r = reversed.lists[static_cast<size_t>(list)];
        auto& merged = out.lists[static_cast<size_t>(list)];
        const size_t n = std::max(a.size(), r.size());
        merged.resize(n);
        for (size_t i = 0; i < n; ++i) {
            if (i < a.size() && i < r.size()) {
                merged[i] = (r[i] << 16) | (a[i] & 0xFFFFu);
            } else {
                // A value that only one reading has goes into both halves, 0x7D64 becoming
                // 0x7D647D64, so it reads the same in either orientation.
                const uint32_t v = i < a.size() ? a[i] : r[i];
                merged[i] = (v << 16) | (v & 0xFFFFu);
            }
        }
    }
}

namespace {

// Guards the pointer g_source only; calls made on the source itself run outside this lock.
std::mutex g_sourceMutex;
std::shared_ptr<NumberingMemberSource> g_source;

}  // namespace

// Hands out a shared pointer of its own, so a source in use stays alive while another thread
// installs a new one. The result is null when none is installed.
std::shared_ptr<NumberingMemberSource> numberingMemberSource()
{
    std::lock_guard lock(g_sourceMutex);
    return g_source;
}

void setNumberingMemberSource(std::shared_ptr<NumberingMemberSource> source)
{
    std::lock_guard lock(g_sourceMutex);
    g_source = std::move(source);
}

// The store is emptied even when there is no source, so records of an earlier collection are not
// numbered again.
void ComponentNumbering::collectAllFloors(uint32_t typeFlag, bool coarse)
{
    clear();
    const auto source = numberingMemberSource();
    if (source)
        collectComponents(source->floorIds(), typeFlag, coarse);
}

void ComponentNumbering::collectComponents(const std::vector<int32_t>& floorIds, uint32_t typeFlag, bool coarse)
{
    clear();
    const auto source = numberingMemberSource();
    if (!source)
        return;
    // The type flag must equal one of these values; any other leaves the store empty.
    static constexpr uint32_t kKinds[] = {0x200, 0x400, 0x2000, 0x8000, 0x100000};
    if (std::find(std::begin(kKinds), std::end(kKinds), typeFlag) == std::end(kKinds))
        return;
    for (int32_t floorId : floorIds) {
        for (NumberingMember& member : source->members(floorId, typeFlag, coarse)) {
            if (!member.data || !member.component)
                continue;
            // The raw pointer has to be taken before the handle is moved into collected on the
            // next line. From then on collected holds the handle for as long as the record uses
            // the pointer.
            addComponent(*member.data, member.component.get(), floorId);
            collected.push_back(std::move(member.component));
        }
    }
}

// The three go together: records hold offsets into values and pointers to the components behind
// collected.
void ComponentNumbering::clear()
{
    records.clear();
    values.clear();
    collected.clear();
}

// Appends one record and its values, and returns its index. Indices stay valid as the store grows,
// but a reference into records or a view into values may dangle after the next call, so callers
// should keep indices. The component may be null and is not owned by the record.
uint32_t ComponentNumbering::addComponent(const IDData& data, NumberedComponent* component, int32_t floorId)
{
    ComponentRecord record;
    for (size_t slot = 0; slot < kComparedListCount; ++slot) {
        const auto& list = data.lists[static_cast<size_t>(kComparedLists[slot])];
        // The start is set for an empty list too, which keeps the offsets of a record in ascending
        // order and the runs of IdentityPlan gapless.
        record.start[slot] = static_cast<uint32_t>(values.size());
        record.count[slot] = static_cast<uint32_t>(list.size());
        values.insert(values.end(), list.begin(), list.end());
    }
    record.floorId = floorId;
    record.component = component;
    record.kind = data.kind;
    record.typeFlag = data.typeFlag;
    record.index = static_cast<uint32_t>(records.size());
    records.push_back(record);
    return record.index;
}

// Returns a copy with both halves in each value. An empty result means either an empty list or a
// list number that has no slot.
std::vector<uint32_t> ComponentNumbering::listValues(const ComponentRecord& record, int list) const
{
    const int slot = slotOfList(list);
    if (slot < 0)
        return {};
    const auto begin = values.begin() + record.start[static_cast<size_t>(slot)];
    return std::vector<uint32_t>(begin, begin + record.count[static_cast<size_t>(slot)]);
}

std::optional<std::array<int, 2>> ComponentNumbering::spanAndWidth(const ComponentRecord& record) const
{
    const auto list = listValues(record, 0);
    if (list.size() < 2)
        return std::nullopt;
    // Values are stored with 32000 added, which lets an unsigned half hold negative lengths: a
    // stored 35300 gives 3300 and a stored 31900 gives -100.
    return std::array<int, 2>{low(list[0]) - 32000, low(list[1]) - 32000};
}

std::optional<std::array<int, 2>> ComponentNumbering::layerThicknesses(const ComponentRecord& record) const
{
    const auto list = listValues(record, 16);
    if (list.size() < 2)
        return std::nullopt;
    return std::array<int, 2>{low(list[0]) - 32000, low(list[1]) - 32000};
}

// In name mode the lists and the tolerance play no part, and a record without a component matches
// nothing, not even another one without. Otherwise the lists decide, with lists 17 and 18 free to
// differ in length as long as their first values agree.
bool recordsIdentical(const ComponentNumbering& store, const ComponentRecord& a, const ComponentRecord& b,
                      uint32_t flags, int tolerance)
{
    if ((flags & kNumberNameModeMask) == kNumberNameMode)
        return a.component && b.component && a.component->qualifiedName() == b.component->qualifiedName();
    // The lists as views into the value store (no copies: this runs for every compared pair).
    auto listOf = [&store](const ComponentRecord& r) {
        return [&store, &r](int list) {
            const int slot = slotOfList(list);
            if (slot < 0)
                return std::span<const uint32_t>();
            return std::span<const uint32_t>(store.values.data() + r.start[size_t(slot)], r.count[size_t(slot)]);
        };
    };
    return identical(listOf(a), listOf(b), flags, tolerance, false);
}

// Every member is compared with the seed, the lowest index of its group, and not with the other
// members. With tolerance 5 and placed values 100, 104 and 108, the first takes in the second,
// while the third is 8 away from the seed and starts a group of its own. Record order therefore
// affects the result. Records on floors outside the mask appear in no group.
ComponentGroups groupIdenticalComponents(ComponentNumbering& store, uint32_t flags, uint64_t floorMask, int tolerance)
{
    tolerance = std::clamp(tolerance, 0, 1000);
    // Names compared, or the plan extents not: every record against every later one.
    if ((flags & kNumberNameModeMask) == kNumberNameMode || !(flags & 0x1))
        return groupIdenticalComponentsPairwise(store, flags, floorMask, tolerance);
    auto takesPart = [&](const ComponentRecord& r) { return (floorMask & numberingFloorBit(r.floorId)) != 0; };
    const IdentityPlan plan(flags);
    // Two records are identical only when their plan extents agree within the tolerance value by
    // value: as placed, the placed halves; reversed (when that counts), the seed's reversed halves
    // with the other's placed halves. The records are indexed by the placed halves of their first
    // two extents, so each seed is compared only with the records in those ranges; records with
    // one extent or none match only records with as many. The groups are those of the pairwise
    // grouping, in its order.
    // Index keys: the two placed halves (16 bits each) above the record index (32 bits).
    auto pack = [](int first, int second, uint32_t record) {
        // Sorting these keys orders the records by first extent, then second, then index, which is
        // what the range searches below rely on.
        return (uint64_t(uint32_t(first) & 0xFFFFu) << 48) | (uint64_t(uint32_t(second) & 0xFFFFu) << 32) | record;
    };
    auto firstOf = [](uint64_t key) { return int(key >> 48); };
    auto secondOf = [](uint64_t key) { return int((key >> 32) & 0xFFFFu); };
    const size_t slot0 = size_t(slotOfList(0));
    std::vector<uint64_t> byPlaced, oneExtent;
    std::vector<uint32_t> withoutExtents;
    for (size_t i = 0; i < store.records.size(); ++i) {
        ComponentRecord& r = store.records[i];
        // Reset for records outside the mask as well, so nothing remains from an earlier grouping.
        r.grouped = false;
        if (!takesPart(r))
            continue;
        const uint32_t* v = store.values.data() + r.start[slot0];
        if (r.count[slot0] == 0)
            withoutExtents.push_back(uint32_t(i));
        else if (r.count[slot0] == 1)
            oneExtent.push_back(pack(low(v[0]), 0, uint32_t(i)));
        else
            byPlaced.push_back(pack(low(v[0]), low(v[1]), uint32_t(i)));
    }
    std::sort(byPlaced.begin(), byPlaced.end());
    std::sort(oneExtent.begin(), oneExtent.end());
    // Earlier records are skipped because each has already been a seed or joined one, or was
    // compared with this record when it was the seed.
    auto take = [&](uint64_t key, uint32_t after, std::vector<uint32_t>& out) {
        const uint32_t j = uint32_t(key & 0xFFFFFFFFu);
        if (j > after && !store.records[j].grouped)
            out.push_back(j);
    };
    // Halves lie in 0 .. 65535: the ranges are clipped to it.
    auto clip = [](int v) { return std::clamp(v, 0, 0xFFFF); };
    auto addRange = [&](int c0, int c1, std::vector<uint32_t>& out, uint32_t after) {
        if (c0 + tolerance < 0 || c0 - tolerance > 0xFFFF || c1 + tolerance < 0 || c1 - tolerance > 0xFFFF)
            return;
        const int lastFirst = clip(c0 + tolerance), lastSecond = clip(c1 + tolerance);
        // Walks the distinct first extents in range and, within each, jumps to the second extents
        // in range. For extents 32100 and 32050 with tolerance 5, it visits first values 32095 to
        // 32105 and takes from each only the entries with second values 32045 to 32055.
        auto it = std::lower_bound(byPlaced.begin(), byPlaced.end(), pack(clip(c0 - tolerance), 0, 0));
        while (it != byPlaced.end() && firstOf(*it) <= lastFirst) {
            const int first = firstOf(*it);
            auto from = std::lower_bound(it, byPlaced.end(), pack(first, clip(c1 - tolerance), 0));
            for (; from != byPlaced.end() && firstOf(*from) == first && secondOf(*from) <= lastSecond; ++from)
                take(*from, after, out);
            // The step to first + 1 would wrap to 0 in pack, and the search would then stay where
            // it is instead of moving on.
            if (first == 0xFFFF)
                break;
            it = std::lower_bound(from, byPlaced.end(), pack(first + 1, 0, 0));
        }
    };
    auto addOneExtentRange = [&](int c0, std::vector<uint32_t>& out, uint32_t after) {
        if (c0 + tolerance < 0 || c0 - tolerance > 0xFFFF)
            return;
        const int lastFirst = clip(c0 + tolerance);
        auto it = std::lower_bound(oneExtent.begin(), oneExtent.end(), pack(clip(c0 - tolerance), 0, 0));
        for (; it != oneExtent.end() && firstOf(*it) <= lastFirst; ++it)
            take(*it, after, out);
    };
    ComponentGroups groups;
    std::vector<uint32_t> candidates;
    for (size_t i = 0; i < store.records.size(); ++i) {
        ComponentRecord& seed = store.records[i];
        if (seed.grouped || !takesPart(seed))
            continue;
        seed.grouped = true;
        candidates.clear();
        if (seed.count[slot0] == 0) {
            for (uint32_t j : withoutExtents)
                if (j > i && !store.records[j].grouped)
                    candidates.push_back(j);
        } else {
            const uint32_t* v = store.values.data() + seed.start[slot0];
            if (seed.count[slot0] == 1) {
                addOneExtentRange(low(v[0]), candidates, uint32_t(i));
                if (flags & kNumberReversedMatches)
                    addOneExtentRange(high(v[0]), candidates, uint32_t(i));
            } else {
                // The ranges only narrow the choice; plan.identical still checks these extents and
                // every other list asked for.
                addRange(low(v[0]), low(v[1]), candidates, uint32_t(i));
                if (flags & kNumberReversedMatches)
                    addRange(high(v[0]), high(v[1]), candidates, uint32_t(i));
            }
            // A record can fall in both the placed and the reversed range, and the index yields
            // records in extent order. Sorting and removing duplicates restores record order and
            // keeps a record from entering the group twice.
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        }
        std::vector<uint32_t> group{static_cast<uint32_t>(i)};
        for (uint32_t j : candidates) {
            ComponentRecord& other = store.records[j];
            if (plan.identical(store.values.data(), seed, other, tolerance)) {
                other.grouped = true;
                group.push_back(j);
            }
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// Needs no index on list 0, so it also serves name mode and flags without bit 0x1. The price is
// that the number of comparisons can grow with the square of the record count.
ComponentGroups groupIdenticalComponentsPairwise(ComponentNumbering& store, uint32_t flags, uint64_t floorMask,
                                                 int tolerance)
{
    tolerance = std::clamp(tolerance, 0, 1000);
    for (auto& record : store.records)
        record.grouped = false;
    auto takesPart = [&](const ComponentRecord& r) { return (floorMask & numberingFloorBit(r.floorId)) != 0; };
    ComponentGroups groups;
    for (size_t i = 0; i < store.records.size(); ++i) {
        ComponentRecord& seed = store.records[i];
        if (seed.grouped || !takesPart(seed))
            continue;
        seed.grouped = true;
        std::vector<uint32_t> group{static_cast<uint32_t>(i)};
        for (size_t j = i + 1; j < store.records.size(); ++j) {
            ComponentRecord& other = store.records[j];
            if (other.grouped || !takesPart(other))
                continue;
            if (recordsIdentical(store, seed, other, flags, tolerance)) {
                other.grouped = true;
                group.push_back(static_cast<uint32_t>(j));
            }
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// Records are compared only when their bucket values are equal, so two identical records in
// different buckets stay apart. Groups come in the order of their seeds, whatever the bucket
// values, and there is no floor mask.
ComponentGroups groupIdenticalComponentsInBuckets(ComponentNumbering& store, uint32_t flags,
                                                  const std::vector<uint64_t>& buckets, int tolerance)
{
    tolerance = std::clamp(tolerance, 0, 1000);
    // Surplus entries on either side are ignored: with ten records and eight buckets, the last two
    // records join no group and keep their grouped flag as it was.
    const size_t n = std::min(store.records.size(), buckets.size());
    // The members of every bucket in record order, and each record's place among them.
    std::map<uint64_t, std::vector<uint32_t>> members;
    std::vector<size_t> place(n);
    for (size_t i = 0; i < n; ++i) {
        auto& list = members[buckets[i]];
        place[i] = list.size();
        list.push_back(static_cast<uint32_t>(i));
    }
    for (size_t i = 0; i < n; ++i)
        store.records[i].grouped = false;
    ComponentGroups groups;
    for (size_t i = 0; i < n; ++i) {
        ComponentRecord& seed = store.records[i];
        if (seed.grouped)
            continue;
        seed.grouped = true;
        std::vector<uint32_t> group{static_cast<uint32_t>(i)};
        const auto& list = members[buckets[i]];
        // Starts behind the seed's own place, since earlier members of the bucket have had their
        // turn as seeds or are grouped.
        for (size_t k = place[i] + 1; k < list.size(); ++k) {
            ComponentRecord& other = store.records[list[k]];
            if (!other.grouped && recordsIdentical(store, seed, other, flags, tolerance)) {
                other.grouped = true;
                group.push_back(list[k]);
            }
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// Packs seven fields into a ten-digit decimal key. Kind 0, codes 1 and 22, layers 32060 and 32070,
// extents 35300 and 34400 give the fields 1, 1, 6, 7, 33, 24, 22 and the key 1167332422. The
// divisions drop remainders, so panels that differ slightly can share a key.
std::optional<uint64_t> panelKey(const ComponentNumbering& store, const ComponentRecord& record)
{
    const auto extents = store.listValues(record, 0);
    const auto layers = store.listValues(record, 16);
    const auto codes = store.listValues(record, 18);
    if (extents.size() < 2 || layers.size() < 2 || codes.size() < 2)
        return std::nullopt;
    // Value and digit count of every field, most significant first.
    const std::pair<int64_t, int> fields[] = {
        {record.kind + 1, 1},
        {low(codes[0]), 1},
        {(low(layers[0]) - 32000) / 10, 1},
        {(low(layers[1]) - 32000) / 10, 1},
        {(low(extents[0]) - 32000) / 100, 2},
        {(low(extents[1]) - 32000) / 100, 2},
        {low(codes[1]), 2},
    };
    uint64_t key = 0;
    for (const auto& [value, digits] : fields) {
        const int64_t limit = digits == 1 ? 10 : 100;
        // A field that needs more digits than it has would spill into its neighbour and produce
        // the key of another panel, so no key is given.
        if (value < 0 || value >= limit)
            return std::nullopt;
        key = key * static_cast<uint64_t>(limit) + static_cast<uint64_t>(value);
    }
    return key;
}

// Slab types get their panel key as the number; other types get 1, 2, 3 and so on, shifted left by
// 16, in grouping order. All members of a group receive the same number. The store has to be
// filled beforehand, and panels without a key are returned in unkeyedPanels.
NumberingResult numberComponentsOfType(ComponentNumbering& store, uint32_t typeFlag, int tolerance, uint32_t flags,
                                       uint64_t floorMask)
{
    NumberingResult result;
    const ComponentGroups groups = groupIdenticalComponents(store, flags, floorMask, tolerance);
    std::vector<bool> keyed(groups.size(), true);

    if (isSlabType(typeFlag)) {
        std::vector<std::pair<uint64_t, size_t>> keys;
        for (size_t g = 0; g < groups.size(); ++g) {
            if (groups[g].empty())
                continue;
            // The first member's key stands for the whole group.
            const auto key = panelKey(store, store.records[groups[g].front()]);
            if (!key) {
                keyed[g] = false;
                for (uint32_t member : groups[g])
                    if (store.records[member].component)
                        result.unkeyedPanels.push_back(store.records[member].component);
                continue;
            }
            for (uint32_t member : groups[g])
                store.records[member].number = *key << 16;
            keys.emplace_back(*key, g);
        }
        // Groups sharing a key keep their grouping order and take the letters in it.
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t begin = 0; begin < keys.size();) {
            size_t end = begin + 1;
            while (end < keys.size() && keys[end].first == keys[begin].first)
                ++end;
            // A key held by one group keeps suffix 0 and prints without letters. When several
            // groups share it, each gets a suffix, starting at 1 for the first.
            if (end - begin >= 2) {
                uint64_t suffix = 1;
                for (size_t k = begin; k < end; ++k, ++suffix)
                    for (uint32_t member : groups[keys[k].second])
                        store.records[member].number += std::min<uint64_t>(suffix, 0xFFFF);
            }
            begin = end;
        }
    }

    int64_t counter = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].empty())
            continue;
        if (isSlabType(typeFlag)) {
            if (!keyed[g]) {
                // A panel whose key cannot be formed gets no number rather than another's.
                for (uint32_t member : groups[g])
                    if (auto* c = store.records[member].component)
                        c->setComponentNumber(-1);
                continue;
            }
            const uint64_t first = store.records[groups[g].front()].number & ~uint64_t{0xFFFF};
            for (uint32_t member : groups[g])
                if (auto* c = store.records[member].component)
                    c->setComponentNumber(static_cast<int64_t>(first | (store.records[member].number & 0xFFFF)));
        } else {
            ++counter;
            for (uint32_t member : groups[g])
                if (auto* c = store.records[member].component)
                    c->setComponentNumber(counter << 16);
        }
    }
    return result;
}

// Numbers only the components in newPanels, in three stages: record them by key, gather the
// existing panels that carry one of those keys, then copy the number of an exact match or give the
// next suffix. Records are added to the store without clearing it first.
NumberingResult numberNewPanels(ComponentNumbering& store, const std::vector<PanelEntry>& newPanels,
                                const std::vector<PanelEntry>& existing, uint32_t flags)
{
    NumberingResult result;
    std::map<uint64_t, std::vector<std::pair<uint32_t, NumberedComponent*>>> fresh;
    for (const PanelEntry& panel : newPanels) {
        if (!panel.data || !panel.component)
            continue;
        // The index is kept instead of a reference because later calls to addComponent can move
        // the records.
        const uint32_t index = store.addComponent(*panel.data, panel.component, panel.floorId);
        const auto key = panelKey(store, store.records[index]);
        if (!key) {
            result.unkeyedPanels.push_back(panel.component);
            continue;
        }
        fresh[*key].emplace_back(index, panel.component);
    }
    if (fresh.empty())
        return result;

    std::map<uint64_t, std::vector<uint32_t>> old;
    for (const PanelEntry& panel : existing) {
        if (!panel.data || !panel.component)
            continue;
        const int64_t number = panel.component->componentNumber();
        if (number < 0)
            continue;
        // The key is read from the number the panel already has, not formed again from its data.
        // Dropping the low 16 bits lets panels with any suffix be found.
        const auto it = fresh.find(static_cast<uint64_t>(number) >> 16);
        if (it == fresh.end())
            continue;
        // A panel being numbered may also be listed among the existing ones; without this test it
        // would match itself and keep its former number.
        const bool isNew = std::any_of(it->second.begin(), it->second.end(),
                                       [&](const auto& entry) { return entry.second == panel.component; });
        if (isNew)
            continue;
        old[it->first].push_back(store.addComponent(*panel.data, panel.component, panel.floorId));
    }

    std::vector<NumberedComponent*> done;
    for (const auto& [key, oldIndices] : old) {
        for (const auto& [index, component] : fresh[key]) {
            for (uint32_t oldIndex : oldIndices) {
                // Tolerance 0: an existing number is reused only for an exact match under the
                // given flags.
                if (recordsIdentical(store, store.records[index], store.records[oldIndex], flags, 0)) {
                    component->setComponentNumber(store.records[oldIndex].component->componentNumber());
                    done.push_back(component);
                    break;
                }
            }
        }
    }
    for (const auto& [key, entries] : fresh) {
        int64_t count = 0;
        // Continues from the highest suffix in use. With existing suffixes 0 and 2, the next
        // unmatched panel gets 3, printed as c; with no existing panel the first gets 1, printed
        // as a.
        if (const auto it = old.find(key); it != old.end())
            for (uint32_t oldIndex : it->second)
                count = std::max<int64_t>(count, store.records[oldIndex].component->componentNumber() & 0xFFFF);
        for (const auto& [index, component] : entries) {
            if (std::find(done.begin(), done.end(), component) != done.end())
                continue;
            count = std::min<int64_t>(count + 1, 0xFFFF);
            component->setComponentNumber(static_cast<int64_t>(key) * 65536 + count);
        }
    }
    return result;
}

// Orders the members of each group, then the groups, by floor, area and natural name order. The
// group sort compares first members only, so the members have to be sorted before it.
void sortPanelGroups(const ComponentNumbering& store, ComponentGroups& groups)
{
    // Each record's area and name are asked for once, not at every comparison (a name is made
    // anew at each call); the comparisons, and so the orders, are those of asking every time.
    struct Key {
        int area = -1;
        std::string name;
    };
    // Position of each record's entry in keys, -1 until it has one; a record that appears twice is
    // asked only once. A record without a component keeps area -1 and an empty name.
    std::vector<int32_t> slot(store.records.size(), -1);
    std::vector<Key> keys;
    for (const auto& group : groups)
        for (uint32_t r : group) {
            int32_t& at = slot[r];
            if (at >= 0)
                continue;
            at = int32_t(keys.size());
            const NumberedComponent* component = store.records[r].component;
            keys.push_back(component ? Key{component->numberingAreaIndex(), component->qualifiedName()} : Key{});
        }
    auto less = [&](uint32_t a, uint32_t b) {
        const ComponentRecord& ra = store.records[a];
        const ComponentRecord& rb = store.records[b];
        if (ra.floorId != rb.floorId)
            return ra.floorId < rb.floorId;
        const Key& ka = keys[size_t(slot[a])];
        const Key& kb = keys[size_t(slot[b])];
        if (ka.area != kb.area)
            return ka.area < kb.area;
        return naturalNameLess(ka.name, kb.name);
    };
    for (auto& group : groups)
        std::sort(group.begin(), group.end(), less);
    std::sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
        // Empty groups go last, and front() is not called on them.
        if (a.empty() || b.empty())
            return !a.empty() && b.empty();
        return less(a.front(), b.front());
    });
}

namespace {

// Pads with zeros on the left but does not shorten: 7 at width 2 gives 07, while 123 stays 123.
std::string padded(uint64_t value, int width)
{
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return digits;
}

}  // namespace

// Splits the decimal key back into its fields. Key 1167332422 prints as DBD67-3324-22, its second
// digit left out; with a leading 2 in place of the first 1 it prints as DBS1-67-3324-22. With
// lineBreak, the characters \P follow the hyphen before the four-digit part.
std::string formatPanelCode(uint64_t number, bool lineBreak)
{
    const uint64_t key = number >> 16;
    const uint64_t r = key % 1000000000u;
    std::string text = key / 1000000000u == 1 ? "DBD" : "DBS";
    if (text == "DBS")
        text += padded(r / 100000000u, 1) + "-";
    text += padded((r % 100000000u) / 1000000u, 2) + "-";
    if (lineBreak)
        text += "\\P";
    text += padded((r % 1000000u) / 100u, 4) + "-" + padded(r % 100u, 2);
    // Suffix 0 means no letters, so suffix 1 has to map to index 0, the letter a.
    if ((number & 0xFFFF) != 0)
        text += letterSuffix(static_cast<int64_t>(number & 0xFFFF) - 1);
    return text;
}

// Counts in base 24 with the letters l and o left out, lowest digit first: 0 gives a, 23 gives z,
// 24 gives ab and 25 gives bb. A negative index gives no text.
std::string letterSuffix(int64_t n)
{
    static constexpr char kLetters[] = "abcdefghijkmnpqrstuvwxyz";
    if (n < 0)
        return {};
    std::string text;
    // The body must run once even for 0, which would otherwise give an empty suffix instead of a.
    do {
        text += kLetters[n % 24];
        n /= 24;
    } while (n > 0);
    return text;
}

}  // namespace zel
