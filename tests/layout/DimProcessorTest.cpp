// The dimension processor: inputs, the row layout, value texts and the output to a recording
// DXF document and to scene dimensions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "../dxf/RecordingDocument.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/SingleLine.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "layout/DimProcessor.h"
#include "layout/PointDimHelper.h"
#include "render/TextElement.h"

namespace {

using namespace zel;
using VORN::Vector2;
using VORN::Vector3;
using Row = DimProcessor::Row;
using zel::test::RecordingDocument;

Row rowAt(std::initializer_list<float> coordinates, float line = 0)
{
    Row r;
    r.position = line;
    for (float c : coordinates) {
        auto it = std::make_shared<DimProcessor::DimPositionItem>();
        it->coordinate = c;
        it->flags = 4;
        r.items.push_back(it);
    }
    return r;
}

// The dimension-style override value of a group code, or NaN.
double dimOverride(const DRW_Dimension& d, int code)
{
    const auto& ext = d.extData();
    for (size_t i = 0; i + 1 < ext.size(); ++i)
        if (ext[i].code == 1070 && ext[i].idata == code) return ext[i + 1].ddata;
    return std::nan("");
}

TEST(DimProcessorTest, OuterSpansGoToTheirSideLists)
{
    DimProcessor p;
    p.addOuterDim(0, {1, 0}, {1, 2}, 0.02f, 4, 0);  // vertical: x to the bottom
    p.addOuterDim(1, {0, 3}, {2, 5}, 0, 4, 0);      // |dx| = |dy| counts as vertical: the larger x to the top
    p.addOuterDim(0, {0, 5}, {3, 5}, 0.02f, 4, 1);  // horizontal: y to the left
    p.addOuterDim(1, {0, 6}, {3, 6}, 0.02f, 0, 0);  // flags 0: only the avoid span
    ASSERT_EQ(p.outerItems[0].size(), 1u);
    EXPECT_EQ(p.outerItems[0][0]->coordinate, 1.0f);
    EXPECT_EQ(p.outerItems[0][0]->rangeEnd, 2.0f);
    ASSERT_EQ(p.outerItems[1].size(), 1u);
    EXPECT_EQ(p.outerItems[1][0]->coordinate, 2.0f);
    ASSERT_EQ(p.outerItems[2].size(), 1u);
    EXPECT_EQ(p.outerItems[2][0]->decimals, 1);
    EXPECT_TRUE(p.outerItems[3].empty());
    EXPECT_EQ(p.avoidByX.size(), 1u);
    EXPECT_EQ(p.avoidByY.size(), 2u);

    DimProcessor merged;
    merged.mergeTolerance = 0.001f;
    merged.addOuterDim(0, {1, 0}, {1, 2}, 0.02f, 4, 0);
    merged.addOuterDim(0, {1.0005f, 0}, {1.0005f, 2}, 0.02f, 4, 0);
    EXPECT_EQ(merged.outerItems[0].size(), 1u);
    EXPECT_EQ(merged.avoidByX.size(), 1u);
    DimProcessor unmerged;
    unmerged.addOuterDim(0, {1, 0}, {1, 2}, 0.02f, 4, 0);
    unmerged.addOuterDim(0, {1, 0}, {1, 2}, 0.02f, 4, 0);
    EXPECT_EQ(unmerged.outerItems[0].size(), 2u);
}

TEST(DimProcessorTest, ExtentAndInnerInputs)
{
    DimProcessor p;
    p.frameExtent = {0, 4, 6, 0};
    // A feature of zero width and height still reaches the asked sides.
    p.addExtentDims({1, 1}, {1, 1}, true, false, false, true, 0, 4, false);
    ASSERT_EQ(p.outerItems[2].size(), 1u);  // left
    ASSERT_EQ(p.outerItems[0].size(), 1u);  // bottom
    EXPECT_NEAR(p.outerItems[2][0]->rangeEnd - p.outerItems[2][0]->rangeStart, 0.1f, 1e-6f);
    // Both ends of a feature with extent.
    p.addExtentDims({4, 1}, {5, 3}, false, true, true, false, 0, 4, true);
    EXPECT_EQ(p.outerItems[3].size(), 2u);
    EXPECT_EQ(p.outerItems[1].size(), 2u);

    DimProcessor q;
    q.addInnerDim({0, 1}, {3, 1}, 0.02f, 4);  // horizontal: one item across
    EXPECT_EQ(q.innerRowSets[1][0].size(), 1u);
    EXPECT_EQ(q.innerRowSets[0][0].size(), 0u);
    EXPECT_EQ(q.avoidByY.size(), 1u);
    q.clearInnerRows();
    q.addInnerDim({0, 0}, {3, 1}, 0.02f, 4);  // slanted: four items
    ASSERT_EQ(q.innerRowSets[1].size(), 2u);
    EXPECT_EQ(q.innerRowSets[1][1].size() + q.innerRowSets[0][1].size(), 4u);
}

TEST(DimProcessorTest, RepeatRunsAndCrowdedTexts)
{
    Row six = rowAt({0, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f});
    DimProcessor::markRepeatRuns(six);
    EXPECT_EQ(six.items[1]->repeatCount, 6);
    Row flagged = rowAt({0, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f});
    flagged.items[3]->flags |= 0x08;
    DimProcessor::markRepeatRuns(flagged);
    EXPECT_EQ(flagged.items[1]->repeatCount, 2);
    EXPECT_EQ(flagged.items[2]->repeatCount, 1);
    EXPECT_EQ(flagged.items[3]->repeatCount, 4);

    DimProcessor p;
    p.textHeight = 0.1f;
    std::vector<Row> rows{rowAt({0, 0.04f, 0.08f})};
    DimProcessor::markRepeatRuns(rows[0]);
    p.resolveTextCrowding(rows);
    EXPECT_EQ(rows[0].items[1]->textFlipped, 0);
    EXPECT_EQ(rows[0].items[2]->textFlipped, 1);  // the shorter, the second on a tie
}

TEST(DimProcessorTest, RowTextBoxes)
{
    DimProcessor p;
    p.textHeight = 0.1f;
    p.memberExtent = {-10, 10, 10, -10};
    std::vector<Row> rows{rowAt({0}), rowAt({0, 1}), rowAt({0, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f, 2.2f, 2.4f})};
    for (Row& r : rows) DimProcessor::markRepeatRuns(r);
    p.addRowTextBoxes(0, rows, true);
    ASSERT_EQ(p.bounds.items.size(), 2u);  // none for the row of one item
    const auto& plain = p.bounds.items[0]->boxes;
    // line, first tick, then text box and tick per segment
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_NEAR(plain[2].width(), 4 * 0.5f * 0.1f, 1e-6f);
    EXPECT_NEAR(plain[2].height(), 2 * 0.1f, 1e-6f);
    const auto& repeated = p.bounds.items[1]->boxes;
    ASSERT_EQ(repeated.size(), 4u);  // the span of twelve counts as one segment
    EXPECT_NEAR(repeated[2].width(), (3 + 2 + 1) * 0.5f * 0.1f, 1e-6f);
    EXPECT_EQ(std::any_cast<Row*>(p.bounds.items[0]->map.at("x")), &rows[1]);
}

TEST(DimProcessorTest, OuterRowsOfASide)
{
    // Items all on the frame's sides: an empty first row; with option 0x01 the frame ends.
    for (uint32_t options : {0u, 1u}) {
        DimProcessor p;
        p.frameExtent = {0, 2, 4, 0};
        p.memberExtent = p.frameExtent;
        p.sideOptions[0] = options;
        p.addOuterDim(0, {0, 0}, {0, 1}, 0, 4, 0);
        p.addOuterDim(0, {4, 0}, {4, 1}, 0, 4, 0);
        std::vector<Row> out;
        p.buildOuterRows(0, 0, out);
        if (options == 0) {
            EXPECT_TRUE(out.empty());
        } else {
            ASSERT_EQ(out.size(), 1u);
            ASSERT_EQ(out[0].items.size(), 2u);
            EXPECT_EQ(out[0].items[0]->coordinate, 0.0f);
            EXPECT_EQ(out[0].items[1]->coordinate, 4.0f);
            EXPECT_EQ(out[0].items[0]->flags, 0x80u);
            EXPECT_NEAR(out[0].line(), -2 * p.textHeight, 1e-6f);
        }
    }
    // Two identical rows: the outer one goes and its gap stays. The item goes to the second row
    // and stays in the first; both rows get the frame (= member) ends.
    DimProcessor p;
    p.frameExtent = {0, 2, 4, 0};
    p.memberExtent = {0, 2, 4, 0};
    p.sideOptions[0] = 0x01 | 0x10;
    p.addOuterDim(0, {1, 0}, {1, 1}, 0, 0x10 | 0x40, 0);
    std::vector<Row> out;
    p.buildOuterRows(0, 0, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].items.size(), 3u);
    EXPECT_NEAR(out[0].offset, -2 * p.textHeight, 1e-6f);
    // Draggable items survive deduplication.
    struct Drag : DimProcessor::DimPositionItem {
        bool movableAsSegmentEnd() const override { return true; }
    };
    Row r = rowAt({0, 1});
    auto drag = std::make_shared<Drag>();
    drag->coordinate = 1.0002f;
    r.items.push_back(drag);
    p.dropDuplicatePositions(r);
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[1], drag);
}

TEST(DimProcessorTest, InnerRowsTakeSlotsAndAvoidSpans)
{
    DimProcessor p;
    p.textHeight = 0.1f;
    p.frameExtent = p.memberExtent = {0, 3, 6, 0};
    p.addInnerPointDim(0, {1, 1.5f}, 0.2f, 0, 4);
    p.addInnerPointDim(0, {2, 1.5f}, 0.2f, 0, 4);
    p.addInnerPointDim(0, {3, 1.5f}, 0.2f, 0, 4);
    std::vector<Row> out;
    p.buildInnerRows(0, out);
    ASSERT_EQ(out.size(), 1u);
    // The three positions, and the member sides added at the ends (flag 4 at the row's ends).
    ASSERT_EQ(out[0].items.size(), 5u);
    EXPECT_EQ(out[0].items.front()->coordinate, 0.0f);
    EXPECT_EQ(out[0].items.back()->coordinate, 6.0f);
    EXPECT_EQ(out[0].items.back()->flags, 0x80u);
    // An avoid interval pushes the row line to its nearer end.
    std::vector<Row> rows{rowAt({1, 2}, 1.0f)};
    rows[0].rangeStart = 0;
    rows[0].rangeEnd = 3;
    p.avoidByY.push_back({1.02f, 0.05f, 0, 6, 1});
    p.spaceInnerRows(0, rows);
    EXPECT_NEAR(rows[0].line(), 0.97f, 1e-5f);
}

TEST(DimProcessorTest, InputsAfterTheLayoutAreIgnored)
{
    DimProcessor p;
    p.frameExtent = p.memberExtent = {0, 2, 6, 0};
    p.addOuterDim(0, {1, 0}, {1, 2}, 0, 4, 0);
    p.addOuterDim(0, {3, 0}, {3, 2}, 0, 4, 0);
    p.layoutRows();
    const size_t before = p.rows[0].size();
    p.addOuterDim(0, {5, 0}, {5, 2}, 0, 4, 0);
    p.layoutRows();
    EXPECT_EQ(p.rows[0].size(), before);
    ASSERT_EQ(before, 1u);
    EXPECT_EQ(p.rows[0][0].items.size(), 2u);
}

TEST(DimProcessorTest, RowsWrittenAsDimensions)
{
    RecordingDocument doc;
    DimProcessor p;
    p.textHeight = 0.125f;
    p.frameExtent = p.memberExtent = {0, 1, 2, 0};
    // Six 200 mm segments along the bottom, one 1000 mm segment on the left.
    for (int i = 0; i <= 6; ++i) p.addOuterDim(0, {0.2f + 0.2f * float(i), 0}, {0.2f + 0.2f * float(i), 1}, 0, 4, 0);
    p.addOuterDim(0, {0, 0.1f}, {2, 0.1f}, 0, 4, 0);
    p.addOuterDim(0, {0, 0.9f}, {2, 0.9f}, 0, 4, 0);
    p.setGroupLayer(0x100, "PC-dim2");
    const auto dims = buildDimensionEntities(p, doc, "PC-dim1", {0, 0, 0});
    ASSERT_EQ(dims.size(), 2u);
    const auto recorded = doc.ofKind("DIMENSION");
    ASSERT_EQ(recorded.size(), 2u);
    const DRW_DimAligned& repeated = *recorded[0]->dimension;
    EXPECT_EQ(repeated.getText(), "200x6");
    EXPECT_NEAR(repeated.getDef1Point().x, 200.0, 1e-3);
    EXPECT_NEAR(repeated.getDef2Point().x, 1400.0, 1e-3);
    EXPECT_EQ(recorded[0]->startAngle, 0.0);
    EXPECT_EQ(recorded[0]->layer, "PC-dim1");
    EXPECT_NEAR(dimOverride(repeated, 40), 1 / (0.0625 / 0.125), 1e-6);
    EXPECT_TRUE(std::isnan(dimOverride(repeated, 144)));  // linear factor 1: no override
    const DRW_DimAligned& left = *recorded[1]->dimension;
    EXPECT_EQ(recorded[1]->startAngle, 90.0);
    EXPECT_EQ(left.getText(), "");
    EXPECT_NEAR(std::fabs(left.getDef2Point().y - left.getDef1Point().y), 800.0, 1e-3);
    // The text of a vertical row sits left of its line.
    EXPECT_LT(left.getTextPoint().x, left.getDefPoint().x);

    // Texts of repeated spans with decimals.
    EXPECT_EQ(repeatedSpanText(0.2f, 0, 6), "200x6");
    EXPECT_EQ(repeatedSpanText(0.1504f, 1, 6), "150.4x6");
    EXPECT_EQ(repeatedSpanText(0.15f, 1, 6), "150x6");

    // A linear factor other than 1 is written.
    RecordingDocument doc2;
    DimProcessor q;
    q.frameExtent = q.memberExtent = {0, 1, 2, 0};
    q.linearFactor = 2.5f;
    q.addOuterDim(0, {0.5f, 0}, {0.5f, 1}, 0, 4, 0);
    q.addOuterDim(0, {1.5f, 0}, {1.5f, 1}, 0, 4, 0);
    const auto one = buildDimensionEntities(q, doc2, "PC-dim1", {0, 0, 0});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(dimOverride(*one[0], 144), 2.5, 1e-6);
}

// Far from the origin the view offset is added and scaled in double precision: a 3 m span is
// 3000 mm in the file.
TEST(DimProcessorTest, FarViewOffsetKeepsTheMeasure)
{
    for (float far : {0.0f, 8400.0f, -20000.0f}) {
        RecordingDocument doc;
        DimProcessor p;
        p.frameExtent = p.memberExtent = {0, 1, 4, 0};
        p.addOuterDim(0, {0.37f, 0}, {0.37f, 1}, 0, 4, 0);
        p.addOuterDim(0, {3.37f, 0}, {3.37f, 1}, 0, 4, 0);
        const auto dims = buildDimensionEntities(p, doc, "PC-dim1", {far, far, 0});
        ASSERT_EQ(dims.size(), 1u);
        const double span = dims[0]->getDef2Point().x - dims[0]->getDef1Point().x;
        EXPECT_NEAR(span, (double(3.37f) - double(0.37f)) * 1000.0, 1e-6) << far;
        EXPECT_NEAR(dims[0]->getDef1Point().x, (double(far) + double(0.37f)) * 1000.0, 1e-6)
            << dims[0]->getDef1Point().x << " " << dims[0]->getDef2Point().x;
    }
}

TEST(DimProcessorTest, TextsAndViewTitle)
{
    RecordingDocument doc;
    DimProcessor p;
    p.textHeight = 0.1f;
    p.frameExtent = p.memberExtent = {0, 1, 2, 0};
    p.addText({1, 0.5f}, {1, 0.5f}, {1, 0.5f}, "A1", 0, 0, 2, 0, false);
    p.addText({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, "K", 0, 0, 0, 0, true);
    const auto texts = writeTexts(p, doc, "PC-标注文字", {1, 2, 0});
    ASSERT_EQ(texts.size(), 2u);
    const auto mtexts = doc.ofKind("MTEXT");
    ASSERT_EQ(mtexts.size(), 2u);
    EXPECT_EQ(mtexts[0]->mtext->textgen, 7);  // alignment 2
    EXPECT_EQ(mtexts[1]->mtext->textgen, 5);
    EXPECT_NEAR(mtexts[0]->mtext->basePoint.x, 2000.0, 1e-3);
    EXPECT_NEAR(mtexts[0]->mtext->height, 100.0, 1e-3);
    EXPECT_EQ(doc.ofKind("CIRCLE").size(), 1u);  // the square text's circle

    int32_t height = 0;
    const Vector2 size = writeViewTitle(p, doc, {0, 0, 0}, "正视图A", &height);
    EXPECT_EQ(height, 150);
    const auto lines = doc.ofKind("LINE");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->layer, "PC-图名下划线");
    EXPECT_NEAR(lines[0]->b.x - lines[0]->a.x, 7 * 1.5 * 0.1 * 1000, 1e-3);  // 4 characters + 3
    const auto titles = doc.ofKind("MTEXT");
    EXPECT_EQ(titles.back()->layer, "PC-图名");
    EXPECT_EQ(titles.back()->mtext->text, "正视图A");
    EXPECT_NEAR(size.x, 2.0f, 1e-5f);
}

TEST(DimProcessorTest, SceneDimensionsFromRows)
{
    auto batch = makeObject<DimBatch>();
    DimProcessor p;
    p.frameExtent = p.memberExtent = {0, 1, 2, 0};
    p.addOuterDim(1, {0, 0.2f}, {2, 0.2f}, 0, 4, 0);
    p.addOuterDim(1, {0, 0.9f}, {2, 0.9f}, 0, 4, 0);
    p.mirrorX = 1;
    const auto items = createDimItems(p, *batch, 0.5f);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->lengthText, "700");
    EXPECT_EQ(items[0]->start.y, 0.5f);
    // Right side, axis 1: the row line at frame right + 2h, mirrored in x with the offset.
    const float line = 2 + 2 * p.textHeight;
    EXPECT_NEAR(items[0]->offset, -(line - 2), 1e-6f);
    EXPECT_NEAR(items[0]->start.x, -2.0f, 1e-6f);
    EXPECT_FALSE(items[0]->label->enabled);  // no draggable end
}

TEST(DimProcessorTest, CallableItemReceivesTypedValues)
{
    auto batch = makeObject<DimBatch>();
    DimProcessor p;
    p.frameExtent = p.memberExtent = {0, 1, 3, 0};
    float heardLen = 0;
    int calls = 0;
    auto callable = [&](float len, const Vector3&, EventSponor*) {
        heardLen = len;
        ++calls;
    };
    using Callable = DimProcessor::DimPositionItem_CallAble<decltype(callable)>;
    auto moving = std::make_shared<Callable>(callable, 1);
    moving->flags = 4;
    p.addOuterDim(0, {0.5f, 0}, {0.5f, 1}, 0, 4, 0);
    p.addOuterDim(0, {2.5f, 0}, {2.5f, 1}, 0, moving);
    const auto items = createDimItems(p, *batch, 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0]->label->enabled);
    items[0]->label->setTextUtf8("2300");
    items[0]->label->fireEvent(kEventEditCommitted);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(heardLen, 0.3f, 1e-5f);
}

TEST(DimProcessorTest, LineLabelsMergeAndTickEachCrossing)
{
    RecordingDocument doc;
    DimProcessor p;
    p.textHeight = 0.1f;
    p.frameExtent = p.memberExtent = {0, 2, 4, 0};
    // Three parallel horizontal bars with the same mark.
    for (float y : {0.5f, 0.7f, 0.9f}) {
        SingleLine bar;
        bar.addPoint(Vector3(0.5f, y, 0));
        bar.addPoint(Vector3(3.5f, y, 0));
        p.addLineLabel(makeLineLabel(bar, {2, y}, {0.5f, 0.3f}, {3.5f, 1.1f}, u"1", 0.1f, 0.7f, 0, {0, 0}));
    }
    // A duplicate of the first bar's label.
    SingleLine again;
    again.addPoint(Vector3(0.5f, 0.5f, 0));
    again.addPoint(Vector3(3.5f, 0.5f, 0));
    p.addLineLabel(makeLineLabel(again, {2, 0.5f}, {0.5f, 0.3f}, {3.5f, 1.1f}, u"1", 0.1f, 0.7f, 0, {0, 0}));
    writeLabels(p, doc, {0, 0, 0});
    ASSERT_EQ(p.labelGroups.size(), 1u);
    EXPECT_EQ(p.labelGroups[0].members.size(), 3u);
    const auto texts = doc.ofKind("MTEXT");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->layer, "PC-标注文字");
    EXPECT_EQ(doc.ofKind("INSERT").size(), 3u);
    for (const auto* ins : doc.ofKind("INSERT")) {
        EXPECT_EQ(ins->lineType, "tag_point");
        EXPECT_EQ(ins->layer, "PC-dim1");
    }
    const auto circles = doc.ofKind("CIRCLE");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0]->layer, "PC-表格线");
    // One character counts as two: radius 0.6 x h x width factor x 2.
    EXPECT_NEAR(circles[0]->radius, 0.6 * 0.1 * 1.0 * 2 * 1000, 1e-2);
    EXPECT_FALSE(doc.ofKind("LINE").empty());
}

TEST(DimProcessorTest, LeaderLabelsKeyOnTheAnchorMillimetre)
{
    DimProcessor p;
    p.textHeight = 0.1f;
    p.frameExtent = p.memberExtent = {-80, 2, 4, -80};
    auto leader = [&](Vector3 at, Vector2 text, const char16_t* s) {
        p.leaderLabels.push_back(std::make_unique<DimLabel>(
            makeLeaderLabel(at, text, text - Vector2(1, 1), text + Vector2(1, 1), s, 0.1f, 0.7f, 1, {0, 0})));
    };
    leader({1, 1, 0.5f}, {3, 1}, u"A");
    leader({1.0002f, 1, 0.9f}, {3, 1.2f}, u"B");  // the same millimetre: the deeper one stays
    // Far out on the negative side the anchors stay apart.
    leader({-70, -70, 0}, {-72, -70}, u"C");
    leader({-70.001f, -70, 0}, {-72, -70.5f}, u"D");
    p.layoutRows();
    ASSERT_EQ(p.labelGroups.size(), 3u);
    std::vector<std::u16string> texts;
    for (const auto& g : p.labelGroups) texts.push_back(g.members[0]->text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"B"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), u"A"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"D"), texts.end());
}

}  // namespace

namespace {

TEST(DimProcessorCallableForms, ItemsHoldTheCallAndTheirSides)
{
    DimProcessor p;
    int calls = 0;
    auto call = [&calls](float, const Vector3&, EventSponor*) { ++calls; };
    const auto draggable = [](const DimProcessor::ItemPtr& it) {
        return std::make_pair(it->movableAsSegmentEnd(), it->movableAsSegmentStart());
    };
    // Inner: a horizontal segment gives both y positions and both x positions; coinciding
    // points along the major axis give only the first.
    p.addInnerDimCallable(call, {1, 1}, {2, 1.5f}, 0, 0x104, 2);
    p.addInnerDimCallable(call, {3, 1}, {4, 1}, 0, 0x204);
    ASSERT_EQ(p.innerRowSets[1].size(), 1u);
    ASSERT_EQ(p.innerRowSets[1][0].size(), 3u);
    ASSERT_EQ(p.innerRowSets[0][0].size(), 2u);
    for (const auto& it : p.innerRowSets[1][0])
        EXPECT_TRUE(it->flags & 0x100u);
    EXPECT_EQ(draggable(p.innerRowSets[1][0][0]), std::make_pair(false, true));
    EXPECT_EQ(draggable(p.innerRowSets[1][0][2]), std::make_pair(true, true));
    // Point: one item on its axis.
    p.addInnerPointDimCallable(call, 0, {5, 1}, 0.1f, 0, 4, 1);
    ASSERT_EQ(p.innerRowSets[0][0].size(), 3u);
    EXPECT_EQ(p.innerRowSets[0][0].back()->flags, 0x104u);
    EXPECT_EQ(draggable(p.innerRowSets[0][0].back()), std::make_pair(true, false));
    // Outer: never merged into an existing span, unlike the plain input.
    p.mergeTolerance = 0.01f;
    p.addOuterDim(0, {1, 0}, {1, 1}, 0, 4, 0);
    p.addOuterDim(0, {1.001f, 0}, {1.001f, 1}, 0, 4, 0);
    p.addOuterDimCallable(call, 0, {1.002f, 0}, {1.002f, 1}, 0, 52);
    ASSERT_EQ(p.outerItems[0].size(), 2u);
    EXPECT_EQ(p.outerItems[0][1]->flags, 52u | 0x100u);
    EXPECT_EQ(p.mergeTolerance, 0.01f);
}

TEST(DimProcessorCallableForms, ARepeatedRowKeepsItsDraggablePositions)
{
    // The overall chain goes to a separate row (0x10 kept apart with 0x20); the first row holds
    // only the end positions and so repeats it: the kept row must still be draggable.
    DimProcessor p;
    p.frameExtent = {-0.2f, 3, 6.2f, 0};
    p.memberExtent = {0, 3, 6, 0};
    p.sideOptions[1] = 0x13;
    auto call = [](float, const Vector3&, EventSponor*) {};
    p.addOuterDimCallable(call, 1, {0, 0}, {0, 3}, 0, 52);
    p.addOuterDimCallable(call, 1, {6, 0}, {6, 3}, 0, 52);
    std::vector<Row> out;
    p.buildOuterRows(1, 0, out);
    ASSERT_EQ(out.size(), 1u);
    int draggable = 0;
    for (const auto& it : out[0].items)
        draggable += it->movableAsSegmentEnd() ? 1 : 0;
    EXPECT_EQ(draggable, 2);
    for (const auto& it : out[0].items)
        EXPECT_EQ(it->extensionOrigin, out[0].position);
}

// A sheet's bottom side (options 0x17: both kinds of ends in the first row, a second row with the
// member's ends and the frame's): the second row reads the member's length as one dimension,
// flanked by the frame's overhang where the frame reaches past the member, and whole where the
// frame (the bars' reach) ends inside it; the first row chains the frame's ends either way.
TEST(DimProcessorTest, TheSecondRowReadsTheMembersLength)
{
    struct Case {
        const char* name;
        float frameLo, frameHi;
        std::vector<float> second;  // coordinates of the second row
    };
    const Case cases[] = {
        {"frame beyond the member", -0.2944f, 5.6944f, {-0.2944f, 0, 5.4f, 5.6944f}},
        {"frame inside the member", 0.004f, 5.396f, {0, 5.4f}},
        {"frame on the member", 0, 5.4f, {0, 5.4f}},
        {"frame beyond at one end only", -0.05f, 5.35f, {-0.05f, 0, 5.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DimProcessor p;
        p.frameExtent = {c.frameLo, 3, c.frameHi, 0};
        p.memberExtent = {0, 3, 5.4f, 0};
        p.sideOptions[0] = 0x17;
        for (const float x : {1.2f, 2.7f})
            p.addOuterDim(0, {x, 0}, {x, 1}, 0, 4, 0);
        std::vector<Row> out;
        p.buildOuterRows(0, 0, out);
        ASSERT_EQ(out.size(), 2u);
        std::vector<float> first, second;
        for (const auto& it : out[0].items)
            first.push_back(it->coordinate);
        for (const auto& it : out[1].items)
            second.push_back(it->coordinate);
        ASSERT_EQ(second.size(), c.second.size());
        for (size_t i = 0; i < second.size(); ++i)
            EXPECT_NEAR(second[i], c.second[i], 1e-5f) << i;
        EXPECT_NEAR(first.front(), std::min(c.frameLo, 0.0f), 1e-5f);
        EXPECT_NEAR(first.back(), std::max(c.frameHi, 5.4f), 1e-5f);
        EXPECT_EQ(std::count_if(first.begin(), first.end(), [&](float x) { return std::fabs(x - c.frameLo) < 1e-5f; }), 1);
    }
}

TEST(DimProcessorCallableForms, AnOverallRowStaysBesideAChainOfOtherPositions)
{
    // The two ends of a member asked for a row of their own (0x10 with 0x20) on the top side
    // (options 0x13); other positions (truss bars) chain in the first row. Whether the ends lie
    // on the frame's sides or inside them, the side keeps one row reading the overall length
    // outside the chain; without other positions the chain is that row.
    struct Case {
        const char* name;
        float overhang;            // frame beyond the member at each end
        std::vector<float> chain;  // first-row positions
        size_t rows;
    };
    const Case cases[] = {
        {"frame on the member's ends, a chain", 0.0f, {0.029f, 0.729f, 0.9f, 4.5f, 4.671f, 5.371f}, 2},
        {"frame beyond the member's ends, a chain", 0.2f, {0.029f, 0.729f, 4.671f, 5.371f}, 2},
        {"frame on the member's ends, no chain", 0.0f, {}, 1},
    };
    const float L = 5.4f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DimProcessor p;
        p.frameExtent = {-c.overhang, 3, L + c.overhang, 0};
        p.memberExtent = {0, 3, L, 0};
        p.sideOptions[1] = 0x13;
        auto call = [](float, const Vector3&, EventSponor*) {};
        p.addOuterDimCallable(call, 1, {0, 0}, {0, 3}, 0, 52);
        p.addOuterDimCallable(call, 1, {L, 0}, {L, 3}, 0, 52);
        for (const float x : c.chain)
            p.addOuterDim(1, {x, 3}, {x, 2.99f}, 0, 4, 0);
        std::vector<Row> out;
        p.buildOuterRows(1, 0, out);
        ASSERT_EQ(out.size(), c.rows);
        // The outermost row holds the member's length as one segment.
        const Row& outer = out.back();
        bool overall = false;
        for (size_t i = 1; i < outer.items.size(); ++i)
            overall = overall || (std::fabs(outer.items[i - 1]->coordinate) < 1e-5f &&
                                  std::fabs(outer.items[i]->coordinate - L) < 1e-5f);
        EXPECT_TRUE(overall);
        for (const Row& r : out)
            EXPECT_GE(std::fabs(outer.line()), std::fabs(r.line()) - 1e-6f);
        if (c.rows == 2)
            EXPECT_GT(out[0].items.size(), 3u);  // the chain stays whole in the first row
    }
}

}  // namespace

// Key-point dimensions of a sheet: the transformed point goes into the chain of each chosen edge.
namespace {

using namespace zel;

TEST(PointDimHelper, ThePointJoinsTheChainOfEveryChosenEdge)
{
    struct Case {
        const char* name;
        std::array<bool, 4> edges;  // left, bottom, top, right
        std::array<size_t, 4> counts;  // outer lists: bottom, top, left, right
    };
    const Case cases[] = {
        {"none", {false, false, false, false}, {0, 0, 0, 0}},
        {"left and right", {true, false, false, true}, {0, 0, 1, 1}},
        {"bottom and top", {false, true, true, false}, {1, 1, 0, 0}},
        {"all four", {true, true, true, true}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DimProcessor processor;
        processor.frameExtent = {0, 3, 5, 0};
        PointDimHelper helper;
        // The sheet's transform: moved by (1, 0.5).
        helper.transform.makeTrans(1.0f, 0.5f, 0.0f);
        helper.processor = &processor;
        helper.edges = c.edges;
        helper.addPointDims({2, 1, 0});
        for (size_t list = 0; list < 4; ++list) {
            const auto& items = processor.outerItems[list];
            ASSERT_EQ(items.size(), c.counts[list]) << list;
            // Bottom and top chains take the point's x, left and right its y; flag word 4.
            for (const auto& item : items) {
                EXPECT_FLOAT_EQ(item->coordinate, list < 2 ? 3.0f : 1.5f) << list;
                EXPECT_EQ(item->flags, 4u);
            }
        }
    }
}

TEST(PointDimHelper, NothingWithoutAProcessorOrForANonFinitePoint)
{
    PointDimHelper helper;
    helper.edges = {true, true, true, true};
    helper.addPointDims({1, 1, 0});
    DimProcessor processor;
    helper.processor = &processor;
    helper.addPointDims({std::numeric_limits<float>::quiet_NaN(), 1, 0});
    for (const auto& list : processor.outerItems)
        EXPECT_TRUE(list.empty());
}

}  // namespace
