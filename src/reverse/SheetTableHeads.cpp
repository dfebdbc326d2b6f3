// The head templates found in the tables of a sheet: matched words, head hits, one table per head,
// the cut-off after an empty ruled stretch, and the rows of cells with empty cells in the gaps.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

#include "geometry/SingleLine.h"
#include "recognition/SegmentProcessor.h"
#include "render/overlay/TextBatch.h"
#include "reverse/SheetGathering.h"
#include "reverse/SheetTableRows.h"

namespace zel {

namespace {

// Radians; the same half-degree value as kGridAngleTolerance in SheetTableGrid.h.
constexpr float kHeadAngle = 0.008726535f;

// A cell whose first text equals a template word. The word number counts through all rows of the
// template, and the cell pointer is borrowed, valid while the table's cells keep the item alive.
struct HeadMatch {
    tabItem* cell;
    int32_t word;
};

// Matches lying in one strip across the head. lo and hi bound the part shared by all of its cells,
// so they only move closer together as matches join.
struct HeadGroup {
    float lo = 0, hi = 0;
    std::vector<HeadMatch> matches;
    bool fromSplit = false;
};

// A null line is rejected; a line without vertices passes, since all_of is true for an empty
// range.
bool straightLine(const SingleLine* line)
{
    return line && std::all_of(line->vertices.begin(), line->vertices.end(),
                               [](const SingleLine::Vertex& v) { return v.arcValue == 0; });
}

// Merged straight border lines as rules: vertical when |dx| < 1e-4 (strict) and horizontal when
// |dz| < 1e-4, or with strict = false every merged segment by its larger component.
void headRulesOf(const std::vector<const SingleLine*>& lines, float distance, bool strict,
                 std::vector<TableRule>& horizontal, std::vector<TableRule>& vertical)
{
    SegmentProcessor segments;
    for (const SingleLine* line : lines)
        if (straightLine(line))
            segments.addSingleLine(*line);
    // Joins collinear pieces within distance, so that a border drawn in several strokes counts as
    // one rule later on.
    segments.mergeCollinearSegments(kHeadAngle, distance);
    for (const SegmentProcessor::Segment* s : segments.mergedLines) {
        // The segment's y is the sheet's z.
        const double dx = s->x1 - s->x0, dz = s->y1 - s->y0;
        const double length = std::sqrt(dx * dx + dz * dz);
        // Unit components make the 1e-4 test a matter of slope, not length. A zero-length segment
        // gets 0 for both and ends up among the vertical rules, as that case is tested first.
        const double ux = length > 0 ? dx / length : 0, uz = length > 0 ? dz / length : 0;
        // With strict false an exact 45 degree tie also counts as vertical, so no segment is left
        // out; with strict true slanted segments are in neither list.
        const bool isVertical = strict ? std::abs(ux) < 1e-4 : !(std::abs(ux) > std::abs(uz));
        const bool isHorizontal = strict ? std::abs(uz) < 1e-4 : std::abs(ux) > std::abs(uz);
        // A rule keeps one position, that of the segment's first end point, and its extent in
        // ascending order, which the interval tests on from and to rely on.
        if (isVertical)
            vertical.push_back({float(s->x0), float(std::min(s->y0, s->y1)), float(std::max(s->y0, s->y1))});
        else if (isHorizontal)
            horizontal.push_back({float(s->y0), float(std::min(s->x0, s->x1)), float(std::max(s->x0, s->x1))});
    }
}

// Rects are {minX, maxZ, maxX, minZ}. Rects that merely touch along an edge count as overlapping.
bool rectsOverlapClosed(const SheetRect& a, const SheetRect& b)
{
    return !(a[2] < b[0] || b[2] < a[0] || a[1] < b[3] || b[1] < a[3]);
}

float cellCentreX(const tabItem& c) { return (c.rect[0] + c.rect[2]) / 2; }
float cellCentreZ(const tabItem& c) { return (c.rect[1] + c.rect[3]) / 2; }

// A point exactly on an edge is outside, which is why callers widen or inset their rects before
// testing.
bool strictlyInside(const SheetRect& r, float x, float z) { return r[0] < x && x < r[2] && r[3] < z && z < r[1]; }

// Steps 1 to 4 for one template: its head hits in the table; the cells of a hit are claimed.
void hitsOfTemplate(const TableHeadTemplate& head, SheetTable& table, std::vector<HeadHit>& hits)
{
    int32_t words = 0;
    for (const auto& row : head.rows)
        words += int32_t(row.size());
    // The step in word numbers that separates two heads: 4 for a template of 6 words, and never
    // under 2, so consecutive words always stay together.
    const int32_t jump = std::max(words - 2, 2);
    std::vector<HeadMatch> matches;
    int32_t k = 0;
    for (const auto& row : head.rows)
        for (const std::string& word : row) {
            // Only the first text is compared, and it must be equal in full. Cells claimed by an
            // earlier hit are passed over, so the order of the templates matters. A word that
            // occurs twice in the template gives the same cell two matches.
            for (const auto& cell : table.cells)
                if (!cell->claimed && !cell->texts.empty() && cell->texts.front()->text == word)
                    matches.push_back({cell.get(), k});
            ++k;
        }
    if (matches.empty())
        return;
    // Half of the smallest matched text size is the overlap that two bands need below.
    float least = FLT_MAX;
    for (const HeadMatch& m : matches)
        least = std::min(least, m.cell->texts.front()->size);
    // The cell's extent across the head: its z range for a horizontal head, its x range for a
    // vertical one.
    const auto band = [&](const tabItem* c) {
        return head.horizontal ? std::pair(c->rect[3], c->rect[1]) : std::pair(c->rect[0], c->rect[2]);
    };
    std::vector<HeadGroup> groups;
    std::vector<bool> grouped(matches.size(), false);
    // Greedy grouping: the first free match starts a group and later ones join if their band
    // overlaps the group's by least / 2. With least 0.004 and a group band of 0 to 0.010, a cell
    // at 0.007 to 0.015 joins (0.007 <= 0.008) and narrows the band to 0.007 to 0.010, against
    // which the next cells are measured.
    for (size_t i = 0; i < matches.size(); ++i) {
        if (grouped[i])
            continue;
        grouped[i] = true;
        HeadGroup g;
        std::tie(g.lo, g.hi) = band(matches[i].cell);
        g.matches.push_back(matches[i]);
        for (size_t j = i + 1; j < matches.size(); ++j) {
            if (grouped[j])
                continue;
            const auto [u, t] = band(matches[j].cell);
            if (t >= g.lo + least / 2 && u <= g.hi - least / 2) {
                grouped[j] = true;
                g.matches.push_back(matches[j]);
                g.lo = std::max(g.lo, u);
                g.hi = std::min(g.hi, t);
            }
        }
        groups.push_back(std::move(g));
    }
    // Pieces split off are appended to groups; the bound taken here keeps the loop from visiting
    // them again.
    const size_t original = groups.size();
    for (size_t gi = 0; gi < original; ++gi) {
        if (groups[gi].matches.size() < 2)
            continue;
        std::vector<HeadMatch>& list = groups[gi].matches;
        // Order along the head, so that neighbours in the list are neighbours on the sheet and
        // their word numbers can be compared.
        std::stable_sort(list.begin(), list.end(), [&](const HeadMatch& a, const HeadMatch& b) {
            return head.horizontal ? a.cell->rect[0] < b.cell->rect[0] : a.cell->rect[3] < b.cell->rect[3];
        });
        std::vector<std::vector<HeadMatch>> pieces(1);
        pieces.back().push_back(list.front());
        for (size_t m = 1; m < list.size(); ++m) {
            // Two equal heads side by side read 0 1 2 3 4 5 0 1 and so on; the step from 5 back to
            // 0 is at least the jump of 4 and starts a new piece. A single missing word gives a
            // step of 2 and does not split such a head.
            if (std::abs(list[m].word - list[m - 1].word) >= jump)
                pieces.emplace_back();
            pieces.back().push_back(list[m]);
        }
        // The push_back below may reallocate groups, so list must not be used after the pieces are
        // moved out.
        const float lo = groups[gi].lo, hi = groups[gi].hi;
        groups[gi].matches = std::move(pieces.front());
        for (size_t p = 1; p < pieces.size(); ++p) {
            HeadGroup g;
            g.lo = lo, g.hi = hi, g.fromSplit = true;
            g.matches = std::move(pieces[p]);
            groups.push_back(std::move(g));
        }
    }
    for (const HeadGroup& g : groups) {
        const int32_t n = int32_t(g.matches.size());
        // One word may be missing, but two matches are the minimum: 6 words need 5 matches, 3
        // words need 2, and a template of one word never gives a hit.
        if (n < 2 || n <= words - 2)
            continue;
        SheetRect u = g.matches.front().cell->rect;
        for (const HeadMatch& m : g.matches)
            u = rectUnion(u, m.cell->rect);
        HeadHit hit;
        hit.horizontal = head.horizontal;
        hit.wordCount = words;
        // Along the head the rect spans all matched cells, across it only the shared band. The
        // inset of 0.005 keeps heads that merely share a border from counting as overlapping.
        if (head.horizontal)
            hit.headRect = {u[0] + 0.005f, g.hi - 0.005f, u[2] - 0.005f, g.lo + 0.005f};
        else
            hit.headRect = {g.lo + 0.005f, u[1] - 0.005f, g.hi - 0.005f, u[3] + 0.005f};
        hit.regionRect = hit.headRect;
        // Claimed only once the group is accepted, so the cells of a rejected group stay open to
        // later templates.
        for (const HeadMatch& m : g.matches)
            m.cell->claimed = true;
        hits.push_back(hit);
    }
}

float headLength(const HeadHit& h) { return h.horizontal ? h.headRect[2] - h.headRect[0] : h.headRect[1] - h.headRect[3]; }

// Step 6: the region of every hit, and the table split into one table per hit.
void splitByHits(std::vector<SheetTable>& tables, size_t ti, std::vector<HeadHit>& hits)
{
    // Strict rules only: a slanted border must not supply an end position.
    std::vector<TableRule> horizontal, vertical;
    headRulesOf(tables[ti].borderLines, 0.0002f, true, horizontal, vertical);
    // A copy, because tables[ti].rect is overwritten below and tables may reallocate while it
    // grows.
    const SheetRect tableRect = tables[ti].rect;
    const auto xOverlap = [](const SheetRect& a, const SheetRect& b) { return !(a[2] < b[0] || b[2] < a[0]); };
    const auto zOverlap = [](const SheetRect& a, const SheetRect& b) { return !(a[1] < b[3] || b[1] < a[3]); };
    for (HeadHit& hit : hits) {
        // This pass reads only head rects of the other hits and writes only region rects, so the
        // order of the hits does not affect it.
        const SheetRect& h = hit.headRect;
        if (hit.horizontal) {
            float far = tableRect[1];
            // The body is searched towards larger z. A vertical rule ending at 0.250 offers 0.2496
            // as limit, just short of the line; ends within 0.0004 of the head's start are
            // ignored.
            for (float p : lineEndsAcross(0.01f, vertical, true, h[3], h[1], h[0], h[2], hit.wordCount))
                if (p > h[3] + 0.0004f)
                    far = std::min(far, p - 0.0004f);
            for (const HeadHit& other : hits)
                if (&other != &hit && xOverlap(other.headRect, h) && other.headRect[3] > h[3] + 0.0004f)
                    far = std::min(far, other.headRect[3] - 0.0004f);
            hit.regionRect[1] = far;
        } else {
            float far = tableRect[2];
            for (float p : lineEndsAcross(0.01f, horizontal, false, h[0], h[2], h[3], h[1], hit.wordCount))
                if (p > h[0] + 0.0004f)
                    far = std::min(far, p - 0.0004f);
            for (const HeadHit& other : hits)
                if (&other != &hit && zOverlap(other.headRect, h) && other.headRect[0] > h[0] + 0.0004f)
                    far = std::min(far, other.headRect[0] - 0.0004f);
            hit.regionRect[2] = far;
        }
    }
    for (HeadHit& hit : hits) {
        SheetRect& r = hit.regionRect;
        if (hit.horizontal) {
            float far = tableRect[1];
            for (const HeadHit& other : hits)
                if (&other != &hit && xOverlap(other.regionRect, r) && other.regionRect[3] + 0.0004f > r[3])
                    far = std::min(far, other.regionRect[3] - 0.0004f);
            r[1] = far;
        } else {
            float far = tableRect[2];
            for (const HeadHit& other : hits)
                if (&other != &hit && zOverlap(other.regionRect, r) && other.regionRect[0] + 0.0004f > r[0])
                    far = std::min(far, other.regionRect[0] - 0.0004f);
            r[2] = far;
        }
    }
    // Needed because the first hit reuses and clears tables[ti]. Whatever a hit takes is erased
    // from source, so nothing goes to two tables; where regions overlap the earlier hit wins, and
    // what no region holds is not carried over.
    SheetTable source = copySheetTable(tables[ti]);
    for (size_t k = 0; k < hits.size(); ++k) {
        if (k > 0)
            tables.emplace_back();
        // Bound only after emplace_back, which may move all tables.
        SheetTable& target = k == 0 ? tables[ti] : tables.back();
        const SheetRect region = hits[k].regionRect;
        target.horizontalHead = hits[k].horizontal;
        target.cells.clear();
        target.texts.clear();
        target.borderLines.clear();
        target.innerLines.clear();
        target.rect = region;
        SheetRect box = region;
        // The predicate also does the moving, which works because erase_if calls it exactly once
        // per element. The centre decides, so a cell that sticks out of the region still goes over
        // whole.
        std::erase_if(source.cells, [&](const std::shared_ptr<tabItem>& c) {
            if (!strictlyInside(region, cellCentreX(*c), cellCentreZ(*c)))
                return false;
            // box grows past the region with such cells, so that their outer borders are found
            // too.
            box = rectUnion(box, c->rect);
            target.cells.push_back(c);
            return true;
        });
        std::erase_if(source.texts, [&](const std::shared_ptr<textItem>& t) {
            if (!strictlyInside(region, t->x, t->z))
                return false;
            target.texts.push_back(t);
            return true;
        });
        // Widened because strictlyInside rejects points on the edge, where the border lines of the
        // outer cells lie.
        box = {box[0] - 0.0002f, box[1] + 0.0002f, box[2] + 0.0002f, box[3] - 0.0002f};
        const auto takeLines = [&](std::vector<const SingleLine*>& from, std::vector<const SingleLine*>& to) {
            std::erase_if(from, [&](const SingleLine* line) {
                // One vertex inside is enough to take the whole line.
                const bool inside = line && std::any_of(line->vertices.begin(), line->vertices.end(), [&](const auto& v) {
                    return strictlyInside(box, v.x, v.z);
                });
                if (inside)
                    to.push_back(line);
                return inside;
            });
        };
        takeLines(source.borderLines, target.borderLines);
        takeLines(source.innerLines, target.innerLines);
        // A snapshot of all cells taken: the later cut-off and the added gap cells change only
        // cells.
        target.allCells = target.cells;
        target.regionRects.push_back(region);
    }
}

// Step 7: cells in head order, the cut-off after an empty ruled stretch, and the shrunk box.
void cutOffAndBox(SheetTable& table, int32_t maxEmpty)
{
    const bool byRows = table.horizontalHead;
    {
        std::vector<float> keys(table.cells.size());
        for (size_t i = 0; i < table.cells.size(); ++i)
            keys[i] = byRows ? table.cells[i]->rect[3] : table.cells[i]->rect[0];
        // Sorting by band number instead of comparing with a tolerance keeps the comparison
        // transitive; 0, 0.004 and 0.008 would otherwise be equal in pairs but not end to end.
        const std::vector<int32_t> band = toleranceBands(keys, 0.005f);
        std::vector<size_t> order(table.cells.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (band[a] != band[b])
                return band[a] < band[b];
            const SheetRect &p = table.cells[a]->rect, &q = table.cells[b]->rect;
            return byRows ? p[0] < q[0] : p[3] < q[3];
        });
        std::vector<std::shared_ptr<tabItem>> sorted;
        for (size_t i : order)
            sorted.push_back(table.cells[i]);
        table.cells.swap(sorted);
    }
    // Without texts m stays FLT_MAX, no gap can exceed it, and the table is never cut.
    float m = FLT_MAX;
    for (const auto& t : table.texts)
        m = std::min(m, t->size);
    std::vector<TableRule> horizontal, vertical;
    // Not strict here, so slightly slanted lines count as rules as well.
    headRulesOf(table.borderLines, 0.0005f, false, horizontal, vertical);
    for (size_t i = 1; i < table.cells.size(); ++i) {
        const SheetRect &p = table.cells[i - 1]->rect, &c = table.cells[i]->rect;
        // d is where the previous cell ends and n where the next begins, in the direction away
        // from the head. Neighbours in one row give a negative n - d and cannot trigger the cut.
        // across lies midway between the two cells on the other axis, and a rule must pass over it
        // to count.
        const float d = byRows ? p[1] : p[2];
        const float n = byRows ? c[3] : c[0];
        const float across = byRows ? (p[2] + c[0]) / 2 : (p[1] + c[3]) / 2;
        int count = 0;
        // The limits leave out the previous cell's own closing line and include the opening line
        // of the next cell.
        for (const TableRule& r : byRows ? horizontal : vertical)
            if (r.pos > d + 0.005f && r.pos <= n + 0.005f && r.from < across && across < r.to)
                ++count;
        // With maxEmpty 2, m 0.003, d 0.100, n 0.120 and rules at 0.110 and 0.120, the gap of
        // 0.020 exceeds 0.006 and the count is 2, so this cell and all after it go. A wide gap
        // without rules, or rules close together, does not cut.
        if (n - d > float(maxEmpty) * m && count >= maxEmpty) {
            table.cells.erase(table.cells.begin() + std::ptrdiff_t(i), table.cells.end());
            break;
        }
    }
    if (!table.cells.empty()) {
        SheetRect u = table.cells.front()->rect;
        for (const auto& c : table.cells)
            u = rectUnion(u, c->rect);
        // Inset from the outer cell edges; arrangeRows measures its rows and gaps against this
        // smaller rect.
        table.rect = {u[0] + 0.01f, u[1] - 0.01f, u[2] - 0.01f, u[3] + 0.01f};
    }
}

// Step 8: the rows of the table, with empty cells where a row has a gap.
void arrangeRows(SheetTable& table)
{
    // Needs at least one cell, since front() is read below. The plain pointers survive the later
    // push_back to table.cells, which moves the shared pointers but not the items.
    std::vector<tabItem*> sorted;
    for (const auto& c : table.cells)
        sorted.push_back(c.get());
    {
        std::vector<float> zs(sorted.size());
        for (size_t i = 0; i < sorted.size(); ++i)
            zs[i] = sorted[i]->rect[3];
        const std::vector<int32_t> band = toleranceBands(zs, 0.01f);
        std::vector<size_t> order(sorted.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return band[a] != band[b] ? band[a] < band[b] : sorted[a]->rect[0] < sorted[b]->rect[0];
        });
        std::vector<tabItem*> out;
        for (size_t i : order)
            out.push_back(sorted[i]);
        sorted.swap(out);
    }
    const float tableMaxZ = table.rect[1];
    std::vector<std::vector<tabItem*>> rows;
    // o is the start of the current row and c that of the next, or the table's end. Each round
    // moves o on by more than 0.01 or reaches the end, so the loop terminates.
    float o = sorted.front()->rect[3];
    while (o < tableMaxZ) {
        float c = tableMaxZ;
        // Stopping at the first cell beyond o relies on the ascending band order made above.
        for (const tabItem* cell : sorted)
            if (cell->rect[3] > o + 0.01f) {
                c = cell->rect[3];
                break;
            }
        std::vector<tabItem*> row;
        // Any cell reaching into the strip from o to c belongs to the row, so a tall cell appears
        // in several rows. With A at z 0 to 0.02, B at 0.02 to 0.04 and M at 0 to 0.04, the rows
        // are A, M and B, M. The 0.005 keeps cells that only touch the strip out.
        for (tabItem* cell : sorted)
            if (cell->rect[3] <= c - 0.005f && cell->rect[1] >= o + 0.005f)
                row.push_back(cell);
        if (!row.empty()) {
            std::stable_sort(row.begin(), row.end(), [](const tabItem* a, const tabItem* b) { return a->rect[0] < b->rect[0]; });
            rows.push_back(std::move(row));
        }
        o = c;
        if (c >= tableMaxZ)
            break;
    }
    size_t widest = 0;
    float lowest = FLT_MAX;
    for (const auto& row : rows) {
        widest = std::max(widest, row.size());
        for (const tabItem* cell : row)
            lowest = std::min(lowest, cell->rect[1] - cell->rect[3]);
    }
    if (!rows.empty()) {
        // The least width worth an empty cell: a fifth of the average column of the widest row, or
        // a fifth of the lowest cell's height if larger. A width of 0.30 with 5 cells gives 0.012.
        // Empty rows are never stored, so widest is at least 1.
        const float gap = std::max((table.rect[2] - table.rect[0]) / (5.0f * float(widest)), 0.2f * lowest);
        for (auto& row : rows) {
            // The z range shared by all cells of the row, so a tall cell does not stretch the
            // empty cells beside it.
            float bandLo = -FLT_MAX, bandHi = FLT_MAX;
            for (const tabItem* cell : row) {
                bandLo = std::max(bandLo, cell->rect[3]);
                bandHi = std::min(bandHi, cell->rect[1]);
            }
            const auto gapCell = [&](float from, float to) {
                auto cell = std::make_shared<tabItem>();
                cell->rect = {from, bandHi, to, bandLo};
                cell->width = to - from;
                // table.cells owns the new cell; the rows hold only plain pointers, so cells must
                // not be dropped while rowBlocks is in use.
                table.cells.push_back(cell);
                return cell.get();
            };
            float x = table.rect[0];
            for (size_t i = 0; i < row.size(); ++i) {
                if (row[i]->rect[0] - x > gap) {
                    tabItem* made = gapCell(x, row[i]->rect[0]);
                    row.insert(row.begin() + std::ptrdiff_t(i), made);
                    // The insert moved the original cell one place on; stepping over the new one
                    // lets x take the original's right edge.
                    ++i;
                }
                x = row[i]->rect[2];
            }
            if (table.rect[2] - x > gap)
                row.push_back(gapCell(x, table.rect[2]));
        }
    }
    table.rowBlocks.push_back(std::move(rows));
}

}  // namespace

// The cell and text items are shared with the original through their pointers, so a change to an
// item shows in both tables; only the lists are separate.
SheetTable copySheetTable(const SheetTable& table)
{
    return table;
}

std::vector<float> lineEndsAcross(float tol, const std::vector<TableRule>& rules, bool across, float lo, float hi,
                                  float from, float to, int32_t wordCount)
{
    (void)across;  // the rules are given with position and extent on the right axes
    struct Record {
        float value;
        int32_t weight;
    };
    std::vector<Record> records;
    int32_t sides = 0;
    for (const TableRule& r : rules) {
        // Keeps rules positioned between from and to, widened by tol, whose extent touches lo to
        // hi.
        if (r.pos < from - tol || r.pos > to + tol || r.to < lo || r.from > hi)
            continue;
        int32_t weight = 1;
        // A rule at or just outside either side of the head weighs 4 instead of 1. With tol 0.01
        // and a head inset to start at 0.105, the cell border at 0.100 falls in this range.
        if (std::abs(r.pos - (from - tol)) <= tol || std::abs(r.pos - (to + tol)) <= tol) {
            weight = 4;
            ++sides;
        }
        records.push_back({r.to, weight});
    }
    if (records.empty())
        return {};
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.value < b.value; });
    // For 4 words and two side rules this is 4 + 6 - 2 = 8. If all five rules of such a table end
    // together they weigh 3 + 8 = 11, above the threshold, and their end is returned.
    const int32_t threshold = wordCount + 3 * sides - 2;
    size_t head = 0;
    for (size_t i = 1; i < records.size(); ++i) {
        // Distance is measured from the first record of a cluster, not from the previous one: with
        // tol 0.01, 0.106 joins 0.100 but 0.112 starts a new cluster. The sort above is what makes
        // this single pass enough.
        if (records[i].value - records[head].value < tol) {
            records[head].weight += records[i].weight;
            records[i].weight = 0;
        } else {
            head = i;
        }
    }
    std::vector<float> out;
    for (const Record& r : records)
        if (!(r.weight >= 3 && r.weight <= threshold))
            out.push_back(r.value);
    return out;
}

void DwgDraw_SingleSubPlate::findTableHeads(const TableHeadMap& heads, int32_t maxEmpty)
{
    // With 0 the cut-off would fire at any gap between cells, ruled or not.
    maxEmpty = std::max(maxEmpty, 1);
    // splitByHits appends tables; the count taken before keeps those from being searched for heads
    // again.
    const size_t existing = tables.size();
    for (size_t ti = existing; ti-- > 0;) {
        std::vector<HeadHit> hits;
        for (const auto& [kind, templates] : heads) {
            (void)kind;
            for (const TableHeadTemplate& head : templates)
                hitsOfTemplate(head, tables[ti], hits);
        }
        for (size_t r = 0; r < hits.size(); ++r)
            for (size_t q = 0; q < hits.size(); ++q) {
                if (r == q || !rectsOverlapClosed(hits[r].headRect, hits[q].headRect))
                    continue;
                (headLength(hits[r]) < headLength(hits[q]) ? hits[r] : hits[q]).dropped = true;
            }
        // Erased only after all pairs are compared, so the indices above stay valid.
        std::erase_if(hits, [](const HeadHit& h) { return h.dropped; });
        if (!hits.empty())
            splitByHits(tables, ti, hits);
    }
    // Runs over the tables without a hit and the newly appended ones too, and must come before
    // arrangeRows, which uses the cut cells and the shrunk rect.
    for (SheetTable& table : tables)
        cutOffAndBox(table, maxEmpty);
    for (SheetTable& table : tables)
        if (!table.cells.empty())
            arrangeRows(table);
}

}  // namespace zel
