/*
 * Turns the reference drawing's lines and texts into lists of boxes and points, deals them out to
 * the sheets and groups line boxes into clusters. The gathering methods fill and sort one list per
 * call; assignOwners then needs the finished lists, because it records entries by index, and finds
 * each entry's sheet through a grid over the sheet frames. Clustering works on the claims instead:
 * clusterLineRects passes over entries already claimed and claims the ones it takes. Entries hold
 * plain pointers to lines and texts, so the drawing must outlive the lists and stay unchanged.
 */
#include "reverse/SheetGathering.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/SceneNode.h"

namespace zel {

namespace {

constexpr float kSortTolerance = 0.01f;
// Margin of the frame tests of the sheet-contents step.
constexpr float kFrameMargin = 0.05f;

// The grow-to-cover test of the frame: strict for lines.
bool lineInsideFrame(const LineRect& e, const SheetRect& f)
{
    // The whole box must lie within the widened frame, and a line just on the widened edge is out,
    // while textInsideFrame lets a point on that edge in.
    return f[0] - kFrameMargin < e.minX() && e.maxX() < f[2] + kFrameMargin && f[3] - kFrameMargin < e.minZ() &&
           e.maxZ() < f[1] + kFrameMargin;
}

bool textInsideFrame(const TextPoint& p, const SheetRect& f)
{
    return f[0] - kFrameMargin <= p.pos.x && p.pos.x <= f[2] + kFrameMargin && f[3] - kFrameMargin <= p.pos.y &&
           p.pos.y <= f[1] + kFrameMargin;
}

// The grown frames of the sheets by grid cell (cells about one frame in size over the frames'
// extent); a cell lists its sheets in list order.
class FrameGrid {
public:
    // Keeps a reference to sheets, so the list must outlive the grid. With no sheets nx_ stays 0
    // and firstHolding answers -1 for every point.
    explicit FrameGrid(const std::vector<DwgDraw_SingleSubPlate*>& sheets) : sheets_(sheets)
    {
        if (sheets.empty())
            return;
        float cell = 0;
        SheetRect all = sheets.front()->frameRect;
        for (const DwgDraw_SingleSubPlate* s : sheets) {
            const SheetRect& f = s->frameRect;
            cell = std::max({cell, f[2] - f[0], f[1] - f[3]});
            all = rectUnion(all, f);
        }
        x0_ = double(all[0]) - kFrameMargin;
        z0_ = double(all[3]) - kFrameMargin;
        // As large as the longest frame side with both margins, so a frame normally reaches into
        // no more than two cells per axis: a longest side of 42 gives cells of 42.1. The floor of
        // 1e-3 keeps the division in index defined.
        cell_ = std::max(double(cell) + 2 * kFrameMargin, 1e-3);
        const double spanX = double(all[2]) + kFrameMargin - x0_, spanZ = double(all[1]) + kFrameMargin - z0_;
        // Far-flung frames: coarser cells keep the grid small.
        while (spanX / cell_ * spanZ / cell_ > 4e6)
            cell_ *= 2;
        // An infinite extent leaves the grid empty, and no entry then gets an owner.
        if (!std::isfinite(spanX) || !std::isfinite(spanZ))
            return;
        nx_ = int64_t(spanX / cell_) + 1;
        nz_ = int64_t(spanZ / cell_) + 1;
        cells_.resize(size_t(nx_ * nz_));
        for (size_t i = 0; i < sheets.size(); ++i) {
            const SheetRect& f = sheets[i]->frameRect;
            // The frame's edges are computed in float and the origin in double, so rounding can
            // put an edge just before the first cell (-1) or past the last; the loops clamp both.
            const int64_t ax = column(f[0] - kFrameMargin), bx = column(f[2] + kFrameMargin);
            const int64_t az = row(f[3] - kFrameMargin), bz = row(f[1] + kFrameMargin);
            for (int64_t x = std::max<int64_t>(ax, 0); x <= std::min(bx, nx_ - 1); ++x)
                for (int64_t z = std::max<int64_t>(az, 0); z <= std::min(bz, nz_ - 1); ++z)
                    cells_[size_t(z * nx_ + x)].push_back(int32_t(i));
        }
    }

    // The first sheet whose frame passes the test, among those of the point's cell; -1 none.
    template <class Test>
    int32_t firstHolding(float x, float z, Test inside) const
    {
        const int64_t cx = column(x), cz = row(z);
        if (cx < 0 || cz < 0 || cx >= nx_ || cz >= nz_)
            return -1;
        // A frame stands in every cell its widened rectangle reaches, so the point's own cell has
        // all candidates; the test then decides.
        for (int32_t s : cells_[size_t(cz * nx_ + cx)])
            if (inside(sheets_[size_t(s)]->frameRect))
                return s;
        return -1;
    }

private:
    int64_t index(double v, double origin) const
    {
        const double f = std::floor((v - origin) / cell_);
        // NaN and values before the origin give -1; the upper bound keeps the conversion to
        // int64_t defined.
        return f >= 0 && f < 1e15 ? int64_t(f) : -1;
    }
    int64_t column(float x) const { return index(x, x0_); }
    int64_t row(float z) const { return index(z, z0_); }

    const std::vector<DwgDraw_SingleSubPlate*>& sheets_;
    double x0_ = 0, z0_ = 0, cell_ = 1;
    int64_t nx_ = 0, nz_ = 0;
    std::vector<std::vector<int32_t>> cells_;
};

}  // namespace

// ---- Rectangles -------------------------------------------------------------------------------

bool rectsTouch(const SheetRect& a, const SheetRect& b, float t)
{
    // t is allowed per axis and inclusive: edges at 10 and 10.5 touch with t = 0.5, and so do
    // rectangles that are 0.5 apart in both x and z.
    return !(a[2] + t < b[0] || b[2] < a[0] - t || b[3] > a[1] + t || b[1] < a[3] - t);
}

SheetRect rectUnion(const SheetRect& a, const SheetRect& b)
{
    return {std::min(a[0], b[0]), std::max(a[1], b[1]), std::max(a[2], b[2]), std::min(a[3], b[3])};
}

bool tessellatedBox(const SingleLine& line, SheetRect& out)
{
    if (line.vertices.empty())
        return false;
    // Starting from the first vertex gives a valid box even if the tessellation returns no points.
    const auto& v0 = line.vertices.front();
    out = {v0.x, v0.z, v0.x, v0.z};
    const bool straight = std::all_of(line.vertices.begin(), line.vertices.end(),
                                      [](const SingleLine::Vertex& v) { return v.arcValue == 0; });
    if (straight) {
        for (const SingleLine::Vertex& v : line.vertices) {
            out[0] = std::min(out[0], v.x);
            out[2] = std::max(out[2], v.x);
            out[3] = std::min(out[3], v.z);
            out[1] = std::max(out[1], v.z);
        }
        return true;
    }
    // The finest level the caches hold; arcs bulging past their chord widen the box.
    for (const VORN::Vector3& p : line.getTessellatedPoints(-1)) {
        out[0] = std::min(out[0], p.x);
        out[2] = std::max(out[2], p.x);
        out[3] = std::min(out[3], p.z);
        out[1] = std::max(out[1], p.z);
    }
    return true;
}

std::vector<LineRect> lineRectsOf(const std::vector<const SingleLine*>& lines)
{
    std::vector<LineRect> out;
    out.reserve(lines.size());
    // Null and empty lines are left out, so positions in the result need not match those in lines.
    for (const SingleLine* line : lines) {
        LineRect e;
        if (!line || !tessellatedBox(*line, e.rect))
            continue;
        e.line = line;
        out.push_back(e);
    }
    return out;
}

namespace {

// The order of entries by x within 0.01, then z: sorted by x once; the tolerance bands are runs of
// that order (each starting at its smallest value, as toleranceBands makes them), and each band is
// ordered by z. Ties keep the input order.
struct SortKey {
    float x, z;
    uint32_t index;
};

std::vector<uint32_t> bandedOrder(std::vector<SortKey>& keys)
{
    std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
        const bool nanA = std::isnan(a.x), nanB = std::isnan(b.x);
        // NaN goes to the end, where the loop below puts it all in one band ordered by z.
        if (nanA != nanB)
            return nanB;
        if (!nanA && a.x != b.x)
            return a.x < b.x;
        return a.index < b.index;
    });
    for (size_t first = 0; first < keys.size();) {
        size_t end = first + 1;
        if (std::isnan(keys[first].x))
            end = keys.size();
        else
            while (end < keys.size() && !std::isnan(keys[end].x) && keys[end].x - keys[first].x <= kSortTolerance)
                ++end;
        std::sort(keys.begin() + std::ptrdiff_t(first), keys.begin() + std::ptrdiff_t(end),
                  [](const SortKey& a, const SortKey& b) { return a.z != b.z ? a.z < b.z : a.index < b.index; });
        first = end;
    }
    std::vector<uint32_t> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].index;
    return order;
}

}  // namespace

// Copies the entries with their owner and claim state into the new order, so it must run while one
// thread has the list and before indices are recorded.
void sortLineRects(std::vector<LineRect>& items)
{
    std::vector<SortKey> keys(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys[i] = {items[i].minX(), items[i].minZ(), uint32_t(i)};
    std::vector<LineRect> sorted;
    sorted.reserve(items.size());
    for (uint32_t i : bandedOrder(keys))
        sorted.push_back(items[i]);
    items.swap(sorted);
}

void sortTextPoints(std::vector<TextPoint>& items)
{
    std::vector<SortKey> keys(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys[i] = {items[i].pos.x, items[i].pos.y, uint32_t(i)};
    std::vector<TextPoint> sorted;
    sorted.reserve(items.size());
    for (uint32_t i : bandedOrder(keys))
        sorted.push_back(items[i]);
    items.swap(sorted);
}

// ---- Gathering ----------------------------------------------------------------------------------

int ParmTabSearchProssor::gatherLineRects(ThreadTaskBase* task, const std::vector<const Shape3D*>& objects,
                                          std::vector<LineRect>& out) const
{
    (void)task;
    // When ranges[5] has entries, a line is kept only if its whole box lies in one of them; a line
    // running from one range into the next is dropped.
    const std::vector<StrReferenceGraph::Range>* sheetRanges = refGraph ? &refGraph->ranges[5] : nullptr;
    size_t count = out.size();
    for (const Shape3D* object : objects)
        count += object && object->outline ? object->outline->lines.size() : 0;
    out.reserve(count);
    for (const Shape3D* object : objects) {
        if (!object || !object->outline)
            continue;
        for (const SingleLine& line : object->outline->lines) {
            LineRect e;
            if (!tessellatedBox(line, e.rect))
                continue;
            if (sheetRanges && !sheetRanges->empty()) {
                const bool inside = std::any_of(sheetRanges->begin(), sheetRanges->end(), [&](const auto& r) {
                    return r.min[0] <= e.minX() && e.maxX() <= r.max[0] && r.min[2] <= e.minZ() && e.maxZ() <= r.max[2];
                });
                if (!inside)
                    continue;
            }
            e.line = &line;
            out.push_back(e);
        }
    }
    // New entries were appended to out, but the whole list is sorted, earlier entries included.
    sortLineRects(out);
    return 0;
}

int ParmTabSearchProssor::gatherTextPoints(ThreadTaskBase* task, std::vector<const TextBatch*> batches,
                                           std::vector<TextPoint>& out) const
{
    (void)task;
    for (const TextBatch* batch : batches) {
        if (!batch)
            continue;
        // The node's transform was brought up to date before the run; only the stored value is
        // read here.
        const VORN::Matrix4 world =
            batch->sceneNode() ? batch->sceneNode()->_getFullTransform() : batch->getLocalMatrix();
        for (const std::shared_ptr<TextElement>& element : batch->snapshot()) {
            if (!element)
                continue;
            // World z is stored in pos.y, so sorting and frame tests of texts use pos.y as z.
            const VORN::Vector3 p = world * element->position;
            TextPoint t;
            t.pos = VORN::Vector2(p.x, p.z);
            t.element = element.get();
            out.push_back(t);
        }
    }
    sortTextPoints(out);
    return 0;
}

// ---- Shared lists -------------------------------------------------------------------------------

std::vector<LineRect>* ParmTabSearchProssor::SLAndTextForThread::lineList(int index)
{
    // The order must stay that of the numbered lists in the struct: lineOwned is indexed by it.
    std::vector<LineRect>* lists[kLineLists] = {&frameSL,    &tableBorderSL, &outlineSL, &trussSL,
                                                &cat24SL,    &nonFrameSL,    &nonViewSL, &bottomBarSL};
    return index >= 0 && index < kLineLists ? lists[index] : nullptr;
}

void ParmTabSearchProssor::SLAndTextForThread::assignOwners(const std::vector<DwgDraw_SingleSubPlate*>& sheets)
{
    const FrameGrid grid(sheets);
    lineOwned.assign(kLineLists, std::vector<std::vector<uint32_t>>(sheets.size()));
    textOwned.assign(3, std::vector<std::vector<uint32_t>>(sheets.size()));
    for (int i = 0; i < kLineLists; ++i) {
        std::vector<LineRect>& list = *lineList(i);
        for (size_t k = 0; k < list.size(); ++k) {
            LineRect& e = list[k];
            // A box inside a frame has its lower corner there too, so looking up one cell by
            // (minX, minZ) is enough.
            e.owner = grid.firstHolding(e.minX(), e.minZ(), [&e](const SheetRect& f) { return lineInsideFrame(e, f); });
            // k rises, so each sheet's indices stay in list order; an entry in no frame is
            // recorded nowhere.
            if (e.owner >= 0)
                lineOwned[size_t(i)][size_t(e.owner)].push_back(uint32_t(k));
        }
        if (!scanWholeLists)
            visited.fetch_add(int64_t(list.size()), std::memory_order_relaxed);
    }
    std::vector<TextPoint>* texts[3] = {&allTexts, &plainTexts, &leaderTexts};
    for (int i = 0; i < 3; ++i) {
        std::vector<TextPoint>& list = *texts[i];
        for (size_t k = 0; k < list.size(); ++k) {
            TextPoint& p = list[k];
            p.owner = grid.firstHolding(p.pos.x, p.pos.y, [&p](const SheetRect& f) { return textInsideFrame(p, f); });
            if (p.owner >= 0)
                textOwned[size_t(i)][size_t(p.owner)].push_back(uint32_t(k));
        }
        if (!scanWholeLists)
            visited.fetch_add(int64_t(list.size()), std::memory_order_relaxed);
    }
}

// ---- Clustering ---------------------------------------------------------------------------------

namespace {

// joinCluster, also telling whether the rectangle it joined grew at all.
bool joinClusterGrowing(std::vector<RectCluster>& clusters, float t, const LineRect& item, bool& grew)
{
    // The first cluster touched takes the line; others that the grown rectangle now reaches are
    // not merged here. The return value ignores growth of up to 1e-4 per edge, while grew reports
    // even the smallest.
    for (RectCluster& c : clusters) {
        if (!rectsTouch(c.rect, item.rect, t))
            continue;
        const SheetRect old = c.rect;
        c.rect = rectUnion(c.rect, item.rect);
        c.lines.push_back(item.line);
        // The line joins whatever claim returns, so testing for an earlier claim is up to the
        // caller.
        item.claim.claim();
        grew = c.rect != old;
        for (size_t k = 0; k < 4; ++k)
            if (std::abs(c.rect[k] - old[k]) > 1e-4f)
                return true;
        return false;
    }
    RectCluster c;
    c.rect = item.rect;
    c.lines.push_back(item.line);
    clusters.push_back(std::move(c));
    item.claim.claim();
    grew = true;
    return true;
}

}  // namespace

bool joinCluster(std::vector<RectCluster>& clusters, float t, const LineRect& item)
{
    bool grew = false;
    return joinClusterGrowing(clusters, t, item, grew);
}

std::vector<RectCluster> clusterLineRects(std::vector<LineRect>& items, float t, bool dropSmall)
{
    std::vector<RectCluster> clusters;
    for (const LineRect& item : items) {
        if (item.claimed())
            continue;
        // A growth below joinCluster's 1e-4 can still reach another cluster within a smaller
        // tolerance: any growth is merged, so that the clusters are the connected components.
        bool grew = false;
        joinClusterGrowing(clusters, t, item, grew);
        // Without growth no new contact can arise, as the clusters were already apart.
        if (!grew)
            continue;
        // Merge to a fixed point: the earlier cluster takes the later one's lines.
        for (bool merged = true; merged;) {
            // A cluster that grew may reach one it was already compared with, so passes repeat
            // until nothing merges. At t = 0 and equal z, boxes over x 0 to 1 and 3 to 4 become
            // one when a line over 1 to 3 arrives.
            merged = false;
            for (size_t q = 0; q < clusters.size(); ++q) {
                if (clusters[q].lines.empty())
                    continue;
                for (size_t r = q + 1; r < clusters.size(); ++r) {
                    if (clusters[r].lines.empty() || !rectsTouch(clusters[q].rect, clusters[r].rect, t))
                        continue;
                    clusters[q].rect = rectUnion(clusters[q].rect, clusters[r].rect);
                    clusters[q].lines.insert(clusters[q].lines.end(), clusters[r].lines.begin(),
                                             clusters[r].lines.end());
                    // Empty lines mark an absorbed cluster; erasing waits for the end of the pass
                    // so that q and r keep their meaning.
                    clusters[r].lines.clear();
                    merged = true;
                }
            }
            std::erase_if(clusters, [](const RectCluster& c) { return c.lines.empty(); });
        }
    }
    if (dropSmall && !clusters.empty()) {
        float widest = 0.0f;
        for (const RectCluster& c : clusters)
            widest = std::max(widest, c.rect[2] - c.rect[0]);
        // A widest cluster of 40 gives 6: one of 5 by 5 goes, one of 5 by 30 stays. The widest
        // itself stays, and lines of removed clusters remain claimed.
        const float limit = 0.15f * widest;
        std::erase_if(clusters, [limit](const RectCluster& c) {
            return c.rect[2] - c.rect[0] < limit && c.rect[1] - c.rect[3] < limit;
        });
    }
    return clusters;
}

}  // namespace zel
