/*
 * Drives Command_Base through its steps with a command whose own hooks are empty, so the steps,
 * events and header seen come from the base class. Each nextStep moves step on and tells the
 * listeners, until the prompts run out and step falls back to -1. EventLog notes the step at the
 * moment of each call, while the recording console catches the header printed at the start.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingConsole.h"
#include "command/Command_Base.h"
#include "command/Command_Listener.h"

using namespace zel;

namespace {

class PlainCommand : public Command_Base {
public:
    void onClick() override {}
    void onInput(const std::string&) override {}
    void prepareStep() override {}
};

// Writes each event as text with the step the command holds during the call, so the order and the
// moment of the calls can be compared in one go.
class EventLog : public Command_Listener {
public:
    void onEnd(Command_Base* c) override { events.push_back("end " + std::to_string(c->step)); }
    void onStep(Command_Base* c) override { events.push_back("step " + std::to_string(c->step)); }
    void onCancel(Command_Base*) override { events.push_back("cancel"); }
    std::vector<std::string> events;
};

TEST(CommandBase, NoPromptsEndsWithinTheFirstStep)
{
    testsupport::RecordingConsole console;
    PlainCommand c;
    c.keyword = "edithotkey";
    c.title = "编辑快捷键";
    EventLog log;
    c.addListener(&log);
    c.nextStep();
    EXPECT_EQ(c.step, -1);
    // The listener still sees step 0 at the end; the reset to -1 comes after the call. No "step"
    // event is sent when there is no prompt.
    EXPECT_EQ(log.events, (std::vector<std::string>{"end 0"}));
    ASSERT_EQ(console.lines.size(), 1u);
    // Without a shortcut the header starts with three blanks.
    EXPECT_EQ(console.lines[0].text, "   (  edithotkey  )  编辑快捷键  ：  ");
    EXPECT_EQ(console.lines[0].level, 3);
    EXPECT_EQ(console.lines[0].colour, "FF000000");
}

TEST(CommandBase, HeaderWithShortcut)
{
    PlainCommand c;
    c.keyword = "move";
    c.title = "移动";
    c.shortcut = "v";
    EXPECT_EQ(c.headerText(), "v   (  move  )  移动  ：  ");
}

TEST(CommandBase, StepListOfTwoWithTwoPrompts)
{
    testsupport::RecordingConsole console;
    PlainCommand c;
    c.prompts = {"first", "second"};
    c.stepNumbers = {3, 4};
    EXPECT_EQ(c.prompt(), "");
    c.nextStep();
    EXPECT_EQ(c.step, 3);
    EXPECT_EQ(c.prompt(), "first");
    // -1 here means there is no step before the first.
    EXPECT_EQ(c.previousStep(), -1);
    c.nextStep();
    EXPECT_EQ(c.step, 4);
    EXPECT_EQ(c.prompt(), "second");
    EXPECT_EQ(console.lines.size(), 1u);  // a running command prints no second header
    c.nextStep();
    EXPECT_EQ(c.step, -1);
}

// Four prompts but two step numbers: after 2 and 3 the step becomes 3 + 1 = 4 and stays there,
// with the position equal to the list's size, 2. The prompts are not used up, so the command does
// not end.
TEST(CommandBase, ShortStepListStaysPastItsEnd)
{
    testsupport::RecordingConsole console;
    PlainCommand c;
    c.prompts = {"a", "b", "c", "d"};
    c.stepNumbers = {2, 3};
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        c.nextStep();
        seen.push_back(c.step);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 4}));
    EXPECT_EQ(c.stepPosition(), 2);
    c.step = 3;
    EXPECT_EQ(c.previousStep(), 2);
}

TEST(CommandBase, CancelTellsListenersThenEnds)
{
    testsupport::RecordingConsole console;
    PlainCommand c;
    c.prompts = {"a", "b"};
    EventLog first, second;
    c.addListener(&first);
    c.addListener(&second);
    c.nextStep();
    c.cancel();
    // Without step numbers the steps count from 0. Cancel is sent before the end, and the end
    // still carries the step that was cancelled.
    EXPECT_EQ(first.events, (std::vector<std::string>{"step 0", "cancel", "end 0"}));
    EXPECT_EQ(second.events, first.events);
    EXPECT_EQ(c.step, -1);
    EXPECT_EQ(c.prompt(), "");
}

}  // namespace
