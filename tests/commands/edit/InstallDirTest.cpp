/*
 * Checks how the "installdir" command turns typed text into a stored direction and which kinds of
 * member take it. Objects are selected first, the keyword opens the command, and one accepted line
 * of text ends it. Changed members share a single undo record; a selection with nothing to change
 * leaves none.
 */
#include <memory>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "commands/Command_InstallDir.h"

using namespace zel;
using edittest::EditTest;
using edittest::make;

namespace {

// The text typed and the whole degrees expected in the members.
struct AngleCase {
    const char* typed;
    int stored;
};

TEST_F(EditTest, InstallationAnglesAreNormalisedAndOneUndoTakesAllBack)
{
    // Angles are brought into one turn: -90 + 360 = 270, 720 - 2 * 360 = 0 and 450 - 360 = 90. Of
    // "30,60" the first number counts, and an empty line gives 90.
    const AngleCase cases[] = {{"-90", 270}, {"720", 0}, {"30,60", 30}, {"", 90}, {"450", 90}};
    for (const AngleCase& k : cases) {
        SCOPED_TRACE(k.typed);
        auto floor = make(0x10);
        auto plate = make(0x80000, floor);
        auto panel = make(0x100000, plate);
        auto otherPanel = make(0x100000, plate);
        auto column = make(0x2000, floor);
        auto beam = make(0x200, floor);
        auto wall = make(0x4000, floor);
        // 45 is not the result of any case, so a member left untouched stands out.
        for (auto* o : {panel.get(), otherPanel.get(), column.get(), beam.get(), wall.get()})
            o->orientationMarkAngle = 45;
        // otherPanel is left out of the selection and must be reached through its plate, while
        // panel comes in both directly and through the plate.
        select({plate, panel, column, beam, wall});
        type("installdir");
        ASSERT_EQ(activeKeyword(), "installdir");
        type(k.typed);
        EXPECT_FALSE(manager->hasActiveCommand());
        for (auto* o : {panel.get(), otherPanel.get(), column.get(), beam.get()})
            EXPECT_EQ(installDirection(*o), k.stored);
        // The wall was selected too but keeps its angle.
        EXPECT_EQ(installDirection(*wall), 45);
        ASSERT_EQ(undoCount(), 1u);
        undo.undo();
        for (auto* o : {panel.get(), otherPanel.get(), column.get(), beam.get()})
            EXPECT_EQ(installDirection(*o), 45);
        undo.clear();
    }
}

TEST_F(EditTest, InstallationDirectionOfWallsOnlyEndsWithoutUndo)
{
    auto floor = make(0x10);
    select({make(0x4000, floor)});
    type("installdir");
    Command_Base* command = manager->activeCommand();
    ASSERT_NE(command, nullptr);
    EXPECT_FALSE(command->acceptsInput("abc"));
    // Refused text prints the message and leaves the command at its step, so a valid angle can
    // still follow.
    command->onInput("abc");
    EXPECT_TRUE(printed("参数错误，请重新输入......"));
    EXPECT_EQ(command->stepPosition(), 1);
    type("120");
    EXPECT_FALSE(manager->hasActiveCommand());
    // The angle was accepted, but no wall takes it, so no empty step appears on the stack.
    EXPECT_EQ(undoCount(), 0u);
}

}  // namespace
