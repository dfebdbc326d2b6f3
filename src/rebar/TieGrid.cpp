#include "rebar/TieGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "geometry/MultiLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr float kRowTolerance = 0.0005f;
constexpr float kCrossTolerance = 5e-4f;
constexpr float kMinTieSpan = 0.02f;

Vector3 componentMin(const Vector3& a, const Vector3& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vector3 componentMax(const Vector3& a, const Vector3& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

void transformBox(TieGridBox& box, const std::optional<VORN::Matrix4>& transform)
{
    if (!transform) return;
    const Vector3 a = transform->transformAffine(box.boxMin), b = transform->transformAffine(box.boxMax);
    box.boxMin = componentMin(a, b);
    box.boxMax = componentMax(a, b);
}

bool inSet(const std::set<int32_t>& set, int32_t index, int32_t count)
{
    return set.count(index) != 0 || set.count(index - count) != 0;
}

// inSet for every index below count at once: flags[i] is inSet(set, i, count), from one look
// at each member rather than two searches per index.
void markInSet(const std::set<int32_t>& set, int32_t count, std::vector<uint8_t>& flags)
{
    flags.assign(size_t(std::max(count, 0)), 0);
    for (const int32_t v : set) {
        if (v >= 0 && v < count)
            flags[size_t(v)] = 1;
        else if (v < 0 && v >= -count)
            flags[size_t(v + count)] = 1;
    }
}

bool hasCodeZero(std::span<const TieGridBox> row)
{
    return std::any_of(row.begin(), row.end(), [](const TieGridBox& b) { return b.groupCode == 0; });
}

// Orders of one walk: one pass, or two passes from both ends meeting in the middle. Into passes,
// whose lists keep their storage from one walk to the next.
void walkPasses(int32_t count, int32_t start, int32_t period, std::vector<std::vector<int32_t>>& passes)
{
    auto range = [](std::vector<int32_t>& r, int32_t from, int32_t to) {
        r.clear();
        if (from <= to)
            for (int32_t i = from; i <= to; ++i) r.push_back(i);
        else
            for (int32_t i = from; i >= to; --i) r.push_back(i);
    };
    if (count <= 0) {
        passes.clear();
        return;
    }
    if (start == 1) {
        passes.resize(1);
        range(passes[0], 0, count - 1);
    } else if (start != 0) {
        passes.resize(1);
        range(passes[0], count - 1, 0);
    } else {
        const int32_t half = (count + 1) / 2;
        passes.resize(2);
        range(passes[0], 0, half - 1);
        range(passes[1], count - 1, std::max(0, half - period));
    }
}

// The same orders as new lists, as first written (the literal walk's).
std::vector<std::vector<int32_t>> walkPasses(int32_t count, int32_t start, int32_t period)
{
    std::vector<std::vector<int32_t>> passes;
    if (count <= 0) return passes;
    auto range = [](int32_t from, int32_t to) {
        std::vector<int32_t> r;
        if (from <= to)
            for (int32_t i = from; i <= to; ++i) r.push_back(i);
        else
            for (int32_t i = from; i >= to; --i) r.push_back(i);
        return r;
    };
    if (start == 1) {
        passes.push_back(range(0, count - 1));
    } else if (start != 0) {
        passes.push_back(range(count - 1, 0));
    } else {
        const int32_t half = (count + 1) / 2;
        passes.push_back(range(0, half - 1));
        passes.push_back(range(count - 1, std::max(0, half - period)));
    }
    return passes;
}

// Position in the pass where counting may start: the first, or with a gap the first row after a
// coordinate jump larger than the gap, once a row of group code 1 has been met. -1: never.
template <class Rows>
int32_t startPosition(const std::vector<int32_t>& pass, const Rows& rows, int32_t axis, float gap)
{
    if (gap <= 0) return 0;
    int32_t first = -1;
    for (size_t p = 0; p < pass.size(); ++p)
        if (!rows[size_t(pass[p])].empty() && rows[size_t(pass[p])].front().groupCode == 1) {
            first = int32_t(p);
            break;
        }
    if (first <= 0) return 0;
    auto coordinate = [&](size_t p) { return rows[size_t(pass[p])].front().boxMin[size_t(axis)]; };
    for (size_t p = size_t(first); p < pass.size(); ++p)
        if (p > 0 && std::fabs(coordinate(p) - coordinate(p - 1)) > gap + kRowTolerance) return int32_t(p);
    return -1;
}

struct Crossing {
    const TieGridBox *aLow = nullptr, *aHigh = nullptr, *bLow = nullptr, *bHigh = nullptr;
    int32_t count = 0;
};

// The crossing test and the tie below are made part of the walks: a call for each crossing
// costs as much as the few comparisons it makes.
[[gnu::always_inline]] inline Crossing crossRowAndColumn(const TieGridLayout& L, std::span<const TieGridBox> row,
                                                     std::span<const TieGridBox> column)
{
    const size_t U = size_t(L.axisU), V = size_t(L.axisV), N = size_t(L.normalAxis);
    Crossing c;
    auto low = [&](const TieGridBox* b) { return b->boxMin[N] - b->barRadius; };
    auto high = [&](const TieGridBox* b) { return b->boxMax[N] + b->barRadius; };
    for (const TieGridBox& a : row) {
        for (const TieGridBox& b : column) {
            const float bu = b.boxMin[U], av = a.boxMin[V];
            if (bu < a.boxMin[U] - kCrossTolerance || bu > a.boxMax[U] + kCrossTolerance) continue;
            if (av < b.boxMin[V] - kCrossTolerance || av > b.boxMax[V] + kCrossTolerance) continue;
            ++c.count;
            const float clear = 3.0f * a.tieRadius + kRowTolerance;
            if ((L.endFlagsA & 1) && bu - a.boxMin[U] < clear) continue;
            if ((L.endFlagsA & 2) && a.boxMax[U] - bu < clear) continue;
            if ((L.endFlagsB & 1) && av - b.boxMin[V] < clear) continue;
            if ((L.endFlagsB & 2) && b.boxMax[V] - av < clear) continue;
            if (!c.aLow || low(&a) < low(c.aLow)) c.aLow = &a;
            if (!c.aHigh || high(&a) > high(c.aHigh)) c.aHigh = &a;
            if (!c.bLow || low(&b) < low(c.bLow)) c.bLow = &b;
            if (!c.bHigh || high(&b) > high(c.bHigh)) c.bHigh = &b;
        }
    }
    return c;
}

int32_t remapTurnAtPlate(int32_t turn, bool plateSideOne)
{
    static const int32_t sideOne[4] = {1, 0, 3, 2}, other[4] = {2, 3, 0, 1};
    if (turn < 0 || turn > 3) return turn;
    return plateSideOne ? sideOne[turn] : other[turn];
}

// The tie at a usable crossing; false when none is placed there.
[[gnu::always_inline]] inline bool makeTie(const TieGridLayout& L, const Crossing& c, bool edgeColumn, TieRecord& tie)
{
    const size_t U = size_t(L.axisU), V = size_t(L.axisV), N = size_t(L.normalAxis);
    // The lower layer is the lower of the two lowest boxes, the upper layer the higher of the two
    // highest; at equal height the one with the larger radius.
    auto pickLow = [&](const TieGridBox* a, const TieGridBox* b) {
        const float la = a->boxMin[N] - a->barRadius, lb = b->boxMin[N] - b->barRadius;
        if (la != lb) return la < lb ? a : b;
        return a->barRadius >= b->barRadius ? a : b;
    };
    auto pickHigh = [&](const TieGridBox* a, const TieGridBox* b) {
        const float ha = a->boxMax[N] + a->barRadius, hb = b->boxMax[N] + b->barRadius;
        if (ha != hb) return ha > hb ? a : b;
        return a->barRadius >= b->barRadius ? a : b;
    };
    const TieGridBox* lower = pickLow(c.aLow, c.bLow);
    const TieGridBox* upper = pickHigh(c.aHigh, c.bHigh);
    float zStart = lower->boxMin[N], zEnd = upper->boxMax[N];
    if (zEnd - zStart < kMinTieSpan) return false;

    const float u = c.bLow->boxMin[U], v = c.aLow->boxMin[V];
    int32_t turn = L.defaultTurn;
    if (L.defaultTurn == 4 || (L.outputMode == 1 && edgeColumn)) {
        const float lo = std::min(c.aLow->boxMin[U], c.aHigh->boxMin[U]);
        const float hi = std::max(c.aLow->boxMax[U], c.aHigh->boxMax[U]);
        turn = u >= (lo + hi) * 0.5f + 0.05f ? 1 : 0;
    }
    const float tieRadius = c.aLow->tieRadius;
    if (lower->isPlate || upper->isPlate) {
        float others = 0;
        for (const TieGridBox* b : {c.aLow, c.aHigh, c.bLow, c.bHigh})
            if (b != lower && b != upper) others = std::max(others, b->barRadius);
        const float extra = 2.0f * tieRadius + std::max(lower->barRadius, upper->barRadius) + others;
        const TieGridBox* plate = upper->isPlate ? upper : lower;
        if (upper->isPlate)
            zEnd += extra;
        else
            zStart -= extra;
        turn = remapTurnAtPlate(turn, plate->side == 1);
    }
    tie = TieRecord{};
    tie.radius = tieRadius;
    tie.turnCode = turn;
    tie.targetGroup = upper->targetGroup ? upper->targetGroup : lower->targetGroup;
    if (!tie.targetGroup) return false;
    // Written in place (both start at zero): a copy read whole just after its parts were
    // written waits for those writes.
    Vector3 &start = tie.start, &end = tie.end;
    start[U] = end[U] = u;
    start[V] = end[V] = v;
    if (L.outputMode == 4) {
        start[N] = zStart;
        end[N] = zEnd;
        tie.wrappedRadiusStart = lower->barRadius;
        tie.wrappedRadiusEnd = upper->barRadius;
        tie.startOffset = std::max(0.0f, zStart - lower->boxMin[N]) - tie.wrappedRadiusStart + lower->barRadius;
        tie.endOffset = std::max(0.0f, upper->boxMax[N] - zEnd) - tie.wrappedRadiusEnd + upper->barRadius;
    } else {
        start[N] = zStart - lower->barRadius - L.tieExtension;
        end[N] = zEnd + upper->barRadius + L.tieExtension;
        const float shift = tieRadius + std::max(lower->barRadius, upper->barRadius);
        const float su = (turn == 1 || turn == 3) ? -shift : shift;
        const float sv = turn >= 2 ? -shift : shift;
        start[U] += su;
        end[U] += su;
        start[V] += sv;
        end[V] += sv;
    }
    return true;
}

// The bar as a shrouding wire, or null: a bar of that class itself is told by its type alone,
// one of a class derived from it by the cast.
ShroudingWireRebarData* asShroudingWire(RebarData& bar)
{
    if (typeid(bar) == typeid(ShroudingWireRebarData))
        return static_cast<ShroudingWireRebarData*>(&bar);
    return dynamic_cast<ShroudingWireRebarData*>(&bar);
}

}  // namespace

TieGridLayout barSpecDefaults() { return TieGridLayout{}; }

void appendBarBoxes(TieGridLayout& layout, const std::vector<std::shared_ptr<RebarData>>& bars,
                    RebarBatch* targetGroup, float tieRadius, int32_t groupCode, bool secondList,
                    const std::optional<VORN::Matrix4>& transform)
{
    auto& out = secondList ? layout.boxesB : layout.boxesA;
    auto record = [&](TieGridBox box, const RebarData& bar) {
        transformBox(box, transform);
        box.groupCode = groupCode;
        box.barRadius = bar.radius;
        box.tieRadius = tieRadius;
        box.targetGroup = targetGroup;
        box.side = secondList ? 1 : 0;
        out.push_back(box);
    };
    for (const auto& bar : bars) {
        if (!bar) continue;
        if (bar->kindFlag == RebarKind::Hoop) {
            const auto* hoop = dynamic_cast<const RebarData_Hooping*>(bar.get());
            if (!hoop || hoop->hoopType == 12) continue;
            const Vector3 up = hoop->hoopUp * (hoop->hoopHeight * 0.5f);
            const Vector3 across = hoop->hoopNormal.crossProduct(hoop->hoopUp) * (hoop->hoopWidth * 0.5f);
            const Vector3 c = hoop->offset;
            TieGridBox box;
            box.boxMin = box.boxMax = c + up + across;
            for (const Vector3& p : {c + up - across, c - up + across, c - up - across}) {
                box.boxMin = componentMin(box.boxMin, p);
                box.boxMax = componentMax(box.boxMax, p);
            }
            record(box, *bar);
            continue;
        }
        // Each line's extent is measured under the bar's lock, in place: the lines are not copied.
        thread_local std::vector<std::pair<Vector3, Vector3>> extents;
        extents.clear();
        {
            std::lock_guard lock(bar->mutex);
            for (const SingleLine& line : bar->baseLines.empty() ? bar->shape.lines : bar->baseLines) {
                if (line.vertices.empty()) continue;
                Vector3 low = line.vertices.front().position(), high = low;
                for (const auto& v : line.vertices) {
                    low = componentMin(low, v.position());
                    high = componentMax(high, v.position());
                }
                extents.emplace_back(low, high);
            }
        }
        for (const auto& [low, high] : extents) {
            TieGridBox box;
            box.boxMin = low;
            box.boxMax = high;
            box.boxMin += bar->offset;
            box.boxMax += bar->offset;
            // Only runs along axisU or axisV take part.
            Vector3 d = box.boxMax - box.boxMin;
            d[size_t(layout.normalAxis)] = 0;
            if (d.length() <= 0) continue;
            d.normalise();
            const bool zeroU = std::fabs(d[size_t(layout.axisU)]) <= 5e-4f;
            const bool zeroV = std::fabs(d[size_t(layout.axisV)]) <= 5e-4f;
            if (zeroU == zeroV) continue;
            record(box, *bar);
        }
    }
}

void appendPlateBoxes(TieGridLayout& layout, const std::vector<std::shared_ptr<AnchorPlate>>& plates,
                      float tieRadius, int32_t groupCode, bool plateFlag, const std::optional<VORN::Matrix4>& transform)
{
    for (const auto& plate : plates) {
        if (!plate || plate->type < 1 || plate->type > 3) continue;
        const auto& lines = plate->shape.lines;
        if (lines.empty() || lines.front().vertices.empty() || lines.back().vertices.empty()) continue;
        const Vector3 a = plate->orientation * lines.front().vertices.front().position() + plate->position;
        const Vector3 b = plate->orientation * lines.back().vertices.back().position() + plate->position;
        TieGridBox box;
        box.boxMin = componentMin(a, b);
        box.boxMax = componentMax(a, b);
        transformBox(box, transform);
        // The profile carries the tube radius in the arc values.
        for (const auto& line : lines)
            for (const auto& v : line.vertices) box.barRadius = std::max(box.barRadius, std::fabs(v.arcValue));
        box.groupCode = groupCode;
        box.side = 1;
        box.tieRadius = tieRadius;
        box.plateFlag = plateFlag;
        box.isPlate = true;
        layout.boxesB.push_back(box);
    }
}

void clearTieGrid(TieGridLayout& layout)
{
    layout.forcedRows.clear();
    layout.forcedColumns.clear();
    layout.patternRows.clear();
    layout.patternColumns.clear();
    layout.boxesA.clear();
    layout.boxesB.clear();
    layout.rowsA.clear();
    layout.rowsB.clear();
}

void groupTieGridRows(const std::vector<TieGridBox>& boxes, int32_t primaryAxis, int32_t secondaryAxis, bool merge,
                      TieGridRows& rows)
{
    const size_t P = size_t(primaryAxis), S = size_t(secondaryAxis);
    // The sort moves only the two places it compares and each box's index: the same comparisons
    // in the same order as sorting the boxes themselves, so the same order.
    struct Place {
        float primary, secondary;
        uint32_t index;
    };
    thread_local std::vector<Place> order;
    order.resize(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) order[i] = {boxes[i].boxMin[P], boxes[i].boxMin[S], uint32_t(i)};
    std::stable_sort(order.begin(), order.end(), [](const Place& a, const Place& b) {
        if (std::fabs(a.primary - b.primary) > kRowTolerance) return a.primary < b.primary;
        return a.secondary < b.secondary;
    });
    // A row starts at a box farther than the tolerance from the row's first box.
    rows.clear();
    rows.boxes.reserve(boxes.size());
    for (size_t i = 0, first = 0; i < order.size(); ++i) {
        if (i == 0 || std::fabs(order[i].primary - order[first].primary) > kRowTolerance) {
            first = i;
            rows.start.push_back(i);
        }
        rows.boxes.push_back(boxes[order[i].index]);
    }
    if (!order.empty()) rows.start.push_back(order.size());
    if (merge && rows.size() >= 2) {
        for (size_t r = 0; r + 1 < rows.size(); ++r) {
            const float mid = (rows.boxes[rows.start[r]].boxMin[P] + rows.boxes[rows.start[r + 1]].boxMin[P]) * 0.5f;
            for (size_t k = rows.start[r]; k < rows.start[r + 1]; ++k) rows.boxes[k].boxMin[P] = rows.boxes[k].boxMax[P] = mid;
        }
        rows.start.pop_back();
        rows.boxes.resize(rows.start.back());
    }
}

std::vector<TieGridRow> groupTieGridRows(const std::vector<TieGridBox>& boxes, int32_t primaryAxis,
                                         int32_t secondaryAxis, bool merge)
{
    TieGridRows flat;
    groupTieGridRows(boxes, primaryAxis, secondaryAxis, merge, flat);
    std::vector<TieGridRow> rows(flat.size());
    for (size_t r = 0; r < flat.size(); ++r) rows[r].assign(flat[r].begin(), flat[r].end());
    return rows;
}

// The grids' rows and the empty tie lists of every target group; false (the ties applied unless
// deferred) when there is no row or no column to walk.
static bool startTieWalk(TieGridLayout& L)
{
    L.ties.clear();
    if (L.literalWalk) {
        for (const auto* list : {&L.boxesA, &L.boxesB})
            for (const TieGridBox& box : *list)
                if (box.targetGroup) L.ties[box.targetGroup];
    } else {
        // Neighbouring boxes mostly share their group: the map is searched only when it changes.
        const RebarBatch* listed = nullptr;
        for (const auto* list : {&L.boxesA, &L.boxesB})
            for (const TieGridBox& box : *list)
                if (box.targetGroup && box.targetGroup != listed) {
                    L.ties[box.targetGroup];
                    listed = box.targetGroup;
                }
    }
    groupTieGridRows(L.boxesA, L.axisV, L.axisU, L.mergeRowsA, L.rowsA);
    groupTieGridRows(L.boxesB, L.axisU, L.axisV, L.mergeRowsB, L.rowsB);
    if (!L.rowsA.empty() && !L.rowsB.empty())
        return true;
    if (!L.deferApply)
        applyTies(L);
    return false;
}

// The row selection of one pass: forced and pattern rows always (a pattern row counts as the
// first of its period), the others every period-th once both the anchor and the start position
// are reached, counting afresh before that.
struct RowWalk {
    int32_t counter = 0;
    bool anchorReached = false, startReached = false;

    bool select(size_t p, bool forced, bool pattern, int32_t anchor, int32_t start, int32_t period)
    {
        anchorReached = anchorReached || int32_t(p) == anchor;
        startReached = startReached || int32_t(p) == start;
        if (forced || pattern) {
            counter = pattern ? 1 : 0;
            return true;
        }
        if (anchorReached && startReached)
            return counter++ % period == 0;
        counter = 0;
        return false;
    }
};

// The walk as first written: every column's flags and start position worked out again for
// each row, the walked crossings in an ordered set.
static void generateTiesLiteral(TieGridLayout& L, int32_t rowStart, int32_t columnStart, int32_t value)
{
    if (!startTieWalk(L))
        return;
    // The rows as lists of their own, as first kept.
    std::vector<TieGridRow> rowsA(L.rowsA.size()), rowsB(L.rowsB.size());
    for (size_t r = 0; r < rowsA.size(); ++r) rowsA[r].assign(L.rowsA[r].begin(), L.rowsA[r].end());
    for (size_t r = 0; r < rowsB.size(); ++r) rowsB[r].assign(L.rowsB[r].begin(), L.rowsB[r].end());
    const int32_t rowCount = int32_t(rowsA.size()), columnCount = int32_t(rowsB.size());

    const int32_t columnMode = rowStart != 0 ? columnStart : (columnStart == 1 ? 1 : -1);
    const auto columnPasses = walkPasses(columnCount, columnMode, std::max(1, L.columnPeriod));
    const int32_t rowPeriod = std::max(1, L.rowPeriod), columnPeriod = std::max(1, L.columnPeriod);
    std::set<std::pair<int32_t, int32_t>> placed;  // a crossing walked twice gets one tie
    int32_t parity = 0;

    for (const auto& pass : walkPasses(rowCount, rowStart, rowPeriod)) {
        const bool forwards = pass.size() < 2 || pass.front() < pass.back();
        const int32_t rowStartPos = startPosition(pass, rowsA, L.axisV, L.rowGap);
        RowWalk rows;
        for (size_t p = 0; p < pass.size(); ++p) {
            const int32_t r = pass[p];
            const TieGridRow& row = rowsA[size_t(r)];
            const bool forced = hasCodeZero(row) || inSet(L.forcedRows, r, rowCount);
            const bool pattern = inSet(L.patternRows, r, rowCount);
            const bool edgeRow = (value & 1) && (p == 0 || (forwards && p + 1 == pass.size()));
            const bool selected = rows.select(p, forced, pattern, L.anchorRow, rowStartPos, rowPeriod) || edgeRow;

            for (const auto& cpass : columnPasses) {
                const int32_t colStartPos = startPosition(cpass, rowsB, L.axisU, L.columnGap);
                int32_t cCounter = 0;
                bool cAnchor = false, cStart = false;
                for (size_t q = 0; q < cpass.size(); ++q) {
                    const int32_t c = cpass[q];
                    const TieGridRow& column = rowsB[size_t(c)];
                    const bool cForced = hasCodeZero(column) || inSet(L.forcedColumns, c, columnCount);
                    const bool cPattern = inSet(L.patternColumns, c, columnCount);
                    cAnchor = cAnchor || int32_t(q) == L.anchorColumn;
                    cStart = cStart || int32_t(q) == colStartPos;
                    bool cSelected = false;
                    if (cPattern) {
                        cSelected = true;
                        cCounter = 1;
                    } else if (cForced) {
                        cSelected = true;
                        cCounter = 0;
                    } else if (cAnchor && cStart) {
                        cSelected = cCounter % columnPeriod == parity;
                        ++cCounter;
                    }
                    const bool examined = cForced || forced || (selected && (cSelected || edgeRow));
                    if (!examined || placed.count({r, c})) continue;
                    const Crossing crossing = crossRowAndColumn(L, row, column);
                    if (!crossing.aLow) continue;
                    TieRecord tie;
                    if (!makeTie(L, crossing, c == 0 || c == columnCount - 1, tie)) continue;
                    placed.insert({r, c});
                    L.ties[tie.targetGroup].push_back(tie);
                }
            }
            if (L.alternateRows == 1 && selected && !pattern) parity ^= 1;
        }
    }
    if (!L.deferApply)
        applyTies(L);
}

void generateTies(TieGridLayout& L, int32_t rowStart, int32_t columnStart, int32_t value)
{
    if (L.literalWalk) return generateTiesLiteral(L, rowStart, columnStart, value);
    if (!startTieWalk(L))
        return;
    const int32_t rowCount = int32_t(L.rowsA.size()), columnCount = int32_t(L.rowsB.size());

    // The walk's lists, kept on each thread with their storage from one grid to the next: a grid
    // walks in about the time a dozen lists take to be made and freed.
    struct WalkLists {
        std::vector<std::vector<int32_t>> rowPasses, columnPasses;
        std::vector<uint8_t> columnIsForced, columnIsPattern, placed;
        std::vector<uint8_t> rowInForced, rowInPattern, columnInForced;
        // The walk's visits in order: a row and the columns it examines.
        std::vector<std::pair<int32_t, const std::vector<int32_t>*>> visits;
        std::vector<int32_t> columnStartPos;
        std::vector<std::array<std::vector<int32_t>, 2>> selectedInPass;
        std::vector<std::vector<int32_t>> forcedInPass;
    };
    thread_local WalkLists lists;

    const int32_t columnMode = rowStart != 0 ? columnStart : (columnStart == 1 ? 1 : -1);
    auto& columnPasses = lists.columnPasses;
    walkPasses(columnCount, columnMode, std::max(1, L.columnPeriod), columnPasses);
    const int32_t rowPeriod = std::max(1, L.rowPeriod), columnPeriod = std::max(1, L.columnPeriod);
    // What the column walks read of the columns, the same for every row: worked out once.
    auto& columnIsForced = lists.columnIsForced;
    auto& columnIsPattern = lists.columnIsPattern;
    markInSet(L.forcedColumns, columnCount, lists.columnInForced);
    markInSet(L.patternColumns, columnCount, columnIsPattern);
    columnIsForced.assign(static_cast<size_t>(columnCount), 0);
    for (int32_t c = 0; c < columnCount; ++c)
        columnIsForced[size_t(c)] = hasCodeZero(L.rowsB[size_t(c)]) || lists.columnInForced[size_t(c)] != 0;
    auto& columnStartPos = lists.columnStartPos;
    columnStartPos.clear();
    for (const auto& cpass : columnPasses)
        columnStartPos.push_back(startPosition(cpass, L.rowsB, L.axisU, L.columnGap));
    // The columns each pass examines, in its order: a column's counting and flags restart with
    // every row, so the same for every row of a kind. A forced row and a selected edge row
    // examine every column; another selected row the forced columns and those its parity
    // selects; a row neither forced nor selected only the forced columns.
    auto& selectedInPass = lists.selectedInPass;
    auto& forcedInPass = lists.forcedInPass;
    selectedInPass.resize(columnPasses.size());
    forcedInPass.resize(columnPasses.size());
    for (size_t w = 0; w < columnPasses.size(); ++w) {
        selectedInPass[w][0].clear();
        selectedInPass[w][1].clear();
        forcedInPass[w].clear();
    }
    for (size_t w = 0; w < columnPasses.size(); ++w) {
        const auto& cpass = columnPasses[w];
        for (int32_t parityOfRow = 0; parityOfRow < 2; ++parityOfRow) {
            int32_t cCounter = 0;
            bool cAnchor = false, cStart = false;
            for (size_t q = 0; q < cpass.size(); ++q) {
                const int32_t c = cpass[q];
                const bool cForced = columnIsForced[size_t(c)] != 0;
                cAnchor = cAnchor || int32_t(q) == L.anchorColumn;
                cStart = cStart || int32_t(q) == columnStartPos[w];
                bool cSelected = false;
                if (columnIsPattern[size_t(c)] != 0) {
                    cSelected = true;
                    cCounter = 1;
                } else if (cForced) {
                    cSelected = true;
                    cCounter = 0;
                } else if (cAnchor && cStart) {
                    cSelected = cCounter % columnPeriod == parityOfRow;
                    ++cCounter;
                }
                if (cForced || cSelected) selectedInPass[w][size_t(parityOfRow)].push_back(c);
                if (cForced && parityOfRow == 0) forcedInPass[w].push_back(c);
            }
        }
    }
    // The rows each pass selects and the columns each examines: the selection reads only the
    // rows' and columns' flags, never the crossings, so it is made first.
    markInSet(L.forcedRows, rowCount, lists.rowInForced);
    markInSet(L.patternRows, rowCount, lists.rowInPattern);
    auto& visits = lists.visits;
    visits.clear();
    size_t examined = 0;
    int32_t parity = 0;
    walkPasses(rowCount, rowStart, rowPeriod, lists.rowPasses);
    for (const auto& pass : lists.rowPasses) {
        const bool forwards = pass.size() < 2 || pass.front() < pass.back();
        const int32_t rowStartPos = startPosition(pass, L.rowsA, L.axisV, L.rowGap);
        RowWalk rows;
        for (size_t p = 0; p < pass.size(); ++p) {
            const int32_t r = pass[p];
            const bool forced = hasCodeZero(L.rowsA[size_t(r)]) || lists.rowInForced[size_t(r)] != 0;
            const bool pattern = lists.rowInPattern[size_t(r)] != 0;
            const bool edgeRow = (value & 1) && (p == 0 || (forwards && p + 1 == pass.size()));
            const bool selected = rows.select(p, forced, pattern, L.anchorRow, rowStartPos, rowPeriod) || edgeRow;

            for (size_t w = 0; w < columnPasses.size(); ++w) {
                const std::vector<int32_t>& columns = forced || (selected && edgeRow) ? columnPasses[w]
                                                      : selected ? selectedInPass[w][size_t(parity)]
                                                                 : forcedInPass[w];
                if (columns.empty()) continue;
                visits.emplace_back(r, &columns);
                examined += columns.size();
            }
            if (L.alternateRows == 1 && selected && !pattern) parity ^= 1;
        }
    }

    // A crossing walked twice gets one tie: one flag per crossing. Only two passes over the rows
    // or the columns walk a crossing twice (where they meet).
    const bool mayRepeat = lists.rowPasses.size() > 1 || columnPasses.size() > 1;
    auto& placed = lists.placed;
    placed.assign(mayRepeat ? size_t(rowCount) * size_t(columnCount) : 0, 0);
    // The tie list of the last target group (the ties of a grid mostly go to one group).
    RebarBatch* lastGroup = nullptr;
    std::vector<TieRecord>* lastTies = nullptr;
    const auto place = [&](int32_t r, int32_t c, std::span<const TieGridBox> row, std::span<const TieGridBox> column) {
        uint8_t unflagged = 0;
        uint8_t& walked = mayRepeat ? placed[size_t(r) * size_t(columnCount) + size_t(c)] : unflagged;
        if (walked) return;
        const Crossing crossing = crossRowAndColumn(L, row, column);
        if (!crossing.aLow) return;
        const bool edgeColumn = c == 0 || c == columnCount - 1;
        if (lastTies) {
            // Made in place at the end of the last tie's list, and moved when it goes elsewhere.
            TieRecord& tie = lastTies->emplace_back();
            if (!makeTie(L, crossing, edgeColumn, tie)) {
                lastTies->pop_back();
                return;
            }
            walked = 1;
            if (tie.targetGroup == lastGroup) return;
            const TieRecord other = tie;
            lastTies->pop_back();
            lastGroup = other.targetGroup;
            lastTies = &L.ties[other.targetGroup];
            lastTies->push_back(other);
            return;
        }
        TieRecord tie;
        if (!makeTie(L, crossing, edgeColumn, tie)) return;
        walked = 1;
        lastGroup = tie.targetGroup;
        lastTies = &L.ties[tie.targetGroup];
        // Room for a tie at every crossing examined: the list never grows during the walk.
        lastTies->reserve(lastTies->size() + examined);
        lastTies->push_back(tie);
    };
    for (const auto& [r, columns] : visits) {
        const std::span<const TieGridBox> row = L.rowsA[size_t(r)];
        for (const int32_t c : *columns) place(r, c, row, L.rowsB[size_t(c)]);
    }
    if (!L.deferApply)
        applyTies(L);
}

void applyTies(const TieGridLayout& L)
{
    const int32_t kind = L.outputMode == 4 ? RebarKind::ShroudingWire : RebarKind::Plain;
    // The lists keep their storage on this thread from one laying to the next; taken out for the
    // call, so that a laying inside it starts with lists of its own.
    struct LayLists {
        std::vector<RebarData*> all, live;
        std::vector<BaseObject*> owners;
    };
    thread_local LayLists kept;
    LayLists lists;
    std::swap(lists, kept);
    auto& [all, live, owners] = lists;
    for (const auto& [group, ties] : L.ties) {
        if (!group) continue;
        // The bars by address: the group holds them (the laying only appends to its list) and
        // the group's ties are laid by one thread, so no count of shared owners is taken.
        all.clear();
        {
            std::lock_guard lock(group->mutex);
            all.reserve(group->rebars.size());
            for (const auto& bar : group->rebars) all.push_back(bar.get());
        }
        for (RebarData* bar : all)
            if (bar) bar->setRemoved(bar->kindFlag != kind, true);
        live.clear();
        live.reserve(std::max(all.size(), ties.size()));
        for (RebarData* bar : all)
            if (bar && !bar->removed) live.push_back(bar);
        while (live.size() < ties.size()) {
            auto bar = group->addRebar(kind);
            if (!bar) break;
            live.push_back(bar.get());
        }
        for (size_t i = ties.size(); i < live.size(); ++i) live[i]->setRemoved(true, true);
        owners.clear();
        for (size_t i = 0; i < ties.size() && i < live.size(); ++i) {
            const TieRecord& tie = ties[i];
            RebarData& bar = *live[i];
            // Laying the same radius again is no edit: the bar's change count stays.
            if (std::memcmp(&bar.radius, &tie.radius, sizeof(float)) != 0) bar.assignRadius(tie.radius);
            // Each owner is told once, after its bars are laid (the marks only set flags).
            if (bar.owner && (owners.empty() || owners.back() != bar.owner)) owners.push_back(bar.owner);
            if (auto* wire = asShroudingWire(bar); wire && L.outputMode == 4) {
                // setWireParams asks for a rebuild when a field changes; the shape is checked
                // against the one its fields make (the radius, an edit, a mirror or a move since
                // the last laying), so only a wire whose shape would change is rebuilt.
                wire->setWireParams(tie.start, tie.end, tie.wrappedRadiusStart, tie.wrappedRadiusEnd, tie.startOffset,
                                    tie.endOffset, tie.turnCode, L.equalRadii, 0.0f);
                if (!wire->shapeIsBuilt()) wire->rebuildPending = true;
                wire->buildWireShape();
            } else {
                bar.rebuildPending = true;
                bar.setOffset(tie.start);
                MultiLine shape;
                SingleLine line;
                line.vertices.emplace_back(Vector3::ZERO);
                line.vertices.emplace_back(tie.end - tie.start);
                shape.lines.push_back(line);
                bar.setShape(shape);
            }
        }
        for (BaseObject* owner : owners) owner->markRenderDataDirty();
    }
    std::swap(lists, kept);
}

}  // namespace zel
