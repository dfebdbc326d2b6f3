// The sub-tables of a sheet table: cell kinds, key-value lists read as rows, the cut at header
// rows, and the row and column span of every cell in the grid of its sub-table.
#include <algorithm>
#include <cmath>

#include "reverse/SheetTableRows.h"

namespace zel {

namespace {

bool headerLike(const CellRow& row)
{
    return row.empty() || (row.front()->kinds & (CK_TITLE | CK_HEADER)) != 0 || headerRowScore(row) > 0;
}

// Without head templates: regions of rows between separators whose first cells all name a
// column are read by columns.
void transposeKeywordBlocks(CellRows& rows, float tableMaxX)
{
    size_t o = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool separator = rows[i].size() < 2 || ((rows[i].front()->kinds & CK_TITLE) != 0 && i != o);
        if (!separator)
            continue;
        if (rows[o].size() < 2 || (rows[o].front()->kinds & CK_TITLE) != 0)
            ++o;
        if (o >= i)
            continue;
        bool qualifies = true;
        for (size_t r = o; r < i && qualifies; ++r) {
            if (rows[r].size() < 2)
                continue;
            const tabItem* first = nullptr;
            for (const tabItem* c : rows[r])
                if (!c->texts.empty()) {
                    first = c;
                    break;
                }
            qualifies = first && (first->kinds & ~uint64_t(0x1000000007d)) != 0;
        }
        if (!qualifies)
            continue;
        const std::vector<tabItem*> cells = cellsByLeftEdge(rows, o, i, 0.005f);
        CellRows made = columnBands(cells, 0.005f, tableMaxX);
        for (const CellRow& row : made)
            for (tabItem* c : row)
                c->transposed = true;
        rows.erase(rows.begin() + std::ptrdiff_t(o), rows.begin() + std::ptrdiff_t(i));
        rows.insert(rows.begin() + std::ptrdiff_t(o), made.begin(), made.end());
        o += made.size();
        i = o;
    }
}

std::vector<CellRows> cutAtHeaders(CellRows rows)
{
    const size_t n = rows.size();
    const auto firstHeader = [&](size_t from) {
        for (size_t i = from; i < n; ++i)
            if (headerLike(rows[i]))
                return i;
        return n;
    };
    const auto skipHeaders = [&](size_t from) {
        while (from < n && headerLike(rows[from]))
            ++from;
        return from;
    };
    size_t o = firstHeader(0);
    if (o > 0 && n > 0 && headerLike(rows[n - 1])) {
        std::reverse(rows.begin(), rows.end());
        o = firstHeader(0);
    }
    if (o == 0) {
        o = firstHeader(skipHeaders(0));
        if (o == 0)
            return {rows};
    }
    std::vector<CellRows> out;
    size_t t = 0;
    for (;;) {
        if (o > t)
            out.emplace_back(rows.begin() + std::ptrdiff_t(t), rows.begin() + std::ptrdiff_t(o));
        const size_t u = firstHeader(skipHeaders(o));
        t = o;
        o = u;
        if (t == o)
            break;
    }
    return out;
}

int64_t milli(float v) { return int64_t(std::llround(double(v) * 1000.0)); }

// k: the entries less than v or within 50 of it.
int64_t countUpTo(const std::vector<int64_t>& list, int64_t v)
{
    int64_t k = 0;
    for (int64_t e : list)
        if (e < v || std::llabs(e - v) < 50)
            ++k;
    return k;
}

int32_t gridIndex(const std::vector<int64_t>& list, int64_t v)
{
    const int64_t k = countUpTo(list, v);
    return k == 0 ? 0 : int32_t(k - 1);
}

int32_t gridIndexBefore(const std::vector<int64_t>& list, int64_t v)
{
    const int64_t k = countUpTo(list, v);
    return k == 0 || list.empty() ? -1 : int32_t(k - 2);
}

void gridOf(const CellRows& sub)
{
    std::vector<int64_t> xs, zs;
    for (const CellRow& row : sub)
        for (const tabItem* c : row) {
            xs.push_back(milli(c->rect[0]));
            xs.push_back(milli(c->rect[2]));
            zs.push_back(milli(c->rect[3]));
            zs.push_back(milli(c->rect[1]));
        }
    mergeCloseCoordinates(xs);
    mergeCloseCoordinates(zs);
    for (const CellRow& row : sub) {
        if (row.empty())
            continue;
        if ((row.front()->kinds & CK_TITLE) != 0) {
            for (tabItem* c : row)
                c->firstRow = c->lastRow = c->firstColumn = c->lastColumn = 0;
            continue;
        }
        for (tabItem* c : row) {
            c->firstRow = gridIndex(zs, milli(c->rect[3]));
            c->lastRow = std::max(c->firstRow, gridIndexBefore(zs, milli(c->rect[1])));
            c->firstColumn = gridIndex(xs, milli(c->rect[0]));
            c->lastColumn = std::max(c->firstColumn, gridIndexBefore(xs, milli(c->rect[2])));
            if (c->transposed) {
                std::swap(c->firstRow, c->firstColumn);
                std::swap(c->lastRow, c->lastColumn);
            }
        }
        for (size_t i = 0; i + 1 < row.size(); ++i)
            row[i]->lastColumn = std::max(row[i]->lastColumn, row[i + 1]->firstColumn - 1);
    }
}

}  // namespace

void mergeCloseCoordinates(std::vector<int64_t>& values)
{
    std::sort(values.begin(), values.end());
    std::vector<int64_t> kept;
    for (int64_t v : values)
        if (kept.empty() || v - kept.back() > 50)
            kept.push_back(v);
    values.swap(kept);
}

void DwgDraw_SingleSubPlate::buildSubTables(const TableHeadMap& heads)
{
    for (SheetTable& table : tables) {
        if (table.rowBlocks.empty())
            continue;
        CellRows rows = std::move(table.rowBlocks.front());
        table.rowBlocks.clear();
        classifyTableCells(*this, rows, heads);
        if (heads.empty())
            transposeKeywordBlocks(rows, table.rect[2]);
        table.rowBlocks = cutAtHeaders(std::move(rows));
        for (const CellRows& sub : table.rowBlocks)
            gridOf(sub);
    }
}

}  // namespace zel
