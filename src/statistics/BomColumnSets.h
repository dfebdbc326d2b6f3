// The column sets of the bill-of-materials templates, computed from all components before the
// first row is written: bar kinds, embedded items, truss names and the groups of identical truss
// bars per component; with the small readings of the records that several templates share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace xl {
class Book;
class Format;
}  // namespace xl

namespace zel {

class TabPhaseResoult;
class walkingReinforcement;
struct rebarInfo;

// A bar kind: grade index and diameter in whole millimetres, ordered by grade, then diameter.
struct barKind {
    int32_t grade = 0;
    int32_t diameter = 0;
    bool operator<(const barKind& o) const
    {
        return grade != o.grade ? grade < o.grade : diameter < o.diameter;
    }
    bool operator==(const barKind&) const = default;
};

// An embedded item: ordered by kind, then number, then size (texts as UTF-16 code units).
struct embedKey {
    std::string number;
    std::string spec;
    int32_t kind = 0;
    bool operator<(const embedKey& o) const;
};

// Columns of one truss name (or diameter, or bar kind): its first column, how many column groups
// it has, the write cursor of the current row and the counter of the current component.
struct trussNameEntry {
    int32_t firstColumn = 0;
    int32_t tripleCount = 0;
    int32_t cursor = 0;
    int32_t perComponent = 0;

    // One more in the current component; the columns hold the most any component has.
    void countOne()
    {
        ++perComponent;
        tripleCount = std::max(tripleCount, perComponent);
    }
};

// A truss row's bar repeated as often as the row counts, with the row's index.
struct TrussBarEntry {
    std::shared_ptr<walkingReinforcement> bar;
    int32_t row = 0;
};
// Identical truss bars: (bar, chord line index) pairs.
using TrussLineGroup = std::vector<std::pair<std::shared_ptr<walkingReinforcement>, int32_t>>;

struct BomColumnSets {
    // Grade name -> bar kind -> column index.
    std::map<std::string, std::map<barKind, int32_t>> barKinds;
    std::map<embedKey, int32_t> embeds;
    std::map<std::string, trussNameEntry> trussNames;
    std::map<int32_t, std::vector<TrussLineGroup>> trussGroups;
    // The name text of the truss row that made a bar (first entry counts).
    std::map<const walkingReinforcement*, std::string> trussSpecTexts;
    // Row name text -> truss-bar designation ("A80", …) -> count.
    std::map<std::string, std::map<std::string, int32_t>> specNames;
    // Diameter -> its columns (template 230); bar kind -> its slots (template 220).
    std::map<int32_t, trussNameEntry> barDiameters;
    std::map<barKind, trussNameEntry> barSlots;
    // Component index -> bars of its truss-reinforcement rows (template 220).
    std::map<int32_t, int32_t> reinforcementCounts;

    // The row name text a bar was made from; null when no row recorded one.
    const std::string* specTextOf(const walkingReinforcement* bar) const;
    // The name a group counts under: its first bar's row name text, else the bar's designation.
    std::string groupName(const TrussLineGroup& group) const;
    void resetCursors();
    void resetComponentCounters();
};

// Groups identical truss bars: each chord line of each live bar is keyed by a chained hash of its
// designation index, length (whole millimetres + 32000), name text and the four end offsets of
// the line; lines of equal key form a group, groups ordered by the first row that met their key,
// then by the key. The name text is the row name text recorded for the bar when specTexts is given
// and holds one, else the bar's own name. Lines whose hashes collide but whose values differ stay
// in groups of their own.
std::vector<TrussLineGroup> groupTrussLines(const std::vector<TrussBarEntry>& entries,
                                            const std::map<const walkingReinforcement*, std::string>* specTexts);

// The row name texts of truss bars (as BomColumnSets::trussSpecTexts keeps them) in an
// open-addressed table, for many lookups: a lookup reads one or two slots, not a path of tree
// nodes. The texts stay in the map, which must outlive the index and not change meanwhile.
class TrussSpecTextIndex {
public:
    explicit TrussSpecTextIndex(const std::map<const walkingReinforcement*, std::string>& texts);
    // The text recorded for the bar; null when none is.
    const std::string* find(const walkingReinforcement* bar) const;

private:
    size_t slotOf(const walkingReinforcement* bar) const;
    std::vector<std::pair<const walkingReinforcement*, const std::string*>> slots_;
};
// groupTrussLines with the name texts looked up in the index.
std::vector<TrussLineGroup> groupTrussLines(const std::vector<TrussBarEntry>& entries,
                                            const TrussSpecTextIndex& specTexts);

// UTF-16 code-unit order of two UTF-8 texts (the engine's text order): negative, 0 or positive.
// Without four-byte sequences (characters beyond U+FFFF) that is the byte order; texts that
// decode alike still compare by their bytes.
int compareAsUtf16(const std::string& a, const std::string& b);
// The grade name of a steel-grade index; empty outside the table.
const std::string& steelGradeText(int32_t grade);
// Diameter in whole millimetres of a radius in metres.
int32_t diameterMm(float radius);
// Every component record of a record: the main one, then the further ones.
std::vector<const struct PlateInfo*> componentPlates(const TabPhaseResoult& record);
// Fetches the truss rows of a record ahead of their reading: the rows lie apart in memory, and
// read one by one each waits for its own fetch.
void prefetchTrussRows(const TabPhaseResoult& record);
// The truss entries of a record: each truss row that makes a bar adds it count times.
std::vector<TrussBarEntry> trussEntriesOf(const TabPhaseResoult& record);
// What the record's rebar rows of one bar kind add up to: lengths in metres, weights in kilograms;
// matched is false when no row has the kind.
struct BarKindTotals {
    bool matched = false;
    float length = 0;
    float weight = 0;
};
BarKindTotals barKindTotals(const TabPhaseResoult& record, const barKind& kind);
// The count of the last embedded-part row of the record (first list first) with that key; 0 when none.
int32_t embedCountOf(const TabPhaseResoult& record, const embedKey& key);
// The truss row of the record that keeps the bar; null when none.
const rebarInfo* trussRowKeeping(const TabPhaseResoult& record, const walkingReinforcement* bar);
// The diameter text of a truss bar's part bars 0, 1 and 2, joined by the separator.
std::string trussDiameterText(walkingReinforcement& bar, const char* separator);
// Every embedded-part row of a record adds its key.
void collectEmbedKeys(BomColumnSets& sets, const TabPhaseResoult& record);
// Every rebar row of the records adds its bar kind under its grade name (sets.barKinds), and every
// embedded-part row its key (sets.embeds); empty records are passed over.
void collectBarKinds(BomColumnSets& sets, const std::vector<std::shared_ptr<TabPhaseResoult>>& records);
void collectEmbedKeys(BomColumnSets& sets, const std::vector<std::shared_ptr<TabPhaseResoult>>& records);


// A format of the templates: alignment (horizontal centre or left, vertical centre or bottom),
// a font of its own when bold or coloured (colour -1: the default), a solid fill (-1: none), thin
// borders on all sides, wrap.
struct BomFormatSpec {
    bool left = false;
    bool bottom = false;
    bool bold = false;
    int fontColour = -1;
    int fill = -1;
    bool border = false;
    bool wrap = false;
};
xl::Format* makeBomFormat(xl::Book& book, const BomFormatSpec& spec);

// The note above the templates' tables: its items joined by three tabs.
std::string bomNoteText();

// Start and end floor of a floor text ("3~10", "B1-5", "-2~5"): the first number with a sign
// directly before it, and the number after the first separator (- ~ \ /) behind it. A number out
// of the int range counts as missing.
struct FloorRange {
    bool hasDigit = false;
    std::optional<int32_t> start, end;
};
FloorRange parseFloorRange(const std::string& text);
// "%dF" of a floor.
std::string floorLabel(int32_t floor);

}  // namespace zel
