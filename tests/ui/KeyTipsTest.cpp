// The colour legend and the standards panel on the null renderer: the scroll area holds the
// picture of the first selected tab only, the third-page call leaves the content to the next
// showing, and the standards tabs switch the picture among our three images.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include "FreshProcess.h"
#include "GuiTestFixture.h"
#include "TestSupport.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "model/PostLoad.h"
#include "ui/GUI_keyTips.h"
#include "ui/GUI_keyTips_rules.h"
#include "ui/Widget_AutoScroll.h"

namespace zel {
namespace {

class KeyTips : public testsupport::GuiTestFixture {
protected:
    static void select(CEGUI::Window* tab, bool on) { static_cast<CEGUI::ToggleButton*>(tab)->setSelected(on); }
    static std::vector<CEGUI::Window*> shown(GUI_keyTips& tips)
    {
        std::vector<CEGUI::Window*> list;
        CEGUI::Window* content = tips.scroll()->content;
        for (size_t i = 0; i < content->getChildCount(); ++i)
            list.push_back(content->getChildAtIdx(i));
        return list;
    }
};

TEST_F(KeyTips, LegendShowsTheFirstSelectedPageOnly)
{
    GUI_keyTips tips;
    ASSERT_NE(tips.rootWindow(), nullptr);
    EXPECT_EQ(tips.caption, "常用异常颜色图例");
    EXPECT_EQ(tips.windowTitle, "常用异常颜色图例");
    EXPECT_FALSE(tips.rootWindow()->isVisible());
    for (int i = 0; i < GUI_keyTips::kPages; ++i) {
        ASSERT_NE(tips.pictureFrame(i), nullptr);
        EXPECT_EQ(tips.pictureFrame(i)->getParent(), nullptr) << "frames wait detached";
        EXPECT_GT(tips.pictureFrame(i)->getChildCount(), 0u) << "each page has its legend rows";
    }
    tips.attach(mRoot, nullptr);

    // No tab selected: the area stays empty.
    tips.updating = true;
    for (int i = 0; i < GUI_keyTips::kPages; ++i)
        select(tips.tab(i), false);
    tips.updating = false;
    tips.setVisible(true);
    EXPECT_TRUE(shown(tips).empty());

    // Selecting a tab shows its frame; another tab replaces it (the tabs are one radio group).
    select(tips.tab(1), true);
    EXPECT_EQ(shown(tips), std::vector<CEGUI::Window*>{tips.pictureFrame(1)});
    select(tips.tab(3), true);
    EXPECT_EQ(shown(tips), std::vector<CEGUI::Window*>{tips.pictureFrame(3)});
    EXPECT_EQ(tips.pictureFrame(1)->getParent(), nullptr);

    // The third page is chosen without refreshing; showing the panel again refreshes.
    tips.selectThirdPage();
    for (int i = 0; i < GUI_keyTips::kPages; ++i)
        EXPECT_EQ(static_cast<CEGUI::ToggleButton*>(tips.tab(i))->isSelected(), i == 2);
    EXPECT_EQ(shown(tips), std::vector<CEGUI::Window*>{tips.pictureFrame(3)});
    tips.setVisible(false);
    tips.setVisible(true);
    EXPECT_EQ(shown(tips), std::vector<CEGUI::Window*>{tips.pictureFrame(2)});
}

TEST_F(KeyTips, PostLoadOpensTheLegendOncePerUser)
{
    ::testsupport::TempDir folder;
    const std::string startBefore = startupFolder;
    const std::string userBefore = currentUserName();
    setStartupFolderForTesting(folder.str());
    setCurrentUserName("tester");
    userSettings.erase("tester");
    {
        ObjectManager objects;
        GUI_keyTips tips;
        tips.attach(mRoot, nullptr);
        ASSERT_NE(objects.postLoadOverride, nullptr);
        objects.postLoadSteps().showKeyTips();
        EXPECT_TRUE(tips.visible);
        EXPECT_TRUE(static_cast<CEGUI::ToggleButton*>(tips.tab(2))->isSelected());
        EXPECT_EQ(getSettingValue("tester", GUI_keyTips::kShownSetting), "1");
        EXPECT_EQ(shown(tips), std::vector<CEGUI::Window*>{tips.pictureFrame(2)});
        // Once per user: closed, it stays closed at the next load.
        tips.setVisible(false);
        objects.postLoadSteps().showKeyTips();
        EXPECT_FALSE(tips.visible);
    }
    userSettings.erase("tester");
    setCurrentUserName(userBefore);
    setStartupFolderForTesting(startBefore);
}

// The next run of the program, for the user nobody signed in as: the settings file the first run
// left says the legend was shown, so opening a project does not show it again.
TEST_F(KeyTips, InAFreshProcessTheLegendStaysClosed)
{
    const std::vector<std::string> folders = ::testsupport::reopenedFiles();
    if (folders.size() != 1)
        GTEST_SKIP() << "run by KeyTips.TheLegendFlagOfTheUnnamedUserIsKeptForTheNextRun";
    setStartupFolderForTesting(folders[0]);
    setCurrentUserName("");
    readSettingsFile();
    EXPECT_EQ(getSettingValue("", GUI_keyTips::kShownSetting), "1");
    ObjectManager objects;
    GUI_keyTips tips;
    tips.attach(mRoot, nullptr);
    objects.postLoadSteps().showKeyTips();
    EXPECT_FALSE(tips.visible);
}

TEST_F(KeyTips, TheLegendFlagOfTheUnnamedUserIsKeptForTheNextRun)
{
    ::testsupport::TempDir folder;
    const std::string startBefore = startupFolder;
    const std::string userBefore = currentUserName();
    setStartupFolderForTesting(folder.str());
    setCurrentUserName("");
    userSettings.erase("");
    {
        ObjectManager objects;
        GUI_keyTips tips;
        tips.attach(mRoot, nullptr);
        objects.postLoadSteps().showKeyTips();
        EXPECT_TRUE(tips.visible);
    }
    std::string out;
    EXPECT_TRUE(::testsupport::passesInFreshProcess("KeyTips.InAFreshProcessTheLegendStaysClosed", {folder.str()}, &out))
        << out;
    userSettings.erase("");
    setCurrentUserName(userBefore);
    setStartupFolderForTesting(startBefore);
}

TEST_F(KeyTips, StandardsTabsSwitchOurPictures)
{
    GUI_keyTips_rules rules;
    ASSERT_NE(rules.image(), nullptr);
    EXPECT_EQ(rules.caption, "常用规范");
    CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
    for (const char* name : GUI_keyTips_rules::kImages)
        EXPECT_TRUE(images.isDefined(name)) << name;
    rules.attach(mRoot, nullptr);
    rules.setVisible(true);
    for (int i : {2, 0, 1}) {
        select(rules.tab(i), true);
        EXPECT_EQ(rules.image()->getProperty("Image"), GUI_keyTips_rules::kImages[size_t(i)]);
    }
    // Deselecting changes nothing.
    select(rules.tab(1), false);
    EXPECT_EQ(rules.image()->getProperty("Image"), GUI_keyTips_rules::kImages[1]);
}

}  // namespace
}  // namespace zel
