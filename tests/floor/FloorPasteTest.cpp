// Pasting members, and a drawing's layers with them, into a floor.
#include <gtest/gtest.h>

#include "floor/FloorLayer.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

using namespace zel;

// One line object sits in two indexes of the source drawing, and one text batch in two others. The
// paste must copy each item once and register that copy where the source had it, so the layer
// entry and the list entry end up as the same new object. Pasting must also leave the source's own
// items unowned.
TEST(FloorPasteTest, DrawingLayersAreCopiedIntoTheMainDrawing)
{
    StrReferenceGraph source;
    auto line = makeObject<Shape3D>();
    line->name = "axis";
    source.entityLayerMap["AXIS"].push_back(line);
    source.objectLists[7].push_back(line);
    auto names = TextBatch::create();
    auto label = names->addText();
    label->setText(VORN::UTFString("B-1"));
    label->position = VORN::Vector3(1, 0, 2);
    source.textLayerMap["NAMES"].push_back(names);
    source.textCategories[4].push_back(names);

    auto floor = makeObject<FloorLayer>();
    // The member list is empty, so only the drawing part of the paste does any work here.
    floor->pasteMembers({}, &source);
    const StrReferenceGraph& target = *floor->mainReferenceDrawing;
    ASSERT_EQ(target.entityLayerMap.at("AXIS").size(), 1u);
    const auto& copy = target.entityLayerMap.at("AXIS")[0];
    EXPECT_NE(copy, line);  // a copy, not the source's item
    EXPECT_EQ(copy->getOwner().lock(), floor);
    ASSERT_EQ(target.objectLists.at(7).size(), 1u);
    EXPECT_EQ(target.objectLists.at(7)[0], copy);
    ASSERT_EQ(target.textCategories[4].size(), 1u);
    // The batch is a different object after the paste, so its content is compared by value: one
    // text, same string, same position.
    const auto texts = target.textCategories[4][0]->snapshot();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(target.textCategories[4][0], names);
    EXPECT_EQ(texts[0]->text.asUTF8(), "B-1");
    EXPECT_EQ(texts[0]->position, VORN::Vector3(1, 0, 2));
    EXPECT_EQ(line->getOwner().lock(), nullptr);  // the source keeps its own
}
