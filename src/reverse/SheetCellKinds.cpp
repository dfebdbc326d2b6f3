// The kinds of the cells of a sheet table: header rows matched against the user's head
// templates (as the rows stand or read transposed), bar descriptions, concrete grades and the
// keyword vocabulary.
#include <algorithm>
#include <numeric>
#include <set>
#include <string_view>

#include "foundation/RebarGrades.h"
#include "render/overlay/TextBatch.h"
#include "reverse/CellKeywordTable.h"
#include "reverse/SheetTableRows.h"

namespace zel {

namespace {

// Sets kind bits on the cells of one table, driven by classifyTableCells. When head templates
// exist, it clears the table flags, matches the templates against the rows as they stand and
// against a transposed copy, keeps the better reading and marks its header cells. A second pass
// reads the cell texts and adds bar, concrete and keyword bits; some keyword rules depend on the
// header marks, so the two passes can't be swapped. Both readings hold pointers to the same cells,
// so a mark made through one shows in the other.
constexpr std::string_view kConcreteGradeTokens[] = {"C20", "C25", "C30", "C35", "C40", "C45", "C50",
                                                     "C55", "C60", "C65", "c20", "c25", "c30", "c35",
                                                     "c40", "c45", "c50", "c55", "c60", "c65"};

// A cell without texts yields a reference to a static empty string, so callers can compare the
// result without a separate test.
const std::string& firstText(const tabItem* cell)
{
    static const std::string none;
    return cell->texts.empty() ? none : cell->texts.front()->text;
}

// True when a beats b: more matches, or as many and a higher ratio.
bool beats(const HeaderMatch& a, const HeaderMatch& b)
{
    return a.matches > b.matches || (a.matches == b.matches && a.ratio > b.ratio);
}

// On a tie the earlier record stays. The result points into candidates, so it must be used before
// the records are sorted or changed; it is null when no row matched.
const HeaderMatch* bestOf(const HeaderCandidates& candidates)
{
    const HeaderMatch* best = nullptr;
    for (const auto& [row, records] : candidates) {
        (void)row;
        for (const HeaderMatch& r : records)
            if (!best || beats(r, *best))
                best = &r;
    }
    return best;
}

bool intervalsMeet(float a0, float a1, float b0, float b1) { return a0 <= b1 && b0 <= a1; }

}  // namespace

std::vector<tabItem*> cellsByLeftEdge(const CellRows& rows, size_t first, size_t last, float tol)
{
    std::vector<tabItem*> cells;
    std::set<tabItem*> seen;
    for (size_t r = first; r < last; ++r)
        for (tabItem* c : rows[r])
            if (seen.insert(c).second)
                cells.push_back(c);
    std::vector<float> xs(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        xs[i] = cells[i]->rect[0];
    const std::vector<int32_t> band = toleranceBands(xs, tol);
    std::vector<size_t> order(cells.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Bands are compared instead of raw left edges, so cells of one column with slightly uneven
    // edges stay together and are ordered by rect[3].
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return band[a] != band[b] ? band[a] < band[b] : cells[a]->rect[3] < cells[b]->rect[3];
    });
    std::vector<tabItem*> sorted;
    for (size_t i : order)
        sorted.push_back(cells[i]);
    return sorted;
}

// One row per column band of the cells, each row by ascending minZ; the bands start at the left
// edges that lie more than 0.01 right of the band before; limit closes the last band.
CellRows columnBands(const std::vector<tabItem*>& cells, float inset, float limit)
{
    CellRows out;
    if (cells.empty())
        return out;
    float e = cells.front()->rect[0];
    const float f = cells.back()->rect[2];
    for (;;) {
        float b = limit;
        // The cells must come ordered by left edge, because the first one beyond e + 0.01 starts
        // the next band. Cells at 0..0.03 and 0.03..0.08 give the band 0..0.03, then, with no
        // further edge, 0.03..limit.
        for (const tabItem* c : cells)
            if (c->rect[0] > e + 0.01f) {
                b = c->rect[0];
                break;
            }
        CellRow row;
        // The inset narrows the band on both sides, so a neighbour that merely touches its border
        // stays out. A cell spanning two columns meets both bands and is put in both rows.
        for (tabItem* c : cells)
            if (intervalsMeet(c->rect[0], c->rect[2], e + inset, b - inset))
                row.push_back(c);
        if (!row.empty()) {
            std::stable_sort(row.begin(), row.end(), [](const tabItem* p, const tabItem* q) { return p->rect[3] < q->rect[3]; });
            out.push_back(std::move(row));
        }
        if (!(b < f) || b <= e)
            break;
        e = b;
    }
    return out;
}

uint64_t headKindMask(int32_t kind, const TableHeadMap& heads)
{
    // Kinds 2 and 3 are told apart only when both have templates: one mask then carries 0x04, the
    // other 0x08. With just one of them present, 0x8e carries both bits.
    const bool both = heads.count(2) && heads.count(3);
    switch (kind) {
    case 1: return 0x92;
    case 2: return both ? 0x86 : 0x8e;
    case 3: return both ? 0x8a : 0x8e;
    case 4: return 0xa2;
    case 5: return 0x10000000082;
    default: return 0x82;
    }
}

void matchHeaderDefinition(const TableHeadTemplate& head, uint64_t mask, const CellRows& rows,
                           HeaderCandidates& candidates)
{
    int32_t words = 0;
    for (const auto& group : head.rows)
        words += int32_t(group.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        int32_t matches = 0, empties = 0;
        // Each cell is tested against each group, by its first text and exact equality. An empty
        // cell therefore counts once per group: two of them under a template with two groups make
        // empties 4, which rejects the row.
        for (const auto& group : head.rows)
            for (const tabItem* cell : rows[r]) {
                const std::string& text = firstText(cell);
                if (text.empty())
                    ++empties;
                else if (std::find(group.begin(), group.end(), text) != group.end())
                    ++matches;
            }
        // At least two matches are needed and one word may be missing. With 5 words, 4 matches
        // pass with a ratio of 0.8 and 3 fail.
        if (matches > 1 && matches >= words - 1 && empties <= 3)
            candidates[int32_t(r)].push_back(
                {matches, words, words == 0 ? 0.0f : float(matches) / float(words), mask, head.horizontal});
    }
}

CellRows transposeKeyValueBlocks(const CellRows& rows)
{
    CellRows out;
    const size_t n = rows.size();
    if (n <= 1)
        return out;
    const auto transposeBlock = [&](size_t first, size_t last) {
        if (first >= last)
            return;
        const std::vector<tabItem*> cells = cellsByLeftEdge(rows, first, last, 0.008f);
        // The last cell by left edge need not reach farthest right, so the limit is the largest
        // right edge in the block.
        float limit = cells.front()->rect[2];
        for (const tabItem* c : cells)
            limit = std::max(limit, c->rect[2]);
        for (CellRow& row : columnBands(cells, 0.008f, limit))
            out.push_back(std::move(row));
    };
    size_t start = 0;
    if (rows[0].size() == 1) {
        out.push_back(rows[0]);
        start = 1;
    }
    // A row of one cell closes the open block and passes through unchanged, while the last row
    // joins the open block whatever its size. Row sizes 1, 2, 2, 1, 2 give row 0 as is, rows 1 and
    // 2 transposed together, row 3 as is and row 4 transposed alone.
    for (size_t i = 1; i < n; ++i) {
        if (i == n - 1) {
            transposeBlock(start, n);
            break;
        }
        if (rows[i].size() == 1) {
            transposeBlock(start, i);
            out.push_back(rows[i]);
            start = i + 1;
        }
    }
    return out;
}

int32_t headerRowScore(const CellRow& row)
{
    if (row.empty())
        return 0;
    int32_t content = 0, defined = 0;
    for (const tabItem* c : row) {
        content += (c->kinds & ~uint64_t(0x1000000007f)) != 0 ? 1 : 0;
        defined += (c->kinds & CK_DEFINED_HEADER) != 0 ? 1 : 0;
    }
    const int32_t cells = int32_t(row.size());
    // The content cells must number at least four and fill half the row, rounded up (5 of 9). Two
    // defined header cells are enough by themselves.
    if ((content > 3 && content >= (cells + 1) / 2) || defined > 1)
        return std::max(content, defined);
    return 0;
}

void classifyTableCells(const DwgDraw_SingleSubPlate& sheet, CellRows& rows, const TableHeadMap& heads)
{
    if (!heads.empty()) {
        for (const CellRow& row : rows)
            for (tabItem* c : row)
                c->kinds &= ~kTableFlags;
        CellRows transposed = transposeKeyValueBlocks(rows);
        HeaderCandidates byRows, byColumns;
        for (const auto& [kind, templates] : heads) {
            const uint64_t mask = headKindMask(kind, heads);
            for (const TableHeadTemplate& head : templates) {
                if (head.horizontal)
                    matchHeaderDefinition(head, mask, rows, byRows);
                else
                    matchHeaderDefinition(head, mask, transposed, byColumns);
            }
        }
        const HeaderMatch* bestRows = bestOf(byRows);
        const HeaderMatch* bestColumns = bestOf(byColumns);
        HeaderCandidates* chosen = &byRows;
        // A tie keeps the rows as they stand. When the transposed reading wins, it replaces the
        // caller's rows, and the indices in byColumns refer to that new list.
        if (bestColumns && (!bestRows || beats(*bestColumns, *bestRows))) {
            rows = std::move(transposed);
            for (const CellRow& row : rows)
                for (tabItem* c : row)
                    c->transposed = true;
            chosen = &byColumns;
        }
        // Several templates may match one row, and the mask of the best one is applied. Sorting
        // moves the records bestRows and bestColumns point to, so neither may be read from here
        // on.
        for (auto& [index, records] : *chosen) {
            std::stable_sort(records.begin(), records.end(), [](const HeaderMatch& a, const HeaderMatch& b) {
                return a.matches != b.matches ? a.matches > b.matches : a.ratio > b.ratio;
            });
            if (index < 0 || size_t(index) >= rows.size())
                continue;
            for (tabItem* c : rows[size_t(index)])
                if (!c->texts.empty())
                    c->kinds |= records.front().mask;
        }
    }
    const std::vector<SearchParams::KeywordRule>* links = sheet.keywordRules;
    const bool hasLinks = links && !links->empty();
    for (const CellRow& row : rows)
        for (tabItem* c : row)
            for (const textItem* t : c->texts) {
                const std::string& text = t->text;
                if (parseRebarSpecText(text, false, nullptr).grade != 4)
                    c->kinds |= CK_BAR_SPEC_TEXT;
                for (std::string_view token : kConcreteGradeTokens)
                    if (text.find(token) != std::string::npos) {
                        c->kinds |= CK_CONCRETE_GRADE_TEXT;
                        break;
                    }
                if (!hasLinks) {
                    c->kinds |= classifyCellText(text);
                } else if (!heads.empty()) {
                    // Here a rule needs the whole text and a table flag in common with the cell.
                    // Flags added by one rule count for the next, so the order of the rules can
                    // matter.
                    for (const SearchParams::KeywordRule& link : *links)
                        if (text == link.word && (link.kindFlags & c->kinds & kTableFlags) != 0)
                            c->kinds |= link.kindFlags;
                } else {
                    // Without templates, containing the word is enough. An empty word would be
                    // found in any text, hence the test.
                    for (const SearchParams::KeywordRule& link : *links)
                        if (!link.word.empty() && text.find(link.word) != std::string::npos)
                            c->kinds |= link.kindFlags;
                }
            }
}

}  // namespace zel
