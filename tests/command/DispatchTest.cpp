/*
 * Plays typed sessions against the command manager and checks the printed lines, the stack of
 * active commands, the prompt and the undo records. Most sessions are rows of one table that a
 * single test runs in turn on the same manager, so that test clears the state left by the row
 * before. Text, clicks and cancelling all enter through the manager, which passes them to the
 * active command or starts a new one.
 */
#include <sstream>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "command/Command_Base.h"
#include "floor/FloorLayer.h"
#include "model/BaseObject.h"

using namespace zel;
using cmdtest::CommandTest;

namespace {

// One scripted session: typed lines, "@click x y z" and "@esc"; then the lines that must have been
// printed (in order, others may lie between), the active stack from bottom to top and the number
// of undo records.
struct Script {
    const char* name;
    std::vector<std::string> input;
    // Matched as a subsequence of the console lines. An empty list therefore demands nothing and
    // does not prove that the console stayed silent.
    std::vector<std::string> printed;
    std::vector<std::string> active;
    size_t undoRecords;
};

const char* kUnknown = "参数错误，无法识别命令.....";

// The printed header shows the command's own shortcut, not what was typed: "MOVE", "Move", "move"
// and "m" all give "v   (  move  )". In the last row "c" goes to the running line command instead
// of starting copy, and with one point there is nothing to close, so line stays active.
const Script kScripts[] = {
    {"upper case", {"MOVE"}, {"v   (  move  )  移动  ：  "}, {"move"}, 0},
    {"mixed case", {"Move"}, {"v   (  move  )  移动  ：  "}, {"move"}, 0},
    {"lower case", {"move"}, {"v   (  move  )  移动  ：  "}, {"move"}, 0},
    {"alias of move", {"m"}, {"v   (  move  )  移动  ：  "}, {"move"}, 0},
    {"dc starts the column cable box", {"dc"}, {"dc   (  ColumnAddCable  )  在柱上添加线盒  ：  "}, {"ColumnAddCable"}, 0},
    {"dp starts the slab drawing", {"dp"}, {"dp   (  DrawPlate  )  手动绘制板  ：  "}, {"DrawPlate"}, 0},
    {"view switch nests under move",
     {"move", "viewswitchhide"},
     {"v   (  move  )  移动  ：  ", "vv   (  ViewSwitchHide  )  切换 显示/隐藏 锁定  ：  "},
     {"move"},
     0},
    {"view switch by any case", {"move", "VIEWSWITCHHIDE"}, {"vv   (  ViewSwitchHide  )  切换 显示/隐藏 锁定  ：  "}, {"move"}, 0},
    {"rotate refused during move", {"move", "rotate"}, {kUnknown}, {"move"}, 0},
    {"unknown text", {"xyz"}, {kUnknown}, {}, 0},
    {"dropped alias", {"sia"}, {kUnknown}, {}, 0},
    {"unregistered keyword", {"ShowIDArea"}, {kUnknown}, {}, 0},
    {"empty line repeats", {"dist", "@click 0 0 0", "@click 1 0 0", ""}, {"di   (  dist  )  距离测量  ：  ", "di   (  dist  )  距离测量  ：  "}, {"dist"}, 0},
    {"empty line at start", {""}, {}, {}, 0},
    {"esc with nothing active", {"@esc"}, {"*取消*"}, {}, 0},
    {"esc cancels move", {"move", "@esc"}, {"*取消*"}, {}, 0},
    {"click with nothing active", {"@click 1 2 3"}, {}, {}, 0},
    {"no-prompt command", {"undo"}, {"u   (  undo  )  撤销  ：  "}, {}, 0},
    {"triangle", {"line", "@click 0 0 0", "@click 1 0 0", "@click 1 0 -1", "c"}, {"l   (  line  )  画线  ：  "}, {}, 1},
    {"line shadows the copy alias", {"line", "@click 0 0 0", "c"}, {}, {"line"}, 0},
};

// Turns one step into the matching manager call. Text without one of the two marks is typed input,
// and that includes the empty line.
void run(CommandManager& manager, cmdtest::RecordingHost& host, const std::string& step)
{
    if (step == "@esc") {
        manager.cancelAll();
        return;
    }
    // Searching backwards from position 0 can match at the start only, so this is a prefix test.
    if (step.rfind("@click", 0) == 0) {
        std::istringstream in(step.substr(6));
        float x = 0, y = 0, z = 0;
        in >> x >> y >> z;
        // onClick takes no position, so the cursor has to be placed in the host before the call.
        host.cursor = VORN::Vector3(x, y, z);
        manager.onClick();
        return;
    }
    manager.executeText(step);
}

// A shown floor of the current building, for the commands that draw into one.
void addShownFloor(ObjectManager& objects)
{
    const auto floor = objects.currentBuilding().addFloor(1);
    // The flags are added to those the floor already has.
    floor->displayFlags |= BaseObject::kVisible | BaseObject::kDrawable;
}

TEST_F(CommandTest, DispatchScripts)
{
    // Without a shown floor the "dp" row would be refused with the no-floor message instead of
    // starting DrawPlate.
    addShownFloor(objects);
    for (const Script& script : kScripts) {
        SCOPED_TRACE(script.name);
        // Cancelling comes before the console is cleared because it prints a line itself, which
        // would otherwise count towards the next script.
        manager->cancelAll();
        // An empty line repeats the last command, so the "empty line at start" row holds only if
        // none is remembered from the row before.
        manager->lastCommand = nullptr;
        undo.reset();
        console.lines.clear();
        host.prompts.clear();
        for (const auto& step : script.input)
            run(*manager, host, step);
        // Index of the next expected line. It moves on only at a match, so other lines may lie
        // between, and a header listed twice, as in the repeat row, must be printed twice.
        size_t at = 0;
        for (const auto& line : console.lines)
            if (at < script.printed.size() && line.text == script.printed[at])
                ++at;
        EXPECT_EQ(at, script.printed.size()) << "missing: " << (at < script.printed.size() ? script.printed[at] : "");
        std::vector<std::string> active;
        for (Command_Base* c : manager->activeCommands)
            active.push_back(c->keyword == "ViewSwitchHide" ? "viewswitchhide" : c->keyword);
        EXPECT_EQ(active, script.active);
        EXPECT_EQ(undo.activeRecords().size(), script.undoRecords);
    }
}

TEST_F(CommandTest, FloorDrawingCommandsSayThatTheProjectHasNoFloor)
{
    // Keywords and an alias together: the check has to hold whichever way the command is named.
    const char* const typed[] = {"DrawColumn", "DrawBeam", "dp", "DrawNameIDArea", "wall"};
    for (const char* text : typed) {
        SCOPED_TRACE(text);
        console.lines.clear();
        manager->executeText(text);
        EXPECT_TRUE(printed(CommandManager::kNoFloorText));
        // The refusal must come before the command is put on the stack, otherwise later input
        // would go to a command that cannot draw.
        EXPECT_FALSE(manager->hasActiveCommand());
        EXPECT_EQ(console.count(2), 1);
    }
    // A command that needs no floor starts as before.
    manager->executeText("line");
    EXPECT_EQ(activeKeyword(), "line");
    manager->cancelAll();

    addShownFloor(objects);
    for (const char* text : typed) {
        SCOPED_TRACE(text);
        console.lines.clear();
        manager->executeText(text);
        EXPECT_FALSE(printed(CommandManager::kNoFloorText));
        // Ends whatever the text started, so that the next text is not taken as input for a
        // running command.
        manager->cancelAll();
    }
    // The loop above proves only that the message is absent; this shows that the command really
    // starts.
    manager->executeText("DrawColumn");
    EXPECT_EQ(activeKeyword(), "DrawColumn");
}

TEST_F(CommandTest, ClickWithNothingActiveChangesNothing)
{
    manager->onClick();
    EXPECT_TRUE(console.lines.empty());
    EXPECT_TRUE(host.prompts.empty());
    EXPECT_EQ(host.idleRestores, 0);
}

TEST_F(CommandTest, EscWithNothingActiveReturnsZero)
{
    // The result is the number of commands cancelled, so it is 0 here although the cancel text is
    // still printed.
    EXPECT_EQ(manager->cancelAll(), 0);
    EXPECT_TRUE(printed("*取消*"));
    manager->executeText("move");
    EXPECT_EQ(manager->cancelAll(), 1);
    EXPECT_TRUE(host.noCommand);
}

TEST_F(CommandTest, PromptFollowsTheTopCommand)
{
    manager->executeText("move");
    ASSERT_FALSE(host.prompts.empty());
    EXPECT_EQ(host.prompts.back(), "请选择要移动的物体  ");
    EXPECT_FALSE(host.noCommand);
    manager->executeText("vv");
    // The view switch runs nested and finishes at once, so the prompt is again that of move below
    // it.
    EXPECT_EQ(host.prompts.back(), "请选择要移动的物体  ");
    // Undo may not nest, so while move is active its keyword is reported as unknown text.
    manager->executeText("undo");
    EXPECT_TRUE(printed(kUnknown));
    manager->cancelAll();
    EXPECT_EQ(host.prompts.back(), "");
    EXPECT_TRUE(host.noCommand);
}

TEST_F(CommandTest, BusyManagerOnlyRestoresTheInputLine)
{
    // While the manager is busy, text, click and cancel are each dropped. The three calls below
    // account for the three input resets, and nothing is printed or started.
    manager->busy = true;
    manager->executeText("move");
    manager->onClick();
    EXPECT_EQ(manager->cancelAll(), 0);
    EXPECT_EQ(host.inputResets, 3);
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(CommandTest, MoveTakesTheSelectionStepWithAnEmptyLine)
{
    manager->executeText("move");
    // With a command active, an empty line is input for it and not a repeat. Nothing is selected,
    // so move asks again and stays in its selection step.
    manager->executeText("");
    EXPECT_TRUE(printed("没有选择物体，请重新选择"));
    EXPECT_EQ(activeKeyword(), "move");
}

}  // namespace
