/*
 * Moves labels and boxes apart on a grid of cells that hold the summed weight of whatever covers
 * them. arrange builds the grid, in which every enabled item is turned into runs of cells and
 * stamped, then lets the movable items search one after another for the offset with the least
 * foreign weight under them. A moved item is restamped at once, so later searches see its new
 * place. Counts are made by summing the grid under an item's runs and taking off the item's own
 * share. Running sums by row and a summed table over the search window speed up the sums, and both
 * have to be renewed when the grid changes.
 */
#include "layout/BoundProcessor.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "geometry/PlaneClassification.h"
#include "layout/TextAdvanceTable.h"

namespace zel {

using VORN::Vector2;

namespace {

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int32_t roundCell(float v) { return int32_t(std::lround(v)); }

void unite(BoundProcessor::Rect& r, const BoundProcessor::Rect& box)
{
    // A rectangle without width or height counts as empty and is replaced, so a fresh Rect{} does
    // not pull the origin into the union. Y points up: top is the larger value.
    if (r.width() != 0 && r.height() != 0) {
        r.left = std::min(r.left, box.left);
        r.right = std::max(r.right, box.right);
        r.top = std::max(r.top, box.top);
        r.bottom = std::min(r.bottom, box.bottom);
    } else {
        r = box;
    }
}

uint16_t saturatingAdd(uint16_t cell, int32_t w)
{
    // The sum is made in 32 bits and then held to 0..65535, since a 16-bit cell would otherwise
    // wrap: 65500 + 100 gives 65535 and not 64. Taking a stamp off restores the former value as
    // long as no limit was hit.
    const int32_t v = int32_t(cell) + w;
    return uint16_t(std::clamp(v, 0, int32_t(std::numeric_limits<uint16_t>::max())));
}

}  // namespace

// ---- BoundData ---------------------------------------------------------------------------------

BoundProcessor::BoundData::BoundData(const Vector2& position_, const Vector2& allowedMin_, const Vector2& allowedMax_,
                                     int32_t kind_, int32_t weight_)
    : position(position_), weight(weight_), kind(kind_), allowedMin(allowedMin_), allowedMax(allowedMax_)
{
    // The anchor is brought into its allowed range; min and max are taken anew so that swapped
    // corners work too.
    position.x = std::clamp(position.x, std::min(allowedMin.x, allowedMax.x), std::max(allowedMin.x, allowedMax.x));
    position.y = std::clamp(position.y, std::min(allowedMin.y, allowedMax.y), std::max(allowedMin.y, allowedMax.y));
}

void BoundProcessor::BoundData::computeBox()
{
    bounding = Rect{};
    for (const Rect& box : boxes) unite(bounding, box);
    // Kind 6 is what addFixedBox makes: it does not move, so it gets no reach.
    if (kind != 6) computeReach();
}

void BoundProcessor::BoundData::computeReach()
{
    // The bounding box is widened by the room the anchor has on each side. With the anchor at 10,
    // allowed from 4 to 13, a box from 8 to 12 can reach from 2 to 15.
    reach.left = bounding.left - std::max(position.x - allowedMin.x, 0.0f);
    reach.right = bounding.right + std::max(allowedMax.x - position.x, 0.0f);
    reach.top = bounding.top + std::max(allowedMax.y - position.y, 0.0f);
    reach.bottom = bounding.bottom - std::max(position.y - allowedMin.y, 0.0f);
}

uint32_t BoundProcessor::BoundData::overlapCount() const
{
    // The grid under the item holds its own stamp as well, so that is taken off. An item of weight
    // 1 on 20 cells, 4 of them shared with weight 3, sums to 32 and reports 12. Before the item
    // has runs the answer is 0.
    if (!owner || runs.empty()) return 0;
    return owner->cellSum(runs, 0, runs.size()) - uint32_t(ownCount);
}

uint32_t BoundProcessor::BoundData::firstBoxOverlap() const
{
    // The largest value stands for "no usable box", so such an item does not pass for a free one;
    // 0 below means that no grid has been built for it yet.
    if (!enabled || boxes.empty()) return ~0u;
    if (!owner || boxRuns.empty() || boxOwnCounts.empty()) return 0;
    return owner->cellSum(runs, size_t(boxRuns[0].first), size_t(boxRuns[0].second)) - uint32_t(boxOwnCounts[0]);
}

// ---- TextData ----------------------------------------------------------------------------------

BoundProcessor::TextData::TextData(const Vector2& position_, const Vector2& allowedMin_, const Vector2& allowedMax_,
                                   const VORN::UTFString& text_, float height_, float widthFactor_, int32_t alignment_,
                                   float angle_, int32_t weight_, bool square_, const TextAdvanceTable* advances_)
    : BoundData(position_, allowedMin_, allowedMax_, 5, weight_), text(text_), angle(angle_), alignment(alignment_),
      height(height_), widthFactor(widthFactor_), square(square_ ? 1 : 0), advances(advances_)
{
    // The base constructor has already clamped position, which matters because the boxes are
    // shifted by it.
    computeBox();
}

void BoundProcessor::TextData::computeBox()
{
    const TextAdvanceTable& table = advances ? *advances : TextAdvanceTable::overlay();
    // A width factor of zero or less is read as 1.
    const float wf = widthFactor > 0 ? widthFactor : 1.0f;

    // 1. Line widths in font pixels.
    std::vector<float> widths{0.0f};
    const size_t n16 = text.size();
    for (size_t i = 0; i < n16; ++i) {
        uint32_t code = text[i];
        // Two UTF-16 surrogates are joined into one code point, so the pair takes a single
        // advance: D83D DE00 becomes 1F600. A surrogate without its partner is looked up as it is.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < n16 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            ++i;
        }
        if (code == '\n' || code == '\r') {
            widths.push_back(0.0f);
            continue;
        }
        // A backslash followed by P or p is a line break written in the text; both characters are
        // consumed.
        if (code == '\\' && i + 1 < n16 && (text[i + 1] == 'P' || text[i + 1] == 'p')) {
            widths.push_back(0.0f);
            ++i;
            continue;
        }
        widths.back() += float(table.advance(code)) * wf;
    }
    // An empty last line takes no room. For an empty text this removes the sole entry, and the
    // item ends up without boxes.
    if (widths.back() == 0.0f) widths.pop_back();

    // 2. Line rectangles centred on the anchor.
    const float scale = height / float(table.nominalSize()) * 1.8f;
    const float n = float(widths.size());
    std::vector<Rect> lines;
    for (size_t k = 0; k < widths.size(); ++k) {
        const float w = widths[k] * scale;
        Rect r;
        r.left = -w / 2;
        r.right = w / 2;
        // The block is centred on the anchor with the lines one height apart: two lines of height
        // 3 span 3 to 0 and 0 to -3.
        r.top = n * height / 2 - float(k) * height;
        r.bottom = r.top - height;
        lines.push_back(r);
    }

    // 3. Alignment.
    if (alignment >= 1 && alignment <= 4) {
        // 1 and 2 put the left edge on the anchor, 3 and 4 the right edge; 1 and 3 hang the text
        // below the anchor, 2 and 4 stand it on top. Every line gets its own dx, so lines of
        // different width end flush. Other values stay centred.
        const bool leftEdge = alignment == 1 || alignment == 2;
        const float dy = (alignment == 1 || alignment == 3) ? -n * height / 2 : n * height / 2;
        for (Rect& r : lines) {
            const float dx = leftEdge ? -r.left : -r.right;
            r.left += dx;
            r.right += dx;
            r.top += dy;
            r.bottom += dy;
        }
    }

    // 4. Rotation: the rotated lines are covered by slabs between scanlines.
    if (angle != 0 && !lines.empty()) {
        // The anchor is still the origin here, so this turns the text about it; the angle is in
        // radians. It has to happen before the shift by position in step 5.
        const float c = std::cos(angle), s = std::sin(angle);
        std::vector<std::array<Vector2, 4>> polygons;
        float x0 = FLT_MAX, y0 = FLT_MAX, y1 = -FLT_MAX;
        for (const Rect& r : lines) {
            std::array<Vector2, 4> p{Vector2(r.left, r.bottom), Vector2(r.right, r.bottom), Vector2(r.right, r.top),
                                     Vector2(r.left, r.top)};
            for (Vector2& v : p) {
                v = Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
                x0 = std::min(x0, v.x);
                y0 = std::min(y0, v.y);
                y1 = std::max(y1, v.y);
            }
            polygons.push_back(p);
        }
        // The slabs are no taller than one text height: a turned extent of 9 with height 2 gives 5
        // slabs between 6 scanlines, 1.8 apart.
        const int S = std::max(1, int(std::ceil((y1 - y0) / height)));
        struct Scan {
            float y, lo, hi;
        };
        std::vector<Scan> scans;
        for (int i = 0; i <= S; ++i) {
            const float y = y0 + float(i) * (y1 - y0) / float(S);
            float lo = FLT_MAX, hi = -FLT_MAX;
            bool any = false;
            for (const auto& p : polygons)
                for (int e = 0; e < 4; ++e) {
                    // The ray starts at the leftmost corner and runs right with a unit direction,
                    // so x0 + t is the x of the crossing. lo and hi span all lines of the text,
                    // gaps between them included.
                    const RayHit2D hit = rayHitSegment2D(Vector2(x0, y), Vector2(1, 0), p[e], p[(e + 1) % 4], 1e-5f);
                    if (hit.kind < 0 || hit.t < 0) continue;
                    any = true;
                    lo = std::min(lo, x0 + hit.t);
                    hi = std::max(hi, x0 + hit.t);
                }
            if (any) scans.push_back({y, lo, hi});
        }
        // One slab needs two scanlines; with fewer the unturned rectangles stay in use.
        if (scans.size() >= 2) {
            lines.clear();
            for (size_t i = scans.size() - 1; i > 0; --i) {
                const Scan& upper = scans[i];
                const Scan& lower = scans[i - 1];
                // A slab is as wide as both of its scanlines together, which gives upright boxes
                // that follow the slant of the text in steps. They are listed from top to bottom.
                lines.push_back({std::min(upper.lo, lower.lo), upper.y, std::max(upper.hi, lower.hi), lower.y});
            }
        }
    }

    // 5. Into drawing coordinates.
    boxes.clear();
    for (Rect r : lines) {
        r.left += position.x;
        r.right += position.x;
        r.top += position.y;
        r.bottom += position.y;
        boxes.push_back(r);
    }
    bounding = Rect{};
    for (const Rect& box : boxes) unite(bounding, box);

    // 6. A square around the whole text.
    if (square && !boxes.empty()) {
        const float w = bounding.width(), h = bounding.height();
        const float d = std::sqrt(w * w + h * h);
        // The side lies between 0.9 of the diagonal and the diagonal itself. A text of 4 by 3 has
        // a diagonal of 5 and gets 4.5; one of 10 by 1 would want 11 and is held to about 10.05.
        const float side = std::min(d, std::max({1.1f * w, 1.1f * h, 0.9f * d}));
        const float cx = (bounding.left + bounding.right) / 2, cy = (bounding.top + bounding.bottom) / 2;
        bounding = Rect{cx - side / 2, cy + side / 2, cx + side / 2, cy - side / 2};
        boxes.assign(1, bounding);
    }
    // Has to come last, as the square may have replaced the bounding box.
    computeReach();
}

// ---- BoundProcessor ----------------------------------------------------------------------------

thread_local bool BoundProcessor::rowSumsOnlyOnThisThread = false;
thread_local bool BoundProcessor::formerOffsetTestOnThisThread = false;
thread_local bool BoundProcessor::formerGridSumsOnThisThread = false;

BoundProcessor::~BoundProcessor() = default;

BoundProcessor::BoundData* BoundProcessor::addBox(const Vector2& position, const Vector2& allowedMin,
                                                  const Vector2& allowedMax, int32_t kind, int32_t weight)
{
    // The item starts without boxes, and without them it gets no runs and is not moved. It is
    // owned by items; the returned pointer survives the sort in arrange, which moves the
    // unique_ptrs and not the objects.
    items.push_back(std::make_unique<BoundData>(position, allowedMin, allowedMax, kind, weight));
    items.back()->owner = this;
    return items.back().get();
}

BoundProcessor::TextData* BoundProcessor::addText(const Vector2& position, const Vector2& allowedMin,
                                                  const Vector2& allowedMax, const VORN::UTFString& text, float height,
                                                  float widthFactor, int32_t alignment, float angle, int32_t weight,
                                                  bool square)
{
    auto item = std::make_unique<TextData>(position, allowedMin, allowedMax, text, height, widthFactor, alignment,
                                           angle, weight, square);
    TextData* raw = item.get();
    raw->owner = this;
    // texts keeps the order of insertion, which items loses when arrange sorts it.
    texts.push_back(raw);
    items.push_back(std::move(item));
    return raw;
}

BoundProcessor::BoundData* BoundProcessor::addFixedBox(const Rect& box, int32_t weight)
{
    const Vector2 centre((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    // Both allowed corners are the centre itself, so there is no room to move; being in
    // fixedItems, the box is stamped into the grid but not searched for.
    fixedItems.push_back(std::make_unique<BoundData>(centre, centre, centre, 6, weight));
    BoundData* item = fixedItems.back().get();
    item->owner = this;
    item->boxes.push_back(box);
    item->computeBox();
    return item;
}

uint32_t BoundProcessor::cellSum(const std::vector<Run>& list, size_t first, size_t end) const
{
    uint32_t sum = 0;
    // A cell covered by two of the runs is counted twice; ownCount is made the same way, so the
    // difference stays right.
    for (size_t i = first; i < end && i < list.size(); ++i) {
        const Run& r = list[i];
        const uint16_t* row = grid.data() + size_t(r.row) * columns;
        for (int32_t c = r.start; c < r.end; ++c) sum += row[c];
    }
    return sum;
}

uint32_t BoundProcessor::changedRowSum(int32_t row, int32_t start, int32_t end)
{
    uint32_t* p = prefix_.data() + size_t(row) * (columns + 1);
    const uint16_t* g = grid.data() + size_t(row) * columns;
    // Summing the run costs its length, making the running sums the row's: a row asked for a few
    // runs before it changes again is summed run by run (the same sum, modulo 2^32).
    uint64_t& summed = rowCellsSummed_[size_t(row)];
    // With 100 columns and runs of 30 cells, three requests are summed directly; the fourth would
    // bring the total to 120, so the running sums of the whole row are made instead.
    if (!formerGridSums && end > start && summed + uint64_t(end - start) <= columns) {
        summed += uint64_t(end - start);
        uint32_t sum = 0;
        for (int32_t c = start; c < end; ++c) sum += g[c];
        return sum;
    }
    p[0] = 0;
    // These sums may wrap at 32 bits; the unsigned difference of two entries is still the right
    // sum.
    for (uint64_t c = 0; c < columns; ++c) p[c + 1] = p[c] + g[c];
    rowDirty_[size_t(row)] = 0;
    summed = 0;
    return p[end] - p[start];
}

void BoundProcessor::addRuns(const BoundData& item, int32_t dx, int32_t dy, int sign)
{
    // The low eight bits of the weight count, so 256 weighs nothing. The sign puts the stamp on or
    // takes it off.
    const int32_t w = (item.weight & 0xff) * sign;
    for (const Run& r : item.runs) {
        // Marking the row as changed goes with every write to the grid; without it the old running
        // sums would still be used. There is no bounds check here, so the shifted runs must lie in
        // the grid.
        rowDirty_[size_t(r.row + dy)] = 1;
        uint16_t* row = grid.data() + size_t(r.row + dy) * columns;
        for (int32_t c = r.start + dx; c < r.end + dx; ++c) row[c] = saturatingAdd(row[c], w);
    }
}

void BoundProcessor::buildGrid()
{
    float s = FLT_MAX;
    Rect extent;
    bool haveExtent = false;
    auto scan = [&](const BoundData& item) {
        // The smallest box side sets the fineness of the grid; once it has fallen to 0.02 the
        // search for a smaller one ends.
        for (const Rect& b : item.boxes)
            if (s > 0.02f) s = std::min(s, std::min(b.width(), b.height()));
        const Rect& r = item.reach;
        // An item without a reach does not widen the grid; the sides of its boxes were counted
        // above all the same.
        if (r.width() <= 0 || r.height() <= 0) return;
        extent.unite(r, haveExtent);
    };
    for (const auto& item : items)
        if (item->enabled) scan(*item);
    for (const auto& item : fixedItems)
        if (item->enabled) scan(*item);

    // arrange sets unitFactor to a fifth of the text height, so 5 * unitFactor is the text height
    // again. With height 2.5 and a smallest side of 1, u is 2.5 and a cell 0.5.
    const float u = std::max({s == FLT_MAX ? 0.0f : s, 0.02f, 5 * unitFactor});
    gridLeft = extent.left - 5 * u;
    gridBottom = extent.bottom - 5 * u;
    gridRight = extent.right + 6 * u;
    gridTop = extent.top + 6 * u;
    const float width = gridRight - gridLeft, height = gridTop - gridBottom;
    float c = u * 0.2f;
    columns = uint64_t(std::max(1.0f, width / c));
    rows = uint64_t(std::max(1.0f, height / c));
    // At most 5000 cells each way, with one coarser side for both axes so that cells stay square:
    // 20000 by 1000 cells become 5000 by 250.
    if (columns > 5000 || rows > 5000) {
        const float c2 = std::max(width / float(std::min<uint64_t>(columns, 5000)),
                                  height / float(std::min<uint64_t>(rows, 5000)));
        columns = std::clamp<uint64_t>(uint64_t(width / c2), 1, 5000);
        rows = std::clamp<uint64_t>(uint64_t(height / c2), 1, 5000);
    }
    // Cutting the column count down to a whole number makes a cell slightly larger; this final
    // side is used for rows as well.
    cellSize = width / float(columns);
    const size_t cells = size_t(columns * rows);
    // A grid allocated here starts zeroed.
    bool zeroed = false;
    // The buffers grow but do not shrink; a smaller grid uses their front part, where the cells of
    // the last run have to be cleared.
    if (grid.size() < cells) {
        zeroed = grid.empty() && !formerGridSums;
        grid.resize(cells);
        scratch.resize(cells);
    }
    if (!zeroed)
        std::fill(grid.begin(), grid.begin() + ptrdiff_t(cells), uint16_t(0));
    prefix_.assign(size_t(rows * (columns + 1)), 0);
    // All rows start as changed, since the running sums do not match the stamps that follow.
    rowDirty_.assign(size_t(rows), 1);
    rowCellsSummed_.assign(size_t(rows), 0);
    for (auto& item : items)
        if (item->enabled) {
            rasterise(*item);
            stamp(*item);
        }
    for (auto& item : fixedItems)
        if (item->enabled) {
            rasterise(*item);
            stamp(*item);
        }
}

void BoundProcessor::rasterise(BoundData& item)
{
    const float c = cellSize;
    const int32_t cols = int32_t(columns), rws = int32_t(rows);
    if (item.kind != 6) {
        int32_t* a = item.allowedCells;
        a[0] = roundCell((item.allowedMin.x - gridLeft) / c);
        a[1] = roundCell((item.allowedMax.x - gridLeft) / c);
        a[2] = roundCell((item.allowedMin.y - gridBottom) / c);
        a[3] = roundCell((item.allowedMax.y - gridBottom) / c);
        // The upper limit is lifted to the lower one before clipping to the grid, so rounding or
        // swapped corners do not leave a negative range.
        a[1] = std::max(a[1], a[0]);
        a[3] = std::max(a[3], a[2]);
        a[0] = std::max(a[0], 0);
        a[2] = std::max(a[2], 0);
        a[1] = std::min(a[1], cols);
        a[3] = std::min(a[3], rws);
    }
    item.runs.clear();
    item.boxRuns.clear();
    for (const Rect& b : item.boxes) {
        const int32_t L = roundCell((b.left - gridLeft) / c), R = roundCell((b.right - gridLeft) / c);
        const int32_t B = roundCell((b.bottom - gridBottom) / c), T = roundCell((b.top - gridBottom) / c);
        const int32_t first = int32_t(item.runs.size());
        // One cell of margin is added on every side before clipping. A box from 10.2 to 14.6 cells
        // rounds to 10 and 15 and covers columns 9 to 15, that is [9, 16).
        const int32_t c0 = std::max(L - 1, 0), c1 = std::min(R + 1, cols);
        if (c0 < c1)
            for (int32_t row = std::max(B - 1, 0); row < std::min(T + 1, rws); ++row) item.runs.push_back({row, c1, c0});
        // The range is stored even when the box lies outside the grid and has no runs, so
        // boxRuns[k] still belongs to boxes[k]. Its runs are consecutive, from the bottom row up
        // and with the same columns, which the offset tests rely on.
        item.boxRuns.push_back({first, int32_t(item.runs.size())});
    }
}

void BoundProcessor::stamp(BoundData& item)
{
    addRuns(item, 0, 0, 1);
    // The item alone, for its own count.
    const int32_t w = item.weight & 0xff;
    // scratch still holds stamps of other items. All runs are cleared before any is stamped,
    // because clearing run by run would wipe out what an overlapping box has just written.
    for (const Run& r : item.runs) std::fill_n(scratch.data() + size_t(r.row) * columns + r.start, r.end - r.start, uint16_t(0));
    for (const Run& r : item.runs) {
        uint16_t* row = scratch.data() + size_t(r.row) * columns;
        for (int32_t col = r.start; col < r.end; ++col) row[col] = saturatingAdd(row[col], w);
    }
    auto sum = [&](size_t first, size_t end) {
        int32_t total = 0;
        for (size_t i = first; i < end; ++i) {
            const Run& r = item.runs[i];
            const uint16_t* row = scratch.data() + size_t(r.row) * columns;
            for (int32_t col = r.start; col < r.end; ++col) total += row[col];
        }
        return total;
    };
    // The count is read back from cells instead of taken as area times weight: where two boxes of
    // weight 1 share a cell, it holds 2 and is read twice, giving 4, just as it is in the grid.
    item.ownCount = sum(0, item.runs.size());
    item.boxOwnCounts.clear();
    for (const auto& [first, end] : item.boxRuns) item.boxOwnCounts.push_back(sum(size_t(first), size_t(end)));
}

void BoundProcessor::prepareBoxes(const BoundData& item)
{
    // Runs after openWindow, whose limits it reads. It reduces the item to cell rectangles and
    // works out the offsets at which all of them stay in the grid and in the window, so tryOffset
    // needs a few comparisons instead of a loop over the boxes.
    boxCells_.clear();
    constexpr int32_t kOpen = INT32_MAX;
    gridDx_[0] = gridDy_[0] = windowDx_[0] = windowDy_[0] = -kOpen;
    gridDx_[1] = gridDy_[1] = windowDx_[1] = windowDy_[1] = kOpen;
    const SearchWindow& w = window_;
    int32_t hull[4] = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};  // row0, row1, col0, col1
    for (const auto& [first, end] : item.boxRuns) {
        // A box clipped away completely sets no limit.
        if (first >= end) continue;
        const Run& bottom = item.runs[size_t(first)];
        const Run& top = item.runs[size_t(end - 1)];
        const BoxCells b{bottom.row, top.row, bottom.start, bottom.end};
        boxCells_.push_back(b);
        // In the grid: col0 + dx >= 0, col1 + dx <= columns, row0 + dy >= 0, row1 + dy < rows.
        gridDx_[0] = std::max(gridDx_[0], -b.col0);
        // With 100 columns a box on [9, 16) may move by -9 to 84. Several boxes narrow the range
        // further.
        gridDx_[1] = std::min(gridDx_[1], int32_t(columns) - b.col1);
        gridDy_[0] = std::max(gridDy_[0], -b.row0);
        gridDy_[1] = std::min(gridDy_[1], int32_t(rows) - 1 - b.row1);
        // In the window: the same against its columns [x0, x1) and rows [y0, y1).
        windowDx_[0] = std::max(windowDx_[0], w.x0 - b.col0);
        windowDx_[1] = std::min(windowDx_[1], w.x1 - b.col1);
        windowDy_[0] = std::max(windowDy_[0], w.y0 - b.row0);
        windowDy_[1] = std::min(windowDy_[1], w.y1 - 1 - b.row1);
        hull[0] = std::min(hull[0], b.row0);
        hull[1] = std::max(hull[1], b.row1);
        hull[2] = std::min(hull[2], b.col0);
        hull[3] = std::max(hull[3], b.col1);
    }
    // Moved by at least the hull's width (columns) or height (rows), no moved box meets an
    // unmoved one.
    hullSpan_[0] = boxCells_.empty() ? 0 : hull[3] - hull[2];
    // Rows are stored with the last one included, columns with the end left out, hence the + 1 for
    // rows alone.
    hullSpan_[1] = boxCells_.empty() ? 0 : hull[1] - hull[0] + 1;
}

int64_t BoundProcessor::tryOffset(BoundData& item, int32_t dx, int32_t dy, int32_t cx, int32_t cy)
{
    // Either flag chooses the longer path, which works out the limits anew for every offset.
    if (literalSearch || formerOffsetTest) return tryOffsetAsFirstWritten(item, dx, dy, cx, cy);
    const int32_t* a = item.allowedCells;
    const bool outX = cx + dx < a[0] || cx + dx > a[1];
    const bool outY = cy + dy < a[2] || cy + dy > a[3];
    // -2 means out of the allowed range on both axes, -1 out on one axis or outside the grid.
    // Other results are the foreign weight the item would have under it at this offset.
    if (outX && outY) return -2;
    if (outX || outY) return -1;
    if (dx < gridDx_[0] || dx > gridDx_[1] || dy < gridDy_[0] || dy > gridDy_[1]) return -1;
    uint32_t sum = 0, self = 0;
    SearchWindow& w = window_;
    // The table pays off after enough row sums. A window of 99 by 99 cells has a table of 10000
    // entries, so it is built once more than 1250 runs have been summed; short searches do without
    // it.
    if (!w.built && !rowSumsOnly && 8 * w.rowsSummed > uint64_t(w.x1 - w.x0 + 1) * uint64_t(w.y1 - w.y0 + 1)) {
        buildWindowTable();
        ++windowSearches;
    }
    if (w.built && dx >= windowDx_[0] && dx <= windowDx_[1] && dy >= windowDy_[0] && dy <= windowDy_[1]) {
        const size_t stride = size_t(w.x1 - w.x0) + 1;
        const uint32_t* table = w.table.get();
        for (const BoxCells& b : boxCells_) {
            const size_t ya = size_t(b.row0 + dy - w.y0), yb = size_t(b.row1 + dy - w.y0 + 1);
            const size_t xa = size_t(b.col0 + dx - w.x0), xb = size_t(b.col1 + dx - w.x0);
            // Four corners give the sum of a rectangle: the whole up to the top right, less the
            // part below, less the part to the left, plus the corner taken off twice. Intermediate
            // wrapping does no harm in unsigned arithmetic.
            sum += table[yb * stride + xb] - table[ya * stride + xb] - table[yb * stride + xa] + table[ya * stride + xa];
        }
    } else {
        for (const Run& r : item.runs) sum += rowSum(r.row + dy, r.start + dx, r.end + dx);
        w.rowsSummed += item.runs.size();
    }
    // The old stamp under the moved runs: the cells each moved box shares with each unmoved one;
    // none once the moved boxes' hull clears the unmoved one.
    if (dx < hullSpan_[0] && dx > -hullSpan_[0] && dy < hullSpan_[1] && dy > -hullSpan_[1])
    for (const BoxCells& m : boxCells_)
        for (const BoxCells& b : boxCells_) {
            const int32_t rowsShared = std::min(m.row1 + dy, b.row1) - std::max(m.row0 + dy, b.row0) + 1;
            const int32_t colsShared = std::min(m.col1 + dx, b.col1) - std::max(m.col0 + dx, b.col0);
            // The grid still holds the item at its old place. A box of 4 by 4 cells with weight 2,
            // moved by one column, meets 12 of its own cells, so 24 of the sum is its own and
            // comes off below.
            if (rowsShared > 0 && colsShared > 0) self += uint32_t(rowsShared) * uint32_t(colsShared);
        }
    const uint32_t overlap = sum - self * uint32_t(item.weight & 0xff);
    // Strictly less, so among equal offsets the one tried first stays; as the search goes
    // outwards, that keeps the move short.
    if (overlap < item.bestOverlap) {
        item.bestOverlap = overlap;
        item.bestOffset[0] = dx;
        item.bestOffset[1] = dy;
    }
    return int64_t(overlap);
}

int64_t BoundProcessor::tryOffsetAsFirstWritten(BoundData& item, int32_t dx, int32_t dy, int32_t cx, int32_t cy)
{
    const int32_t* a = item.allowedCells;
    const bool outX = cx + dx < a[0] || cx + dx > a[1];
    const bool outY = cy + dy < a[2] || cy + dy > a[3];
    if (outX && outY) return -2;
    if (outX || outY) return -1;
    // Each box's runs are one rectangle of cells: rows bottom.row .. top.row, columns
    // [start, end) alike; every run belongs to one box.
    for (const auto& [first, end] : item.boxRuns) {
        if (first >= end) continue;
        const Run& bottom = item.runs[size_t(first)];
        const Run& top = item.runs[size_t(end - 1)];
        if (bottom.start + dx < 0 || bottom.end + dx > int32_t(columns) || bottom.row + dy < 0 ||
            top.row + dy >= int32_t(rows))
            return -1;
    }
    uint32_t overlap = 0;
    if (literalSearch) {
        // The item is really moved in the grid, counted and put back. The four stamps must
        // balance, or every later count would be off; their order also keeps the old stamp out of
        // the sum.
        addRuns(item, 0, 0, -1);
        addRuns(item, dx, dy, 1);
        uint32_t sum = 0;
        for (const Run& r : item.runs) {
            const uint16_t* row = grid.data() + size_t(r.row + dy) * columns;
            for (int32_t col = r.start + dx; col < r.end + dx; ++col) sum += row[col];
        }
        // Here the grid holds the item at the new place, so its full own count comes off instead
        // of the shared cells.
        overlap = sum - uint32_t(item.ownCount);
        addRuns(item, dx, dy, -1);
        addRuns(item, 0, 0, 1);
    } else {
        // The grid with the item moved, summed over its moved runs, less its own count: the grid
        // as it is over the moved runs, less the item's old stamp under them (its new stamp and
        // its own count cancel).
        uint32_t sum = 0, self = 0;
        SearchWindow& w = window_;
        if (!w.built && !rowSumsOnly &&
            8 * w.rowsSummed > uint64_t(w.x1 - w.x0 + 1) * uint64_t(w.y1 - w.y0 + 1)) {
            buildWindowTable();
            ++windowSearches;
        }
        bool summed = false;
        if (w.built) {
            // Each box's moved rectangle from the table, when it lies in the window (it does for
            // every offset the search tries; any other falls back to the row sums).
            summed = true;
            for (const auto& [first, end] : item.boxRuns)
                if (first < end) {
                    const Run& b = item.runs[size_t(first)];
                    const Run& t = item.runs[size_t(end - 1)];
                    // One box outside the window is enough to send the whole offset to the row
                    // sums, since the table knows nothing beyond its edge.
                    if (b.row + dy < w.y0 || t.row + dy >= w.y1 || b.start + dx < w.x0 || b.end + dx > w.x1) {
                        summed = false;
                        break;
                    }
                }
            if (summed) {
                const size_t stride = size_t(w.x1 - w.x0) + 1;
                const uint32_t* table = w.table.get();
                for (const auto& [first, end] : item.boxRuns)
                    if (first < end) {
                        const Run& b = item.runs[size_t(first)];
                        const Run& t = item.runs[size_t(end - 1)];
                        const size_t ya = size_t(b.row + dy - w.y0), yb = size_t(t.row + dy - w.y0 + 1);
                        const size_t xa = size_t(b.start + dx - w.x0), xb = size_t(b.end + dx - w.x0);
                        sum += table[yb * stride + xb] - table[ya * stride + xb] - table[yb * stride + xa] +
                               table[ya * stride + xa];
                    }
            }
        }
        if (!summed) {
            for (const Run& r : item.runs) sum += rowSum(r.row + dy, r.start + dx, r.end + dx);
            w.rowsSummed += item.runs.size();
        }
        // The old stamp under the moved runs: the cells each moved box rectangle shares with
        // each unmoved one.
        for (const auto& [movedFirst, movedEnd] : item.boxRuns) {
            if (movedFirst >= movedEnd) continue;
            const Run& mb = item.runs[size_t(movedFirst)];
            const Run& mt = item.runs[size_t(movedEnd - 1)];
            for (const auto& [first, end] : item.boxRuns) {
                if (first >= end) continue;
                const Run& bottom = item.runs[size_t(first)];
                const Run& top = item.runs[size_t(end - 1)];
                // The last row is included, so the difference needs + 1; the column end is left
                // out, so the next line does without. A negative result means no shared cells.
                const int32_t rowsShared = std::min(mt.row + dy, top.row) - std::max(mb.row + dy, bottom.row) + 1;
                const int32_t colsShared = std::min(mb.end + dx, bottom.end) - std::max(mb.start + dx, bottom.start);
                if (rowsShared > 0 && colsShared > 0) self += uint32_t(rowsShared) * uint32_t(colsShared);
            }
        }
        overlap = sum - self * uint32_t(item.weight & 0xff);
    }
    if (overlap < item.bestOverlap) {
        item.bestOverlap = overlap;
        item.bestOffset[0] = dx;
        item.bestOffset[1] = dy;
    }
    return int64_t(overlap);
}

void BoundProcessor::openWindow(const BoundData& item, int32_t left, int32_t right, int32_t down, int32_t up)
{
    // The search tries column offsets in [-left, right] and row offsets in [-down, up] (none in
    // a direction without room), and no moved run outside the grid.
    SearchWindow& w = window_;
    // A table made for another item or before the last move no longer fits the grid; the buffer
    // itself is kept for reuse.
    w.built = false;
    w.rowsSummed = 0;
    int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
    for (const Run& r : item.runs) {
        x0 = std::min(x0, r.start);
        x1 = std::max(x1, r.end);
        y0 = std::min(y0, r.row);
        y1 = std::max(y1, r.row + 1);
    }
    // Without runs the limits keep their starting values, and the window is left empty.
    if (x0 > x1) {
        w.x0 = w.x1 = w.y0 = w.y1 = 0;
        return;
    }
    // The sums are made in 64 bits so that a large room does not overflow before it is clipped to
    // the grid. Negative room counts as none.
    w.x0 = int32_t(std::max<int64_t>(0, int64_t(x0) - std::max(left, 0)));
    w.x1 = int32_t(std::min<int64_t>(int64_t(columns), int64_t(x1) + std::max(right, 0)));
    w.y0 = int32_t(std::max<int64_t>(0, int64_t(y0) - std::max(down, 0)));
    w.y1 = int32_t(std::min<int64_t>(int64_t(rows), int64_t(y1) + std::max(up, 0)));
    w.x1 = std::max(w.x1, w.x0);
    w.y1 = std::max(w.y1, w.y0);
}

void BoundProcessor::buildWindowTable()
{
    SearchWindow& w = window_;
    // The table has one row and one column more than the window, filled with zeros, so that a
    // rectangle at the window's edge needs no special case.
    const size_t width = size_t(w.x1 - w.x0), height = size_t(w.y1 - w.y0), stride = width + 1;
    const size_t n = (height + 1) * stride;
    if (w.capacity < n) {
        w.table.reset(new uint32_t[n]);
        w.capacity = n;
    }
    uint32_t* table = w.table.get();
    // Every cell but the first row's and the first column's is written below.
    std::fill_n(table, formerGridSums ? n : stride, 0u);
    for (size_t y = 0; y < height; ++y) {
        const uint16_t* g = grid.data() + size_t(w.y0 + int32_t(y)) * columns + size_t(w.x0);
        const uint32_t* below = table + y * stride;
        uint32_t* here = table + (y + 1) * stride;
        here[0] = 0;
        uint32_t run = 0;
        for (size_t x = 0; x < width; ++x) {
            run += g[x];
            // An entry is the sum of all cells below and to the left of it: rows 1, 2 and 3, 4
            // give 1, 3 and then 4, 10. run carries the current row, below[x + 1] the rows before
            // it.
            here[x + 1] = below[x + 1] + run;
        }
    }
    w.built = true;
}

void BoundProcessor::findFreeOffset(BoundData& item)
{
    const uint32_t start = item.overlapCount();
    // The present place is the one to beat, with offset 0, 0. If no offset is better, the item
    // stays where it is.
    item.bestOverlap = start;
    item.bestOffset[0] = item.bestOffset[1] = 0;
    if (start == 0) {
        if (searchLog) searchLog->push_back({&item, false, false, 0, 0, 0, 0});
        return;
    }
    const float c = cellSize;
    // position itself is not changed by a move, so the displacement of earlier passes has to be
    // added to find the present anchor cell.
    const int32_t cx = roundCell((item.position.x + item.displacement.x - gridLeft) / c);
    const int32_t cy = roundCell((item.position.y + item.displacement.y - gridBottom) / c);
    const int32_t* a = item.allowedCells;
    const int32_t left = cx - a[0], right = a[1] - cx, down = cy - a[2], up = a[3] - cy;
    const int32_t R = std::max({left, right, down, up});
    // openWindow goes before prepareBoxes, which needs the window. The grid must not change until
    // the search ends, since the table would not follow.
    openWindow(item, left, right, down, up);
    prepareBoxes(item);
    // The search ends at the first offset without overlap; the negative results for offsets out of
    // range do not end it.
    auto found = [&](int32_t dx, int32_t dy) { return tryOffset(item, dx, dy, cx, cy) == 0; };
    bool done = false;
    // Offsets are tried in square rings around the present place: i is the distance along one
    // axis, j the smaller one along the other. As j ends at i - 1, offsets with both distances
    // equal are left out.
    for (int32_t i = 1; i <= R && !done; ++i) {
        // Beyond the most room across that the directions with room i along have, no branch below
        // tries an offset: the ring's rest is skipped (as first written, every j below i is visited).
        int32_t across = i - 1;
        if (!formerOffsetTest) {
            // With room 40 upwards, 3 to the right and none elsewhere, ring 10 has offsets just
            // for j from 0 to 3 and not up to 9.
            const bool vertical = i <= up || i <= down, horizontal = i <= left || i <= right;
            across = std::min(across, std::max(vertical ? std::max(left, right) : -1,
                                               horizontal ? std::max(up, down) : -1));
        }
        for (int32_t j = 0; j <= across && !done; ++j) {
            // The order of the branches settles ties: at j = 0 up comes first, then down, left and
            // right, as far as there is room.
            if (j <= right && i <= up && found(j, i)) { done = true; break; }
            if (j <= right && i <= down && found(j, -i)) { done = true; break; }
            if (j <= left && i <= up && found(-j, i)) { done = true; break; }
            if (j <= left && i <= down && found(-j, -i)) { done = true; break; }
            if (j <= up && i <= left && found(-i, j)) { done = true; break; }
            if (j <= up && i <= right && found(i, j)) { done = true; break; }
            if (j <= down && i <= left && found(-i, -j)) { done = true; break; }
            if (j <= down && i <= right && found(i, -j)) { done = true; break; }
        }
    }
    if (searchLog)
        searchLog->push_back({&item, true, item.bestOverlap < start, cx, cy, item.bestOffset[0], item.bestOffset[1]});
    // No free place is needed for a move: the offset with the least overlap is taken if it
    // improves on the start.
    if (item.bestOverlap < start) {
        const int32_t dx = item.bestOffset[0], dy = item.bestOffset[1];
        // The old stamp is taken off while runs still describe the old place, and the new one goes
        // on before the runs are shifted. boxRuns and ownCount stay valid, as the shape and its
        // order do not change.
        addRuns(item, 0, 0, -1);
        addRuns(item, dx, dy, 1);
        for (Run& r : item.runs) {
            r.row += dy;
            r.start += dx;
            r.end += dx;
        }
        // Moves are whole cells, turned back into drawing units here; boxes and bounding follow so
        // that they agree with the shifted runs.
        const float mx = float(dx) * c, my = float(dy) * c;
        item.displacement.x += mx;
        item.displacement.y += my;
        for (Rect& b : item.boxes) {
            b.left += mx;
            b.right += mx;
            b.top += my;
            b.bottom += my;
        }
        item.bounding.left += mx;
        item.bounding.right += mx;
        item.bounding.top += my;
        item.bounding.bottom += my;
    }
}

BoundProcessor& BoundProcessor::arrange(float textHeight, int passes)
{
    // A single item has nothing to overlap with; no grid is built then.
    if (items.size() + fixedItems.size() <= 1) return *this;
    unitFactor = textHeight * 0.2f;
    buildGrid();
    for (auto& item : items) {
        const int32_t* a = item->allowedCells;
        // The number of cells the anchor may take, both ends included: 0 to 4 by 0 to 2 makes 15.
        // buildGrid has to run first, as rasterise fills allowedCells.
        item->area = (a[1] - a[0] + 1) * (a[3] - a[2] + 1);
    }
    // Items with little room choose first, while there is still space; those with more room can
    // give way later. Equal areas keep their order of insertion, so the result can be repeated.
    std::stable_sort(items.begin(), items.end(), [](const auto& p, const auto& q) { return p->area < q->area; });
    // Further passes let items profit from places their neighbours have left since; an item
    // without overlap returns at once.
    for (int pass = 0; pass < passes; ++pass)
        for (auto& item : items)
            if (item->enabled) findFreeOffset(*item);
    return *this;
}

}  // namespace zel
