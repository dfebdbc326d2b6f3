// The update information dialog on the null renderer: the views, paging through notices, the
// buttons' texts and the questions before an update starts.
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include "MainWindowFixture.h"
#include "dialogs/GUI_UpdateInfo.h"
#include "online/UpdateInformation.h"
#include "os/MessageBox.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;

// Replaces the shared update information with fixed releases and notices and answers message boxes
// from a script, then drives the main window's own dialog through named child windows. SetUp keeps
// a copy of the information and TearDown puts it back, so other tests find it unchanged. Each test
// sets releaseView before showing the dialog, since that flag picks the view it opens with.
class UpdateInfoDialog : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        dialog = main->updateInfo.get();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->rootWindow(), nullptr);
        saved = updateInformation();
        UpdateInformation& info = updateInformation();
        info = {};
        info.releases = {{2100, 100, 2, "", "old stable"}, {2700, 300, 3, "", "newest"}};
        // The second title is empty so that the heading has to fall back to "UnNamed Title". The
        // last notice is the newest, and the dialog opens on it as 3/3.
        info.notices = {{5, 150, 0, "first", "one"}, {6, 250, 1, "", "two"}, {7, 350, 0, "third", "three"}};
        os::setMessageBoxBackend(&boxes);
    }
    void TearDown() override
    {
        // The backend points at the boxes member, so it is taken out before the fixture goes.
        os::setMessageBoxBackend(nullptr);
        updateInformation() = saved;
        MainWindowFixture::TearDown();
    }
    // Calls the handler directly instead of injecting a mouse click, so a disabled button's press
    // gets through too. CEGUI's getChild throws for an unknown name.
    void press(const char* name)
    {
        CEGUI::WindowEventArgs args(dialog->rootWindow()->getChild(name));
        dialog->onButton(args);
    }
    bool enabled(const char* name) const { return !dialog->rootWindow()->getChild(name)->isDisabled(); }
    std::string text(const char* name) const { return dialog->rootWindow()->getChild(name)->getText().c_str(); }

    GUI_UpdateInfo* dialog = nullptr;
    UpdateInformation saved;
    os::ScriptedMessageBoxes boxes;
};

TEST_F(UpdateInfoDialog, NoticesPageFromTheNewestAndReleasesShowAsOneList)
{
    updateInformation().releaseView = false;
    dialog->setVisible(true);
    EXPECT_EQ(dialog->headingText(), "third");
    EXPECT_EQ(dialog->pageText(), "3/3");
    EXPECT_FALSE(enabled("nextMessage"));
    EXPECT_TRUE(enabled("previewMessage"));
    press("previewMessage");
    EXPECT_EQ(dialog->headingText(), "UnNamed Title");
    EXPECT_EQ(dialog->pageText(), "2/3");
    press("previewMessage");
    // The pages go 3/3, 2/3, 1/3 and stay there; the handler itself has to stop at the first, as
    // press() passes by the button's disabled state.
    press("previewMessage");  // clamped at the first
    EXPECT_EQ(dialog->headingText(), "first");
    EXPECT_EQ(dialog->pageText(), "1/3");
    EXPECT_FALSE(enabled("previewMessage"));

    auto* releases = dynamic_cast<CEGUI::ToggleButton*>(dialog->rootWindow()->getChild("mMessageType_0"));
    // Selecting the toggle is enough to switch the view; no press() follows.
    releases->setSelected(true);
    EXPECT_EQ(dialog->headingText(), "升级记录列表");
    EXPECT_EQ(dialog->pageText(), "1/1");
    EXPECT_FALSE(enabled("previewMessage"));
    EXPECT_FALSE(enabled("nextMessage"));
    EXPECT_NE(dialog->bodyText().find("newest"), std::string::npos);
    // The newer release comes first in the text although the list holds the older one first.
    // Version 2700 reads as 2.70, and 2100 as 2.10.
    EXPECT_LT(dialog->bodyText().find("2.70"), dialog->bodyText().find("2.10"));
    dialog->setVisible(false);
}

TEST_F(UpdateInfoDialog, TheStableDowngradeAsksTwiceAndCancelStartsNothing)
{
    updateInformation().releaseView = true;
    dialog->setVisible(true);
    EXPECT_TRUE(enabled("mUpdateToNewest"));
    EXPECT_EQ(text("mUpdateToNewest"), "升级到最新版( 2.70 )");
    EXPECT_TRUE(enabled("mUpdateToStatic"));
    EXPECT_EQ(text("mUpdateToStatic"), "降级到稳定版( 2.10 )");
    // One answer for each question, in order: Ok lets the second question come, Cancel there ends
    // the downgrade.
    boxes.answers = {os::MessageBoxAnswer::Ok, os::MessageBoxAnswer::Cancel};
    press("mUpdateToStatic");
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked[0].text, "升级过程将退出软件，请确保当前项目已经保存，是否继续？");
    EXPECT_EQ(boxes.asked[0].caption, "警告");
    EXPECT_EQ(boxes.asked[1].text, "降低版本有可能导致高版本的项目文件在低版本无法打开，是否继续？");
    // Cancelled: the dialog stays and no download runs.
    EXPECT_TRUE(dialog->visible);
    EXPECT_FALSE(dialog->progressWindow()->visible);
    // Emptied so that the next count covers the second press alone.
    boxes.asked.clear();
    boxes.answers = {os::MessageBoxAnswer::Cancel};
    press("mUpdateToNewest");
    EXPECT_EQ(boxes.asked.size(), 1u);
    EXPECT_TRUE(dialog->visible);
}

TEST_F(UpdateInfoDialog, WithoutANetworkTheUpdateEndsInTheFailedState)
{
    updateInformation().releaseView = true;
    dialog->setVisible(true);
    boxes.answers = {os::MessageBoxAnswer::Ok};
    press("mUpdateToNewest");
    EXPECT_FALSE(dialog->visible);
    ASSERT_TRUE(dialog->progressWindow()->visible);
    // No frame runs between the press and this check, so the failure must be reached within the
    // press itself.
    EXPECT_EQ(dialog->progressWindow()->statusText(), GUI_UpdateProgress::kFailedText);
    dialog->progressWindow()->setVisible(false);
}

}  // namespace
}  // namespace zel
