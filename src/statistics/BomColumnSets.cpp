/*
 * Gathers from component records what the columns of a quantity table are made of, and the values
 * that go under them. The collect functions fill the maps of a BomColumnSets with the bar kinds
 * and embed keys met; barKindTotals and embedCountOf then look up one such kind or key in one
 * record. Truss bars take a longer path: trussEntriesOf repeats each row's bar by its count, and
 * groupTrussLines sorts the chord lines of those entries into groups of equal shape and name. Both
 * the collecting and the lookup round diameters through diameterMm, so they agree on what counts
 * as the same kind. The rest are helpers for cell formats, the note text and floor ranges.
 */
#include "statistics/BomColumnSets.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

#include "geometry/SingleLine.h"
#include "foundation/SharedNameTables.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/TabPhaseResoult.h"
#include "varkon/VarkonWorkbook.h"
#include "vorn/core/UTFString.h"
#include "xl/Book.h"

namespace zel {

// Byte order of UTF-8 equals code point order, which differs from UTF-16 order only when surrogate
// pairs occur. U+10000 starts with byte F0 and sorts after U+FFFD by bytes, but its first UTF-16
// unit D800 sorts before FFFD. Texts without a four-byte character can therefore be compared
// directly.
int compareAsUtf16(const std::string& a, const std::string& b)
{
    auto hasFourByte = [](const std::string& t) {
        for (unsigned char c : t)
            if (c >= 0xF0)
                return true;
        return false;
    };
    if (hasFourByte(a) || hasFourByte(b)) {
        const std::u16string& wa = VORN::UTFString(a).asWStr();
        const std::u16string& wb = VORN::UTFString(b).asWStr();
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return a.compare(b);  // texts that decode alike still stay apart
}

// Kind decides first, then number, then spec. Maps keyed by embedKey iterate in this order.
bool embedKey::operator<(const embedKey& o) const
{
    if (kind != o.kind)
        return kind < o.kind;
    if (const int c = compareAsUtf16(number, o.number))
        return c < 0;
    return compareAsUtf16(spec, o.spec) < 0;
}

// The pointer leads into the map, so it holds as long as that entry does. Null means the bar has
// no text of its own here.
const std::string* BomColumnSets::specTextOf(const walkingReinforcement* bar) const
{
    const auto it = trussSpecTexts.find(bar);
    return it == trussSpecTexts.end() ? nullptr : &it->second;
}

// The first bar can speak for the group because grouping puts together just those lines whose name
// texts are equal. An empty group or a null first bar gives an empty name.
std::string BomColumnSets::groupName(const TrussLineGroup& group) const
{
    if (group.empty() || !group.front().first)
        return {};
    if (const std::string* spec = specTextOf(group.front().first.get()))
        return *spec;
    return group.front().first->getSpecificationName();
}

// Leaves the per-component counters alone, as resetComponentCounters leaves the cursors, so the
// two can be reset at different times.
void BomColumnSets::resetCursors()
{
    for (auto& [name, e] : trussNames)
        e.cursor = 0;
    for (auto& [d, e] : barDiameters)
        e.cursor = 0;
    for (auto& [k, e] : barSlots)
        e.cursor = 0;
}

void BomColumnSets::resetComponentCounters()
{
    for (auto& [name, e] : trussNames)
        e.perComponent = 0;
    for (auto& [d, e] : barDiameters)
        e.perComponent = 0;
    for (auto& [k, e] : barSlots)
        e.perComponent = 0;
}

const std::string& steelGradeText(int32_t grade)
{
    // The table is read once, on the first call. The strings then stay at fixed addresses, which
    // collectBarKinds relies on when it compares names by pointer.
    static const std::array<std::string, 10> names = [] {
        std::array<std::string, 10> out;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = tableText(SteelGradeNames, int32_t(i));
        return out;
    }();
    static const std::string none;
    // Grades below 0 or above 9 share one empty string.
    return grade >= 0 && size_t(grade) < names.size() ? names[size_t(grade)] : none;
}

// The radius is in metres: 0.006 gives 12. Rounding, rather than cutting off, absorbs float error,
// so a result of 11.9999 still becomes 12.
int32_t diameterMm(float radius)
{
    return int32_t(roundHalfAway(double(radius * 2000.0f)));
}

// The main plate comes first and empty entries are left out. The pointers are borrowed, so the
// record must outlive the result.
std::vector<const PlateInfo*> componentPlates(const TabPhaseResoult& record)
{
    std::vector<const PlateInfo*> out;
    if (record.plate)
        out.push_back(record.plate.get());
    for (const auto& more : record.morePlates)
        if (more)
            out.push_back(more.get());
    return out;
}

// These are hints to the processor; leaving them out would change the speed but not the result.
void prefetchTrussRows(const TabPhaseResoult& record)
{
    for (const auto& row : record.trusses)
        if (const rebarInfo* r = row.get()) {
            __builtin_prefetch(&r->unitLength);
            __builtin_prefetch(&r->trussBar);
        }
}

// An entry's row is the index in record.trusses, with empty rows counted. Rows with count 2, an
// empty row and a row with count 1 give entries for rows 0, 0 and 2, provided both have a bar.
std::vector<TrussBarEntry> trussEntriesOf(const TabPhaseResoult& record)
{
    prefetchTrussRows(record);
    std::vector<TrussBarEntry> entries;
    size_t total = 0;
    for (const auto& row : record.trusses)
        if (row)
            total += size_t(std::clamp(row->count, 0, 10000));
    // An upper limit, since rows without a bar are counted but add no entries. Negative counts
    // reserve nothing, and the loop below likewise skips them.
    entries.reserve(total);
    for (size_t t = 0; t < record.trusses.size(); ++t) {
        const auto& row = record.trusses[t];
        if (!row)
            continue;
        std::shared_ptr<walkingReinforcement> bar = trussBarOfSetting(*row);
        if (!bar)
            continue;
        // A recognised count is bounded by what a component can hold, not trusted as a size.
        const int32_t n = std::min(row->count, 10000);
        for (int32_t i = 0; i < n; ++i)
            entries.push_back({bar, int32_t(t)});
    }
    return entries;
}

BarKindTotals barKindTotals(const TabPhaseResoult& record, const barKind& kind)
{
    BarKindTotals totals;
    for (const auto& r : record.rebars) {
        // Compares the rounded diameter, so radii 0.006 and 0.00601 both count as 12.
        if (r && r->grade == kind.grade && diameterMm(r->radius) == kind.diameter) {
            totals.length += r->totalLength;
            totals.weight += r->totalWeight;
            // Tells a record without such bars from one whose bars add up to zero.
            totals.matched = true;
        }
    }
    return totals;
}

int32_t embedCountOf(const TabPhaseResoult& record, const embedKey& key)
{
    int32_t count = 0;
    for (const auto* list : {&record.embeds1, &record.embeds2, &record.embeds3})
        for (const auto& e : *list)
            if (e && e->kind == key.kind && e->name == key.number && e->spec == key.spec)
                count = e->count;
    // A later match replaces an earlier one, so the counts are not added up. Without a match the
    // result is 0.
    return count;
}

// Looks for the very same bar object, not an equal one. The row returned belongs to the record.
const rebarInfo* trussRowKeeping(const TabPhaseResoult& record, const walkingReinforcement* bar)
{
    for (const auto& row : record.trusses)
        if (row && row->trussBar.get() == bar)
            return row.get();
    return nullptr;
}

std::string trussDiameterText(walkingReinforcement& bar, const char* separator)
{
    // The radii are read from the parts, so the geometry is brought up to date first.
    bar.updateGeometry();
    std::string text;
    for (int i = 0; i < 3; ++i) {
        const auto& part = bar.bars[size_t(i)];
        if (i > 0)
            text += separator;
        // A missing part is written as 0, which keeps three positions in the text: radii 0.005 and
        // 0.004 without a third part give 10/8/0 with "/" as separator.
        text += std::to_string(part ? diameterMm(part->radius) : 0);
    }
    return text;
}

namespace {

// The rows of all records, in order, so the rows can be fetched ahead across records: they lie
// apart in memory.
template <class Row, class RowsOf>
std::vector<const Row*> rowsOfRecords(const std::vector<std::shared_ptr<TabPhaseResoult>>& records, RowsOf rowsOf)
{
    // Empty records and rows are dropped here, so callers can dereference each pointer without a
    // test. The records keep ownership.
    std::vector<const Row*> rows;
    for (const auto& record : records)
        if (record)
            rowsOf(*record, [&](const std::shared_ptr<Row>& row) {
                if (row)
                    rows.push_back(row.get());
            });
    return rows;
}

constexpr size_t kRowsAhead = 8;

}  // namespace

void collectBarKinds(BomColumnSets& sets, const std::vector<std::shared_ptr<TabPhaseResoult>>& records)
{
    const std::vector<const rebarInfo*> rows =
        rowsOfRecords<rebarInfo>(records, [](const TabPhaseResoult& r, const auto& add) {
            for (const auto& row : r.rebars) add(row);
        });
    // The grade name looked up last, with its kinds, and the kind added last: consecutive bars
    // mostly share a grade and often a diameter, so the name's map is found once per change of
    // grade and a repeated kind is not looked up again.
    const std::string* lastName = nullptr;
    // Stays valid between changes of name because nothing is added to sets.barKinds in that time.
    std::map<barKind, int32_t>* kinds = nullptr;
    barKind last;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i + kRowsAhead < rows.size()) {
            __builtin_prefetch(&rows[i + kRowsAhead]->radius);
            __builtin_prefetch(&rows[i + kRowsAhead]->grade);
        }
        const rebarInfo& r = *rows[i];
        const std::string& name = steelGradeText(r.grade);
        const barKind kind{r.grade, diameterMm(r.radius)};
        // Comparing addresses is enough, as steelGradeText returns references to fixed strings.
        // The first bar takes this branch because lastName is null, so last is not read before it
        // is set. For kinds 12, 12 and 16 of one grade, the second is skipped and the third goes
        // into the map already found.
        if (&name != lastName) {
            kinds = &sets.barKinds[name];
            lastName = &name;
        } else if (kind == last) {
            continue;
        }
        // Keeps the value of a kind that is already there, so collecting more records into the
        // same sets does not reset it.
        kinds->try_emplace(kind, 0);
        last = kind;
    }
}

void collectEmbedKeys(BomColumnSets& sets, const std::vector<std::shared_ptr<TabPhaseResoult>>& records)
{
    const std::vector<const embedInfo*> items =
        rowsOfRecords<embedInfo>(records, [](const TabPhaseResoult& r, const auto& add) {
            for (const auto* list : {&r.embeds1, &r.embeds2, &r.embeds3})
                for (const auto& e : *list) add(e);
        });
    for (size_t i = 0; i < items.size(); ++i) {
        if (i + kRowsAhead < items.size()) {
            __builtin_prefetch(&items[i + kRowsAhead]->kind);
            __builtin_prefetch(&items[i + kRowsAhead]->spec);
        }
        const embedInfo& e = *items[i];
        // The embed's name fills the key's number field, matching the comparison in embedCountOf.
        // An equal embed met again changes nothing.
        sets.embeds.try_emplace(embedKey{e.name, e.spec, e.kind}, 0);
    }
}

// Does the same for one record, reading it directly without a list of rows or prefetching.
void collectEmbedKeys(BomColumnSets& sets, const TabPhaseResoult& record)
{
    for (const auto* list : {&record.embeds1, &record.embeds2, &record.embeds3})
        for (const auto& e : *list)
            if (e)
                sets.embeds.try_emplace(embedKey{e->name, e->spec, e->kind}, 0);
}

// Adds a new format to the book on each call, so a caller should keep the result for cells that
// look alike.
xl::Format* makeBomFormat(xl::Book& book, const BomFormatSpec& spec)
{
    xl::Format* f = book.addFormat();
    // A font is made just for bold or coloured text; otherwise the format keeps its default one.
    // Negative colours mean unset, which leaves 0 usable as a colour.
    if (spec.bold || spec.fontColour >= 0) {
        xl::Font* font = book.addFont();
        font->setBold(spec.bold);
        if (spec.fontColour >= 0)
            font->setColor(spec.fontColour);
        f->setFont(font);
    }
    f->setAlignH(spec.left ? xl::ALIGNH_LEFT : xl::ALIGNH_CENTER);
    f->setAlignV(spec.bottom ? xl::ALIGNV_BOTTOM : xl::ALIGNV_CENTER);
    if (spec.fill >= 0) {
        // The foreground colour shows only with a fill pattern, so the solid pattern is set along
        // with it.
        f->setFillPattern(xl::FILLPATTERN_SOLID);
        f->setPatternForegroundColor(spec.fill);
    }
    if (spec.border)
        f->setBorder(xl::BORDERSTYLE_THIN);
    f->setWrap(spec.wrap);
    return f;
}

std::string bomNoteText()
{
    static const char* const items[] = {
        "*本BOM表为复杂表格，请确保您在使用本表格时已完全了解详细的填写规则。",
        "* 第一行数据为示例填写数据，供参考。正式填写时请自行删除。",
        "* 请勿更换变动表头信息，否则系统无法识别，可能导致数据导入失败。",
        "* 请勿使用数据源不在本表格中的函数公式，否则系统无法识别，可能导致数据导入失败。",
        "* 本表需要使用 Microsoft Office Excel 填写。使用WPS等软件填写的数据可能导致数据导入失败。",
        "* 工作表2与工作表3为您的钢筋数据库与物料数据库信息，供您查询编码。",
        "* 钢筋与物料的选择直接填写对应编码即可。",
        "* 如钢筋与物料的填写项不够，可以通过复制列的方式，自行添加更多钢筋与物料的填写项。"};
    std::string text;
    for (const char* item : items) {
        // Three tabs go between the notes and none before the first, so the result is one line of
        // text.
        if (!text.empty())
            text += "\t\t\t";
        text += item;
    }
    return text;
}

namespace {

// Tests ASCII alone. It also works for bytes of multi-byte characters, which may be negative as
// char and are not valid arguments for std::isdigit.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The minus is also a sign; parseFloorRange tells the two apart by position.
bool isSeparator(char c) { return c == '-' || c == '~' || c == '\\' || c == '/'; }

// Reads the half-open range [from, to). The plus is skipped because std::from_chars accepts only a
// minus. A value too large for 32 bits, such as 3000000000, gives no value.
std::optional<int32_t> floorValue(const std::string& text, size_t from, size_t to)
{
    if (from < to && text[from] == '+')
        ++from;
    int32_t value = 0;
    const char* first = text.data() + from;
    const char* last = text.data() + to;
    const auto r = std::from_chars(first, last, value);
    if (r.ec != std::errc() || r.ptr != last)
        return std::nullopt;
    return value;
}

// One chord line of one bar with all that decides its group. The hash is a quick first test; bar
// and line say where it came from and take no part in the comparison.
struct KeyedLine {
    uint32_t hash = 0;
    int32_t typeIndex = 0;
    int32_t lengthEntry = 0;
    std::string name;
    std::vector<int32_t> offsets;
    std::shared_ptr<walkingReinforcement> bar;
    int32_t line = 0;

    // Ties references, so the result must not outlive the object. Comparison goes through the
    // fields in the order given.
    auto values() const { return std::tie(typeIndex, lengthEntry, name, offsets); }
};

// One chord line met by an entry: its key (an index into the keys of all bars) and the first row
// that met that key.
struct MetLine {
    uint32_t key = 0;
    int32_t firstRow = 0;
};

// Values by key in the order first met: a linear search while there are few keys (a component
// has a handful of truss bars), a map once there are many.
template <class Key, class Value>
class FirstMet {
public:
    // The value kept for key, or value kept for it now, and whether it was added. The pointer
    // holds until the next call.
    std::pair<Value*, bool> tryEmplace(const Key& key, const Value& value)
    {
        // An empty index_ marks the linear stage. With 24 keys stored, the 25th different key
        // moves everything into the map, and from then on index_ is never empty, so this branch is
        // not taken again.
        if (index_.empty()) {
            for (auto& [k, v] : items_)
                if (k == key)
                    return {&v, false};
            if (items_.size() < kLinear) {
                items_.emplace_back(key, value);
                return {&items_.back().second, true};
            }
            for (const auto& [k, v] : items_)
                index_.emplace(k, v);
            items_.clear();
        }
        const auto [it, added] = index_.try_emplace(key, value);
        return {&it->second, added};
    }

private:
    static constexpr size_t kLinear = 24;
    std::vector<std::pair<Key, Value>> items_;
    std::map<Key, Value> index_;
};

}  // namespace

// Builds an open-addressing hash table. The capacity is a power of two and at least twice the
// number of texts, so empty slots remain and probing ends: 20 texts get 64 slots. The slots point
// at the strings in the map, which must therefore outlive the index.
TrussSpecTextIndex::TrussSpecTextIndex(const std::map<const walkingReinforcement*, std::string>& texts)
{
    size_t capacity = 16;
    while (capacity < 2 * texts.size()) capacity <<= 1;
    slots_.assign(capacity, {nullptr, nullptr});
    for (const auto& [bar, text] : texts) {
        if (!bar)
            continue;  // a null key is never looked up: the grouping passes over empty entries
        size_t at = slotOf(bar);
        while (slots_[at].first)
            at = (at + 1) & (slots_.size() - 1);
        slots_[at] = {bar, &text};
    }
}

// Multiplying spreads the pointer's bits, since its low bits vary little because of alignment. The
// mask works as a remainder only because the capacity is a power of two.
size_t TrussSpecTextIndex::slotOf(const walkingReinforcement* bar) const
{
    const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(bar)) * 0x9E3779B97F4A7C15ull;
    return size_t(h >> 24) & (slots_.size() - 1);
}

const std::string* TrussSpecTextIndex::find(const walkingReinforcement* bar) const
{
    // A null key marks an empty slot, so null itself is refused before the search.
    if (!bar)
        return nullptr;
    // Follows the same steps as the constructor, wrapping at the end; the first empty slot proves
    // that the bar is absent.
    for (size_t at = slotOf(bar); slots_[at].first; at = (at + 1) & (slots_.size() - 1))
        if (slots_[at].first == bar)
            return slots_[at].second;
    return nullptr;
}

namespace {

// The grouping, the name text of a bar given by specTextOf (null: the bar's own name).
template <class SpecTextOf>
std::vector<TrussLineGroup> groupTrussLinesNamed(const std::vector<TrussBarEntry>& entries, SpecTextOf specTextOf)
{
    const auto H = [](std::string_view bytes) { return trussLineByteHash(bytes); };
    // The keys of all bars, each bar's one after another; lines name them by index.
    std::vector<KeyedLine> keys;
    std::vector<MetLine> lines;
    lines.reserve(entries.size());
    // Maps a key's hash to the row that first met it. Bars from rows 0 and 2 with the same key
    // both get row 0, which brings their lines together in the sort.
    FirstMet<uint32_t, int32_t> firstRowOf;
    // A truss row repeats its bar as often as it counts: the keys of a bar are made once. The
    // entries of one row come one after another, so the bar met last is tried first.
    FirstMet<const walkingReinforcement*, std::pair<uint32_t, uint32_t>> keysOfBar;
    const walkingReinforcement* lastBar = nullptr;
    std::pair<uint32_t, uint32_t> lastKeys{0, 0};
    std::vector<float> lengths;
    // The bars lie apart in memory: all are fetched before the first is read.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].bar && (i == 0 || entries[i].bar != entries[i - 1].bar)) {
            __builtin_prefetch(&entries[i].bar->removed);
            __builtin_prefetch(&entries[i].bar->bars);
        }
    for (const TrussBarEntry& entry : entries) {
        walkingReinforcement* bar = entry.bar.get();
        // A removed bar adds no lines, whatever its row counts.
        if (!bar || bar->removed)
            continue;
        if (bar != lastBar) {
            // Stores where the bar's keys will start, with a count of 0 that is filled in after
            // they are made. The pointer can be used until then because keysOfBar is not called
            // again in between.
            const auto [known, added] = keysOfBar.tryEmplace(bar, {uint32_t(keys.size()), 0});
            lastBar = bar;
            if (added) {
                bar->updateGeometry();
                const std::shared_ptr<RebarData> chord = bar->bars[0];
                if (chord) {
                    lengths.clear();
                    {
                        // The lock covers reading the lengths; the keys are made after it is
                        // released.
                        std::lock_guard lock(chord->mutex);
                        for (SingleLine& line : chord->editShape().lines)
                            lengths.push_back(line.getLength());
                    }
                    const std::string* text = specTextOf(bar);
                    const std::string& name = text ? *text : bar->specName;
                    for (size_t n = 0; n < lengths.size(); ++n) {
                        KeyedLine k;
                        k.typeIndex = bar->typeIndex;
                        // Lengths are rounded to the millimetre, so lines that differ by less
                        // usually fall together: 3.2 becomes 3200 and the entry 35200.
                        k.lengthEntry = int32_t(roundHalfAway(double(lengths[n] * 1000.0f))) + 32000;
                        k.name = name;
                        k.offsets = bar->segmentEndOffsets(int32_t(n));
                        k.hash = trussKeyHash(k.typeIndex, k.lengthEntry, k.name, k.offsets, H);
                        k.bar = entry.bar;
                        k.line = int32_t(n);
                        keys.push_back(std::move(k));
                    }
                }
                // The bar's keys are the ones just made (none without a chord).
                known->second = uint32_t(keys.size()) - known->first;
            }
            lastKeys = *known;
        }
        // The bar's keys are added again for each entry, so a row that counts 3 contributes each
        // chord line three times.
        for (uint32_t k = lastKeys.first; k < lastKeys.first + lastKeys.second; ++k)
            lines.push_back({k, *firstRowOf.tryEmplace(keys[k].hash, entry.row).first});
    }
    // Order is by first row, then hash, then values. Stability keeps equal lines in entry order,
    // so the first bar met leads its group and gives it its name.
    std::stable_sort(lines.begin(), lines.end(), [&](const MetLine& a, const MetLine& b) {
        if (a.firstRow != b.firstRow)
            return a.firstRow < b.firstRow;
        const KeyedLine &ka = keys[a.key], &kb = keys[b.key];
        // The hash is compared as a signed number, which fixes the order of groups within a row:
        // 0x80000000 comes before 1.
        if (ka.hash != kb.hash)
            return int32_t(ka.hash) < int32_t(kb.hash);
        // Hashes can collide, so the values decide. Lines with the same key index are equal
        // without comparing them.
        return a.key != b.key && ka.values() < kb.values();
    });
    std::vector<TrussLineGroup> groups;
    for (size_t i = 0; i < lines.size(); ++i) {
        const KeyedLine& key = keys[lines[i].key];
        // Equal lines are neighbours after the sort, so a look at the previous line is enough. A
        // row with count 3 whose chord has two different lines gives two groups of three; if the
        // lines are alike, one group of six.
        if (i == 0 || (lines[i - 1].key != lines[i].key &&
                       (key.hash != keys[lines[i - 1].key].hash || key.values() != keys[lines[i - 1].key].values())))
            groups.emplace_back();
        groups.back().emplace_back(key.bar, key.line);
    }
    return groups;
}

}  // namespace

std::vector<TrussLineGroup> groupTrussLines(const std::vector<TrussBarEntry>& entries,
                                            const std::map<const walkingReinforcement*, std::string>* specTexts)
{
    return groupTrussLinesNamed(entries, [specTexts](const walkingReinforcement* bar) -> const std::string* {
        // Without a map, each line is named by its bar's own specName.
        if (!specTexts)
            return nullptr;
        const auto it = specTexts->find(bar);
        return it == specTexts->end() ? nullptr : &it->second;
    });
}

std::vector<TrussLineGroup> groupTrussLines(const std::vector<TrussBarEntry>& entries,
                                            const TrussSpecTextIndex& specTexts)
{
    return groupTrussLinesNamed(entries, [&specTexts](const walkingReinforcement* bar) { return specTexts.find(bar); });
}

// Reads a start and an optional end and ignores other text around them. "-2~5F" gives -2 and 5,
// "3-5" gives 3 and 5, "3~-1" gives 3 and -1, and "3F" gives a start alone.
FloorRange parseFloorRange(const std::string& text)
{
    // Digits, signs and separators are ASCII, so the UTF-8 bytes are read one by one.
    FloorRange out;
    const size_t n = text.size();
    size_t s = 0;
    while (s < n && !isDigit(text[s]))
        ++s;
    if (s == n)
        return out;
    // Set even if the number turns out too large, so a text without digits can be told from one
    // with an unreadable value.
    out.hasDigit = true;
    size_t e = s;
    while (e < n && isDigit(text[e]))
        ++e;
    // A sign counts only when it stands directly before the digits.
    if (s > 0 && (text[s - 1] == '+' || text[s - 1] == '-'))
        --s;
    out.start = floorValue(text, s, e);
    size_t r = e;
    while (r < n && !isSeparator(text[r]))
        ++r;
    // A separator at the very end has nothing after it, so "3-" has no end.
    if (r < n && r + 1 < n) {
        size_t s2 = r + 1;
        while (s2 < n && !isDigit(text[s2]))
            ++s2;
        if (s2 < n) {
            size_t e2 = s2;
            while (e2 < n && isDigit(text[e2]))
                ++e2;
            // The character at r is the separator itself and can't serve as a sign too. In "3-5"
            // the 5 follows it directly and stays positive; in "3~-1" the minus comes after the
            // separator and is taken in.
            if (s2 > r + 1 && (text[s2 - 1] == '+' || text[s2 - 1] == '-'))
                --s2;
            out.end = floorValue(text, s2, e2);
        }
    }
    return out;
}

// Floors below zero keep their sign: -1 gives "-1F".
std::string floorLabel(int32_t floor) { return std::to_string(floor) + "F"; }

}  // namespace zel
