// Real bars from custom shapes: the hook form, the polyline form with arcs at the bends and the
// stirrup form; the thumbnails and the rows of the reverse-modelling bar table made from them.
#include "dialogs/GUI_CustomRebar.h"

#include <algorithm>
#include <cmath>

#include "dxf/RebarSketch.h"
#include "dxf/SketchImageSet.h"
#include "export/BarShapeSketches.h"
#include "layout/BoundProcessor.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "reverse/TabPhaseResoult.h"
#include "vorn/core/Image.h"

namespace zel {

namespace {

using ShapeVector = VORN::Vector3;

constexpr float kShapeDegrees = 57.29577951308232f;

// The angle between two directions in whole degrees.
int shapeTurnDegrees(const ShapeVector& a, const ShapeVector& b)
{
    const float la = a.length(), lb = b.length();
    if (la < 1e-9f || lb < 1e-9f)
        return 0;
    const float c = std::clamp(a.dotProduct(b) / (la * lb), -1.0f, 1.0f);
    return int(std::lround(std::acos(c) * kShapeDegrees));
}

// The interior angle at vertex k of the template (180 straight on), signed by the turn's sense.
int shapeInteriorAngle(const SingleLine::VertexList& v, size_t k)
{
    // Both neighbours must exist, so k runs from 1 to size - 2. In the first default shape the
    // edges (-0.15, 0, 0.15) and (1, 0, 0) turn by 135 degrees, which gives an interior angle of
    // 45; the y of the cross product is 0.15, so the sign stays positive.
    const ShapeVector a = v[k].position() - v[k - 1].position();
    const ShapeVector b = v[k + 1].position() - v[k].position();
    const int n = 180 - shapeTurnDegrees(a, b);
    return a.crossProduct(b).y < 0 ? -n : n;
}

// 45 and 90 degrees have hook types of their own; 0 and 180, the other values makeHookForm lets
// through, keep type 1. The sign of the angle chooses between the hook directions +y and -y.
RebarData::EndPointProperty shapeHook(float length, int angle, float D, float r)
{
    RebarData::EndPointProperty hook;
    hook.type = 1;
    hook.hookLength = length;
    hook.hookDirection = ShapeVector(0, 1, 0);
    const int n = std::abs(angle);
    if (n == 45) {
        hook.type = 4;
    } else if (n == 90) {
        // The typed length is read as the leg outside the bend.
        hook.type = 3;
        // With D = 5 and r = 0.004 the bend takes 11 * 0.004 = 0.044, so a typed 0.1 leaves 0.056
        // as the hook length.
        hook.hookLength = length - (2 * D + 1) * r;
    }
    if (angle < 0)
        hook.hookDirection = ShapeVector(0, -1, 0);
    return hook;
}

// Expects two or three segment lengths, which buildRebar checks. Each refusal returns before the
// bar is touched, so the caller can go on to makePolylineForm with the same bar; a further check
// belongs above the line that clears the shape.
bool makeHookForm(RebarData& bar, const CustomRebarShape& shape, float D, float r)
{
    const auto& lines = shape.templateBar->shape.lines;
    const size_t n = shape.segmentLengths.size();
    if (lines.empty() || lines.front().vertices.size() < n + 1)
        return false;
    const auto& v = lines.front().vertices;
    std::vector<int> angles;
    for (size_t k = 1; k + 1 < v.size(); ++k) {
        const int a = shapeInteriorAngle(v, k);
        // One unsuitable corner is enough to refuse: a bend of 60 degrees leaves a remainder of
        // 15.
        if (std::abs(a) % 45 != 0 || std::abs(a) == 135)
            return false;
        angles.push_back(a);
    }
    std::vector<float> L;
    for (int32_t mm : shape.segmentLengths)
        L.push_back(float(mm) / 1000.0f);
    float main = 0;
    bool startHook = false, endHook = false;
    float startLength = 0, endLength = 0;
    int startAngle = 0, endAngle = 0;
    if (n == 3) {
        if (angles.size() < 2)
            return false;
        main = L[1];
        startHook = endHook = true;
        startLength = L[0], startAngle = angles[0];
        endLength = L[2], endAngle = angles[1];
    } else {
        if (angles.empty())
            return false;
        // Of two lengths the longer is the bar and the shorter its hook, at the end where it was
        // drawn: 100, 300 hooks the start and 300, 100 the end.
        if (L[0] < L[1]) {
            main = L[1];
            startHook = true, startLength = L[0], startAngle = angles[0];
        } else if (L[0] == L[1]) {
            // Equal lengths: the main length is the first, and so is the hook's.
            main = L[0];
            startHook = true, startLength = L[0], startAngle = angles[0];
        } else {
            main = L[0];
            endHook = true, endLength = L[1], endAngle = angles[0];
        }
    }
    // The template supplies nothing but its angles here: the bar becomes one straight edge along
    // x, and the bends exist only as end point properties.
    bar.editShape().lines.clear();
    SingleLine line;
    line.vertices.push_back(SingleLine::Vertex(ShapeVector(0, 0, 0)));
    line.vertices.push_back(SingleLine::Vertex(ShapeVector(main, 0, 0)));
    bar.editShape().addLine(line);
    if (startHook)
        bar.setEndPointProperty(true, shapeHook(startLength, startAngle, D, r));
    if (endHook)
        bar.setEndPointProperty(false, shapeHook(endLength, endAngle, D, r));
    return true;
}

// Works in three passes: the edges are laid out at their typed lengths, the corners are rounded
// with a, and then the straight parts between the arcs are set to the typed lengths again.
void makePolylineForm(RebarData& bar, const CustomRebarShape& shape, float a)
{
    bar.copyFrom(*shape.templateBar);
    if (bar.shape.lines.empty())
        return;
    SingleLine& line = bar.editShape().lines.front();
    auto& v = line.vertices;
    const float scale = shape.isCommon ? 0.01f : 0.001f;
    // Directions are read from this copy, since v is overwritten from the front and v[k - 1] has
    // already moved when edge k is reached.
    const SingleLine::VertexList original = v;
    if (!v.empty())
        v[0].setPosition(ShapeVector(0, 0, 0));
    for (size_t k = 1; k < v.size(); ++k) {
        ShapeVector u = original[k].position() - original[k - 1].position();
        const float templateLength = u.length();
        if (templateLength > 1e-9f)
            u = u / templateLength;
        // Edges beyond the typed lengths keep the template's length. A template edge of zero
        // length has no direction, so its end falls on the vertex before it whatever was typed.
        const float length =
            k - 1 < shape.segmentLengths.size() ? float(shape.segmentLengths[k - 1]) * scale : templateLength;
        v[k].setPosition(v[k - 1].position() + u * length);
        v[k].arcValue = 0;
    }
    // Ends within 0.001 of each other count as one point: the duplicate goes and the line is
    // marked closed, so the edge back to vertex 0 is implied from here on.
    if (v.size() > 2 && (v.back().position() - v.front().position()).squaredLength() < 1e-6f) {
        v.pop_back();
        line.closed = true;
    }
    if (!(a > 0) || v.size() < 2)
        return;
    auto cornerDegrees = [&](size_t k) {
        const size_t n = v.size();
        const size_t previous = (k + n - 1) % n, next = (k + 1) % n;
        return shapeTurnDegrees(v[k].position() - v[previous].position(), v[next].position() - v[k].position());
    };
    for (size_t k = 1; k + 1 < v.size(); ++k)
        if (cornerDegrees(k) != 0) {
            line.roundCorner(int(k), int(k + 1), -a);
            ++k;  // past the vertex the arc added
        }
    if (line.closed && v.size() > 2) {
        // The last corner (its outgoing edge is the closing one), then the corner at vertex 0.
        const size_t last = v.size() - 1;
        if (v[last].arcValue == 0 && cornerDegrees(last) != 0)
            line.roundCorner(int(last), 0, -a);
        if (cornerDegrees(0) != 0)
            line.roundCorner(0, 1, -a);
    }
    // The typed lengths are the straight parts between the bends.
    size_t next = 0;
    // A closed line has as many edges as vertices, an open one has one fewer. An edge whose end
    // vertex carries an arc value is a bend and takes no typed length; the edge into vertex 0 is
    // left to close the line.
    const size_t edges = line.closed ? v.size() : v.size() - 1;
    for (size_t i = 0; i < edges; ++i) {
        const size_t j = (i + 1) % v.size();
        if (v[j].arcValue != 0 || j == 0)
            continue;
        if (next >= shape.segmentLengths.size())
            break;
        // The typed length is used up even if the edge proves too short to have a direction, so
        // later edges keep their own numbers.
        const float wanted = float(shape.segmentLengths[next++]) / 1000.0f;
        ShapeVector d = v[j].position() - v[i].position();
        const float present = d.length();
        if (present < 1e-9f)
            continue;
        d = d / present;
        const ShapeVector shift = d * (wanted - present);
        // Everything from j on moves together, so later edges keep their length and direction: a
        // straight part of 0.276 that should be 0.3 pushes the rest along by 0.024.
        for (size_t k = j; k < v.size(); ++k)
            v[k].setPosition(v[k].position() + shift);
    }
}

}  // namespace

// Gives null for an index outside the list or a shape lacking either bar. The result is a separate
// object, so callers can move and edit it without changing the library's template.
std::shared_ptr<RebarData> GUI_CustomRebar::buildRebar(int index)
{
    if (index < 0 || size_t(index) >= shapes.size())
        return nullptr;
    const CustomRebarShape& shape = shapes[size_t(index)];
    if (!shape.templateBar || !shape.hoopBar)
        return nullptr;
    const float r = shape.templateBar->radius;
    const float D = shape.flatDiameter;
    auto bar = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    bar->bendFactor = D + 1;
    bar->assignRadius(r);
    bar->rebuildPending = true;
    if (shape.stirrupKind != 0) {
        auto hoop = std::dynamic_pointer_cast<RebarData_Hooping>(RebarBatch::createRebarData(nullptr, RebarKind::Hoop));
        if (!hoop)
            return nullptr;
        hoop->hoopType = shape.stirrupKind == 1 ? 6 : 4;
        hoop->assignRadius(shape.hoopBar->radius);
        hoop->hoopNormal = ShapeVector(0, 1, 0);
        hoop->hoopUp = ShapeVector(0, 0, -1);
        // The first length is the height and the second the width; a missing second repeats the
        // first. The bar's thickness comes off both: 300 with a hoop radius of 0.004 gives 0.3 -
        // 0.008 = 0.292.
        const float L0 = shape.segmentLengths.size() > 0 ? float(shape.segmentLengths[0]) / 1000.0f : 0;
        const float L1 = shape.segmentLengths.size() > 1 ? float(shape.segmentLengths[1]) / 1000.0f : L0;
        const float height = L0 - 2 * hoop->radius, width = L1 - 2 * hoop->radius;
        if (std::fabs(hoop->hoopHeight - height) > 1e-4f)
            hoop->hoopHeight = height;
        if (std::fabs(hoop->hoopWidth - width) > 1e-4f)
            hoop->hoopWidth = width;
        hoop->rebuildPending = false;
        hoop->rebuild();
        return hoop;
    }
    const size_t n = shape.segmentLengths.size();
    // makeHookForm runs only when the cheaper tests pass. The polyline form gets the bend as (D +
    // 1) * r, for instance 6 * 0.004 = 0.024.
    const bool hooked = (n == 2 || n == 3) && std::fabs(D) > 0.001f && makeHookForm(*bar, shape, D, r);
    if (!hooked)
        makePolylineForm(*bar, shape, (D + 1) * r);
    if (bar->rebuildPending) {
        bar->rebuildPending = false;
        bar->rebuild();
    }
    return bar;
}

int GUI_CustomRebar::selectedShapeIndex() const
{
    if (listSelection_ >= 0 && size_t(listSelection_) < shapes.size())
        return listSelection_;
    if (!selectionHistory.empty() && selectionHistory.front() >= 0 && size_t(selectionHistory.front()) < shapes.size())
        return selectionHistory.front();
    return -1;
}

void GUI_CustomRebar::fillRebarInfo(const std::shared_ptr<rebarInfo>& row, const std::string& name)
{
    if (!row)
        return;
    int index = -1;
    if (name.empty()) {
        index = selectedShapeIndex();
    } else {
        // The first shape of that name wins; an unknown name leaves the index at -1, buildRebar
        // gives null and the row stays as it was.
        for (size_t i = 0; i < shapes.size() && index < 0; ++i)
            if (shapes[i].name == name)
                index = int(i);
    }
    auto bar = buildRebar(index);
    if (!bar)
        return;
    row->sketchBox = {0, 0, 1.0f, 0.25f};
    row->radius = bar->radius;
    float length = 0;
    for (SingleLine& line : bar->editShape().lines)
        length += line.getLength();
    row->unitLength = length;
    row->unitWeight = bar->computeWeight(-1);
    row->totalLength = float(row->count) * row->unitLength;
    row->totalWeight = float(row->count) * row->unitWeight;
    // sketchTextHeight is shared state, set to 0.12 just for building this sketch. A return added
    // between the exchange and the store would leave 0.12 behind for other sketches.
    const float savedHeight = sketchTextHeight.exchange(0.12f);
    RebarSketch sketch;
    buildRebarSketch(sketch, ShapeVector(0, 0, 0), 1.0f, 0.25f, bar.get(), 0, {}, false, false, false, 0.12f);
    sketchTextHeight.store(savedHeight);
    row->sketchBox[3] = sketch.height;
    SketchImageSet set;
    SketchItem item;
    item.content = sketch.texts;
    item.lines = sketch.lines;
    item.width = 1.0f;
    item.height = sketch.height;
    item.key = 0;
    // Cleared before rendering, so a failed rendering leaves an empty image of size 0 and not the
    // row's previous one.
    row->sketchPng.clear();
    row->sketchWidth = row->sketchHeight = 0;
    if (renderLineSetThumbnail(set, {item}, true))
        row->sketchPng = encodeCachedSketchPng(set, 0, row->sketchWidth, row->sketchHeight);
}

std::vector<std::shared_ptr<VORN::Image>> GUI_CustomRebar::makeShapeImages(float cellWidth, float cellHeight)
{
    thumbnailImages = std::make_shared<SketchImageSet>();
    std::vector<SketchItem> items;
    float x = 0, y = 0, rowHeight = 0;
    const float savedHeight = sketchTextHeight.exchange(0.12f);
    for (size_t i = 0; i < shapes.size(); ++i) {
        auto bar = buildRebar(int(i));
        if (!bar)
            continue;
        bar->setOffset(ShapeVector(-100, -2000, -100));
        RebarSketch sketch;
        buildRebarSketch(sketch, ShapeVector(0, 0, 0), cellWidth, cellHeight, bar.get(), 0, {}, false, false, false,
                         0.12f);
        // Built at the origin, drawn in its cell: the renderer draws every item of a page at its
        // own coordinates and cuts each image out at the item's place.
        moveBarSketch(sketch.lines, sketch.texts.get(), x, y);
        SketchItem item;
        item.content = sketch.texts;
        item.lines = sketch.lines;
        item.width = cellWidth;
        item.height = sketch.height;
        item.x = x;
        item.y = y;
        // The key is the shape's index, not the item's place in the page, so the images still find
        // their shapes when a shape without a bar has been skipped.
        item.key = int32_t(i);
        rowHeight = std::max(rowHeight, sketch.height);
        items.push_back(std::move(item));
        // Three to a row; the next row starts below the tallest of the row just finished.
        x += cellWidth;
        // Counts the items drawn, not i, so a skipped shape leaves no gap. Rows run towards
        // negative y.
        if (items.size() % 3 == 0) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
    }
    sketchTextHeight.store(savedHeight);
    // One entry per shape, in the same order; an entry stays null where no bar could be built or
    // no image came out.
    std::vector<std::shared_ptr<VORN::Image>> out(shapes.size());
    if (!renderLineSetThumbnail(*thumbnailImages, items, true))
        return out;
    for (size_t i = 0; i < shapes.size(); ++i) {
        auto it = thumbnailImages->images.find(int32_t(i));
        if (it != thumbnailImages->images.end() && it->second && it->second->getWidth() > 0 &&
            it->second->getHeight() > 0)
            out[i] = it->second;
    }
    return out;
}

}  // namespace zel
