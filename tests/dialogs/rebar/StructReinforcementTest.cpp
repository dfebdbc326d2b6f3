// The structural reinforcement dialog inside the main window on the null renderer, with its real
// layout: reading the six values from one slab by its orientation, the accepted ranges, applying
// to several regions as one undo step whose final settings equal those of writing the six values
// field by field in the original twelve passes, and the two-click modes.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../ui/MainWindowFixture.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_PlateSettings.h"
#include "dialogs/GUI_StructReinforcement.h"
#include "export/PanelRegeneration.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "ui/CeguiText.h"
#include "vorn/core/Quaternion.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;
using Dialog = GUI_StructReinforcement;

class StructReinforcement : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        graphics.workPhase = 2;
        setSlabLayoutSearch([](const std::vector<std::shared_ptr<SearchResult>>&, const plateSetting&, bool,
                               const std::vector<const PanelGroup*>&) {
            return std::vector<std::shared_ptr<plateSplitData>>{};
        });
        dialog = main->structReinforcement.get();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->rootWindow(), nullptr);
        dialog->attach(root, nullptr);
        dialog->setVisible(true);
    }
    void TearDown() override
    {
        setSlabLayoutSearch(nullptr);
        MainWindowFixture::TearDown();
    }
    // A region turned by the angle (degrees) about the vertical axis, with its own settings.
    std::shared_ptr<Plate> region(float degrees, int panels = 0)
    {
        auto plate = makeObject<Plate>();
        floor->addChild(plate);
        plate->setOrientation(VORN::Quaternion(VORN::Radian(degrees * 3.14159265f / 180.0f), VORN::Vector3(0, 1, 0)), false);
        plate->setOwnSetting(plateSetting());
        for (int i = 0; i < panels; ++i)
            plate->addChild(makeObject<subPlate>());
        return plate;
    }
    void select(const std::vector<std::shared_ptr<BaseObject>>& list)
    {
        SelectionSet s;
        s.objects = list;
        s.normalise();
        main->setSelection(s, nullptr, true, false);
    }
    std::string text(int value) { return dialog->box(value)->getText().c_str(); }
    void type(int value, const std::string& digits) { dialog->box(value)->setText(utf8(digits)); }
    void typeAll(const std::vector<std::string>& texts)
    {
        for (int i = 0; i < 6; ++i)
            type(i, texts[size_t(i)]);
    }
    void read(const std::shared_ptr<BaseObject>& object)
    {
        dialog->clickButton(dialog->readButton);
        select({object});
        dialog->clickButton(dialog->readButton);
    }
    void apply(const std::vector<std::shared_ptr<BaseObject>>& list)
    {
        dialog->clickButton(dialog->applyButton);
        select(list);
        dialog->clickButton(dialog->applyButton);
    }
    std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        for (int i = 0; i < 6; ++i)
            out.push_back(text(i));
        return out;
    }
    GraphicsSystem graphics;
    Dialog* dialog = nullptr;
};

TEST_F(StructReinforcement, ReadsMainFromTheFieldsThatRunCloserToWorldZ)
{
    struct Case {
        float degrees;
        std::vector<std::string> expected;
    };
    // X fields: 10, 150, 20; Z fields: 12, 180, 30.
    for (const Case& c : {Case{0, {"12", "10", "180", "150", "30", "20"}}, Case{90, {"10", "12", "150", "180", "20", "30"}},
                          Case{45, {"10", "12", "150", "180", "20", "30"}}}) {
        auto plate = region(c.degrees);
        plateSetting s;
        s.setBottomBarDiameterX(0.010f);
        s.setBottomBarDiameterZ(0.012f);
        s.setBottomBarSpacingX(0.15f);
        s.setBottomBarSpacingZ(0.18f);
        s.setBottomBarMarginX(0.02f);
        s.setBottomBarMarginZ(0.03f);
        plate->setOwnSetting(s);
        read(plate);
        EXPECT_EQ(texts(), c.expected) << c.degrees;
        EXPECT_EQ(lastMessage(), Dialog::kReadDone);
        EXPECT_NEAR(dialog->mainDiameter, std::stof(c.expected[0]) * 0.001f, 1e-6f);
    }
}

TEST_F(StructReinforcement, ReadingAPanelShowsTheSettingsInForceForItAndUndoRestoresTheBoxes)
{
    auto plate = region(0, 1);
    auto panel = std::dynamic_pointer_cast<subPlate>(plate->getChildren().front());
    ASSERT_NE(panel, nullptr);
    plateSetting s;
    s.setBottomBarDiameterZ(0.014f);
    plate->setOwnSetting(s);
    const auto before = texts();
    read(panel);
    EXPECT_EQ(text(Dialog::kMainDiameter), std::to_string(int(std::lround(panel->effectivePlateSetting()->bottomBarDiameterZ * 1000))));
    UndoStack::getSingleton().undo();
    EXPECT_EQ(texts(), before);
}

TEST_F(StructReinforcement, ReadRefusesAnythingButOneSlab)
{
    auto a = region(0), b = region(0);
    const auto before = texts();
    const size_t undoDepth = UndoStack::getSingleton().cursorIndex();
    dialog->clickButton(dialog->readButton);
    select({a, b});
    dialog->clickButton(dialog->readButton);
    EXPECT_EQ(lastMessage(), Dialog::kReadPrompt);
    EXPECT_EQ(console.entries().back().level, kConsoleError);
    read(addMember(0x200));
    EXPECT_EQ(console.entries().back().level, kConsoleError);
    EXPECT_EQ(texts(), before);
    EXPECT_EQ(UndoStack::getSingleton().cursorIndex(), undoDepth);
}

TEST_F(StructReinforcement, RangesAreCheckedAtTheirBoundsBeforeAnythingIsApplied)
{
    auto plate = region(0);
    const plateSetting before = *plate->effectivePlateSetting();
    struct Case {
        int value;
        const char* text;
        bool taken;
    };
    for (const Case& c : {Case{Dialog::kMainDiameter, "33", false}, Case{Dialog::kSecondarySpacing, "49", false},
                          Case{Dialog::kMainSpacing, "201", false}, Case{Dialog::kMainMargin, "14", false},
                          Case{Dialog::kSecondaryMargin, "51", false}, Case{Dialog::kMainDiameter, "", false},
                          Case{Dialog::kMainDiameter, "32", true}, Case{Dialog::kMainSpacing, "50", true},
                          Case{Dialog::kSecondarySpacing, "200", true}, Case{Dialog::kMainMargin, "15", true},
                          Case{Dialog::kSecondaryMargin, "50", true}}) {
        typeAll({"8", "8", "200", "200", "25", "25"});
        dialog->storeValues();
        type(c.value, c.text);
        apply({plate});
        if (c.taken) {
            EXPECT_EQ(lastMessage(), Dialog::kApplyDone) << c.text;
            EXPECT_EQ(text(c.value), c.text);
        } else {
            EXPECT_EQ(lastMessage(), Dialog::kBadInput) << c.text;
            EXPECT_EQ(console.entries().back().level, kConsoleError);
            EXPECT_EQ(text(c.value), c.value <= Dialog::kSecondaryDiameter ? "8" : c.value <= Dialog::kSecondarySpacing ? "200" : "25");
            EXPECT_TRUE(dialog->box(c.value)->isActive());
            EXPECT_EQ(plate->effectivePlateSetting()->bottomBarDiameterZ, before.bottomBarDiameterZ);
        }
    }
}

TEST_F(StructReinforcement, ApplyMatchesTheTwelvePassesAndIsOneUndoStep)
{
    auto flat = region(0, 2), turned = region(90), diagonal = region(45);
    auto panelOfFlat = flat->getChildren().front();
    const plateSetting start = *flat->effectivePlateSetting();
    typeAll({"12", "10", "150", "180", "20", "30"});
    const auto typed = texts();
    const auto values = dialog->getValues();
    apply({flat, panelOfFlat, turned, diagonal});
    ASSERT_EQ(lastMessage(), Dialog::kApplyDone);
    // The original passes: six setters on the main-X set, then six on the main-Z set.
    auto reference = [&](bool mainX) {
        plateSetting s = start;
        const int m = mainX ? 0 : 1;
        (m == 0 ? s.setBottomBarDiameterX(values[0]) : s.setBottomBarDiameterZ(values[0]));
        (m == 0 ? s.setBottomBarDiameterZ(values[1]) : s.setBottomBarDiameterX(values[1]));
        (m == 0 ? s.setBottomBarSpacingX(values[2]) : s.setBottomBarSpacingZ(values[2]));
        (m == 0 ? s.setBottomBarSpacingZ(values[3]) : s.setBottomBarSpacingX(values[3]));
        (m == 0 ? s.setBottomBarMarginX(values[4]) : s.setBottomBarMarginZ(values[4]));
        (m == 0 ? s.setBottomBarMarginZ(values[5]) : s.setBottomBarMarginX(values[5]));
        return s;
    };
    auto same = [](const plateSetting& a, const plateSetting& b) {
        return a.bottomBarDiameterX == b.bottomBarDiameterX && a.bottomBarDiameterZ == b.bottomBarDiameterZ &&
               a.bottomBarSpacingX == b.bottomBarSpacingX && a.bottomBarSpacingZ == b.bottomBarSpacingZ &&
               a.bottomBarMarginX == b.bottomBarMarginX && a.bottomBarMarginZ == b.bottomBarMarginZ &&
               a.panelThickness == b.panelThickness && a.toppingThickness == b.toppingThickness;
    };
    EXPECT_TRUE(same(*flat->effectivePlateSetting(), reference(false)));
    EXPECT_TRUE(same(*turned->effectivePlateSetting(), reference(true)));
    EXPECT_TRUE(same(*diagonal->effectivePlateSetting(), reference(true)));
    EXPECT_FLOAT_EQ(flat->effectivePlateSetting()->bottomBarDiameterZ, 0.012f);
    EXPECT_FLOAT_EQ(turned->effectivePlateSetting()->bottomBarDiameterX, 0.012f);
    // One step back restores the slabs and the boxes.
    typeAll({"8", "8", "200", "200", "25", "25"});
    UndoStack::getSingleton().undo();
    EXPECT_TRUE(same(*flat->effectivePlateSetting(), start));
    EXPECT_TRUE(same(*turned->effectivePlateSetting(), start));
    EXPECT_EQ(texts(), typed);
    UndoStack::getSingleton().redo();
    EXPECT_TRUE(same(*turned->effectivePlateSetting(), reference(true)));
}

// A region whose panels cannot be laid out again (gone from the model while still selected):
// the apply goes back, the console says so in the slab settings panel's words, and the boxes show
// the values in force before the apply.
TEST_F(StructReinforcement, AFailedRegenerationTakesTheApplyBackAndSaysSo)
{
    auto plate = region(0, 1);
    plateSetting s;
    s.setBottomBarDiameterZ(0.014f);
    plate->setOwnSetting(s);
    read(plate);
    const auto shown = texts();
    const plateSetting start = *plate->effectivePlateSetting();
    plate->setRemoved(true, false, false);
    typeAll({"12", "10", "150", "180", "20", "30"});
    apply({plate});
    EXPECT_EQ(lastMessage(), GUI_PlateSettings::kEditTakenBackText);
    EXPECT_FLOAT_EQ(plate->effectivePlateSetting()->bottomBarDiameterZ, start.bottomBarDiameterZ);
    EXPECT_FLOAT_EQ(plate->effectivePlateSetting()->bottomBarSpacingX, start.bottomBarSpacingX);
    EXPECT_EQ(texts(), shown);
    EXPECT_NEAR(dialog->mainDiameter, 0.014f, 1e-6f);
}

TEST_F(StructReinforcement, ApplyWithoutSlabsRefusesAndRecordsNothing)
{
    const size_t undoDepth = UndoStack::getSingleton().cursorIndex();
    apply({addMember(0x200)});
    EXPECT_EQ(lastMessage(), Dialog::kNoTarget);
    EXPECT_EQ(UndoStack::getSingleton().cursorIndex(), undoDepth);
}

TEST_F(StructReinforcement, EachButtonLeavesTheOtherButtonsMode)
{
    dialog->clickButton(dialog->readButton);
    EXPECT_TRUE(dialog->readPending);
    EXPECT_EQ(std::string(dialog->readButton->getText().c_str()), Dialog::kConfirmCaption);
    EXPECT_EQ(lastMessage(), Dialog::kReadPrompt);
    dialog->clickButton(dialog->applyButton);
    EXPECT_FALSE(dialog->readPending);
    EXPECT_TRUE(dialog->applyPending);
    EXPECT_EQ(std::string(dialog->readButton->getText().c_str()), Dialog::kReadCaption);
    EXPECT_EQ(std::string(dialog->applyButton->getText().c_str()), Dialog::kConfirmCaption);
    EXPECT_EQ(lastMessage(), Dialog::kApplyPrompt);
    dialog->setVisible(true);
    EXPECT_FALSE(dialog->applyPending);
    EXPECT_EQ(std::string(dialog->applyButton->getText().c_str()), Dialog::kApplyCaption);
}

}  // namespace
}  // namespace zel
