// The wall settings panel in the main window: its layout against the window table, its
// construction, the values and colours its refresh shows, and the number-box edits as typed.
#include "WallPanelFixture.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "dialogs/WallSettingEdits.h"
#include "dialogs/WallSettingWindows.h"
#include "os/MessageBox.h"
#include "ui/FieldValueDisplay.h"
#include "ui/Widget_FoldWin.h"

namespace zel::wallpaneltest {

namespace {

// The tests check the generated layout and its window table first, then drive the live panel of
// the fixture. Display tests write records, select objects and compare the text, colour and
// enabled state of the boxes. Edit tests go the other way: they type or click, then compare the
// records, the number of undo steps and the refusal messages in the console. A selection has to
// come before an edit, because it decides which objects the edit reaches. Where nothing may be
// written, the serialised building is compared before and after.
const char* const kDash = kMissingValueText;

// Counts the windows of that name at any depth below the parent, not the parent itself. A direct
// lookup would stop at one match, so a duplicate placed in a frame would go unseen; the tests
// therefore count and expect exactly 1.
int countNamed(const CEGUI::Window* parent, const std::string& name)
{
    int n = 0;
    for (size_t i = 0; i < parent->getChildCount(); ++i) {
        const CEGUI::Window* child = parent->getChildAtIdx(i);
        n += std::string(child->getName().c_str()) == name;
        n += countNamed(child, name);
    }
    return n;
}

}  // namespace

TEST(WallSettingLayout, TheSchemaAcceptsTheGeneratedLayout)
{
    const std::string layout = std::string(KVTA_SOURCE_DIR) + "/resource/CEGUIdatafiles/layouts/wallsetting.layout";
    // xmllint exits with 0 when the layout is valid, so any other status fails the test, including
    // a missing tool or schema file. Its error output is discarded; run the command by hand to see
    // the reason. The quotes keep a source path with spaces in one piece.
    const std::string command =
        "xmllint --noout --schema /usr/share/cegui-0.8.7/xml_schemas/GUILayout.xsd '" + layout + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(WallSettingLayout, TheTableHoldsTheCountsOfThePanel)
{
    // A kind without rows reads as 0 from the map and so fails its comparison. The eight numbers
    // add up to 451 rows; a window added to or removed from the table needs its count changed
    // here.
    std::map<WallWindowKind, int> counts;
    for (const WallSettingWindow& row : wallSettingWindows())
        ++counts[row.kind];
    EXPECT_EQ(counts[WallWindowKind::Content], 20);
    EXPECT_EQ(counts[WallWindowKind::Frame], 7);
    EXPECT_EQ(counts[WallWindowKind::Edit], 236);
    EXPECT_EQ(counts[WallWindowKind::Radio], 77);
    EXPECT_EQ(counts[WallWindowKind::Check], 67);
    EXPECT_EQ(counts[WallWindowKind::Combo], 15);
    EXPECT_EQ(counts[WallWindowKind::Button], 7);
    EXPECT_EQ(counts[WallWindowKind::Label], 22);
}

TEST_F(WallPanelFixture, EveryWindowOfTheTableIsFoundOnceInItsContentWindowWithItsKind)
{
    // A second copy of the layout is loaded because the panel has moved its own content windows
    // into fold windows, so they no longer hang below one top window. Nesting and name counts are
    // checked on this copy, while type, frame and input filter are read from the panel's windows.
    CEGUI::Window* top = CEGUI::WindowManager::getSingleton().loadLayoutFromFile(GUI_WallSetting::kLayout);
    for (const WallSettingWindow& row : wallSettingWindows()) {
        const std::string content(row.content), name(row.name);
        // Checked first because the toolkit's getChild throws for an unknown name, which would end
        // the test without naming the content window.
        ASSERT_TRUE(top->isChild(content)) << content;
        CEGUI::Window* parent = top->getChild(content);
        if (row.kind == WallWindowKind::Content) {
            EXPECT_EQ(std::string(parent->getType().c_str()), "DefaultWindow");
            continue;
        }
        EXPECT_EQ(countNamed(parent, name), 1) << content << "/" << name;
        CEGUI::Window* x = panel->widget(row.content, row.name);
        ASSERT_NE(x, nullptr) << content << "/" << name;
        EXPECT_EQ(std::string(x->getType().c_str()), std::string(wallWindowType(row.kind))) << name;
        CEGUI::Window* inFrame = x->getParent();
        if (!row.frame.empty())
            EXPECT_EQ(std::string(inFrame->getName().c_str()), std::string(row.frame)) << name;
        if (row.kind == WallWindowKind::Edit) {
            auto* box = static_cast<CEGUI::Editbox*>(x);
            EXPECT_EQ(std::string(box->getValidationString().c_str()), std::string(row.filter)) << name;
        }
    }
    // The window manager keeps a loaded layout until it is destroyed, so this copy has to be
    // released separately from the panel.
    CEGUI::WindowManager::getSingleton().destroyWindow(top);
}

TEST_F(WallPanelFixture, TheTwoFrame4StayApartAndTheWeightReduceRowsSitInTheContentWindow)
{
    // Frame4 exists in two content windows, so a name identifies a window only together with its
    // content window. The two checks on the parents show that the boxes went to the right one.
    EXPECT_NE(w("mGeometrySetting2", "Frame4"), w("mKeyHoleSetting", "Frame4"));
    EXPECT_EQ(w("mGeometrySetting2", "mWeightReduceUpSpace")->getParent(), w("mGeometrySetting2", "Frame4"));
    EXPECT_EQ(w("mKeyHoleSetting", "mKeyHole_depth")->getParent(), w("mKeyHoleSetting", "Frame4"));
    EXPECT_EQ(w("mGeometrySetting2", "mWeightVerticalCount_max")->getParent(), panel->content("mGeometrySetting2"));
    EXPECT_EQ(w("mGeometrySetting2", "mWeightReduceDisEachpiece_Vertical")->getParent(),
              panel->content("mGeometrySetting2"));
}

TEST_F(WallPanelFixture, ConstructionFillsTenFoldWindowsAndBindsEveryValueWindow)
{
    ASSERT_EQ(panel->foldWindows().size(), 10u);
    EXPECT_EQ(panel->rootWindow(), panel->foldWindows()[0]->outer);
    const std::vector<std::pair<const char*, const char*>> firstContent = {
        {"墙  总体设置", "mMainSetting0"}, {"墙  几何尺寸设置", "mGeometrySetting"},
        {"墙  键槽设置/接驳螺栓设置", "mKeyHoleSetting"}, {"墙  吊装及埋件设置", "mLiftpointSetting"},
        {"墙  墙身构件设置", "mVerticalRebarSettign"}, {"墙  连梁配筋设置", "mBeamSetting"},
        {"窗下墙/填充墙 配筋设置", "mLinkwallSetting"}, {"窗下附加纵筋设置", "mExtraBeamSetting"},
        {"外饰面墙 配筋设置", "mOutwallSetting"}, {"桁架钢筋设置", "mWalking"}};
    for (size_t i = 0; i < firstContent.size(); ++i) {
        CEGUI::Window* content = panel->content(firstContent[i].second);
        bool inside = false;
        // The content window sits some levels below the outer window of its fold, so the whole
        // chain of parents is searched instead of comparing the direct parent.
        for (CEGUI::Window* up = content->getParent(); up; up = up->getParent())
            inside = inside || up == panel->foldWindows()[i]->outer;
        EXPECT_TRUE(inside) << firstContent[i].second;
    }
    // The content windows the kind arrangement places hang in no fold window yet.
    EXPECT_EQ(panel->content("mVerticalRebarSettign_filling")->getParent(), nullptr);

    // Every edit box, check box, combo box and radio button shows a value.
    for (const WallSettingWindow& row : wallSettingWindows())
        if (row.kind == WallWindowKind::Edit || row.kind == WallWindowKind::Check ||
            row.kind == WallWindowKind::Combo || row.kind == WallWindowKind::Radio)
            EXPECT_TRUE(panel->hasDisplay(panel->widget(row.content, row.name))) << row.content << "/" << row.name;
    // Every number box and the mould name edit a field.
    for (const WallSettingWindow& row : wallSettingWindows())
        if (row.kind == WallWindowKind::Edit)
            EXPECT_TRUE(applyWallSettingEdit(row.fieldControl(), "1", {}).known) << row.content << "/" << row.name;

    // These lists decide what is hidden or disabled for a wall kind. The sizes catch a window that
    // was dropped from a list or added to it without a matching change here.
    EXPECT_EQ(panel->nonTrussWindows.size(), 23u);
    EXPECT_EQ(panel->cavityOnlyWindows.size(), 3u);
    EXPECT_EQ(panel->nonShearWallWindows.size(), 6u);
    EXPECT_EQ(panel->shearWallOnlyWindows.size(), 4u);
    EXPECT_EQ(panel->nonBearingOnlyWindows.size(), 1u);
    auto* kinds = static_cast<CEGUI::Combobox*>(w("mMainSetting", "mWallPrefabType"));
    // Stops the test before item 3 is fetched, as the toolkit throws for an index past the end.
    // The list position equals the stored kind: item 3 is the truss wall, kind 3.
    ASSERT_EQ(kinds->getItemCount(), 4u);
    EXPECT_EQ(std::string(kinds->getListboxItemFromIndex(3)->getText().c_str()), "桁架叠合墙");
    EXPECT_EQ(static_cast<CEGUI::Combobox*>(w("mMainSetting", "mConcrete_Intensity"))->getItemCount(), 9u);
}

TEST_F(WallPanelFixture, OneWallShowsItsValuesInBlueAndMissingKindsGrey)
{
    // The boxes do not show the stored numbers. Lengths turn from metres to millimetres, so 0.025
    // becomes 25; angles from radians to degrees, so 0.7854 becomes 45 and 0.8 becomes 45.8; and a
    // bar radius of 0.006 is shown as the diameter 12.
    wallA->mainSetting->protection_Layer_Thickness = 0.025f;
    wallA->mainSetting->keyHole_EdgeAngle = 0.7854f;
    wallA->mainSetting->topKeyHole_EdgeAngle = 0.8f;
    endLeft->setting->verticalRebarRadius = 0.006f;
    endRight->setting->verticalRebarRadius = 0.006f;
    for (auto& b : bodies)
        b->hoopSetting->flatRadiusValueR = 12.004f;
    // The hoop records of the three bodies and both edge members feed this one box, so the five
    // values must agree or it would show the dash. The value is not scaled: 12.004 is rounded to
    // 12, while 12.05 further down keeps both decimals.
    endLeft->hoopSetting->flatRadiusValueR = endRight->hoopSetting->flatRadiusValueR = 12.004f;
    // This code selects two controls at once, the anchor check box and radio button 2 of the same
    // bar end.
    beam->setting->bottomRebar_ExtendType_left = 0x806;
    beam->setting->autoExtend_Ratio = 12.34f;
    // The switches that govern the boxes below are on, so that the boxes stay enabled.
    wallA->mainSetting->createKeyHole_left = 1;
    wallA->mainSetting->createKeyHole_Top = 1;
    for (auto* h : {endLeft->hoopSetting.get(), endRight->hoopSetting.get(), bodies[0]->hoopSetting.get(),
                    bodies[1]->hoopSetting.get(), bodies[2]->hoopSetting.get()}) {
        h->hoopOutType = 5;
        h->autoVerticalExtendLen = 0;
    }
    select({wallA});
    struct Case {
        const char* content;
        const char* name;
        std::string text;
        const char* colour;
    };
    // Blue marks a value that the selected objects share, red a dash for values that differ. The
    // mConRebea_Len row takes its expected text from the box itself, so it tests colour and
    // enabled state but not the number.
    const Case cases[] = {
        {"mMainSetting", "mProtection_Layer_Thickness", "25", "ff0a7aea"},
        {"mKeyHoleSetting", "mKeyHole_EdgeAngle", "45", "ff0a7aea"},
        {"mKeyHoleSetting", "mTopKeyHole_EdgeAngle", "45.8", "ff0a7aea"},
        {"mVerticalRebarSettign", "mVerticalRebarRadius", "12", "ff0a7aea"},
        {"mVerticalRebarSettign_Cavity", "mFlatRadiusValueR", "12", "ff0a7aea"},
        {"mBeamSetting", "mAutoExtend_Ratio", "12.3", "ff0a7aea"},
        {"mOutwallSetting", "mConRebea_Len", text("mOutwallSetting", "mConRebea_Len"), "ff0a7aea"},
        // The three bodies differ by 0.001 in this field.
        {"mVerticalRebarSettign", "mVerticalRebarExtendLen_Bold", kDash, "ffed0e0e"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.content, c.name), c.text) << c.name;
        EXPECT_EQ(colour(c.content, c.name), c.colour) << c.name;
        EXPECT_FALSE(w(c.content, c.name)->isDisabled()) << c.name;
    }
    EXPECT_EQ(colour("mMainSetting", "mProtection_Layer_Thickness", "SelectedTextColour"), "ff13cefc");
    EXPECT_TRUE(selected("mBeamSetting", "mAnchorEndPoint_Bottom_left"));
    EXPECT_TRUE(selected("mBeamSetting", "mBottomRebar_ExtendType_left_2"));
    EXPECT_FALSE(selected("mBeamSetting", "mBottomRebar_ExtendType_left_0"));
    EXPECT_TRUE(selected("mMainSetting0", "mIsPrefab_1"));

    for (auto* h : {endLeft->hoopSetting.get(), endRight->hoopSetting.get(), bodies[0]->hoopSetting.get(),
                    bodies[1]->hoopSetting.get(), bodies[2]->hoopSetting.get()})
        h->flatRadiusValueR = 12.05f;
    select({wallA});
    EXPECT_EQ(text("mVerticalRebarSettign_Cavity", "mFlatRadiusValueR"), "12.05");

    // Wall B has no beam, link or outer leaf: those controls are grey dashes.
    select({wallB});
    // A dash alone would look like differing values, so a control whose kind of part is missing is
    // also disabled. Hoop spacing stays enabled because wall B does have a body.
    EXPECT_EQ(text("mOutwallSetting", "mConRebea_Len"), kDash);
    EXPECT_TRUE(w("mOutwallSetting", "mConRebea_Len")->isDisabled());
    EXPECT_TRUE(w("mLinkwallSetting", "mVerticalRebar_link_Radius")->isDisabled());
    EXPECT_TRUE(w("mBeamSetting", "mBottomRebar_Radius")->isDisabled());
    EXPECT_FALSE(w("mHoopSetting", "mHoopSpace")->isDisabled());
}

TEST_F(WallPanelFixture, MultipleWallsShowDashesAndSelectedPartsShowInheritedValuesInBlack)
{
    wallA->mainSetting->protection_Layer_Thickness = 0.02f;
    wallB->mainSetting->protection_Layer_Thickness = 0.025f;
    wallA->mouldName = "A1";
    wallB->mouldName = "A2";
    select({wallA, wallB});
    EXPECT_EQ(text("mMainSetting", "mProtection_Layer_Thickness"), kDash);
    EXPECT_EQ(colour("mMainSetting", "mProtection_Layer_Thickness"), "ffed0e0e");
    EXPECT_EQ(text("mMainSetting", "mMouldName"), "--");
    EXPECT_EQ(colour("mMainSetting", "mMouldName"), "ffed0e0e");

    // The stored values now differ by 0.00005, which counts as equal and shows as 20, whereas the
    // 0.001 between the bodies in the preceding test counts as different. The mould name shows its
    // shared value in black, not in blue like the numbers.
    wallB->mainSetting->protection_Layer_Thickness = 0.02005f;
    wallB->mouldName = "A1";
    select({wallA, wallB});
    EXPECT_EQ(text("mMainSetting", "mProtection_Layer_Thickness"), "20");
    EXPECT_EQ(colour("mMainSetting", "mProtection_Layer_Thickness"), "ff0a7aea");
    EXPECT_EQ(text("mMainSetting", "mMouldName"), "A1");
    EXPECT_EQ(colour("mMainSetting", "mMouldName"), "ff000000");

    // One body: its hoop and flat values blue, the edge members' values black, main blue.
    select({bodies[1]});
    // Colour tells how a value was reached. The selected body's own records are blue; edge member
    // and link values come from the other parts of its owner wall and are black. The main settings
    // are blue even though the wall itself is not selected, but the mould name stays empty.
    EXPECT_EQ(colour("mHoopSetting", "mHoopSpace"), "ff0a7aea");
    EXPECT_EQ(colour("mVerticalRebarSettign", "mVerticalRebarRadius_normal"), "ff0a7aea");
    EXPECT_EQ(colour("mVerticalRebarSettign", "mVerticalRebarRadius"), "ff000000");
    EXPECT_EQ(colour("mLinkwallSetting", "mVerticalRebar_link_Radius"), "ff000000");
    EXPECT_EQ(colour("mMainSetting", "mProtection_Layer_Thickness"), "ff0a7aea");
    EXPECT_EQ(text("mMainSetting", "mMouldName"), "");
}

TEST_F(WallPanelFixture, TheLiftingBoxFollowsTheFirstWallsKindAndTheGroutSleeveListItsSource)
{
    // Both walls get the same radius on purpose: the dash below comes from their kinds, 1 and 3,
    // and not from unequal numbers. For the cavity wall alone, 0.008 is shown as the diameter 16;
    // the truss wall shows its signed margin instead, -0.05 as -50.
    wallA->mainSetting->wallPrefabType = 1;
    wallA->mainSetting->auxiliaryRadius = 0.008f;
    wallB->mainSetting->auxiliaryRadius = 0.008f;
    // A cavity wall and a truss wall: each would take the number its own way, so the dash.
    select({wallA, wallB});
    EXPECT_EQ(text("mLiftpointSetting", "mHoistingMargin"), kDash);
    EXPECT_EQ(colour("mLiftpointSetting", "mHoistingMargin"), "ffed0e0e");
    select({wallA});
    EXPECT_EQ(text("mLiftpointSetting", "mHoistingMargin"), "16");
    wallB->mainSetting->hoistingMargin = -0.05f;
    select({wallB});
    EXPECT_EQ(text("mLiftpointSetting", "mHoistingMargin"), "-50");

    for (auto* h : {endLeft->hoopSetting.get(), endRight->hoopSetting.get(), bodies[0]->hoopSetting.get(),
                    bodies[1]->hoopSetting.get(), bodies[2]->hoopSetting.get()})
        h->aPType = 5;
    select({wallA});
    // The stored type 5 belongs to the radio button with index 3, so code and index are not
    // interchangeable. The custom name list needs this type and a direct selection; through the
    // selected beam the type is inherited, so the button is set but the list stays hidden.
    EXPECT_TRUE(selected("mVerticalRebarSettign", "mAPType_3"));
    EXPECT_TRUE(w("mVerticalRebarSettign", "mCustomApPropertyName")->isVisible());
    // Only reached through the owner wall of a selected beam: inherited, the list stays hidden.
    select({beam});
    EXPECT_TRUE(selected("mVerticalRebarSettign", "mAPType_3"));
    EXPECT_FALSE(w("mVerticalRebarSettign", "mCustomApPropertyName")->isVisible());
}

TEST_F(WallPanelFixture, ARefreshChangesNoRecordByte)
{
    // With the automatic span on, a refresh would have a reason to compute and store a length.
    // Both walls have it on, so the scenarios below would show such a write.
    wallA->mainSetting->cMKAutoSetMidLeftSpan = 1;
    wallB->mainSetting->cMKAutoSetMidLeftSpan = 1;
    wallA->mouldName = "M";
    const std::vector<std::vector<std::shared_ptr<BaseObject>>> scenarios = {
        {}, {wallA}, {wallB}, {wallA, wallB}, {bodies[0]}, {beam, outside}, {endLeft, link}, {wallA, bodyB}};
    for (const auto& scenario : scenarios) {
        const std::string before = buildingBytes();
        select(scenario);
        // select has already refreshed once. The second refresh runs on boxes that are already
        // filled, so a change event raised while filling them cannot slip a write into the records
        // either.
        panel->refresh();
        EXPECT_EQ(buildingBytes(), before) << scenario.size();
    }
    // The automatic mid-left span locks its box instead of writing half the wall length.
    select({wallA});
    EXPECT_TRUE(w("mWalking", "mCMKMidLeftSpan")->isDisabled());
    wallA->mainSetting->cMKAutoSetMidLeftSpan = 0;
    select({wallA});
    EXPECT_FALSE(w("mWalking", "mCMKMidLeftSpan")->isDisabled());
}

TEST_F(WallPanelFixture, TypedNumbersEditEveryReachedWallInOneUndoStep)
{
    // Kind-split box: 150 mm fits both kinds, 500 mm only kind 0.
    select({wallA, wallB});
    // The typed 150 becomes 0.15 m in two walls but makes one undo step, as the user did one
    // action. The 500 that follows is taken by wall A and refused by wall B: it still makes a
    // step, prints the message once and leaves differing values, hence the dash.
    type("mGeometrySetting", "mOnsiteHeight_upper_main", "150");
    EXPECT_FLOAT_EQ(wallA->mainSetting->onsiteHeight_upper_main, 0.15f);
    EXPECT_FLOAT_EQ(wallB->mainSetting->onsiteHeight_upper_main, 0.15f);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(printed(GUI_WallSetting::kRefusedMessage), 0);
    type("mGeometrySetting", "mOnsiteHeight_upper_main", "500");
    EXPECT_FLOAT_EQ(wallA->mainSetting->onsiteHeight_upper_main, 0.5f);
    EXPECT_FLOAT_EQ(wallB->mainSetting->onsiteHeight_upper_main, 0.15f);
    EXPECT_EQ(undoSteps(), 2u);
    EXPECT_EQ(printed(GUI_WallSetting::kRefusedMessage), 1);
    EXPECT_EQ(text("mGeometrySetting", "mOnsiteHeight_upper_main"), kDash);

    // The band margin: the truss wall's parts take 120 mm, the others refuse it.
    type("mVerticalRebarSettign", "mRbBandMargin", "120");
    // The limit depends on the kind of the owner wall, not on the part type, since both records
    // belong to bodies. The count of 2 includes the message from the refused 500, because the
    // console keeps its entries through the test.
    EXPECT_FLOAT_EQ(bodyB->hoopSetting->rbBandMargin, 0.12f);
    EXPECT_NE(bodies[0]->hoopSetting->rbBandMargin, 0.12f);
    EXPECT_EQ(printed(GUI_WallSetting::kRefusedMessage), 2);

    // The lifting box on a mixed selection: cavity walls take a diameter, the others a margin;
    // one undo step undoes both.
    wallA->mainSetting->wallPrefabType = 1;
    // The kind was changed without a new select, so the edit has to use the wall's kind at the
    // moment of typing. Earlier edits left steps behind, so the count is compared with this
    // starting value.
    const size_t steps = undoSteps();
    const float marginB = wallB->mainSetting->hoistingMargin;
    type("mLiftpointSetting", "mHoistingMargin", "16");
    // One text gives two numbers: the cavity wall stores half the diameter, 16 mm to 0.008, and
    // the truss wall stores the margin, 16 mm to 0.016. A single undo has to restore both fields.
    EXPECT_FLOAT_EQ(wallA->mainSetting->auxiliaryRadius, 0.008f);
    EXPECT_FLOAT_EQ(wallB->mainSetting->hoistingMargin, 0.016f);
    EXPECT_EQ(undoSteps(), steps + 1);
    undo.undo();
    EXPECT_FLOAT_EQ(wallB->mainSetting->hoistingMargin, marginB);
    EXPECT_NE(wallA->mainSetting->auxiliaryRadius, 0.008f);

    // The mould name of two walls, undone in one step.
    wallA->mouldName = "A1";
    wallB->mouldName = "B1";
    // The names were written directly to the walls, so this select brings them into the box before
    // typing. The edit must differ from the text remembered on activation, or it would be ignored.
    select({wallA, wallB});
    type("mMainSetting", "mMouldName", "YM-3");
    EXPECT_EQ(wallA->mouldName, "YM-3");
    EXPECT_EQ(wallB->mouldName, "YM-3");
    undo.undo();
    EXPECT_EQ(wallA->mouldName, "A1");
    EXPECT_EQ(wallB->mouldName, "B1");
}

TEST_F(WallPanelFixture, AnUnchangedTextChangesAndRefreshesNothing)
{
    select({wallA});
    // The text is taken from the box as displayed, so typing it again matches what was remembered
    // on activation. Neither an undo step nor a refusal may follow; otherwise merely leaving a box
    // could store the rounded display value.
    const std::string shown = text("mMainSetting", "mProtection_Layer_Thickness");
    const size_t steps = undoSteps();
    type("mMainSetting", "mProtection_Layer_Thickness", shown);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(printed(GUI_WallSetting::kRefusedMessage), 0);
}

TEST_F(WallPanelFixture, WeightReduceButtonsMakeOneStepOrNone)
{
    // With an edge member selected and no wall, the click must leave no empty undo step. With two
    // walls it makes one step for both, not one per wall.
    select({endLeft});
    const size_t before = undoSteps();
    click("mGeometrySetting2", "mBtPlaceWeightReduce");
    EXPECT_EQ(undoSteps(), before);
    select({wallA, wallB});
    click("mGeometrySetting2", "mBtPlaceWeightReduce");
    EXPECT_EQ(undoSteps(), before + 1);
}

TEST_F(WallPanelFixture, TheHelpButtonExplainsTheColours)
{
    os::ScriptedMessageBoxes boxes;
    boxes.answers = {os::MessageBoxAnswer::Ok};
    os::setMessageBoxBackend(&boxes);
    const std::string before = buildingBytes();
    click("mMainSetting0", "parminfo");
    // The backend is a local object, so it is unregistered before the first ASSERT, which may
    // leave the function early and would otherwise keep a pointer to a destroyed object. The one
    // scripted answer serves the one box expected.
    os::setMessageBoxBackend(nullptr);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].caption, "提示");
    EXPECT_EQ(boxes.asked[0].text, GUI_WallSetting::helpText());
    EXPECT_EQ(std::count(boxes.asked[0].text.begin(), boxes.asked[0].text.end(), '\n'), 4);
    EXPECT_EQ(buildingBytes(), before);
}

TEST_F(WallPanelFixture, BarEndCodesAndTheTrussModeFollowTheWidgets)
{
    // Codes without a radio button of their own fall back to index 0, as 0, 1 and 2 do here, so a
    // bar end always has a button to show.
    EXPECT_EQ(GUI_WallSetting::endCodeToRadioIndex(0x806), 2);
    EXPECT_EQ(GUI_WallSetting::endCodeToRadioIndex(1), 0);
    EXPECT_EQ(GUI_WallSetting::endCodeToRadioIndex(2), 0);
    EXPECT_EQ(GUI_WallSetting::endCodeToRadioIndex(0), 0);
    // setSelected raises the same change event as a user's click. The flag marks the changes as
    // the panel's own while the buttons are set up, so that they are not taken for edits; it must
    // be cleared again afterwards.
    panel->updating = true;
    for (const char* name : {"mTopRebar_ExtendType_right_0", "mTopRebar_ExtendType_right_1",
                             "mTopRebar_ExtendType_right_2", "mTopRebar_ExtendType_right_3",
                             "mBottomRebar_ExtendType_left_0", "mBottomRebar_ExtendType_left_1",
                             "mBottomRebar_ExtendType_left_2", "mBottomRebar_ExtendType_left_3",
                             "mAnchorEndPoint_Top_right", "mAnchorEndPoint_Bottom_left"})
        static_cast<CEGUI::ToggleButton*>(w("mBeamSetting", name))->setSelected(false);
    static_cast<CEGUI::ToggleButton*>(w("mBeamSetting", "mAnchorEndPoint_Top_right"))->setSelected(true);
    static_cast<CEGUI::ToggleButton*>(w("mBeamSetting", "mBottomRebar_ExtendType_left_3"))->setSelected(true);
    static_cast<CEGUI::ToggleButton*>(w("mBeamSetting", "mAnchorEndPoint_Bottom_left"))->setSelected(true);
    panel->updating = false;
    // The anchor box contributes 0x800 and the radio button the low part. The bottom left end,
    // with button 3 and its anchor box set, gives 0x804; the end with an anchor box but no button
    // set falls back to 1 and gives 0x801.
    const auto codes = panel->barEndCodes(false);
    EXPECT_EQ(codes[0], 0x801);
    EXPECT_EQ(codes[3], 0x804);

    // The mode is switched directly, without a selection, to isolate it from the kind arrangement.
    // Both directions are checked because the windows split in two groups: key holes are disabled
    // in truss mode, while mHoopSpaceTop12 and the mWalking container are disabled outside it.
    panel->setTrussWallMode(true);
    EXPECT_TRUE(w("mKeyHoleSetting", "mCreateKeyHole_left")->isDisabled());
    EXPECT_FALSE(w("mVerticalRebarSettign_Cavity", "mHoopSpaceTop12")->isDisabled());
    EXPECT_FALSE(panel->content("mWalking")->isDisabled());
    panel->setTrussWallMode(false);
    EXPECT_FALSE(w("mKeyHoleSetting", "mCreateKeyHole_left")->isDisabled());
    EXPECT_TRUE(w("mVerticalRebarSettign_Cavity", "mHoopSpaceTop12")->isDisabled());
    EXPECT_TRUE(panel->content("mWalking")->isDisabled());
}

TEST_F(WallPanelFixture, TheCodeRulesLabelsDimWhenTheCursorLeaves)
{
    CEGUI::Window* label = w("mBeamSetting", "show_tips_rules");
    CEGUI::WindowEventArgs args(label);
    // The handlers are called directly, so no cursor has to move. Each one works on the window
    // named in the event arguments, and entering must restore the full alpha that leaving lowered
    // to 0.8.
    panel->onTipsRulesLeft(args);
    EXPECT_FLOAT_EQ(label->getAlpha(), 0.8f);
    panel->onTipsRulesEntered(args);
    EXPECT_FLOAT_EQ(label->getAlpha(), 1.0f);
}

}  // namespace zel::wallpaneltest
