#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "floor/FloorLayer.h"
#include "fontatlas/SdfFont.h"
#include "geometry/MultiLine.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "layout/DimProcessor.h"
#include "model/ObjectManager.h"
#include "model/ObjectRecordText.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"
#include "render/overlay/Font.h"

using namespace zel;

namespace {

const std::string kX = "X向轴线层";
const std::string kY = "Y向轴线层";

struct Axis {
    VORN::Vector3 s, e;
    SingleLine::VertexList circle;
    std::string label;
    VORN::Vector3 labelAt;
    float fontSize = 0;
};

// The axes of a layer: open line, closed circle and label, in drawing order.
std::vector<Axis> axesOf(const FloorLayer& floor, const std::string& layer)
{
    std::vector<Axis> out;
    const auto& drawing = *floor.mainReferenceDrawing;
    auto shapes = drawing.entityLayerMap.find(layer);
    auto texts = drawing.textLayerMap.find(layer);
    if (shapes == drawing.entityLayerMap.end() || texts == drawing.textLayerMap.end())
        return out;
    const auto& lines = static_cast<const Shape3D&>(*shapes->second.at(0)).outline->lines;
    const auto labels = texts->second.at(0)->snapshot();
    EXPECT_EQ(lines.size(), 2 * labels.size());
    for (size_t i = 0; i + 1 < lines.size() && i / 2 < labels.size(); i += 2) {
        Axis a;
        EXPECT_FALSE(lines[i].closed);
        EXPECT_TRUE(lines[i + 1].closed);
        a.s = lines[i].vertices.at(0).position();
        a.e = lines[i].vertices.at(1).position();
        a.circle = lines[i + 1].vertices;
        a.label = labels[i / 2]->text.asUTF8();
        // Batch plane (x, -z, 0) back to the plan.
        a.labelAt = {labels[i / 2]->position.x, 0, -labels[i / 2]->position.y};
        a.fontSize = labels[i / 2]->fontSize;
        out.push_back(a);
    }
    return out;
}

void expectNear(const VORN::Vector3& p, float x, float z)
{
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.z, z, 1e-4f);
}

}  // namespace

TEST(AxisGridTest, GridOfTwoAndThreeSpans)
{
    auto floor = makeObject<FloorLayer>();
    floor->axisDimensionsDirty = false;
    floor->buildAxisGrid({{2, 6.0f}}, {{3, 8.0f}}, 8 + 24, 8 + 12);
    EXPECT_TRUE(floor->axisDimensionsDirty);

    const auto x = axesOf(*floor, kX);
    ASSERT_EQ(x.size(), 3u);
    const char* letters[] = {"A", "B", "C"};
    for (size_t i = 0; i < 3; ++i) {
        const float z = -6.0f * float(i);
        expectNear(x[i].s, -4, z);
        expectNear(x[i].e, 28, z);
        EXPECT_EQ(x[i].label, letters[i]);
        expectNear(x[i].labelAt, -5, z - 0.5f);
        EXPECT_FLOAT_EQ(x[i].fontSize, 0.7f);
        // The circle passes through S and lies on its -X side.
        ASSERT_EQ(x[i].circle.size(), 4u);
        expectNear(x[i].circle[0].position(), -4, z);
        expectNear(x[i].circle[2].position(), -5.6f, z);
        for (const auto& v : x[i].circle)
            EXPECT_FLOAT_EQ(v.arcValue, -0.8f);
    }
    const auto y = axesOf(*floor, kY);
    ASSERT_EQ(y.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const float px = 8.0f * float(i);
        expectNear(y[i].s, px, 4);
        expectNear(y[i].e, px, -16);
        EXPECT_EQ(y[i].label, std::to_string(i + 1));
        expectNear(y[i].labelAt, px - 0.3f, 4.2f);
        expectNear(y[i].circle[2].position(), px, 5.6f);  // above S, on the +Z side
    }

    const auto& drawing = *floor->mainReferenceDrawing;
    ASSERT_EQ(drawing.objectLists.at(7).size(), 2u);
    EXPECT_EQ(drawing.textCategories[0].size(), 2u);
    // Both shapes hang under the floor.
    int shapes = 0;
    for (const auto& child : floor->getChildren())
        shapes += child == drawing.objectLists.at(7)[0] || child == drawing.objectLists.at(7)[1];
    EXPECT_EQ(shapes, 2);
}

TEST(AxisGridTest, LabelsRunThroughCapitalsThenSmallLetters)
{
    const std::pair<int, const char*> table[] = {{0, "A"},   {8, "I"},  {14, "O"},  {25, "Z"},
                                                 {26, "a"},  {27, "b"}, {51, "z"},  {52, "A1"}, {104, "A2"}};
    for (const auto& [index, text] : table)
        EXPECT_EQ(FloorLayer::gridAxisLetter(index), text) << index;

    auto floor = makeObject<FloorLayer>();
    floor->buildAxisGrid({{27, 1.0f}, {0, 5.0f}, {-2, 5.0f}}, {{1, 1.0f}}, 10, 10);
    const auto x = axesOf(*floor, kX);
    ASSERT_EQ(x.size(), 28u);
    EXPECT_EQ(x[26].label, "a");
    EXPECT_EQ(x[27].label, "b");
    expectNear(x[27].s, -4, -27);
}

TEST(AxisGridTest, TwoDigitNumbersMoveTheirLabelFurtherLeft)
{
    auto floor = makeObject<FloorLayer>();
    floor->buildAxisGrid({{1, 1.0f}}, {{4, 1.0f}, {6, 2.0f}}, 10, 10);
    const auto y = axesOf(*floor, kY);
    ASSERT_EQ(y.size(), 11u);
    EXPECT_EQ(y[8].label, "9");
    expectNear(y[8].labelAt, y[8].s.x - 0.3f, 4.2f);
    EXPECT_EQ(y[9].label, "10");
    expectNear(y[9].labelAt, y[9].s.x - 0.6f, 4.2f);
    expectNear(y[10].s, 4 + 12, 4);
}

TEST(AxisGridTest, EmptyListRegistersNoLayerButTheDrawingIsCleared)
{
    auto floor = makeObject<FloorLayer>();
    auto old = makeObject<Shape3D>();
    floor->mainReferenceDrawing->entityLayerMap["梁"].push_back(old);
    floor->mainReferenceDrawing->entityCategory(1).push_back(old);
    floor->buildAxisGrid({{2, 6.0f}}, {}, 10, 10);
    const auto& drawing = *floor->mainReferenceDrawing;
    EXPECT_EQ(drawing.entityLayerMap.count("梁"), 0u);
    EXPECT_EQ(drawing.entityLayerMap.count(kY), 0u);
    EXPECT_EQ(axesOf(*floor, kX).size(), 3u);
    // The empty shape is still a child of the floor.
    EXPECT_EQ(floor->childrenOfType<Shape3D>().size(), 2u);

    auto none = makeObject<FloorLayer>();
    none->buildAxisGrid({}, {{2, 6.0f}}, 10, 10);
    EXPECT_EQ(none->mainReferenceDrawing->entityLayerMap.count(kX), 0u);
    EXPECT_EQ(axesOf(*none, kY).size(), 3u);
}

TEST(AxisGridTest, CloseImportedAxesGetStaggeredLabels)
{
    const float r = 0.4f;
    // Three axes along -X (end 1 at x = 0): B lies 0.5 from A, C far away.
    std::vector<FloorLayer::ImportedAxis> input = {
        {u"A", {0, 0}, {10, 0}}, {u"B", {0, 0.5f}, {10, 0.5f}}, {u"C", {1, 5}, {9, 5}}};
    const auto records = FloorLayer::prepareAxisRecords(input, r);
    ASSERT_EQ(records.size(), 3u);
    for (const auto& rec : records) {
        const float length = (rec.p1 - rec.p2).length();
        // Common extent 0 .. 10; the one staggered axis is 0.5 longer at both ends.
        EXPECT_NEAR(length, rec.name == u"A" ? 11.0f : 10.0f, 1e-4f) << std::string(rec.name.begin(), rec.name.end());
        EXPECT_NEAR((rec.labelA - rec.p1).length(), r, 1e-4f);
        EXPECT_NEAR((rec.labelB - rec.p2).length(), r, 1e-4f);
    }
    // When the first two of the sorted axes are close, the first one is lengthened.
    std::vector<FloorLayer::ImportedAxis> pair = {{u"1", {0, 0}, {0, 10}}, {u"2", {0.3f, 0}, {0.3f, 10}}};
    const auto staggered = FloorLayer::prepareAxisRecords(pair, r);
    ASSERT_EQ(staggered.size(), 2u);
    const float first = (staggered[0].p1 - staggered[0].p2).length();
    const float second = (staggered[1].p1 - staggered[1].p2).length();
    EXPECT_NEAR(std::max(first, second), 11.0f, 1e-4f);
    EXPECT_NEAR(std::min(first, second), 10.0f, 1e-4f);
    EXPECT_TRUE(FloorLayer::prepareAxisRecords({}, r).empty());
}

TEST(AxisGridTest, ImportAddsToTheDrawingWithLabelsAtBothEnds)
{
    auto floor = makeObject<FloorLayer>();
    auto old = makeObject<Shape3D>();
    floor->mainReferenceDrawing->entityLayerMap["柱"].push_back(old);
    floor->axisDimensionsDirty = false;
    floor->importAxes({{u"1/A", {0, 0}, {20, 0}}, {u"B", {0, 6}, {20, 6}}}, {});
    EXPECT_TRUE(floor->axisDimensionsDirty);
    const auto& drawing = *floor->mainReferenceDrawing;
    EXPECT_EQ(drawing.entityLayerMap.count("柱"), 1u);  // not cleared
    EXPECT_EQ(drawing.entityLayerMap.count(kY), 0u);
    const auto& lines = static_cast<const Shape3D&>(*drawing.entityLayerMap.at(kX).at(0)).outline->lines;
    ASSERT_EQ(lines.size(), 6u);  // per axis: line, circle at B, circle at A
    const auto labels = drawing.textLayerMap.at(kX).at(0)->snapshot();
    ASSERT_EQ(labels.size(), 4u);
    // Sorted across the direction: B first, each with its two labels.
    EXPECT_EQ(labels[0]->text.asUTF8(), "B");
    EXPECT_FLOAT_EQ(labels[0]->fontSize, 0.7f);
    EXPECT_EQ(labels[2]->text.asUTF8(), "1/A");
    EXPECT_FLOAT_EQ(labels[2]->fontSize, 0.7f / 1.5f);
    EXPECT_EQ(labels[0]->hAlign, 1);
    EXPECT_EQ(labels[0]->vAlign, 1);
    // A circle of radius 0.4 around its label point.
    for (const auto& v : lines[1].vertices)
        EXPECT_FLOAT_EQ(v.arcValue, -0.4f);

    // Four-character names are drawn at 0.35.
    floor->importAxes({}, {{u"1-10", {0, 0}, {0, 20}}});
    const auto y = drawing.textLayerMap.at(kY).at(0)->snapshot();
    ASSERT_EQ(y.size(), 2u);
    EXPECT_FLOAT_EQ(y[0]->fontSize, 0.35f);
}

TEST(AxisGridTest, DimensionsFollowTheAxisLayers)
{
    auto floor = makeObject<FloorLayer>();
    DimProcessor empty;
    floor->buildAxisDimensions(empty);
    ASSERT_TRUE(floor->planDimensions);
    EXPECT_TRUE(floor->hasChild(floor->planDimensions.get()));
    EXPECT_EQ(floor->planDimensions->layerIndex, 20);
    EXPECT_EQ(floor->planDimensions->queryMask & 0x8000000u, 0x8000000u);
    for (const auto& list : empty.outerItems) EXPECT_TRUE(list.empty());
    EXPECT_TRUE(floor->planDimensions->items().empty());
    EXPECT_EQ(empty.memberExtent[0], FLT_MAX);  // no Y layer: its minimum stays at the far end

    floor->buildAxisGrid({{2, 6.0f}}, {{3, 8.0f}}, 32, 20);
    DimProcessor d;
    auto batch = floor->planDimensions;
    floor->buildAxisDimensions(d);
    EXPECT_EQ(floor->planDimensions, batch);  // the batch is reused
    EXPECT_FLOAT_EQ(d.textHeight, 0.25f);
    EXPECT_FLOAT_EQ(d.widthFactor, 0.9f);
    EXPECT_EQ(d.sideOptions, (std::array<uint32_t, 4>{16, 10, 10, 16}));
    const std::array<float, 8> frame = {-1.5f, 1.5f, 25.5f, -13.5f, 0, 0, 24, -12};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(d.frameExtent[i], frame[i]) << i;
        EXPECT_FLOAT_EQ(d.memberExtent[i], frame[i + 4]) << i;
    }
    // One position per axis line, on the sides the two axis layers were given.
    size_t positions = 0;
    for (const auto& list : d.outerItems) positions += list.size();
    EXPECT_EQ(positions, 7u);
    const auto items = floor->planDimensions->items();
    // The laid-out rows: the three equal 8 m bays of the top as one 8000x3 dimension, then the
    // overall 24000; the two 6 m bays on the left and their overall 12000.
    ASSERT_EQ(items.size(), 5u);
    const char* texts[] = {"8000x3", "24000", "6000", "6000", "12000"};
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i]->lengthText, texts[i]) << i;
    for (const auto& item : items) {
        ASSERT_TRUE(item->style);
        EXPECT_FLOAT_EQ(item->style->scale, 5.0f);
        dim_style expected = defaultDimStyle();
        expected.scale = 5.0f;
        EXPECT_EQ(*item->style, expected);
    }

    // The view shows what was laid out: a repeated span's label keeps its "x" and count (the
    // label only takes digits when typed into), glyph for glyph in the overlay font.
    static Font font(fontatlas::kDefaultFontFile, 32);
    ASSERT_FALSE(font.name().empty()) << "the overlay font is missing";
    for (size_t i = 0; i < items.size(); ++i) {
        TextElement& label = *items[i]->label;
        EXPECT_EQ(label.text.asUTF8(), texts[i]) << i;
        label.font = &font;
        label.markDirty(false);
        label.buildGlyphs();
        std::string drawn;
        for (const TextLine& line : label.lines)
            for (const GlyphQuad& quad : line.glyphs)
                if (quad.glyph && quad.glyph->code < 0x80) drawn += char(quad.glyph->code);
        EXPECT_EQ(drawn, texts[i]) << i;
    }

    // A rebuild replaces the items.
    DimProcessor again;
    floor->buildAxisDimensions(again);
    EXPECT_EQ(floor->planDimensions->items().size(), 5u);
}

TEST(AxisGridTest, FrameUpdateRebuildsDirtyDimensionsOnce)
{
    ObjectManager manager;
    manager.buildings.push_back(std::make_shared<BuildingRecord>());
    auto floor = makeObject<FloorLayer>();
    manager.buildings.back()->floors.push_back(floor);
    floor->buildAxisGrid({{2, 6.0f}}, {{3, 8.0f}}, 32, 20);
    manager.update(0.01);
    EXPECT_FALSE(floor->axisDimensionsDirty);
    ASSERT_TRUE(floor->planDimensions);
    EXPECT_EQ(floor->planDimensions->items().size(), 5u);
    floor->planDimensions->clear();
    manager.update(0.01);  // not dirty: left alone
    EXPECT_TRUE(floor->planDimensions->items().empty());
}

// Pointing at or selecting an axis marks its lines while the floor is shown; the marks are not
// part of the axes, so the saved record is that of the unmarked lines and reads back unmarked.
TEST(AxisGridTest, LineMarksAreNotSaved)
{
    auto floor = makeObject<FloorLayer>();
    floor->buildAxisGrid({{2, 6.0f}}, {{3, 8.0f}}, 32, 20);
    auto& shape = static_cast<Shape3D&>(*floor->mainReferenceDrawing->entityLayerMap.at(kX).at(0));
    ASSERT_GE(shape.outline->lines.size(), 4u);
    shape.outline->lines[1].displayFlags = 7;  // a display code of its own is kept
    const std::string unmarked = saveObjectToString(shape);
    for (const uint32_t mark : {0x400u, 0x800u, 0x1000u, 0x1C00u}) {
        SCOPED_TRACE(mark);
        ASSERT_TRUE(shape.outline->setLineMarks({0, 1, 3}, mark));
        EXPECT_EQ(saveObjectToString(shape), unmarked);
        auto read = makeObject<Shape3D>();
        loadObjectFromString(*read, saveObjectToString(shape));
        ASSERT_TRUE(read->outline);
        ASSERT_EQ(read->outline->lines.size(), shape.outline->lines.size());
        for (size_t i = 0; i < read->outline->lines.size(); ++i)
            EXPECT_EQ(read->outline->lines[i].displayFlags, i == 1 ? 7u : 256u) << i;
        shape.outline->setLineMarks({}, mark);
    }
}
