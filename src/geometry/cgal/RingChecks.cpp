#include "geometry/cgal/RingChecks.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_2_algorithms.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zel::cgal {

namespace {
using RingKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using RingPoint = RingKernel::Point_2;

// Longest coordinate the inline orientation filter takes: products of two differences stay
// finite.
constexpr double filterRange = 1e150;

// The sign of the turn a, b, c, decided in doubles where Shewchuk's error bound of the plain
// determinant (3 + 16 eps) eps, taken twice over, says it is certain, otherwise by the exact
// predicate: the same answer always, without the call on most pairs. `filter` only while every
// coordinate lies within filterRange; a determinant whose terms are too small to rule out an
// underflow goes to the exact predicate too.
[[gnu::always_inline]] inline CGAL::Orientation ringOrientationOf(const RingPoint& a, const RingPoint& b, const RingPoint& c, bool filter)
{
    if (filter) {
        const double left = (a.x() - c.x()) * (b.y() - c.y());
        const double right = (a.y() - c.y()) * (b.x() - c.x());
        const double det = left - right;
        const double sum = std::fabs(left) + std::fabs(right);
        if (sum > 1e-280) {
            const double bound = 6.7e-16 * sum;
            if (det > bound) return CGAL::LEFT_TURN;
            if (-det > bound) return CGAL::RIGHT_TURN;
        }
    }
    return CGAL::orientation(a, b, c);
}

// Whether two edges that are not adjacent stay apart. Most pairs whose boxes meet lie wholly on
// one side of the other's line: the statically filtered orientations say so exactly and more
// cheaply than the segment intersection, which is left to confirm a meeting.
[[gnu::always_inline]] inline bool edgesApart(const RingPoint& ia, const RingPoint& ib, const RingPoint& ja,
                                              const RingPoint& jb, bool filter)
{
    const CGAL::Orientation jaSide = ringOrientationOf(ia, ib, ja, filter);
    if (jaSide != CGAL::COLLINEAR && jaSide == ringOrientationOf(ia, ib, jb, filter)) return true;
    const CGAL::Orientation iaSide = ringOrientationOf(ja, jb, ia, filter);
    if (iaSide != CGAL::COLLINEAR && iaSide == ringOrientationOf(ja, jb, ib, filter)) return true;
    return !CGAL::do_intersect(RingKernel::Segment_2(ia, ib), RingKernel::Segment_2(ja, jb));
}

// Two edges following one another, p-v and v-q, may only share their common point: they must
// not fold back onto each other.
inline bool adjacentEdgesKeepSimple(const RingPoint& p, const RingPoint& v, const RingPoint& q)
{
    return !(CGAL::orientation(p, v, q) == CGAL::COLLINEAR && CGAL::angle(p, v, q) == CGAL::ACUTE);
}

// Each edge's box.
struct EdgeBox {
    double minX, maxX, minY, maxY;
};

// The ring's box (of at least one point), and whether every point is finite.
struct RingBox {
    explicit RingBox(const RingD& ring) : x0(ring[0].x), x1(ring[0].x), y0(ring[0].y), y1(ring[0].y)
    {
        for (const PointD& a : ring) {
            x0 = std::min(x0, a.x), x1 = std::max(x1, a.x), y0 = std::min(y0, a.y), y1 = std::max(y1, a.y);
            // Point by point: min and max pass a NaN by.
            finite = finite && std::isfinite(a.x) && std::isfinite(a.y);
        }
    }
    // Every coordinate within the inline orientation filter's range.
    bool filtered() const { return std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)}) <= filterRange; }

    double x0, x1, y0, y1;
    bool finite = true;
};

// Whether the ring winds exactly once round the point c, every edge turning strictly the same
// way about it: a certificate that the ring is simple. Each edge then lies in a wedge of its own
// about c (it turns less than half a turn), the wedges of edges that do not follow one another
// meet only at c, which lies on no edge, and edges that follow one another meet only on the ray
// through their common point, at that point. The turns are the exact predicate's (filtered as
// the pair tests are); the winding counts the edges that pass from the lower half-plane about c
// (below c, or level with it on its left) to the upper one when the ring runs counter-clockwise,
// the other way when it runs clockwise: each edge turning less than half a turn, those are the
// edges that cross the ray level with c on its right.
bool windsOnceRound(const RingD& ring, const RingPoint& c, bool filter)
{
    const size_t n = ring.size();
    const auto upper = [&](const PointD& p) { return p.y > c.y() || (p.y == c.y() && p.x > c.x()); };
    const CGAL::Orientation turn = ringOrientationOf(c, RingPoint(ring[0].x, ring[0].y), RingPoint(ring[1].x, ring[1].y), filter);
    if (turn == CGAL::COLLINEAR) return false;
    const bool counterClockwise = turn == CGAL::LEFT_TURN;
    size_t windings = 0;
    for (size_t i = 0; i < n; ++i) {
        const PointD& a = ring[i];
        const PointD& b = ring[i + 1 == n ? 0 : i + 1];
        if (i > 0 && ringOrientationOf(c, RingPoint(a.x, a.y), RingPoint(b.x, b.y), filter) != turn) return false;
        const bool fromUpper = upper(a), toUpper = upper(b);
        windings += counterClockwise ? (!fromUpper && toUpper) : (fromUpper && !toUpper);
    }
    return windings == 1;
}

// What both pair searches start from: the ring's points for CGAL, each edge's box, the ring's
// box and a grid of about n cells over it. Pairs of edges whose boxes meet are found through the
// grid; rings where that would visit too many pairs (long edges across many others) go to
// CGAL's sweep at once, which is slower on ordinary outlines: the count is known before any test.
struct RingGrid {
    explicit RingGrid(const RingD& ring) : n(ring.size()), edges(n)
    {
        pts.reserve(n);
        for (const PointD& p : ring) pts.emplace_back(p.x, p.y);
        const RingBox box(ring);
        x0 = box.x0, x1 = box.x1, y0 = box.y0, y1 = box.y1, finite = box.finite;
        for (size_t i = 0; i < n; ++i) {
            const PointD& a = ring[i];
            const PointD& b = ring[(i + 1) % n];
            edges[i] = {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
        }
        const size_t side = size_t(std::ceil(std::sqrt(double(n))));
        columns = x1 > x0 ? side : 1, rows = y1 > y0 ? side : 1;
        toColumn = x1 > x0 ? double(columns) / (x1 - x0) : 0;
        toRow = y1 > y0 ? double(rows) / (y1 - y0) : 0;
    }
    size_t column(double x) const { return std::min(columns - 1, size_t((x - x0) * toColumn)); }
    size_t row(double y) const { return std::min(rows - 1, size_t((y - y0) * toRow)); }
    bool sweep() const { return CGAL::is_simple_2(pts.begin(), pts.end(), RingKernel()); }
    // Two edges following one another may only share their common point: they must not fold
    // back onto each other. (A triangle's three edges are all adjacent.)
    bool adjacentKeepSimple(size_t first) const
    {
        return adjacentEdgesKeepSimple(pts[first], pts[(first + 1) % n], pts[(first + 2) % n]);
    }

    size_t n;
    std::vector<RingPoint> pts;
    std::vector<EdgeBox> edges;
    double x0, x1, y0, y1;
    bool finite = true;
    size_t columns, rows;
    double toColumn, toRow;
    // A pair costs a box test and mostly no more; CGAL's sweep costs some hundred pair tests per
    // edge on such rings.
    size_t budget() const { return 16 * n; }
    size_t pairBudget() const { return 128 * n; }
};

}  // namespace

bool isSimpleRing(const RingD& ring)
{
    if (ring.size() < 3) return false;
    const RingBox box(ring);
    // CGAL's exact predicates cannot take a point that is not finite (GMP stops the process):
    // such a ring, read from damaged data, is refused.
    if (!box.finite) return false;
    // About the centre of the box (any point would do: the certificate is exact).
    const RingPoint centre(box.x0 / 2 + box.x1 / 2, box.y0 / 2 + box.y1 / 2);
    return windsOnceRound(ring, centre, box.filtered()) || isSimpleRingOnGrid(ring);
}

bool isSimpleRingOnGrid(const RingD& ring)
{
    const size_t n = ring.size();
    if (n < 3) return false;
    const RingGrid grid(ring);
    // CGAL's exact predicates cannot take a point that is not finite (GMP stops the process):
    // such a ring, read from damaged data, is refused.
    if (!grid.finite) return false;
    const auto& pts = grid.pts;
    const auto& edges = grid.edges;
    const size_t columns = grid.columns, rows = grid.rows, budget = grid.budget(), pairBudget = grid.pairBudget();
    const auto column = [&](double x) { return grid.column(x); };
    const auto row = [&](double y) { return grid.row(y); };
    const auto sweep = [&] { return grid.sweep(); };
    // A pair is tested in the one cell holding the low corner of the boxes' overlap: the cell of
    // the larger low column and the larger low row (the cell maps only grow with x and y). An
    // edge's entry in a cell is of one of four kinds: its box starts in the cell's column and
    // row (S), in its column only (C: it comes from a lower row), in its row only (R), or in
    // neither (N: it passes through). The pairs a cell owns are then S with any other, and C
    // with R; each cell lists its entries in that order of kinds, so the pair loop reads those
    // pairs alone instead of every pair of entries (long edges pass through many cells).
    const size_t cellCount = columns * rows;
    // start[4 * cell + kind]: where the cell's entries of that kind begin.
    std::vector<size_t> start(4 * cellCount + 1, 0);
    // Each edge's cell range, worked out once for the count and the fill.
    struct CellRange {
        uint32_t c0, c1, r0, r1;
    };
    std::vector<CellRange> ranges(n);
    size_t entries = 0;
    for (size_t i = 0; i < n; ++i) {
        const EdgeBox& e = edges[i];
        const size_t c0 = column(e.minX), c1 = column(e.maxX), r0 = row(e.minY), r1 = row(e.maxY);
        ranges[i] = {uint32_t(c0), uint32_t(c1), uint32_t(r0), uint32_t(r1)};
        entries += (c1 - c0 + 1) * (r1 - r0 + 1);
        if (entries > budget) return sweep();
        for (size_t r = r0; r <= r1; ++r)
            for (size_t c = c0; c <= c1; ++c) ++start[4 * (r * columns + c) + (c == c0 ? 0 : 2) + (r == r0 ? 0 : 1) + 1];
    }
    // The same budget as a scan of every pair of a cell's entries, so the same rings go to
    // CGAL's sweep.
    size_t pairs = 0;
    for (size_t cell = 0; cell < cellCount; ++cell) {
        const size_t* k = &start[4 * cell + 1];
        const size_t count = k[0] + k[1] + k[2] + k[3];
        pairs += count * (count - (count > 0 ? 1 : 0)) / 2;
    }
    if (pairs > pairBudget) return sweep();
    for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    // Each cell holds copies of its edges' boxes, so the pair loop reads one run of memory
    // instead of a list by edge index.
    struct CellEdge {
        EdgeBox box;
        size_t index;
    };
    std::vector<CellEdge> cellEdges(entries);
    {
        std::vector<size_t> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i) {
            const CellRange& g = ranges[i];
            for (size_t r = g.r0; r <= g.r1; ++r)
                for (size_t c = g.c0; c <= g.c1; ++c)
                    cellEdges[fill[4 * (r * columns + c) + (c == g.c0 ? 0 : 2) + (r == g.r0 ? 0 : 1)]++] = {edges[i], i};
        }
    }
    const bool filter = std::max({std::fabs(grid.x0), std::fabs(grid.x1), std::fabs(grid.y0), std::fabs(grid.y1)}) <= filterRange;
    // Tests one pair whose boxes may meet: false when they break the ring's simplicity.
    const auto pairKeepsSimple = [&](const CellEdge& ei, const CellEdge& ej) {
        if (ej.box.minX > ei.box.maxX || ej.box.maxX < ei.box.minX || ej.box.minY > ei.box.maxY ||
            ej.box.maxY < ei.box.minY)
            return true;
        const size_t i = ei.index, j = ej.index;
        // (No remainder: a division for each pair costs more than the box test.)
        const size_t iNext = i + 1 == n ? 0 : i + 1, jNext = j + 1 == n ? 0 : j + 1;
        const bool iBeforeJ = iNext == j;
        const bool jBeforeI = jNext == i;
        if (iBeforeJ || jBeforeI) {
            return grid.adjacentKeepSimple(iBeforeJ ? i : j);
        }
        const RingPoint& ia = pts[i];
        const RingPoint& ib = pts[iNext];
        const RingPoint& ja = pts[j];
        const RingPoint& jb = pts[jNext];
        return edgesApart(ia, ib, ja, jb, filter);
    };
    for (size_t cell = 0; cell < cellCount; ++cell) {
        const size_t* at = &start[4 * cell];
        // S with every later entry of the cell (S, C, R and N follow one another).
        for (size_t a = at[0]; a < at[1]; ++a)
            for (size_t b = a + 1; b < at[4]; ++b)
                if (!pairKeepsSimple(cellEdges[a], cellEdges[b])) return false;
        // C with R.
        for (size_t a = at[1]; a < at[2]; ++a)
            for (size_t b = at[2]; b < at[3]; ++b)
                if (!pairKeepsSimple(cellEdges[a], cellEdges[b])) return false;
    }
    return true;
}

bool isSimpleRingScanningCellPairs(const RingD& ring)
{
    const size_t n = ring.size();
    if (n < 3) return false;
    const RingGrid grid(ring);
    if (!grid.finite) return false;
    const auto& pts = grid.pts;
    const auto& edges = grid.edges;
    const size_t columns = grid.columns, rows = grid.rows, budget = grid.budget(), pairBudget = grid.pairBudget();
    const auto column = [&](double x) { return grid.column(x); };
    const auto row = [&](double y) { return grid.row(y); };
    const auto sweep = [&] { return grid.sweep(); };
    std::vector<size_t> start(columns * rows + 1, 0);
    // The low cell of each edge's box: the low corner of two boxes' overlap lies in the cell of
    // the larger low column and the larger low row (the cell maps only grow with x and y).
    std::vector<size_t> lowColumn(n), lowRow(n);
    size_t entries = 0;
    for (size_t i = 0; i < n; ++i) {
        const EdgeBox& e = edges[i];
        const size_t c0 = column(e.minX), c1 = column(e.maxX), r0 = row(e.minY), r1 = row(e.maxY);
        lowColumn[i] = c0;
        lowRow[i] = r0;
        entries += (c1 - c0 + 1) * (r1 - r0 + 1);
        if (entries > budget) return sweep();
        for (size_t r = r0; r <= r1; ++r)
            for (size_t c = c0; c <= c1; ++c) ++start[r * columns + c + 1];
    }
    size_t pairs = 0;
    for (size_t k = 1; k < start.size(); ++k) {
        const size_t count = start[k];
        pairs += count * (count - 1) / 2;
        start[k] += start[k - 1];
    }
    if (pairs > pairBudget) return sweep();
    // Each cell holds copies of its edges' boxes and low cells, so the pair loop reads one run
    // of memory instead of three lists by edge index.
    struct CellEdge {
        EdgeBox box;
        size_t index, lowColumn, lowRow;
    };
    std::vector<CellEdge> cellEdges(entries);
    {
        std::vector<size_t> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i) {
            const EdgeBox& e = edges[i];
            const size_t c0 = column(e.minX), c1 = column(e.maxX), r0 = row(e.minY), r1 = row(e.maxY);
            for (size_t r = r0; r <= r1; ++r)
                for (size_t c = c0; c <= c1; ++c) cellEdges[fill[r * columns + c]++] = {e, i, lowColumn[i], lowRow[i]};
        }
    }
    for (size_t cell = 0; cell + 1 < start.size(); ++cell) {
        const size_t cellRow = cell / columns, cellColumn = cell % columns;
        for (size_t a = start[cell]; a < start[cell + 1]; ++a) {
            const CellEdge& ei = cellEdges[a];
            const size_t i = ei.index;
            for (size_t b = a + 1; b < start[cell + 1]; ++b) {
                const CellEdge& ej = cellEdges[b];
                if (ej.box.minX > ei.box.maxX || ej.box.maxX < ei.box.minX || ej.box.minY > ei.box.maxY ||
                    ej.box.maxY < ei.box.minY)
                    continue;
                if (std::max(ei.lowColumn, ej.lowColumn) != cellColumn || std::max(ei.lowRow, ej.lowRow) != cellRow)
                    continue;
                const size_t j = ej.index;
                // (No remainder: a division for each pair costs more than the box test.)
                const size_t iNext = i + 1 == n ? 0 : i + 1, jNext = j + 1 == n ? 0 : j + 1;
                const bool iBeforeJ = iNext == j;
                const bool jBeforeI = jNext == i;
                if (iBeforeJ || jBeforeI) {
                    if (!grid.adjacentKeepSimple(iBeforeJ ? i : j)) return false;
                    continue;
                }
                const RingPoint& ia = pts[i];
                const RingPoint& ib = pts[iNext];
                const RingPoint& ja = pts[j];
                const RingPoint& jb = pts[jNext];
                // Most pairs whose boxes meet lie wholly on one side of the other's line: the
                // statically filtered orientations say so exactly and more cheaply than the
                // segment intersection, which is left to confirm a meeting.
                const CGAL::Orientation jaSide = CGAL::orientation(ia, ib, ja);
                if (jaSide != CGAL::COLLINEAR && jaSide == CGAL::orientation(ia, ib, jb)) continue;
                const CGAL::Orientation iaSide = CGAL::orientation(ja, jb, ia);
                if (iaSide != CGAL::COLLINEAR && iaSide == CGAL::orientation(ja, jb, ib)) continue;
                if (CGAL::do_intersect(RingKernel::Segment_2(ia, ib), RingKernel::Segment_2(ja, jb))) return false;
            }
        }
    }
    return true;
}

bool isSimpleFewPointRing(const RingD& ring)
{
    const size_t n = ring.size();
    if (n < 3 || n > kFewRingPoints) return isSimpleRing(ring);
    bool filter = true;
    for (const PointD& p : ring) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return isSimpleRing(ring);
        filter = filter && std::fabs(p.x) <= filterRange && std::fabs(p.y) <= filterRange;
    }
    // The pairs the grid would find are all pairs whose boxes meet; the others keep the ring
    // simple. Each pair is tested as the grid's pair test does.
    const auto at = [&](size_t i) { return RingPoint(ring[i].x, ring[i].y); };
    const auto box = [&](size_t i, size_t next) {
        const PointD& a = ring[i];
        const PointD& b = ring[next];
        return EdgeBox{std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
    };
    for (size_t i = 0; i < n; ++i) {
        const size_t iNext = i + 1 == n ? 0 : i + 1;
        const EdgeBox bi = box(i, iNext);
        for (size_t j = i + 1; j < n; ++j) {
            const size_t jNext = j + 1 == n ? 0 : j + 1;
            if (iNext == j || jNext == i) {
                // Edges following one another may only share their common point.
                const size_t first = iNext == j ? i : j;
                if (!adjacentEdgesKeepSimple(at(first), at((first + 1) % n), at((first + 2) % n))) return false;
                continue;
            }
            const EdgeBox bj = box(j, jNext);
            if (bj.minX > bi.maxX || bj.maxX < bi.minX || bj.minY > bi.maxY || bj.maxY < bi.minY) continue;
            if (!edgesApart(at(i), at(iNext), at(j), at(jNext), filter)) return false;
        }
    }
    return true;
}

namespace {
bool ringIsFinite(const RingD& ring)
{
    return std::all_of(ring.begin(), ring.end(), [](const PointD& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}
}  // namespace

bool ringHasNoArea(const RingD& ring)
{
    if (ring.size() < 3) return true;
    // Not decidable: the simplicity check refuses such a ring.
    if (!ringIsFinite(ring)) return false;
    const RingPoint a(ring[0].x, ring[0].y);
    size_t k = 1;
    while (k < ring.size() && ring[k] == ring[0]) ++k;
    if (k == ring.size()) return true;
    const RingPoint b(ring[k].x, ring[k].y);
    for (size_t i = k + 1; i < ring.size(); ++i) {
        if (CGAL::orientation(a, b, RingPoint(ring[i].x, ring[i].y)) != CGAL::COLLINEAR) return false;
    }
    return true;
}

int ringOrientation(const RingD& ring)
{
    const size_t n = ring.size();
    if (!ringIsFinite(ring) || n < 3) return 0;
    // CGAL::orientation_2's steps on the ring in place: the turn at the first of the lowest-leftmost
    // points (ordered by x, then y).
    size_t low = 0;
    for (size_t i = 1; i < n; ++i)
        if (ring[i].x < ring[low].x || (ring[i].x == ring[low].x && ring[i].y < ring[low].y)) low = i;
    const PointD& prev = ring[low == 0 ? n - 1 : low - 1];
    const PointD& next = ring[low + 1 == n ? 0 : low + 1];
    const CGAL::Orientation o =
        CGAL::orientation(RingPoint(prev.x, prev.y), RingPoint(ring[low].x, ring[low].y), RingPoint(next.x, next.y));
    return o == CGAL::COUNTERCLOCKWISE ? 1 : (o == CGAL::CLOCKWISE ? -1 : 0);
}

}  // namespace zel::cgal
