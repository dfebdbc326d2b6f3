// The stair section dialog on the null renderer: its layout, the typed values it takes and
// refuses, the storey list, the assignment of section lines with its undo, and hiding.
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <functional>

#include "StairSectionFixture.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "foundation/LogBase.h"
#include "model/UndoStack.h"
#include "stair/Stair.h"
#include "ui/TreeView_Container.h"

namespace zel::stairsectiontest {
namespace {

using Dialog = GUI_CreateStair;

int windowsNamed(const CEGUI::Window* window, const char* name)
{
    int n = window->getName() == name ? 1 : 0;
    for (size_t i = 0; i < window->getChildCount(); ++i)
        n += windowsNamed(window->getChildAtIdx(i), name);
    return n;
}

TEST(StairSectionLayout, ValidatesAgainstTheToolkitSchema)
{
    const std::string layout =
        (std::filesystem::path(KVTA_SOURCE_DIR) / "resource/CEGUIdatafiles/layouts/CreateStair.layout").string();
    std::string out;
    EXPECT_EQ(::testsupport::runProgram(
                  {"xmllint", "--noout", "--schema", "/usr/share/cegui-0.8.7/xml_schemas/GUILayout.xsd", layout}, &out),
              0)
        << out;
}

class StairSectionDialog : public StairSectionFixture {};

TEST_F(StairSectionDialog, EveryNameTheDialogLooksUpIsThereOnceWithItsType)
{
    EXPECT_EQ(std::string(dialog->rootWindow()->getName().c_str()), "CreateStair");
    EXPECT_EQ(dialog->caption, "按剖面创建楼梯");
    EXPECT_EQ(dialog->windowTitle, "按剖面创建楼梯");
    EXPECT_FALSE(dialog->visible);
    const auto typed = [&](const char* name, const std::function<bool(CEGUI::Window*)>& is) {
        EXPECT_EQ(windowsNamed(dialog->rootWindow(), name), 1) << name;
        EXPECT_TRUE(w(name) && is(w(name))) << name;
    };
    const auto button = [](CEGUI::Window* x) { return dynamic_cast<CEGUI::PushButton*>(x) != nullptr; };
    const auto edit = [](CEGUI::Window* x) { return dynamic_cast<CEGUI::Editbox*>(x) != nullptr; };
    const auto radio = [](CEGUI::Window* x) { return dynamic_cast<CEGUI::RadioButton*>(x) != nullptr; };
    const auto any = [](CEGUI::Window*) { return true; };
    for (const char* name : {"mImportDwg", "mCenterViewDwg", "mCreateStari", "mAlignPosition", "mClearAsign",
                             "mAsign_LevelZero", "mAsign_StairWall", "mAsign_TopBottomPlatform", "mAsign_Step",
                             "mApplyStepParm", "mStepComp_AddStepParm_button", "mStepComp_deltebutton"})
        typed(name, button);
    for (const char* name : {"mFloorHeight", "mStairWidth", "mFloorCount", "mStepComp_width", "mStepComp_height",
                             "mStepComp_count"})
        typed(name, edit);
    for (const char* name : {"mFloorCountFrom_0", "mFloorCountFrom_1", "mWichFlightAtFront_0", "mWichFlightAtFront_1",
                             "mFlightCount_0", "mFlightCount_1", "mFlightCount_2"})
        typed(name, radio);
    for (const char* name : {"mSettingFrame", "mLableFloorNmae", "mFloorLayerSettingFrame2", "mFloorLayerSettingFrame",
                             "mSettingFrame2", "mStepComp_Background", "mStepComp_Info", "mMultiSymble", "mNotifyTetxt"})
        typed(name, any);
    // The list frame holds its inner frame of the same name, which the storey list fills.
    EXPECT_EQ(windowsNamed(dialog->rootWindow(), "mFloorListFrame"), 2);
    ASSERT_NE(dialog->storeyList, nullptr);
    ASSERT_NE(dialog->storeyList->root, nullptr);
    EXPECT_EQ(std::string(dialog->storeyList->root->getParent()->getName().c_str()), "mFloorListFrame");
    EXPECT_EQ(dynamic_cast<CEGUI::Editbox*>(w("mStepComp_height"))->getValidationString(), "[0-9.]*");
    EXPECT_EQ(dynamic_cast<CEGUI::Editbox*>(w("mStairWidth"))->getValidationString(), "[0-9]*");
}

TEST_F(StairSectionDialog, ShowingListsTheFloorLayersAndHidingGivesTheViewAndUndoBack)
{
    dialog->setVisible(true);
    ASSERT_TRUE(dialog->visible);
    ASSERT_EQ(dialog->storeys.size(), 2u);
    EXPECT_EQ(dialog->storeyText(0), "1F");
    EXPECT_EQ(dialog->storeyText(1), "2F");
    EXPECT_NEAR(dialog->storeys[0].height(), 2.9f, 1e-6f);
    EXPECT_EQ(text("mFloorCount"), "2");
    EXPECT_TRUE(w("mFloorCount")->isDisabled()) << "the count is typed only in custom mode";
    EXPECT_EQ(text("mLableFloorNmae"), "梯层设置：(1F)");
    EXPECT_EQ(text("mFloorHeight"), "2900");
    EXPECT_EQ(text("mImportDwg"), "导入楼梯剖面");
    EXPECT_EQ(text("mAlignPosition"), "平面对位");
    EXPECT_EQ(main->mode, GUI_Main::kModeSticky);

    // Assignments while shown go to the dialog's own list, never to the model's history.
    undo.useMainList();
    const size_t mainBefore = undo.activeRecords().size();
    undo.useSecondList();
    dialog->startAssignment(Dialog::kStepLevelZero);
    EXPECT_EQ(main->mode, GUI_Main::kModeSurfacePick);
    EXPECT_TRUE(printed("请指定0.000标高线", kConsoleHint));
    EXPECT_TRUE(pick(4700, 0, -300, 0));
    EXPECT_EQ(secondListRecords(), 1u);

    dialog->setVisible(false);
    EXPECT_FALSE(dialog->visible);
    EXPECT_EQ(secondListRecords(), 0u);
    EXPECT_FALSE(undo.secondListActive());
    EXPECT_EQ(undo.activeRecords().size(), mainBefore);
    EXPECT_EQ(main->mode, 0u);
    // The data survive hiding.
    ASSERT_TRUE(dialog->zeroLeft.has_value());
    EXPECT_TRUE(boxes.asked.empty());
}

TEST_F(StairSectionDialog, StoreysFromFloorLayersHeightZeroAndNoLayers)
{
    // A floor layer of height 0 would give a riser of H/n/0: its storey starts at 3 m.
    objects.currentBuilding().floors[1]->setVisible(true);
    static_cast<FloorLayer&>(*objects.currentBuilding().floors[1]).storeyHeight = 0;
    static_cast<FloorLayer&>(*objects.currentBuilding().floors[1]).storeyCount = 3;
    objects.currentBuilding().restackFloors();
    dialog->setVisible(true);
    ASSERT_EQ(dialog->storeys.size(), 2u);
    EXPECT_NEAR(dialog->storeys[1].height(), 3.0f, 1e-6f);
    EXPECT_FALSE(dialog->storeys[1].setting.steps.empty());
    EXPECT_EQ(dialog->storeyText(1), "2-4F");
    dialog->setVisible(false);

    // No floor layer: an empty list and no storey settings.
    objects.currentBuilding().floors.clear();
    dialog->setVisible(true);
    EXPECT_TRUE(dialog->storeys.empty());
    EXPECT_FALSE(w("mFloorLayerSettingFrame")->isVisible());
    EXPECT_TRUE(pick(0, 0, 1000, 0)) << "a pick without storeys is taken and does nothing";
    EXPECT_FALSE(dialog->zeroLeft.has_value());
}

struct WidthCase {
    const char* text;
    bool accepted;
};

TEST_F(StairSectionDialog, StairWidthTakesMoreThan100AndUpTo6000Millimetres)
{
    dialog->setVisible(true);
    // Single precision decides: 100 x 0.001 is 0.1000000015 and 6000 x 0.001 is 6.0000005.
    const WidthCase cases[] = {{"100", true},  {"99", false}, {"6000", false}, {"5999", true},
                               {"0", false},   {"", false},   {"99999999999999999999999", false},
                               {"2600", true}};
    for (const WidthCase& c : cases) {
        w("mStairWidth")->setText("3000");
        const size_t before = console.entries().size();
        type("mStairWidth", c.text);
        const bool refused = console.entries().size() > before && console.entries().back().text == Dialog::kBadInput &&
                             console.entries().back().level == kConsoleHint;
        EXPECT_EQ(!refused, c.accepted) << c.text;
        EXPECT_EQ(text("mStairWidth"), c.accepted ? std::string(c.text) : std::string("3000")) << c.text;
        if (c.accepted)
            EXPECT_EQ(std::string(GUI_Base::lastActivatedText().c_str()), c.text);
    }
}

TEST_F(StairSectionDialog, CustomStoreyCountKeepsLowerStoreysAndIsBounded)
{
    dialog->setVisible(true);
    choose("mFloorCountFrom_1");
    dialog->optionSelected(w("mFloorCountFrom_1"));
    EXPECT_FALSE(w("mFloorCount")->isDisabled());
    type("mFloorCount", "3");
    ASSERT_EQ(dialog->storeys.size(), 3u);
    EXPECT_EQ(dialog->storeyText(2), "3F");
    // The storeys of the floor layers stay; the new one is 3 m high.
    EXPECT_NEAR(dialog->storeys[1].height(), 2.9f, 1e-6f);
    EXPECT_NEAR(dialog->storeys[2].height(), 3.0f, 1e-6f);

    // A storey's height and its level line stay when storeys are added above it.
    dialog->selectStorey(0);
    type("mFloorHeight", "2800");
    EXPECT_NEAR(dialog->storeys[0].height(), 2.8f, 1e-6f);
    dialog->startAssignment(Dialog::kStepLevelZero);
    pick(-300, 0, 4700, 0);
    type("mFloorCount", "5");
    ASSERT_EQ(dialog->storeys.size(), 5u);
    EXPECT_NEAR(dialog->storeys[0].height(), 2.8f, 1e-6f);
    ASSERT_TRUE(dialog->storeys[4].levelLeft.has_value());
    EXPECT_NEAR(dialog->storeys[4].level(), -(2.8f + 2.9f + 3.0f + 3.0f), 1e-5f);

    // The same text as when the box was activated does nothing.
    const size_t lines = console.entries().size();
    GUI_Base::lastActivatedText() = "5";
    dialog->acceptEdit(w("mFloorCount"));
    EXPECT_EQ(console.entries().size(), lines);

    struct CountCase {
        const char* text;
        size_t storeys;
        bool refused;
    };
    const CountCase cases[] = {{"200", 200, false}, {"201", 200, true}, {"99999999999999999999", 200, true},
                               {"2", 2, false},     {"0", 0, false}};
    for (const CountCase& c : cases) {
        const size_t before = console.entries().size();
        type("mFloorCount", c.text);
        EXPECT_EQ(dialog->storeys.size(), c.storeys) << c.text;
        const bool refused = console.entries().size() > before && console.entries().back().text == Dialog::kBadInput;
        EXPECT_EQ(refused, c.refused) << c.text;
    }
    // Heights beyond the record's bounds are refused with the message.
    type("mFloorCount", "1");
    type("mFloorHeight", "10002");
    EXPECT_TRUE(printed(Dialog::kBadInput, kConsoleHint));
    EXPECT_NEAR(dialog->storeys[0].height(), 3.0f, 1e-6f) << "a storey made anew after the count went to 0";
}

TEST_F(StairSectionDialog, LevelLineGivesEveryStoreyItsFloorLevel)
{
    dialog->setVisible(true);
    dialog->startAssignment(Dialog::kStepLevelZero);
    // A vertical line is no level line.
    pick(0, -100, 0, 100);
    EXPECT_TRUE(printed("请指定水平线......", kConsoleError));
    EXPECT_FALSE(dialog->zeroLeft.has_value());
    // Right end first, slightly sloping (|dx| >= |dz| counts as horizontal): stored left to right.
    pick(4700, 0, -300, 40);
    ASSERT_TRUE(dialog->zeroLeft && dialog->zeroRight);
    EXPECT_NEAR(dialog->zeroLeft->x, -0.3f, 1e-6f);
    EXPECT_NEAR(dialog->zeroRight->x, 4.7f, 1e-6f);
    EXPECT_NEAR(dialog->storeys[0].level(), -0.04f, 1e-6f);
    EXPECT_NEAR(dialog->storeys[1].level(), -0.04f - 2.9f, 1e-6f);
    // The level lines reach 0.3 beyond the picked line.
    EXPECT_NEAR(dialog->storeys[1].levelLeft->x, -0.6f, 1e-6f);
    EXPECT_NEAR(dialog->storeys[1].levelRight->x, 5.0f, 1e-6f);
    EXPECT_TRUE(printed("指定成功......", kConsoleHint));
}

TEST_F(StairSectionDialog, LevelZeroIsTheLayerThatStartsAtStoreyOne)
{
    // The building starts two storeys below ground: the third layer is storey 1.
    objects.currentBuilding().addFloor(1)->storeyHeight = 3.1f;
    objects.currentBuilding().firstStorey = -2;
    objects.currentBuilding().restackFloors();
    dialog->setVisible(true);
    ASSERT_EQ(dialog->storeys.size(), 3u);
    dialog->startAssignment(Dialog::kStepLevelZero);
    pick(0, 0, 3000, 0);
    EXPECT_NEAR(dialog->storeys[2].level(), 0.0f, 1e-6f);
    EXPECT_NEAR(dialog->storeys[1].level(), 2.9f, 1e-6f);
    EXPECT_NEAR(dialog->storeys[0].level(), 5.8f, 1e-6f);
}

TEST_F(StairSectionDialog, WallLinesAreTwoMetresApartAndCopiedToStoreysWithoutThem)
{
    dialog->setVisible(true);
    dialog->startAssignment(Dialog::kStepWalls);
    pick(0, 0, 0, 2900);
    EXPECT_TRUE(printed("请先指定0.000标高线......", kConsoleError));
    dialog->startAssignment(Dialog::kStepLevelZero);
    pick(-300, 0, 4700, 0);
    dialog->startAssignment(Dialog::kStepWalls);
    EXPECT_TRUE(printed("请指定楼梯间墙竖线（每个楼层两个）", kConsoleHint));
    pick(0, 0, 1000, 0);
    EXPECT_TRUE(printed("请指定竖向线......", kConsoleError));
    // The right wall first: it becomes wall 1 until a wall left of it comes.
    pick(4400, 100, 4400, 2900);
    const Dialog::SectionStorey& s0 = dialog->storeys[0];
    ASSERT_TRUE(s0.wall1Lower.has_value());
    EXPECT_FALSE(s0.wall2Lower.has_value());
    EXPECT_NEAR(s0.wall1Lower->z, 0.0f, 1e-6f);
    EXPECT_NEAR(s0.wall1Upper->z, -2.9f + 0.15f, 1e-6f);
    const size_t records = secondListRecords();
    // 1.999 from the existing wall is refused, 2.0 accepted.
    pick(2401, 100, 2401, 2900);
    EXPECT_TRUE(printed("与已有的楼梯间墙线过近，请重新选择......", kConsoleError));
    EXPECT_EQ(secondListRecords(), records);
    EXPECT_FALSE(s0.wall2Lower.has_value());
    pick(2400, 100, 2400, 2900);
    ASSERT_TRUE(s0.hasBothWalls());
    EXPECT_NEAR(s0.wall1Lower->x, 2.4f, 1e-6f);
    EXPECT_NEAR(s0.wall2Lower->x, 4.4f, 1e-6f);
    // The nearer wall is replaced.
    pick(0, 100, 0, 2900);
    EXPECT_NEAR(s0.wall1Lower->x, 0.0f, 1e-6f);
    EXPECT_NEAR(s0.wall2Lower->x, 4.4f, 1e-6f);
    // The storey above got the same walls at its own levels; the stair well is 4.4 long.
    const Dialog::SectionStorey& s1 = dialog->storeys[1];
    ASSERT_TRUE(s1.hasBothWalls());
    EXPECT_NEAR(s1.wall1Lower->x, 2.4f, 1e-6f) << "copied when the first pair was complete";
    EXPECT_NEAR(s1.wall1Lower->z, -2.9f, 1e-6f);
    EXPECT_NEAR(s1.wall2Upper->z, -5.8f + 0.15f, 1e-6f);
    EXPECT_NEAR(s0.setting.length, 4.4f, 1e-6f);
    // Level lines reach 0.3 beyond the outermost walls.
    EXPECT_NEAR(s0.levelLeft->x, -0.3f - 0.3f, 1e-6f);
    EXPECT_NEAR(s0.levelRight->x, 4.7f + 0.3f, 1e-6f);
}

TEST_F(StairSectionDialog, SupportAndStepStartLinesFindTheirLanding)
{
    dialog->setVisible(true);
    dialog->startAssignment(Dialog::kStepLevelZero);
    pick(-300, 0, 4700, 0);
    dialog->startAssignment(Dialog::kStepSupports);
    pick(600, -150, 600, 150);
    EXPECT_TRUE(printed("请先指定楼梯间墙线......", kConsoleError));
    dialog->startAssignment(Dialog::kStepWalls);
    pick(0, 0, 0, 2900);
    pick(4400, 0, 4400, 2900);

    dialog->startAssignment(Dialog::kStepSupports);
    // Ends straddling the landing by more than 500 mm are refused though the middle is on it.
    pick(600, 1450 - 520, 600, 1450 + 520);
    EXPECT_TRUE(printed("指定的线高度不对，请指定平台处高度范围500之内的线，或者检查梯段踏步设置是否正确......", kConsoleHint));
    EXPECT_TRUE(dialog->storeys[0].supportLines.empty());

    // At the storey's top: its last line and line 0 of the storey above.
    pick(600, 2750, 600, 3050);
    ASSERT_EQ(dialog->storeys[0].supportLines.size(), 6u);
    ASSERT_EQ(dialog->storeys[1].supportLines.size(), 6u);
    EXPECT_TRUE(dialog->storeys[0].supportLines[4].has_value());
    EXPECT_TRUE(dialog->storeys[1].supportLines[0].has_value());
    EXPECT_FALSE(dialog->storeys[1].supportLines[4].has_value());
    // At the top of the well (its middle inside the upper storey): that storey's last line.
    pick(3000, 5600, 3000, 5900);
    EXPECT_TRUE(dialog->storeys[1].supportLines[4].has_value());
    // At a storey's floor: its line 0 and the top line of the storey below.
    pick(900, 2850, 900, 3050);
    EXPECT_NEAR(dialog->storeys[1].supportLines[0]->x, 0.9f, 1e-6f);
    EXPECT_NEAR(dialog->storeys[0].supportLines[4]->x, 0.9f, 1e-6f);
    // The points are stored as picked, upper end first.
    EXPECT_NEAR(dialog->storeys[1].supportLines[0]->z, -3.05f, 1e-6f);
    EXPECT_NEAR(dialog->storeys[1].supportLines[1]->z, -2.85f, 1e-6f);

    dialog->startAssignment(Dialog::kStepStepStarts);
    pick(1150, 1450 + 100, 1150, 1450 + 300);
    ASSERT_EQ(dialog->storeys[0].stepStartLines.size(), 4u);
    EXPECT_TRUE(dialog->storeys[0].stepStartLines[2].has_value()) << "the start of the second flight";
    // A step start at the top landing is no flight's start.
    pick(1150, 2800, 1150, 2950);
    EXPECT_TRUE(printed("指定的线高度不对，踏步起步处高度范围500之内的线，或者检查梯段踏步设置是否正确......", kConsoleHint));
}

TEST_F(StairSectionDialog, UndoWhileShownRestoresTheLastAssignment)
{
    dialog->setVisible(true);
    dialog->startAssignment(Dialog::kStepLevelZero);
    pick(-300, 0, 4700, 0);
    dialog->startAssignment(Dialog::kStepWalls);
    pick(0, 0, 0, 2900);
    pick(4400, 0, 4400, 2900);
    ASSERT_TRUE(dialog->storeys[1].hasBothWalls());
    undo.undo();
    EXPECT_TRUE(dialog->storeys[0].wall1Lower.has_value());
    EXPECT_FALSE(dialog->storeys[0].wall2Lower.has_value());
    EXPECT_FALSE(dialog->storeys[1].wall1Lower.has_value());
    undo.redo();
    EXPECT_TRUE(dialog->storeys[1].hasBothWalls());

    // The stored state reads back into the same state.
    const std::string state = dialog->getSectionState();
    dialog->storeys[0].wall1Lower.reset();
    dialog->setSectionState(state);
    EXPECT_EQ(dialog->getSectionState(), state);
    // A damaged state keeps what was read before the fault.
    dialog->setSectionState(state.substr(0, state.size() / 2));
    EXPECT_TRUE(dialog->zeroLeft.has_value());

    // A storey count change drops the dialog's undo steps: they no longer fit the storeys.
    choose("mFloorCountFrom_1");
    dialog->optionSelected(w("mFloorCountFrom_1"));
    type("mFloorCount", "3");
    ASSERT_EQ(dialog->storeys.size(), 3u);
    const size_t left = secondListRecords();
    EXPECT_LE(left, 1u) << "only the level step of the new list";
    for (size_t i = 0; i < left + 2; ++i)
        undo.undo();
    EXPECT_TRUE(dialog->storeys[0].hasBothWalls()) << "the walls stay after every undo";
    EXPECT_TRUE(dialog->zeroLeft.has_value());
}

TEST_F(StairSectionDialog, HidingWithUnplacedStairsAsksFirst)
{
    dialog->setVisible(true);
    dialog->startAssignment(Dialog::kStepLevelZero);
    pick(-300, 0, 4700, 0);
    assignStoreyLines(0, true);
    assignStoreyLines(2900, false);
    dialog->createStairs();
    ASSERT_TRUE(dialog->anyLiveStair());
    std::weak_ptr<Stair> made = dialog->storeys[0].stair;

    boxes.answers = {os::MessageBoxAnswer::No};
    dialog->setVisible(false);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].caption, "确认");
    EXPECT_EQ(boxes.asked[0].text, "已经创建了楼梯，但是还没有放置到楼层，如果退出，将删除已经创建的楼梯，是否继续？");
    EXPECT_TRUE(dialog->visible);
    EXPECT_TRUE(dialog->anyLiveStair());

    boxes.answers = {os::MessageBoxAnswer::Yes};
    dialog->setVisible(false);
    EXPECT_FALSE(dialog->visible);
    EXPECT_TRUE(made.expired()) << "unplaced stairs are destroyed";
    EXPECT_EQ(dialog->step, Dialog::kStepLevelZero);
    // The assignments stay.
    EXPECT_TRUE(dialog->storeys[1].hasBothWalls());
}

TEST_F(StairSectionDialog, ReleasingModelReferencesDropsEverything)
{
    dialog->setVisible(true);
    dialog->startAssignment(Dialog::kStepLevelZero);
    pick(-300, 0, 4700, 0);
    assignStoreyLines(0, true);
    dialog->releaseModelReferences();
    EXPECT_TRUE(dialog->storeys.empty());
    EXPECT_FALSE(dialog->zeroLeft.has_value());
    EXPECT_TRUE(dialog->previews.empty());
    EXPECT_EQ(dialog->section, nullptr);
}

}  // namespace
}  // namespace zel::stairsectiontest
