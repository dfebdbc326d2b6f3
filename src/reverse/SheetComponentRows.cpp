// Component-information rows: the sheet's own component record and the records of a
// multi-component table, completed from each other, split per number and ordered.
#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "foundation/NaturalOrder.h"
#include "reverse/SheetTableRows.h"

namespace zel {

namespace {

// The concrete grades a table may name, by grade index (the shared grade table's first nine).
constexpr std::array<std::string_view, 9> kTableConcreteGrades = {"C20", "C25", "C30", "C35", "C40",
                                                                  "C45", "C50", "C55", ">=60"};

// One common bit is enough, so a combined flag asks for any of its kinds, not for all of them.
bool componentCellHas(uint64_t kinds, uint64_t flag) { return (kinds & flag) != 0; }

float metres(double millimetres) { return float(millimetres * 0.001); }

// Maximal runs of characters outside the separators "\n", ",", "，", "\t".
std::vector<std::string> numberPieces(const std::string& text)
{
    std::vector<std::string> pieces;
    std::string current;
    for (size_t i = 0; i < text.size();) {
        // Holds the separator's length in bytes, as the full-width comma takes three in UTF-8.
        // Separators in a row make no empty pieces: "A1,,A2" gives A1 and A2.
        size_t sep = 0;
        if (text[i] == '\n' || text[i] == ',' || text[i] == '\t')
            sep = 1;
        else if (text.compare(i, 3, "，") == 0)
            sep = 3;
        if (sep) {
            if (!current.empty())
                pieces.push_back(std::move(current));
            // The string may just have been moved from, which leaves its content unspecified, so
            // it is cleared before reuse.
            current.clear();
            i += sep;
        } else {
            current += text[i++];
        }
    }
    if (!current.empty())
        pieces.push_back(std::move(current));
    return pieces;
}

// Looks for bytes with the high bit set, which UTF-8 uses for other characters. An empty text
// counts as ASCII.
bool isAsciiText(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

}  // namespace

// Takes the runs of digits as millimetres, whatever stands between them, and returns whether a
// field was written. Signs and decimal points only separate runs, so "3600.5" yields 3600 and 5.
bool parseDimensionText(PlateInfo& record, std::string_view text, bool forced)
{
    std::vector<int64_t> values;
    for (size_t i = 0; i < text.size();) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            ++j;
        int64_t v = 0;
        // A run too long for a number is no value.
        if (std::from_chars(text.data() + i, text.data() + j, v).ec == std::errc())
            values.push_back(v);
        i = j;
    }
    std::array<float*, 4> targets = {&record.length, &record.width, &record.thickness, &record.castThickness};
    const bool someEmpty = std::any_of(targets.begin(), targets.end(), [](const float* t) { return *t == 0; });
    bool set = false;
    // Four or more values, or forced, overwrite the fields by position, and values past the fourth
    // are dropped. Fewer values fill just the fields that are still zero: on an empty record
    // "3600*2400*60" sets length 3.6, width 2.4 and thickness 0.06, and castThickness stays 0.
    if (forced || values.size() >= 4 || (values.empty() && someEmpty)) {
        for (size_t k = 0; k < values.size() && k < targets.size(); ++k) {
            *targets[k] = metres(double(values[k]));
            set = true;
        }
        return set;
    }
    for (int64_t v : values)
        for (float* t : targets)
            if (*t == 0) {
                *t = metres(double(v));
                set = true;
                break;
            }
    return set;
}

bool parseConcreteGrade(PlateInfo& record, std::string_view text)
{
    // There are 12 initialisers for 13 slots, so the last entry is an empty view. The loops below
    // skip it: it would match any text and erase nothing, and they would never end.
    static constexpr std::array<std::string_view, 13> kSeparators = {" ", ",", ".", ":", ";", "|", "\t",
                                                                     "\n", "，", "。", "：", "；"};
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty())
        return false;
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    // After a removal the scan starts over, so mixed runs of separators go in any order. ": c30；"
    // comes out as "C30", which is index 2 in the grade table.
    for (bool again = true; again && !s.empty();) {
        again = false;
        for (std::string_view sep : kSeparators)
            if (!sep.empty() && s.size() >= sep.size() && s.compare(0, sep.size(), sep) == 0) {
                s.erase(0, sep.size());
                again = true;
                break;
            }
    }
    for (bool again = true; again && !s.empty();) {
        again = false;
        for (std::string_view sep : kSeparators)
            if (!sep.empty() && s.size() >= sep.size() && s.compare(s.size() - sep.size(), sep.size(), sep) == 0) {
                s.erase(s.size() - sep.size());
                again = true;
                break;
            }
    }
    if (s.empty())
        return false;
    // The whole remaining text must equal a table entry. "C30P6" is not recognised, and the record
    // then keeps its grade.
    for (size_t i = 0; i < kTableConcreteGrades.size(); ++i)
        if (s == kTableConcreteGrades[i]) {
            record.concreteGrade = int32_t(i);
            return true;
        }
    return false;
}

// Reads one value row into record, the kinds of each cell telling which field it fills, and notes
// the cell's header through link. Needs sheet.result to be set. Returns true when a value was
// taken, so false means the row held no component data.
bool parseComponentRow(DwgDraw_SingleSubPlate& sheet, PlateInfo& record, const CellRow& row,
                       const CellRow& headerRow, bool multi)
{
    if (row.size() < 2)
        return false;
    std::vector<RowKeyword>& links = multi ? sheet.result->headerLinks2 : sheet.result->headerLinks1;
    const auto link = [&](const tabItem* c, uint64_t mask) { linkCellHeader(links, c, headerRow, mask); };
    bool read = false;
    for (const tabItem* c : row) {
        const uint64_t k = c->kinds;
        const std::string& text = firstCellText(c);
        // Unreadable text becomes 0, and the numeric branches below treat 0 as no value, so a dash
        // or blank never overwrites a field.
        const int32_t integer = readCellInteger(text).value_or(0);
        const double number = readCellNumber(text).value_or(0.0);
        if (componentCellHas(k, CK_NUMBER)) {
            // The first text fills an empty number and the others are kept in numbers.
            // splitComponentNumbers later makes a record out of each.
            for (const textItem* t : c->texts) {
                if (t->text.empty())
                    continue;
                if (record.number.empty())
                    record.number = t->text;
                else
                    record.numbers.push_back(t->text);
                read = true;
            }
            link(c, 0x100);
        }
        if (componentCellHas(k, CK_COUNT | CK_PER_FLOOR | CK_TOTAL_COUNT) && integer != 0) {
            // A count that isn't marked as per floor is taken as the total, and so is a cell
            // carrying both marks.
            if (componentCellHas(k, CK_PER_FLOOR) && !componentCellHas(k, CK_TOTAL_COUNT)) {
                record.countPerFloor = integer;
                link(c, 0x80000400);
            } else {
                record.totalCount = integer;
                link(c, 0x1000000400);
            }
            read = true;
        }
        if (componentCellHas(k, CK_FLOOR_COUNT) && integer != 0) {
            record.floorCount = integer;
            link(c, 0x10000000);
            read = true;
        }
        if (componentCellHas(k, CK_WEIGHT) && number != 0) {
            if (componentCellHas(k, CK_TOTAL)) {
                record.totalWeight = float(number);
                link(c, 0x4000800);
            } else {
                record.weight = float(number);
                link(c, 0x800);
            }
            read = true;
        }
        if (componentCellHas(k, CK_VOLUME) && number != 0) {
            if (componentCellHas(k, CK_TOTAL)) {
                record.totalVolume = float(number);
                link(c, 0x4002000);
            } else {
                record.volume = float(number);
                link(c, 0x2000);
            }
            read = true;
        }
        const bool sized = (componentCellHas(k, CK_LENGTH) && componentCellHas(k, CK_WIDTH) && componentCellHas(k, CK_HEIGHT)) || componentCellHas(k, CK_SIZE);
        if (sized) {
            const bool set = parseDimensionText(record, text, false);
            // The header is linked once length and width are both known, even when this cell
            // didn't supply them; read also needs a value from this cell.
            if (record.length != 0 && record.width != 0) {
                link(c, 0x300001000);
                read = read || set;
            }
        } else if (number != 0) {
            if (componentCellHas(k, CK_LENGTH)) {
                record.length = metres(number);
                link(c, 0x1000);
                read = true;
            }
            if (componentCellHas(k, CK_WIDTH)) {
                record.width = metres(number);
                link(c, 0x100000000);
                read = true;
            }
            // A cell marked as elevation is not a thickness; its text is stored further down. With
            // the composite mark the value goes to castThickness.
            if (componentCellHas(k, CK_HEIGHT) && !componentCellHas(k, CK_ELEVATION)) {
                if (componentCellHas(k, CK_COMPOSITE)) {
                    record.castThickness = metres(number);
                    link(c, 0x600000000);
                } else {
                    record.thickness = metres(number);
                    link(c, 0x200000000);
                }
                read = true;
            }
        }
        if (componentCellHas(k, CK_FLOOR) && !text.empty()) {
            record.floorText = text;
            link(c, 0x40000000);
            read = true;
        }
        if (componentCellHas(k, CK_ELEVATION) && !text.empty()) {
            record.elevationText = text;
            link(c, 0x20000000);
            read = true;
        }
        // A remark leaves read unchanged, so a row with nothing but remarks doesn't count as
        // component data. Remarks from several cells are joined.
        if (componentCellHas(k, CK_REMARK)) {
            for (const textItem* t : c->texts) {
                if (!record.remark.empty())
                    record.remark += "，";
                record.remark += t->text;
            }
            link(c, 0x8000);
        }
        if (componentCellHas(k, CK_CONCRETE) && componentCellHas(k, CK_CONCRETE_GRADE_TEXT)) {
            const bool known = parseConcreteGrade(record, text);
            if (record.concreteGrade != 9)
                link(c, 0x100000);
            read = read || known;
        }
    }
    return read;
}

// Fills gaps in two stages: first from the main record into the others, then from the counts
// within each record. In the other order, the main record's computed totals would be copied into
// records that have their own unit weight, and would then no longer fit them.
void completeComponentRecords(TabPhaseResoult& result)
{
    std::vector<PlateInfo*> list;
    if (result.plate)
        list.push_back(result.plate.get());
    for (const auto& p : result.morePlates)
        list.push_back(p.get());
    if (list.empty())
        return;
    const PlateInfo& first = *list.front();
    if (list.size() > 1 && result.plate)
        for (size_t i = 1; i < list.size(); ++i) {
            PlateInfo& r = *list[i];
            if (r.concreteGrade == 9 && first.concreteGrade != 9)
                r.concreteGrade = first.concreteGrade;
            for (auto field : {&PlateInfo::number, &PlateInfo::floorText, &PlateInfo::elevationText})
                if ((r.*field).empty() && !(first.*field).empty())
                    r.*field = first.*field;
            for (auto field : {&PlateInfo::totalCount, &PlateInfo::countPerFloor})
                if (r.*field == 0 && first.*field != 0)
                    r.*field = first.*field;
            // One floor is taken as a default, so a different count in the main record replaces
            // it.
            if (r.floorCount == 1 && first.floorCount != 1)
                r.floorCount = first.floorCount;
            for (auto field : {&PlateInfo::thickness, &PlateInfo::castThickness, &PlateInfo::length, &PlateInfo::width,
                               &PlateInfo::weight, &PlateInfo::totalWeight, &PlateInfo::volume, &PlateInfo::totalVolume})
                if (r.*field == 0 && first.*field != 0)
                    r.*field = first.*field;
        }
    for (PlateInfo* r : list) {
        // Set before the division below, which needs a floor count other than zero.
        if (r->floorCount == 0)
            r->floorCount = 1;
        const int32_t floors = r->floorCount;
        // 3 per floor on 6 floors give a total of 18. The other way, 20 on 6 floors give 3 by
        // integer division, and 4 on 6 floors are raised from 0 to 1. With neither count known,
        // one per floor is assumed.
        if (r->totalCount == 0 && r->countPerFloor != 0)
            r->totalCount = r->countPerFloor * floors;
        else if (r->countPerFloor == 0 && r->totalCount != 0)
            r->countPerFloor = std::max(r->totalCount / floors, 1);
        else if (r->totalCount == 0 && r->countPerFloor == 0)
            r->countPerFloor = 1, r->totalCount = floors;
        if (r->totalCount != 0) {
            // The missing one of unit and total value follows from the other: 1.2 at a count of 18
            // gives a total of 21.6. If both are zero, both stay zero.
            const float n = float(r->totalCount);
            if (r->totalWeight == 0)
                r->totalWeight = r->weight * n;
            else if (r->weight == 0)
                r->weight = r->totalWeight / n;
            if (r->totalVolume == 0)
                r->totalVolume = r->volume * n;
            else if (r->volume == 0)
                r->volume = r->totalVolume / n;
        }
    }
}

// Number "A1,A2" with numbers holding "A3" leaves A1 in the record and appends copies for A2 and
// A3, alike except for the number. The copies go into result.morePlates, so a caller must not be
// iterating over that list.
void splitComponentNumbers(TabPhaseResoult& result, PlateInfo& record)
{
    const std::vector<std::string> pieces = numberPieces(record.number);
    std::vector<std::string> further;
    if (pieces.size() >= 2)
        further.assign(pieces.begin() + 1, pieces.end());
    for (const std::string& text : record.numbers)
        for (std::string& p : numberPieces(text))
            further.push_back(std::move(p));
    for (const std::string& number : further) {
        auto copy = std::make_shared<PlateInfo>(record);
        copy->numbers.clear();
        copy->number = number;
        result.morePlates.push_back(std::move(copy));
    }
    if (pieces.size() >= 2)
        record.number = pieces.front();
}

// ASCII numbers come before those with other characters; within each group natural order decides.
bool componentNumberLess(const PlateInfo& a, const PlateInfo& b)
{
    const bool pa = isAsciiText(a.number), pb = isAsciiText(b.number);
    if (pa != pb)
        return pa;
    return naturalOrderLess(a.number, b.number);
}

void sortComponentRecords(TabPhaseResoult& result)
{
    // Splitting appends to morePlates, so the loop runs over a copy of the list. The copy also
    // keeps the old main record alive when it is replaced below.
    std::vector<std::shared_ptr<PlateInfo>> before;
    if (result.plate)
        before.push_back(result.plate);
    before.insert(before.end(), result.morePlates.begin(), result.morePlates.end());
    for (const auto& r : before)
        splitComponentNumbers(result, *r);
    auto& more = result.morePlates;
    // unique removes neighbours only, so equal numbers are first brought together by plain
    // comparison. The sort is stable, so of several equal ones the record that came first stays.
    // The final order is set afterwards.
    std::stable_sort(more.begin(), more.end(), [](const auto& a, const auto& b) { return a->number < b->number; });
    more.erase(std::unique(more.begin(), more.end(), [](const auto& a, const auto& b) { return a->number == b->number; }),
               more.end());
    std::stable_sort(more.begin(), more.end(), [](const auto& a, const auto& b) { return componentNumberLess(*a, *b); });
    if (more.empty() || !result.plate)
        return;
    const PlateInfo& m = *more.front();
    const PlateInfo& plate = *result.plate;
    const bool sameNumber = std::any_of(more.begin(), more.end(), [&](const auto& r) { return r->number == plate.number; });
    // The main record gives way when it lacks a number or grade that the first of the others has,
    // or when its number occurs among the others too.
    if ((plate.number.empty() && !m.number.empty()) || (plate.concreteGrade == 9 && m.concreteGrade != 9) || sameNumber) {
        // The first record with an ASCII number is preferred, falling back to the front one. It is
        // assigned before being erased, so it stays alive and is not listed twice.
        auto chosen = std::find_if(more.begin(), more.end(), [](const auto& r) { return isAsciiText(r->number); });
        if (chosen == more.end())
            chosen = more.begin();
        result.plate = *chosen;
        more.erase(chosen);
    }
}

}  // namespace zel
