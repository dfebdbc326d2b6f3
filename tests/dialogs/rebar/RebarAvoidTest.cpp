// The bar avoidance dialog inside the main window on the null renderer: the distance in both
// panels, and the texts it types into the command line, with a command that takes texts cancelled
// first.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>
#include <vector>

#include "../../ui/MainWindowFixture.h"
#include "command/CommandManager.h"
#include "command/Command_Base.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/GUI_ConflictListManager.h"
#include "dialogs/GUI_RebarAvoid.h"
#include "rebar/RebarConflictProcessor.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;

// Takes every text at each of its steps and records it.
class RecordingTextCommand : public Command_Base {
public:
    RecordingTextCommand(const char* name, std::vector<std::string>& log) : log(log)
    {
        keyword = name;
        prompts = {"first", "second", "third", "fourth"};
    }
    void onClick() override {}
    void onInput(const std::string& text) override
    {
        log.push_back(keyword + ":" + text);
        nextStep();
    }
    void prepareStep() override {}
    bool acceptsInput(const std::string&) override { return true; }
    std::vector<std::string>& log;
};

class RebarAvoid : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        savedDistance = getRebarAvoidDistance();
        commands = std::make_unique<CommandManager>();
        commands->registerCommand(std::make_unique<RecordingTextCommand>("beamautobend", log));
        commands->registerCommand(std::make_unique<RecordingTextCommand>("texttaker", log));
        dialog = main->rebarAvoid.get();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->valueBox, nullptr);
        dialog->attach(root, nullptr);
    }
    void TearDown() override
    {
        setRebarAvoidDistance(savedDistance);
        commands.reset();
        MainWindowFixture::TearDown();
    }
    void tick(const std::vector<int>& on)
    {
        for (int i = 0; i < 6; ++i)
            setToggleSelected(dialog->optionBoxes[i], false);
        for (int i : on)
            setToggleSelected(dialog->optionBoxes[i], true);
    }
    std::string value() { return dialog->valueBox->getText().c_str(); }
    float savedDistance = 0;
    std::vector<std::string> log;
    std::unique_ptr<CommandManager> commands;
    GUI_RebarAvoid* dialog = nullptr;
};

TEST_F(RebarAvoid, TypedTextsFollowTheTickedBoxes)
{
    struct Case {
        std::vector<int> ticked;
        bool all;
        std::vector<std::string> typed;
    };
    for (const Case& c : {Case{{0, 1, 2}, false, {"beamautobend:beamautobend", "beamautobend:lbg", "beamautobend:"}},
                          Case{{}, true, {"beamautobend:beamautobend", "beamautobend:", "beamautobend:", "beamautobend:a"}},
                          Case{{3, 4, 5}, true, {"beamautobend:beamautobend", "beamautobend:acd", "beamautobend:", "beamautobend:a"}}}) {
        commands->cancelAll();
        log.clear();
        tick(c.ticked);
        dialog->setVisible(true);
        dialog->clickButton(c.all);
        EXPECT_EQ(log, c.typed);
        EXPECT_FALSE(dialog->visible);
    }
}

TEST_F(RebarAvoid, AnActiveTextCommandIsCancelledBeforeTyping)
{
    commands->executeText("texttaker");
    ASSERT_TRUE(commands->hasActiveCommand());
    log.clear();
    tick({0});
    dialog->clickButton(false);
    for (const std::string& entry : log)
        EXPECT_EQ(entry.rfind("texttaker", 0), std::string::npos) << entry;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[1], "beamautobend:l");
}

TEST_F(RebarAvoid, DistanceIsClampedAndShownInBothPanels)
{
    setRebarAvoidDistance(0.01f);
    dialog->setVisible(true);
    EXPECT_EQ(value(), "10");
    dialog->valueBox->setText("150");
    dialog->acceptDistance();
    EXPECT_EQ(value(), "100");
    EXPECT_FLOAT_EQ(getRebarAvoidDistance(), 0.1f);
    ASSERT_NE(main->conflictListManager, nullptr);
    ASSERT_NE(main->conflictListManager->distanceBox, nullptr);
    EXPECT_EQ(std::string(main->conflictListManager->distanceBox->getText().c_str()), "100");
    dialog->valueBox->setText("99999999999999999999");
    dialog->acceptDistance();
    EXPECT_EQ(value(), "100");
    dialog->valueBox->setText("");
    dialog->acceptDistance();
    EXPECT_EQ(value(), "0");
    // A distance changed in the clash list panel shows here without an edit of its own.
    main->conflictListManager->distanceBox->setText("40");
    main->conflictListManager->acceptDistance();
    EXPECT_EQ(value(), "40");
    EXPECT_FLOAT_EQ(getRebarAvoidDistance(), 0.04f);
}

}  // namespace
}  // namespace zel
