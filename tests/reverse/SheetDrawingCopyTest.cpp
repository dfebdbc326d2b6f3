// Each sheet's copy of its reinforcement plan at generation: which lines and texts are copied,
// where they land, the categories of the copied layers, the moved mark texts, and a reference
// drawing that is the same before and after.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "DetailSheetFixture.h"
#include "RecordingConsole.h"
#include "foundation/ArchiveWriter.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "reverse/ParmTabSearchProssor.h"

using namespace zel;
using testsupport::SheetDrawing;

namespace {

std::string bytesOf(const StrReferenceGraph& g)
{
    ArchiveWriter w;
    g.save(w);
    return w.bytes();
}

class SheetDrawingCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.reset();
        manager.currentBuilding().addFloor(1);
        os::setMessageBoxBackend(&boxes);
        proc.refGraph = drawing.graph.get();
        // The reinforcement plan's box: x 10..16, z 0..4.
        drawing.addEntity("PC-X底筋", {3},
                          {{{11, 1}, {20, 1}},      // starts inside, leaves the box: copied whole
                           {{8, 2}, {12, 2}},       // starts outside, crosses it: not copied
                           {{16, 4}, {15, 3}}});    // starts on the corner: copied
        drawing.addEntity("PC-洞", {21}, {{{12, 3}, {13, 3}, {13, 3.5f}}});
        drawing.addEntity("PC-图框", {0}, {{{0, 0}, {30, 0}}});  // outside: no layer
        onEdge = drawing.addText("PC-text", 10, 2, "边");
        outside = drawing.addText("PC-text", 9.9f, 2, "外");
        formworkMark = drawing.addText("PC-text", 30, 2, "XH1");

        sheet = newDrawingRecord();
        sheet->result = makeAttachedDataRecord();
        sheet->result->plate->number = "B1";
        sheet->result->plate->length = 6;
        sheet->result->plate->width = 4;
        sheet->result->plate->thickness = 0.06f;
        SheetView plan;
        plan.kind = 1;
        plan.clusterRect = {10, 4, 16, 0};
        auto item = std::make_shared<textItem>();
        item->source = formworkMark.get();
        item->flag = true;
        item->point = {-17, 0, 1};  // stands at (13, 3) in the reinforcement plan
        plan.texts.push_back(item);
        SheetMark mark;
        mark.text = item.get();
        plan.embedMarks.push_back(mark);
        sheet->views.push_back(plan);
        proc.sheets.push_back(sheet);
    }
    void TearDown() override { os::setMessageBoxBackend(nullptr); }

    testsupport::RecordingConsole console;
    ObjectManager manager;
    UndoStack undo;
    os::ScriptedMessageBoxes boxes;
    SheetDrawing drawing;
    std::shared_ptr<TextElement> onEdge, outside, formworkMark;
    ParmTabSearchProssor proc;
    DwgDraw_SingleSubPlate* sheet = nullptr;
};

}  // namespace

TEST_F(SheetDrawingCopy, CopiesThePlanIntoTheSlotAndLeavesTheReferenceAsItWas)
{
    const std::string before = bytesOf(*drawing.graph);
    const VORN::Vector3 markBefore = formworkMark->position;
    ASSERT_TRUE(proc.generateReverseModels());
    EXPECT_EQ(bytesOf(*drawing.graph), before);
    EXPECT_EQ(formworkMark->position, markBefore);

    ASSERT_TRUE(sheet->sheetGraph);
    const StrReferenceGraph& g = *sheet->sheetGraph;
    // The slot lies at the origin: everything moves by (-10, 0, 0).
    ASSERT_EQ(g.entityLayerMap.count("PC-X底筋"), 1u);
    ASSERT_EQ(g.entityLayerMap.count("PC-图框"), 0u);
    const auto& bars = static_cast<const Shape3D&>(*g.entityLayerMap.at("PC-X底筋").front());
    ASSERT_EQ(bars.outline->lines.size(), 2u);
    EXPECT_FLOAT_EQ(bars.outline->lines[0].vertices[0].position().x, 1);
    EXPECT_FLOAT_EQ(bars.outline->lines[0].vertices[1].position().x, 10);  // beyond the box, kept
    EXPECT_FLOAT_EQ(bars.outline->lines[1].vertices[0].position().x, 6);
    EXPECT_FLOAT_EQ(bars.outline->lines[1].vertices[0].position().z, 4);

    const auto category = [&](int c, const std::string& layer) {
        const auto it = g.objectLists.find(c);
        if (it == g.objectLists.end())
            return false;
        for (const auto& e : it->second)
            if (e == g.entityLayerMap.at(layer).front())
                return true;
        return false;
    };
    EXPECT_TRUE(category(3, "PC-X底筋"));
    EXPECT_FALSE(category(21, "PC-X底筋"));
    EXPECT_TRUE(category(21, "PC-洞"));

    ASSERT_EQ(g.textLayerMap.count("PC-text"), 1u);
    const auto texts = g.textLayerMap.at("PC-text").front()->snapshot();
    ASSERT_EQ(texts.size(), 2u);  // the edge text and the moved mark; not the one outside
    EXPECT_EQ(texts[0]->text.asUTF8(), "边");
    EXPECT_NEAR(texts[0]->position.x, 0, 1e-5);
    EXPECT_EQ(texts[1]->text.asUTF8(), "XH1");
    EXPECT_NEAR(texts[1]->position.x, 3, 1e-5);
    EXPECT_NEAR(texts[1]->position.z, 3, 1e-5);

    // The reverse model keeps the drawing in the sheet only, and carries the results.
    ASSERT_TRUE(sheet->revModel);
    EXPECT_FALSE(sheet->revModel->referenceGraph);
    EXPECT_EQ(sheet->revModel->drawingResult, sheet->result);
}

TEST_F(SheetDrawingCopy, CopiedArcsAreTessellatedWhereTheCopyStands)
{
    auto arcs = drawing.addEntity("PC-弧", {3}, {{{11, 1}, {13, 1}}});
    SingleLine& source = arcs->outline->lines.front();
    source.vertices[1].arcValue = 1.5f;
    source.buildArcCaches();
    ASSERT_FALSE(source.getArcPoints(1, 24).empty());
    ASSERT_TRUE(proc.generateReverseModels());

    ASSERT_TRUE(sheet->sheetGraph);
    ASSERT_EQ(sheet->sheetGraph->entityLayerMap.count("PC-弧"), 1u);
    SingleLine& copy = static_cast<Shape3D&>(*sheet->sheetGraph->entityLayerMap.at("PC-弧").front()).outline->lines.front();
    EXPECT_FLOAT_EQ(copy.vertices[1].arcValue, 1.5f);
    copy.buildArcCaches();
    const std::vector<VORN::Vector3>& points = copy.getArcPoints(1, 24);
    ASSERT_FALSE(points.empty());
    for (const VORN::Vector3& p : points) {
        EXPECT_GE(p.x, 0.99f);  // between the moved ends, x 1..3
        EXPECT_LE(p.x, 3.01f);
    }
}

TEST_F(SheetDrawingCopy, NoReinforcementPlanNoDrawing)
{
    sheet->views.front().kind = 2;
    ASSERT_TRUE(proc.generateReverseModels());
    EXPECT_FALSE(sheet->sheetGraph);
}

TEST_F(SheetDrawingCopy, IndexedAndLiteralScansCopyTheSame)
{
    // More lines in and around the box, in several layers, so that order matters.
    for (int i = 0; i < 40; ++i) {
        const float x = 8.0f + 0.25f * float(i);
        drawing.addEntity(i % 2 ? "PC-Y底筋" : "PC-X底筋", {3}, {{{x, 0.1f * float(i % 9)}, {x + 0.5f, 1}}});
    }
    proc.computeSlotSizes();
    // What was copied, layer by layer, line by line (the records also carry running ids).
    const auto contents = [](const StrReferenceGraph& g) {
        std::string out;
        for (const auto& [layer, entities] : g.entityLayerMap)
            for (const auto& e : entities)
                for (const SingleLine& line : static_cast<const Shape3D&>(*e).outline->lines) {
                    out += layer + ":";
                    for (const SingleLine::Vertex& v : line.vertices)
                        out += std::to_string(v.x) + "," + std::to_string(v.z) + " ";
                    out += "\n";
                }
        for (const auto& [layer, batches] : g.textLayerMap)
            for (const auto& b : batches)
                for (const auto& t : b->snapshot())
                    out += layer + ":" + t->text.asUTF8() + "@" + std::to_string(t->position.x) + "\n";
        return out;
    };
    proc.buildSheetDrawings(true);
    const std::string literal = contents(*sheet->sheetGraph);
    EXPECT_GT(std::count(literal.begin(), literal.end(), '\n'), 20);
    proc.buildSheetDrawings(false);
    EXPECT_EQ(contents(*sheet->sheetGraph), literal);
}

// The grid index finds exactly the lines a walk over every line finds, in the walk's order, for
// boxes anywhere (also beyond the drawing and on cell edges) and for a drawing whose lines all
// start at one x.
TEST(DrawingLineIndexTest, FindsWhatTheWalkFinds)
{
    for (const bool oneColumn : {false, true}) {
        SCOPED_TRACE(oneColumn ? "one x" : "spread");
        SheetDrawing drawing;
        std::vector<std::vector<testsupport::PlanPoint>> lines;
        uint32_t seed = 7;
        const auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (int i = 0; i < 1500; ++i) {
            const float x = oneColumn ? 5.0f : std::round(next() * 400.0f) / 10.0f;
            const float z = std::round(next() * 200.0f) / 10.0f;
            lines.push_back({{x, z}, {x + 0.5f, z}});
        }
        drawing.addEntity("A", {3}, {lines.begin(), lines.begin() + 700});
        drawing.addEntity("B", {3}, {lines.begin() + 700, lines.end()});
        const DrawingLineIndex index(*drawing.graph);
        const SheetRect boxes[] = {{0, 20, 40, 0}, {10, 5, 12.5f, 2.5f}, {5, 10, 5, 0}, {-5, 30, -1, -5}, {39.9f, 20, 45, 19.9f}};
        for (const SheetRect& box : boxes) {
            std::vector<const DrawingLineIndex::Entry*> hits;
            index.collect(box, hits);
            std::vector<const SingleLine*> walk;
            for (const auto& [layer, entities] : drawing.graph->entityLayerMap)
                for (const auto& e : entities)
                    for (const SingleLine& l : static_cast<const Shape3D&>(*e).outline->lines) {
                        const SingleLine::Vertex& v = l.vertices.front();
                        if (box[0] <= v.x && v.x <= box[2] && box[3] <= v.z && v.z <= box[1])
                            walk.push_back(&l);
                    }
            ASSERT_EQ(hits.size(), walk.size()) << box[0] << " " << box[3];
            for (size_t i = 0; i < hits.size(); ++i)
                EXPECT_EQ(hits[i]->line, walk[i]);
        }
    }
}
