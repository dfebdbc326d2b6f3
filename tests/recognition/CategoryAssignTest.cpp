#include <gtest/gtest.h>

#include "RecordingConsole.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace zel {
namespace {

using VORN::Vector3;

std::shared_ptr<Shape3D> layerEntity()
{
    auto shape = makeShape3D();
    shape->outline = std::make_shared<MultiLine>();
    shape->outline->addPoint(Vector3(0, 0, 0), 0);
    shape->outline->addPoint(Vector3(1, 0, 0), 0);
    shape->outline->closeCurrentLine(false);
    return shape;
}

struct AssignDrawing {
    StrReferenceGraph drawing;
    std::shared_ptr<Shape3D> colu1 = layerEntity(), colu2 = layerEntity(), beam = layerEntity(), other = layerEntity();
    std::shared_ptr<TextBatch> axisTexts = TextBatch::create();
    AssignDrawing()
    {
        drawing.entityLayerMap["COLU"] = {colu1, colu2};
        drawing.entityLayerMap["BEAM"] = {beam};
        drawing.entityLayerMap["Z"] = {other};
        axisTexts->addText()->setTextUtf8("A");
        drawing.textLayerMap["AXIS"] = {axisTexts};
        drawing.refreshDisplay();
    }
};

TEST(CategoryAssign, LayerJoinsACategoryWithOneUndoStep)
{
    UndoStack stack;
    testsupport::RecordingConsole console;
    AssignDrawing d;
    const Colour3 grey = d.colu2->customColour;
    UndoBase* group = nullptr;
    d.drawing.assignLayersToCategory({d.colu1}, 0, group);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0].text, "已添加  COLU    (柱层)");
    EXPECT_EQ(console.lines[0].level, 3);
    EXPECT_EQ(console.lines[0].colour, "FF000000");
    EXPECT_EQ(d.drawing.entityCategory(0), (std::vector<std::shared_ptr<BaseObject>>{d.colu1, d.colu2}));
    const Colour3 columnColour{7 / 255.0f, 69 / 255.0f, 119 / 255.0f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(d.colu2->customColour[size_t(i)], columnColour[size_t(i)], 1e-3);
    EXPECT_EQ(d.colu2->optionMask & 0x1u, 0u);  // no longer pickable
    EXPECT_NE(d.beam->optionMask & 0x1u, 0u);

    stack.undo();
    EXPECT_TRUE(d.drawing.entityCategory(0).empty());
    EXPECT_EQ(d.colu2->customColour, grey);
    EXPECT_NE(d.colu2->optionMask & 0x1u, 0u);
    stack.redo();
    EXPECT_EQ(d.drawing.entityCategory(0).size(), 2u);
    EXPECT_EQ(d.colu2->optionMask & 0x1u, 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(d.colu2->customColour[size_t(i)], columnColour[size_t(i)], 1e-3);
}

TEST(CategoryAssign, MessagesAndWhatChangesNothing)
{
    UndoStack stack;
    testsupport::RecordingConsole console;
    AssignDrawing d;
    UndoBase* group = nullptr;
    d.drawing.assignTextLayersToCategory({}, 0, group);  // only entities picked: nothing
    d.drawing.assignLayersToCategory({}, 0, group);
    EXPECT_TRUE(console.lines.empty());
    EXPECT_EQ(group, nullptr);

    d.drawing.assignTextLayersToCategory({d.axisTexts}, 0, group);
    d.drawing.assignLayersToCategory({d.beam}, 16, group);
    StrReferenceGraph::Range r;
    r.max[0] = r.max[2] = 2;
    d.drawing.assignRange(r, 5, group);
    ASSERT_EQ(console.lines.size(), 3u);
    EXPECT_EQ(console.lines[0].text, "已添加  AXIS    (轴线及轴号层)(文字)");
    EXPECT_EQ(console.lines[1].text, "已添加  BEAM    ()");
    EXPECT_EQ(console.lines[2].text, "已添加 图纸范围");
    EXPECT_EQ(d.drawing.ranges[5].size(), 1u);
    EXPECT_FALSE(d.axisTexts->pickable);
    // All three form one undo entry: one undo takes them back together.
    stack.undo();
    EXPECT_TRUE(d.drawing.ranges[5].empty());
    EXPECT_TRUE(d.drawing.entityCategory(16).empty());
    EXPECT_TRUE(d.drawing.textCategories[0].empty());
    EXPECT_TRUE(d.axisTexts->pickable);
}

TEST(CategoryAssign, AssigningALayerTwiceListsItTwice)
{
    UndoStack stack;
    testsupport::RecordingConsole console;
    AssignDrawing d;
    UndoBase* first = nullptr;
    d.drawing.assignLayersToCategory({d.beam}, 1, first);
    UndoBase* second = nullptr;
    d.drawing.assignLayersToCategory({d.beam}, 1, second);
    EXPECT_EQ(d.drawing.entityCategory(1), (std::vector<std::shared_ptr<BaseObject>>{d.beam, d.beam}));
    stack.undo();
    EXPECT_EQ(d.drawing.entityCategory(1).size(), 1u);
}

TEST(CategoryAssign, CableBoxesTakeTheChosenLibraryEntryClamped)
{
    UndoStack stack;
    testsupport::RecordingConsole console;
    PropertyLibrary& library = getPropertyLibrary(kPropertyCableBox);
    for (const char* name : {"assign-a", "assign-b", "assign-c"})
        library.getOrCreate(name);
    const auto records = library.snapshot();
    static int32_t choice = 0;
    StrReferenceGraph::chosenBuiltInEntry = [](int) { return choice; };
    for (const int32_t pick : {7, -3, 1}) {
        AssignDrawing d;
        choice = pick;
        UndoBase* group = nullptr;
        d.drawing.assignLayersToCategory({d.colu1}, 5, group);
        const size_t expected = pick < 0 ? 0 : std::min<size_t>(size_t(pick), records.size() - 1);
        EXPECT_EQ(d.colu1->outline->cableBox, records[expected]) << pick;
        EXPECT_EQ(d.colu2->outline->cableBox, records[expected]) << pick;
        EXPECT_FALSE(d.beam->outline->cableBox);
        // Clearing the category clears the links; undo brings list and links back.
        UndoBase* clear = nullptr;
        d.drawing.clearCategory(5, clear);
        EXPECT_FALSE(d.colu1->outline->cableBox);
        EXPECT_TRUE(d.drawing.entityCategory(5).empty());
        stack.undo();
        EXPECT_EQ(d.colu1->outline->cableBox, records[expected]);
        EXPECT_EQ(d.drawing.entityCategory(5).size(), 2u);
        // Undoing the assignment itself takes the links away with the list; redo gives both.
        stack.undo();
        EXPECT_FALSE(d.colu2->outline->cableBox);
        EXPECT_TRUE(d.drawing.entityCategory(5).empty());
        stack.redo();
        EXPECT_EQ(d.colu2->outline->cableBox, records[expected]);
        EXPECT_EQ(d.drawing.entityCategory(5).size(), 2u);
    }
    StrReferenceGraph::chosenBuiltInEntry = nullptr;
}

TEST(CategoryAssign, ReplacingATextCategoryIsOneUndoStep)
{
    UndoStack stack;
    AssignDrawing d;
    auto more = TextBatch::create();
    more->addText()->setTextUtf8("B");
    d.drawing.textLayerMap["NOTE"] = {more};
    auto& list = d.drawing.textCategories[5];
    d.drawing.replaceTextCategory(list, {d.axisTexts, more}, {});
    EXPECT_EQ(list.size(), 2u);
    stack.undo();
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace zel
