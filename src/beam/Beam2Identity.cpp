// The beam's drawing setting, found through its recognition result, and its identification
// record: rounded values of its geometry and reinforcement, as placed and turned end for end, so
// that the numbering groups identical beams.
//
// Lists (from 0): 0 sizes, 1 spans, 7-9 longitudinal bars, 13-15 hoops, 17 orientation. The beam
// also fills lists the numbering compares and the rest of the record leaves free, so that beams
// differing only there do not share a number: 2 built-in items, 3 haunches and haunch bars,
// 4 erection and hanger bars, 5 special ends and plates, 6 hoop kinds.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "beam/Beam2.h"
#include "beam/BeamDisplayQueryScope.h"
#include "beam/BeamIdRecordKeeping.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/ComponentNumbering.h"
#include "catalogue/PropertyLookups.h"
#include "foundation/RoundHalfAway.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarKinds.h"
#include "recognition/SearchResult.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

namespace {

// Millimetres biased by 32000 so that the value stays positive in 16 bits (summed in 64 bits: a
// length near the int32 limit must not overflow; the low 32 bits are those of the narrow sum).
uint32_t offsetMm(float metres) { return uint32_t(roundHalfAway(double(metres) * 1000.0) + 32000); }

// A point turned half a turn about Y when mirrored.
VORN::Vector3 turned(const VORN::Vector3& p, bool mirrored) { return mirrored ? VORN::Vector3(-p.x, p.y, -p.z) : p; }

// Calls visit(RebarData&) for each bar the group's list copy (copyRebarList(false)) would hold, in
// its order, in place under the group's lock: live bars that are hoops or have lines (read under
// the bar's own lock, taken after the group's, as the copy reads it). No list is made and no
// bar's count is taken. Clears `owned` when a bar of the list (live or not) belongs to another
// object than the group: its edits then raise another count than the group's.
template <typename Visit>
void visitListedBars(RebarBatch* group, bool& owned, Visit&& visit)
{
    if (!group)
        return;
    std::lock_guard lock(group->mutex);
    const auto& bars = group->rebars;
    for (size_t k = 0; k < bars.size(); ++k) {
        // The records of the bars a few places on asked for ahead: a beam's bars lie apart.
        if (k + 4 < bars.size())
            __builtin_prefetch(bars[k + 4].get());
        const auto& bar = bars[k];
        if (!bar)
            continue;
        if (bar->owner != group)
            owned = false;
        if (bar->isRemoved())
            continue;
        if (bar->kindFlag != RebarKind::Hoop) {
            std::unique_lock barLock(bar->mutex);
            if (bar->shape.lines.empty())
                continue;
        }
        visit(*bar);
    }
}

// A line's extent along the beam (X), 0 for a line without vertices.
float extentAlongBeam(const SingleLine& line)
{
    float lo = 0, hi = 0;
    for (size_t i = 0; i < line.vertices.size(); ++i) {
        lo = i ? std::min(lo, line.vertices[i].x) : line.vertices[i].x;
        hi = i ? std::max(hi, line.vertices[i].x) : line.vertices[i].x;
    }
    return hi - lo;
}

VORN::Vector3 firstPoint(const RebarData& bar)
{
    for (const SingleLine& line : bar.shape.lines)
        if (!line.vertices.empty())
            return bar.offset + line.vertices.front().position();
    return bar.offset;
}

VORN::Vector3 lastPoint(const RebarData& bar)
{
    for (auto line = bar.shape.lines.rbegin(); line != bar.shape.lines.rend(); ++line)
        if (!line->vertices.empty())
            return bar.offset + line->vertices.back().position();
    return bar.offset;
}

// What a record reads of each bar, read once per state of the bar: the beam keeps the entries of
// its last record in the order they were read, each with the bar's change count when it was read.
// Every value comes from the lines, the radius and the offset, whose edits raise the count, and a
// count never repeats, so an entry whose count is the bar's current one holds what reading the
// bar again gives.
class KeptBarFacts {
public:
    using Entry = Beam2::IdBarFacts::Entry;
    static constexpr size_t kKeptExtents = Beam2::IdBarFacts::kKeptExtents;

    explicit KeptBarFacts(std::vector<Entry>& kept) : kept_(kept) {}
    ~KeptBarFacts() { kept_.resize(next_); }
    KeptBarFacts(const KeptBarFacts&) = delete;
    KeptBarFacts& operator=(const KeptBarFacts&) = delete;

    // A bar of the record's bar lists: its length, diameter, vertex count and end points as placed.
    const Entry& bar(RebarData& bar) { return of(bar, false); }
    // A hoop: its length, diameter, place along the beam (first.x), line count and each line's
    // extent along the beam (kept for at most kKeptExtents lines).
    const Entry& hoop(RebarData& bar) { return of(bar, true); }

private:
    const Entry& of(RebarData& bar, bool hoop)
    {
        // Read before the fields are: an edit made meanwhile leaves a count the next record finds moved.
        const uint64_t count = bar.changeCount();
        if (next_ < kept_.size() && kept_[next_].count == count && kept_[next_].hoop == hoop)
            return kept_[next_++];
        Entry e;
        e.count = count;
        e.hoop = hoop;
        // The lines' caches filled as needed; the lines themselves (and so the count) stay.
        e.length = offsetMm(bar.computeLength());
        e.size = offsetMm(2.0f * bar.radius);
        if (hoop) {
            e.first = bar.offset;
            const auto& lines = bar.shape.lines;
            e.lines = uint32_t(lines.size());
            for (size_t k = 0; k < lines.size() && k < kKeptExtents; ++k)
                e.extents[k] = offsetMm(extentAlongBeam(lines[k]));
        } else {
            for (const SingleLine& line : bar.shape.lines) {
                e.vertices += uint32_t(line.vertices.size());
                e.shaped |= !line.vertices.empty();
            }
            e.first = firstPoint(bar);
            e.last = lastPoint(bar);
        }
        if (next_ < kept_.size())
            kept_[next_] = e;
        else
            kept_.push_back(e);
        return kept_[next_++];
    }

    std::vector<Entry>& kept_;
    size_t next_ = 0;
};

uint64_t sortKey(const VORN::Vector3& p)
{
    auto field = [](float v) { return uint64_t(roundHalfAway(double(v) * 1000.0) + 200000) & 0xFFFFF; };
    return (field(p.x) << 40) | (field(p.z) << 20) | field(p.y);
}

bool plateLinked(const std::shared_ptr<AnchorPlate>& plate) { return plate && !plate->removed; }

// A bar as both halves of the record read it, measured once: its length and diameter in biased
// millimetres, its vertex count, its first and last points as placed and its linked plates.
struct BarFacts {
    uint32_t length = 0, size = 0, vertices = 0;
    VORN::Vector3 first, last;
    uint32_t startPlate = 0, endPlate = 0;
    // The plates themselves (null: none), whose removed flags are read again for a kept record.
    const AnchorPlate* plates[2] = {nullptr, nullptr};
};

// The live bars of a group that have a shape, in the group's order.
void addShapedBarFacts(std::vector<BarFacts>& out, RebarBatch* group, KeptBarFacts& kept, bool& owned)
{
    visitListedBars(group, owned, [&](RebarData& bar) {
        const KeptBarFacts::Entry& e = kept.bar(bar);
        if (!e.shaped)
            return;
        BarFacts f;
        f.length = e.length;
        f.size = e.size;
        f.vertices = e.vertices;
        f.first = e.first;
        f.last = e.last;
        // A plate's removed flag has no count: read each time.
        f.startPlate = plateLinked(bar.startPlate) ? 1 : 0;
        f.endPlate = plateLinked(bar.endPlate) ? 1 : 0;
        f.plates[0] = bar.startPlate.get();
        f.plates[1] = bar.endPlate.get();
        out.push_back(f);
    });
}

// Bars sorted by their (turned) start point, with length, diameter, ends and plates. Each bar is
// written from its end with the smaller key, so that a bar reads the same whichever way it was
// drawn and a symmetric beam the same both ways round; bars of equal keys keep their order.
void addBars(std::vector<uint32_t>& lengths, std::vector<uint32_t>& sizes, std::vector<uint32_t>& points,
             const std::vector<BarFacts>& bars, bool mirrored, std::vector<uint32_t>* order = nullptr)
{
    struct Placed {
        uint64_t key;
        uint32_t index;
        VORN::Vector3 s, e;
        uint32_t startPlate, endPlate;
        bool flipped;  // the plates written exchanged
    };
    // Scratch of this thread: a numbering sorts the bars of many beams one after another.
    thread_local std::vector<Placed> placed;
    placed.clear();
    placed.reserve(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        const BarFacts& f = bars[i];
        // Turned end for end, a bar starts at its former end.
        Placed p{0, uint32_t(i), mirrored ? turned(f.last, true) : f.first, mirrored ? turned(f.first, true) : f.last,
                 f.startPlate, f.endPlate, mirrored};
        if (mirrored)
            std::swap(p.startPlate, p.endPlate);
        const uint64_t ks = sortKey(p.s), ke = sortKey(p.e);
        if (ke < ks) {
            std::swap(p.s, p.e);
            std::swap(p.startPlate, p.endPlate);
            p.flipped = !p.flipped;
        }
        p.key = std::min(ks, ke);
        placed.push_back(p);
    }
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.key != b.key ? a.key < b.key : a.index < b.index; });
    lengths.reserve(lengths.size() + placed.size());
    sizes.reserve(sizes.size() + placed.size());
    points.reserve(points.size() + 9 * placed.size());
    for (const Placed& p : placed) {
        const BarFacts& f = bars[p.index];
        // The bar written and whether its plates were written exchanged (ends turned, or written from the end).
        if (order)
            order->push_back(p.index << 1 | (p.flipped ? 1u : 0u));
        lengths.push_back(f.length);
        sizes.push_back(f.size);
        for (float v : {p.s.x, p.s.y, p.s.z, p.e.x, p.e.y, p.e.z})
            points.push_back(offsetMm(v));
        points.push_back(f.vertices);
        points.push_back(p.startPlate);
        points.push_back(p.endPlate);
    }
}

uint32_t nameCode(const std::string& name) { return uint32_t(std::hash<std::string>{}(name) & 0x7FFF); }

// A hoop as both halves read it: its list-13 entries (length, then each line's extent along the
// beam twice, in biased millimetres), diameter, place along the beam and kinds.
struct HoopFacts {
    uint32_t firstEntry = 0, entryCount = 0;
    uint32_t size = 0;
    float x = 0;
    bool hasKinds = false;
    uint32_t hoopType = 0, innerHoopType = 0;
    // The hoop whose kinds these are (null without kinds), read again for a kept record.
    const RebarData_Hooping* kinds = nullptr;
};

struct HoopGroupFacts {
    std::vector<HoopFacts> hoops;
    std::vector<uint32_t> entries;

    void add(RebarBatch* group, KeptBarFacts& kept, bool& owned)
    {
        visitListedBars(group, owned, [&](RebarData& bar) {
            const KeptBarFacts::Entry& e = kept.hoop(bar);
            HoopFacts h;
            h.firstEntry = uint32_t(entries.size());
            entries.push_back(e.length);
            h.size = e.size;
            h.x = e.first.x;
            for (size_t k = 0; k < e.lines; ++k) {
                const uint32_t extent =
                    k < KeptBarFacts::kKeptExtents ? e.extents[k] : offsetMm(extentAlongBeam(bar.shape.lines[k]));
                entries.push_back(extent);
                entries.push_back(extent);
            }
            h.entryCount = uint32_t(entries.size()) - h.firstEntry;
            // The hoop kinds have no count: read each time.
            if (auto* hoop = dynamic_cast<RebarData_Hooping*>(&bar)) {
                h.hasKinds = true;
                h.hoopType = uint32_t(hoop->hoopType & 0x7FFF);
                h.innerHoopType = uint32_t(hoop->innerHoopType & 0x7FFF);
                h.kinds = hoop;
            }
            hoops.push_back(h);
        });
    }

    // Adds the hoops to lists 13-15 and their kinds to list 6; turned end for end, the hoops come
    // in the opposite order.
    void write(IDData& id, bool mirrored) const
    {
        const size_t n = hoops.size();
        for (size_t k = 0; k < n; ++k) {
            const HoopFacts& h = hoops[mirrored ? n - 1 - k : k];
            id.lists[13].insert(id.lists[13].end(), entries.begin() + h.firstEntry,
                                entries.begin() + h.firstEntry + h.entryCount);
            id.lists[14].push_back(h.size);
            id.lists[15].push_back(offsetMm(mirrored ? -h.x : h.x));
            if (h.hasKinds) {
                id.lists[6].push_back(h.hoopType);
                id.lists[6].push_back(h.innerHoopType);
            }
        }
    }
};

// A bar list as one half of the record writes it (addBars): lengths, diameters, points, and the
// bars in their written order (index << 1, plus 1 when the bar's plates were written exchanged).
struct SortedBars {
    std::vector<uint32_t> lengths, sizes, points, order;

    void sort(const std::vector<BarFacts>& bars, bool mirrored)
    {
        lengths.clear(), sizes.clear(), points.clear(), order.clear();
        addBars(lengths, sizes, points, bars, mirrored, &order);
    }
    // The plates' values written again from the bars' (each bar's eighth and ninth points).
    void writePlates(const std::vector<BarFacts>& bars)
    {
        for (size_t j = 0; j < order.size(); ++j) {
            const BarFacts& f = bars[order[j] >> 1];
            const bool exchanged = (order[j] & 1) != 0;
            points[9 * j + 7] = exchanged ? f.endPlate : f.startPlate;
            points[9 * j + 8] = exchanged ? f.startPlate : f.endPlate;
        }
    }
};

// The bar lists both halves of a beam's record read, and those of them each half sorts (index 0
// as placed, 1 turned end for end).
struct BeamBarFacts {
    std::vector<BarFacts> mainBars, haunchBars, erectionBars, endBars;
    HoopGroupFacts hoops, additionalHoops;
    std::array<SortedBars, 2> sortedMain, sortedErection, sortedEnd;

    void clear()
    {
        for (auto* list : {&mainBars, &haunchBars, &erectionBars, &endBars})
            list->clear();
        for (HoopGroupFacts* group : {&hoops, &additionalHoops})
            group->hoops.clear(), group->entries.clear();
    }
    void sortBars()
    {
        for (int half = 0; half < 2; ++half) {
            sortedMain[size_t(half)].sort(mainBars, half == 1);
            sortedErection[size_t(half)].sort(erectionBars, half == 1);
            sortedEnd[size_t(half)].sort(endBars, half == 1);
        }
    }
};

// The bar groups a record reads, in the order it reads them (null where the beam has none).
constexpr size_t kRecordGroups = 9 + size_t(kBeamSpecialEndSlotCount);
using RecordGroups = std::array<RebarBatch*, kRecordGroups>;

RecordGroups recordGroups(const Beam2& beam)
{
    RecordGroups groups{beam.bottomBars, beam.sideBars,   beam.shroudWires,  beam.liftingRings,
                        beam.hoops,      beam.additionalHoops, beam.haunchBars, beam.erectionBars,
                        beam.additionalErectionBars};
    for (size_t k = 0; k < size_t(kBeamSpecialEndSlotCount); ++k)
        groups[9 + k] = beam.specialEndGroups[k];
    return groups;
}

// The bar lists of a beam's last record with the groups it read them from and the groups' change
// counts read before their lists. A group's count is raised by every edit of its list and of a bar
// it owns, and a count never repeats, so while each group shows the count it showed and owns every
// bar it lists, reading the groups again gives these lists, but for what no count covers: the
// plates' removed flags and the hoops' kinds, read again from the plates and hoops kept with them.
struct KeptBeamRecord {
    bool usable = false;
    RecordGroups groups{};
    std::array<uint64_t, kRecordGroups> counts{};
    BeamBarFacts bars;
};

std::atomic<bool> gKeepBeamRecords{true};

// The beams' kept records by the beam's address, in stripes of their own locks. A record is read
// and written under its beam's idBarFacts lock; the stripe's lock guards its table alone. A beam
// made at the address of one gone finds the former's record naming groups (or counts) it does not
// have. A stripe holding many records starts afresh, so that the records of beams long gone do not
// pile up.
class KeptBeamRecords {
public:
    std::shared_ptr<KeptBeamRecord> of(const Beam2* beam)
    {
        Stripe& stripe = stripes_[(uint64_t(reinterpret_cast<uintptr_t>(beam) >> 4) * 0x9E3779B97F4A7C15ull) >> 58];
        std::lock_guard lock(stripe.mutex);
        if (const auto found = stripe.records.find(beam); found != stripe.records.end())
            return found->second;
        if (stripe.records.size() >= kMostPerStripe)
            stripe.records.clear();
        auto record = std::make_shared<KeptBeamRecord>();
        stripe.records.emplace(beam, record);
        return record;
    }

private:
    static constexpr size_t kMostPerStripe = 4096;
    struct Stripe {
        std::mutex mutex;
        std::unordered_map<const Beam2*, std::shared_ptr<KeptBeamRecord>> records;
    };
    std::array<Stripe, 64> stripes_;
};

KeptBeamRecords& keptBeamRecords()
{
    static KeptBeamRecords records;
    return records;
}

// What both halves of a beam's record read, gathered once: every bar list is read in place and
// every bar read a single time (or not at all when its change count is the one the beam's last
// record read it at, nor its group's when the group's count is the one of that record). Empty
// (`drawn` false) without a drawing setting.
struct BeamIdFacts : BeamBarFacts {
    bool drawn = false;
    std::array<uint32_t, 4> sizes{};

    BeamIdFacts() = default;
    explicit BeamIdFacts(Beam2& beam) { gather(beam); }

    // Gathers the beam's facts, reusing the lists' room of an earlier gathering.
    void gather(Beam2& beam)
    {
        drawn = false;
        sizes = {};
        clear();
        if (!beam.findDrawingSetting())
            return;
        drawn = true;
        const beamSetting2& s = *beam.setting;
        sizes = {offsetMm(s.mExtension_Into_Support_Length + beam.length + s.mExtension_Into_Support_Length_right),
                 offsetMm(beam.resolveWidth()), offsetMm(beam.precastHeight), offsetMm(beam.resolveAutoDrawingValue())};
        std::lock_guard keptLock(beam.idBarFacts.mutex);
        if (!gKeepBeamRecords.load(std::memory_order_relaxed)) {
            bool owned = true;
            readGroups(beam, owned);
            sortBars();
            return;
        }
        const RecordGroups groups = recordGroups(beam);
        // Read before the lists are: an edit made meanwhile leaves a count the next record finds moved.
        std::array<uint64_t, kRecordGroups> counts{};
        for (size_t k = 0; k < kRecordGroups; ++k)
            counts[k] = groups[k] ? groups[k]->changeCount() : 0;
        const std::shared_ptr<KeptBeamRecord> record = keptBeamRecords().of(&beam);
        if (record->usable && record->groups == groups && record->counts == counts) {
            takeKept(record->bars);
            return;
        }
        bool owned = true;
        readGroups(beam, owned);
        sortBars();
        // A group that is no group by its type flag would not be raised by its bars' edits.
        for (RebarBatch* group : groups)
            owned = owned && (!group || group->getTypeFlag() == RebarBatch::kTypeFlag);
        record->usable = owned;
        record->groups = groups;
        record->counts = counts;
        record->bars = static_cast<const BeamBarFacts&>(*this);
    }

private:
    void readGroups(Beam2& beam, bool& owned)
    {
        KeptBarFacts kept(beam.idBarFacts.entries);
        for (RebarBatch* group : {beam.bottomBars, beam.sideBars, beam.shroudWires, beam.liftingRings})
            addShapedBarFacts(mainBars, group, kept, owned);
        hoops.add(beam.hoops, kept, owned);
        additionalHoops.add(beam.additionalHoops, kept, owned);
        addShapedBarFacts(haunchBars, beam.haunchBars, kept, owned);
        addShapedBarFacts(erectionBars, beam.erectionBars, kept, owned);
        addShapedBarFacts(erectionBars, beam.additionalErectionBars, kept, owned);
        for (RebarBatch* group : beam.specialEndGroups)
            addShapedBarFacts(endBars, group, kept, owned);
    }

    // The kept lists, with what no count covers read again.
    void takeKept(const BeamBarFacts& kept)
    {
        static_cast<BeamBarFacts&>(*this) = kept;
        for (auto* list : {&mainBars, &haunchBars, &erectionBars, &endBars})
            for (BarFacts& f : *list) {
                f.startPlate = f.plates[0] && !f.plates[0]->removed ? 1 : 0;
                f.endPlate = f.plates[1] && !f.plates[1]->removed ? 1 : 0;
            }
        for (int half = 0; half < 2; ++half) {
            sortedMain[size_t(half)].writePlates(mainBars);
            sortedErection[size_t(half)].writePlates(erectionBars);
            sortedEnd[size_t(half)].writePlates(endBars);
        }
        for (HoopGroupFacts* group : {&hoops, &additionalHoops})
            for (HoopFacts& h : group->hoops)
                if (h.kinds) {
                    h.hoopType = uint32_t(h.kinds->hoopType & 0x7FFF);
                    h.innerHoopType = uint32_t(h.kinds->innerHoopType & 0x7FFF);
                }
    }
};

// One half of the record (as placed, or turned end for end) from the gathered facts.
void buildIdHalf(IDData& idOut, Beam2& beam, const BeamIdFacts& facts, bool mirrored)
{
    IDData* id = &idOut;
    id->typeFlag = Beam2::kTypeFlag;
    if (!facts.drawn)
        return;
    const beamSetting2& s = *beam.setting;
    id->lists[0].assign(facts.sizes.begin(), facts.sizes.end());

    auto& spanList = id->lists[1];
    if (!mirrored) {
        for (const BeamSpan& span : beam.spans)
            for (float v : {span.startX, span.endX, span.startStep})
                spanList.push_back(offsetMm(v));
    } else {
        // Turned end for end a span runs from its negated end to its negated start, so that a
        // symmetric beam reads the same both ways.
        for (auto span = beam.spans.rbegin(); span != beam.spans.rend(); ++span)
            for (float v : {-span->endX, -span->startX, span->endStep})
                spanList.push_back(offsetMm(v));
    }

    const size_t half = mirrored ? 1 : 0;
    const auto append = [](std::vector<uint32_t>& out, const std::vector<uint32_t>& part) {
        out.insert(out.end(), part.begin(), part.end());
    };
    append(id->lists[7], facts.sortedMain[half].lengths);
    append(id->lists[8], facts.sortedMain[half].sizes);
    append(id->lists[9], facts.sortedMain[half].points);

    facts.hoops.write(*id, mirrored);
    facts.additionalHoops.write(*id, mirrored);

    // Built-in items, sorted along the (turned) axis.
    thread_local std::vector<std::array<uint32_t, 4>> items;
    items.clear();
    for (const auto& item : beam.builtIns) {
        if (!item || item->removed)
            continue;
        const float x = mirrored ? -item->position.x : item->position.x;
        const bool vertical = Beam2::isVerticalBuiltIn(*item);
        const float y = vertical && mirrored ? -item->position.y : item->position.y;
        items.push_back({offsetMm(x), offsetMm(y), vertical ? 1u : 0u, nameCode(item->name)});
    }
    std::sort(items.begin(), items.end());
    for (const auto& item : items)
        id->lists[2].insert(id->lists[2].end(), item.begin(), item.end());

    // Haunches: the left blocks come first as placed, the right ones first when turned.
    for (int k = 0; k < 6; ++k) {
        const int b = mirrored ? (k + 3) % 6 : k;
        const BeamHaunchBlock& h = s.haunches[size_t(b)];
        auto& out = id->lists[3];
        out.push_back(h.AxillData_Create ? 1 : 0);
        if (!h.AxillData_Create)
            continue;
        out.push_back(offsetMm(h.mAxillData_length));
        out.push_back(offsetMm(h.mAxillData_width));
    }
    for (const BarFacts& bar : facts.haunchBars) {
        id->lists[3].push_back(bar.length);
        id->lists[3].push_back(bar.size);
    }

    // Erection and hanger bars: lengths, then diameters, then ends.
    for (const auto* part : {&facts.sortedErection[half].lengths, &facts.sortedErection[half].sizes,
                             &facts.sortedErection[half].points})
        append(id->lists[4], *part);

    // Special ends and plates.
    {
        auto& out = id->lists[5];
        out.push_back(s.UseSpecialEnd ? 1 : 0);
        out.push_back(s.mIsSetConsolidatePlate ? uint32_t(1 + (s.mConsolidatePlateType & 0xFF)) : 0);
        for (const auto* part : {&facts.sortedEnd[half].lengths, &facts.sortedEnd[half].sizes,
                                 &facts.sortedEnd[half].points})
            append(out, *part);
        if (s.UseSpecialEnd)
            for (float v : {s.EditBoxEndSteelRebar1length, s.EditBoxEndSteelRebar1Width, s.EditBoxEndSteelRebar1Thick,
                            s.EditBoxEndSteelRebar2length, s.EditBoxEndSteelRebar2Width, s.EditBoxEndSteelRebar2Thick,
                            s.EditBoxEndSteelRebar3length, s.EditBoxEndSteelRebar3Width, s.EditBoxEndSteelRebar3Thick,
                            s.EditBoxEndSteelRebar3Distance})
                out.push_back(offsetMm(v));
    }

    const int a = beam.orientationMarkAngle;
    id->lists[17].push_back(uint32_t(mirrored ? (a + 3780) % 360 : (a - 180 + 3780) % 360));
}

}  // namespace

namespace {
thread_local const BeamDisplayQueryScope* tBeamDisplayQueryScope = nullptr;
// The last answer of the scope's records: the resolvers of one beam ask for its record many times
// in a row. Forgotten whenever a scope begins or ends.
thread_local const Beam2* tLastAsked = nullptr;
thread_local const std::shared_ptr<Beam2D_Data>* tLastKnown = nullptr;

// The slot of the index where the search for the beam begins: the address's bits mixed, the top
// ones of the product kept (shift: 64 less the index's bits).
size_t indexSlot(const Beam2* beam, unsigned shift)
{
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(beam)) * 0x9E3779B97F4A7C15ull) >> shift);
}

// An index at most half full for n records, so that a search meets an empty slot soon.
unsigned indexBits(size_t n)
{
    unsigned bits = 1;
    while ((size_t(1) << bits) < 2 * n)
        ++bits;
    return bits;
}
}  // namespace

BeamDisplayQueryScope::BeamDisplayQueryScope(const Known& known) : previous_(tBeamDisplayQueryScope)
{
    const unsigned bits = indexBits(known.size());
    shift_ = 64 - bits;
    index_.assign(size_t(1) << bits, {nullptr, nullptr});
    for (const auto& [beam, record] : known)
        index(beam, record);
    tBeamDisplayQueryScope = this;
    tLastAsked = nullptr;
    tLastKnown = nullptr;
}

BeamDisplayQueryScope::BeamDisplayQueryScope(std::span<const Entry> known) : previous_(tBeamDisplayQueryScope)
{
    const unsigned bits = indexBits(known.size());
    shift_ = 64 - bits;
    index_.assign(size_t(1) << bits, {nullptr, nullptr});
    for (const auto& [beam, record] : known)
        index(beam, record);
    tBeamDisplayQueryScope = this;
    tLastAsked = nullptr;
    tLastKnown = nullptr;
}

BeamDisplayQueryScope::~BeamDisplayQueryScope()
{
    tBeamDisplayQueryScope = previous_;
    tLastAsked = nullptr;
    tLastKnown = nullptr;
}

void BeamDisplayQueryScope::index(const Beam2* beam, const std::shared_ptr<Beam2D_Data>& record)
{
    const size_t mask = index_.size() - 1;
    size_t i = indexSlot(beam, shift_);
    for (; index_[i].second; i = (i + 1) & mask)
        if (index_[i].first == beam)
            return;  // the beam's first record counts
    index_[i] = {beam, &record};
}

const BeamDisplayQueryScope* BeamDisplayQueryScope::current() { return tBeamDisplayQueryScope; }

const std::shared_ptr<Beam2D_Data>* BeamDisplayQueryScope::find(const Beam2* beam) const
{
    const size_t mask = index_.size() - 1;
    for (size_t i = indexSlot(beam, shift_);; i = (i + 1) & mask) {
        const auto& [key, record] = index_[i];
        if (!record)
            return nullptr;
        if (key == beam)
            return record;
    }
}

namespace {

// The scope's record of the beam, null outside a scope or for a beam the scope does not hold.
const std::shared_ptr<Beam2D_Data>* knownEntry(const Beam2* beam)
{
    const BeamDisplayQueryScope* scope = tBeamDisplayQueryScope;
    if (!scope)
        return nullptr;
    if (tLastAsked != beam) {
        tLastAsked = beam;
        tLastKnown = scope->find(beam);
    }
    return tLastKnown;
}

}  // namespace

const Beam2D_Data* Beam2::readDrawingSetting(std::shared_ptr<Beam2D_Data>& keep) const
{
    if (const auto* entry = knownEntry(this))
        return entry->get();
    keep = findDrawingSetting();
    return keep.get();
}

std::shared_ptr<Beam2D_Data> Beam2::findDrawingSetting() const
{
    if (const auto* entry = knownEntry(this))
        return *entry;
    const SearchResult* result = getSearchResult();
    if (!result)
        return nullptr;
    const std::string name = result->beamSettingName;
    if (name.empty())
        return nullptr;
    return getBeam2DData(name);
}

bool Beam2::hasDetailBars() const
{
    // A live bar in one of the lists (what copyRebarList(true) would list), looked for in place.
    for (BeamBarSlot slot : {BeamBarSlot::BottomBars, BeamBarSlot::SideBars, BeamBarSlot::Hoops}) {
        const RebarBatch* group = barSlot(slot);
        if (!group)
            continue;
        std::lock_guard lock(group->mutex);
        for (const auto& bar : group->rebars)
            if (bar && !bar->isRemoved())
                return true;
    }
    return false;
}

std::shared_ptr<IDData> Beam2::makeIdData()
{
    // Both halves from one gathering: the bar lists are read and the bars measured once. The
    // gathering and the halves are scratch of this thread, only the merged record is new, so a
    // numbering of many beams does not make and free their lists beam after beam.
    struct Scratch {
        BeamIdFacts facts;
        IDData plain, mirrored;
    };
    thread_local Scratch scratch;
    scratch.facts.gather(*this);
    for (IDData* half : {&scratch.plain, &scratch.mirrored}) {
        for (auto& list : half->lists)
            list.clear();
        half->kind = 0;
        half->typeFlag = 0;
    }
    buildIdHalf(scratch.plain, *this, scratch.facts, false);
    buildIdHalf(scratch.mirrored, *this, scratch.facts, true);
    auto merged = std::make_shared<IDData>();
    mergeIDData(*merged, scratch.plain, scratch.mirrored);
    return merged;
}

std::shared_ptr<IDData> Beam2::buildIdData(bool mirrored)
{
    auto id = std::make_shared<IDData>();
    buildIdHalf(*id, *this, BeamIdFacts(*this), mirrored);
    return id;
}

void keepBeamIdRecords(bool keep) { gKeepBeamRecords.store(keep, std::memory_order_relaxed); }

}  // namespace zel
