/*
 * Builds the bill-of-materials workbook of template 200 in two passes over the records: the first
 * settles which variable columns exist, the second fills one row per plate. writeWorkbook has
 * collectBomColumns fill a BomColumnSets, numbers its bar kinds, truss names and embedded items
 * while writing their headings, then places the cells by those stored numbers. The truss groups of
 * the first pass are kept by record index and read again in the second, so both must skip the same
 * null records and form truss names the same way. Rows and columns are used from 1 on, which
 * leaves row 0 and column 0 empty.
 */
#include "statistics/Excel_200.h"

#include "foundation/RebarGrades.h"
#include "foundation/SharedNameTables.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/TabPhaseResoult.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"

namespace zel {

std::vector<TrussLineGroup> Excel_200::groupIdenticalTrussLines(const std::vector<TrussBarEntry>& entries)
{
    // The null stands where Excel_201 hands over its map of name texts, so here the bars' own
    // names are the key.
    return groupTrussLines(entries, nullptr);
}

// Bar kinds and embedded items are gathered over all records at once, truss names component by
// component, because their column count depends on how the groups spread over the components.
// trussNames and trussGroups are not cleared here, so the caller passes a new BomColumnSets, as
// writeWorkbook does.
void Excel_200::collectBomColumns(BomColumnSets& sets, const BomRecords& records, int32_t)
{
    sets.barKinds.clear();
    sets.embeds.clear();
    collectBarKinds(sets, records);
    collectEmbedKeys(sets, records);
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i])
            continue;
        const TabPhaseResoult& c = *records[i];
        std::vector<TrussLineGroup> groups = groupIdenticalTrussLines(trussEntriesOf(c));
        for (const TrussLineGroup& g : groups) {
            sets.trussNames[g.front().first->getSpecificationName()].countOne();
        }
        // Moved only after the loop above has read the groups. The key is the record's index with
        // nulls counted: records {A, null, B} give the keys 0 and 2, and the row loop looks them
        // up by the same i.
        sets.trussGroups[int32_t(i)] = std::move(groups);
        // Ends the count for this component, so tripleCount becomes the largest need of one
        // component and not a sum: 2 groups of a name in one component and 3 in the next make 3
        // triples, not 5.
        sets.resetComponentCounters();
    }
}

namespace {

// The formats belong to the book they were made in and can be used only while it exists; nothing
// here frees them.
struct Formats200 {
    xl::Format *bar, *head, *turq, *tan, *lime, *ivory, *grey, *plain, *note;
};

Formats200 makeFormats(xl::Book& book)
{
    Formats200 f{};
    f.bar = makeBomFormat(book, {.bold = true, .fontColour = xl::COLOR_LIGHTBLUE, .border = true, .wrap = true});
    f.head = makeBomFormat(book, {.bold = true, .border = true, .wrap = true});
    f.turq = makeBomFormat(book, {.bottom = true, .fill = xl::COLOR_LIGHTTURQUOISE, .border = true});
    f.tan = makeBomFormat(book, {.bottom = true, .fill = xl::COLOR_TAN, .border = true});
    f.lime = makeBomFormat(book, {.bottom = true, .fill = xl::COLOR_LIME, .border = true});
    f.ivory = makeBomFormat(book, {.bottom = true, .fill = xl::COLOR_IVORY, .border = true});
    f.grey = makeBomFormat(book, {.bottom = true, .fill = xl::COLOR_GRAY25, .border = true});
    f.plain = makeBomFormat(book, {.bottom = true});
    f.note = makeBomFormat(book, {.left = true, .bottom = true, .fontColour = xl::COLOR_RED, .wrap = true});
    return f;
}

}  // namespace

std::u16string Excel_200::writeWorkbook(const std::string& folder, const BomRecords& records)
{
    // Both early returns give an empty string. Once the book exists there is no return before
    // saveAndRelease, which takes it over; a new exit in between would have to release it too.
    const std::optional<Target> target = prepareTarget(folder, "-下料单_200.xlsx");
    if (!target)
        return {};
    xl::Book* book = xl::xlCreateXMLBookW();
    if (!book)
        return {};
    const Formats200 f = makeFormats(*book);
    xl::Sheet* s = book->addSheet("Sheet1");
    s->repeatRowsOnEveryPage(3, 5);  // the column headings

    s->setMerge(1, 2, 1, 9);
    s->setMerge(1, 2, 10, 20);
    s->setRow(1, 95);
    s->writeStr(1, 1, bomNoteText(), f.note);

    BomColumnSets sets;
    collectBomColumns(sets, records, 7);

    // The column stands before the row here, while writeStr takes the row first. r1 to c2 are the
    // merged block in setMerge's order.
    struct Head {
        int col, row;
        const char* text;
        int r1, r2, c1, c2;
    };
    static const Head heads[] = {
        {1, 3, "构建类型", 3, 5, 1, 1},   {2, 3, "构件型号", 3, 5, 2, 2},
        {3, 3, "单位体积（m³）", 3, 5, 3, 3}, {4, 3, "单体重量（T）", 3, 5, 4, 4},
        {5, 3, "混凝土", 3, 3, 5, 6},     {5, 4, "砼用量（m³）", 4, 5, 5, 5},
        {6, 4, "砼标号", 4, 5, 6, 6},     {7, 3, "外观尺寸", 3, 3, 7, 9},
        {7, 4, "长（mm）", 4, 5, 7, 7},   {8, 4, "宽（mm）", 4, 5, 8, 8},
        {9, 4, "厚（mm）", 4, 5, 9, 9},   {10, 3, "图纸编号", 3, 5, 10, 10},
        {11, 3, "模具编号", 3, 5, 11, 11}, {12, 3, "单元", 3, 5, 12, 12},
        {13, 3, "项目垛号", 3, 5, 13, 13}, {14, 3, "堆垛层次", 3, 5, 14, 14},
        {15, 3, "楼栋", 3, 5, 15, 15},     {16, 3, "单层数量", 3, 5, 16, 16},
        {17, 3, "起始层", 3, 5, 17, 17},   {18, 3, "终止层", 3, 5, 18, 18}};
    for (const Head& h : heads) {
        s->writeStr(h.row, h.col, h.text, f.head);
        s->setMerge(h.r1, h.r2, h.c1, h.c2);
    }
    s->setCol(1, 19, 12);
    s->setRow(3, 40);
    s->setRow(4, 60);
    s->setRow(5, 80);

    // With B bar kinds and T truss triples, the bar pairs start at column 19, the triples at 20 +
    // 2B and the items at 21 + 2B + 3T, with one empty column between the blocks. B = 2 and T = 3
    // give 19 to 22, 24 to 32 and 34 onward.
    int32_t B = 0;
    for (auto& [grade, kinds] : sets.barKinds) {
        for (auto& [kind, column] : kinds) {
            column = B;
            const int W = 19 + 2 * B;
            s->writeStr(4, W, "钢筋:" + grade + " / 直径: " + std::to_string(kind.diameter) + "mm", f.bar);
            s->writeStr(5, W, "总长(mm)", f.bar);
            s->writeStr(5, W + 1, "总重（KG）", f.bar);
            s->setMerge(3, 3, W, W + 1);
            s->setMerge(4, 4, W, W + 1);
            ++B;
        }
    }
    int32_t S = 0;
    for (auto& [name, e] : sets.trussNames) {
        e.firstColumn = 20 + 2 * B + 3 * S;
        S += e.tripleCount;
    }
    int32_t T = 0;
    // Same name order as in the loop above, so col equals firstColumn + 3 * j. Further triples of
    // a name are told apart by a suffix: name, name-1, name-2.
    for (const auto& [name, e] : sets.trussNames) {
        for (int32_t j = 0; j < e.tripleCount; ++j, ++T) {
            const int col = 20 + 2 * B + 3 * T;
            s->writeStr(4, col, j == 0 ? name : name + "-" + std::to_string(j), f.bar);
            s->writeStr(5, col, "单根长度（mm）", f.bar);
            s->writeStr(5, col + 1, "道数", f.bar);
            s->writeStr(5, col + 2, "总重（KG）", f.bar);
            s->setMerge(3, 3, col, col + 2);
            s->setMerge(4, 4, col, col + 2);
        }
    }
    const int itemStart = 21 + 2 * B + 3 * T;
    int32_t k = 0;
    for (auto& [key, column] : sets.embeds) {
        column = k;
        s->writeStr(4, itemStart + k, "物料: " + key.number + " / " + key.spec, f.head);
        s->writeStr(5, itemStart + k, "数量", f.head);
        ++k;
    }
    s->setCol(itemStart, itemStart + k, 30);

    int row = 6;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i])
            continue;
        const TabPhaseResoult& c = *records[i];
        const std::vector<TrussLineGroup>& groups = sets.trussGroups[int32_t(i)];
        // The bar, truss and item cells are taken from the component, so they repeat on the row of
        // each of its plates.
        for (const PlateInfo* p : componentPlates(c)) {
            s->writeStr(row, 1, tableText(ComponentKindNames, c.componentType));
            s->writeStr(row, 2, p->number, f.tan);
            writeR3Cell(*s, row, 3, p->volume, f.lime);
            writeR3Cell(*s, row, 4, p->weight, nullptr);
            writeR3Cell(*s, row, 5, float(p->countPerFloor) * p->volume, f.lime);
            s->writeStr(row, 6, concreteGradeName(p->concreteGrade));
            s->writeNum(row, 7, double(metresToMm(p->length)), f.ivory);
            s->writeNum(row, 8, double(metresToMm(p->width)), f.ivory);
            s->writeNum(row, 9, double(metresToMm(p->thickness)), f.ivory);
            s->writeStr(row, 10, p->number, f.ivory);
            s->writeStr(row, 15, target->projectName);
            s->writeNum(row, 16, p->countPerFloor);
            s->writeStr(row, 17, p->floorText);
            s->writeStr(row, 18, p->floorText);

            for (const auto& [grade, kinds] : sets.barKinds) {
                for (const auto& [kind, column] : kinds) {
                    const BarKindTotals totals = barKindTotals(c, kind);
                    if (totals.matched) {
                        s->writeNum(row, 19 + 2 * column, double(metresToMm(totals.length)));
                        writeR3Cell(*s, row, 20 + 2 * column, totals.weight, f.turq);
                    } else {
                        s->writeStr(row, 20 + 2 * column, " ", f.turq);
                    }
                }
            }

            // Blanks go in first so that triples this component does not use still get their fill;
            // the groups below overwrite the ones they need.
            for (const auto& [name, e] : sets.trussNames) {
                for (int32_t j = 0; j < e.tripleCount; ++j) {
                    s->writeStr(row, e.firstColumn + 3 * j, " ", f.grey);
                    s->writeStr(row, e.firstColumn + 3 * j + 1, " ", f.grey);
                    s->writeStr(row, e.firstColumn + 3 * j + 2, " ");
                }
            }
            for (const TrussLineGroup& g : groups) {
                walkingReinforcement& first = *g.front().first;
                // The key has to be formed as in collectBomColumns, or the group is passed over
                // without a cell. The cursor test keeps a group from running into the next name's
                // columns.
                const auto it = sets.trussNames.find(first.getSpecificationName());
                if (it == sets.trussNames.end() || it->second.cursor >= it->second.tripleCount)
                    continue;
                trussNameEntry& e = it->second;
                const int x = e.firstColumn + 3 * e.cursor;
                const int32_t members = int32_t(g.size());
                s->writeNum(row, x, double(metresToMm(first.computeLength(-1))), f.grey);
                s->writeNum(row, x + 1, members, f.grey);
                // A total kept in a truss row takes precedence; without one, the bar count times
                // the weight of one bar is used, so 4 bars of 2.5 give 10.
                const rebarInfo* kept = trussRowKeeping(c, &first);
                writeR3Cell(*s, row, x + 2, kept ? kept->totalWeight : float(members) * first.computeWeight(-1),
                            nullptr);
                ++e.cursor;
            }
            // The next plate of the component places the same groups again. Without the reset the
            // cursors would still stand behind the used triples and the groups would be skipped.
            sets.resetCursors();

            for (const auto& [key, column] : sets.embeds) {
                const int32_t count = embedCountOf(c, key);
                xl::Format* fmt = column % 2 == 0 ? f.grey : f.plain;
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
