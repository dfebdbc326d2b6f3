#include "statistics/Excel_110.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "catalogue/ComponentNumbering.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/WaterStopProperty2.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/NumberHelpers.h"
#include "foundation/RebarGrades.h"
#include "foundation/SharedNameTables.h"
#include "layout/LayoutManager.h"
#include "model/ObjectManager.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/TabPhaseResoult.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "statistics/BomColumnSets.h"
#include "statistics/ProductionExportContext.h"
#include "statistics/SlabWorkbookRows.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {

namespace {
namespace bom110 {

constexpr const char* kSheetName = "构件BOM表";
constexpr int kFirstDynamicColumn = 15;
constexpr int kFirstDataRow = 3;
constexpr uint32_t kSlabPanelFlag = 0x100000;

struct Utf16Less {
    bool operator()(const std::string& a, const std::string& b) const { return compareAsUtf16(a, b) < 0; }
};

// The dynamic columns: each map takes a key to its column, given when the header is written.
struct Columns110 {
    std::map<std::string, int, Utf16Less> embeds;  // recognised components: embedded-part numbers
    std::map<std::string, int> cableBoxes;         // model: cable-box names
    std::map<std::string, int> waterStops;         // model: water-stop names
    std::map<int32_t, int> diameters;              // whole millimetres
    std::map<std::string, int> trusses;            // designation "-" chord length in mm
};

struct Formats110 {
    xl::Format* centred = nullptr;  // every cell not named below
    xl::Format* wrapped = nullptr;  // columns 1, 9, 10 and 11 of the data rows
};

Formats110 makeFormats(xl::Book& book)
{
    Formats110 f;
    f.centred = makeBomFormat(book, {});
    f.wrapped = makeBomFormat(book, {.wrap = true});
    return f;
}

// The header of rows 0-2; the dynamic columns from 15 on, in map order, get their numbers here.
void writeHeader(xl::Sheet& s, const Formats110& f, Columns110& columns, bool model)
{
    const auto head = [&](int row, int col, const char* text, int r2, int c2) {
        s.writeStr(row, col, text, f.centred);
        s.setMerge(row, r2, col, c2);
    };
    head(0, 0, "构件类型", 2, 0);
    head(0, 1, "构件型号", 2, 1);
    head(0, 2, "单体体积(m3)", 2, 2);
    head(0, 3, "单体重量(T)", 2, 3);
    head(0, 4, "混凝土", 0, 5);
    head(1, 4, "砼用量(m3)", 2, 4);
    head(1, 5, "砼标号", 2, 5);
    head(0, 6, "外观尺寸", 0, 8);
    head(1, 6, "长(mm)", 2, 6);
    head(1, 7, "宽(mm)", 2, 7);
    head(1, 8, "厚(mm)", 2, 8);
    const char* const tail[] = {"图纸编号", "模具编号", "楼栋", "单层数量", "起始层", "终止层"};
    for (int i = 0; i < 6; ++i)
        head(0, 9 + i, tail[i], 2, 9 + i);

    int col = kFirstDynamicColumn;
    const auto dynamic = [&](const std::string& text) {
        s.writeStr(0, col, text, f.centred);
        s.setMerge(0, 2, col, col);
        return col++;
    };
    if (model) {
        for (auto& [name, at] : columns.cableBoxes)
            at = dynamic(name);
        for (auto& [name, at] : columns.waterStops)
            at = dynamic(name);
    } else {
        for (auto& [name, at] : columns.embeds)
            at = dynamic(name);
    }
    for (auto& [diameter, at] : columns.diameters)
        at = dynamic("φ" + std::to_string(diameter));
    for (auto& [key, at] : columns.trusses)
        at = dynamic(key);
    s.setCol(0, col - 1, 15);
}

// ---- truss bars -----------------------------------------------------------------------------

// Length (metres) of one top-chord line of a truss bar; 0 when the bar has no such line.
float chordLineLength(walkingReinforcement& bar, int32_t line)
{
    const std::shared_ptr<RebarData> top = bar.bars[0];
    if (!top || line < 0)
        return 0.0f;
    std::lock_guard lock(top->mutex);
    return size_t(line) < top->shapeCaches().lines.size() ? top->shapeCaches().lines[size_t(line)].getLength() : 0.0f;
}

// The key of a truss bar's chord line: designation, "-" and the line's length in whole mm.
std::string trussKey(const TrussLinePair& pair)
{
    walkingReinforcement& bar = *pair.first;
    return bar.getSpecificationName() + "-" +
           std::to_string(roundHalfAway(double(chordLineLength(bar, pair.second)) * 1000.0));
}

// The top chord, bottom chord and web diameters (whole mm) of a truss bar's designation.
std::array<int32_t, 3> trussDiameters(const walkingReinforcement& bar)
{
    const auto mm = [](float metres) { return int32_t(roundHalfAway(double(metres) * 1000.0)); };
    if (bar.customSize)
        return {mm(bar.customTopRadius * 2.0f), mm(bar.customBottomRadius * 2.0f), mm(bar.customWebRadius * 2.0f)};
    const std::string* name = &bar.specName;
    return {mm(lookupWalkingChordDiameterA(bar.typeIndex, name, bar.steelPipe)),
            mm(lookupWalkingChordDiameterB(bar.typeIndex, name, bar.steelPipe)),
            mm(lookupWalkingWebDiameter(bar.typeIndex, name, bar.steelPipe))};
}

// The diameters of the truss bars' designations and the keys of their summary's groups.
void addTrussColumns(Columns110& columns, const std::vector<std::shared_ptr<walkingReinforcement>>& bars,
                     const TrussLineGroups& summary)
{
    for (const auto& bar : bars)
        if (bar && !bar->removed)
            for (int32_t d : trussDiameters(*bar))
                columns.diameters.try_emplace(d, 0);
    for (const auto& group : summary)
        if (!group.empty() && group.front().first)
            columns.trusses.try_emplace(trussKey(group.front()), 0);
}

// One group of identical chord lines: its first line and the number of lines it holds.
struct TrussGroupEntry {
    TrussLinePair first;
    size_t size = 0;
};

// The groups of summarizeTrussBars with a first line, in its order.
void appendTrussGroupEntries(const TrussLineGroups& groups, std::vector<TrussGroupEntry>& out)
{
    for (const auto& group : groups)
        if (!group.empty() && group.front().first)
            out.push_back({group.front(), group.size()});
}

// What the truss bars add to one row: per diameter the weight of the part bars on each group's
// chord line (the top chord once, the web and the bottom chord, which come in pairs, twice), per
// key the number of identical chord lines.
void addTrussGroupValues(const std::vector<TrussGroupEntry>& groups, std::map<int32_t, double>& weights,
                         std::map<std::string, int64_t>& counts)
{
    for (const TrussGroupEntry& group : groups) {
        const TrussLinePair& first = group.first;
        counts[trussKey(first)] += int64_t(group.size);
        const auto& parts = first.first->bars;
        for (int j = 0; j < 3; ++j) {
            RebarData* part = parts[size_t(j)].get();
            if (!part || part->removed || first.second < 0)
                continue;
            {
                std::lock_guard lock(part->mutex);
                if (size_t(first.second) >= part->shape.lines.size())
                    continue;
            }
            const double w = double(part->computeWeight(first.second)) * double(group.size) * (j == 0 ? 1.0 : 2.0);
            weights[diameterMm(part->radius)] += w;
        }
    }
}

void addTrussValues(const std::vector<std::shared_ptr<walkingReinforcement>>& bars, std::map<int32_t, double>& weights,
                    std::map<std::string, int64_t>& counts)
{
    std::vector<TrussGroupEntry> groups;
    appendTrussGroupEntries(summarizeTrussBars(bars), groups);
    addTrussGroupValues(groups, weights, counts);
}

// The length summarizeTrussBars measures for a chord line (its top chord's line, in place under
// the bar's lock).
float measuredChordLength(const walkingReinforcement& bar, int32_t line)
{
    const std::shared_ptr<RebarData> top = bar.bars[0];
    if (!top || line < 0)
        return std::numeric_limits<float>::quiet_NaN();
    std::lock_guard lock(top->mutex);
    return size_t(line) < top->shape.lines.size() ? top->shape.lines[size_t(line)].measureLength()
                                                  : std::numeric_limits<float>::quiet_NaN();
}

// The chord lines of all the book's truss bars summarized once: each line's group, in the
// summary's order, and the length of each group's first line. A list naming some of those bars
// (repeated as often as counted) gets its own summary's groups from here instead of measuring,
// hashing and sorting its lines again: summarizeTrussBars orders groups by their first line's
// length, longest first, and equal lengths by the lines' values, so wherever each of the list's
// groups starts with a line of the whole summary's length, the list's groups come in the whole
// summary's order. The bars do not change while the book is written.
class TrussLineIndex {
public:
    explicit TrussLineIndex(const TrussLineGroups& groups)
    {
        for (size_t g = 0; g < groups.size(); ++g) {
            fronts_.push_back(groups[g].empty() ? TrussLinePair{} : groups[g].front());
            lengths_.push_back(groups[g].empty() || !groups[g].front().first
                                   ? std::numeric_limits<float>::quiet_NaN()
                                   : measuredChordLength(*groups[g].front().first, groups[g].front().second));
            for (const TrussLinePair& pair : groups[g])
                lines_.push_back({pair.first, pair.second, int32_t(g)});
        }
        std::sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) {
            return std::less<const walkingReinforcement*>()(a.bar, b.bar) || (a.bar == b.bar && a.line < b.line);
        });
        slot_.assign(groups.size(), -1);
    }

    // The groups summarizeTrussBars(bars) gives, first lines and sizes; false when their order
    // cannot be told from the whole summary (the list is then summarized on its own).
    bool groupsOf(const std::vector<std::shared_ptr<walkingReinforcement>>& bars, std::vector<TrussGroupEntry>& out)
    {
        out.clear();
        groupIds_.clear();
        // A row counted n times names its bar n times in a row: its lines are searched for once.
        const walkingReinforcement* searched = nullptr;
        auto found = lines_.begin();
        for (const auto& bar : bars) {
            if (!bar)
                continue;
            if (bar.get() != searched) {
                searched = bar.get();
                found = std::lower_bound(lines_.begin(), lines_.end(), searched, [](const Line& l, const walkingReinforcement* b) {
                    return std::less<const walkingReinforcement*>()(l.bar, b);
                });
            }
            for (auto it = found; it != lines_.end() && it->bar == bar.get(); ++it) {
                int32_t& at = slot_[size_t(it->group)];
                if (at < 0) {
                    at = int32_t(out.size());
                    out.push_back({{const_cast<walkingReinforcement*>(it->bar), it->line}, 0});
                    groupIds_.push_back(it->group);
                }
                ++out[size_t(at)].size;
            }
        }
        bool known = true;
        for (size_t k = 0; k < out.size(); ++k) {
            const size_t g = size_t(groupIds_[k]);
            slot_[g] = -1;
            if (!known)
                continue;
            const float length = lengths_[g];
            if (std::isnan(length))
                known = false;
            else if (out[k].first != fronts_[g] && !(measuredChordLength(*out[k].first.first, out[k].first.second) == length))
                known = false;
        }
        if (!known)
            return false;
        // Few groups a list: sorted in place by their place in the whole summary.
        for (size_t k = 1; k < out.size(); ++k)
            for (size_t m = k; m > 0 && groupIds_[m] < groupIds_[m - 1]; --m) {
                std::swap(groupIds_[m], groupIds_[m - 1]);
                std::swap(out[m], out[m - 1]);
            }
        return true;
    }

private:
    struct Line {
        const walkingReinforcement* bar;
        int32_t line;
        int32_t group;
    };
    std::vector<Line> lines_;  // by bar, then line
    std::vector<TrussLinePair> fronts_;
    std::vector<float> lengths_;
    std::vector<int32_t> slot_;  // per group: its place in the list's groups being gathered, or -1
    std::vector<int32_t> groupIds_;
};

// The value cells of one row's dynamic columns: counts per name, weights per diameter, counts
// per truss key; only keys the columns know are written.
struct RowValues {
    std::map<std::string, int64_t> embeds, cableBoxes, waterStops, trusses;
    std::map<int32_t, double> weights;
    std::set<int32_t> columnDiameters;  // model panels: the diameters their row gives a column
};

template <class Map>
void writeCounts(xl::Sheet& s, int row, const Map& columns, const std::map<std::string, int64_t>& counts,
                 xl::Format* format)
{
    for (const auto& [key, count] : counts)
        if (const auto it = columns.find(key); it != columns.end())
            s.writeNum(row, it->second, double(count), format);
}

void writeRowValues(xl::Sheet& s, int row, const Columns110& columns, const RowValues& v, xl::Format* format,
                    bool model)
{
    if (model) {
        writeCounts(s, row, columns.cableBoxes, v.cableBoxes, format);
        writeCounts(s, row, columns.waterStops, v.waterStops, format);
    } else {
        writeCounts(s, row, columns.embeds, v.embeds, format);
    }
    for (const auto& [diameter, weight] : v.weights)
        if (const auto it = columns.diameters.find(diameter); it != columns.diameters.end())
            writeR3Cell(s, row, it->second, float(weight), format);
    writeCounts(s, row, columns.trusses, v.trusses, format);
}

// ---- recognised components ------------------------------------------------------------------

// Bar and part rows each live in a block of their own: the pass over them waits on memory more
// than it computes, so rows are asked for a few ahead.
constexpr size_t kRowsAhead = 8;

// The first rows of a record's bar and embedded-part lists, asked for before the record is read.
void prefetchRecordRows(const TabPhaseResoult& record)
{
    for (size_t k = 0; k < std::min(kRowsAhead, record.rebars.size()); ++k)
        if (const rebarInfo* r = record.rebars[k].get())
            __builtin_prefetch(&r->radius);
    for (size_t k = 0; k < std::min(kRowsAhead, record.embeds1.size()); ++k)
        if (const embedInfo* e = record.embeds1[k].get())
            __builtin_prefetch(&e->name);
}

// Adds each bar's weight to its diameter's sum. A record has few diameters: their entries are
// found through a short list (sums, emptied here) instead of a tree search per bar; every sum
// still adds its bars in list order.
void addBarWeights(const std::vector<std::shared_ptr<rebarInfo>>& rebars, std::map<int32_t, double>& weights,
                   std::vector<std::pair<int32_t, double*>>& sums)
{
    sums.clear();
    for (size_t k = 0; k < rebars.size(); ++k) {
        if (k + kRowsAhead < rebars.size())
            if (const rebarInfo* ahead = rebars[k + kRowsAhead].get())
                __builtin_prefetch(&ahead->radius);
        const rebarInfo* r = rebars[k].get();
        if (!r)
            continue;
        const int32_t d = diameterMm(r->radius);
        double* sum = nullptr;
        for (const auto& [key, at] : sums)
            if (key == d) {
                sum = at;
                break;
            }
        if (!sum) {
            sum = &weights[d];
            sums.emplace_back(d, sum);
        }
        *sum += double(r->totalWeight);
    }
}

// The truss bars of a record's truss rows: each row's bar once (rowBars) and as often as the row
// counts (counted).
void recordTrussBars(const TabPhaseResoult& record, std::vector<std::shared_ptr<walkingReinforcement>>& rowBars,
                     std::vector<std::shared_ptr<walkingReinforcement>>& counted)
{
    for (const auto& row : record.trusses) {
        if (!row)
            continue;
        std::shared_ptr<walkingReinforcement> bar = trussBarOfSetting(*row);
        if (!bar)
            continue;
        // A recognised count is bounded by what a component can hold, not trusted as a size.
        const int32_t n = std::clamp(row->count, 0, 10000);
        for (int32_t i = 0; i < n; ++i)
            counted.push_back(bar);
        rowBars.push_back(std::move(bar));
    }
}

// The bars of the list, each once, in the order they are first named.
std::vector<std::shared_ptr<walkingReinforcement>> distinctBars(std::vector<std::shared_ptr<walkingReinforcement>> bars)
{
    std::vector<uint32_t> order(bars.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return std::less<const walkingReinforcement*>()(bars[a].get(), bars[b].get());
    });
    std::vector<char> first(bars.size(), 0);
    for (size_t k = 0; k < order.size(); ++k)
        if (k == 0 || bars[order[k]] != bars[order[k - 1]])
            first[order[k]] = 1;
    std::vector<std::shared_ptr<walkingReinforcement>> out;
    for (size_t i = 0; i < bars.size(); ++i)
        if (first[i])
            out.push_back(std::move(bars[i]));
    return out;
}

// ---- the model's slab panels ----------------------------------------------------------------

// The panel's bar groups counted in the overview: bottom bars along X and Z, the reinforcing
// bars along X and Z, edge stiffeners, region bars and the remaining bar group.
std::array<const RebarBatch*, 7> overviewBarGroups(const subPlate& panel)
{
    return {panel.rxBars, panel.rzBars, panel.cxBars, panel.czBars, panel.edgeStiffenerBars, panel.regionBars,
            panel.ccBars};
}

std::vector<std::shared_ptr<walkingReinforcement>> panelTrussBars(const subPlate& panel)
{
    return panel.trusses ? panel.trusses->copyWalkingList() : std::vector<std::shared_ptr<walkingReinforcement>>{};
}

bool hasTrussLines(const subPlate& panel)
{
    std::vector<BaseObject*> lines;
    panel.trussLines(lines);
    return !lines.empty();
}

// The library names of the item names met so far in one book (none: no record found or made):
// each name is looked up once a book, not once a panel.
struct ItemNameCache {
    std::unordered_map<std::string, std::optional<std::string>> boxes, stops;
};

// The names of the panel's cable boxes (outline lines of kind 3) and water stops (kind 4) whose
// library record is found or made; empty names are left out.
void panelItemNames(subPlate& panel, std::vector<std::string>& boxes, std::vector<std::string>& stops,
                    ItemNameCache& cache)
{
    std::vector<std::string> boxNames, stopNames;
    {
        std::lock_guard<VORN::LightweightMutex> guard(panel.lock);
        for (const SingleLine& line : panel.baseOutline.lines) {
            if (line.kind == 3 && !line.refName.empty())
                boxNames.push_back(line.refName);
            else if (line.kind == 4 && !line.refName2.empty())
                stopNames.push_back(line.refName2);
        }
    }
    // Each name's library record is found or made the first time the book meets the name.
    const auto addNames = [](const std::vector<std::string>& names,
                             std::unordered_map<std::string, std::optional<std::string>>& known, auto findOrMake,
                             std::vector<std::string>& out) {
        for (const std::string& name : names) {
            auto [it, added] = known.try_emplace(name);
            if (added)
                if (const auto record = findOrMake(name))
                    it->second = record->name;
            if (it->second)
                out.push_back(*it->second);
        }
    };
    addNames(boxNames, cache.boxes, [](const std::string& n) { return getOrCreateCableBoxProperty(n); }, boxes);
    addNames(stopNames, cache.stops, [](const std::string& n) { return getOrCreateWaterStopProperty(n); }, stops);
}

// A panel's row: its items by name, bar weights by diameter, chord lines by truss key, and the
// diameters it gives a column (its bars', 8 with truss lines, its truss designations').
RowValues panelValues(subPlate& panel, ItemNameCache& names)
{
    RowValues v;
    std::vector<std::string> boxes, stops;
    panelItemNames(panel, boxes, stops, names);
    for (const std::string& name : boxes)
        ++v.cableBoxes[name];
    for (const std::string& name : stops)
        ++v.waterStops[name];
    for (const RebarBatch* group : overviewBarGroups(panel))
        if (group)
            for (const auto& bar : group->copyRebarList(true)) {
                v.columnDiameters.insert(diameterMm(bar->radius));
                v.weights[diameterMm(bar->radius)] += double(bar->computeWeight(-1));
            }
    if (hasTrussLines(panel)) {
        v.columnDiameters.insert(8);
        v.weights[8] += double(panel.liftPointStiffenerWeight());
    }
    const std::vector<std::shared_ptr<walkingReinforcement>> trussBars = panelTrussBars(panel);
    for (const auto& bar : trussBars)
        if (bar && !bar->removed)
            for (int32_t d : trussDiameters(*bar))
                v.columnDiameters.insert(d);
    addTrussValues(trussBars, v.weights, v.trusses);
    return v;
}

// The columns a panel's row needs.
void addPanelColumns(Columns110& columns, const RowValues& v)
{
    for (const auto& [name, count] : v.cableBoxes)
        columns.cableBoxes.try_emplace(name, 0);
    for (const auto& [name, count] : v.waterStops)
        columns.waterStops.try_emplace(name, 0);
    for (int32_t d : v.columnDiameters)
        columns.diameters.try_emplace(d, 0);
    for (const auto& [key, count] : v.trusses)
        columns.trusses.try_emplace(key, 0);
}

// Index of the floor layer in the current building's floor list; 0 when it is not listed.
size_t floorIndexOf(const BaseObject* floor)
{
    if (!floor)
        return 0;
    const auto& floors = ObjectManager::getSingleton().currentBuilding().floors;
    for (size_t i = 0; i < floors.size(); ++i)
        if (floors[i].get() == floor)
            return i;
    return 0;
}

// The drawing number of a panel: prefix and number plus offset from the numbering settings, the
// panel's floor layer's when numbering per floor layer.
std::string drawingNumberOf(subPlate& panel)
{
    const LayoutManager* layouts = LayoutManager::getSingletonPtr();
    if (!layouts)
        return std::to_string(panel.number);
    std::string prefix;
    int64_t offset = 0;
    if (layouts->numberPerFloor) {
        const int32_t layer = int32_t(floorIndexOf(panel.findFloorLayer()));
        prefix = layouts->numberPrefixOfLayer(layer);
        offset = layouts->numberOffsetOfLayer(layer);
    } else {
        prefix = layouts->numberPrefix;
        offset = layouts->firstDrawingNumber;
    }
    return prefix + std::to_string(panel.number + offset);
}

}  // namespace bom110
}  // namespace

std::u16string Excel_110::writeWorkbook(const std::string& folder, const BomRecords& records)
{
    using namespace bom110;
    const std::optional<Target> target = prepareTarget(folder, "-bom统计一览_110.xlsx");
    if (!target)
        return {};
    xl::Book* book = xl::xlCreateXMLBookW();
    if (!book)
        return {};
    const Formats110 f = makeFormats(*book);
    xl::Sheet* s = book->addSheet(kSheetName);
    if (s)
        s->repeatRowsOnEveryPage(0, kFirstDataRow - 1);
    if (!s) {
        book->release();
        return {};
    }

    // Each record is read once: its values and the columns they need; the truss values wait for
    // the summary of all truss bars.
    Columns110 columns;
    std::vector<RowValues> values(records.size());
    std::vector<std::vector<std::shared_ptr<walkingReinforcement>>> countedTrusses(records.size());
    std::vector<std::shared_ptr<walkingReinforcement>> rowTrusses;
    std::unordered_set<std::string_view> embedNames;  // those given a column already
    std::vector<std::pair<int32_t, double*>> diameterSums;
    for (size_t i = 0; i < records.size(); ++i) {
        const TabPhaseResoult* record = records[i].get();
        if (!record)
            continue;
        RowValues& v = values[i];
        for (const auto& e : record->embeds1)
            if (e) {
                if (embedNames.insert(e->name).second)
                    columns.embeds.try_emplace(e->name, 0);
                v.embeds[e->name] += e->count;
            }
        addBarWeights(record->rebars, v.weights, diameterSums);
        if (i + 1 < records.size() && records[i + 1])
            prefetchRecordRows(*records[i + 1]);
        for (const auto& [diameter, weight] : v.weights)
            columns.diameters.try_emplace(diameter, 0);
        recordTrussBars(*record, rowTrusses, countedTrusses[i]);
    }
    const std::vector<std::shared_ptr<walkingReinforcement>> trussBars = distinctBars(std::move(rowTrusses));
    const TrussLineGroups summary = summarizeTrussBars(trussBars);
    addTrussColumns(columns, trussBars, summary);
    writeHeader(*s, f, columns, false);

    TrussLineIndex trussLines(summary);
    std::vector<TrussGroupEntry> trussGroups;
    int row = kFirstDataRow;
    for (size_t i = 0; i < records.size(); ++i) {
        const TabPhaseResoult* record = records[i].get();
        if (!record)
            continue;
        RowValues& v = values[i];
        if (!trussLines.groupsOf(countedTrusses[i], trussGroups)) {
            trussGroups.clear();
            appendTrussGroupEntries(summarizeTrussBars(countedTrusses[i]), trussGroups);
        }
        addTrussGroupValues(trussGroups, v.weights, v.trusses);
        for (const PlateInfo* p : componentPlates(*record)) {
            s->writeStr(row, 0, tableText(ComponentKindNames, record->componentType), f.centred);
            s->writeStr(row, 1, p->number, f.wrapped);
            writeR3Cell(*s, row, 2, p->volume, f.centred);
            writeR3Cell(*s, row, 3, p->weight, f.centred);
            writeR3Cell(*s, row, 4, p->volume, f.centred);
            s->writeStr(row, 5, concreteGradeName(p->concreteGrade), f.centred);
            s->writeNum(row, 6, double(metresToMm(p->length)), f.centred);
            s->writeNum(row, 7, double(metresToMm(p->width)), f.centred);
            s->writeNum(row, 8, double(metresToMm(p->thickness)), f.centred);
            s->writeStr(row, 9, p->number, f.wrapped);
            s->writeStr(row, 11, target->projectName, f.wrapped);
            s->writeNum(row, 12, double(p->countPerFloor), f.centred);
            s->writeStr(row, 13, p->floorText, f.centred);
            s->writeStr(row, 14, p->floorText, f.centred);
            writeRowValues(*s, row, columns, v, f.centred, false);
            ++row;
        }
        // Freed while still in the cache rather than all together at the end.
        v = RowValues{};
        std::vector<std::shared_ptr<walkingReinforcement>>().swap(countedTrusses[i]);
    }
    return saveAndRelease(book, *target);
}

bool Excel_110::writeModelWorkbook(const std::string& filePath, const std::shared_ptr<ProductionExportContext>& context)
{
    if (!context)
        return false;
    std::vector<int32_t> floorIds;
    for (const FloorLayer* floor : context->floors)
        if (floor)
            floorIds.push_back(floor->floorId);
    ComponentNumbering numbering;
    numbering.collectComponents(floorIds, bom110::kSlabPanelFlag, false);
    return writeModelWorkbook(filePath, *context, numbering);
}

bool Excel_110::writeModelWorkbook(const std::string& filePath, const ProductionExportContext& context,
                                   ComponentNumbering& numbering)
{
    using namespace bom110;
    xl::Book* book = xl::xlCreateXMLBookW();
    if (!book)
        return false;
    const Formats110 f = makeFormats(*book);
    xl::Sheet* s = book->addSheet(kSheetName);
    if (s)
        s->repeatRowsOnEveryPage(0, kFirstDataRow - 1);
    if (!s) {
        book->release();
        return false;
    }

    // The panels of the context's floors, per floor in the order the numbering sorts them.
    struct Layer {
        FloorLayer* floor;
        ComponentGroups groups;
        // The panels of the groups' records in group order, each with its record and values.
        std::vector<std::pair<uint32_t, subPlate*>> panels;
        std::vector<RowValues> values;
    };
    std::vector<Layer> layers;
    Columns110 columns;
    ItemNameCache itemNames;
    for (FloorLayer* floor : context.floors) {
        if (!floor)
            continue;
        Layer layer{floor, groupIdenticalComponents(numbering, kNumberAllLists, numberingFloorBit(floor->floorId), 0), {}, {}};
        // A floor id of 64 or more shares its bit with a lower one: keep the floor's own records.
        for (auto& group : layer.groups)
            group.erase(std::remove_if(group.begin(), group.end(),
                                       [&](uint32_t r) {
                                           return r >= numbering.records.size() ||
                                                  numbering.records[r].floorId != floor->floorId;
                                       }),
                        group.end());
        layer.groups.erase(std::remove_if(layer.groups.begin(), layer.groups.end(),
                                          [](const auto& g) { return g.empty(); }),
                           layer.groups.end());
        sortPanelGroups(numbering, layer.groups);
        for (const auto& group : layer.groups)
            for (uint32_t record : group)
                if (auto* panel = dynamic_cast<subPlate*>(numberingRecordObject(numbering, record))) {
                    layer.panels.emplace_back(record, panel);
                    layer.values.push_back(panelValues(*panel, itemNames));
                    addPanelColumns(columns, layer.values.back());
                }
        layers.push_back(std::move(layer));
    }
    writeHeader(*s, f, columns, true);

    const std::string project = varkonProjectName();
    int row = kFirstDataRow;
    for (const Layer& layer : layers) {
        const int32_t first = layer.floor->startFloorNumber();
        const std::string start = std::to_string(first) + "F";
        const std::string end = std::to_string(int64_t(first) + layer.floor->storeyCount - 1) + "F";
        for (size_t k = 0; k < layer.panels.size(); ++k) {
            const uint32_t record = layer.panels[k].first;
            subPlate* panel = layer.panels[k].second;
            const float volume = panel->getVolume(context.areaVolumeIncludeHole, context.volumeExceptHole300);
            const float tonnes = panel->weightOfVolume(volume) * 0.001f;
            const std::shared_ptr<plateSetting> setting = panel->effectivePlateSetting();
            s->writeStr(row, 0, "叠合板", f.centred);
            s->writeStr(row, 1, makeQualifiedName(*panel, false), f.wrapped);
            writeR3Cell(*s, row, 2, volume, f.centred);
            writeR3Cell(*s, row, 3, tonnes, f.centred);
            writeR3Cell(*s, row, 4, volume, f.centred);
            s->writeStr(row, 5, setting ? concreteGradeName(setting->concreteGradeIndex) : std::string(),
                        f.centred);
            const ComponentRecord& identity = numbering.records[record];
            if (const auto sizes = numbering.spanAndWidth(identity)) {
                s->writeNum(row, 6, double((*sizes)[0]), f.centred);
                s->writeNum(row, 7, double((*sizes)[1]), f.centred);
            }
            if (const auto thickness = numbering.layerThicknesses(identity))
                s->writeNum(row, 8, double((*thickness)[0]), f.centred);
            s->writeStr(row, 9, drawingNumberOf(*panel), f.wrapped);
            s->writeStr(row, 10, panel->mouldName, f.wrapped);
            s->writeStr(row, 11, project, f.wrapped);
            s->writeNum(row, 12, 1, f.centred);
            s->writeStr(row, 13, start, f.centred);
            s->writeStr(row, 14, end, f.centred);
            writeRowValues(*s, row, columns, layer.values[k], f.centred, true);
            ++row;
        }
    }
    book->printSheetsOnePageWide();
    const bool saved = book->save(filePath);
    book->release();
    return saved;
}

}  // namespace zel
