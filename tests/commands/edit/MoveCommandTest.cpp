/*
 * Runs the "move" command from base point to target point and compares positions, mostly byte for
 * byte. The first click sets the base point and opens an undo record, hovering previews the move,
 * and a second click or a typed distance closes the record. Cancelling or a failure on the way
 * must restore the members and leave no open record. The selection can hold whole objects, outline
 * lines of a shape and single bars, which are moved by different routes.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "model/ObjectFactories.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRecordText.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/Plate.h"
#include "slab/plateSplitData.h"

using namespace zel;
using edittest::EditTest;
using edittest::bytesOf;
using edittest::localPosition;
using edittest::make;
using VORN::Vector3;

namespace {

// A lone number is a distance from the base point towards the cursor, so the cursor must be placed
// before the text is typed.
TEST_F(EditTest, TypedDistanceTowardsTheCursorMovesOnceAndUndoesInOneStep)
{
    auto floor = make(0x10);
    auto beam = make(0x200, floor);
    beam->setPositionPlain(Vector3(2, 0, 3));
    select({beam});
    type("move");
    EXPECT_EQ(activeKeyword(), "move");
    click(0, 0, 0);
    EXPECT_TRUE(newestOpen());
    host.cursor = Vector3(5, 0, 0);
    // 1000 typed units are 1.0 in model units. With the cursor along +x the beam goes from x = 2
    // to x = 3.
    type("1000");
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(bytesOf(localPosition(*beam)), bytesOf(Vector3(3, 0, 3)));
    EXPECT_TRUE(printed(" 移动到目标点 ： X=1000 , Y=0 , Z=0"));
    ASSERT_EQ(undoCount(), 1u);
    EXPECT_FALSE(newestOpen());
    undo.undo();
    EXPECT_EQ(bytesOf(localPosition(*beam)), bytesOf(Vector3(2, 0, 3)));
    undo.redo();
    EXPECT_EQ(bytesOf(localPosition(*beam)), bytesOf(Vector3(3, 0, 3)));
    // The option bit cleared during the move is set again.
    EXPECT_TRUE(beam->optionMask & 0x10);
}

// Real members moved by clicks: undo gives back each member's state text byte for byte and redo
// the moved one; the moved record saved and loaded into a fresh member saves the same bytes.
TEST_F(EditTest, MovedMembersUndoRedoAndReloadToTheSameStateTexts)
{
    auto floor = make(0x10);
    std::vector<std::shared_ptr<BaseObject>> members;
    for (uint32_t kind : {Beam2::kTypeFlag, Column2::kTypeFlag, Plate::kTypeFlag}) {
        auto member = makeObjectByType(kind);
        ASSERT_NE(member, nullptr) << kind;
        floor->addChild(member);
        if (auto* region = dynamic_cast<Plate*>(member.get()))
            region->splitData = std::make_shared<plateSplitData>();  // a region without one saves no record
        // Members start at x = 0, 0.5 and 1.0, so a mixed-up order would show in the position
        // checks.
        member->setPositionPlain(Vector3(0.5f * float(members.size()), 0, 1.25f));
        members.push_back(member);
    }
    // Saves the members in list order; the same lambda is used before the move, after it, and
    // after undo and redo, so the lists compare entry by entry.
    const auto texts = [&] {
        std::vector<std::string> all;
        for (const auto& m : members)
            all.push_back(saveObjectToString(*m));
        return all;
    };
    const std::vector<std::string> before = texts();
    select(members);
    type("move");
    click(0, 0, 0);
    // A preview at another place comes before the target click. The result must be the start plus
    // the clicked offset alone: z = 1.25 - 0.75 = 0.5, with nothing of the 0.2 left.
    hover(0.7f, 0, 0.2f);
    click(1.5f, 0, -0.75f);
    EXPECT_FALSE(manager->hasActiveCommand());
    ASSERT_EQ(undoCount(), 1u);
    const std::vector<std::string> moved = texts();
    for (size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(members[i]->getTypeFlag());
        EXPECT_NE(moved[i], before[i]);
        const Vector3 at = localPosition(*members[i]);
        EXPECT_NEAR(at.x, 0.5f * float(i) + 1.5f, 1e-6f);
        EXPECT_EQ(at.y, 0.0f);
        EXPECT_NEAR(at.z, 0.5f, 1e-6f);
    }
    undo.undo();
    EXPECT_EQ(texts(), before);
    undo.redo();
    EXPECT_EQ(texts(), moved);
    // As a reopened project: the moved members are gone and fresh ones read their records.
    undo.clear();
    // Lets go of the selection before the members are taken off the floor.
    select({});
    for (size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(i);
        // The kind is read first, because the member is released two lines further on.
        const uint32_t kind = members[i]->getTypeFlag();
        floor->removeChild(members[i].get(), false);
        members[i].reset();
        auto reloaded = makeObjectByType(kind);
        floor->addChild(reloaded);
        loadObjectFromString(*reloaded, moved[i]);
        // A loaded object writes a fresh running id: it takes back the one it was read with.
        reloaded->runtimeId = reloaded->fileId;
        EXPECT_EQ(saveObjectToString(*reloaded), moved[i]);
    }
}

// Positions are local to the owner, so the plate's move already carries the panel. Moving the
// panel as well would shift it twice, to 5 in world x instead of 3.
TEST_F(EditTest, ChildSelectedWithItsOwnerMovesOnlyWithTheOwner)
{
    auto floor = make(0x10);
    auto plate = make(0x80000, floor);
    auto panel = make(0x100000, plate);
    panel->setPositionPlain(Vector3(1, 0, 1));
    select({plate, panel});
    type("move");
    click(0, 0, 0);
    click(2, 0, 0);
    EXPECT_EQ(bytesOf(localPosition(*plate)), bytesOf(Vector3(2, 0, 0)));
    EXPECT_EQ(bytesOf(localPosition(*panel)), bytesOf(Vector3(1, 0, 1)));
}

// An object that only carries the bar group's type flag, moved inside a panel, moves as itself:
// only a real bar group has its plan position handed to its bars, where a cast by the flag read
// the smaller object's memory as a group's bar lists.
TEST_F(EditTest, AnObjectWithTheBarGroupFlagMovedInsideAPanelMovesAsItself)
{
    auto floor = make(0x10);
    auto plate = make(0x80000, floor);
    auto panel = make(0x100000, plate);
    auto standIn = make(0x2, panel);
    select({standIn});
    type("move");
    click(0, 0, 0);
    click(2, 0, 0);
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(bytesOf(localPosition(*standIn)), bytesOf(Vector3(2, 0, 0)));
    undo.undo();
    EXPECT_EQ(bytesOf(localPosition(*standIn)), bytesOf(Vector3(0, 0, 0)));
}

// A move of zero length still counts as a finished command: its record is closed and stays on the
// stack.
TEST_F(EditTest, MoveToTheBasePointStillLeavesOneClosedStep)
{
    auto floor = make(0x10);
    auto column = make(0x2000, floor);
    select({column});
    type("move");
    click(1, 0, 1);
    click(1, 0, 1);
    EXPECT_EQ(undoCount(), 1u);
    EXPECT_FALSE(newestOpen());
}

// Covers the three selection routes at once. Restoring must give back the saved values, since
// adding offsets and subtracting them again could leave rounding in the last bits.
TEST_F(EditTest, EscapeAfterPreviewsPutsEverythingBackBitForBit)
{
    auto floor = make(0x10);
    auto beam = make(0x200, floor);
    beam->setPositionPlain(Vector3(0.1f, 0.2f, 0.3f));
    auto shape = makeShape3D();
    floor->addChild(shape);
    SingleLine line;
    line.addPoint(Vector3(0.1f, 0, 0.7f));
    line.addPoint(Vector3(1.3f, 0, 0.9f));
    shape->outline->addLine(line);
    auto batch = makeObject<RebarBatch>();
    floor->addChild(batch);
    auto bar = batch->addRebar(RebarKind::Plain);
    bar->assignOffset(Vector3(0.01f, 0.02f, 0.03f));
    const auto beamBefore = bytesOf(localPosition(*beam));
    const auto lineBefore = bytesOf(shape->outline->lines[0].vertices[1].position());
    const auto barBefore = bytesOf(bar->offset);

    select({beam});
    host.mainSelection.outlineLines[shape] = {0};
    // The bar is entered with an empty index set here, while the next test but none of the
    // previews above uses index 0.
    host.mainSelection.rebarParts[bar] = {};
    // An older record that the cancelled move must leave alone; it is the one still counted at the
    // end.
    undo.push(FillValueUndo2::create([] {}, false));
    type("move");
    click(0.1f, 0, 0.1f);
    // Uneven offsets in both directions, which would leave traces if one preview were built on the
    // last.
    for (float x : {0.33f, 1.7f, -2.9f, 0.123f, 7.77f})
        hover(x, 0.01f * x, -x / 3);
    // Proves that the previews really moved the beam; without it the comparison after cancelling
    // could pass on a move that never happened.
    EXPECT_NE(bytesOf(localPosition(*beam)), beamBefore);
    manager->cancelAll();
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(bytesOf(localPosition(*beam)), beamBefore);
    EXPECT_EQ(bytesOf(shape->outline->lines[0].vertices[1].position()), lineBefore);
    EXPECT_EQ(bytesOf(bar->offset), barBefore);
    EXPECT_EQ(undoCount(), 1u);
    EXPECT_FALSE(newestOpen());
}

// Neither the batch's holder nor the shape is selected as an object, so the bar and the line must
// move by themselves.
TEST_F(EditTest, BarsAndLinesPickedInsideTheirHoldersMoveAndUndo)
{
    auto floor = make(0x10);
    auto holder = make(0x200, floor);
    auto batch = makeObject<RebarBatch>();
    holder->addChild(batch);
    auto bar = batch->addRebar(RebarKind::Plain);
    auto shape = makeShape3D();
    floor->addChild(shape);
    SingleLine a, b;
    a.addPoint(Vector3(0, 0, 0));
    a.addPoint(Vector3(1, 0, 0));
    b.addPoint(Vector3(0, 0, 1));
    b.addPoint(Vector3(1, 0, 1));
    shape->outline->addLine(a);
    shape->outline->addLine(b);
    host.mainSelection.rebarParts[bar] = {0};
    // Index 1 picks line b. Its start goes from z = 1 to 1.5 while line a stays at 0.
    host.mainSelection.outlineLines[shape] = {1};
    type("move");
    click(0, 0, 0);
    click(0, 0, 0.5f);
    EXPECT_EQ(bytesOf(bar->offset), bytesOf(Vector3(0, 0, 0.5f)));
    EXPECT_EQ(bytesOf(shape->outline->lines[1].vertices[0].position()), bytesOf(Vector3(0, 0, 1.5f)));
    EXPECT_EQ(bytesOf(shape->outline->lines[0].vertices[0].position()), bytesOf(Vector3(0, 0, 0)));
    undo.undo();
    EXPECT_EQ(bytesOf(bar->offset), bytesOf(Vector3::ZERO));
    EXPECT_EQ(bytesOf(shape->outline->lines[1].vertices[0].position()), bytesOf(Vector3(0, 0, 1)));
}

// The good member comes before the failing one in the selection, so it may already have been
// shifted when the exception is thrown, and it must be back at zero afterwards.
TEST_F(EditTest, FailureDuringTheMoveLeavesNoOpenRecordBehind)
{
    auto floor = make(0x10);
    auto good = make(0x200, floor);
    auto bad = make(0x200, floor);
    select({good, bad});
    type("move");
    click(0, 0, 0);
    ASSERT_TRUE(newestOpen());
    // Set after the base point, so the command starts normally and the failure falls into the
    // preview.
    bad->failMoves = true;
    // The exception reaches the caller, but the command has to be stopped and its record dropped
    // by then.
    EXPECT_THROW(hover(1, 0, 0), std::runtime_error);
    EXPECT_FALSE(manager->activeCommand() && manager->activeCommand()->isRunning());
    EXPECT_FALSE(newestOpen());
    EXPECT_EQ(undoCount(), 0u);
    EXPECT_EQ(bytesOf(localPosition(*good)), bytesOf(Vector3::ZERO));
    // The stack takes the next edit.
    EXPECT_TRUE(undo.push(FillValueUndo2::create([] {}, false)));
}

TEST_F(EditTest, InvalidPointTextKeepsTheStep)
{
    auto floor = make(0x10);
    select({make(0x200, floor)});
    type("move");
    Command_Base* move = manager->activeCommand();
    ASSERT_NE(move, nullptr);
    EXPECT_FALSE(move->acceptsInput("abc"));
    // Four numbers are no point. The message is printed and the command keeps waiting at step 1.
    move->onInput("1,2,3,4");
    EXPECT_TRUE(printed("参数错误，请重新输入......"));
    EXPECT_EQ(move->stepPosition(), 1);
}

}  // namespace
