// The live preview of a column section setting: outline, hoops, bar markers and the dimensions
// by which rows and columns of bars are dragged.
#include <algorithm>
#include <cmath>

#include "app/GraphicsSystem.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/ColumnSectionPreview.h"
#include "catalogue/PropertyLibrary.h"
#include "geometry/MultiLine.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "model/ObjectFactories.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "render/RenderManager.h"

namespace zel {

// Column settings share this one preview: its root, marker pools and dimensions are refilled by
// whichever setting rebuilds last, so nothing in it belongs to a single Column2D_Data.
ColumnSectionPreview& ColumnSectionPreview::instance()
{
    // Never destroyed: its objects live until the process ends, and running their destructors
    // at exit would reach the object lists and the scene, which are torn down before it when
    // they were first used after it.
    static ColumnSectionPreview* preview = new ColumnSectionPreview;
    return *preview;
}

namespace {

// An installed scheduler takes the call; otherwise it goes to the graphics system's deferred
// queue. With neither present the call is dropped without being run.
void schedule(std::function<void()> call)
{
    ColumnSectionPreview& p = ColumnSectionPreview::instance();
    if (p.scheduler) {
        p.scheduler(std::move(call));
        return;
    }
    if (GraphicsSystem* gs = GraphicsSystem::getSingletonPtr())
        gs->queueDeferred(GraphicsSystem::kDeferredA, std::move(call));
}

// A call on this setting for a later frame, dropped when the setting has gone by then.
template <class F>
void scheduleOn(Column2D_Data* setting, F member)
{
    // The lambda keeps a bare pointer to the setting, so this token must be tested before the
    // pointer is used. Held weakly, it is not kept alive by a waiting call.
    std::weak_ptr<char> alive = setting->preview.alive;
    schedule([setting, alive, member]() {
        if (!alive.expired())
            (setting->*member)();
    });
}

// The colour takes the low nine bits and the other flags stay: flags 0x1205 with colour 7 become
// 0x1207.
void setLineColour(SingleLine& line, int colour)
{
    line.displayFlags = (line.displayFlags & ~0x1FFu) | (uint32_t(colour) & 0x1FFu);
}

// After sorting, each value is compared with the last one kept, not with its direct neighbour:
// 0.1000, 0.1006 and 0.1012 give 0.1000 and 0.1012.
std::vector<float> distinctSorted(std::vector<float> values)
{
    std::sort(values.begin(), values.end());
    std::vector<float> out;
    for (float v : values)
        if (out.empty() || std::fabs(v - out.back()) >= 0.001f)
            out.push_back(v);
    return out;
}

// The pool only grows; placeMarkers hides the markers beyond the bar count, and they are used
// again when bars are added.
void growMarkers(Shape3D& root, std::vector<std::shared_ptr<Shape3D>>& pool, size_t count)
{
    while (pool.size() < count) {
        auto marker = std::dynamic_pointer_cast<Shape3D>(makeObjectByType(Shape3D::kTypeFlag));
        if (!marker)
            marker = makeShape3D();
        root.addChild(marker);
        marker->outline->lines.resize(1);
        pool.push_back(marker);
    }
}

void placeMarkers(std::vector<std::shared_ptr<Shape3D>>& pool, const std::vector<Column2D_Data::Point>& bars,
                  float radius)
{
    for (size_t i = 0; i < pool.size(); ++i) {
        Shape3D& marker = *pool[i];
        if (i >= bars.size()) {
            marker.setVisible(false);
            continue;
        }
        marker.setVisible(true);
        if (marker.outline->lines.empty())
            marker.outline->lines.resize(1);
        makeCircleOutline(marker.outline->lines[0], radius, VORN::Vector3::ZERO);
        marker.markRenderDataDirty();
        queueObjectRefresh(&marker);
        marker.setPosition(VORN::Vector3(bars[i].x, 0.0f, bars[i].y), false, false);
    }
}

}  // namespace

// The circle is four points a quarter turn apart, each carrying -radius as its arc value;
// makeRectOutline passes 0 there for its straight sides.
void makeCircleOutline(SingleLine& line, float radius, const VORN::Vector3& centre)
{
    line.vertices.clear();
    for (const VORN::Vector3& p : {VORN::Vector3(-radius, 0, 0), VORN::Vector3(0, 0, -radius),
                                   VORN::Vector3(radius, 0, 0), VORN::Vector3(0, 0, radius)})
        line.vertices.emplace_back(p + centre, -radius);
    line.closed = true;
    line.isCircle = true;
    line.cacheStale = true;
    line.updateOrientation();
}

void makeRectOutline(SingleLine& line, float width, float depth, const VORN::Vector3& centre)
{
    line.vertices.clear();
    const float w = width / 2, d = depth / 2;
    for (const VORN::Vector3& p : {VORN::Vector3(-w, 0, -d), VORN::Vector3(w, 0, -d), VORN::Vector3(w, 0, d),
                                   VORN::Vector3(-w, 0, d)})
        line.vertices.emplace_back(p + centre, 0.0f);
    line.closed = true;
    line.isCircle = false;
    line.cacheStale = true;
    line.updateOrientation();
}

void Column2D_Data::schedulePreviewRebuild() { scheduleOn(this, &Column2D_Data::rebuildPreview); }

std::pair<std::vector<float>, std::vector<float>> Column2D_Data::distinctCoordinates() const
{
    std::vector<float> xs, ys;
    for (const Point& b : bars) {
        xs.push_back(b.x);
        ys.push_back(b.y);
    }
    return {distinctSorted(std::move(xs)), distinctSorted(std::move(ys))};
}

std::vector<HoopVertex> Column2D_Data::previewHoopShape(int index, float offset, float hoopBarRadius,
                                                        float bendRadius) const
{
    if (index < 0 || size_t(index) >= hoops.size())
        return {};
    return hoopShape(hoopPoints(index), true, offset, hoopBarRadius, bendRadius);
}

void Column2D_Data::rebuildPreview()
{
    ColumnSectionPreview& p = ColumnSectionPreview::instance();
    if (!p.root)
        p.root = makeShape3D();
    Shape3D& root = *p.root;
    root.setPosition(VORN::Vector3(transform.position[0], transform.position[1], transform.position[2]), false, false);
    if (bars.empty())
        relayout();
    const float r = barDrawRadius;
    // Step between successive hoops: 0.003 scaled by r over rbRadius_Conner, or plain 0.003 when
    // that divisor is zero. With r = 0.02 and rbRadius_Conner = 0.01 it is 0.006, so hoops 0, 1
    // and 2 get the offsets 0.02, 0.026 and 0.032.
    const float e = rbRadius_Conner != 0.0f ? r / rbRadius_Conner * 0.003f : 0.003f;

    auto& lines = root.outline->lines;
    lines.resize(hoops.size() + 1);
    if (isCycle)
        makeCircleOutline(lines[0], size_x / 2, VORN::Vector3::ZERO);
    else
        makeRectOutline(lines[0], size_x, size_y, VORN::Vector3::ZERO);
    setLineColour(lines[0], kColumnOutlineColour);
    for (size_t k = 0; k < hoops.size(); ++k) {
        SingleLine& line = lines[k + 1];
        line.vertices.clear();
        for (const HoopVertex& v : previewHoopShape(int(k), r + float(k) * e, e, e + r))
            line.vertices.emplace_back(VORN::Vector3(v.x, 0.0f, v.z), v.arc);
        line.closed = false;
        line.isCircle = false;
        line.cacheStale = true;
        line.updateOrientation();
        setLineColour(line, kColumnHoopColours[p.colouredHoops ? k % kColumnHoopColours.size() : 0]);
    }
    root.markRenderDataDirty();
    queueObjectRefresh(&root);

    growMarkers(root, p.barMarkers, bars.size());
    placeMarkers(p.barMarkers, bars, r);
    growMarkers(root, p.innerBarMarkers, innerBars.size());
    placeMarkers(p.innerBarMarkers, innerBars, r);
    rebuildDimensions();
    requestRedraw();
}

// Does nothing until rebuildPreview has created the root. The flag is up while items are cleared
// and created, and onDimensionDragged ignores calls during that time. With evenBarLayout the old
// items are cleared and none are added, so no dimension is left to drag.
void Column2D_Data::rebuildDimensions()
{
    ColumnSectionPreview& p = ColumnSectionPreview::instance();
    if (!p.root)
        return;
    preview.rebuildingDimensions = true;
    if (!p.dimensions) {
        p.dimensions = std::dynamic_pointer_cast<DimBatch>(makeObjectByType(DimBatch::kTypeFlag));
        if (!p.dimensions)
            p.dimensions = makeObject<DimBatch>();
        p.root->addChild(p.dimensions);
    }
    p.dimensions->clear();
    p.itemIndices.clear();
    if (!evenBarLayout) {
        auto add = [&](const VORN::Vector3& a, const VORN::Vector3& b, int index, float textHeight) {
            auto item = p.dimensions->createDimItem(p.root);
            item->start = a;
            item->end = b;
            item->textHeight = textHeight;
            item->offset = 0.005f;
            item->updateGeometry();
            // The index is a position in the sorted distinct coordinates. Both directions count
            // from 0, so it does not tell them apart; onDimensionDragged takes the direction from
            // the drag vector.
            p.itemIndices.emplace_back(item, index);
        };
        if (!isCycle) {
            const auto [xs, ys] = distinctCoordinates();
            for (size_t i = 0; i < xs.size(); ++i)
                add(VORN::Vector3(xs[i], 0, -size_y / 2), VORN::Vector3(xs[i], 0, size_y / 2), int(i), 0.06f);
            for (size_t i = 0; i < ys.size(); ++i)
                add(VORN::Vector3(-size_x / 2, 0, ys[i]), VORN::Vector3(size_x / 2, 0, ys[i]), int(i), 0.06f);
        } else if (!bars.empty()) {
            // A round column gets a single dimension, from the first bar's distance out to the
            // rim. A bar at (0.15, 0.2) gives 0.25, and with size_x = 0.6 the line runs from 0.25
            // to 0.3.
            const float d = std::hypot(bars.front().x, bars.front().y);
            add(VORN::Vector3(d, 0.001f, 0), VORN::Vector3(size_x / 2, 0.001f, 0), 0, 0.06f);
        }
    }
    p.dimensions->markRenderDataDirty();
    queueObjectRefresh(p.dimensions.get());
    preview.rebuildingDimensions = false;
}

void Column2D_Data::showPreview(bool show)
{
    preview.shown = show;
    ColumnSectionPreview& p = ColumnSectionPreview::instance();
    if (show)
        schedulePreviewRebuild();
    else if (p.dimensions)
        p.dimensions->clear();
    if (p.root)
        p.root->setVisible(show);
    // Only markers that stand for a bar are switched; surplus ones in the pool stay hidden as
    // placeMarkers left them.
    for (size_t i = 0; i < p.barMarkers.size() && i < bars.size(); ++i)
        p.barMarkers[i]->setVisible(show);
    for (size_t i = 0; i < p.innerBarMarkers.size() && i < innerBars.size(); ++i)
        p.innerBarMarkers[i]->setVisible(show);
}

void Column2D_Data::onDimensionDragged(int i, float x, const VORN::Vector3& d)
{
    if (preview.rebuildingDimensions)
        return;
    if (!isCycle) {
        const auto [xs, ys] = distinctCoordinates();
        const bool alongY = std::fabs(d.z) >= std::fabs(d.x);
        const std::vector<float>& coords = alongY ? ys : xs;
        const float move = alongY ? d.z : d.x;
        const float half = (alongY ? size_y : size_x) / 2;
        if (i < 0 || size_t(i) >= coords.size())
            return;
        const float c = coords[size_t(i)];
        // Free way from the coordinate to its neighbour on the side of the move, or to the column
        // face for the outermost one. With coordinates -0.2, 0 and 0.2, moving the middle one
        // towards plus gives 0.2.
        float length;
        if (move < 0)
            length = i == 0 ? c + half : c - coords[size_t(i) - 1];
        else
            length = size_t(i) + 1 == coords.size() ? half - c : coords[size_t(i) + 1] - c;
        // More than 0.01 must remain. With length 0.2 an x of 0.15 leaves 0.05 and passes; 0.195
        // leaves 0.005, so the bars stay and the dimensions alone are rebuilt from them.
        if (length - x <= 0.01f) {
            scheduleOn(this, &Column2D_Data::rebuildDimensions);
            return;
        }
        for (auto* list : {&bars, &innerBars})
            for (Point& b : *list) {
                float& v = alongY ? b.y : b.x;
                if (std::fabs(v - c) <= 1e-4f)
                    v += move;
            }
    } else if (x < size_x / 4) {
        for (auto* list : {&bars, &innerBars})
            for (Point& b : *list) {
                const float dist = std::hypot(b.x, b.y);
                if (dist <= 0.0f)
                    continue;
                // Moves the bar by x towards the centre along its own radius: at (0.2, 0) with x =
                // 0.05, k is 0.75 and the bar lands at (0.15, 0). A bar on the centre was skipped
                // above, as it would divide by zero.
                const float k = (dist - x) / dist;
                b.x *= k;
                b.y *= k;
            }
    }
    // Also reached when a round column turns down an x of size_x / 4 or more, so the dimension is
    // drawn again from the unchanged bars.
    schedulePreviewRebuild();
    getPropertyLibrary(kPropertyColumnSection).refreshUsers(name);
}

}  // namespace zel
