#include "statistics/SlabWorkbookRows.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <iterator>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/ComponentNumbering.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/WaterStopProperty2.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/SketchImageSet.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/NumberHelpers.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "rebar/BarTexts.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTasks.h"
#include "runtime/WorkerSlots.h"
#include "slab/Plate.h"
#include "slab/SubPlateRebarBatchClassify.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {

namespace {

constexpr float kSlabRowPi = 3.14159265358979f;

// "%.3f" of the value rounded to that many decimals.
std::string slabRowDecimals(float value, int decimals)
{
    return decimalText(double(roundToDecimals(value, decimals)), 3);
}

// The model's wide texts hold one code point per element.
std::string slabRowUtf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t wc : text) {
        const auto c = static_cast<uint32_t>(wc);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Names and count of a group's row: the group's names and storeys x members, or the panel alone.
std::pair<std::string, int> slabGroupNamesAndCount(subPlate& panel, const ComponentNumbering& numbering,
                                                   const PanelGroup& group, int storeys, bool grouped)
{
    if (!grouped)
        return {makeQualifiedName(panel, false), 1};
    std::string names;
    joinGroupMemberNames(names, numbering, group);
    return {names, storeys * int(group.size())};
}

float slabGroupWeight(const RebarBatch* group) { return group ? group->totalRebarWeight() : 0.0f; }

// Lines of kind 3 (cable-box openings) in the panel's own outline.
int slabCableBoxCount(const subPlate& panel)
{
    int count = 0;
    for (const SingleLine& line : panel.baseOutline.lines)
        if (line.kind == 3)
            ++count;
    return count;
}

size_t slabLiftPointCount(const subPlate& panel)
{
    std::vector<BaseObject*> points;
    panel.trussLines(points);
    return points.size();
}

}  // namespace

BaseObject* numberingRecordObject(const ComponentNumbering& numbering, uint32_t record)
{
    if (record >= numbering.records.size() || !numbering.records[record].component)
        return nullptr;
    return numbering.records[record].component->memberObject();
}

void joinGroupMemberNames(std::string& out, const ComponentNumbering& numbering, const PanelGroup& group)
{
    std::vector<std::pair<int64_t, std::string>> members;
    for (uint32_t index : group) {
        BaseObject* object = numberingRecordObject(numbering, index);
        std::string name = object ? makeQualifiedName(*object, false)
                                  : index < numbering.records.size() && numbering.records[index].component
                                        ? numbering.records[index].component->qualifiedName()
                                        : std::string();
        if (std::any_of(members.begin(), members.end(), [&](const auto& m) { return m.second == name; }))
            continue;
        members.emplace_back(object ? objectNumber(*object) : -2, std::move(name));
    }
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < members.size(); ++i) {
        if (i)
            out += "\n";
        out += members[i].second;
    }
}

void writeSlabStatisticsRow(subPlate& panel, xl::Sheet& sheet, int row, const ComponentNumbering& numbering,
                            const PanelGroup& group, int serial, int storeys, xl::Format* format,
                            xl::Format* nameFormat, bool grouped, const ExportDxfParm* options)
{
    const bool gross = options && options->areaVolumeIncludeHole;
    const bool largeOnly = options && options->volumeExceptHole300;
    const auto [names, n] = slabGroupNamesAndCount(panel, numbering, group, storeys, grouped);

    sheet.writeNum(row, 0, serial, format);
    sheet.writeStr(row, 1, names, nameFormat);
    if (!group.empty() && group.front() < numbering.records.size()) {
        const ComponentRecord& first = numbering.records[group.front()];
        if (const auto sizes = numbering.spanAndWidth(first)) {
            sheet.writeNum(row, 2, (*sizes)[0], format);
            sheet.writeNum(row, 3, (*sizes)[1], format);
        }
        if (const auto layers = numbering.layerThicknesses(first))
            sheet.writeNum(row, 4, (*layers)[0], format);
    }

    MultiLine outline = panel.activeOutline();
    const float area = outline.getArea(gross, largeOnly);
    // getVolume(gross, largeOnly) of the outline just measured.
    const float volume = outline.lines.empty() ? 0.0f : area * std::fabs(panel.thickness);
    float bars = panel.liftPointStiffenerWeight();
    for (const RebarBatch* g : {panel.rxBars, panel.rzBars, panel.rxcBars, panel.rzcBars, panel.cxBars,
                                panel.trussAuxBars, panel.czBars, panel.regionBars, panel.ccBars,
                                panel.edgeStiffenerBars})
        bars += slabGroupWeight(g);
    const float truss = subPlate::trussGroupWeight(panel.trusses);
    // getWeight(gross, largeOnly) without measuring the outline and weighing the truss bars again.
    const float tonnes = panel.weightOfVolume(volume, truss) * 0.001f;
    const float count = float(n);

    writeSlabStatisticsValues(sheet, row, {area, volume, bars, truss, tonnes}, int(count), format);
}

void writeSlabStatisticsValues(xl::Sheet& sheet, int row, const SlabBlockValues& block, int count, xl::Format* format,
                               const SlabBlockValues* totals)
{
    // A block's values as numbers shown as the sheet rounds them; the totals are the count times
    // the shown values, as formulas, so that a block and its total always agree.
    xl::Book* book = sheet.book();
    xl::Format* two = book ? book->numberFormat(format, "0.00") : format;
    xl::Format* three = book ? book->numberFormat(format, "0.000") : format;
    auto rounded = [](float value, int decimals) {
        const double scale = decimals == 3 ? 1000.0 : 100.0;
        return std::isfinite(value) ? std::round(double(value) * scale) / scale : 0.0;
    };
    const int r = row + 1;
    const auto cell = [r](char column) { return std::string(1, column) + std::to_string(r); };
    struct Column {
        int col;
        float value;
        int decimals;
        int totalCol;
    };
    const Column columns[] = {{5, block.area, 2, 13}, {6, block.volume, 2, 14}, {7, block.bars, 2, 12},
                              {8, block.truss, 2, 11}, {9, block.tonnes, 3, 15}};
    const float given[] = {totals ? totals->area : 0, totals ? totals->volume : 0, totals ? totals->bars : 0,
                           totals ? totals->truss : 0, totals ? totals->tonnes : 0};
    sheet.writeNum(row, 10, count, format);
    for (size_t i = 0; i < std::size(columns); ++i) {
        const Column& c = columns[i];
        const double value = rounded(c.value, c.decimals);
        xl::Format* shown = c.decimals == 3 ? three : two;
        sheet.writeNum(row, c.col, value, shown);
        if (totals)
            sheet.writeNum(row, c.totalCol, rounded(given[i], c.decimals), shown);
        else
            sheet.writeFormula(row, c.totalCol, cell(char('A' + c.col)) + "*" + cell('K'), value * double(count), shown);
    }
}

void writeSlabAccessoryRow(subPlate& panel, xl::Sheet& sheet, int row, const ComponentNumbering& numbering,
                           const PanelGroup& group, int serial, int storeys, xl::Format* format,
                           xl::Format* nameFormat, bool grouped)
{
    const auto [names, n] = slabGroupNamesAndCount(panel, numbering, group, storeys, grouped);
    const int boxes = slabCableBoxCount(panel);
    sheet.writeNum(row, 0, serial, format);
    sheet.writeStr(row, 1, names, nameFormat);
    sheet.writeNum(row, 3, boxes, format);
    sheet.writeNum(row, 5, n, format);
    sheet.writeNum(row, 7, double(n) * boxes, format);
}

void writeSlabTrussBarRow(xl::Sheet& sheet, int row, const std::vector<TrussLinePair>& group, int serial,
                          int storeys, xl::Format* format)
{
    if (group.empty() || !group.front().first)
        return;
    walkingReinforcement& truss = *group.front().first;
    const int n = storeys * int(group.size());
    const float length = truss.computeLength(group.front().second);
    const float weight = truss.computeWeight(group.front().second);
    sheet.writeNum(row, 0, serial, format);
    sheet.writeStr(row, 1, truss.getSpecificationName(), format);
    sheet.writeNum(row, 2, n, format);
    writeShownWhole(sheet, row, 3, length * 1000.0f, format);
    writeShownDecimals(sheet, row, 4, weight, 2, format);
    writeShownWhole(sheet, row, 5, float(n) * length * 1000.0f, format);
    writeShownDecimals(sheet, row, 6, float(n) * weight, 2, format);
}

bool lessTrussBarEntry(const std::vector<TrussLinePair>& a, const std::vector<TrussLinePair>& b)
{
    if (a.empty() || !a.front().first || b.empty() || !b.front().first)
        return !a.empty() && a.front().first && (b.empty() || !b.front().first);
    const std::string na = a.front().first->getSpecificationName();
    const std::string nb = b.front().first->getSpecificationName();
    if (na != nb)
        return na < nb;
    return a.front().first->computeLength(a.front().second) < b.front().first->computeLength(b.front().second);
}

std::vector<SlabBarCutRecord> collectSlabBarCutRecords(const FloorLayer& floor)
{
    return collectSlabBarCutRecords(std::vector<FloorLayer*>{const_cast<FloorLayer*>(&floor)});
}

std::vector<SlabBarCutRecord> collectSlabBarCutRecordsByIdentityMap(const std::vector<FloorLayer*>& floors)
{
    std::vector<SlabBarCutRecord> out;
    std::unordered_map<BarLineIdentity, std::vector<size_t>, BarLineIdentityHash> known;
    for (const FloorLayer* floor : floors) {
        if (!floor)
            continue;
        for (Plate* region : floor->childrenOfType<Plate>()) {
            if (!region->splitIntoPanels)
                continue;
            for (subPlate* panel : region->panels()) {
                if (!panel || panel->isRemoved())
                    continue;
                const auto settings = panel->effectivePlateSetting();
                const std::pair<const RebarBatch*, int32_t> groups[] = {
                    {panel->rxBars, 0},
                    {panel->rzBars, 0},
                    {panel->ccBars, 0},
                    {panel->cxBars, 0},
                    {panel->czBars, 0},
                    {settings->createHandRings ? panel->liftingBars : nullptr, 1},
                    {panel->liftPointBars, 1},
                    {panel->regionBars, 0},
                };
                for (const auto& [group, side] : groups) {
                    if (!group)
                        continue;
                    for (const auto& bar : group->copyRebarList(false)) {
                        if (!bar)
                            continue;
                        for (int32_t i = 0; i < int32_t(bar->shape.lines.size()); ++i) {
                            BarLineIdentity id = barLineIdentity(*bar, settings->steelGradeIndex, i, false);
                            auto& candidates = known[id];
                            auto same = std::find_if(candidates.begin(), candidates.end(), [&](size_t k) {
                                return out[k].seismic == settings->seismicClassIndex;
                            });
                            if (same != candidates.end()) {
                                ++out[*same].count;
                                continue;
                            }
                            candidates.push_back(out.size());
                            out.push_back({bar, i, settings->steelGradeIndex, settings->seismicClassIndex, 1, side});
                        }
                    }
                }
            }
        }
    }
    return out;
}

namespace {

// The distinct bar lines met so far, each kept as one run of whole numbers in a shared arena:
// radius (mm), grade (its name's index in the names met), seismic class, segment count and the
// segments (mm, read the smaller way). An open-addressed table maps a run to its record.
class CutRecordKeys {
public:
    // Index of the grade's name among the names met (names, not indices, make lines equal).
    int32_t gradeKey(int32_t gradeIndex) { return nameKey(steelGradeName(gradeIndex)); }
    int32_t nameKey(std::string name)
    {
        for (size_t i = 0; i < gradeNames_.size(); ++i)
            if (gradeNames_[i] == name)
                return int32_t(i);
        gradeNames_.push_back(std::move(name));
        return int32_t(gradeNames_.size() - 1);
    }
    const std::string& gradeName(int32_t key) const { return gradeNames_[size_t(key)]; }

    // The run kept for each record, in the records' order.
    size_t records() const { return recordRuns_.size(); }
    std::span<const int32_t> recordRun(size_t record) const
    {
        return {arena_.data() + recordRuns_[record].first, recordRuns_[record].second};
    }

    // The record a run of another set of keys (closed there, its grade given as a key of these)
    // belongs to, or -1 when it is new: then it is kept for the record numbered next.
    int64_t adopt(std::span<const int32_t> run, int32_t grade, size_t nextRecord)
    {
        start_ = arena_.size();
        arena_.insert(arena_.end(), run.begin(), run.end());
        arena_[start_ + 1] = grade;
        return lookUp(nextRecord);
    }

    // Starts a run at the end of the arena; the segments follow through segment().
    void begin(int32_t radiusMm, int32_t grade, int32_t seismic)
    {
        start_ = arena_.size();
        arena_.insert(arena_.end(), {radiusMm, grade, seismic, 0});
    }
    void segment(int32_t mm) { arena_.push_back(mm); }
    void segments(const std::vector<int32_t>& mm) { arena_.insert(arena_.end(), mm.begin(), mm.end()); }

    // Closes the run (segments turned to read the smaller way) and gives the record it belongs to,
    // or -1 when it is new: then it is kept for the record numbered next.
    int64_t finish(size_t nextRecord)
    {
        const auto first = arena_.begin() + std::ptrdiff_t(start_ + 4);
        const auto last = arena_.end();
        arena_[start_ + 3] = int32_t(last - first);
        if (std::lexicographical_compare(std::make_reverse_iterator(last), std::make_reverse_iterator(first), first, last))
            std::reverse(first, last);
        return lookUp(nextRecord);
    }

private:
    struct Slot {
        uint64_t hash = 0;
        uint32_t offset = 0, length = 0, record = 0;
    };
    // Finds the closed run at the end of the arena among those kept (then drops it from the
    // arena) or keeps it for the record numbered next.
    int64_t lookUp(size_t nextRecord)
    {
        const uint32_t length = uint32_t(arena_.size() - start_);
        const int32_t* run = arena_.data() + start_;
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (uint32_t i = 0; i < length; ++i)
            h = (h ^ uint32_t(run[i])) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
        if ((used_ + 1) * 2 > slots_.size())
            grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.length == 0) {
                slot = {h, uint32_t(start_), length, uint32_t(nextRecord)};
                ++used_;
                recordRuns_.emplace_back(uint32_t(start_), length);
                return -1;
            }
            if (slot.hash == h && slot.length == length && sameRun(run, arena_.data() + slot.offset, length)) {
                arena_.resize(start_);
                return int64_t(slot.record);
            }
        }
    }

    // Runs are a handful of numbers: compared in place rather than through a library call.
    static bool sameRun(const int32_t* a, const int32_t* b, uint32_t length)
    {
        for (uint32_t i = 0; i < length; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    void grow()
    {
        std::vector<Slot> old(std::max<size_t>(64, slots_.size() * 2));
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old)
            if (s.length != 0) {
                size_t i = size_t(s.hash) & mask;
                while (slots_[i].length != 0)
                    i = (i + 1) & mask;
                slots_[i] = s;
            }
    }

    std::vector<std::string> gradeNames_;
    std::vector<int32_t> arena_;
    std::vector<std::pair<uint32_t, uint32_t>> recordRuns_;  // offset and length
    std::vector<Slot> slots_;
    size_t used_ = 0;
    size_t start_ = 0;
};

}  // namespace

namespace {

// The key of a bar of one straight line as its group keeps it (RebarBatch::keptCutKeys): the
// radius (mm) and the segment count, then up to six segments (mm, as read) two to a word.
using KeptCutKey = std::array<uint64_t, 4>;
constexpr size_t kKeptCutKeySegments = 2 * (std::tuple_size_v<KeptCutKey> - 1);

// Kept for a bar whose lines are read line by line.
constexpr uint64_t kNoCutKey = ~uint64_t(0);

int32_t roundedMm(double metres) { return int32_t(std::lround(metres * 1000.0)); }

// The segments of a straight line in whole millimetres (the closing edge first), as the records
// key them, each handed to put.
template <class Put>
void straightSegmentsMm(const SingleLine& line, Put&& put)
{
    const auto& v = line.vertices;
    const size_t n = v.size();
    if (n < 2)
        return;
    if (line.closed)
        put(roundedMm(double(v[n - 1].position().distance(v[0].position()))));
    for (size_t k = 1; k < n; ++k)
        put(roundedMm(double(v[k - 1].position().distance(v[k].position()))));
}

// The key of the bar's line read under its lock, with the change count it was read at; false
// for a bar of no line or several, of an arc line or of more segments than a key holds (those
// are read line by line where they are counted).
bool readCutKey(const RebarData& bar, uint64_t& count, KeptCutKey& key)
{
    std::lock_guard lock(bar.mutex);
    // The count first: a key read after it belongs to it, or to a later count at the most.
    count = bar.changeCount();
    const auto& lines = bar.shapeView().lines;
    if (lines.size() != 1 || lines.front().hasArcEdges())
        return false;
    int32_t segments[kKeptCutKeySegments];
    size_t n = 0;
    straightSegmentsMm(lines.front(), [&](int32_t mm) {
        if (n < kKeptCutKeySegments)
            segments[n] = mm;
        ++n;
    });
    if (n > kKeptCutKeySegments)
        return false;
    key[0] = uint64_t(n) << 32 | uint32_t(roundedMm(double(bar.radiusValue())));
    for (size_t w = 1; w < key.size(); ++w) {
        const size_t k = 2 * (w - 1);
        const uint32_t lo = k < n ? uint32_t(segments[k]) : 0, hi = k + 1 < n ? uint32_t(segments[k + 1]) : 0;
        key[w] = uint64_t(hi) << 32 | lo;
    }
    return true;
}

// Whether two kept keys are the same, word by word (four words: compared in place rather than
// through a library call).
inline bool sameCutKey(const KeptCutKey& a, const KeptCutKey& b)
{
    return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) == 0;
}

// A live bar of a panel's group as the records read it, with what its lines are counted under
// and, for a bar of one straight line, its line's key; a keyed entry stands for `repeats` bars
// listed one after another with its key, grade and seismic class (whose lines all count into the
// record of its first bar's line).
struct CutBar {
    // Made in place in the list, field by field: a whole entry made aside and copied in is read
    // back in wider pieces than it was written, which the processor cannot pass on from its
    // stores and waits for.
    CutBar(RebarData* b, int32_t s, int32_t gi, int32_t g, int32_t z)
        : bar(b), side(s), gradeIndex(gi), grade(g), seismic(z)
    {
    }
    RebarData* bar;
    int32_t side, gradeIndex, grade, seismic;
    bool keyed = false;
    uint32_t repeats = 1;
    KeptCutKey key{};
};

// Appends the group's live bars to the list, read in place in the group's list under its lock
// (the flags of a group's first bars asked for at once, of the others a few bars ahead). A bar of
// one straight line takes the key its group kept for it when the bar still shows the count the
// key was read at, else its key is read (under its lock, taken after the group's) and kept. A
// keyed bar alike to the keyed entry last listed (key, grade and seismic class) is counted on
// that entry rather than listed.
void listGroupBars(const RebarBatch& group, int32_t side, int32_t gradeIndex, int32_t grade, int32_t seismic,
                   std::vector<CutBar>& out)
{
    constexpr size_t kAhead = 16;
    std::lock_guard groupLock(group.mutex);
    const auto& bars = group.rebars;
    auto& kept = group.keptCutKeys().entries;
    if (kept.size() != bars.size())
        kept.resize(bars.size());
    for (size_t b = 0; b < std::min(kAhead, bars.size()); ++b)
        if (const RebarData* bar = bars[b].get())
            __builtin_prefetch(&bar->mutex);
    // The entry a keyed bar alike to it is counted on: the last one listed, when keyed.
    auto alike = [&](const KeptCutKey& key) -> CutBar* {
        if (out.empty())
            return nullptr;
        CutBar& back = out.back();
        return back.keyed && back.grade == grade && back.seismic == seismic && sameCutKey(back.key, key) ? &back
                                                                                                        : nullptr;
    };
    // A keyed bar alike to the entry listed last counts on it; any other bar is an entry of its own.
    auto list = [&](RebarData* bar, const KeptCutKey& key, bool keyed) {
        if (keyed)
            if (CutBar* same = alike(key)) {
                ++same->repeats;
                return;
            }
        CutBar& entry = out.emplace_back(bar, side, gradeIndex, grade, seismic);
        entry.key = key;
        entry.keyed = keyed;
    };
    for (size_t b = 0; b < bars.size(); ++b) {
        if (b + kAhead < bars.size())
            if (const RebarData* next = bars[b + kAhead].get())
                __builtin_prefetch(&next->mutex);
        RebarData* bar = bars[b].get();
        if (!bar || bar->isRemoved())
            continue;
        if (kept[b].count == bar->changeCount()) {
            const KeptCutKey& key = kept[b].words;
            list(bar, key, key[0] != kNoCutKey);
            continue;
        }
        uint64_t readAt = 0;
        KeptCutKey key{};
        const bool keyed = readCutKey(*bar, readAt, key);
        kept[b] = {readAt, keyed ? key : KeptCutKey{kNoCutKey}};
        list(bar, key, keyed);
    }
}

// Counts the lines of the listed bars into the records (see collectSlabBarCutRecords), each bar's
// lines read in place under its lock; a new record holds its bar. The bars lie apart in memory:
// each bar's lock and line list, its first line and that line's vertices are fetched a few bars
// ahead of their turn, a link of the chain a stage (read outside the locks: the bars do not change
// while the records are collected).
void countBarLines(const CutBar* bars, size_t count, CutRecordKeys& keys, std::vector<SlabBarCutRecord>& out)
{
    // The bars are taken in blocks, each link of the chain asked for across the whole block in a
    // pass of its own (the loads of a pass do not wait on each other): the bars' line lists, then
    // their first lines, then those lines' vertices; the next block's bars while this one is read.
    constexpr size_t kBlock = 32;
    const SingleLine* firstLines[kBlock];
    // The last keyed bar counted and the record its line went to.
    const CutBar* last = nullptr;
    size_t lastRecord = 0;
    for (size_t b = 0; b < count; ++b) {
        if (b % kBlock == 0) {
            const size_t end = std::min(count, b + kBlock);
            for (size_t k = b; k < end; ++k) {
                const RebarData* bar = bars[k].bar;
                if (bars[k].keyed) {
                    firstLines[k - b] = nullptr;
                    continue;
                }
                __builtin_prefetch(&bar->mutex);
                firstLines[k - b] = bar->shape.lines.empty() ? nullptr : bar->shape.lines.data();
            }
            for (size_t k = b; k < end; ++k)
                if (const SingleLine* line = firstLines[k - b]) {
                    __builtin_prefetch(line);
                    __builtin_prefetch(reinterpret_cast<const char*>(line) + 64);
                }
            for (size_t k = b; k < end; ++k)
                if (const SingleLine* line = firstLines[k - b])
                    if (const SingleLine::Vertex* v = line->vertices.data()) {
                        __builtin_prefetch(v);
                        __builtin_prefetch(reinterpret_cast<const char*>(v) + 64);
                    }
            for (size_t k = end; k < std::min(count, end + kBlock); ++k)
                if (!bars[k].keyed)
                    __builtin_prefetch(&bars[k].bar->shape.lines);
        }
        const CutBar& entry = bars[b];
        RebarData& bar = *entry.bar;
        const int32_t grade = entry.grade, seismic = entry.seismic;
        // Gives the record the line counted into, counted `times` (the bars the entry stands for).
        auto countLine = [&](int32_t line, uint32_t times = 1) -> size_t {
            const int64_t record = keys.finish(out.size());
            if (record >= 0) {
                out[size_t(record)].count += int32_t(times);
                return size_t(record);
            }
            out.push_back({std::static_pointer_cast<RebarData>(bar.shared_from_this()), line, entry.gradeIndex,
                           seismic, int32_t(times), entry.side});
            return out.size() - 1;
        };
        if (entry.keyed) {
            // The bars of a group are mostly alike: a key equal to the last keyed bar's (under the
            // same grade and seismic class) makes the same run, so it counts into that run's record.
            if (last && sameCutKey(last->key, entry.key) && last->grade == grade && last->seismic == seismic) {
                out[lastRecord].count += int32_t(entry.repeats);
                continue;
            }
            keys.begin(int32_t(uint32_t(entry.key[0])), grade, seismic);
            const size_t segments = std::min<size_t>(uint32_t(entry.key[0] >> 32), kKeptCutKeySegments);
            for (size_t k = 0; k < segments; ++k)
                keys.segment(int32_t(uint32_t(entry.key[1 + k / 2] >> (k % 2 == 0 ? 0 : 32))));
            lastRecord = countLine(0, entry.repeats);
            last = &entry;
            continue;
        }
        // A bar of straight lines is measured in place, all its lines under one hold of its lock;
        // a bar with an arc line as barLineIdentity measures it. A keyed bar is not read here at
        // all: its record lies apart from the others and would be fetched for nothing.
        const int32_t radiusMm = int32_t(std::lround(double(bar.radiusValue()) * 1000.0));
        bool arced = false;
        {
            std::lock_guard lock(bar.mutex);
            const auto& lines = bar.shape.lines;
            arced = std::any_of(lines.begin(), lines.end(), [](const SingleLine& line) { return line.hasArcEdges(); });
            for (int32_t i = 0; !arced && i < int32_t(lines.size()); ++i) {
                const SingleLine& line = lines[size_t(i)];
                keys.begin(radiusMm, grade, seismic);
                straightSegmentsMm(line, [&](int32_t mm) { keys.segment(mm); });
                countLine(i);
            }
        }
        for (int32_t i = 0; arced && i < int32_t(bar.shape.lines.size()); ++i) {
            const BarLineIdentity id = barLineIdentity(bar, entry.gradeIndex, i, false);
            keys.begin(id.radiusMm, grade, seismic);
            keys.segments(id.segmentsMm);
            countLine(i);
        }
    }
}

// The records of a run of floors' panels, with their keys.
struct FloorCutRecords {
    CutRecordKeys keys;
    std::vector<SlabBarCutRecord> records;
};

// The live bars of the groups of the floors in the records' order, then their lines: the bars
// are fetched ahead across the groups, most of which hold a few bars. The bars are listed and
// counted a few hundred at a time, so that the list is still at hand when its lines are counted.
void collectFloorCutRecords(std::span<FloorLayer* const> floors, FloorCutRecords& out)
{
    constexpr size_t kListedBars = 512;
    std::vector<CutBar> bars;
    std::vector<subPlate*> panels;
    for (const FloorLayer* floor : floors) {
        if (!floor)
            continue;
        for (Plate* region : floor->childrenOfType<Plate>()) {
            if (!region->splitIntoPanels)
                continue;
            // The region's panels as Plate::panels lists them, read in place rather than from a
            // copy of the child list.
            panels.clear();
            region->forEachChild([&](const std::shared_ptr<BaseObject>& child) {
                if (child && child->getTypeFlag() == subPlate::kTypeFlag && !child->isRemoved())
                    if (auto* panel = dynamic_cast<subPlate*>(child.get()))
                        panels.push_back(panel);
            });
            for (subPlate* panel : panels) {
                if (!panel || panel->isRemoved())
                    continue;
                const auto settings = panel->effectivePlateSetting();
                const int32_t grade = out.keys.gradeKey(settings->steelGradeIndex);
                const int32_t seismic = settings->seismicClassIndex;
                const std::pair<const RebarBatch*, int32_t> groups[] = {
                    {panel->rxBars, 0},
                    {panel->rzBars, 0},
                    {panel->ccBars, 0},
                    {panel->cxBars, 0},
                    {panel->czBars, 0},
                    {settings->createHandRings ? panel->liftingBars : nullptr, 1},
                    {panel->liftPointBars, 1},
                    {panel->regionBars, 0},
                };
                for (const auto& [group, side] : groups)
                    if (group)
                        listGroupBars(*group, side, settings->steelGradeIndex, grade, seismic, bars);
                if (bars.size() >= kListedBars) {
                    countBarLines(bars.data(), bars.size(), out.keys, out.records);
                    bars.clear();
                }
            }
        }
    }
    countBarLines(bars.data(), bars.size(), out.keys, out.records);
}

}  // namespace

std::vector<SlabBarCutRecord> collectSlabBarCutRecords(const std::vector<FloorLayer*>& floors)
{
    size_t live = 0;
    for (const FloorLayer* floor : floors)
        live += floor ? 1 : 0;
    return collectSlabBarCutRecords(floors, live > 1 ? loopThreadCount() : 1);
}

std::vector<SlabBarCutRecord> collectSlabBarCutRecords(const std::vector<FloorLayer*>& floors, int threads)
{
    // Runs of floors on threads (twice as many runs as threads, so that a thread that finishes
    // early takes another), each with keys of its own; then the runs' records in the floors'
    // order, each run's in the order first met: a record new to the runs before opens a record
    // (as the run's first line of it did), any other adds its count to the one it matches.
    const size_t runs = threads > 1 ? std::min(floors.size(), size_t(threads) * 2) : 1;
    std::vector<FloorCutRecords> perFloor(std::max<size_t>(runs, 1));
    runWorkerRuns(runs, threads, [&](size_t r) {
        const size_t begin = floors.size() * r / runs, end = floors.size() * (r + 1) / runs;
        collectFloorCutRecords(std::span<FloorLayer* const>(floors.data() + begin, end - begin), perFloor[r]);
    });
    if (perFloor.size() == 1)
        return std::move(perFloor.front().records);
    std::vector<SlabBarCutRecord> out;
    CutRecordKeys keys;
    for (FloorCutRecords& floor : perFloor)
        for (size_t r = 0; r < floor.records.size(); ++r) {
            const std::span<const int32_t> run = floor.keys.recordRun(r);
            const int32_t grade = keys.nameKey(floor.keys.gradeName(run[1]));
            const int64_t record = keys.adopt(run, grade, out.size());
            if (record >= 0)
                out[size_t(record)].count += floor.records[r].count;
            else
                out.push_back(std::move(floor.records[r]));
        }
    return out;
}

SlabSketchPictures::Entry& SlabSketchPictures::entry(const SketchImageSet* cache, int32_t key)
{
    auto it = entries.find(key);
    if (it != entries.end())
        return it->second;
    Entry e;
    if (cache && key != -1) {
        e.png = encodeCachedSketchPng(*cache, key, e.width, e.height);
        ++encoded;
    }
    return entries.emplace(key, std::move(e)).first->second;
}

void SlabSketchPictures::encodeAhead(const SketchImageSet* cache, const std::vector<int32_t>& keys)
{
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    if (!cache || !pool || pool->workerCount() < 1)
        return;
    std::vector<int32_t> pending;
    std::unordered_set<int32_t> seen;
    for (const int32_t key : keys)
        if (key != -1 && !entries.count(key) && seen.insert(key).second)
            pending.push_back(key);
    if (pending.size() < 2)
        return;

    // Each worker takes the next key until none is left and writes only that key's slot; the
    // slots become entries here once all are done.
    struct Slot {
        Entry entry;
        bool done = false;
    };
    std::vector<Slot> slots(pending.size());
    std::atomic<size_t> next{0};
    const size_t children = std::min(pending.size(), size_t(pool->workerCount()));
    auto* group = new ThreadGroupTask_NonePecentNoneEnd(pool);
    for (size_t c = 0; c < children; ++c)
        group->addChildTask([&](ThreadTaskBase*) {
            for (size_t i = next.fetch_add(1); i < pending.size(); i = next.fetch_add(1)) {
                Slot& slot = slots[i];
                try {
                    slot.entry.png = encodeCachedSketchPng(*cache, pending[i], slot.entry.width, slot.entry.height);
                    slot.done = true;
                } catch (...) {
                    // Left to entry, which raises it on the thread that writes the rows.
                }
            }
            return 0;
        });
    group->runAndWait();
    for (size_t i = 0; i < pending.size(); ++i)
        if (slots[i].done) {
            entries.emplace(pending[i], std::move(slots[i].entry));
            ++encoded;
        }
}

bool placeSlabSketch(xl::Book& book, xl::Sheet& sheet, int row, int column, int32_t key, double margin,
                     const SketchImageSet* cache, SlabSketchPictures& pictures, xl::Format* format)
{
    if (key == -1)
        return false;
    SlabSketchPictures::Entry& e = pictures.entry(cache, key);
    // An image the cache lacks, or one without a size, gives no picture and no row height.
    if (e.png.empty() || !(e.width > 0) || !(e.height > 0))
        return false;
    // A sketch the book holds already is placed by its id, without handing the bytes over again;
    // the sizes follow placeCellPicture's rule.
    const int w = sheet.colWidthPx(column);
    const float h = float(w) * e.height / e.width;
    if (e.picture >= 0 && w >= 2 && std::isfinite(h) && h <= 100000.0f && int(h - 1.0f) >= 1) {
        sheet.setRow(row, std::min(std::max(double(h) - margin, sheet.defaultRowHeight()), 409.0));
        sheet.writeStr(row, column, " ", format);
        return sheet.setPicture2(row, column, e.picture, w - 1, int(h - 1.0f), 1, 1, xl::POSITION_ONLY_MOVE);
    }
    const bool placed =
        placeCellPicture(book, sheet, row, column, e.png, e.width, e.height, margin, sheet.defaultRowHeight(), format);
    if (placed && !sheet.placedPictures().empty())
        e.picture = sheet.placedPictures().back().pictureId;
    return placed;
}

void writeSlabBarCutRow(xl::Sheet& sheet, const SlabBarCutRecord& record, int& row, int serial, int storeys,
                        xl::Format* format, xl::Format* nameFormat, xl::Book& book, const SketchImageSet* cache,
                        SlabSketchPictures& pictures)
{
    RebarData* bar = record.bar.get();
    if (!bar) {
        ++row;
        return;
    }
    float length = 0;
    int32_t key = -1;
    if (record.line >= 0 && record.line < int32_t(bar->shape.lines.size())) {
        SingleLine line = bar->shape.lines[size_t(record.line)];
        length = line.getLength();
        key = line.sketchId;
    }
    const float weight = bar->computeWeight(record.line);
    const int k = storeys * record.count;

    sheet.writeNum(row, 0, serial, format);
    sheet.writeNum(row, 1, double(bar->radius * 2.0f * 1000.0f), format);
    sheet.writeStr(row, 2, steelGradeNameOf(record.gradeIndex), format);
    sheet.writeStr(row, 3, record.seismic == 2 ? "否" : "是", format);
    placeSlabSketch(book, sheet, row, 4, key, 10.0, cache, pictures, format);
    sheet.writeStr(row, 5, slabRowUtf8(hookDescription(*bar)), nameFormat);
    sheet.writeNum(row, 6, k, format);
    writeShownWhole(sheet, row, 7, length * 1000.0f, format);
    writeShownDecimals(sheet, row, 8, weight, 2, format);
    writeShownWhole(sheet, row, 9, float(k) * length * 1000.0f, format);
    writeShownDecimals(sheet, row, 10, float(k) * weight, 2, format);
    ++row;
}

std::shared_ptr<RebarData> makeLiftingPointBar(float length, float radius)
{
    auto bar = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    bar->assignRadius(radius);
    bar->editShape().addPoint(VORN::Vector3(0, 0, 0));
    bar->editShape().addPoint(VORN::Vector3(length, 0, 0));
    return bar;
}

void writeLiftingPointBarCutRows(xl::Sheet& sheet, const FloorLayer& floor, int& row, int& serial,
                                 xl::Format* format, xl::Book& book, const SketchImageSet* cache,
                                 SlabSketchPictures& pictures)
{
    std::vector<std::shared_ptr<RebarData>> bars;
    std::map<int64_t, int32_t> sketchByLength;
    for (Plate* region : floor.childrenOfType<Plate>()) {
        const std::vector<subPlate*> panels = region->childrenOfType<subPlate>();
        size_t lines = 0;
        for (const subPlate* panel : panels)
            lines += slabLiftPointCount(*panel);
        if (lines == 0)
            continue;
        const auto settings = region->effectivePlateSetting();
        const float length = settings->stiffenerLength;
        const float radius = settings->stiffenerRadius;
        const int64_t mm = roundHalfAway(double(length * 1000.0f));
        if (!sketchByLength.count(mm)) {
            const MultiLine& outline = panels.front()->baseOutline;
            sketchByLength[mm] = outline.lines.empty() ? -1 : outline.lines.front().sketchId;
        }
        for (size_t i = 0; i < 2 * lines; ++i)
            bars.push_back(makeLiftingPointBar(length, radius));
    }
    if (bars.empty())
        return;

    for (const auto& group : collectRebarLineRecords(bars, nullptr, false, 0)) {
        if (group.empty() || !group.front().first)
            continue;
        RebarData& bar = *group.front().first;
        float length = 0;
        for (SingleLine line : bar.shape.lines)
            length += line.getLength();
        const float radius = bar.radius;
        const int count = int(group.size());

        sheet.setRow(row, 25.5);
        sheet.writeNum(row, 0, serial, format);
        sheet.writeNum(row, 1, int(std::lround(radius * 2000.0f)), format);
        sheet.writeStr(row, 2, "HRB400", format);
        sheet.writeStr(row, 3, "否", format);
        const auto sketch = sketchByLength.find(roundHalfAway(double(length * 1000.0f)));
        if (sketch != sketchByLength.end())
            placeSlabSketch(book, sheet, row, 4, sketch->second, 10.0, cache, pictures, format);
        sheet.writeStr(row, 5, "无弯钩", format);
        sheet.writeNum(row, 6, count, format);
        const float r = (radius * 1000.0f) / 1000.0f;
        const float piece = rebarWeightFactor() * rebarSteelDensity() * kSlabRowPi * r * r * length;
        writeShownWhole(sheet, row, 7, length * 1000.0f, format);
        writeShownDecimals(sheet, row, 8, piece, 2, format);
        writeShownWhole(sheet, row, 9, length * float(count) * 1000.0f, format);
        writeShownDecimals(sheet, row, 10, piece * float(count), 2, format);
        ++row;
        ++serial;
    }
}

namespace {

// One cell of a batching row: a number or a text.
struct SlabBatchCell {
    int column = 0;
    bool number = false;
    double value = 0;
    std::string text;
};
using SlabBatchRow = std::vector<SlabBatchCell>;

SlabBatchCell batchText(int column, std::string text) { return {column, false, 0, std::move(text)}; }
SlabBatchCell batchNumber(int column, double value) { return {column, true, value, {}}; }

// The line length of a bar row: its line, or all lines for -1.
float slabItemLength(RebarData& bar, int32_t line)
{
    float length = 0;
    for (int32_t i = 0; i < int32_t(bar.shape.lines.size()); ++i)
        if (line < 0 || i == line) {
            SingleLine copy = bar.shape.lines[size_t(i)];
            length += copy.getLength();
        }
    return length;
}

void addTrussRows(const SubPlateRebarBatchClassify& item, std::vector<SlabBatchRow>& rows)
{
    if (!item.truss)
        return;
    SlabBatchRow r{batchText(4, "钢筋半成品类"), batchText(5, "三角桁架"),
                   batchText(7, item.truss->getSpecificationName())};
    // The piece's length as classified (a copy taken with the rows), else the chord's line.
    float length = -1;
    if (!item.trussPieces.empty())
        length = item.trussPieces.front().second;
    else if (const auto& chord = item.truss->getChordShape()[0]; chord && item.detail >= 0 &&
                                                                  item.detail < int32_t(chord->shape.lines.size()))
        length = slabItemLength(*chord, item.detail);
    if (length >= 0)
        r.push_back(batchNumber(8, double(std::lround(length * 1000.0f))));
    r.push_back(batchText(9, "根"));
    r.push_back(batchNumber(10, item.count));
    rows.push_back(std::move(r));
}

void addCableBoxRows(const SubPlateRebarBatchClassify& item, std::vector<SlabBatchRow>& rows)
{
    if (item.name.empty())
        return;
    const auto box = std::dynamic_pointer_cast<CableBoxProperty2>(
        getPropertyLibrary(kPropertyCableBox).getOrCreate(item.name));
    if (!box)
        return;
    const auto common = [&](SlabBatchRow r) {
        r.push_back(batchText(4, "水电预埋件类"));
        r.push_back(batchText(6, item.name));
        r.push_back(batchText(8, "0mm"));
        r.push_back(batchText(9, "个"));
        return r;
    };
    rows.push_back(common({batchText(5, box->materialQuality + "线盒"),
                           batchText(7, "  H=" + std::to_string(box->height)), batchNumber(10, item.count)}));
    rows.push_back(common({batchText(5, "PVC锁母"), batchText(7, "φ" + std::to_string(box->locknutDiameter)),
                           batchNumber(10, double(box->locknutCount) * item.count)}));
    rows.push_back(common({batchText(5, "胶塞"), batchText(7, "φ" + std::to_string(box->locknutDiameter) + "塑料"),
                           batchNumber(10, item.count)}));
}

void addWaterStopRow(const SubPlateRebarBatchClassify& item, std::vector<SlabBatchRow>& rows)
{
    if (item.name.empty())
        return;
    // A type missing from the library gives no row (its values are unknown).
    const PropertyLibrary& library = getPropertyLibrary(kPropertyWaterStop);
    const int index = library.indexOf(item.name);
    const RecordList records = library.snapshot();
    if (index < 0 || size_t(index) >= records.size())
        return;
    const auto stop = std::dynamic_pointer_cast<WaterStopProperty2>(records[size_t(index)]);
    if (!stop)
        return;
    rows.push_back({batchText(4, "水电预埋件类"), batchText(5, "止水节"), batchText(6, item.name),
                    batchText(7, "  H=" + std::to_string(stop->height)), batchText(8, "0mm"), batchText(9, "个"),
                    batchNumber(10, item.count)});
}

void addBarRow(const SubPlateRebarBatchClassify& item, int32_t grade, std::vector<SlabBatchRow>& rows)
{
    RebarData* bar = item.firstBar.get();
    if (!bar || bar->shape.lines.empty() || bar->shape.lines.front().vertices.empty())
        return;
    // The diameter is truncated, in single precision (0.009 m gives 18, 0.00599 m gives 11).
    const float diameter = bar->radius * 1000.0f * 2.0f;
    const std::string sizeText = steelGradeNameOf(grade) + " φ" + std::to_string(int(diameter)) + " 盘螺";
    const float length = slabItemLength(*bar, item.detail);
    rows.push_back({batchText(4, "钢材类"), batchText(5, "螺纹钢"), batchText(6, "底筋"), batchText(7, sizeText),
                    batchNumber(8, double(std::lround(length * 1000.0f))), batchText(9, "根"),
                    batchNumber(10, item.count)});
}

}  // namespace

void writeSlabBatchingRows(subPlate& panel, xl::Sheet& sheet, int& row, int& serial, int /*storeys*/,
                           xl::Format* format)
{
    const auto settings = panel.effectivePlateSetting();
    const auto classified = panel.classifyRebarBatches(nullptr);

    // The rows are collected first, so that exactly the rows written are numbered and merged.
    std::vector<SlabBatchRow> rows;
    rows.push_back({batchText(4, "钢材类"), batchText(5, "螺纹钢"), batchText(6, "吊点加强筋"),
                    batchText(7, "HRB400 φ" + std::to_string(std::lround(settings->stiffenerRadius * 2000.0f)) +
                                     " 盘螺"),
                    batchNumber(8, double(std::lround(settings->stiffenerLength * 1000.0f))), batchText(9, "根"),
                    batchNumber(10, 2.0 * double(slabLiftPointCount(panel)))});
    for (const auto& item : classified[1])
        if (item && item->kind == 9)
            addTrussRows(*item, rows);
    for (const auto& item : classified[2])
        if (item && item->kind == 10)
            addCableBoxRows(*item, rows);
    for (const auto& item : classified[2])
        if (item && item->kind == 11)
            addWaterStopRow(*item, rows);
    for (const auto& item : classified[0])
        if (item && item->kind >= 1 && item->kind <= 8)
            addBarRow(*item, settings->steelGradeIndex, rows);

    const int first = row;
    if (rows.size() >= 2)
        for (int column = 1; column <= 3; ++column)
            sheet.setMerge(first, first + int(rows.size()) - 1, column, column);
    sheet.writeStr(first, 3, makeQualifiedName(panel, false), format);
    for (SlabBatchRow& r : rows) {
        sheet.writeNum(row, 0, serial, format);
        for (SlabBatchCell& cell : r) {
            if (cell.number)
                sheet.writeNum(row, cell.column, cell.value, format);
            else
                sheet.writeStr(row, cell.column, std::move(cell.text), format);  // the row is not read again
        }
        ++row;
        ++serial;
    }
}

namespace {

const char* const kSlabDetailHeaders[] = {"筋号",     "级别",           "直径",           "钢筋图形",
                                          "计算公式", "根数",           "总根数",         "单长(m)",
                                          "单构件总长(m)", "单构件总重(kg)", "总长(m)", "总重(kg)"};

// The shape line a detail row describes: the line itself, or line 0 for the whole bar (-1);
// null when the bar lacks that line or the line has no vertex.
const SingleLine* slabDetailLine(const RebarData* bar, int32_t line)
{
    const size_t index = size_t(std::max(line, int32_t(0)));
    if (!bar || bar->removed || index >= bar->shape.lines.size() || bar->shape.lines[index].vertices.empty())
        return nullptr;
    return &bar->shape.lines[index];
}

// Columns 5-11 of a detail row from one panel's count n, the length in metres and the bar radius.
void writeSlabDetailFigures(xl::Sheet& sheet, int row, int count, int storeys, float length, float radius,
                            float& total, xl::Format* format)
{
    const float all = float(count) * length;
    const float weight = all * rebarWeightFactor() * rebarSteelDensity() * kSlabRowPi * radius * radius;
    sheet.writeNum(row, 5, count, format);
    sheet.writeNum(row, 6, double(count) * storeys, format);
    writeShownDecimals(sheet, row, 7, length, 3, format);
    writeShownDecimals(sheet, row, 8, all, 3, format);
    writeShownDecimals(sheet, row, 9, weight, 3, format);
    writeShownDecimals(sheet, row, 10, all * float(storeys), 3, format);
    writeShownDecimals(sheet, row, 11, weight * float(storeys), 3, format);
    total += weight;
}

}  // namespace

void writeSlabRebarDetailList(subPlate& panel, xl::Sheet& sheet, int& row, int storeys,
                              const std::string& storeyText, xl::Format* format, xl::Format* wrapFormat,
                              xl::Book& book, const SketchImageSet* cache, SlabSketchPictures& pictures,
                              const std::string& projectName, const BarLineOptions* options)
{
    const int first = row;
    const std::string name = makeQualifiedName(panel, false);
    sheet.setMerge(first, first, 0, 3);
    sheet.writeStr(first, 0, projectName + "|" + name, format);
    sheet.writeStr(first, 4, "构件数量：" + std::to_string(storeys), format);
    sheet.setMerge(first, first, 5, 11);
    sheet.writeStr(first, 13, projectName + name, format);
    sheet.writeStr(first, 14, name, format);
    sheet.writeStr(first, 15, projectName + "/" + storeyText, format);
    sheet.writeStr(first, 16, "叠合板", format);
    ++row;
    for (int column = 0; column < 12; ++column)
        sheet.writeStr(row, column, kSlabDetailHeaders[column], wrapFormat);
    ++row;

    float total = 0;
    const auto settings = panel.effectivePlateSetting();
    const int32_t grade = settings ? settings->steelGradeIndex : 2;

    // Lifting-point bars: two per truss line.
    const size_t trussLineCount = slabLiftPointCount(panel);
    if (trussLineCount >= 1 && settings) {
        const float length = settings->stiffenerLength;
        const float radius = settings->stiffenerRadius;
        sheet.writeStr(row, 0, "吊点加强筋", format);
        sheet.writeStr(row, 1, steelGradeNameOf(grade), wrapFormat);
        sheet.writeNum(row, 2, double(roundHalfAway(double(radius) * 2000.0)), format);
        if (!panel.baseOutline.lines.empty())
            placeSlabSketch(book, sheet, row, 3, panel.baseOutline.lines.front().sketchId, 10.0, cache, pictures,
                            format);
        sheet.writeNum(row, 4, double(roundHalfAway(double(length) * 1000.0)), format);
        writeSlabDetailFigures(sheet, row, 2 * int(trussLineCount), storeys, length, radius, total, format);
        ++row;
    }

    const auto classified = panel.classifyRebarBatches(options);
    // Truss-line items: top chord, web bar and bottom chord; the web bars and the bottom chords
    // come in pairs. The truss grades are fixed.
    static const char* const kTrussGrades[] = {"HRB400", "HPB300", "HRB400"};
    for (const auto& item : classified[1]) {
        if (!item || item->kind != 9 || !item->truss)
            continue;
        walkingReinforcement& truss = *item->truss;
        truss.updateGeometry();
        const auto& parts = truss.getChordShape();
        for (int j = 0; j < 3; ++j) {
            RebarData* bar = parts[size_t(j)].get();
            const SingleLine* line = slabDetailLine(bar, item->detail);
            if (!line)
                continue;
            sheet.writeStr(row, 0, j == 0 ? truss.getSpecificationName() : j == 1 ? "腹筋" : "下弦", wrapFormat);
            sheet.writeStr(row, 1, kTrussGrades[j], wrapFormat);
            // The diameter as the bar rows take it: 0.0045 m gives 9, not 10.
            sheet.writeNum(row, 2, double(std::lround(bar->radius * 2000.0f)), format);
            placeSlabSketch(book, sheet, row, 3, line->sketchId, 10.0, cache, pictures, format);
            const long mm = std::lround(slabItemLength(*bar, item->detail) * 1000.0f);
            sheet.writeNum(row, 4, double(mm), format);
            const int count = j == 0 ? item->count : 2 * item->count;
            writeSlabDetailFigures(sheet, row, count, storeys, float(mm) / 1000.0f, bar->radius, total, format);
            ++row;
        }
    }
    for (const auto& item : classified[0]) {
        if (!item || item->kind < 1 || item->kind > 8)
            continue;
        RebarData* bar = item->firstBar.get();
        const SingleLine* line = slabDetailLine(bar, item->detail);
        if (!line)
            continue;
        sheet.writeStr(row, 0, "条筋", format);
        sheet.writeStr(row, 1, steelGradeNameOf(grade), wrapFormat);
        sheet.writeNum(row, 2, double(std::lround(bar->radius * 1000.0f * 2.0f)), format);
        placeSlabSketch(book, sheet, row, 3, line->sketchId, 10.0, cache, pictures, format);
        const float length = slabItemLength(*bar, item->detail);
        sheet.writeNum(row, 4, double(std::lround(length * 1000.0f)), format);
        writeSlabDetailFigures(sheet, row, item->count, storeys, length, bar->radius, total, format);
        ++row;
    }
    sheet.writeStr(first, 5, "本构件钢筋重：" + slabRowDecimals(total, 3) + " kg", format);
}

}  // namespace zel
