// Which live dimensions a panel shows and what each one edits: bars, trusses and their ends,
// lifting-point bars, openings with their name labels, stiffeners and edited outline edges; and
// the callable forms of the dimension processor they are made with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "../pipeline/PipelineFixtures.h"
#include "layout/DimBatch.h"
#include "layout/DimProcessor.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace zel {
namespace {

using H = DimEditBinding::Handler;
using Callable = DimProcessor::DimPositionItem_CallAble<DimEditBinding>;

const char* handlerName(H h)
{
    switch (h) {
    case H::bottomBar: return "onBottomBarDimChanged";
    case H::zTruss: return "onZTrussDimChanged";
    case H::zTrussEnd: return "onZTrussEndDimChanged";
    case H::xTruss: return "onXTrussDimChanged";
    case H::xTrussEnd: return "onXTrussEndDimChanged";
    case H::pointBar: return "onPointBarDimChanged";
    case H::stiffener: return "onStiffenerDimChanged";
    case H::insertHole: return "onInsertHoleDimChanged";
    case H::holeEdge: return "onHoleEdgeDimChanged";
    case H::outlineEdge: return "onOutlineEdgeDimChanged";
    }
    return "?";
}

// (list, handler, group, index, flag word, call sides); the list is "outer<n>" (bottom, top,
// left, right) or "inner<axis>"; plain positions have the handler "-".
using ItemRow = std::tuple<std::string, std::string, std::string, int32_t, uint32_t, int32_t>;

SingleLine rectangleLine(int32_t kind, float x0, float z0, float x1, float z1, const std::string& name = {},
                         const std::string& name2 = {})
{
    SingleLine l;
    l.closed = true;
    l.kind = kind;
    l.refName = name;
    l.refName2 = name2;
    for (const VORN::Vector3& v : {VORN::Vector3(x0, 0, z0), VORN::Vector3(x1, 0, z0), VORN::Vector3(x1, 0, z1),
                                   VORN::Vector3(x0, 0, z1)})
        l.vertices.push_back(SingleLine::Vertex(v, 0));
    return l;
}

class EditDimensionItems : public ::testing::Test {
protected:
    UndoStack stack;
    ObjectManager manager;
    std::shared_ptr<subPlate> panel;
    std::shared_ptr<Plate> region;

    void SetUp() override
    {
        manager.reset();
        panel = pipeline::rectangle(3.0f, 0.8f);
        region = pipeline::inRegion(panel);
        auto& x = pipeline::group(*panel, panel->rxBars);
        for (const float z : {0.0f, 0.4f, 0.8f})
            pipeline::xBar(x, z, 0.0f, 3.0f);
        auto& zb = pipeline::group(*panel, panel->rzBars);
        for (const float xx : {0.0f, 1.5f, 3.0f})
            pipeline::bar(zb, pipeline::Vector3(xx, 0, 0), pipeline::Vector3(0, 0, 0), pipeline::Vector3(0, 0, 0.8f));
        auto& t = pipeline::group(*panel, panel->trusses);
        pipeline::trussX(t, 0.1f, 0.2f, 2.8f);
        pipeline::trussX(t, 0.1f, 0.6f, 2.8f);
        pipeline::trussZ(t, 2.9f, 0.1f, 0.6f);
        auto& lift = pipeline::group(*panel, panel->liftPointBars);
        pipeline::bar(lift, pipeline::Vector3(1.0f, 0, 0.4f), pipeline::Vector3(0, 0, 0), pipeline::Vector3(0, 0.1f, 0));
        // Openings: two boxes (one unnamed), a sleeve, a plain hole.
        panel->baseOutline.lines.push_back(rectangleLine(3, 0.3f, 0.3f, 0.4f, 0.4f));
        panel->baseOutline.lines.push_back(rectangleLine(3, 0.8f, 0.3f, 0.9f, 0.4f, "HX-86"));
        panel->baseOutline.lines.push_back(rectangleLine(4, 1.3f, 0.3f, 1.4f, 0.4f));
        panel->baseOutline.lines.push_back(rectangleLine(1, 1.8f, 0.3f, 2.0f, 0.5f));
        auto& cx = pipeline::group(*panel, panel->cxBars);
        pipeline::bar(cx, pipeline::Vector3(0, 0, 0.3f), pipeline::Vector3(0.5f, 0, 0), pipeline::Vector3(2.5f, 0, 0));
        auto& edge = pipeline::group(*panel, panel->edgeStiffenerBars);
        pipeline::bar(edge, pipeline::Vector3(0, 0, 0), pipeline::Vector3(0.1f, 0, 0.1f),
                      pipeline::Vector3(0.5f, 0, 0.5f));
        pipeline::bar(edge, pipeline::Vector3(2.8f, 0, 0), pipeline::Vector3(0, 0, 0.1f),
                      pipeline::Vector3(0, 0, 0.7f));
        // The edge ending at vertex 2 is edited; the one ending at vertex 3 is marked as kept.
        panel->baseOutline.lines[0].vertices[2].edgeFlags = 0x100;
        panel->baseOutline.lines[0].vertices[3].edgeFlags = 0x400 | 0x10000000;
    }
    void TearDown() override { manager.clear(); }

    std::string groupName(const RebarBatch* g) const
    {
        if (!g) return "-";
        if (g == panel->rxBars) return "rxBars";
        if (g == panel->rzBars) return "rzBars";
        if (g == panel->trusses) return "trusses";
        if (g == panel->liftPointBars) return "liftPointBars";
        if (g == panel->liftingBars) return "liftingBars";
        if (g == panel->cxBars) return "cxBars";
        if (g == panel->edgeStiffenerBars) return "edgeStiffenerBars";
        return "other";
    }

    std::vector<ItemRow> rows(const DimProcessor& p) const
    {
        std::vector<ItemRow> out;
        const auto add = [&](const std::string& list, const DimProcessor::ItemPtr& item) {
            if (const auto* c = dynamic_cast<const Callable*>(item.get())) {
                EXPECT_EQ(c->callable().panel.lock(), panel);
                out.emplace_back(list, handlerName(c->callable().handler), groupName(c->callable().group),
                                 c->callable().index, item->flags, c->dragBits());
            } else {
                out.emplace_back(list, "-", "-", 0, item->flags, 0);
            }
        };
        for (size_t k = 0; k < 4; ++k)
            for (const auto& item : p.outerItems[k]) add("outer" + std::to_string(k), item);
        for (size_t a = 0; a < 2; ++a)
            for (const auto& set : p.innerRowSets[a])
                for (const auto& item : set) add("inner" + std::to_string(a), item);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(EditDimensionItems, FixturePanelItems)
{
    DimProcessor p;
    std::vector<EditDimLabel> labels;
    ASSERT_TRUE(panel->addEditDimensionItems(p, labels));
    std::vector<ItemRow> expected = {
        // Bottom bars: X bars on the left row, Z bars on the top row.
        {"outer2", "onBottomBarDimChanged", "rxBars", 0, 0x104, 3},
        {"outer2", "onBottomBarDimChanged", "rxBars", 1, 0x104, 3},
        {"outer2", "onBottomBarDimChanged", "rxBars", 2, 0x104, 3},
        {"outer1", "onBottomBarDimChanged", "rzBars", 0, 0x104, 3},
        {"outer1", "onBottomBarDimChanged", "rzBars", 1, 0x104, 3},
        {"outer1", "onBottomBarDimChanged", "rzBars", 2, 0x104, 3},
        // Trusses on the side away from the bars, their ends by their group keys 256, 512, 768.
        {"outer3", "onXTrussDimChanged", "trusses", 0, 0x104, 3},
        {"outer3", "onXTrussDimChanged", "trusses", 1, 0x104, 3},
        {"outer1", "onZTrussDimChanged", "trusses", 2, 0x104, 3},
        {"inner0", "onXTrussEndDimChanged", "trusses", 0, 0x104, 1},
        {"inner0", "onXTrussEndDimChanged", "trusses", 0x100, 0x104, 2},
        {"inner0", "onXTrussEndDimChanged", "trusses", 1, 0x304, 1},
        {"inner0", "onXTrussEndDimChanged", "trusses", 0x101, 0x304, 2},
        {"inner1", "onZTrussEndDimChanged", "trusses", 2, 0x304, 1},
        {"inner1", "onZTrussEndDimChanged", "trusses", 0x102, 0x304, 2},
        // The lifting-point bar on both axes, keys 1024 and 1280.
        {"inner0", "onPointBarDimChanged", "liftPointBars", 0, 0x502, 3},
        {"inner1", "onPointBarDimChanged", "liftPointBars", 0, 0x502, 3},
        // Box and sleeve openings by their centres, the plain hole by its four edges.
        {"inner0", "onInsertHoleDimChanged", "-", 1, 0x104, 3},
        {"inner1", "onInsertHoleDimChanged", "-", 1, 0x104, 3},
        {"inner0", "onInsertHoleDimChanged", "-", 2, 0x104, 3},
        {"inner1", "onInsertHoleDimChanged", "-", 2, 0x104, 3},
        {"inner0", "onInsertHoleDimChanged", "-", 3, 0x104, 3},
        {"inner1", "onInsertHoleDimChanged", "-", 3, 0x104, 3},
        {"inner0", "onHoleEdgeDimChanged", "-", 4, 0x104, 3},
        {"inner0", "onHoleEdgeDimChanged", "-", 4, 0x104, 3},
        {"inner1", "onHoleEdgeDimChanged", "-", 4, 0x104, 3},
        {"inner1", "onHoleEdgeDimChanged", "-", 4, 0x104, 3},
        // Stiffeners: the X bar measured across (axis 1); of the edge stiffeners only the one
        // parallel to Z.
        {"inner1", "onStiffenerDimChanged", "cxBars", 0, 0x104, 3},
        {"inner0", "onStiffenerDimChanged", "edgeStiffenerBars", 1, 0x104, 3},
        // The edited outline edge (vertex 2 back to vertex 1, along Z: an x position).
        {"inner0", "onOutlineEdgeDimChanged", "-", 2, 0x104, 3},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows(p), expected);
    // Each truss end opens its own inner rows.
    EXPECT_GE(p.innerRowSets[0].size(), 3u);
    // Extents: the bars' and the panel edge's.
    EXPECT_EQ(p.frameExtent, (std::array<float, 4>{0.0f, 0.8f, 3.0f, 0.0f}));
    EXPECT_EQ(p.memberExtent, (std::array<float, 4>{0.0f, 0.8f, 3.0f, 0.0f}));
    // Labels: boxes first, in outline order, then the sleeve.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "XH");
    EXPECT_EQ(labels[1].text, "HX-86");
    EXPECT_EQ(labels[2].text, "ZSJ");
    ASSERT_LT(labels[2].textIndex, p.bounds.texts.size());
    EXPECT_NEAR(p.bounds.texts[labels[2].textIndex]->position.x, 1.35f, 1e-5f);
    EXPECT_NEAR(p.bounds.texts[labels[2].textIndex]->position.y, 0.35f, 1e-5f);
}

TEST_F(EditDimensionItems, HandRingsDimensionLiftingBarsOnly)
{
    panel->ownSetting->createHandRings = true;
    auto& rings = pipeline::group(*panel, panel->liftingBars);
    pipeline::bar(rings, pipeline::Vector3(0.6f, 0, 0.4f), pipeline::Vector3(0, 0, 0), pipeline::Vector3(0, 0.1f, 0));
    pipeline::bar(rings, pipeline::Vector3(2.4f, 0, 0.4f), pipeline::Vector3(0, 0, 0), pipeline::Vector3(0, 0.1f, 0));
    DimProcessor p;
    std::vector<EditDimLabel> labels;
    ASSERT_TRUE(panel->addEditDimensionItems(p, labels));
    std::vector<ItemRow> lifting;
    for (const ItemRow& r : rows(p))
        if (std::get<1>(r) == "onPointBarDimChanged") lifting.push_back(r);
    // Keys after the three trusses: 1024 and 1280 for the rings, 1536 and 1792 for the point bar.
    std::vector<ItemRow> expected = {
        {"inner0", "onPointBarDimChanged", "liftingBars", 0, 0x502, 3},
        {"inner0", "onPointBarDimChanged", "liftingBars", 1, 0x502, 3},
        {"inner1", "onPointBarDimChanged", "liftingBars", 0, 0x502, 3},
        {"inner1", "onPointBarDimChanged", "liftingBars", 1, 0x502, 3},
        {"inner0", "onPointBarDimChanged", "liftPointBars", 0, 0x702, 3},
        {"inner1", "onPointBarDimChanged", "liftPointBars", 0, 0x702, 3},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lifting, expected);
    // A hidden ring group gets none.
    panel->liftingBars->displayFlags &= ~0x100u;
    DimProcessor q;
    labels.clear();
    ASSERT_TRUE(panel->addEditDimensionItems(q, labels));
    for (const ItemRow& r : rows(q))
        EXPECT_NE(std::get<2>(r), "liftingBars");
}

TEST_F(EditDimensionItems, LiftingPointsOnXTrussesArePlainPositions)
{
    const auto trussList = panel->trusses->copyWalkingList();
    std::vector<std::shared_ptr<BaseObject>> points;
    for (const float x : {0.6f, 2.4f, 1.5f}) {
        auto lift = makeObjectByType(0x80);
        ASSERT_TRUE(lift);
        panel->addChild(lift);
        lift->setPosition(VORN::Vector3(x, 0, 0.2f), false, false);
        trussList[0]->addLink(lift);
        points.push_back(lift);
    }
    // A removed and a hidden one get none.
    points[1]->setRemoved(true, false, false);
    points[2]->displayFlags &= ~0x1u;
    const auto plainRows = [&](const DimProcessor& p) {
        std::vector<ItemRow> out;
        for (const ItemRow& r : rows(p))
            if (std::get<1>(r) == "-") out.push_back(r);
        return out;
    };
    DimProcessor p;
    std::vector<EditDimLabel> labels;
    ASSERT_TRUE(panel->addEditDimensionItems(p, labels));
    // Truss 0 has key 256; its lifting point takes 512 and the later trusses move on by one:
    // the Z truss has 1024 instead of 768.
    EXPECT_EQ(plainRows(p), (std::vector<ItemRow>{{"inner0", "-", "-", 0, 0x202, 0}}));
    uint32_t zTrussKey = 0;
    for (const ItemRow& r : rows(p))
        if (std::get<1>(r) == "onZTrussEndDimChanged" && std::get<3>(r) == 2)
            zTrussKey = std::get<4>(r);
    EXPECT_EQ(zTrussKey, 0x504u);
    // With hand rings the lifting points on trusses get no dimensions.
    panel->ownSetting->createHandRings = true;
    DimProcessor q;
    labels.clear();
    ASSERT_TRUE(panel->addEditDimensionItems(q, labels));
    EXPECT_TRUE(plainRows(q).empty());
}

TEST_F(EditDimensionItems, ViewSideMovesOuterRowsAndPicksTheBarEnd)
{
    // A slanted X bar: its first end at z 0.4, its last at z 0.42.
    auto x = panel->rxBars->copyRebarList(true);
    x[1]->editShape().lines[0].vertices[1].z = 0.02f;
    const auto coordinates = [&](const DimProcessor& p, size_t list) {
        std::vector<float> out;
        for (const auto& item : p.outerItems[list]) out.push_back(item->coordinate);
        std::sort(out.begin(), out.end());
        return out;
    };
    {
        ASSERT_FALSE(panel->viewSideFlag());
        DimProcessor p;
        std::vector<EditDimLabel> labels;
        ASSERT_TRUE(panel->addEditDimensionItems(p, labels));
        EXPECT_EQ(p.outerItems[2].size(), 3u);
        EXPECT_NEAR(coordinates(p, 2)[1], 0.4f, 1e-5f);
        EXPECT_EQ(p.sideOptions, (std::array<uint32_t, 4>{19, 19, 19, 18}));
    }
    panel->setOrientation(VORN::Quaternion(VORN::Radian(float(M_PI)), VORN::Vector3::UNIT_Y), false);
    ASSERT_TRUE(panel->viewSideFlag());
    DimProcessor p;
    std::vector<EditDimLabel> labels;
    ASSERT_TRUE(panel->addEditDimensionItems(p, labels));
    // X bars on the right row at their last vertex, Z bars and the Z truss on the bottom row,
    // the X trusses on the left row.
    EXPECT_EQ(p.outerItems[3].size(), 3u);
    EXPECT_NEAR(coordinates(p, 3)[1], 0.42f, 1e-5f);
    EXPECT_EQ(p.outerItems[0].size(), 4u);
    EXPECT_EQ(p.outerItems[2].size(), 2u);
    EXPECT_EQ(p.sideOptions, (std::array<uint32_t, 4>{19, 19, 18, 19}));
}

TEST_F(EditDimensionItems, OpeningLabelsFromElementSix)
{
    {
        DimProcessor p;
        panel->buildEditDimensions(p);
    }
    ASSERT_TRUE(panel->labelBatch);
    std::vector<std::shared_ptr<TextElement>> e = panel->labelBatch->snapshot();
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(e[6]->text.asUTF8(), "XH");
    EXPECT_EQ(e[7]->text.asUTF8(), "HX-86");
    EXPECT_EQ(e[8]->text.asUTF8(), "ZSJ");
    for (size_t i = 6; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(e[i]->visible);
        EXPECT_FLOAT_EQ(e[i]->fontSize, 0.06f);
        EXPECT_EQ(e[i]->requestedSize, (std::array<float, 2>{5.0f, 0.06f}));
        EXPECT_EQ(e[i]->hAlign, 1);
        EXPECT_EQ(e[i]->vAlign, 1);
        EXPECT_EQ(e[i]->lineAlign, 1);
        EXPECT_FLOAT_EQ(e[i]->frameWidth, 0.002f);
        EXPECT_FLOAT_EQ(e[i]->contentMargin, 0.01f);
        EXPECT_EQ(e[i]->spaceMode, 1);
        EXPECT_FLOAT_EQ(e[i]->textColour.r, 132 / 255.0f);
        EXPECT_FLOAT_EQ(e[i]->textColour.g, 112 / 255.0f);
        EXPECT_FLOAT_EQ(e[i]->textColour.b, 1.0f);
    }
    // The unnamed box sits at (0.35, 0.35) of the panel.
    EXPECT_NEAR(e[6]->position.x, 0.35f, 0.11f);
    EXPECT_NEAR(e[6]->position.z, 0.35f, 0.11f);
    // Without the named box the sleeve moves up to element 7 and element 8 is hidden.
    panel->baseOutline.lines.erase(panel->baseOutline.lines.begin() + 2);
    {
        DimProcessor p;
        panel->buildEditDimensions(p);
    }
    e = panel->labelBatch->snapshot();
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(e[7]->text.asUTF8(), "ZSJ");
    EXPECT_TRUE(e[7]->visible);
    EXPECT_FALSE(e[8]->visible);
    // TC panels use the smaller label height.
    panel->ownSetting->slabType = 2;
    {
        DimProcessor p;
        panel->buildEditDimensions(p);
    }
    EXPECT_FLOAT_EQ(panel->labelBatch->snapshot()[6]->fontSize, 0.03f);
}

TEST_F(EditDimensionItems, WithoutZBarsNothingAndLabelsUntouched)
{
    {
        DimProcessor p;
        panel->buildEditDimensions(p);
    }
    ASSERT_FALSE(panel->editDimensions->items().empty());
    panel->rzBars->clear();
    panel->baseOutline.lines.pop_back();
    DimProcessor p;
    std::vector<EditDimLabel> labels;
    EXPECT_FALSE(panel->addEditDimensionItems(p, labels));
    EXPECT_TRUE(labels.empty());
    DimProcessor q;
    panel->buildEditDimensions(q);
    EXPECT_TRUE(panel->editDimensions->items().empty());
    EXPECT_EQ(panel->labelBatch->snapshot()[6]->text.asUTF8(), "XH");
    EXPECT_TRUE(panel->labelBatch->snapshot()[8]->visible);
}

TEST_F(EditDimensionItems, BindingCallsItsHandlerAndOutlivesNoPanel)
{
    const DimEditBinding call{H::bottomBar, panel->rxBars, 0, panel};
    call(0.05f, VORN::Vector3(0, 0, 0.05f), nullptr);
    const auto bars = pipeline::live(panel->rxBars);
    std::vector<float> z;
    for (const auto& b : bars)
        if (!b->removed) z.push_back(b->offset.z);
    ASSERT_FALSE(z.empty());
    EXPECT_NEAR(z.front(), 0.05f, 1e-4f);
    // A binding whose panel is gone does nothing.
    DimEditBinding orphan{H::bottomBar, nullptr, 0, {}};
    orphan(0.05f, VORN::Vector3(0, 0, 0.05f), nullptr);
}

// The callable forms of the processor against the plain ones.
TEST(DimProcessorCallable, FormsMirrorThePlainOperations)
{
    const DimEditBinding call{H::holeEdge, nullptr, 7, {}};
    DimProcessor p;
    p.mergeTolerance = 0.01f;
    // Plain spans within the merge tolerance merge; callable ones never do.
    p.addOuterDim(0, {0, 0}, {0, 1}, 0, 4, 0);
    p.addOuterDim(0, {0.005f, 0}, {0.005f, 1}, 0, 4, 0);
    EXPECT_EQ(p.outerItems[0].size(), 1u);
    p.addOuterDimCallable(call, 0, {0.004f, 0}, {0.004f, 1}, 0.02f, 4);
    ASSERT_EQ(p.outerItems[0].size(), 2u);
    EXPECT_EQ(p.outerItems[0][1]->flags, 0x104u);
    EXPECT_TRUE(p.outerItems[0][1]->movableAsSegmentEnd());
    EXPECT_TRUE(p.outerItems[0][1]->movableAsSegmentStart());
    EXPECT_EQ(p.avoidByX.size(), 1u);

    // Inner segments: a segment whose points differ across gives four positions, one along an
    // axis only its first; flag word 0 only the avoid spans.
    p.addInnerDimCallable(call, {0, 0}, {1, 0.5f}, 0.01f, 8, 1);
    size_t count = p.innerRowSets[0].back().size() + p.innerRowSets[1].back().size();
    EXPECT_EQ(count, 4u);
    for (const auto& set : {p.innerRowSets[0].back(), p.innerRowSets[1].back()})
        for (const auto& item : set) {
            EXPECT_EQ(item->flags, 0x108u);
            EXPECT_TRUE(item->movableAsSegmentEnd());
            EXPECT_FALSE(item->movableAsSegmentStart());
        }
    p.clearInnerRows();
    p.addInnerDimCallable(call, {0, 0.2f}, {1, 0.2f}, 0, 4);
    EXPECT_EQ(p.innerRowSets[1].back().size(), 1u);
    EXPECT_TRUE(p.innerRowSets[0].back().empty());
    const size_t spans = p.avoidByY.size();
    p.addInnerDimCallable(call, {0, 0.3f}, {1, 0.3f}, 0.01f, 0);
    EXPECT_EQ(p.innerRowSets[1].back().size(), 1u);
    EXPECT_EQ(p.avoidByY.size(), spans + 1);

    // Inner points: the caller's geometry, the call sides given (3 by default).
    p.addInnerPointDimCallable(call, 1, {0.5f, 0.25f}, 0.1f, 0.05f, 0x200 | 2, 2);
    const auto& point = p.innerRowSets[1].back().back();
    EXPECT_FLOAT_EQ(point->coordinate, 0.25f);
    EXPECT_FLOAT_EQ(point->rangeStart, 0.4f);
    EXPECT_FLOAT_EQ(point->rangeEnd, 0.6f);
    EXPECT_EQ(point->flags, 0x302u);
    EXPECT_FALSE(point->movableAsSegmentEnd());
    EXPECT_TRUE(point->movableAsSegmentStart());
    p.addInnerPointDimCallable(call, 0, {0.5f, 0.25f}, 0.1f, 0, 4);
    EXPECT_EQ(static_cast<const Callable&>(*p.innerRowSets[0].back().back()).dragBits(), 3);
    EXPECT_EQ(static_cast<const Callable&>(*p.innerRowSets[0].back().back()).callable().index, 7);
}

}  // namespace
}  // namespace zel
