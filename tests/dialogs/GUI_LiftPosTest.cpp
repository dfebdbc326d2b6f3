// The lifting position panel without its windows: positions of a region's panels and directions
// of panels, columns and beams, each in one undo step.
#include "dialogs/GUI_LiftPos.h"

#include <gtest/gtest.h>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

TEST(GUI_LiftPos, PositionsAndDirectionsInOneUndoStep)
{
    ObjectManager manager;
    UndoStack stack;
    GUI_LiftPos panel;
    auto region = std::make_shared<Plate>();
    for (int i = 0; i < 3; ++i)
        region->addChild(std::make_shared<subPlate>());
    const auto panels = region->childrenOfType<subPlate>();
    auto beam = std::make_shared<Beam2>();
    auto column = std::make_shared<Column2>();

    // One call on the region reaches its three panels, and a single undo takes them all from 3
    // back to 5, so they share one record.
    ASSERT_NE(panel.choosePosition({region}, 3), nullptr);
    for (subPlate* p : panels)
        EXPECT_EQ(p->orientationMarkAnchor, 3);
    stack.undo();
    for (subPlate* p : panels)
        EXPECT_EQ(p->orientationMarkAnchor, 5);
    stack.redo();
    for (subPlate* p : panels)
        EXPECT_EQ(p->orientationMarkAnchor, 3);

    // Only the first selected object counts; a beam first changes nothing, as do bad positions.
    EXPECT_EQ(panel.choosePosition({beam, region}, 7), nullptr);
    EXPECT_EQ(panel.choosePosition({}, 7), nullptr);
    // With 0 refused and 9 accepted further down, this marks the upper end of the valid positions.
    EXPECT_EQ(panel.choosePosition({region}, 10), nullptr);
    EXPECT_EQ(panels[0]->orientationMarkAnchor, 3);
    // This is the same object as panels[0]. Selected itself, it changes alone: it goes to 1 while
    // panels[1] keeps 3.
    std::shared_ptr<BaseObject> first = region->children.front();
    ASSERT_NE(panel.choosePosition({first, beam}, 1), nullptr);
    EXPECT_EQ(panels[0]->orientationMarkAnchor, 1);
    EXPECT_EQ(panels[1]->orientationMarkAnchor, 3);

    // Angles are stored within one turn: 450 - 360 = 90, and a full 360 becomes 0.
    const std::pair<const char*, int> angles[] = {{"450", 90}, {"360", 0}, {"30", 30}};
    for (auto [text, stored] : angles) {
        // Unlike a position, a direction goes to the whole selection. The first panel is reached
        // twice, through its region and by itself, and must still end with the same angle.
        ASSERT_NE(panel.applyDirection({region, first, column, beam}, text), nullptr) << text;
        for (subPlate* p : panels)
            EXPECT_EQ(p->orientationMarkAngle, stored);
        EXPECT_EQ(column->orientationMarkAngle, stored);
        EXPECT_EQ(beam->orientationMarkAngle, stored);
    }
    // Takes back the last round only, from 30 to the 0 that "360" stored, not to the state before
    // the loop.
    stack.undo();
    EXPECT_EQ(beam->orientationMarkAngle, 0);
    EXPECT_EQ(panels[2]->orientationMarkAngle, 0);
    // An empty angle records nothing.
    EXPECT_EQ(panel.applyDirection({beam}, ""), nullptr);
    // Text that merely starts with a number is refused whole; 12 is not stored.
    EXPECT_EQ(panel.applyDirection({beam}, "12a"), nullptr);
    EXPECT_EQ(beam->orientationMarkAngle, 0);

    BaseObject& b = *beam;
    EXPECT_FALSE(GUI_LiftPos::setLiftPosition(b, 0));
    EXPECT_TRUE(GUI_LiftPos::setLiftPosition(b, 9));
    // Negative angles wrap upwards: -30 + 360 = 330.
    GUI_LiftPos::setLiftDirection(b, -30);
    EXPECT_EQ(b.orientationMarkAngle, 330);
}

}  // namespace
}  // namespace zel
