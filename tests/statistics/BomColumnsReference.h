// The column collections of the bill-of-materials templates in their plain form: the bar kinds
// looked up per bar, the truss bars keyed with hashes of byte strings built per value, the bars by
// mark found in one pass per record. The oracles of the equivalence tests of the collections.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/SingleLine.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/TabPhaseResoult.h"
#include "statistics/BomColumnSets.h"
#include "statistics/CustomizedExcel.h"
#include "varkon/VarkonWorkbook.h"

namespace bomref {

using namespace zel;

// The bytes of a number, lowest first, taken by shifting and so the same on every machine: 34400
// is 0x8660 and gives 60 86 00 00. The hashes below run over such strings, so the byte order
// decides them.
inline std::string intBytes(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return s;
}

// One chord line of a truss bar with its grouping key. Type, length, name and offsets make up the
// key; bar and line only tell whose line it is, and the hash is derived from the key.
struct KeyedLine {
    uint32_t hash = 0;
    int32_t typeIndex = 0;
    int32_t lengthEntry = 0;
    std::string name;
    std::vector<int32_t> offsets;
    std::shared_ptr<walkingReinforcement> bar;
    int32_t line = 0;

    auto values() const { return std::tie(typeIndex, lengthEntry, name, offsets); }
};

// A key as met at one row entry. It points into keysOfBar, whose map nodes and finished vectors do
// not move.
struct MetLine {
    const KeyedLine* key = nullptr;
    int32_t firstRow = 0;
};

// Collects a key for each chord line of the entries' bars, sorts equal keys together and cuts the
// sorted run where the key changes. A bar met in two entries gives its lines twice. specTexts may
// be null; the bars' own names then count.
inline std::vector<TrussLineGroup> groupTrussLines(const std::vector<TrussBarEntry>& entries,
                                                   const std::map<const walkingReinforcement*, std::string>* specTexts)
{
    auto H = [](std::string_view bytes) { return trussLineByteHash(bytes); };
    auto chain = [&](uint32_t h, uint32_t m) { return H(intBytes(h) + intBytes(m)); };
    std::vector<MetLine> lines;
    // The first row is kept per hash, not per full key: two different keys of one hash would share
    // it and are told apart by their values in the sort.
    std::map<uint32_t, int32_t> firstRowOf;
    // A truss row repeats its bar as often as it counts: the keys of a bar are made once.
    std::map<const walkingReinforcement*, std::vector<KeyedLine>> keysOfBar;
    for (const TrussBarEntry& entry : entries) {
        walkingReinforcement* bar = entry.bar.get();
        // A skipped bar makes no entry in firstRowOf, so a removed bar cannot move a group
        // forward.
        if (!bar || bar->removed)
            continue;
        auto [known, added] = keysOfBar.try_emplace(bar);
        if (added) {
            bar->updateGeometry();
            const std::shared_ptr<RebarData> chord = bar->bars[0];
            if (chord) {
                std::vector<float> lengths;
                {
                    // The lock covers only the copying of the lengths; naming and hashing run on
                    // the copy.
                    std::lock_guard lock(chord->mutex);
                    for (SingleLine& line : chord->editShape().lines)
                        lengths.push_back(line.getLength());
                }
                std::string name = bar->specName;
                if (specTexts) {
                    const auto it = specTexts->find(bar);
                    if (it != specTexts->end())
                        name = it->second;
                }
                for (size_t n = 0; n < lengths.size(); ++n) {
                    KeyedLine k;
                    k.typeIndex = bar->typeIndex;
                    // Metres become whole millimetres before they are compared, so tiny
                    // differences in length need not split a group: 2.4 m gives 2400 + 32000 =
                    // 34400.
                    k.lengthEntry = int32_t(roundHalfAway(double(lengths[n] * 1000.0f))) + 32000;
                    k.name = name;
                    k.offsets = bar->segmentEndOffsets(int32_t(n));
                    uint32_t h = 0;
                    h = chain(h, H(intBytes(uint32_t(k.typeIndex))));
                    h = chain(h, H(intBytes(uint32_t(k.lengthEntry))));
                    h = chain(h, H(k.name));
                    for (int32_t v : k.offsets)
                        h = chain(h, H(std::to_string(v)));
                    k.hash = h;
                    k.bar = entry.bar;
                    k.line = int32_t(n);
                    known->second.push_back(std::move(k));
                }
            }
        }
        // The keys stay where the bar's entry put them: the lines point at them, uncopied.
        for (const KeyedLine& key : known->second)
            lines.push_back({&key, firstRowOf.try_emplace(key.hash, entry.row).first->second});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const MetLine& a, const MetLine& b) {
        if (a.firstRow != b.firstRow)
            return a.firstRow < b.firstRow;
        // Hashes compare as signed numbers: 0xFFFFFFFF is -1 and comes before 0. The order of the
        // groups depends on it.
        if (a.key->hash != b.key->hash)
            return int32_t(a.key->hash) < int32_t(b.key->hash);
        // Of two equal keys neither is less, so the stable sort leaves them in the order they were
        // met.
        return a.key != b.key && a.key->values() < b.key->values();
    });
    std::vector<TrussLineGroup> groups;
    for (size_t i = 0; i < lines.size(); ++i) {
        const KeyedLine& key = *lines[i].key;
        // Equal keys are neighbours after the sort, so comparing with the line before is enough.
        // The pointer test spares repeated lines of one key the full comparison.
        if (i == 0 || (lines[i - 1].key != &key &&
                       (key.hash != lines[i - 1].key->hash || key.values() != lines[i - 1].key->values())))
            groups.emplace_back();
        groups.back().emplace_back(key.bar, key.line);
    }
    return groups;
}

// The bar kinds of the records, the grade's name looked up for every bar.
inline void plainBarKinds(BomColumnSets& sets, const BomRecords& records)
{
    // The grade index in barKind keeps grades apart that share one name text, as those outside the
    // table do. A kind met again keeps its entry.
    for (const auto& c : records)
        if (c)
            for (const auto& r : c->rebars)
                if (r)
                    sets.barKinds[steelGradeText(r->grade)].try_emplace(barKind{r->grade, diameterMm(r->radius)}, 0);
}

// Templates 200 and 210 (mask: bar kinds 1, truss columns 2, embedded items 4); 201 names its
// truss groups by the rows' name texts.
inline void collectColumns(BomColumnSets& sets, const BomRecords& records, int32_t mask, bool named)
{
    if (mask & 1)
        sets.barKinds.clear();
    if (mask & 4)
        sets.embeds.clear();
    // A pass over all records before any grouping, because groupTrussLines reads trussSpecTexts.
    if (named)
        for (const auto& record : records) {
            if (!record)
                continue;
            for (const auto& row : record->trusses) {
                if (!row)
                    continue;
                const std::shared_ptr<walkingReinforcement> bar = trussBarOfSetting(*row);
                if (!bar)
                    continue;
                sets.trussSpecTexts.try_emplace(bar.get(), row->name);
                ++sets.specNames[row->name][bar->getSpecificationName()];
            }
        }
    if (mask & 1)
        plainBarKinds(sets, records);
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i])
            continue;
        const TabPhaseResoult& c = *records[i];
        if (mask & 2) {
            std::vector<TrussLineGroup> groups = bomref::groupTrussLines(trussEntriesOf(c), named ? &sets.trussSpecTexts : nullptr);
            // Each group counts one towards its name, and the counters are reset after each
            // record, so groups are counted per component. The names are taken before the groups
            // are moved away.
            for (const TrussLineGroup& g : groups)
                sets.trussNames[named ? sets.groupName(g) : g.front().first->getSpecificationName()].countOne();
            // Keyed by the record's place in the list, so a null record leaves a gap.
            sets.trussGroups[int32_t(i)] = std::move(groups);
            sets.resetComponentCounters();
        }
        if (mask & 4)
            collectEmbedKeys(sets, c);
    }
}

// Template 210's truss columns are named by the bars' diameters.
inline void collectColumns210(BomColumnSets& sets, const BomRecords& records, int32_t mask)
{
    if (mask & 1)
        sets.barKinds.clear();
    if (mask & 4)
        sets.embeds.clear();
    if (mask & 1)
        plainBarKinds(sets, records);
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i])
            continue;
        const TabPhaseResoult& c = *records[i];
        if (mask & 2) {
            std::vector<TrussLineGroup> groups = bomref::groupTrussLines(trussEntriesOf(c), nullptr);
            // Bars of one group share a type, so the first one can name it: type 9 gives 10.6.8,
            // type 1 gives 8.6.8.
            for (const TrussLineGroup& g : groups)
                sets.trussNames[trussDiameterText(*g.front().first, ".")].countOne();
            sets.trussGroups[int32_t(i)] = std::move(groups);
            sets.resetComponentCounters();
        }
        if (mask & 4)
            collectEmbedKeys(sets, c);
    }
}

// Sums the rows by mark over the records and their components. Marks are cast to unsigned, so mark
// -1 becomes 4294967295 and sorts last.
inline std::map<uint32_t, BarMarkSummary> groupBarsByMark(const BomRecords& records)
{
    std::map<uint32_t, BarMarkSummary> out;
    // Reused from record to record.
    std::vector<const PlateInfo*> components;
    // Pointers into the map stay valid while further marks are added, since std::map does not move
    // its nodes.
    std::vector<BarMarkSummary*> summaries;
    for (const auto& record : records) {
        if (!record || !record->plate)
            continue;
        const int32_t t = record->plate->totalCount;
        components.assign(1, record->plate.get());
        for (const auto& more : record->morePlates)
            if (more)
                components.push_back(more.get());
        // The summary of each row, found once: the first component meets the rows first.
        summaries.clear();
        for (const auto& row : record->rebars) {
            if (!row) {
                // A null row keeps its place, so that summaries and rebars share one index.
                summaries.push_back(nullptr);
                continue;
            }
            auto [it, added] = out.try_emplace(uint32_t(row->groupNo));
            if (added)
                it->second.firstRow = row;
            summaries.push_back(&it->second);
        }
        // Components outside, rows inside: this sets the order of the sources and of the float
        // additions, and the equivalence test compares both exactly.
        for (const PlateInfo* component : components) {
            for (size_t i = 0; i < record->rebars.size(); ++i) {
                BarMarkSummary* s = summaries[i];
                if (!s)
                    continue;
                const rebarInfo& row = *record->rebars[i];
                // Counts wrap rather than overflow: they come from recognised drawings.
                const int32_t count = int32_t(uint32_t(t) * uint32_t(row.count));
                s->barCount = int32_t(uint32_t(s->barCount) + uint32_t(count));
                s->barLength += float(t) * row.totalLength;
                s->barWeight += float(t) * row.totalWeight;
                s->sources.emplace_back(component->number, count);
            }
        }
    }
    return out;
}

}  // namespace bomref
