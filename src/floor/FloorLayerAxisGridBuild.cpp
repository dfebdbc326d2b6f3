// Structural axes of a floor layer: a regular grid typed into the layer settings or the axis
// lines of an imported building model, drawn as lines with labelled circles into the floor's
// reference drawing, and the plan dimensions along them.
#include "floor/FloorLayer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/MultiLine.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "layout/DimProcessor.h"
#include "layout/dim_style.h"
#include "model/ObjectFactory.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"
#include "render/overlay/GUIManager.h"

namespace zel {

namespace {

const char* const kXAxisLayer = "X向轴线层";
const char* const kYAxisLayer = "Y向轴线层";
constexpr int32_t kAxisCategory = 7;
constexpr int32_t kAxisLabelCategory = 0;

// Plan points (x, 0, z) into the label batch's plane, and the batch's node turn back into the
// plan.
const VORN::Quaternion& planToBatch()
{
    static const VORN::Quaternion q = [] {
        VORN::Quaternion r;
        r.FromAxes(VORN::Vector3::UNIT_X, VORN::Vector3::UNIT_Z, VORN::Vector3::NEGATIVE_UNIT_Y);
        return r;
    }();
    return q;
}

const VORN::Quaternion& batchNodeTurn()
{
    static const VORN::Quaternion q = [] {
        VORN::Quaternion r;
        r.FromAxes(VORN::Vector3::UNIT_X, VORN::Vector3::NEGATIVE_UNIT_Z, VORN::Vector3::UNIT_Y);
        return r;
    }();
    return q;
}

std::shared_ptr<Shape3D> makeAxisShape()
{
    // (The shape maker's header and the overlay events cannot share a file.)
    auto shape = std::dynamic_pointer_cast<Shape3D>(makeObjectByType(Shape3D::kTypeFlag));
    if (!shape)
        shape = makeObject<Shape3D>();
    if (!shape->outline) {
        shape->outline = std::make_shared<MultiLine>();
        shape->outline->addListener(shape.get());
    }
    shape->setOptionBits5(false);
    return shape;
}

std::shared_ptr<TextBatch> makeLabelBatch()
{
    GUIManager* manager = GUIManager::getSingletonPtr();
    std::shared_ptr<TextBatch> batch = manager ? manager->createBatch() : TextBatch::create();
    batch->mirrorX = false;
    batch->mirrorY = false;
    batch->createRenderables();
    batch->MultiThreadSceneNodePack::setOrientation(batchNodeTurn());
    return batch;
}

void addOpenLine(MultiLine& outline, const VORN::Vector3& a, const VORN::Vector3& b)
{
    SingleLine line;
    line.addPoint(a);
    line.addPoint(b);
    line.closed = false;
    outline.addLine(line);
}

void addCircle(MultiLine& outline, const std::vector<VORN::Vector3>& points, float radius)
{
    SingleLine line;
    for (const VORN::Vector3& p : points)
        line.addPoint(p, -radius);  // signed radius: every edge a quarter circle
    line.closed = true;
    outline.addLine(line);
}

void registerAxes(StrReferenceGraph& drawing, const std::string& layer, const std::shared_ptr<Shape3D>& shape,
                  const std::shared_ptr<TextBatch>& labels)
{
    // Shown on the drawing layer as every item of a reference drawing is (an opened project
    // puts them there).
    shape->setLayerIndex(20);
    labels->setLayerIndex(20);
    drawing.entityLayerMap[layer].push_back(shape);
    drawing.entityCategory(kAxisCategory).push_back(shape);
    drawing.textLayerMap[layer].push_back(labels);
    drawing.textCategories[kAxisLabelCategory].push_back(labels);
    drawing.entityLayers.insert(layer);
    drawing.textLayers.insert(layer);
}

// Lays out and meshes a batch whose texts changed, when a GUI manager can draw it.
void rebuildLabels(TextBatch& batch)
{
    if (!GUIManager::getSingletonPtr() || !batch.layoutDirty || !batch.visible)
        return;
    batch.createRenderables();
    batch.rebuildDirty();
    batch.buildGlyphMesh();
    batch.buildFrames();
}

}  // namespace

std::string FloorLayer::gridAxisLetter(int index)
{
    // A to Z, then a to z; beyond those the letters start again with the round number appended.
    const int round = index / 52;
    const int k = index % 52;
    std::string text(1, char(k < 26 ? 'A' + k : 'a' + (k - 26)));
    if (round > 0)
        text += std::to_string(round);
    return text;
}

void FloorLayer::drawGridAxis(Shape3D& shape, TextBatch& labels, const VORN::Vector3& s, const VORN::Vector3& e,
                              const VORN::Vector3& labelOffset, const std::u16string& text, bool xDirection)
{
    constexpr float r = 0.8f;
    addOpenLine(*shape.outline, s, e);
    if (xDirection)
        addCircle(*shape.outline, {s, {s.x - r, 0, s.z + r}, {s.x - 2 * r, 0, s.z}, {s.x - r, 0, s.z - r}}, r);
    else
        addCircle(*shape.outline, {s, {s.x + r, 0, s.z + r}, {s.x, 0, s.z + 2 * r}, {s.x - r, 0, s.z + r}}, r);
    std::shared_ptr<TextElement> label = labels.addText();
    label->setSize(0.1f, 0.1f);
    label->setPosition(planToBatch() * (s + labelOffset));
    label->setFontSize(0.7f);
    label->setText(VORN::UTFString(text));
    // The anchor stays at S + offset: alignment set without moving it.
    label->setHAlign(0);
    label->setVAlign(2);
}

void FloorLayer::buildAxisGrid(const std::vector<AxisSpacing>& xList, const std::vector<AxisSpacing>& yList,
                               float lengthX, float lengthY)
{
    if (!mainReferenceDrawing)
        mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
    auto toWide = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };

    std::shared_ptr<Shape3D> xShape = makeAxisShape();
    std::shared_ptr<TextBatch> xLabels = makeLabelBatch();
    if (!xList.empty()) {
        float z = 0;
        int n = 0;
        auto draw = [&] {
            drawGridAxis(*xShape, *xLabels, {-4, 0, z}, {lengthX - 4, 0, z}, {-1.0f, 0, -0.5f}, toWide(gridAxisLetter(n)),
                         true);
            ++n;
        };
        draw();
        for (const AxisSpacing& entry : xList)
            for (int32_t i = 0; i < entry.count; ++i) {
                z -= entry.spacing;
                draw();
            }
    }

    std::shared_ptr<Shape3D> yShape = makeAxisShape();
    std::shared_ptr<TextBatch> yLabels = makeLabelBatch();
    if (!yList.empty()) {
        float x = 0;
        int n = 1;
        auto draw = [&] {
            const VORN::Vector3 offset = n >= 10 ? VORN::Vector3(-0.6f, 0, 0.2f) : VORN::Vector3(-0.3f, 0, 0.2f);
            drawGridAxis(*yShape, *yLabels, {x, 0, 4}, {x, 0, 4 - lengthY}, offset, toWide(std::to_string(n)), false);
            ++n;
        };
        draw();
        for (const AxisSpacing& entry : yList)
            for (int32_t i = 0; i < entry.count; ++i) {
                x += entry.spacing;
                draw();
            }
    }

    rebuildLabels(*xLabels);
    rebuildLabels(*yLabels);

    StrReferenceGraph& drawing = *mainReferenceDrawing;
    drawing.clear();
    if (!xList.empty())
        registerAxes(drawing, kXAxisLayer, xShape, xLabels);
    if (!yList.empty())
        registerAxes(drawing, kYAxisLayer, yShape, yLabels);
    drawing.refreshDisplay();
    addChild(xShape);
    addChild(yShape);
    axisDimensionsDirty = true;
}

std::vector<FloorLayer::AxisDrawingRecord> FloorLayer::prepareAxisRecords(const std::vector<ImportedAxis>& input,
                                                                           float r)
{
    std::vector<AxisDrawingRecord> records;
    if (input.empty())
        return records;
    for (const ImportedAxis& axis : input)
        records.push_back({{}, {}, axis.name, axis.end1, axis.end2});

    // Work in the frame in which the first axis points along +X.
    VORN::Vector2 d = input.front().end1 - input.front().end2;
    if (d.normalise() <= 0)
        d = VORN::Vector2(1, 0);
    auto into = [&d](const VORN::Vector2& p) { return VORN::Vector2(p.x * d.x + p.y * d.y, -p.x * d.y + p.y * d.x); };
    auto back = [&d](const VORN::Vector2& p) { return VORN::Vector2(p.x * d.x - p.y * d.y, p.x * d.y + p.y * d.x); };
    for (AxisDrawingRecord& rec : records) {
        rec.p1 = into(rec.p1);
        rec.p2 = into(rec.p2);
        if (rec.p1.x < rec.p2.x)
            std::swap(rec.p1, rec.p2);
    }
    float far = -FLT_MAX, near = FLT_MAX;
    for (const AxisDrawingRecord& rec : records) {
        far = std::max(far, rec.p1.x);
        near = std::min(near, rec.p2.x);
    }
    for (AxisDrawingRecord& rec : records) {
        rec.p1.x = far;
        rec.p2.x = near;
        rec.labelA = {rec.p1.x + r, rec.p1.y};
        rec.labelB = {rec.p2.x - r, rec.p2.y};
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const AxisDrawingRecord& a, const AxisDrawingRecord& b) { return a.p2.y < b.p2.y; });

    // Labels of axes closer than a circle's width are staggered: one of the two reaches further.
    const float f = 1.25f * r;
    for (size_t k = 1; k < records.size();) {
        if (records[k].p2.y - records[k - 1].p2.y < 2 * r) {
            AxisDrawingRecord& longer = records[k == 1 ? 0 : k];
            longer.p2.x -= f;
            longer.labelB.x -= f;
            longer.p1.x += f;
            longer.labelA.x += f;
            k += 2;
        }
        else {
            k += 1;
        }
    }
    for (AxisDrawingRecord& rec : records) {
        rec.p1 = back(rec.p1);
        rec.p2 = back(rec.p2);
        rec.labelA = back(rec.labelA);
        rec.labelB = back(rec.labelB);
    }
    return records;
}

void FloorLayer::drawImportedAxes(const std::vector<AxisDrawingRecord>& records, const std::string& layer)
{
    if (records.empty())
        return;
    if (!mainReferenceDrawing)
        mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
    constexpr float r = 0.4f;
    std::shared_ptr<Shape3D> shape = makeAxisShape();
    std::shared_ptr<TextBatch> labels = makeLabelBatch();
    for (const AxisDrawingRecord& rec : records) {
        addOpenLine(*shape->outline, {rec.p2.x, 0, rec.p2.y}, {rec.p1.x, 0, rec.p1.y});
        for (const VORN::Vector2& c : {rec.labelB, rec.labelA}) {
            addCircle(*shape->outline, {{c.x - r, 0, c.y}, {c.x, 0, c.y - r}, {c.x + r, 0, c.y}, {c.x, 0, c.y + r}}, r);
            std::shared_ptr<TextElement> label = labels->addText();
            label->setSize(r, r);
            label->setPosition(planToBatch() * VORN::Vector3(c.x, 0, c.y));
            const size_t length = rec.name.size();
            label->setFontSize(length < 3 ? 0.7f : 0.7f / (0.5f * float(length)));
            label->setText(VORN::UTFString(rec.name));
            label->setHAlign(1);
            label->setVAlign(1);
            label->setLineAlign(1);
        }
    }
    rebuildLabels(*labels);
    registerAxes(*mainReferenceDrawing, layer, shape, labels);
    addChild(shape);
}

void FloorLayer::importAxes(const std::vector<ImportedAxis>& xRecords, const std::vector<ImportedAxis>& yRecords)
{
    drawImportedAxes(prepareAxisRecords(xRecords, 0.4f), kXAxisLayer);
    drawImportedAxes(prepareAxisRecords(yRecords, 0.4f), kYAxisLayer);
    if (mainReferenceDrawing)
        mainReferenceDrawing->refreshDisplay();
    axisDimensionsDirty = true;
}

void FloorLayer::buildAxisDimensions(DimProcessor& processor)
{
    if (!planDimensions) {
        planDimensions = std::dynamic_pointer_cast<DimBatch>(makeObjectByType(DimBatch::kTypeFlag));
        if (!planDimensions)
            planDimensions = makeObject<DimBatch>();
        addChild(planDimensions);
        planDimensions->queryMask = (planDimensions->queryMask & 0xC0000000u) | 0x8000000u;
        planDimensions->updateQueryFlags(false);
        planDimensions->setLayerIndex(20);
    }
    planDimensions->clear();

    processor.textHeight = 0.25f;
    processor.widthFactor = 0.9f;
    processor.rowSpacing = {1.25f, 1.25f, 1.25f, 1.25f, 2.0f};
    processor.sideOptions = {16, 10, 10, 16};

    struct Extremes {
        float xmin = FLT_MAX, xmax = -FLT_MAX, zmin = FLT_MAX, zmax = -FLT_MAX;
    };
    auto walk = [&](const char* layer, int32_t side, Extremes& e) {
        if (!mainReferenceDrawing)
            return;
        auto it = mainReferenceDrawing->entityLayerMap.find(layer);
        if (it == mainReferenceDrawing->entityLayerMap.end() || it->second.empty())
            return;
        const auto* shape = dynamic_cast<const Shape3D*>(it->second.front().get());
        if (!shape || !shape->outline)
            return;
        for (const SingleLine& line : shape->outline->lines) {
            if (line.closed || line.vertices.size() < 2)
                continue;
            const VORN::Vector3 a = line.vertices[0].position(), b = line.vertices[1].position();
            for (const VORN::Vector3& p : {a, b}) {
                e.xmin = std::min(e.xmin, p.x);
                e.xmax = std::max(e.xmax, p.x);
                e.zmin = std::min(e.zmin, p.z);
                e.zmax = std::max(e.zmax, p.z);
            }
            processor.addOuterDim(side, {a.x, a.z}, {b.x, b.z}, 0.0f, 4, 0);
        }
    };
    Extremes x, y;
    walk(kXAxisLayer, 0, x);
    walk(kYAxisLayer, 1, y);
    processor.frameExtent = {std::min(x.xmin + 2.5f, y.xmin), std::max(y.zmax - 2.5f, x.zmax),
                             std::max(x.xmax - 2.5f, y.xmax), std::min(y.zmin + 2.5f, x.zmin)};
    processor.memberExtent = {y.xmin, x.zmax, y.xmax, x.zmin};

    // Without axes there is nothing to dimension (the side options would still make rows of the
    // frame and member ends).
    bool any = false;
    for (const auto& list : processor.outerItems) any = any || !list.empty();
    if (!any)
        return;
    const std::vector<std::shared_ptr<DimItem>> items = createDimItems(processor, *planDimensions, 0.0f);
    dim_style style = defaultDimStyle();
    style.scale = 5.0f;
    for (const auto& item : items)
        item->setStyle(style);
}

}  // namespace zel
