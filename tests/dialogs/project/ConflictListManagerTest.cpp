// The bar clash list manager without a display: the member pairs and their all box, the bar-kind
// rows and the mask they build, the check tool, and the avoidance distance shown rounded and
// written back only when the text changed.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <memory>

#include "GuiTestFixture.h"
#include "TestSupport.h"
#include "dialogs/GUI_ConflictListManager.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "rebar/RebarConflictProcessor.h"

namespace zel {
namespace {

class ClashList : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        savedFolder = startupFolder;
        startupFolder = dir.str();
        setCurrentUserName("tester");
        dialog = std::make_unique<GUI_ConflictListManager>();
        ASSERT_NE(dialog->rootWindow(), nullptr);
        dialog->processorOverride = &processor;
        dialog->runCheck = [this] { ++checks; };
        dialog->showInAvoidDialog = [this](int mm) { avoidDialogShows = mm; };
        mRoot->addChild(dialog->rootWindow());
        dialog->setVisible(true);
    }
    void TearDown() override
    {
        dialog.reset();
        startupFolder = savedFolder;
        GuiTestFixture::TearDown();
    }
    static bool on(CEGUI::Window* w) { return static_cast<CEGUI::ToggleButton*>(w)->isSelected(); }
    void clickOn(CEGUI::Window* w)
    {
        const CEGUI::Vector2f c = centreOf(w);
        click(c.d_x, c.d_y);
    }
    void enterDistance(const char* text)
    {
        dialog->distanceBox->setText(text);
        CEGUI::WindowEventArgs args(dialog->distanceBox);
        dialog->distanceBox->fireEvent(CEGUI::Editbox::EventTextAccepted, args, CEGUI::Editbox::EventNamespace);
    }
    // The rows scroll; their boxes are toggled as a click toggles them.
    static void toggle(CEGUI::Window* w)
    {
        auto* box = static_cast<CEGUI::ToggleButton*>(w);
        box->setSelected(!box->isSelected());
    }
    std::string distanceShown() { return dialog->distanceBox->getText().c_str(); }

    ::testsupport::TempDir dir;
    std::string savedFolder;
    RebarConflictProcessor processor;
    std::unique_ptr<GUI_ConflictListManager> dialog;
    int checks = 0;
    int avoidDialogShows = -1;
};

TEST_F(ClashList, MemberPairs)
{
    // The processor starts with (panel, panel) and (beam, panel).
    EXPECT_TRUE(on(dialog->pairBoxes[0]));
    EXPECT_TRUE(on(dialog->pairBoxes[3]));
    EXPECT_FALSE(on(dialog->allPairsBox));
    clickOn(dialog->allPairsBox);
    EXPECT_EQ(processor.typePairs.size(), 6u);
    for (CEGUI::Window* box : dialog->pairBoxes)
        EXPECT_TRUE(on(box));
    clickOn(dialog->allPairsBox);
    EXPECT_TRUE(processor.typePairs.empty());
    for (CEGUI::Window* box : dialog->pairBoxes)
        EXPECT_FALSE(on(box));
    clickOn(dialog->pairBoxes[3]);
    ASSERT_EQ(processor.typePairs.size(), 1u);
    EXPECT_EQ(processor.typePairs[0], (std::pair<int32_t, int32_t>(0x200, 0x100000)));
    // The reversed order is another pair.
    processor.typePairs = {{0x100000, 0x200}};
    dialog->syncPairChecks();
    EXPECT_FALSE(on(dialog->pairBoxes[3]));
    clickOn(dialog->pairBoxes[5]);
    EXPECT_EQ(processor.typePairs.back(), (std::pair<int32_t, int32_t>(0x200, 0x2000)));
}

TEST_F(ClashList, BarKindsBuildTheMask)
{
    ASSERT_EQ(dialog->rows.size(), 8u);
    clickOn(dialog->allKindsBox);
    EXPECT_EQ(processor.kindMask, 0u);
    uint32_t expected = 0;
    for (size_t i = 0; i < 8; ++i) {
        toggle(dialog->rows[i].checkBox);
        expected |= kConflictBarKindTable[i].bit;
        EXPECT_EQ(processor.kindMask, expected) << i;
        EXPECT_EQ(on(dialog->allKindsBox), i == 7) << i;
        EXPECT_EQ(std::string(dialog->rows[i].label->getText().c_str()), kConflictBarKindTable[i].caption);
    }
    EXPECT_EQ(processor.kindMask, 0x4026Fu);
    toggle(dialog->rows[2].checkBox);
    EXPECT_EQ(processor.kindMask, 0x4022Fu);
    clickOn(dialog->allKindsBox);
    EXPECT_EQ(processor.kindMask, GUI_ConflictListManager::kAllBarKinds);
}

TEST_F(ClashList, ToolDistanceAndCheck)
{
    clickOn(dialog->child("Check_Tool_Frame/checkTool_1"));
    EXPECT_EQ(getSettingValue("tester", "CheckTool"), "1");
    clickOn(dialog->child("Check_Tool_Frame/checkTool_2"));
    EXPECT_EQ(getSettingValue("tester", "CheckTool"), "2");

    // The default 10 mm shows as 10, not 9; leaving the box unedited stores nothing.
    setRebarAvoidDistance(0.010f);
    dialog->setVisible(true);
    EXPECT_EQ(distanceShown(), "10");
    enterDistance("10");
    EXPECT_EQ(avoidDialogShows, -1);
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{"150", "100"}, {"abc", "0"}, {"25", "25"}, {"99999999999", "25"}};
    for (const Case& c : cases) {
        enterDistance(c.typed);
        EXPECT_EQ(distanceShown(), c.shown) << c.typed;
        EXPECT_EQ(GUI_ConflictListManager::storedDistanceMillimetres(), std::stoi(c.shown)) << c.typed;
    }
    EXPECT_EQ(avoidDialogShows, 25);
    clickOn(dialog->child("ButtonCheckAllConflict"));
    EXPECT_EQ(checks, 1);
    setRebarAvoidDistance(0.010f);
}

}  // namespace
}  // namespace zel
