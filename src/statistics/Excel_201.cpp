/*
 * Builds the bill-of-materials workbook of template 201 in a collecting and a writing pass, naming
 * trusses by the text of the truss row that made the bar. recordTrussSpecTexts notes the text of
 * each bar and the designations under each text; collectBomColumns201 groups and counts with an
 * index over these texts, and trussTitle reads the designations for the headings. writeWorkbook
 * then numbers the collected columns and fills one row per plate from the same BomColumnSets. The
 * texts have to be recorded before the grouping, since both the groups and their column names
 * depend on them.
 */
#include "statistics/Excel_201.h"

#include "foundation/RebarGrades.h"
#include "foundation/SharedNameTables.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/TabPhaseResoult.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"

namespace zel {

std::vector<TrussLineGroup> Excel_201::groupIdenticalTrussLinesNamed(
    const std::map<const walkingReinforcement*, std::string>& specTexts, const std::vector<TrussBarEntry>& entries)
{
    // Handing over the map, where template 200 passes null, makes the recorded texts the key.
    // collectBomColumns201 calls the overload that takes the index instead, so a change of the key
    // rule has to reach both.
    return groupTrussLines(entries, &specTexts);
}

// One walk fills two tables: trussSpecTexts leads from a bar to its row's text, specNames from
// that text to the designations found under it, with a count of each. Null rows and rows that make
// no bar leave no entry in either.
void Excel_201::recordTrussSpecTexts(BomColumnSets& sets, const BomRecords& records)
{
    // Bars made one after another mostly lie in ascending order: each is offered at the place
    // after the one recorded last, where the map takes it without a search.
    auto hint = sets.trussSpecTexts.end();
    for (const auto& record : records) {
        if (!record)
            continue;
        prefetchTrussRows(*record);
        for (const auto& row : record->trusses) {
            if (!row)
                continue;
            const std::shared_ptr<walkingReinforcement> bar = trussBarOfSetting(*row);
            if (!bar)
                continue;
            // If a bar turns up again, try_emplace keeps the text recorded first. It returns an
            // entry in both cases, never end(), so std::next is valid. The hint affects only
            // speed: a bar out of order still lands in its right place.
            hint = std::next(sets.trussSpecTexts.try_emplace(hint, bar.get(), row->name));
            // Counted even when the bar was already in the map, so a second row with another text
            // still gets the designation listed under its own text.
            ++sets.specNames[row->name][bar->getSpecificationName()];
        }
    }
}

void Excel_201::collectBomColumns201(BomColumnSets& sets, const BomRecords& records, int32_t)
{
    sets.barKinds.clear();
    sets.embeds.clear();
    // Has to come before the index below, which is built from the map filled here.
    recordTrussSpecTexts(sets, records);
    // The name texts are looked up for every bar and every group: in a table, not the tree.
    const TrussSpecTextIndex specTexts(sets.trussSpecTexts);
    collectBarKinds(sets, records);
    collectEmbedKeys(sets, records);
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i])
            continue;
        const TabPhaseResoult& c = *records[i];
        std::vector<TrussLineGroup> groups = groupTrussLines(trussEntriesOf(c), specTexts);
        for (const TrussLineGroup& g : groups) {
            // The group's name as sets.groupName gives it, its text looked up in the index.
            const walkingReinforcement* first = g.empty() ? nullptr : g.front().first.get();
            const std::string* spec = specTexts.find(first);
            // An empty group counts under the empty name, and a bar without a recorded text under
            // its own designation. The key must equal what sets.groupName returns later, because
            // writeWorkbook finds the columns by that name.
            sets.trussNames[!first ? std::string() : spec ? *spec : first->getSpecificationName()].countOne();
        }
        sets.trussGroups[int32_t(i)] = std::move(groups);
        // Starts the next component at zero, so a name gets as many triples as its most demanding
        // component needs, not as many as all components together.
        sets.resetComponentCounters();
    }
}

namespace {

struct Formats201 {
    xl::Format *bar, *head, *wrap, *cell, *note;
};

// The title of a truss name's columns: the name with the chord A, web and chord B diameters of
// the first designation recorded under it.
std::string trussTitle(const BomColumnSets& sets, const std::string& key)
{
    // A key with no designation recorded, such as a bar's own name, serves as the designation
    // itself.
    std::string specName = key;
    const auto it = sets.specNames.find(key);
    if (it != sets.specNames.end() && !it->second.empty())
        specName = it->second.begin()->first;
    // The first type name that contains the designation anywhere in its text gives the index.
    // Without a match it stays 0 and the lookups below run with the first type.
    int32_t index = 0;
    for (size_t i = 0; i < TrussTypeNames.size(); ++i) {
        if (TrussTypeNames[i].asUTF8().find(specName) != std::string::npos) {
            index = int32_t(i);
            break;
        }
    }
    // The lookups give metres, so 0.008 becomes 8. Rounding matters because a plain cast would
    // turn 7.9999 into 7. The web goes between the chords in the title: chords 8 and 10 with web 5
    // under the key X read X(8.5.10).
    const int64_t a = roundHalfAway(double(lookupWalkingChordDiameterA(index, &specName, false) * 1000.0f));
    const int64_t b = roundHalfAway(double(lookupWalkingChordDiameterB(index, &specName, false) * 1000.0f));
    const int64_t w = roundHalfAway(double(lookupWalkingWebDiameter(index, &specName, false) * 1000.0f));
    return "钢筋：" + key + "(" + std::to_string(a) + "." + std::to_string(w) + "." + std::to_string(b) +
           ") / 直径：mm";
}

}  // namespace

std::u16string Excel_201::writeWorkbook(const std::string& folder, const BomRecords& records)
{
    const std::optional<Target> target = prepareTarget(folder, "-下料单_201.xlsx");
    if (!target)
        return {};
    xl::Book* book = xl::xlCreateXMLBookW();
    if (!book)
        return {};
    Formats201 f{};
    f.bar = makeBomFormat(*book, {.bold = true, .fontColour = xl::COLOR_LIGHTBLUE, .border = true, .wrap = true});
    f.head = makeBomFormat(*book, {.bold = true, .border = true, .wrap = true});
    f.wrap = makeBomFormat(*book, {.bottom = true, .wrap = true});
    f.cell = makeBomFormat(*book, {.bottom = true});
    f.note = makeBomFormat(*book, {.left = true, .bottom = true, .fontColour = xl::COLOR_CORAL, .wrap = true});
    xl::Sheet* s = book->addSheet("构件BOM表");
    s->repeatRowsOnEveryPage(2, 4);  // the column headings

    s->setMerge(1, 1, 0, 9);
    s->setRow(1, 95);
    s->writeStr(1, 0, bomNoteText(), f.note);

    BomColumnSets sets;
    collectBomColumns201(sets, records, 7);

    struct Head {
        int col, row;
        const char* text;
        int r1, r2, c1, c2;
    };
    static const Head heads[] = {
        {0, 2, "构建类型", 2, 4, 0, 0},   {1, 2, "构件型号", 2, 4, 1, 1},
        {2, 2, "单位体积（m³）", 2, 4, 2, 2}, {3, 2, "单体重量（T）", 2, 4, 3, 3},
        {4, 2, "混凝土", 2, 2, 4, 5},     {4, 3, "砼用量（m³）", 3, 4, 4, 4},
        {5, 3, "砼标号", 3, 4, 5, 5},     {6, 2, "外观尺寸", 2, 2, 6, 8},
        {6, 3, "长（mm）", 3, 4, 6, 6},   {7, 3, "宽（mm）", 3, 4, 7, 7},
        {8, 3, "厚（mm）", 3, 4, 8, 8},   {9, 2, "图纸编号", 2, 4, 9, 9},
        {10, 2, "模具编号", 2, 4, 10, 10}, {11, 2, "楼栋", 2, 4, 11, 11},
        {12, 2, "单层数量", 2, 4, 12, 12}, {13, 2, "起始层", 2, 4, 13, 13},
        {14, 2, "终止层", 2, 4, 14, 14}};
    for (const Head& h : heads) {
        s->writeStr(h.row, h.col, h.text, f.head);
        s->setMerge(h.r1, h.r2, h.c1, h.c2);
    }
    // Column 15 already belongs to the first bar triple, whose width is set to 22 further down, so
    // this call has to stay ahead of the bar loop.
    s->setCol(0, 15, 12);
    s->setRow(2, 40);
    s->setRow(3, 60);
    s->setRow(4, 80);

    // The blocks follow each other without a gap: bar triples from column 15, truss triples from
    // 15 + 3B, items from 15 + 3(B + T). B = 2 and T = 3 give 15 to 20, 21 to 29 and 30 onward.
    int32_t B = 0;
    for (auto& [grade, kinds] : sets.barKinds) {
        for (auto& [kind, column] : kinds) {
            column = B;
            const int W = 15 + 3 * B;
            s->writeStr(3, W, "钢筋:" + grade + " / 直径: " + std::to_string(kind.diameter) + "mm", f.bar);
            s->writeStr(4, W, "单根长度（mm）", f.bar);
            s->writeStr(4, W + 1, "数量（根）", f.bar);
            s->writeStr(4, W + 2, "总重（KG）", f.bar);
            s->setMerge(2, 2, W, W + 2);
            s->setMerge(3, 3, W, W + 2);
            s->setCol(W, W + 2, 22);
            ++B;
        }
    }
    int32_t S = 0;
    // S counts the triples of the names before this one. With one bar kind, a name with 2 triples
    // starts at 18 and the name after it at 24.
    for (auto& [name, e] : sets.trussNames) {
        e.firstColumn = 15 + 3 * B + 3 * S;
        S += e.tripleCount;
    }
    int32_t T = 0;
    for (const auto& [name, e] : sets.trussNames) {
        // Worked out once per name and put over each of its triples unchanged, without template
        // 200's numbered suffix.
        const std::string title = trussTitle(sets, name);
        for (int32_t j = 0; j < e.tripleCount; ++j, ++T) {
            const int col = 15 + 3 * (B + T);
            s->writeStr(3, col, title, f.bar);
            s->writeStr(4, col, "单根长度（mm）", f.bar);
            s->writeStr(4, col + 1, "道数", f.bar);
            s->writeStr(4, col + 2, "总重（KG）", f.bar);
            s->setMerge(2, 2, col, col + 2);
            s->setMerge(3, 3, col, col + 2);
        }
    }
    const int itemStart = 15 + 3 * (B + T);
    int32_t k = 0;
    for (auto& [key, column] : sets.embeds) {
        column = k;
        s->writeStr(3, itemStart + k, "物料: " + key.number + " / " + key.spec, f.head);
        s->writeStr(4, itemStart + k, "数量", f.head);
        ++k;
    }
    s->setCol(itemStart, itemStart + k, 30);

    int row = 5;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i])
            continue;
        const TabPhaseResoult& c = *records[i];
        const std::vector<TrussLineGroup>& groups = sets.trussGroups[int32_t(i)];
        for (const PlateInfo* p : componentPlates(c)) {
            s->writeStr(row, 0, tableText(ComponentKindNames, c.componentType));
            s->writeStr(row, 1, p->number, f.wrap);
            writeR3Cell(*s, row, 2, p->volume, f.wrap);
            writeR3Cell(*s, row, 3, p->weight, f.wrap);
            writeR3Cell(*s, row, 4, float(p->countPerFloor) * p->volume, f.wrap);
            s->writeStr(row, 5, concreteGradeName(p->concreteGrade), f.wrap);
            s->writeNum(row, 6, double(metresToMm(p->length)), f.wrap);
            s->writeNum(row, 7, double(metresToMm(p->width)), f.wrap);
            s->writeNum(row, 8, double(metresToMm(p->thickness)), f.wrap);
            s->writeStr(row, 9, p->number, f.wrap);
            s->writeStr(row, 11, target->projectName);
            s->writeNum(row, 12, p->countPerFloor);
            // The start and the end are each optional; a missing one leaves its cell unwritten.
            const FloorRange floors = parseFloorRange(p->floorText);
            if (floors.start)
                s->writeStr(row, 13, floorLabel(*floors.start), f.wrap);
            if (floors.end)
                s->writeStr(row, 14, floorLabel(*floors.end), f.wrap);

            for (const auto& [grade, kinds] : sets.barKinds) {
                for (const auto& [kind, column] : kinds) {
                    const BarKindTotals totals = barKindTotals(c, kind);
                    // Column 17 is the last of the first triple, 15 to 17, so the kind numbered 1
                    // has its weight in column 20.
                    if (totals.matched)
                        writeR3Cell(*s, row, 17 + 3 * column, totals.weight, f.cell);
                    else
                        s->writeStr(row, 17 + 3 * column, " ", f.wrap);
                }
            }

            for (const auto& [name, e] : sets.trussNames) {
                for (int32_t j = 0; j < e.tripleCount; ++j) {
                    s->writeStr(row, e.firstColumn + 3 * j, " ", f.cell);
                    s->writeStr(row, e.firstColumn + 3 * j + 1, " ", f.cell);
                    s->writeStr(row, e.firstColumn + 3 * j + 2, " ");
                }
            }
            for (const TrussLineGroup& g : groups) {
                walkingReinforcement& first = *g.front().first;
                // groupName prefers the text recorded for the group's bar, so the group meets the
                // column it was counted under. Looking up the bar's own name here would miss the
                // columns named by a row text.
                const auto it = sets.trussNames.find(sets.groupName(g));
                if (it == sets.trussNames.end() || it->second.cursor >= it->second.tripleCount)
                    continue;
                trussNameEntry& e = it->second;
                const int x = e.firstColumn + 3 * e.cursor;
                const int32_t members = int32_t(g.size());
                // The first bar speaks for the whole group, since a group holds identical bars;
                // the next cell gives their number.
                s->writeNum(row, x, double(metresToMm(first.computeLength(-1))), f.cell);
                s->writeNum(row, x + 1, members, f.cell);
                const rebarInfo* kept = trussRowKeeping(c, &first);
                writeR3Cell(*s, row, x + 2, kept ? kept->totalWeight : float(members) * first.computeWeight(-1), f.cell);
                ++e.cursor;
            }
            // Needed after each plate, not just each component: the following plate row fills the
            // same triples from the first one again.
            sets.resetCursors();

            for (const auto& [key, column] : sets.embeds) {
                const int32_t count = embedCountOf(c, key);
                xl::Format* fmt = column % 2 == 0 ? f.cell : f.wrap;
                // An item the component lacks gets an empty text instead of a 0, so the cell still
                // carries its format.
                if (count >= 1)
                    s->writeNum(row, itemStart + column, count, fmt);
                else
                    s->writeStr(row, itemStart + column, "", fmt);
            }
            ++row;
        }
    }
    return saveAndRelease(book, *target);
}

}  // namespace zel
