/*
 * Builds the bill-of-materials workbook of template 210, with embedded items placed ahead of the
 * trusses and weights given in tonnes. writeWorkbook picks a mask from the first record, has
 * collectBomColumnsByMask gather the chosen column sets, numbers them while writing the headings
 * and fills one row per plate. Trusses are grouped by Excel_200's rule but their columns are named
 * by diameters, and the name must be formed alike in both passes. When trusses are left out of the
 * mask, their columns and the truss total disappear and the bar columns move left.
 */
#include "statistics/Excel_210.h"

#include "foundation/RebarGrades.h"
#include "foundation/SharedNameTables.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/TabPhaseResoult.h"
#include "statistics/Excel_200.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"

namespace zel {

// Clears and fills only the sets whose bit is given: 5 is 1 + 4 and leaves the trusses alone, 7
// takes all three. The truss sets are filled without being cleared, so the caller starts from a
// new BomColumnSets.
void Excel_210::collectBomColumnsByMask(BomColumnSets& sets, const BomRecords& records, int32_t mask)
{
    if (mask & 1)
        sets.barKinds.clear();
    if (mask & 4)
        sets.embeds.clear();
    if (mask & 1)
        collectBarKinds(sets, records);
    if (mask & 4)
        collectEmbedKeys(sets, records);
    if (!(mask & 2))
        return;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i])
            continue;
        const TabPhaseResoult& c = *records[i];
        // Groups are formed by the bars' own names but counted by diameter text. Two designations
        // with the same diameters therefore stay separate groups and take two slots under one
        // column name.
        std::vector<TrussLineGroup> groups = Excel_200::groupIdenticalTrussLines(trussEntriesOf(c));
        for (const TrussLineGroup& g : groups) {
            sets.trussNames[trussDiameterText(*g.front().first, ".")].countOne();
        }
        sets.trussGroups[int32_t(i)] = std::move(groups);
        sets.resetComponentCounters();
    }
}

std::u16string Excel_210::writeWorkbook(const std::string& folder, const BomRecords& records)
{
    const std::optional<Target> target = prepareTarget(folder, "-下料单_210.xlsx");
    if (!target)
        return {};
    xl::Book* book = xl::xlCreateXMLBookW();
    if (!book)
        return {};
    xl::Format* data = makeBomFormat(*book, {.border = true, .wrap = true});
    xl::Format* head = makeBomFormat(*book, {.fill = xl::COLOR_LIME, .border = true, .wrap = true});
    xl::Sheet* s = book->addSheet("构件BOM表");
    s->repeatRowsOnEveryPage(1, 3);  // the column headings

    BomColumnSets sets;
    // The first record decides for the whole workbook. An empty list or a null first record counts
    // as slabs, so trusses are left out only when the first record exists and has a type other
    // than 0.
    const bool slabs = records.empty() || !records.front() || records.front()->componentType == 0;
    collectBomColumnsByMask(sets, records, slabs ? 7 : 5);

    struct Head {
        int col, row;
        const char* text;
        int r1, r2, c1, c2;  // r1 < 0: no merge
    };
    static const Head heads[] = {
        {0, 1, "序号", 1, 3, 0, 0},        {1, 1, "构件型号", 1, 3, 1, 1},   {2, 1, "所在楼号", 1, 3, 2, 2},
        {3, 1, "长（mm）", 1, 3, 3, 3},    {4, 1, "宽（mm）", 1, 3, 4, 4},   {5, 1, "厚（mm）", 1, 3, 5, 5},
        {6, 1, "所在层", 1, 2, 6, 7},      {6, 3, "起始", -1, 0, 0, 0},      {7, 3, "结束", -1, 0, 0, 0},
        {8, 1, "数量（块）", 1, 1, 8, 9},  {8, 2, "每层", 2, 3, 8, 8},       {9, 2, "合计", 2, 3, 9, 9},
        {10, 1, "砼（m³）", 1, 1, 10, 11}, {10, 2, "每层", 2, 3, 10, 10},    {11, 2, "合计", 2, 3, 11, 11},
        {12, 1, "单体重量", 1, 2, 12, 12}, {12, 3, "吨", -1, 0, 0, 0},       {13, 1, "混凝土标号", 1, 3, 13, 13}};
    for (const Head& h : heads) {
        s->writeStr(h.row, h.col, h.text, head);
        if (h.r1 >= 0)
            s->setMerge(h.r1, h.r2, h.c1, h.c2);
    }
    s->setCol(0, 13, 12);
    s->setCol(1, 2, 20);

    // Items start at column 14, truss slots of four columns at 14 + E, the truss total follows at
    // 14 + E + 4G, then come the bar pairs. E = 3 and G = 2 give 14 to 16, 17 to 24, 25 and 26
    // onward.
    int32_t E = 0;
    for (auto& [key, column] : sets.embeds) {
        column = E;
        s->writeStr(1, 14 + E, " " + key.number + " / " + key.spec, head);
        s->setMerge(1, 2, 14 + E, 14 + E);
        s->writeStr(3, 14 + E, "个", head);
        ++E;
    }
    // Without items the range would run backwards, from 14 to 13.
    if (E > 0)
        s->setCol(14, 13 + E, 20);

    int32_t S = 0;
    // The starts must be known before any row is written. With E = 3, a name with 2 slots starts
    // at 17 and the next one at 25.
    for (auto& [name, e] : sets.trussNames) {
        e.firstColumn = 14 + E + 4 * S;
        S += e.tripleCount;
    }
    int32_t G = 0;
    for (const auto& [name, e] : sets.trussNames) {
        for (int32_t j = 0; j < e.tripleCount; ++j, ++G) {
            const int col = 14 + E + 4 * G;
            s->writeStr(1, col, "桁架筋类型(" + name + ")", head);
            s->writeStr(1, col + 1, "桁架筋长度", head);
            s->writeStr(1, col + 2, "桁架筋数量", head);
            s->writeStr(1, col + 3, "桁架筋重量", head);
            s->writeStr(3, col + 1, "mm", head);
            s->writeStr(3, col + 2, "根", head);
            s->writeStr(3, col + 3, "吨", head);
            s->setMerge(1, 3, col, col);
            // These three columns merge only rows 1 and 2 because row 3 holds their unit; the type
            // column has no unit and merges all three.
            for (int d = 1; d <= 3; ++d)
                s->setMerge(1, 2, col + d, col + d);
            s->setCol(col, col + 1, 14);
            s->setCol(col + 2, col + 2, 10);
            s->setCol(col + 3, col + 3, 12);
        }
    }
    const int u = 14 + E + 4 * G;
    // Serves as a column count as well as a flag: added to the bar columns' position, it makes
    // room for the total only when there are trusses.
    const int t = sets.trussNames.empty() ? 0 : 1;
    if (t) {
        s->writeStr(1, u, "桁架筋总重", head);
        s->writeStr(3, u, "吨", head);
        s->setMerge(1, 2, u, u);
        s->setCol(u, u, 12);
    }
    int32_t c = 0;
    for (auto& [grade, kinds] : sets.barKinds) {
        for (auto& [kind, column] : kinds) {
            column = c;
            const int W = 14 + E + 4 * G + t + 2 * c;
            s->writeStr(1, W, "钢筋直径（" + grade + "）", head);
            s->writeStr(1, W + 1, "钢筋重量", head);
            s->writeStr(3, W, "mm", head);
            s->writeStr(3, W + 1, "吨", head);
            s->setMerge(1, 2, W, W);
            s->setMerge(1, 2, W + 1, W + 1);
            s->setCol(W, W, 20);
            s->setCol(W + 1, W + 1, 12);
            ++c;
        }
    }

    int row = 4;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i])
            continue;
        const TabPhaseResoult& comp = *records[i];
        const std::vector<TrussLineGroup>& groups = sets.trussGroups[int32_t(i)];
        for (const PlateInfo* p : componentPlates(comp)) {
            // The number is the record's place in the list, so a null record leaves a gap and the
            // plates of one component share a number: records {A, null, B} show 1 and 3.
            s->writeNum(row, 0, double(i + 1), data);
            s->writeStr(row, 1, p->number, data);
            s->writeStr(row, 2, target->projectName, data);
            s->writeNum(row, 3, double(metresToMm(p->length)), data);
            s->writeNum(row, 4, double(metresToMm(p->width)), data);
            s->writeNum(row, 5, double(metresToMm(p->thickness)), data);
            const FloorRange floors = parseFloorRange(p->floorText);
            // A missing floor is written as a blank so that the cell still gets its border.
            s->writeStr(row, 6, floors.start ? floorLabel(*floors.start) : std::string(" "), data);
            s->writeStr(row, 7, floors.end ? floorLabel(*floors.end) : std::string(" "), data);
            s->writeNum(row, 8, p->countPerFloor, data);
            s->writeNum(row, 9, p->totalCount, data);
            writeR3Cell(*s, row, 10, p->volume, data);
            writeR3Cell(*s, row, 11, p->totalVolume, data);
            writeR3Cell(*s, row, 12, p->weight, data);
            s->writeStr(row, 13, concreteGradeName(p->concreteGrade), data);

            for (const auto& [key, column] : sets.embeds) {
                const int32_t count = embedCountOf(comp, key);
                if (count >= 1)
                    s->writeNum(row, 14 + column, count, data);
                else
                    s->writeStr(row, 14 + column, "", data);
            }

            // Every slot gets four bordered blanks first, and the groups overwrite those they use.
            for (const auto& [name, e] : sets.trussNames)
                for (int32_t j = 0; j < 4 * e.tripleCount; ++j)
                    s->writeStr(row, e.firstColumn + j, " ", data);
            double total = 0;
            for (const TrussLineGroup& g : groups) {
                walkingReinforcement& first = *g.front().first;
                // Must be the same text, separator included, as the one counted in
                // collectBomColumnsByMask; otherwise the group gets no cells and is missing from
                // the total.
                const auto it = sets.trussNames.find(trussDiameterText(first, "."));
                if (it == sets.trussNames.end() || it->second.cursor >= it->second.tripleCount)
                    continue;
                trussNameEntry& e = it->second;
                const int x = e.firstColumn + 4 * e.cursor;
                const int32_t members = int32_t(g.size());
                // The heading shows only the diameters, so the designation is written per row;
                // groups sharing a heading can differ in it.
                s->writeStr(row, x, first.getSpecificationName(), data);
                s->writeNum(row, x + 1, double(metresToMm(first.computeLength(-1))), data);
                s->writeNum(row, x + 2, members, data);
                const rebarInfo* kept = trussRowKeeping(comp, &first);
                // Turns kilograms into tonnes. The kept total of a truss row goes before the
                // computed one, as in template 200.
                const double w = kept ? double(kept->totalWeight) / 1000.0
                                      : double(float(members) * first.computeWeight(-1)) / 1000.0;
                writeFixedCell(*s, row, x + 3, w, 4, data);
                total += w;
                ++e.cursor;
            }
            sets.resetCursors();
            // Written on each row once the workbook has truss columns, so a component without
            // trusses shows a total of 0.
            if (t)
                writeFixedCell(*s, row, u, total, 4, data);

            for (const auto& [grade, kinds] : sets.barKinds) {
                for (const auto& [kind, column] : kinds) {
                    // Repeats the position formula of the heading loop; the two have to change
                    // together.
                    const int W = 14 + E + 4 * G + t + 2 * column;
                    double weight = 0;
                    bool matched = false;
                    // Sums the rows with the same grade and whole-millimetre diameter: 12.5 and
                    // 7.5 kg give 0.02 t. The flag, not the weight, tells whether the kind occurs,
                    // so matching rows that weigh 0 still show their diameter.
                    for (const auto& r : comp.rebars) {
                        if (r && r->grade == kind.grade && diameterMm(r->radius) == kind.diameter) {
                            weight += double(r->totalWeight);
                            matched = true;
                        }
                    }
                    if (matched) {
                        s->writeNum(row, W, double(kind.diameter), data);
                        writeFixedCell(*s, row, W + 1, weight / 1000.0, 4, data);
                    } else {
                        s->writeStr(row, W, " ", data);
                        s->writeStr(row, W + 1, " ", data);
                    }
                }
            }
            ++row;
        }
    }
    return saveAndRelease(book, *target);
}

}  // namespace zel
