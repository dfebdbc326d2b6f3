#include "reverse/SheetGathering.h"

#include <algorithm>
#include <cfloat>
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

template <class Entry, class X>
ParmTabSearchProssor::SLAndTextForThread::Bounds boundsOf(const std::vector<Entry>& list, X x)
{
    ParmTabSearchProssor::SLAndTextForThread::Bounds b;
    b.prefixMax.resize(list.size());
    b.suffixMin.resize(list.size());
    float running = -FLT_MAX;
    for (size_t i = 0; i < list.size(); ++i)
        b.prefixMax[i] = running = std::max(running, x(list[i]));
    running = FLT_MAX;
    for (size_t i = list.size(); i-- > 0;)
        b.suffixMin[i] = running = std::min(running, x(list[i]));
    return b;
}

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

std::pair<size_t, size_t> ParmTabSearchProssor::SLAndTextForThread::Bounds::range(float lo, float hi) const
{
    const size_t first = size_t(std::partition_point(prefixMax.begin(), prefixMax.end(),
                                                     [lo](float v) { return v < lo; }) -
                                prefixMax.begin());
    const size_t last = size_t(std::partition_point(suffixMin.begin(), suffixMin.end(),
                                                    [hi](float v) { return v <= hi; }) -
                               suffixMin.begin());
    return {first, std::max(first, last)};
}

void ParmTabSearchProssor::SLAndTextForThread::assignOwners(const std::vector<DwgDraw_SingleSubPlate*>& sheets)
{
    for (int i = 0; i < kLineLists; ++i) {
        std::vector<LineRect>& list = *lineList(i);
        lineBounds[size_t(i)] = boundsOf(list, [](const LineRect& e) { return e.minX(); });
        for (size_t s = 0; s < sheets.size(); ++s) {
            const SheetRect& f = sheets[s]->frameRect;
            const auto [first, last] = lineBounds[size_t(i)].range(f[0] - kFrameMargin, f[2] + kFrameMargin);
            for (size_t k = first; k < last; ++k)
                if (list[k].owner < 0 && lineInsideFrame(list[k], f))
                    list[k].owner = int32_t(s);
        }
    }
    std::vector<TextPoint>* texts[3] = {&allTexts, &plainTexts, &leaderTexts};
    for (int i = 0; i < 3; ++i) {
        std::vector<TextPoint>& list = *texts[i];
        textBounds[size_t(i)] = boundsOf(list, [](const TextPoint& p) { return p.pos.x; });
        for (size_t s = 0; s < sheets.size(); ++s) {
            const SheetRect& f = sheets[s]->frameRect;
            const auto [first, last] = textBounds[size_t(i)].range(f[0] - kFrameMargin, f[2] + kFrameMargin);
            for (size_t k = first; k < last; ++k)
                if (list[k].owner < 0 && textInsideFrame(list[k], f))
                    list[k].owner = int32_t(s);
        }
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
