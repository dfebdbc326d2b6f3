// The general options without a display: the auto-save boxes and their setting line, the weights
// with their ranges, the multi-click time, the clash tool and the two flags; the settings file's
// lines read back by a small Python reader.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <memory>

#include "GuiTestFixture.h"
#include "TestSupport.h"
#include "dialogs/GUI_AutoSaveSet.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "rebar/CheckToolSetting.h"

namespace zel {
namespace {

class GeneralOptions : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        savedFolder = startupFolder;
        startupFolder = dir.str();
        setCurrentUserName("tester");
        objects = std::make_unique<ObjectManager>();
        dialog = std::make_unique<GUI_AutoSaveSet>();
        ASSERT_NE(dialog->rootWindow(), nullptr);
        dialog->bindPolicy({&always, &interval, &count});
        dialog->multiClickTime = [this] { return clickTime; };
        dialog->setMultiClickTime = [this](float s) { clickTime = std::clamp(s, 0.3f, 1.0f); };
        mRoot->addChild(dialog->rootWindow());
        dialog->setVisible(true);
    }
    void TearDown() override
    {
        dialog.reset();
        objects.reset();
        startupFolder = savedFolder;
        GuiTestFixture::TearDown();
    }
    // Types the text into the box and accepts it.
    void enter(const char* box, const char* text)
    {
        dialog->child(box)->setText(text);
        CEGUI::WindowEventArgs args(dialog->child(box));
        dialog->child(box)->fireEvent(CEGUI::Editbox::EventTextAccepted, args, CEGUI::Editbox::EventNamespace);
    }
    std::string shown(const char* box) { return dialog->text(box); }
    void clickButton(const char* name)
    {
        const CEGUI::Vector2f c = centreOf(dialog->child(name));
        click(c.d_x, c.d_y);
    }

    ::testsupport::TempDir dir;
    std::string savedFolder;
    std::unique_ptr<ObjectManager> objects;
    std::unique_ptr<GUI_AutoSaveSet> dialog;
    bool always = false;
    float interval = 300;
    int count = 30;
    float clickTime = 0.3f;
};

TEST_F(GeneralOptions, AutoSaveBoxesAndTheirSetting)
{
    EXPECT_EQ(dialog->caption, "系统设置");
    EXPECT_EQ(shown("TimeInterval"), "5");
    EXPECT_EQ(shown("StartActCount"), "30");
    EXPECT_EQ(GUI_AutoSaveSet::autoSaveText(false, 300, 30), "0<>300<>30");

    struct Case {
        const char* box;
        const char* typed;
        const char* shownAfter;
        float interval;
        int count;
    };
    const Case cases[] = {
        {"TimeInterval", "0", "1", 60, 30},
        {"StartActCount", "3", "5", 60, 5},
        {"TimeInterval", "10", "10", 600, 5},
        {"StartActCount", "30", "30", 600, 30},
        // Beyond the int range: no value, the stored one comes back.
        {"TimeInterval", "99999999999", "10", 600, 30},
    };
    for (const Case& c : cases) {
        enter(c.box, c.typed);
        EXPECT_EQ(shown(c.box), c.shownAfter) << c.box << " " << c.typed;
        EXPECT_FLOAT_EQ(interval, c.interval) << c.typed;
        EXPECT_EQ(count, c.count) << c.typed;
    }
    clickButton("Always");
    EXPECT_TRUE(always);
    EXPECT_EQ(getSettingValue("tester", "AlwaysAutoSave"), "1<>600<>30");
    clickButton("AfterOnce");
    EXPECT_FALSE(always);
    EXPECT_EQ(getSettingValue("tester", "AlwaysAutoSave"), "0<>600<>30");
}

TEST_F(GeneralOptions, WeightsWithinTheirRanges)
{
    struct Case {
        const char* box;
        const char* typed;
        const char* shownAfter;
    };
    const Case cases[] = {
        {"mRebarUnitWeight", "4000", "7850"},     {"mRebarUnitWeight", "25000", "7850"},
        {"mRebarUnitWeight", "8000", "8000"},     {"mConcreteUnitWeight", "999", "2500"},
        {"mConcreteUnitWeight", "2400", "2400"},  {"mConcreteUnitWeightTC", "6000", "1450"},
        {"mConcreteUnitWeightTC", "1500", "1500"}, {"mRebarCorrectionCoeff", "0.05", "1.000"},
        {"mRebarCorrectionCoeff", "0.1", "0.100"}, {"mRebarCorrectionCoeff", "1e999", "0.100"},
    };
    for (const Case& c : cases) {
        enter(c.box, c.typed);
        EXPECT_EQ(shown(c.box), c.shownAfter) << c.box << " " << c.typed;
    }
    EXPECT_FLOAT_EQ(objects->steelDensity, 8000.0f);
    EXPECT_FLOAT_EQ(objects->rebarWeightFactor, 0.1f);

    // Multi-click time clamped by the window system.
    const std::pair<const char*, const char*> clicks[] = {{"2", "1.000"}, {"0.1", "0.300"}, {"0.5", "0.500"}};
    for (const auto& [typed, after] : clicks) {
        enter("mMultiClickTime", typed);
        EXPECT_EQ(shown("mMultiClickTime"), after) << typed;
    }

    // Bar weight apart, and the clash tool.
    EXPECT_TRUE(dialog->child("mSeperateRebarWeight") &&
                static_cast<CEGUI::ToggleButton*>(dialog->child("mSeperateRebarWeight"))->isSelected());
    clickButton("mSeperateRebarWeight");
    EXPECT_EQ(objects->includeBarWeight, 1);
    clickButton("checkTool_1");
    EXPECT_EQ(getSettingValue("tester", "CheckTool"), "1");
    EXPECT_EQ(readCheckToolSetting(), 1);
    EXPECT_TRUE(static_cast<CEGUI::ToggleButton*>(dialog->child("checkTool_1"))->isSelected());
    clickButton("checkTool_0");
    EXPECT_EQ(getSettingValue("tester", "CheckTool"), "0");
}

TEST_F(GeneralOptions, SettingsLinesReadByPython)
{
    enter("TimeInterval", "10");
    clickButton("Always");
    // The window system's own writer (no AppWindow here: the dialog's fallback writes the line).
    GUI_AutoSaveSet plain;
    plain.setMultiClickTime(2.0f);
    ASSERT_TRUE(writeSettingsFile());
    const std::string script =
        "import sys\n"
        "data=open(sys.argv[1],'rb').read().decode('cp936')\n"
        "user=None\n"
        "for line in data.split('\\r\\n'):\n"
        "    if line.startswith('['): user=line.strip('[]'); continue\n"
        "    if user=='tester' and ' ' in line:\n"
        "        k,v=line.split(' ',1)\n"
        "        if k in ('AlwaysAutoSave','MultiClickTime'): print(k,v)\n";
    std::string out;
    ASSERT_EQ(::testsupport::runProgram({::testsupport::debianPython(), "-c", script, settingsFilePath()}, &out), 0)
        << out;
    EXPECT_NE(out.find("AlwaysAutoSave 1<>600<>30\n"), std::string::npos) << out;
    EXPECT_NE(out.find("MultiClickTime 1.000\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace zel
