/*
 * Builds the 220 workbook in two passes over the same records. The first pass counts how many
 * four-column slots each bar kind and truss name needs, and keeps the truss groups, reinforcement
 * totals and embed keys in one BomColumnSets. The second pass turns those counts into column
 * positions, writes the two heading rows and then one row per plate, with a cursor in each entry
 * picking the next free slot. Both passes must skip and name rows in the same way, or a bar would
 * find no slot on its row.
 */
#include "statistics/Excel_220.h"

#include <algorithm>

#include "foundation/SharedNameTables.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/TabPhaseResoult.h"
#include "statistics/Excel_201.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"

namespace zel {

namespace {

bool isReinforcementRow(const rebarInfo& r) { return r.name.find("加强") != std::string::npos; }

}  // namespace

// The spec texts are recorded before the loop because the grouping of truss lines reads them. Bar
// rows are tallied per grade and diameter, and tripleCount ends as the largest tally in one
// component, not the sum: 3 rows in one component and 2 in another give 3 slots.
void Excel_220::collectListColumns(BomColumnSets& sets, const BomRecords& records)
{
    sets.barSlots.clear();
    sets.embeds.clear();
    Excel_201::recordTrussSpecTexts(sets, records);
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i])
            continue;
        const TabPhaseResoult& c = *records[i];
        for (const auto& r : c.rebars) {
            if (!r)
                continue;
            if (isReinforcementRow(*r)) {
                int32_t& n = sets.reinforcementCounts[int32_t(i)];
                // Added as unsigned numbers so that an overflowing sum wraps instead of being
                // undefined. The entry starts at zero on first use and is keyed by record index,
                // as trussGroups is.
                n = int32_t(uint32_t(n) + uint32_t(r->count));
                continue;
            }
            sets.barSlots[barKind{r->grade, diameterMm(r->radius)}].countOne();
        }
        sets.resetComponentCounters();
        std::vector<TrussLineGroup> groups =
            Excel_201::groupIdenticalTrussLinesNamed(sets.trussSpecTexts, trussEntriesOf(c));
        for (const TrussLineGroup& g : groups) {
            sets.trussNames[sets.groupName(g)].countOne();
        }
        sets.trussGroups[int32_t(i)] = std::move(groups);
        sets.resetComponentCounters();
        collectEmbedKeys(sets, c);
    }
}

// The first record alone decides the kind word: type 4 gives 预制楼梯清单. An empty list, a null first
// record or a type outside 0 to 4 gives 预制清单.
std::string Excel_220::listSheetName(const BomRecords& records)
{
    static const char* const words[] = {"板", "墙", "梁", "柱", "楼梯"};
    std::string name = "预制";
    if (!records.empty() && records.front() && records.front()->componentType >= 0 &&
        records.front()->componentType < 5)
        name += words[records.front()->componentType];
    return name + "清单";
}

std::u16string Excel_220::writeWorkbook(const std::string& folder, const BomRecords& records)
{
    const std::optional<Target> target = prepareTarget(folder, "-下料单_220.xlsx");
    if (!target)
        return {};
    xl::Book* book = xl::xlCreateXMLBookW();
    if (!book)
        return {};
    xl::Format* f = makeBomFormat(*book, {.wrap = true});
    xl::Sheet* s = book->addSheet(listSheetName(records));
    s->repeatRowsOnEveryPage(0, 1);  // the column headings

    BomColumnSets sets;
    collectListColumns(sets, records);

    // The later calls override parts of this range, so column 1 alone keeps the width 18.
    s->setCol(0, 6, 18);
    s->setCol(0, 0, 8);
    s->setCol(2, 4, 12);
    s->setCol(5, 5, 20);
    s->setCol(6, 6, 8);
    static const char* const heads[] = {"序号", "构建类型", "长（mm）", "宽（mm）", "厚度（mm）", "单构件砼体积（m³）", "数量"};
    for (int col = 0; col < 7; ++col) {
        s->writeStr(0, col, heads[col], f);
        s->setMerge(0, 1, col, col);
    }

    // S counts the slots handed out so far. With 2 slots for the first kind and 1 for the second,
    // their first columns are 7 and 15, and the trusses start at 7 + 4 * 3 = 19.
    int32_t S = 0;
    for (auto& [kind, e] : sets.barSlots) {
        e.firstColumn = 7 + 4 * S;
        S += e.tripleCount;
    }
    int32_t N = 0;
    // Walks the map in the same order as the loop above, so heading N stands over the slot that
    // firstColumn and cursor address later.
    for (const auto& [kind, e] : sets.barSlots) {
        const std::string title = tableText(SteelGradeNames, kind.grade) + " φ" + std::to_string(kind.diameter);
        for (int32_t j = 0; j < e.tripleCount; ++j, ++N) {
            const int col = 7 + 4 * N;
            s->writeStr(0, col, title, f);
            s->setMerge(0, 0, col, col + 3);
            s->writeStr(1, col, "长度（mm）", f);
            s->writeStr(1, col + 1, "单根钢筋重量（KG）", f);
            s->writeStr(1, col + 2, "数量", f);
            s->writeStr(1, col + 3, "总数量", f);
        }
    }
    const int32_t B = N;
    S = 0;
    for (auto& [name, e] : sets.trussNames) {
        e.firstColumn = 7 + 4 * B + 4 * S;
        S += e.tripleCount;
    }
    int32_t M = 0;
    for (const auto& [name, e] : sets.trussNames) {
        for (int32_t j = 0; j < e.tripleCount; ++j, ++M) {
            const int col = 7 + 4 * (B + M);
            s->writeStr(0, col, name, f);
            s->setMerge(0, 0, col, col + 3);
            s->writeStr(1, col, "长度（mm）", f);
            s->writeStr(1, col + 1, "单根重量", f);
            s->writeStr(1, col + 2, "数量", f);
            s->writeStr(1, col + 3, "总数量", f);
        }
    }
    // With 3 bar slots and 1 truss slot X is 23, and the embedded items begin at 24.
    const int X = 7 + 4 * (B + M);
    s->writeStr(0, X, "桁架加强筋", f);
    s->setMerge(0, 1, X, X);
    s->setCol(X, X, 15);
    int32_t k = 0;
    for (auto& [key, column] : sets.embeds) {
        // Keeps the item's ordinal, which the data rows add to X + 1 to reach the same column.
        column = k;
        s->writeStr(0, X + 1 + k, "物料: " + key.number + " / " + key.spec, f);
        s->setMerge(0, 1, X + 1 + k, X + 1 + k);
        ++k;
    }
    s->setCol(X + 1, X + 1 + k, 30);

    int row = 2;
    std::vector<std::pair<int, const rebarInfo*>> slotted;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i])
            continue;
        const TabPhaseResoult& c = *records[i];
        const std::vector<TrussLineGroup>& groups = sets.trussGroups[int32_t(i)];
        const auto reinforcement = sets.reinforcementCounts.find(int32_t(i));
        for (const PlateInfo* p : componentPlates(c)) {
            // The number is the record's position, so a null record leaves a gap and plates of one
            // record share a number.
            s->writeNum(row, 0, double(i + 1), f);
            s->writeStr(row, 1, p->number, f);
            s->writeNum(row, 2, double(metresToMm(p->length)), f);
            s->writeNum(row, 3, double(metresToMm(p->width)), f);
            s->writeNum(row, 4, double(metresToMm(p->thickness)), f);
            writeR3Cell(*s, row, 5, p->volume, f);
            s->writeNum(row, 6, p->totalCount, f);

            // The bars find their slots in record order; they are written in column order, so
            // the row's cells are appended rather than inserted.
            slotted.clear();
            for (const auto& r : c.rebars) {
                if (!r || isReinforcementRow(*r))
                    continue;
                const auto it = sets.barSlots.find(barKind{r->grade, diameterMm(r->radius)});
                // A used-up entry is skipped, because a further step of the cursor would write
                // into the next kind's columns.
                if (it == sets.barSlots.end() || it->second.cursor >= it->second.tripleCount)
                    continue;
                trussNameEntry& e = it->second;
                slotted.emplace_back(e.firstColumn + 4 * e.cursor, r.get());
                ++e.cursor;
            }
            std::sort(slotted.begin(), slotted.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [x, r] : slotted) {
                s->writeNum(row, x, double(metresToMm(r->unitLength)), f);
                writeR3Cell(*s, row, x + 1, r->unitWeight, f);
                s->writeNum(row, x + 2, r->count, f);
                // Multiplied as doubles, so two large counts cannot overflow an integer; 12 plates
                // with 8 bars each give 96.
                s->writeNum(row, x + 3, double(p->totalCount) * double(r->count), f);
            }
            for (const TrussLineGroup& g : groups) {
                walkingReinforcement& first = *g.front().first;
                const auto it = sets.trussNames.find(sets.groupName(g));
                if (it == sets.trussNames.end() || it->second.cursor >= it->second.tripleCount)
                    continue;
                trussNameEntry& e = it->second;
                const int x = e.firstColumn + 4 * e.cursor;
                const int32_t members = int32_t(g.size());
                s->writeNum(row, x, double(metresToMm(first.computeLength(-1))), f);
                const rebarInfo* kept = trussRowKeeping(c, &first);
                // The kept row's weight stands for the whole group and is divided by its members;
                // without such a row the truss computes its own weight.
                writeR3Cell(*s, row, x + 1, kept ? kept->totalWeight / float(members) : first.computeWeight(-1), f);
                s->writeNum(row, x + 2, members, f);
                s->writeNum(row, x + 3, double(p->totalCount) * double(members), f);
                ++e.cursor;
            }
            // The next plate fills the slots from the start again. Without this the second plate
            // of a record would find them used up and lose its bars.
            sets.resetCursors();
            if (reinforcement != sets.reinforcementCounts.end() && reinforcement->second != 0)
                s->writeNum(row, X, reinforcement->second, f);
            for (const auto& [key, column] : sets.embeds) {
                const int32_t count = embedCountOf(c, key);
                if (count >= 1)
                    s->writeNum(row, X + 1 + column, count, f);
                else
                    s->writeStr(row, X + 1 + column, "", f);
            }
            ++row;
        }
    }
    return saveAndRelease(book, *target);
}

}  // namespace zel
