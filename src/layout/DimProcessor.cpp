/*
 * Collects positions and obstacles for dimension rows around and inside a drawing, then lays the
 * rows out so that lines and texts keep clear of each other. The add calls fill item lists and
 * avoid spans; layoutRows turns these into rows, hands their boxes to the shared bounds object for
 * arranging, and writes the resulting displacements back into the row offsets. Axis 0 rows hold x
 * positions and run horizontally, axis 1 rows hold y positions; extents are ordered left, top,
 * right, bottom, in metres. Layout runs once, on the first call of layoutRows, placedBoxes or
 * getExtent, so input has to be added before that.
 */
#include "layout/DimProcessor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>

#include "layout/DimBatch.h"
#include "layout/DimItem.h"

namespace zel {

using VORN::Vector2;
using Row = DimProcessor::Row;
using ItemPtr = DimProcessor::ItemPtr;

namespace {

// Decimal digits of a length in millimetres taken to the nearest integer, at most 4.
int digits(float metres)
{
    // Rounding comes before the digit count: 0.0996 becomes 100 and counts 3 digits, not 2. The
    // sign is dropped, so the order of the two ends does not matter.
    const long mm = std::lround(std::fabs(double(metres)) * 1000.0);
    return mm < 10 ? 1 : mm < 100 ? 2 : mm < 1000 ? 3 : 4;
}

// Decimal digits without the limit.
int allDigits(float metres)
{
    // 12.5 becomes 12500 and counts 5 here, where digits() stops at 4. addRowTextBoxes uses this
    // version because its boxes have to cover the whole text.
    long mm = std::lround(std::fabs(double(metres)) * 1000.0);
    int n = 1;
    while (mm >= 10) {
        mm /= 10;
        ++n;
    }
    return n;
}

// The sort is stable, so items with equal coordinates keep the order in which they were added.
// trimRowEnds relies on this: of two coinciding items the earlier one is kept.
void sortByCoordinate(std::vector<ItemPtr>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const ItemPtr& a, const ItemPtr& b) { return a->coordinate < b->coordinate; });
}

// One segment of a row: from item `from` to item `to`; the value text lives on item `at`
// (from + 1); `repeated` for a repeated span.
struct Segment {
    size_t from = 0, to = 0, at = 0;
    bool repeated = false;
};

// Reads the countdown that markRepeatRuns leaves in repeatCount. Coordinates 0, 1, 2, 3, 5 carry
// counts 0, 3, 2, 1, 1 and give two segments: a repeated one from item 0 to item 3 with its text
// on item 1, and a plain one from item 3 to item 4. A row with fewer than two items gives no
// segments.
std::vector<Segment> rowSegments(const Row& row)
{
    std::vector<Segment> out;
    const size_t n = row.items.size();
    size_t i = 1;
    while (i < n) {
        const int32_t c = row.items[i]->repeatCount;
        // Two equal spans stay separate; only three or more are joined. The second test matters
        // after splitRowByGroups has cut a row inside a run: the counts were set on the whole row
        // and may reach past the end of the piece, in which case the spans are read as plain ones.
        if (c >= 3 && i + size_t(c) - 1 <= n - 1) {
            out.push_back({i - 1, i + size_t(c) - 1, i, true});
            i += size_t(c);
        } else {
            out.push_back({i - 1, i, i, false});
            ++i;
        }
    }
    return out;
}

// Relies on the row being sorted by ascending coordinate; otherwise the length would be negative
// and the crowding tests would misjudge it.
float segmentLength(const Row& row, const Segment& s)
{
    return row.items[s.to]->coordinate - row.items[s.from]->coordinate;
}

}  // namespace

DimProcessor::DimProcessor() = default;
DimProcessor::~DimProcessor() = default;

// ---- input ---------------------------------------------------------------------------------------

void DimProcessor::appendOuter(int32_t side, const Vector2& p1, const Vector2& p2, float avoidHalfWidth,
                               const ItemPtr& prepared, uint32_t flags, int32_t decimals, bool mergeNear)
{
    side = side ? 1 : 0;
    const bool horizontal = std::fabs(p2.x - p1.x) > std::fabs(p2.y - p1.y);
    const float a = horizontal ? p1.y : p1.x, b = horizontal ? p2.y : p2.x;
    // A slightly slanted line has two candidate coordinates. Side 0 takes the lower one and side 1
    // the higher one.
    const float coordinate = side == 0 ? std::min(a, b) : std::max(a, b);
    const float r0 = horizontal ? std::min(p1.x, p2.x) : std::min(p1.y, p2.y);
    const float r1 = horizontal ? std::max(p1.x, p2.x) : std::max(p1.y, p2.y);
    auto& list = outerItems[size_t(side + 2 * (horizontal ? 1 : 0))];
    // Returning here skips the avoid span as well as the item, so a merged position leaves no
    // trace at all.
    if (mergeNear)
        for (const ItemPtr& it : list)
            if (std::fabs(it->coordinate - coordinate) < mergeTolerance) return;
    // With neither a prepared item nor flags, the call adds just an avoid span. A prepared item is
    // stored itself, not copied: its coordinate and range are overwritten, while its flags and
    // decimals stay as the caller set them.
    if (prepared || flags != 0) {
        ItemPtr item = prepared ? prepared : std::make_shared<DimPositionItem>();
        item->coordinate = coordinate;
        item->rangeStart = r0;
        item->rangeEnd = r1;
        if (!prepared) {
            item->flags = flags;
            item->decimals = decimals;
        }
        list.push_back(item);
    }
    if (avoidHalfWidth != 0) (horizontal ? avoidByY : avoidByX).push_back({coordinate, avoidHalfWidth, r0, r1, 1});
}

void DimProcessor::addOuterDim(int32_t side, const Vector2& p1, const Vector2& p2, float avoidHalfWidth, uint32_t flags,
                               int32_t decimals)
{
    appendOuter(side, p1, p2, avoidHalfWidth, nullptr, flags, decimals);
}

void DimProcessor::addOuterDim(int32_t side, const Vector2& p1, const Vector2& p2, float avoidHalfWidth,
                               const ItemPtr& item)
{
    // A null item passes flags 0, so appendOuter adds no position and only the avoid span can
    // remain.
    appendOuter(side, p1, p2, avoidHalfWidth, item, item ? item->flags : 0, item ? item->decimals : 0);
}

void DimProcessor::addExtentDims(const Vector2& c1, const Vector2& c2, bool left, bool top, bool right, bool bottom,
                                 int32_t mode, uint32_t flags, bool bothEnds)
{
    const float xmin = std::min(c1.x, c2.x), xmax = std::max(c1.x, c2.x);
    const float ymin = std::min(c1.y, c2.y), ymax = std::max(c1.y, c2.y);
    // The stretched ends give each helper line a length of at least 0.1. Without that, a box of
    // zero width would yield a line of no length, which appendOuter would take for a vertical one
    // and file as an x position instead of a y position.
    const float xmax2 = std::max(xmax, xmin + 0.1f), ymax2 = std::max(ymax, ymin + 0.1f);
    const float cx = (frameExtent[0] + frameExtent[2]) / 2, cy = (frameExtent[1] + frameExtent[3]) / 2;
    // Picks the positions along one edge of the box: both ends if asked for and more than 0.01
    // apart, otherwise one, namely the middle for mode 0, the low end for a negative mode and the
    // high end for a positive one.
    auto positions = [&](float lo, float hi) {
        std::vector<float> out;
        if (bothEnds && std::fabs(hi - lo) > 0.01f) {
            out = {lo, hi};
        } else {
            out.push_back(mode == 0 ? (lo + hi) / 2 : mode < 0 ? lo : hi);
        }
        return out;
    };
    for (int side = 0; side < 2; ++side) {
        // A side gets positions only if the box reaches into that half of the frame. With a frame
        // from 0 to 4 and a box from 3 to 3.5, the left is skipped because 3 is not below 2, and
        // the right is used because 3.5 is above 2. A box across the centre can serve both sides.
        const bool wantY = side == 0 ? (left && xmin < cx + 0.0001f) : (right && cx - 0.0001f < xmax);
        if (wantY)
            for (float y : positions(ymin, ymax)) addOuterDim(side, {xmin, y}, {xmax2, y}, 0.02f, flags, 0);
        const bool wantX = side == 0 ? (bottom && ymin < cy + 0.0001f) : (top && cy - 0.0001f < ymax);
        if (wantX)
            for (float x : positions(xmin, xmax)) addOuterDim(side, {x, ymin}, {x, ymax2}, 0.02f, flags, 0);
    }
}

void DimProcessor::ensureInnerRows()
{
    // Both axes get their first set in the same pass, so testing axis 0 is enough. After this call
    // currentInner_ is a valid index for either axis.
    if (currentInner_[0] >= 0) return;
    for (int a = 0; a < 2; ++a) {
        innerRowSets[size_t(a)].emplace_back();
        currentInner_[size_t(a)] = int32_t(innerRowSets[size_t(a)].size()) - 1;
    }
}

void DimProcessor::addInnerDim(const Vector2& p1, const Vector2& p2, float avoidHalfWidth, uint32_t flags)
{
    // The lambda builds the item once coordinate and range are known. For flags 0 it returns null,
    // which means that no position is wanted.
    appendInnerSegment(p1, p2, avoidHalfWidth, 0.0004f, [flags](float coordinate, float r0, float r1) -> ItemPtr {
        if (flags == 0) return nullptr;
        auto item = std::make_shared<DimPositionItem>();
        item->coordinate = coordinate;
        item->rangeStart = r0;
        item->rangeEnd = r1;
        item->flags = flags;
        return item;
    });
}

// The point's coordinate on the given axis becomes the dimensioned position, and the other
// coordinate becomes the centre of the range in which the row may lie. For axis 0 and point (2, 5)
// with halfRange 0.5, the item sits at x = 2 with the range 4.5 to 5.5.
void DimProcessor::appendInnerPoint(int32_t axis, const Vector2& point, float halfRange, float avoidSize,
                                    const ItemPtr& item)
{
    ensureInnerRows();
    axis = axis ? 1 : 0;
    const float coordinate = axis == 0 ? point.x : point.y;
    const float cross = axis == 0 ? point.y : point.x;
    if (item) {
        item->coordinate = coordinate;
        item->rangeStart = cross - halfRange;
        item->rangeEnd = cross + halfRange;
        // A non-zero origin set here is left alone by buildInnerRows, which fills in only origins
        // that are still 0.
        item->extensionOrigin = cross;
        innerRowSets[size_t(axis)][size_t(currentInner_[size_t(axis)])].push_back(item);
    }
    if (avoidSize != 0) {
        // Axis 0 items are x positions: their span keeps vertical lines (x-keyed) away.
        auto& own = axis == 0 ? avoidByX : avoidByY;
        auto& other = axis == 0 ? avoidByY : avoidByX;
        // The full size is stored as half width, while the range uses half the size. The obstacle
        // step in layoutRows halves the half width again, so the obstacle becomes a square of
        // avoidSize, whereas spaceInnerRows keeps row lines a full avoidSize away from the point.
        own.push_back({coordinate, avoidSize, cross - avoidSize / 2, cross + avoidSize / 2, 1});
        other.push_back({cross, avoidSize, coordinate - avoidSize / 2, coordinate + avoidSize / 2, 1});
    }
}

void DimProcessor::addInnerPointDim(int32_t axis, const Vector2& point, float halfRange, float avoidSize, uint32_t flags)
{
    // Flags 0 leaves the item null, so that only the avoid spans are added.
    ItemPtr item;
    if (flags != 0) {
        item = std::make_shared<DimPositionItem>();
        item->flags = flags;
    }
    appendInnerPoint(axis, point, halfRange, avoidSize, item);
}

void DimProcessor::addInnerPointDim(int32_t axis, const Vector2& point, float halfRange, float avoidSize,
                                    const ItemPtr& item)
{
    appendInnerPoint(axis, point, halfRange, avoidSize, item);
}

void DimProcessor::addExtentSpanDim(int32_t side, const Vector2& point, uint32_t flags, float avoidHalfWidth)
{
    // Sides count as left 0, top 1, right 2, bottom 3, while addOuterDim knows only low 0 and high
    // 1 and takes the axis from the line's direction. The line therefore spans the whole frame,
    // horizontally for sides 0 and 2 and vertically for 1 and 3. Other side values add nothing.
    const float x0 = frameExtent[0], y0 = frameExtent[1], x1 = frameExtent[2], y1 = frameExtent[3];
    switch (side) {
    case 0:
    case 2:
        addOuterDim(side == 0 ? 0 : 1, {x0, point.y}, {x1, point.y}, avoidHalfWidth, flags, 0);
        break;
    case 1:
    case 3:
        addOuterDim(side == 1 ? 1 : 0, {point.x, y0}, {point.x, y1}, avoidHalfWidth, flags, 0);
        break;
    default:
        break;
    }
}
void DimProcessor::addSegmentEndDims(const std::vector<std::pair<Vector2, Vector2>>& pairs, bool leftRows,
                                     bool rightRows, const std::optional<Vector2>& clipCorner1,
                                     const std::optional<Vector2>& clipCorner2)
{
    // Clipping needs both corners; with just one given, all pairs pass. The corners may come in
    // either order, and the box is widened by 0.0005 so that points on its border count as inside.
    const bool clipped = clipCorner1 && clipCorner2;
    Vector2 lo(0, 0), hi(0, 0);
    if (clipped) {
        lo = Vector2(std::min(clipCorner1->x, clipCorner2->x) - 0.0005f,
                     std::min(clipCorner1->y, clipCorner2->y) - 0.0005f);
        hi = Vector2(std::max(clipCorner1->x, clipCorner2->x) + 0.0005f,
                     std::max(clipCorner1->y, clipCorner2->y) + 0.0005f);
    }
    const auto inside = [&](const Vector2& p) {
        return !clipped || (lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y);
    };
    const float cx = (memberExtent[0] + memberExtent[2]) / 2, cy = (memberExtent[1] + memberExtent[3]) / 2;
    constexpr uint32_t kRowFlags = 4;
    constexpr float kTolerance = 0.01f;
    for (const auto& [p, q] : pairs) {
        // A pair is taken or dropped as a whole: one end outside the clip box discards both ends.
        if (!inside(p) || !inside(q))
            continue;
        // An end goes to the sides nearest to it, at most one of left or right and one of top or
        // bottom. An end exactly on a centre line gets no position for that axis. The two switches
        // govern only left and right; top and bottom are served regardless.
        for (const Vector2& e : {p, q}) {
            if (leftRows && e.x < cx)
                addExtentSpanDim(0, e, kRowFlags, kTolerance);
            if (e.y > cy)
                addExtentSpanDim(1, e, kRowFlags, kTolerance);
            if (rightRows && e.x > cx)
                addExtentSpanDim(2, e, kRowFlags, kTolerance);
            if (e.y < cy)
                addExtentSpanDim(3, e, kRowFlags, kTolerance);
        }
    }
}
// One box becomes two spans, because rows of the two axes look up obstacles by different
// coordinates: horizontal rows search by y and vertical rows by x. layoutRows also turns both
// spans into obstacles with this weight.
void DimProcessor::addAvoidBox(const Vector2& centre, float width, float height, int32_t weight)
{
    avoidByX.push_back({centre.x, width / 2, centre.y - height / 2, centre.y + height / 2, weight});
    avoidByY.push_back({centre.y, height / 2, centre.x - width / 2, centre.x + width / 2, weight});
}

BoundProcessor::TextData* DimProcessor::addText(const Vector2& position, const Vector2& allowedMin,
                                                const Vector2& allowedMax, const VORN::UTFString& text, float height,
                                                float widthFactor_, int32_t alignment, float rotation, bool square)
{
    // A height or width factor of 0 stands for the processor's own default, so 0 cannot be used as
    // a real size.
    return bounds.addText(position, allowedMin, allowedMax, text, height == 0 ? textHeight : height,
                          widthFactor_ == 0 ? widthFactor : widthFactor_, alignment, rotation, 2, square);
}

BoundProcessor::BoundData* DimProcessor::addBox(const Vector2& position, const Vector2& allowedMin,
                                                const Vector2& allowedMax, float width, float height)
{
    // The 3 is the kind that placedBoxes filters on. The returned pointer refers to a box that
    // stays in bounds.
    BoundProcessor::BoundData* box = bounds.addBox(position, allowedMin, allowedMax, 3, 1);
    const Vector2 p = box->position;
    box->boxes.push_back({p.x - width / 2, p.y + height / 2, p.x + width / 2, p.y - height / 2});
    // computeBox has to follow the filling of boxes, as it does wherever a box is built in this
    // class.
    box->computeBox();
    return box;
}

void DimProcessor::setGroupLayer(uint32_t group, const std::string& layer)
{
    // Only bits 8 to 23 form the key, so row options in the low byte and the class in the top byte
    // do not matter: 0x02000310 and 0x00000300 address the same entry.
    groupLayers[group & 0xffff00u] = layer;
}

// ---- row steps -----------------------------------------------------------------------------------

void DimProcessor::trimRowEnds(std::vector<ItemPtr>& items, int32_t axis, bool memberSide)
{
    sortByCoordinate(items);
    const auto& extent = memberSide ? memberExtent : frameExtent;
    const float low = axis == 0 ? extent[0] : extent[3];
    const float high = axis == 0 ? extent[2] : extent[1];
    // Keeps the union of the ranges of the items dropped at each end, four floats per axis with
    // the low end first. A pair of zeros counts as not yet set, so the first dropped item replaces
    // it instead of being merged with it.
    auto record = [&](int end, const ItemPtr& it) {
        if (!memberSide) return;
        float* r = &droppedRanges[size_t(axis * 4 + end * 2)];
        if (r[0] == 0 && r[1] == 0) {
            r[0] = it->rangeStart;
            r[1] = it->rangeEnd;
        } else {
            r[0] = std::min(r[0], it->rangeStart);
            r[1] = std::max(r[1], it->rangeEnd);
        }
    };
    while (!items.empty() && std::fabs(items.back()->coordinate - high) <= 0.0004f) {
        record(1, items.back());
        items.pop_back();
    }
    while (!items.empty() && std::fabs(items.front()->coordinate - low) <= 0.0004f) {
        record(0, items.front());
        items.erase(items.begin());
    }
    std::vector<ItemPtr> kept;
    // An outer row keeps one item per coordinate. An inner set may keep two items at the same
    // coordinate if their ranges are more than 0.05 apart, since they can end up in different
    // rows. The comparison is made with the last kept item only.
    for (const ItemPtr& it : items) {
        if (!kept.empty() && std::fabs(it->coordinate - kept.back()->coordinate) <= 0.0004f) {
            const ItemPtr& prev = kept.back();
            const bool near = it->rangeStart <= prev->rangeEnd + 0.05f && prev->rangeStart <= it->rangeEnd + 0.05f;
            if (!memberSide || near) continue;
        }
        kept.push_back(it);
    }
    items.swap(kept);
}

// Inserts a position at each given coordinate in front of the first item that is not smaller, so
// the row has to be sorted already and stays sorted. Coinciding positions are not filtered here;
// dropDuplicatePositions does that later.
void DimProcessor::insertEndPositions(Row& row, const std::vector<std::array<float, 3>>& ends)
{
    for (const auto& [a, b, coordinate] : ends) {
        auto item = std::make_shared<DimPositionItem>();
        item->coordinate = coordinate;
        item->flags = 0x80;
        auto at = std::find_if(row.items.begin(), row.items.end(), [&, coord = coordinate](const ItemPtr& it) { return !(it->coordinate < coord); });
        if (row.items.empty()) {
            item->rangeStart = std::min(a, b);
            item->rangeEnd = std::max(a, b);
            // In an empty row the origin is whichever of a and b lies on the row's side. With a =
            // 4 at the top and b = 0 at the bottom, a row at position 0 has its midpoint 2 above
            // it and takes b; a row at position 4 takes a. This needs row.position to be set
            // beforehand.
            item->extensionOrigin = (a + b) / 2 <= row.position ? a : b;
        } else {
            // In a filled row the new end copies range and origin from its neighbour, so a and b
            // have no effect. The copy is done before the insert, which may move the vector's
            // storage and invalidate the reference.
            const ItemPtr& from = at == row.items.end() ? row.items.back() : *at;
            item->rangeStart = from->rangeStart;
            item->rangeEnd = from->rangeEnd;
            item->extensionOrigin = from->extensionOrigin;
        }
        row.items.insert(at, item);
    }
}

// Of positions less than 0.0005 apart a single one survives. The sort puts draggable items first
// among such close ones, and the loop keeps the first, so a plain end position does not displace
// one that can be dragged.
void DimProcessor::dropDuplicatePositions(Row& row)
{
    auto draggable = [](const ItemPtr& it) { return it->movableAsSegmentEnd() || it->movableAsSegmentStart(); };
    std::stable_sort(row.items.begin(), row.items.end(), [&](const ItemPtr& a, const ItemPtr& b) {
        if (std::fabs(a->coordinate - b->coordinate) < 0.0005f) return draggable(a) && !draggable(b);
        return a->coordinate < b->coordinate;
    });
    std::vector<ItemPtr> kept;
    for (const ItemPtr& it : row.items)
        if (kept.empty() || !(it->coordinate - kept.back()->coordinate < 0.0005f)) kept.push_back(it);
    row.items.swap(kept);
}

// Finds runs of spans of equal length and writes a countdown onto the items that end them: spans
// 1, 1, 1, 2 give items 1 to 4 the counts 3, 2, 1, 1. Item 0 ends no span and keeps 0. It has to
// run after the duplicates are gone, because a span of nearly zero length would break a run.
void DimProcessor::markRepeatRuns(Row& row)
{
    auto& items = row.items;
    const size_t n = items.size();
    for (auto& it : items) it->repeatCount = 0;
    if (n < 3) {
        for (size_t i = 1; i < n; ++i) items[i]->repeatCount = 1;
        return;
    }
    size_t runStart = 0;
    int32_t runCount = 0;
    float runLength = FLT_MAX;
    auto close = [&] {
        for (int32_t k = 0; k < runCount; ++k) items[runStart + size_t(k)]->repeatCount = runCount - k;
        runCount = 0;
    };
    for (size_t i = 1; i < n; ++i) {
        const float len = items[i]->coordinate - items[i - 1]->coordinate;
        const bool last = i == n - 1;
        // Lengths are compared with the first span of the run, not with the previous one, so small
        // differences cannot add up along a long run. Flag 0x08 on an item forces its span to
        // start a new run.
        const bool matches = runCount > 0 && std::fabs(len - runLength) <= 0.0005f && !(items[i]->flags & 0x08);
        if (matches) {
            ++runCount;
            if (last) close();
            continue;
        }
        if (runCount > 0) close();
        runStart = i;
        runLength = len;
        runCount = 1;
        // The last span closes its run here or in the branch above; otherwise the final run would
        // keep counts of 0.
        if (last) close();
    }
}

// Relieves tight texts in three stages: flip one text of a crowded pair to the other side of the
// line, push texts outwards at the row's ends, then offset every second text among the neighbours
// that are still tight. The stages depend on their order, since flipped and unflipped texts no
// longer compete and are examined as separate lists. It needs the counts from markRepeatRuns.
void DimProcessor::resolveTextCrowding(std::vector<Row>& rowList)
{
    const float w = widthFactor * textHeight;
    for (Row& row : rowList) {
        const auto segs = rowSegments(row);
        if (row.items.size() >= 3) {
            // A repeated first segment is left out of the flipping stage.
            size_t k = !segs.empty() && segs[0].repeated ? 1 : 0;
            while (k + 1 < segs.size()) {
                const Segment& A = segs[k];
                const Segment& B = segs[k + 1];
                const float la = segmentLength(row, A), lb = segmentLength(row, B);
                // Two neighbours are crowded if their digits need more room than their joint
                // length. With w = 0.08, spans of 0.2 and 0.15 have three digits each and need
                // 0.48, but only 0.35 is there.
                if (la + lb < float(digits(la) + digits(lb)) * w) {
                    // If the pair is made up of the row's first two spans, the shorter one is
                    // flipped, and the second on a tie. Further along, the second text simply goes
                    // to the side opposite the first.
                    if (B.to == 2) {
                        const Segment& shorter = lb <= la ? B : A;
                        row.items[shorter.at]->textFlipped = 1;
                    } else {
                        row.items[B.at]->textFlipped = row.items[A.at]->textFlipped ? 0 : 1;
                    }
                    // Both texts are settled, so the next pair starts behind them and a flip is
                    // not undone by the following comparison.
                    k += 2;
                } else {
                    ++k;
                }
            }
        }
        // Entries: the segment ending at each text item, in flipped and unflipped lists.
        std::vector<size_t> insideSpan(row.items.size(), 0);
        for (const Segment& s : segs)
            if (s.repeated)
                for (size_t i = s.at + 1; i <= s.to; ++i) insideSpan[i] = 1;
        std::vector<const Segment*> lists[2];  // unflipped, flipped
        for (const Segment& s : segs) lists[row.items[s.at]->textFlipped ? 1 : 0].push_back(&s);
        for (int f = 0; f < 2; ++f) {
            auto& list = lists[f];
            if (list.size() < 2) continue;
            auto shortPair = [&](const Segment* p, const Segment* q, int& sum) {
                const float lp = segmentLength(row, *p), lq = segmentLength(row, *q);
                sum = digits(lp) + digits(lq);
                // The joint length runs from the start of one entry to the end of the other. Spans
                // between them whose text lies on the other side count as free room.
                const float joint = row.items[q->to]->coordinate - row.items[p->from]->coordinate;
                return float(sum) * w * 0.8f > joint;
            };
            int sum = 0;
            // The shift is a digit count, negative at the low end and positive at the high end. In
            // a list of two entries both tests look at the same pair, so a tight pair is pushed
            // apart in both directions.
            if (!insideSpan[list[1]->at] && shortPair(list[0], list[1], sum)) row.items[list[0]->at]->textShift = -sum;
            const size_t m = list.size();
            if (!insideSpan[list[m - 2]->at] && shortPair(list[m - 2], list[m - 1], sum))
                row.items[list[m - 1]->at]->textShift = sum;
            const float off = f == 0 ? 1.2f : -1.2f;
            // With six tight entries, 0 and 5 were already shifted. Entry 1 gets an offset, then
            // entry 3 because entry 1 has one, and the loop skips on; 2 and 4 stay in place. Texts
            // that are shifted or belong to a repeat run are left alone.
            for (size_t i = 0; i + 1 < m; ++i) {
                auto& p = row.items[list[i]->at];
                auto& q = row.items[list[i + 1]->at];
                if (p->textShift || q->textShift || p->repeatCount != 1 || q->repeatCount != 1) continue;
                if (!shortPair(list[i], list[i + 1], sum)) continue;
                if (i > 0 && row.items[list[i - 1]->at]->textOffset != 0) {
                    q->textOffset = off;
                    ++i;
                } else {
                    p->textOffset = off;
                }
            }
        }
    }
}

// Describes each row to the arranger as a set of rectangles: the line, a tick at each position and
// a box around each text. Movable rows go into bounds as kind 2, while outer rows become fixed
// obstacles that others must avoid.
void DimProcessor::addRowTextBoxes(int32_t axis, std::vector<Row>& rowList, bool movable)
{
    const float h = textHeight;
    // Member extent sides on the row's axis, inset by h.
    const float low = (axis == 0 ? memberExtent[0] : memberExtent[3]) + h;
    const float high = (axis == 0 ? memberExtent[2] : memberExtent[1]) - h;
    const float crossLow = (axis == 0 ? memberExtent[3] : memberExtent[0]) + h;
    const float crossHigh = (axis == 0 ? memberExtent[1] : memberExtent[2]) - h;
    auto point = [axis](float along, float across) { return axis == 0 ? Vector2(along, across) : Vector2(across, along); };
    // Converts along and across ranges into a rectangle ordered left, top, right, bottom. Sorting
    // the ends first makes their order irrelevant.
    auto rect = [axis](float a0, float a1, float c0, float c1) {
        const float alo = std::min(a0, a1), ahi = std::max(a0, a1), clo = std::min(c0, c1), chi = std::max(c0, c1);
        return axis == 0 ? BoundProcessor::Rect{alo, chi, ahi, clo} : BoundProcessor::Rect{clo, ahi, chi, alo};
    };
    for (Row& row : rowList) {
        if (row.items.size() < 2) continue;
        const float line = row.line();
        const float first = row.items.front()->coordinate, last = row.items.back()->coordinate;
        const float c = (first + last) / 2;
        BoundProcessor::BoundData* box = nullptr;
        if (movable) {
            // The row may slide only a tenth of the text height along its own direction, but
            // across it through its whole range plus half a text height, cut off at the inset
            // member extent. Only the across part is used when layoutRows reads the displacement.
            const Vector2 lo = point(std::max(c - 0.1f * h, low), std::max(row.rangeStart - h / 2, crossLow));
            const Vector2 hi = point(std::min(c + 0.1f * h, high), std::min(row.rangeEnd + h / 2, crossHigh));
            box = bounds.addBox(point(c, line), lo, hi, 2, 1);
        } else {
            bounds.fixedItems.push_back(std::make_unique<BoundProcessor::BoundData>(point(c, line), point(c, line),
                                                                                   point(c, line), 6, 2));
            box = bounds.fixedItems.back().get();
            box->owner = &bounds;
        }
        box->boxes.push_back(rect(first, last, line, line));
        box->boxes.push_back(rect(first, first, line - 1.5f * h, line + 1.5f * h));
        for (const Segment& s : rowSegments(row)) {
            const float a = row.items[s.from]->coordinate, b = row.items[s.to]->coordinate;
            int n = allDigits(b - a);
            if (s.repeated) {
                // A repeated segment is measured by the length of a single span, with two more
                // characters and a third from ten repeats on. For 0.25 repeated 12 times, 3 + 2 +
                // 1 = 6 characters at half a text height each give a box three text heights wide.
                n = allDigits(row.items[s.at]->coordinate - a) + 2;
                if (row.items[s.at]->repeatCount >= 10) n += 1;
            }
            const float mid = (a + b) / 2;
            box->boxes.push_back(rect(mid - float(n) * 0.25f * h, mid + float(n) * 0.25f * h, line - h, line + h));
            box->boxes.push_back(rect(b, b, line - 1.5f * h, line + 1.5f * h));
        }
        // The map stores a plain pointer to the row, so rowList must not grow or be reordered
        // between this call and the read-back in layoutRows.
        box->map[axis == 0 ? "x" : "y"] = &row;
        box->computeBox();
    }
}

// Cuts a finished row into the pieces that are drawn separately, first where the group bits change
// and then at a wide gap beside a flagged item. The pieces share their items with the source row
// and take over its position and offset. Pieces with fewer than two items have no span and are
// dropped.
std::vector<Row> DimProcessor::splitRowByGroups(const Row& row)
{
    std::vector<Row> out;
    const auto& items = row.items;
    std::vector<std::vector<ItemPtr>> pieces(1);
    for (size_t i = 0; i < items.size(); ++i) {
        // The last item does not start a piece, since it would be alone there and be dropped. Flag
        // bits 0x86 on either neighbour hold the two together; 0x80 is what insertEndPositions
        // sets, so end positions stay attached.
        if (i > 0 && i + 1 < items.size()) {
            const auto& p = items[i - 1];
            const auto& q = items[i];
            const bool differ = (p->flags & 0xffffff00u) != (q->flags & 0xffffff00u);
            const bool keep = (p->flags & 0x86u) || (q->flags & 0x86u);
            if (differ && !keep) pieces.emplace_back();
        }
        pieces.back().push_back(items[i]);
    }
    auto emit = [&](std::vector<ItemPtr> list) {
        if (list.size() < 2) return;
        Row r;
        r.rangeStart = row.rangeStart;
        r.rangeEnd = row.rangeEnd;
        r.position = row.position;
        r.offset = row.offset;
        r.items = std::move(list);
        out.push_back(std::move(r));
    };
    // Looks for the widest span touching an item with flag 0x01 or 0x02 and removes it; on a tie
    // the first one goes. For 0, 1, 4, 5 with the flag on the item at 1, the candidates are 1 and
    // 3 long, so the cut falls between 1 and 4 and leaves 0, 1 and 4, 5.
    for (auto& piece : pieces) {
        size_t gap = 0;
        float widest = -1;
        for (size_t i = 1; i < piece.size(); ++i) {
            if (!((piece[i - 1]->flags | piece[i]->flags) & 0x03u)) continue;
            const float d = piece[i]->coordinate - piece[i - 1]->coordinate;
            if (d > widest) {
                widest = d;
                gap = i;
            }
        }
        if (widest < 0) {
            emit(piece);
            continue;
        }
        emit(std::vector<ItemPtr>(piece.begin(), piece.begin() + std::ptrdiff_t(gap)));
        emit(std::vector<ItemPtr>(piece.begin() + std::ptrdiff_t(gap), piece.end()));
    }
    return out;
}

// Builds up to three rows for one side, stacked outwards: the chain of positions, the separate
// positions and an optional row with the frame's ends. The order of steps matters: position and
// origin are set before ends are inserted, duplicates go before repeats are counted, and repeats
// are counted before texts are spread.
void DimProcessor::buildOuterRows(int32_t side, int32_t axis, std::vector<Row>& out)
{
    const size_t index = size_t(side + 2 * axis);
    const uint32_t options = sideOptions[index];
    // Spacing is ordered left, right, bottom, top, whereas the item lists run bottom, top, left,
    // right; 1 - axis converts between the two.
    const float spacing = rowSpacing[size_t(side + 2 * (1 - axis))];
    const float base = axis == 0 ? (side == 0 ? frameExtent[3] : frameExtent[1]) : (side == 0 ? frameExtent[0] : frameExtent[2]);
    const auto& list = outerItems[index];
    std::vector<Row> sideRows;
    std::vector<ItemPtr> separate;
    bool separateInUse = false;
    if (!list.empty()) {
        Row first;
        bool keepOwn = false;
        for (const ItemPtr& it : list) {
            // Flag 0x10 sends a position to the separate row, 0x40 puts it into the first row as
            // well, and 0x20 makes the separate row stay even if the first one is empty.
            if (it->flags & 0x10) {
                separate.push_back(it);
                if (it->flags & 0x20) keepOwn = true;
                if (it->flags & 0x40) first.items.push_back(it);
            } else {
                first.items.push_back(it);
            }
        }
        trimRowEnds(first.items, axis, false);
        trimRowEnds(separate, axis, false);
        // Without other positions the separate ones move up into the first row, so that no empty
        // line is left next to the frame.
        if (!separate.empty() && first.items.empty() && !keepOwn) {
            first.items = separate;
            separate.clear();
        }
        // Positions that keep a row of their own (an overall length) keep it also when they all
        // lay on the frame's sides and were trimmed: the row's ends bring them back. Otherwise the
        // overall row is lost whenever the first row holds a chain of other positions.
        separateInUse = !separate.empty() || keepOwn;
        sideRows.push_back(std::move(first));
    }
    if ((options & 0x08) || separateInUse) {
        Row second;
        second.items = separate;
        sideRows.push_back(std::move(second));
    }
    if (options & 0x04) sideRows.emplace_back();
    const float h = textHeight;
    for (size_t j = 0; j < sideRows.size(); ++j) {
        Row& r = sideRows[j];
        r.position = base;
        // With a spacing of 2 and a text height of 0.1, the rows lie 0.2, 0.5 and 0.8 away from
        // the frame. Side 1 goes towards higher coordinates and side 0 towards lower ones.
        const float o = (3.0f * float(j) + spacing) * h;
        r.offset = side == 1 ? o : -o;
        // This must precede the insertion of ends, because an end inserted into a filled row
        // copies the origin of its neighbour.
        for (const ItemPtr& it : r.items) it->extensionOrigin = base;
    }
    if (!sideRows.empty()) {
        const float fLo = axis == 0 ? frameExtent[0] : frameExtent[3], fHi = axis == 0 ? frameExtent[2] : frameExtent[1];
        const float mLo = axis == 0 ? memberExtent[0] : memberExtent[3], mHi = axis == 0 ? memberExtent[2] : memberExtent[1];
        const float ra = axis == 0 ? frameExtent[1] : frameExtent[2], rb = axis == 0 ? frameExtent[3] : frameExtent[0];
        // beyondOnly: a frame end only where it reaches past the member's end.
        auto ends = [&](Row& r, bool frame, bool member, bool beyondOnly = false) {
            std::vector<std::array<float, 3>> e;
            if (frame) {
                if (!beyondOnly || fLo < mLo + 0.0005f)
                    e.push_back({ra, rb, fLo});
                if (!beyondOnly || fHi > mHi - 0.0005f)
                    e.push_back({ra, rb, fHi});
            }
            if (member) {
                e.push_back({ra, rb, mLo});
                e.push_back({ra, rb, mHi});
            }
            insertEndPositions(r, e);
        };
        if (options & 0x03) ends(sideRows[0], options & 0x01, (options & 0x02) != 0);
        // The second row reads the member's length: the frame's ends join it where they lie
        // beyond the member (an overhang at either end), never inside it, where they would cut
        // the overall length into pieces that the first row already chains.
        if (sideRows.size() > 1) ends(sideRows[1], (options & 0x10) != 0, true, true);
        if (sideRows.size() > 2) ends(sideRows[2], true, false);
    }
    for (Row& r : sideRows) {
        dropDuplicatePositions(r);
        markRepeatRuns(r);
    }
    // Rows repeating an earlier row are removed (from the last one back).
    for (size_t j = sideRows.size(); j-- > 1;) {
        for (size_t i = 0; i < j; ++i) {
            const auto& a = sideRows[i].items;
            const auto& b = sideRows[j].items;
            if (a.size() != b.size()) continue;
            bool same = true;
            for (size_t k = 0; k < a.size() && same; ++k) same = std::fabs(a[k]->coordinate - b[k]->coordinate) <= 0.001f;
            if (same) {
                // The kept row takes the draggable positions, so a dragged chain is not lost
                // to a plain copy of it.
                const auto draggable = [](const ItemPtr& it) {
                    return it->movableAsSegmentEnd() || it->movableAsSegmentStart();
                };
                if (std::any_of(b.begin(), b.end(), draggable) && !std::any_of(a.begin(), a.end(), draggable)) {
                    for (const ItemPtr& it : sideRows[j].items) it->extensionOrigin = sideRows[i].position;
                    sideRows[i].items = sideRows[j].items;
                }
                sideRows.erase(sideRows.begin() + std::ptrdiff_t(j));
                break;
            }
        }
    }
    resolveTextCrowding(sideRows);
    for (const Row& r : sideRows)
        for (Row& piece : splitRowByGroups(r)) out.push_back(std::move(piece));
}

// Turns the inner sets into rows in several steps: widen and trim the ranges, group items whose
// ranges touch, split the groups by class, give each row a free slot across the member, then
// space, clean and split them. The original ranges are saved first because the choice of origin
// below still needs them.
void DimProcessor::buildInnerRows(int32_t axis, std::vector<Row>& out)
{
    const float crossLo = axis == 1 ? memberExtent[0] : memberExtent[3];
    const float crossHi = axis == 1 ? memberExtent[2] : memberExtent[1];
    const float alongLo = axis == 0 ? memberExtent[0] : memberExtent[3];
    const float alongHi = axis == 0 ? memberExtent[2] : memberExtent[1];
    std::vector<Row> built;
    for (auto& set : innerRowSets[size_t(axis)]) {
        for (const ItemPtr& it : set) {
            it->savedRangeStart = it->rangeStart;
            it->savedRangeEnd = it->rangeEnd;
            // The padding of 0.15 lets a row lie a little beside its items, but the clamp keeps it
            // within the member.
            it->rangeStart = std::max(it->rangeStart - 0.15f, crossLo);
            it->rangeEnd = std::min(it->rangeEnd + 0.15f, crossHi);
        }
        trimRowEnds(set, axis, true);
        if (set.empty()) continue;
        std::vector<ItemPtr> items = set;
        // Sorting by range start lets a single pass do the grouping: only the last group needs
        // checking, and it grows with every item it takes in.
        std::stable_sort(items.begin(), items.end(), [](const ItemPtr& a, const ItemPtr& b) { return a->rangeStart < b->rangeStart; });
        std::vector<Row> grouped;
        for (const ItemPtr& it : items) {
            auto inside = [&](float v, const Row& r) { return v > r.rangeStart - 0.05f && v < r.rangeEnd + 0.05f; };
            if (grouped.empty() || !(inside(it->rangeStart, grouped.back()) || inside(it->rangeEnd, grouped.back()))) {
                Row r;
                r.rangeStart = it->rangeStart;
                r.rangeEnd = it->rangeEnd;
                grouped.push_back(std::move(r));
            }
            Row& r = grouped.back();
            r.items.push_back(it);
            r.rangeStart = std::min(r.rangeStart, it->rangeStart);
            r.rangeEnd = std::max(r.rangeEnd, it->rangeEnd);
        }
        for (Row& r : grouped) {
            std::vector<ItemPtr> byClass = r.items;
            // The top eight flag bits are the class. Sorting by it puts equal classes next to each
            // other, so that each class gets a row of its own; a group with only one class passes
            // on unchanged.
            std::stable_sort(byClass.begin(), byClass.end(), [](const ItemPtr& a, const ItemPtr& b) { return (a->flags >> 24) < (b->flags >> 24); });
            std::vector<Row> split;
            for (const ItemPtr& it : byClass) {
                if (split.empty() || (split.back().items.back()->flags >> 24) != (it->flags >> 24)) {
                    Row s;
                    s.rangeStart = it->rangeStart;
                    s.rangeEnd = it->rangeEnd;
                    split.push_back(std::move(s));
                }
                Row& s = split.back();
                s.items.push_back(it);
                s.rangeStart = std::min(s.rangeStart, it->rangeStart);
                s.rangeEnd = std::max(s.rangeEnd, it->rangeEnd);
            }
            if (split.size() > 1)
                for (Row& s : split) built.push_back(std::move(s));
            else
                built.push_back(std::move(r));
        }
    }
    for (Row& r : built) sortByCoordinate(r.items);
    if (built.empty()) return;

    // Slot grid.
    float gmin = FLT_MAX, gmax = -FLT_MAX;
    for (const Row& r : built) {
        gmin = std::min(gmin, r.rangeStart);
        gmax = std::max(gmax, r.rangeEnd);
    }
    // Slots lie 0.28 apart from the lowest range start. With a lowest start of 0 and a highest end
    // of 0.6 there are slots 0, 1 and 2; a row with the range 0.2 to 0.4 can use only slot 1, at
    // 0.28.
    for (int32_t k = 0; gmin + 0.28f * float(k) < gmax; ++k) {
        const float slot = gmin + 0.28f * float(k);
        for (Row& r : built)
            if (slot > r.rangeStart - 0.05f && slot < r.rangeEnd + 0.05f) r.candidates.push_back(k);
    }
    // The rows with the least choice pick first, since a wide row could otherwise take the only
    // slot of a narrow one. In the example above the narrow row gets slot 1, and a row from 0 to
    // 0.6 then takes slot 0.
    std::stable_sort(built.begin(), built.end(), [](const Row& a, const Row& b) {
        if (a.candidates.size() != b.candidates.size()) return a.candidates.size() < b.candidates.size();
        return a.rangeStart < b.rangeStart;
    });
    std::vector<std::set<int32_t>> taken(built.size());
    auto firstFree = [&](size_t i) {
        for (int32_t c : built[i].candidates)
            if (!taken[i].count(c)) return c;
        return -1;
    };
    for (size_t i = 0; i + 1 < built.size(); ++i) {
        const int32_t c = firstFree(i);
        if (c < 0) continue;
        // A chosen slot is blocked only for later rows. A row's own set does not change after its
        // turn, so firstFree in the next loop returns the same slot again.
        for (size_t j = i + 1; j < built.size(); ++j) taken[j].insert(c);
    }
    const float u = rowSpacing[4] * textHeight;
    for (size_t i = 0; i < built.size(); ++i) {
        Row& r = built[i];
        const int32_t c = firstFree(i);
        const float mid = (r.rangeStart + r.rangeEnd) / 2;
        r.position = c >= 0 ? gmin + 0.28f * float(c) : mid;
        // The line is moved from its slot towards the middle of the range, but only if it stays
        // inside; otherwise it remains on the slot. A row without a free slot starts from the
        // middle.
        const float o = mid > r.position ? u : -u;
        r.offset = (r.position + o > r.rangeStart && r.position + o < r.rangeEnd) ? o : 0.0f;
        for (const ItemPtr& it : r.items)
            if (it->extensionOrigin == 0) {
                if (r.position > it->rangeStart && r.position < it->rangeEnd)
                    it->extensionOrigin = r.position;
                else
                    it->extensionOrigin = std::fabs(it->savedRangeStart - r.position) <= std::fabs(it->savedRangeEnd - r.position)
                                              ? it->savedRangeStart
                                              : it->savedRangeEnd;
            }
        if (innerEndExtension && !r.items.empty()) {
            sortByCoordinate(r.items);
            const bool lowEnd = r.items.front()->flags & 0x06u, highEnd = r.items.back()->flags & 0x06u;
            const float* lo = &droppedRanges[size_t(axis * 4)];
            const float* hi = &droppedRanges[size_t(axis * 4 + 2)];
            if (lowEnd) insertEndPositions(r, {{lo[0], lo[1], alongLo}});
            if (highEnd) insertEndPositions(r, {{hi[0], hi[1], alongHi}});
        }
    }
    // Spacing moves the lines by their offsets only; the origins chosen above stay tied to
    // position and are not affected.
    spaceInnerRows(axis, built);
    for (Row& r : built) {
        dropDuplicatePositions(r);
        markRepeatRuns(r);
    }
    resolveTextCrowding(built);
    for (const Row& r : built)
        for (Row& piece : splitRowByGroups(r)) out.push_back(std::move(piece));
}

// Moves inner lines away from the member's sides, from each other and from obstacles, in that
// order. The obstacle step comes last and has the final say, so it may bring two lines closer
// together again.
void DimProcessor::spaceInnerRows(int32_t axis, std::vector<Row>& rowList)
{
    const float lo = axis == 0 ? memberExtent[3] : memberExtent[0];
    const float hi = axis == 0 ? memberExtent[1] : memberExtent[2];
    for (Row& r : rowList) {
        const float line = r.line();
        if (line - lo < 0.15f) r.offset += 0.15f - (line - lo);
        if (hi - line < 0.15f) r.offset -= 0.15f - (hi - line);
    }
    std::stable_sort(rowList.begin(), rowList.end(), [](const Row& a, const Row& b) { return a.line() < b.line(); });
    const float h = textHeight;
    // Works upwards on sorted lines, so a row that was pushed up pushes the next one in turn. Rows
    // whose first items are more than half a text height apart are not spaced against each other.
    for (size_t i = 1; i < rowList.size(); ++i) {
        Row& a = rowList[i - 1];
        Row& b = rowList[i];
        if (a.items.empty() || b.items.empty()) continue;
        if (std::fabs(a.items.front()->coordinate - b.items.front()->coordinate) > h / 2) continue;
        const float d = b.line() - a.line();
        if (d < 1.5f * h) b.offset += 1.5f * h - d;
    }
    std::vector<AvoidSpan> spans = axis == 0 ? avoidByY : avoidByX;
    std::stable_sort(spans.begin(), spans.end(), [](const AvoidSpan& a, const AvoidSpan& b) {
        return a.coordinate - a.halfWidth < b.coordinate - b.halfWidth;
    });
    // Overlapping or touching spans are merged first; otherwise leaving one span could end inside
    // the next. Spans of 0.9 to 1.1 and 1.05 to 1.25 become 0.9 to 1.25, and a line at 1.05 goes
    // to 0.9, which is 0.15 away against 0.2. The merged intervals are disjoint, so one move is
    // enough.
    std::vector<std::pair<float, float>> intervals;
    for (const AvoidSpan& s : spans) {
        const float a = s.coordinate - s.halfWidth, b = s.coordinate + s.halfWidth;
        if (!intervals.empty() && a <= intervals.back().second)
            intervals.back().second = std::max(intervals.back().second, b);
        else
            intervals.push_back({a, b});
    }
    for (Row& r : rowList) {
        const float line = r.line();
        for (const auto& [a, b] : intervals)
            if (line > a && line < b) {
                const float target = (line - a) < (b - line) ? a : b;
                r.offset += target - line;
                break;
            }
    }
}

// ---- layout ---------------------------------------------------------------------------------------

void DimProcessor::layoutRows()
{
    // The flag is set before the work begins, and later calls return at once with the rows as they
    // are. Positions added after that are not laid out.
    if (done) return;
    done = 1;
    rows[0].clear();
    rows[1].clear();
    // Outer rows of bottom, top (axis 0), left, right (axis 1).
    std::array<std::vector<Row>, 4> outer;
    for (int32_t axis = 0; axis < 2; ++axis)
        for (int32_t side = 0; side < 2; ++side) buildOuterRows(side, axis, outer[size_t(side + 2 * axis)]);
    // rowShift is ordered left, right, bottom, top.
    for (int32_t axis = 0; axis < 2; ++axis)
        for (int32_t side = 0; side < 2; ++side) {
            const float shift = rowShift[size_t(side + 2 * (1 - axis))];
            if (shift == 0) continue;
            for (Row& r : outer[size_t(side + 2 * axis)]) {
                r.offset += shift;
                // The origins move with the line, so a shifted row keeps its distance between
                // origin and line.
                for (const ItemPtr& it : r.items) it->extensionOrigin += shift;
            }
        }
    buildInnerRows(0, rows[0]);
    buildInnerRows(1, rows[1]);
    addRowTextBoxes(0, rows[0], true);
    addRowTextBoxes(1, rows[1], true);
    addRowTextBoxes(0, outer[0], false);
    addRowTextBoxes(0, outer[1], false);
    addRowTextBoxes(1, outer[2], false);
    addRowTextBoxes(1, outer[3], false);
    // Turns an avoid span into a fixed obstacle. Half of the half width is used, and anything
    // below 0.015 shrinks to a bare line: 0.02 gives 0.01 and thus 0, while 0.04 keeps 0.02 on
    // either side.
    auto obstacle = [&](const AvoidSpan& s, bool keyedByY) {
        float t = s.halfWidth / 2;
        if (t < 0.015f) t = 0;
        const float mid = (s.rangeStart + s.rangeEnd) / 2;
        const Vector2 at = keyedByY ? Vector2(mid, s.coordinate) : Vector2(s.coordinate, mid);
        bounds.fixedItems.push_back(std::make_unique<BoundProcessor::BoundData>(at, at, at, 6, s.weight));
        auto* item = bounds.fixedItems.back().get();
        item->owner = &bounds;
        item->boxes.push_back(keyedByY ? BoundProcessor::Rect{s.rangeStart, s.coordinate + t, s.rangeEnd, s.coordinate - t}
                                       : BoundProcessor::Rect{s.coordinate - t, s.rangeEnd, s.coordinate + t, s.rangeStart});
        item->computeBox();
    };
    for (const AvoidSpan& s : avoidByY) obstacle(s, true);
    for (const AvoidSpan& s : avoidByX) obstacle(s, false);
    groupLineLabels();
    placeLeaderLabels();
    bounds.arrange(textHeight);
    bool again = false;
    // Where a label has two possible boxes, the one with less overlap after the first pass stays
    // enabled, and the main one on a tie. The positions were found while both were in play, so a
    // second pass arranges everything with the choice made.
    for (DimLabelGroup& g : labelGroups)
        if (g.mainBox && g.alternativeBox) {
            again = true;
            const bool keepMain = g.mainBox->firstBoxOverlap() <= g.alternativeBox->firstBoxOverlap();
            g.mainBox->enabled = keepMain ? 1 : 0;
            g.alternativeBox->enabled = keepMain ? 0 : 1;
        }
    if (again) bounds.arrange(textHeight);
    // Brings the arranged displacement back into the rows. A row of x positions runs horizontally
    // and moves by the y part, a row of y positions by the x part. Boxes without a matching map
    // entry are left alone.
    for (auto& item : bounds.items) {
        if (item->kind != 2) continue;
        if (auto it = item->map.find("x"); it != item->map.end())
            if (Row* const* r = std::any_cast<Row*>(&it->second)) (*r)->offset += item->displacement.y;
        if (auto it = item->map.find("y"); it != item->map.end())
            if (Row* const* r = std::any_cast<Row*>(&it->second)) (*r)->offset += item->displacement.x;
    }
    // The outer rows are appended only now, because growing rows may move its elements while the
    // boxes' maps still point at them. Up to this point rows holds nothing but inner rows.
    for (int i = 0; i < 2; ++i) rows[0].insert(rows[0].end(), outer[size_t(i)].begin(), outer[size_t(i)].end());
    for (int i = 2; i < 4; ++i) rows[1].insert(rows[1].end(), outer[size_t(i)].begin(), outer[size_t(i)].end());
}

std::vector<BoundProcessor::BoundData*> DimProcessor::placedBoxes()
{
    layoutRows();
    std::vector<BoundProcessor::BoundData*> out;
    for (auto& item : bounds.items)
        if (item->kind == 3) out.push_back(item.get());
    return out;
}

// Starts from the frame and widens it to the outermost row lines and, on request, to the positions
// of the main label boxes. It triggers the layout if that has not happened yet.
std::array<float, 4> DimProcessor::getExtent(bool withLabels)
{
    layoutRows();
    std::array<float, 4> e = frameExtent;
    for (const Row& r : rows[0]) {
        e[1] = std::max(e[1], r.line());
        e[3] = std::min(e[3], r.line());
    }
    for (const Row& r : rows[1]) {
        e[0] = std::min(e[0], r.line());
        e[2] = std::max(e[2], r.line());
    }
    if (withLabels)
        for (const DimLabelGroup& g : labelGroups)
            if (g.mainBox) {
                const Vector2 p = g.mainBox->placed();
                e[0] = std::min(e[0], p.x);
                e[2] = std::max(e[2], p.x);
                e[1] = std::max(e[1], p.y);
                e[3] = std::min(e[3], p.y);
            }
    // The lines and label points carry no text height, so a margin of one text height is added,
    // but only on sides that went beyond the frame. A side without rows or labels outside keeps
    // the frame's edge exactly.
    if (e[0] < frameExtent[0]) e[0] -= textHeight;
    if (e[2] > frameExtent[2]) e[2] += textHeight;
    if (e[1] > frameExtent[1]) e[1] += textHeight;
    if (e[3] < frameExtent[3]) e[3] -= textHeight;
    return e;
}

}  // namespace zel
