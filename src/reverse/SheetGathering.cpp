#include "reverse/SheetGathering.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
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
    return f[0] - kFrameMargin < e.minX() && e.maxX() < f[2] + kFrameMargin && f[3] - kFrameMargin < e.minZ() &&
           e.maxZ() < f[1] + kFrameMargin;
}

bool textInsideFrame(const TextPoint& p, const SheetRect& f)
{
    return f[0] - kFrameMargin <= p.pos.x && p.pos.x <= f[2] + kFrameMargin && f[3] - kFrameMargin <= p.pos.y &&
           p.pos.y <= f[1] + kFrameMargin;
}

// The grown frames of the sheets by grid cell; a cell lists its sheets in list order.
class FrameGrid {
public:
    explicit FrameGrid(const std::vector<DwgDraw_SingleSubPlate*>& sheets) : sheets_(sheets)
    {
        for (const DwgDraw_SingleSubPlate* s : sheets)
            cell_ = std::max({cell_, s->frameRect[2] - s->frameRect[0], s->frameRect[1] - s->frameRect[3]});
        cell_ += 2 * kFrameMargin;
        for (size_t i = 0; i < sheets.size(); ++i) {
            const SheetRect& f = sheets[i]->frameRect;
            int64_t x0, z0, x1, z1;
            if (!key(f[0] - kFrameMargin, f[3] - kFrameMargin, x0, z0) || !key(f[2] + kFrameMargin, f[1] + kFrameMargin, x1, z1))
                continue;
            for (int64_t x = x0; x <= x1; ++x)
                for (int64_t z = z0; z <= z1; ++z)
                    cells_[{x, z}].push_back(int32_t(i));
        }
    }

    // The first sheet whose frame passes the test, among those of the point's cell; -1 none.
    template <class Test>
    int32_t firstHolding(float x, float z, Test inside) const
    {
        int64_t kx, kz;
        if (!key(x, z, kx, kz))
            return -1;
        const auto it = cells_.find({kx, kz});
        if (it == cells_.end())
            return -1;
        for (int32_t s : it->second)
            if (inside(sheets_[size_t(s)]->frameRect))
                return s;
        return -1;
    }

private:
    bool key(float x, float z, int64_t& kx, int64_t& kz) const
    {
        const double fx = std::floor(double(x) / double(cell_)), fz = std::floor(double(z) / double(cell_));
        if (!(std::abs(fx) < 1e15) || !(std::abs(fz) < 1e15))
            return false;
        kx = int64_t(fx), kz = int64_t(fz);
        return true;
    }

    const std::vector<DwgDraw_SingleSubPlate*>& sheets_;
    float cell_ = 1.0f;
    std::map<std::pair<int64_t, int64_t>, std::vector<int32_t>> cells_;
};

}  // namespace

// ---- Rectangles -------------------------------------------------------------------------------

bool rectsTouch(const SheetRect& a, const SheetRect& b, float t)
{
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
    const auto& v0 = line.vertices.front();
    out = {v0.x, v0.z, v0.x, v0.z};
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
    for (const SingleLine* line : lines) {
        LineRect e;
        if (!line || !tessellatedBox(*line, e.rect))
            continue;
        e.line = line;
        out.push_back(e);
    }
    return out;
}

void sortLineRects(std::vector<LineRect>& items)
{
    std::vector<float> xs(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        xs[i] = items[i].minX();
    const std::vector<int32_t> band = toleranceBands(xs, kSortTolerance);
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (band[a] != band[b])
            return band[a] < band[b];
        return items[a].minZ() < items[b].minZ();
    });
    std::vector<LineRect> sorted;
    sorted.reserve(items.size());
    for (size_t i : order)
        sorted.push_back(items[i]);
    items.swap(sorted);
}

void sortTextPoints(std::vector<TextPoint>& items)
{
    std::vector<float> xs(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        xs[i] = items[i].pos.x;
    const std::vector<int32_t> band = toleranceBands(xs, kSortTolerance);
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (band[a] != band[b])
            return band[a] < band[b];
        return items[a].pos.y < items[b].pos.y;
    });
    std::vector<TextPoint> sorted;
    sorted.reserve(items.size());
    for (size_t i : order)
        sorted.push_back(items[i]);
    items.swap(sorted);
}

// ---- Gathering ----------------------------------------------------------------------------------

int ParmTabSearchProssor::gatherLineRects(ThreadTaskBase* task, const std::vector<const Shape3D*>& objects,
                                          std::vector<LineRect>& out) const
{
    (void)task;
    const std::vector<StrReferenceGraph::Range>* sheetRanges = refGraph ? &refGraph->ranges[5] : nullptr;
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
            e.owner = grid.firstHolding(e.minX(), e.minZ(), [&e](const SheetRect& f) { return lineInsideFrame(e, f); });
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
    for (RectCluster& c : clusters) {
        if (!rectsTouch(c.rect, item.rect, t))
            continue;
        const SheetRect old = c.rect;
        c.rect = rectUnion(c.rect, item.rect);
        c.lines.push_back(item.line);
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
        if (!grew)
            continue;
        // Merge to a fixed point: the earlier cluster takes the later one's lines.
        for (bool merged = true; merged;) {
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
        const float limit = 0.15f * widest;
        std::erase_if(clusters, [limit](const RectCluster& c) {
            return c.rect[2] - c.rect[0] < limit && c.rect[1] - c.rect[3] < limit;
        });
    }
    return clusters;
}

}  // namespace zel
