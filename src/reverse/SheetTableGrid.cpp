#include "reverse/SheetTableGrid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

#include "geometry/PlaneClassification.h"
#include "geometry/SingleLine.h"
#include "recognition/SegmentProcessor.h"
#include "render/overlay/TextBatch.h"
#include "reverse/SheetGathering.h"
#include "reverse/SheetTextItems.h"

namespace zel {

namespace {

// Cutting sub-tables out of oversized cells stops after this many passes, whatever is left.
constexpr int kMaxCutPasses = 16;

float ruleCoordinate(const GridLine* g, int axis) { return axis == 0 ? g->x0 : g->z0; }

bool insideInclusive(const SheetRect& r, float x, float z)
{
    return r[0] <= x && x <= r[2] && r[3] <= z && z <= r[1];
}

bool sameRect(const SheetRect& p, const SheetRect& q, float tolerance)
{
    for (size_t k = 0; k < 4; ++k)
        if (std::abs(p[k] - q[k]) > tolerance)
            return false;
    return true;
}

// Spaces, tabs and newlines out of a text.
void stripBlanks(std::string& s)
{
    std::erase_if(s, [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
}

}  // namespace

std::pair<bool, GridLine*> findPerpendicularLine(float px, float pz, const std::vector<GridLine*>& rules, int axis,
                                                 const SheetRect& table, float a, float b)
{
    const float c = axis == 0 ? px : pz;
    const float o = axis == 0 ? pz : px;
    const float lowEdge = axis == 0 ? table[0] : table[3];
    const float highEdge = axis == 0 ? table[2] : table[1];
    if (std::abs(c - lowEdge) <= b || std::abs(c - highEdge) <= b)
        return {true, nullptr};
    auto it = std::partition_point(rules.begin(), rules.end(),
                                   [&](const GridLine* g) { return ruleCoordinate(g, axis) < c - a; });
    for (; it != rules.end() && ruleCoordinate(*it, axis) <= c + 0.1f; ++it) {
        const GridLine* g = *it;
        if (std::abs(ruleCoordinate(g, axis) - c) > a)
            continue;
        const float start = axis == 0 ? g->z0 : g->x0;
        const float end = axis == 0 ? g->z1 : g->x1;
        if (start - a <= o && o <= end + a)
            return {true, *it};
    }
    return {false, nullptr};
}

tabItem* findOrMakeCell(float x, float z, SheetTable& table, const TableRules& rules, float a)
{
    const GridLine *left = nullptr, *right = nullptr, *top = nullptr, *bottom = nullptr;
    for (const GridLine* v : rules.vertical) {
        if (!(v->z0 <= z && z <= v->z1))
            continue;
        if (v->x0 < x)
            left = v;
        else if (v->x0 > x && !right)
            right = v;
    }
    for (const GridLine* h : rules.horizontal) {
        if (!(h->x0 <= x && x <= h->x1))
            continue;
        if (h->z0 < z)
            bottom = h;
        else if (h->z0 > z && !top)
            top = h;
    }
    float minX = -FLT_MAX, maxX = FLT_MAX, minZ = -FLT_MAX, maxZ = FLT_MAX;
    if (left)
        minX = left->x0;
    else if (bottom || top)
        minX = std::max(bottom ? bottom->x0 : -FLT_MAX, top ? top->x0 : -FLT_MAX);
    if (right)
        maxX = right->x1;
    else if (bottom || top)
        maxX = std::min(bottom ? bottom->x1 : FLT_MAX, top ? top->x1 : FLT_MAX);
    if (bottom)
        minZ = bottom->z0;
    else if (left || right)
        minZ = std::max(left ? left->z0 : -FLT_MAX, right ? right->z0 : -FLT_MAX);
    if (top)
        maxZ = top->z1;
    else if (left || right)
        maxZ = std::min(left ? left->z1 : FLT_MAX, right ? right->z1 : FLT_MAX);
    if (!insideInclusive(table.rect, x, z))
        return nullptr;
    const SheetRect bounds = {minX, maxZ, maxX, minZ};
    for (const std::shared_ptr<tabItem>& cell : table.cells) {
        if (!insideInclusive(cell->rect, x, z))
            continue;
        bool close = true;
        for (size_t k = 0; k < 4 && close; ++k)
            close = std::abs(cell->rect[k] - bounds[k]) < a;
        if (close)
            return cell.get();
    }
    if (minX == -FLT_MAX || maxX == FLT_MAX || minZ == -FLT_MAX || maxZ == FLT_MAX)
        return nullptr;
    auto cell = std::make_shared<tabItem>();
    cell->rect = bounds;
    table.cells.push_back(cell);
    return cell.get();
}

void sortCellsByRows(std::vector<std::shared_ptr<tabItem>>& cells, float a)
{
    std::vector<float> zs(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        zs[i] = cells[i]->rect[3];
    const std::vector<int32_t> band = toleranceBands(zs, a);
    std::vector<size_t> order(cells.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t p, size_t q) {
        if (band[p] != band[q])
            return band[p] < band[q];
        return cells[p]->rect[0] < cells[q]->rect[0];
    });
    std::vector<std::shared_ptr<tabItem>> sorted;
    sorted.reserve(cells.size());
    for (size_t i : order)
        sorted.push_back(cells[i]);
    cells.swap(sorted);
}

void buildTableGrid(SheetTable& table, float angle, float a, float b)
{
    // 1, 2. Merged border segments, classified into rules and oblique strokes.
    SegmentProcessor segments;
    for (const SingleLine* line : table.borderLines)
        if (line)
            segments.addSingleLine(*line);
    segments.mergeCollinearSegments(angle, a);
    std::vector<GridLine> grid;
    grid.reserve(segments.mergedLines.size());
    std::vector<int> kindOf;  // 0 horizontal, 1 vertical, 2 oblique
    for (const SegmentProcessor::Segment* s : segments.mergedLines) {
        const double dx = s->x1 - s->x0, dz = s->y1 - s->y0;
        const double length = std::sqrt(dx * dx + dz * dz);
        const double ux = length > 0 ? dx / length : 0, uz = length > 0 ? dz / length : 0;
        GridLine g;
        g.x0 = float(s->x0), g.z0 = float(s->y0), g.x1 = float(s->x1), g.z1 = float(s->y1);
        grid.push_back(g);
        if (std::abs(ux) <= a || std::abs(uz) <= a)
            kindOf.push_back(std::abs(ux) > std::abs(uz) ? 0 : 1);
        else
            kindOf.push_back(2);
    }
    std::vector<GridLine*> horizontal, vertical, oblique;
    for (size_t i = 0; i < grid.size(); ++i)
        (kindOf[i] == 0 ? horizontal : kindOf[i] == 1 ? vertical : oblique).push_back(&grid[i]);
    // 3. Sorted, then oriented.
    std::stable_sort(horizontal.begin(), horizontal.end(), [](const GridLine* p, const GridLine* q) { return p->z0 < q->z0; });
    std::stable_sort(vertical.begin(), vertical.end(), [](const GridLine* p, const GridLine* q) { return p->x0 < q->x0; });
    for (GridLine* h : horizontal)
        if (h->x0 > h->x1) {
            std::swap(h->x0, h->x1);
            std::swap(h->z0, h->z1);
        }
    for (GridLine* v : vertical)
        if (v->z0 > v->z1) {
            std::swap(v->x0, v->x1);
            std::swap(v->z0, v->z1);
        }
    // 4. End points on the table's edge or on a perpendicular rule.
    const auto attachEnds = [&](std::vector<GridLine*>& rules, const std::vector<GridLine*>& across, int axis) {
        for (GridLine* g : rules)
            for (int end = 0; end < 2; ++end) {
                const float px = end == 0 ? g->x0 : g->x1, pz = end == 0 ? g->z0 : g->z1;
                const auto [found, rule] = findPerpendicularLine(px, pz, across, axis, table.rect, a, b);
                if (!found)
                    continue;
                if (!rule)
                    g->attached = true;
                else if (std::find(rule->links.begin(), rule->links.end(), g) == rule->links.end())
                    rule->links.push_back(g);
            }
    };
    attachEnds(horizontal, vertical, 0);
    attachEnds(vertical, horizontal, 1);
    // 5. Connection spreads from the attached rules.
    std::vector<GridLine*> stack;
    for (GridLine* g : horizontal)
        if (g->attached)
            stack.push_back(g);
    for (GridLine* g : vertical)
        if (g->attached)
            stack.push_back(g);
    while (!stack.empty()) {
        GridLine* g = stack.back();
        stack.pop_back();
        for (GridLine* linked : g->links) {
            linked->attached = true;
            stack.push_back(linked);
        }
        g->links.clear();
    }
    // 6. Connected rules and loose segments.
    TableRules rules;
    std::vector<GridLine*> loose = oblique;
    for (GridLine* g : horizontal)
        (g->attached ? rules.horizontal : loose).push_back(g);
    for (GridLine* g : vertical)
        (g->attached ? rules.vertical : loose).push_back(g);
    // 7. Border lines touching a loose segment are detached into the inner lines.
    if (!loose.empty()) {
        std::vector<const SingleLine*> kept;
        for (const SingleLine* line : table.borderLines) {
            bool touches = false;
            for (size_t k = 0; line && k < line->vertices.size() && !touches; ++k) {
                const VORN::Vector2 p(line->vertices[k].x, line->vertices[k].z);
                for (const GridLine* g : loose)
                    if (classifyPointToSegment2D(p, VORN::Vector2(g->x0, g->z0), VORN::Vector2(g->x1, g->z1)) == 0) {
                        touches = true;
                        break;
                    }
            }
            if (touches) {
                table.innerLines.push_back(line);
                table.detachedLines.push_back(line);
            } else {
                kept.push_back(line);
            }
        }
        table.borderLines.swap(kept);
    }
    // 8. Cells around the texts.
    for (const std::shared_ptr<textItem>& item : table.texts)
        if (tabItem* cell = findOrMakeCell(item->x, item->z, table, rules, a))
            cell->texts.push_back(item.get());
    // 9. Cells around the inner lines (a line reaching over several cells is left out).
    for (const SingleLine* line : table.innerLines) {
        if (!line || line->vertices.empty())
            continue;
        const auto& first = line->vertices.front();
        const auto& last = line->vertices.back();
        tabItem* m = findOrMakeCell(first.x, first.z, table, rules, a);
        if (!m)
            continue;
        tabItem* u = findOrMakeCell(last.x, last.z, table, rules, a);
        if (m != u) {
            if (!u)
                continue;
            tabItem* w = findOrMakeCell((first.x + last.x) / 2, (first.z + last.z) / 2, table, rules, a);
            if (m != w) {
                if (u != w)
                    continue;
                m = u;
            }
        }
        m->lines.push_back(line);
        if (std::find(table.detachedLines.begin(), table.detachedLines.end(), line) != table.detachedLines.end())
            m->edgeLines.push_back(line);
    }
    // 10, 11. Widest first; a cell holding another one is dropped.
    for (const std::shared_ptr<tabItem>& cell : table.cells)
        cell->width = cell->rect[2] - cell->rect[0];
    std::stable_sort(table.cells.begin(), table.cells.end(),
                     [](const std::shared_ptr<tabItem>& p, const std::shared_ptr<tabItem>& q) { return p->width > q->width; });
    for (const std::shared_ptr<tabItem>& c : table.cells)
        for (const std::shared_ptr<tabItem>& o : table.cells) {
            if (c == o)
                continue;
            if (c->rect[0] <= o->rect[0] + a && o->rect[2] <= c->rect[2] + a && c->rect[3] <= o->rect[3] + a &&
                o->rect[1] <= c->rect[1] + a) {
                c->claimed = true;
                break;
            }
        }
    std::erase_if(table.cells, [](const std::shared_ptr<tabItem>& c) { return c->claimed; });
    // 12. Row order.
    sortCellsByRows(table.cells, a);
}

void DwgDraw_SingleSubPlate::buildTableGrids(const std::vector<SheetRect>& headRects, float a, float b)
{
    for (SheetTable& table : tables)
        buildTableGrid(table, kGridAngleTolerance, a, b);
    if (!headRects.empty()) {
        float headWidth = 0, headHeight = 0;
        for (const SheetRect& r : headRects) {
            headWidth = std::max(headWidth, r[2] - r[0]);
            headHeight = std::max(headHeight, r[1] - r[3]);
        }
        const auto oversized = [&](const tabItem& c) {
            return c.rect[2] - c.rect[0] > headWidth + b && c.rect[1] - c.rect[3] > headHeight + b &&
                   c.edgeLines.size() >= 3;
        };
        std::vector<size_t> pass(tables.size());
        std::iota(pass.begin(), pass.end(), size_t{0});
        // A small table drawn inside a big cell becomes a table of its own. Bounded: a cut-out
        // table that is its cell again is not looked at any more, and the passes are counted.
        for (int round = 0; round < kMaxCutPasses && !pass.empty(); ++round) {
            std::vector<size_t> next;
            for (size_t p = pass.size(); p-- > 0;) {
                const size_t ti = pass[p];
                std::vector<SheetTable> made;
                std::vector<bool> repeats;
                std::vector<std::shared_ptr<textItem>> moved;
                for (size_t ci = 0; ci < tables[ti].cells.size();) {
                    const std::shared_ptr<tabItem> cell = tables[ti].cells[ci];
                    if (!oversized(*cell)) {
                        ++ci;
                        continue;
                    }
                    std::vector<LineRect> edges = lineRectsOf(cell->edgeLines);
                    for (RectCluster& cluster : clusterLineRects(edges, 0.001f, true)) {
                        SheetTable sub;
                        sub.rect = cluster.rect;
                        sub.borderLines = std::move(cluster.lines);
                        for (const SingleLine* line : cell->lines)
                            if (line && !line->vertices.empty() &&
                                insideInclusive(sub.rect, line->vertices.front().x, line->vertices.front().z))
                                sub.innerLines.push_back(line);
                        for (const std::shared_ptr<textItem>& item : tables[ti].texts)
                            if (insideInclusive(sub.rect, item->x, item->z) &&
                                std::find(moved.begin(), moved.end(), item) == moved.end()) {
                                sub.texts.push_back(item);
                                moved.push_back(item);
                            }
                        repeats.push_back(sameRect(sub.rect, cell->rect, std::max(a, 1e-4f)));
                        made.push_back(std::move(sub));
                    }
                    tables[ti].cells.erase(tables[ti].cells.begin() + std::ptrdiff_t(ci));
                }
                if (made.empty())
                    continue;
                std::erase_if(tables[ti].texts, [&](const std::shared_ptr<textItem>& item) {
                    return std::find(moved.begin(), moved.end(), item) != moved.end();
                });
                if (!tables[ti].cells.empty()) {
                    SheetRect r = tables[ti].cells.front()->rect;
                    for (const std::shared_ptr<tabItem>& c : tables[ti].cells)
                        r = rectUnion(r, c->rect);
                    tables[ti].rect = r;
                }
                for (size_t k = 0; k < made.size(); ++k) {
                    tables.push_back(std::move(made[k]));
                    buildTableGrid(tables.back(), kGridAngleTolerance, a, b);
                    if (!repeats[k])
                        next.push_back(tables.size() - 1);
                }
            }
            pass.swap(next);
        }
        std::erase_if(tables, [](const SheetTable& t) { return t.cells.empty(); });
    }
    for (SheetTable& table : tables) {
        for (const std::shared_ptr<tabItem>& cell : table.cells)
            for (textItem* item : cell->texts)
                stripBlanks(item->text);
        for (const std::shared_ptr<tabItem>& cell : table.cells)
            mergeCellTexts(*cell);
        sortCellsByRows(table.cells, a);
    }
}

}  // namespace zel
