/*
 * Builds the 230 workbook, again by counting columns first and writing afterwards. Collection
 * fills a BomColumnSets with the number of column triples per bar diameter and per truss diameter
 * text, plus the truss groups and embed keys. The writer places 16 fixed columns, then the bar
 * triples, the truss triples and the embedded items, and gives each plate one row from row 5 down.
 * On each row the triples are first filled with blanks and zeros, then overwritten from the left
 * through cursors, which are reset before the next plate.
 */
#include "statistics/Excel_230.h"

#include "foundation/RebarGrades.h"
#include "foundation/SharedNameTables.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/TabPhaseResoult.h"
#include "statistics/Excel_201.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"

namespace zel {

// The spec texts come first because the truss grouping reads them. Bars are keyed by diameter
// alone, so rows of different grades share a key, and each row still takes a triple of its own.
// Trusses are keyed by diameter text, so two groups that differ elsewhere but have equal diameters
// need two triples under one name.
void Excel_230::collectBomColumns230(BomColumnSets& sets, const BomRecords& records, int32_t)
{
    sets.barDiameters.clear();
    sets.embeds.clear();
    Excel_201::recordTrussSpecTexts(sets, records);
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i])
            continue;
        const TabPhaseResoult& c = *records[i];
        for (const auto& r : c.rebars) {
            if (!r)
                continue;
            sets.barDiameters[diameterMm(r->radius)].countOne();
        }
        std::vector<TrussLineGroup> groups =
            Excel_201::groupIdenticalTrussLinesNamed(sets.trussSpecTexts, trussEntriesOf(c));
        for (const TrussLineGroup& g : groups) {
            sets.trussNames[trussDiameterText(*g.front().first, "*")].countOne();
        }
        sets.trussGroups[int32_t(i)] = std::move(groups);
        // Ends the tally of this component. Without it the counts would run on into the next
        // record, and tripleCount would grow towards a sum instead of the most rows in one
        // component.
        sets.resetComponentCounters();
        collectEmbedKeys(sets, c);
    }
}

// Row 0 stays empty, row 1 holds the note, rows 2 to 4 the headings. An empty string is returned
// when no target can be prepared or no book can be created.
std::u16string Excel_230::writeWorkbook(const std::string& folder, const BomRecords& records)
{
    const std::optional<Target> target = prepareTarget(folder, "-下料单_230.xlsx");
    if (!target)
        return {};
    xl::Book* book = xl::xlCreateXMLBookW();
    if (!book)
        return {};
    xl::Format* bar = makeBomFormat(*book, {.bold = true, .fontColour = xl::COLOR_LIGHTBLUE, .border = true, .wrap = true});
    xl::Format* head = makeBomFormat(*book, {.bold = true, .border = true, .wrap = true});
    xl::Format* cellb = makeBomFormat(*book, {.bottom = true, .border = true, .wrap = true});
    xl::Format* lime = makeBomFormat(*book, {.bottom = true, .fill = xl::COLOR_LIME, .border = true});
    xl::Format* note = makeBomFormat(*book, {.left = true, .bottom = true, .fontColour = xl::COLOR_CORAL, .wrap = true});
    xl::Sheet* s = book->addSheet("构件BOM表");
    s->repeatRowsOnEveryPage(2, 4);  // the column headings

    s->setMerge(1, 1, 0, 9);
    s->setRow(1, 95);
    s->writeStr(1, 0, bomNoteText(), note);

    BomColumnSets sets;
    collectBomColumns230(sets, records, 7);

    struct Head {
        int col, row;
        const char* text;
        int r1, r2, c1, c2;
    };
    // A head names its cell column first, but its merge range rows first. Rows and columns count
    // from 0, so {4, 2, ..., 2, 2, 4, 5} writes in column 4 of row 2 and spans columns 4 and 5.
    static const Head heads[] = {
        {0, 2, "构建类型", 2, 4, 0, 0},   {1, 2, "构件型号", 2, 4, 1, 1},
        {2, 2, "单位体积（m³）", 2, 4, 2, 2}, {3, 2, "单体重量（T）", 2, 4, 3, 3},
        {4, 2, "混凝土", 2, 2, 4, 5},     {4, 3, "砼用量（m³）", 3, 4, 4, 4},
        {5, 3, "砼标号", 3, 4, 5, 5},     {6, 2, "外观尺寸", 2, 2, 6, 8},
        {6, 3, "长（mm）", 3, 4, 6, 6},   {7, 3, "宽（mm）", 3, 4, 7, 7},
        {8, 3, "厚（mm）", 3, 4, 8, 8},   {9, 2, "图纸编号", 2, 4, 9, 9},
        {10, 2, "模具编号", 2, 4, 10, 10}, {11, 2, "物料编码", 2, 4, 11, 11},
        {12, 2, "楼栋", 2, 4, 12, 12},     {13, 2, "单层数量", 2, 4, 13, 13},
        {14, 2, "起始层", 2, 4, 14, 14},   {15, 2, "终止层", 2, 4, 15, 15}};
    for (const Head& h : heads) {
        s->writeStr(h.row, h.col, h.text, head);
        s->setMerge(h.r1, h.r2, h.c1, h.c2);
    }
    s->setCol(0, 15, 12);
    s->setCol(12, 12, 20);
    s->setRow(2, 40);
    s->setRow(3, 60);
    s->setRow(4, 80);

    // S counts the triples handed out so far. With 2 triples for the first diameter and 1 for the
    // second, their first columns are 16 and 22.
    int32_t S = 0;
    for (auto& [d, e] : sets.barDiameters) {
        e.firstColumn = 16 + 3 * S;
        S += e.tripleCount;
    }
    int32_t A = 0;
    // Runs over the map in the same order as above, so heading A and the stored firstColumn agree.
    // Afterwards A is the number of bar triples, which the truss columns need as their offset.
    for (const auto& [d, e] : sets.barDiameters) {
        for (int32_t j = 0; j < e.tripleCount; ++j, ++A) {
            const int W = 16 + 3 * A;
            s->writeStr(2, W, "", bar);
            s->writeStr(3, W, "钢筋：φ" + std::to_string(d) + " / 直径：" + std::to_string(d) + "mm", bar);
            s->writeStr(4, W, "单根长度（mm）", bar);
            s->writeStr(4, W + 1, "数量（根）", bar);
            s->writeStr(4, W + 2, "总重（KG）", bar);
            s->setCol(W, W, 12);
            s->setCol(W + 1, W + 1, 16);
            s->setMerge(2, 2, W, W + 2);
            s->setMerge(3, 3, W, W + 2);
        }
    }
    S = 0;
    for (auto& [name, e] : sets.trussNames) {
        e.firstColumn = 16 + 3 * (A + S);
        S += e.tripleCount;
    }
    int32_t T = 0;
    for (const auto& [name, e] : sets.trussNames) {
        for (int32_t j = 0; j < e.tripleCount; ++j, ++T) {
            const int col = 16 + 3 * (A + T);
            s->writeStr(2, col, "", bar);
            s->writeStr(3, col, "钢筋：φ" + name + " / 直径：mm", bar);
            s->writeStr(4, col, "单根长度(mm)", bar);
            s->writeStr(4, col + 1, "数量(根)", bar);
            s->writeStr(4, col + 2, "总重(KG)", bar);
            s->setMerge(2, 2, col, col + 2);
            s->setMerge(3, 3, col, col + 2);
            s->setCol(col, col, 12);
            s->setCol(col + 1, col + 1, 16);
            s->setCol(col + 2, col + 2, 10);
        }
    }
    // With 3 bar triples and 2 truss triples the embedded items start at 16 + 3 * 5 = 31.
    const int itemStart = 16 + 3 * (A + T);
    int32_t k = 0;
    for (auto& [key, column] : sets.embeds) {
        column = k;
        s->writeStr(2, itemStart + k, "", head);
        s->writeStr(3, itemStart + k, "物料：" + key.number + " / " + key.spec, head);
        s->writeStr(4, itemStart + k, "数量", head);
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
            s->writeStr(row, 0, tableText(ComponentKindNames, c.componentType), cellb);
            s->writeStr(row, 1, p->number, lime);
            writeR3Cell(*s, row, 2, p->volume, lime);
            writeR3Cell(*s, row, 3, p->weight, cellb);
            // Concrete for one floor's pieces, whereas column 2 shows the volume of a single
            // piece: 4 pieces of 0.5 give 2.
            writeR3Cell(*s, row, 4, float(p->countPerFloor) * p->volume, cellb);
            s->writeStr(row, 5, concreteGradeName(p->concreteGrade), lime);
            s->writeNum(row, 6, double(metresToMm(p->length)), lime);
            s->writeNum(row, 7, double(metresToMm(p->width)), lime);
            s->writeNum(row, 8, double(metresToMm(p->thickness)), lime);
            s->writeStr(row, 9, p->number, cellb);
            s->writeStr(row, 10, "", cellb);
            s->writeStr(row, 11, "", cellb);
            s->writeStr(row, 12, target->projectName, lime);
            s->writeNum(row, 13, p->countPerFloor, cellb);
            // Start and end are tested separately, as either may be absent; the cell then stays
            // empty and takes the plain format instead of the lime one.
            const FloorRange floors = parseFloorRange(p->floorText);
            if (floors.start)
                s->writeStr(row, 14, floorLabel(*floors.start), lime);
            else
                s->writeStr(row, 14, "", cellb);
            if (floors.end)
                s->writeStr(row, 15, floorLabel(*floors.end), lime);
            else
                s->writeStr(row, 15, "", cellb);

            // Fills each triple before the bars are written. The order matters: the loop below
            // overwrites the triples this component uses, and the others keep their zeros and
            // borders.
            for (const auto& [d, e] : sets.barDiameters) {
                for (int32_t j = 0; j < e.tripleCount; ++j) {
                    s->writeNum(row, e.firstColumn + 3 * j, 0, cellb);
                    s->writeStr(row, e.firstColumn + 3 * j + 1, " ", cellb);
                    s->writeNum(row, e.firstColumn + 3 * j + 2, 0, cellb);
                }
            }
            for (const auto& r : c.rebars) {
                if (!r)
                    continue;
                const auto it = sets.barDiameters.find(diameterMm(r->radius));
                // Stops a component from running past its diameter's last triple into the next
                // diameter's columns.
                if (it == sets.barDiameters.end() || it->second.cursor >= it->second.tripleCount)
                    continue;
                trussNameEntry& e = it->second;
                const int x = e.firstColumn + 3 * e.cursor;
                s->writeNum(row, x, double(metresToMm(r->unitLength)), cellb);
                s->writeNum(row, x + 1, r->count, cellb);
                writeR3Cell(*s, row, x + 2, r->totalWeight, cellb);
                ++e.cursor;
            }

            for (const auto& [name, e] : sets.trussNames) {
                for (int32_t j = 0; j < e.tripleCount; ++j) {
                    s->writeStr(row, e.firstColumn + 3 * j, " ", cellb);
                    s->writeStr(row, e.firstColumn + 3 * j + 1, " ", cellb);
                    s->writeNum(row, e.firstColumn + 3 * j + 2, 0, cellb);
                }
            }
            for (const TrussLineGroup& g : groups) {
                walkingReinforcement& first = *g.front().first;
                // The key must be built exactly as in collectBomColumns230, with the same
                // separator, or the group finds no entry and is left out.
                const auto it = sets.trussNames.find(trussDiameterText(first, "*"));
                if (it == sets.trussNames.end() || it->second.cursor >= it->second.tripleCount)
                    continue;
                trussNameEntry& e = it->second;
                const int x = e.firstColumn + 3 * e.cursor;
                const int32_t members = int32_t(g.size());
                s->writeNum(row, x, double(metresToMm(first.computeLength(-1))), cellb);
                s->writeNum(row, x + 1, members, cellb);
                const rebarInfo* kept = trussRowKeeping(c, &first);
                // This column shows the weight of the group, so a kept row's total goes in
                // undivided; otherwise one truss's weight is multiplied by the members.
                writeR3Cell(*s, row, x + 2, kept ? kept->totalWeight : float(members) * first.computeWeight(-1), cellb);
                ++e.cursor;
            }
            // Done once per plate, after both bars and trusses, so that the next row starts at the
            // first triple again.
            sets.resetCursors();

            for (const auto& [key, column] : sets.embeds) {
                const int32_t count = embedCountOf(c, key);
                if (count >= 1)
                    s->writeNum(row, itemStart + column, count, cellb);
                else
                    s->writeStr(row, itemStart + column, "", cellb);
            }
            ++row;
        }
    }
    return saveAndRelease(book, *target);
}

}  // namespace zel
