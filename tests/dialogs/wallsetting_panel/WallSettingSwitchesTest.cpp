// The radio buttons, check boxes and lists of the wall settings panel as a user works them: the
// field each writes, the bar-end codes, the grout-sleeve rules, one undo step per edit, and the
// plain/prefabricated conversion with its undo.
#include "WallPanelFixture.h"

#include "catalogue/PropertyLibrary.h"
#include "dialogs/DialogHelpers.h"
#include "model/Wall.h"
#include "os/MessageBox.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace zel::wallpaneltest {

namespace {

// Shared helpers for driving the panel. A widget is always addressed by its group and its name,
// because the same name occurs in several groups. choose() and pick() act as user edits, while
// show() only prepares what the panel displays.
class WallSwitchFixture : public WallPanelFixture {
protected:
    void TearDown() override
    {
        // The library is reached through a free function and is not held by the fixture, so
        // records added by one test must be taken out before the next.
        getPropertyLibrary(kPropertyGroutSleeve).clear();
        // A test may register a message box object that is local to its body. That object is
        // already gone when TearDown runs, so the pointer must be dropped here.
        os::setMessageBoxBackend(nullptr);
        WallPanelFixture::TearDown();
    }
    // Gives null when the window is not a toggle button. choose() checks for that; show() expects
    // a name that exists.
    CEGUI::ToggleButton* toggle(const char* content, const char* name) const
    {
        return dynamic_cast<CEGUI::ToggleButton*>(w(content, name));
    }
    // A click on a radio button or a check box (the toolkit sends the state change).
    void choose(const char* content, const char* name, bool on = true)
    {
        CEGUI::ToggleButton* t = toggle(content, name);
        // A fatal assertion leaves only this helper. The calling test runs on, so its later
        // expectations may fail as well.
        ASSERT_NE(t, nullptr) << content << "/" << name;
        // CEGUI sends the event only when the state really changes. Choosing a button that already
        // shows the wanted state therefore does nothing, which is why many tests first call show()
        // with the opposite state.
        t->setSelected(on);
    }
    // Shows the state without an event, as a refresh does.
    void show(const char* content, const char* name, bool on)
    {
        // The call below is the same one choose() makes; the raised flag is what sets the two
        // apart. It must be lowered again afterwards, or later clicks would be taken for part of a
        // refresh.
        panel->updating = true;
        toggle(content, name)->setSelected(on);
        panel->updating = false;
    }
    // Picks a list item by its position. The selection is first put in place under the updating
    // flag, then the accepted event is fired by hand, so the panel reacts once and to the finished
    // selection.
    void pick(const char* content, const char* name, size_t index)
    {
        auto* combo = dynamic_cast<CEGUI::Combobox*>(w(content, name));
        ASSERT_NE(combo, nullptr) << name;
        // The index counts the items the list holds now, so the list must have been filled before.
        ASSERT_LT(index, combo->getItemCount()) << name;
        panel->updating = true;
        combo->clearAllSelections();
        combo->setItemSelectState(index, true);
        panel->updating = false;
        CEGUI::WindowEventArgs args(combo);
        combo->fireEvent(CEGUI::Combobox::EventListSelectionAccepted, args, CEGUI::Combobox::EventNamespace);
    }
    // The hoop records of wallA: left end, three bodies, right end. These are plain pointers
    // without ownership, so the tests fetch them anew for each loop instead of keeping them.
    std::vector<subwall_flatHoopSetting*> hoopsOfA() const
    {
        return {endLeft->hoopSetting.get(), bodies[0]->hoopSetting.get(), bodies[1]->hoopSetting.get(),
                bodies[2]->hoopSetting.get(), endRight->hoopSetting.get()};
    }
};

}  // namespace

// A click with only the wall selected must reach all five hoop records, leave the other wall alone
// and add exactly one undo step.
TEST_F(WallSwitchFixture, HoopShapeRadiosWriteTheirCodesInBothGroupsOneStepEach)
{
    struct Case {
        const char* content;
        const char* name;
        int32_t code;
    };
    // The number in the button name is not the stored code: _0 writes 4, _1 writes 6, _2 writes 5
    // and _3 writes 9. Each row's code differs from that of the row before, so each click is a
    // real change and earns its own step.
    const Case cases[] = {
        {"mHoopSetting", "mHoopOutType_1", 6},
        {"mHoopSetting", "mHoopOutType_2", 5},
        {"mHoopSetting", "mHoopOutType_3", 9},
        {"mHoopSetting", "mHoopOutType_0", 4},
        {"mVerticalRebarSettign_Cavity", "mHoopOutType_3", 9},
        {"mVerticalRebarSettign_Cavity", "mHoopOutType_2", 5},
        {"mVerticalRebarSettign_Cavity", "mHoopOutType_1", 6},
        {"mVerticalRebarSettign_Cavity", "mHoopOutType_0", 4},
    };
    select({wallA});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.content) + "/" + c.name);
        const size_t steps = undoSteps();
        choose(c.content, c.name);
        for (auto* h : hoopsOfA())
            EXPECT_EQ(h->hoopOutType, c.code);
        EXPECT_EQ(bodyB->hoopSetting->hoopOutType, 4);  // not selected
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_TRUE(selected(c.content, c.name));
    }
    // Takes back only the last row. That row wrote 4 over the 6 of the row before it, so 6 must
    // return.
    undo.undo();
    for (auto* h : hoopsOfA())
        EXPECT_EQ(h->hoopOutType, 6);
}

// The value written need not match the button's number: mTopFloorWall_RbMsk_1 writes 2 and
// mHoopingRebar_Type_3 writes 9, while mWall_Hoisting_Type_1 writes 1.
TEST_F(WallSwitchFixture, RadioGroupsOfTheMainSettingBeamAndLinkWriteTheirValues)
{
    select({wallA});
    choose("mTopWallSetting", "mTopFloorWall_RbMsk_1");
    EXPECT_EQ(wallA->mainSetting->topFloorWall_RbMsk, 2);
    choose("mTopWallSetting", "mTopFloorWall_RbMsk_2");
    EXPECT_EQ(wallA->mainSetting->topFloorWall_RbMsk, 3);
    choose("mTopWallSetting", "mTopWallDirctionAnchorType_1");
    EXPECT_EQ(wallA->mainSetting->topWallDirctionAnchorType, 1);
    choose("mLiftpointSetting", "mWall_Hoisting_Type_1");
    EXPECT_EQ(wallA->mainSetting->wall_Hoisting_Type, 1);
    choose("mVerticalRebarSettign_Cavity", "mFlatRadiusType_1");
    EXPECT_EQ(bodies[1]->hoopSetting->flatRadiusType, 1);
    choose("mHoopSetting", "mWallShroudLayout_1");
    EXPECT_EQ(bodies[1]->hoopSetting->wallShroudLayout, 1);
    // The group decides the record. The button of the same name in the hoop group has just written
    // 1 to the bodies, and the link must still hold 0.
    EXPECT_EQ(link->linkSetting->wallShroudLayout, 0);
    choose("mLinkwallSetting", "mWallShroudLayout_1");
    EXPECT_EQ(link->linkSetting->wallShroudLayout, 1);
    // The second link group edits the same field as the first, so the 1 written above goes back to
    // 0.
    choose("mLinkwallSetting2", "mWallShroudLayout_0");
    EXPECT_EQ(link->linkSetting->wallShroudLayout, 0);
    choose("mBeamSetting2", "mHoopingRebar_Type_3");
    EXPECT_EQ(beam->setting->hoopingRebar_Type, 9);
    choose("mBeamSetting", "mBasePointAtHoleForBottomRebarExtendLength_1");
    EXPECT_EQ(beam->setting->basePointAtHoleForBottomRebarExtendLength, 1);
    // The main beam group and the extra beam group share widget names but write separate fields,
    // so the extra one stays 0 until its own button is clicked.
    EXPECT_EQ(beam->setting->extra_basePointAtHoleForBottomRebarExtendLength, 0);
    choose("mExtraBeamSetting", "mBasePointAtHoleForBottomRebarExtendLength_1");
    EXPECT_EQ(beam->setting->extra_basePointAtHoleForBottomRebarExtendLength, 1);
}

// A bar-end code is the radio button's value plus 2048 when the anchor box is ticked. Whichever of
// the two is clicked, the code is put together from both.
TEST_F(WallSwitchFixture, BarEndRadiosAndAnchorBoxesWriteTheWholeCode)
{
    select({wallA});
    // The box is ticked without an event, so nothing is stored yet. The radio click that follows
    // has to read the box as shown: 6 + 2048 = 2054.
    show("mBeamSetting", "mAnchorEndPoint_Top_right", true);
    choose("mBeamSetting", "mTopRebar_ExtendType_right_2");
    EXPECT_EQ(beam->setting->topRebar_ExtendType_right, 6 + 2048);

    show("mBeamSetting", "mAnchorEndPoint_Bottom_left", false);
    choose("mBeamSetting", "mBottomRebar_ExtendType_left_1");
    EXPECT_EQ(beam->setting->bottomRebar_ExtendType_left, 3);
    // Ticking the box must keep the radio's 3 and give 2051; clearing it must bring back the plain
    // 3.
    choose("mBeamSetting", "mAnchorEndPoint_Bottom_left", true);
    EXPECT_EQ(beam->setting->bottomRebar_ExtendType_left, 3 + 2048);
    choose("mBeamSetting", "mAnchorEndPoint_Bottom_left", false);
    EXPECT_EQ(beam->setting->bottomRebar_ExtendType_left, 3);

    // The bars below the window keep codes of their own.
    const int32_t mainTopLeft = beam->setting->topRebar_ExtendType_left;
    show("mExtraBeamSetting", "mAnchorEndPoint_Top_left", false);
    choose("mExtraBeamSetting", "mTopRebar_ExtendType_left_3");
    EXPECT_EQ(beam->setting->extra_topRebar_ExtendType_left, 4);
    choose("mExtraBeamSetting", "mAnchorEndPoint_Top_left", true);
    EXPECT_EQ(beam->setting->extra_topRebar_ExtendType_left, 4 + 2048);
    EXPECT_EQ(beam->setting->topRebar_ExtendType_left, mainTopLeft);
}

// When a radio button is picked, the toolkit also clears the former one of its group, which sends
// an "off" event. If that event wrote too, one click would count as two edits.
TEST_F(WallSwitchFixture, ADeselectEventChangesAndRefreshesNothing)
{
    select({wallA});
    const std::string before = buildingBytes();
    const size_t steps = undoSteps();
    // Shown as selected without an event, then cleared by the user: only an "off" event.
    show("mHoopSetting", "mHoopOutType_2", true);
    choose("mHoopSetting", "mHoopOutType_2", false);
    EXPECT_EQ(buildingBytes(), before);
    EXPECT_EQ(undoSteps(), steps);
    // No refresh ran: nothing showed the stored choice again.
    EXPECT_FALSE(selected("mHoopSetting", "mHoopOutType_2"));
}

// With an empty library the click is refused with a message and nothing is written. Once a record
// exists, the same click stores the custom type together with that record's name.
TEST_F(WallSwitchFixture, TheCustomSleeveNeedsALibraryRecord)
{
    os::ScriptedMessageBoxes boxes;
    // Two answers are ready although one question is expected. The count of questions is checked
    // again after the last click to show that no second one came.
    boxes.answers = {os::MessageBoxAnswer::Ok, os::MessageBoxAnswer::Ok};
    os::setMessageBoxBackend(&boxes);
    getPropertyLibrary(kPropertyGroutSleeve).clear();
    select({wallA});
    const std::string before = buildingBytes();
    choose("mVerticalRebarSettign", "mAPType_3");
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "没有找到自定义灌浆套筒设置，请先进入管理器添加一种");
    EXPECT_EQ(boxes.asked[0].caption, "提示");
    EXPECT_EQ(buildingBytes(), before);
    // The refresh shows the stored choice again.
    EXPECT_FALSE(selected("mVerticalRebarSettign", "mAPType_3"));

    // A refused click must not block the group: the next choice is stored as usual, here button _0
    // as code 1.
    choose("mVerticalRebarSettign", "mAPType_0");
    for (auto* h : hoopsOfA())
        EXPECT_EQ(h->aPType, 1);
    getPropertyLibrary(kPropertyGroutSleeve).getOrCreate("GT-16");
    // This click counts as a change only because the refresh had cleared the button after the
    // refusal. The library holds one record, so its name is the one expected in all five hoop
    // records.
    choose("mVerticalRebarSettign", "mAPType_3");
    EXPECT_EQ(boxes.asked.size(), 1u);
    for (auto* h : hoopsOfA()) {
        EXPECT_EQ(h->aPType, 5);
        EXPECT_EQ(h->customApPropertyName, "GT-16");
    }
}

// Only the middle body is selected. An edit in the filling group still spreads over the whole
// wall, while the extension box in the body group stays narrower.
TEST_F(WallSwitchFixture, TheFillingGroupsSleeveAndExtensionReachTheWholeWall)
{
    select({bodies[1]});
    choose("mVerticalRebarSettign_filling2", "mAPType_2");
    for (auto* h : hoopsOfA())
        EXPECT_EQ(h->aPType, 4);

    // The same box in the body group reaches the selected body and the edge members beside it.
    for (auto* h : hoopsOfA())
        h->autoVerticalExtendLen = 1;
    show("mVerticalRebarSettign", "mAutoVerticalExtendLen", true);
    choose("mVerticalRebarSettign", "mAutoVerticalExtendLen", false);
    EXPECT_EQ(bodies[1]->hoopSetting->autoVerticalExtendLen, 0);
    // The neighbouring body keeps its 1, which shows that the body group does not write to the
    // whole wall.
    EXPECT_EQ(bodies[0]->hoopSetting->autoVerticalExtendLen, 1);
    // Its twin box edits the same field.
    choose("mVerticalRebarSettign", "mAutoVerticalExtendLen2", true);
    EXPECT_EQ(bodies[1]->hoopSetting->autoVerticalExtendLen, 1);
    // Both bodies checked above hold 1 again by now, so finding 0 in all five records proves the
    // wider reach of this group.
    show("mVerticalRebarSettign_filling2", "mAutoVerticalExtendLen", true);
    choose("mVerticalRebarSettign_filling2", "mAutoVerticalExtendLen", false);
    for (auto* h : hoopsOfA())
        EXPECT_EQ(h->autoVerticalExtendLen, 0);
}

TEST_F(WallSwitchFixture, CheckBoxesWriteTheirFlagsToTheirRecords)
{
    // Each row pairs a box with a reader for its flag. The reader goes through the fixture's
    // pointers on each call, so it sees the value as it is after the click and again after the
    // undo.
    struct Case {
        const char* content;
        const char* name;
        std::function<int()> read;
    };
    // The row shows where a flag lives: mDensityHoop, for example, is in the end's own setting and
    // not in its hoop record, and mAutoBottomRebarExtendLength has a separate field for the extra
    // beam.
    const std::vector<Case> cases = {
        {"mGeometrySetting", "mUniformWindowHeight", [this] { return int(wallA->mainSetting->uniformWindowHeight); }},
        {"mLiftpointSetting", "mCreatePositionLimter", [this] { return int(wallA->mainSetting->createPositionLimter); }},
        {"mKeyHoleSetting", "mCreateLinkBolt_right", [this] { return int(wallA->mainSetting->createLinkBolt_right); }},
        {"mTopWallSetting", "mSkipBend", [this] { return int(wallA->mainSetting->skipBend); }},
        {"mHoopSetting", "mHoopOutInBeam", [this] { return int(bodies[2]->hoopSetting->hoopOutInBeam); }},
        {"mVerticalRebarSettign_Cavity", "mIncreaseDensityAtEdge_left",
         [this] { return int(bodies[0]->hoopSetting->increaseDensityAtEdge_left); }},
        {"mVerticalRebarSettign_Cavity", "mDensityHoop", [this] { return int(endLeft->setting->densityHoop); }},
        {"mLinkwallSetting", "mCreateConRebarRound", [this] { return int(link->linkSetting->createConRebarRound); }},
        {"mBeamSetting2", "mCreateShroudingRebar", [this] { return int(beam->setting->createShroudingRebar); }},
        {"mBeamSetting", "mAutoBottomRebarExtendLength",
         [this] { return int(beam->setting->autoBottomRebarExtendLength); }},
        {"mExtraBeamSetting", "mAutoBottomRebarExtendLength",
         [this] { return int(beam->setting->extra_autoBottomRebarExtendLength); }},
        {"mExtraBeamSetting", "mUseCustomWindowHeight", [this] { return int(beam->setting->useCustomWindowHeight); }},
    };
    select({wallA});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.content) + "/" + c.name);
        const int was = c.read();
        // The box is first made to show the stored value, so that the opposite choice is a real
        // change. A flag of 0 goes to 1 and back to 0 by undo; a flag of 1 goes to 0 and back to
        // 1.
        show(c.content, c.name, was != 0);
        choose(c.content, c.name, was == 0);
        EXPECT_EQ(c.read(), was == 0 ? 1 : 0);
        // One undo per row also puts the model back, so the rows do not depend on each other.
        undo.undo();
        EXPECT_EQ(c.read(), was);
    }
}

// The selection mixes a whole wall with a body of another wall. The body has to lead to its owner,
// because the plate flags are kept in the wall's main setting.
TEST_F(WallSwitchFixture, AWindowPlateBoxReachesSelectedWallsAndOwnerWallsOfParts)
{
    wallA->mainSetting->setHaveWindowPlate(2, true);
    wallB->mainSetting->setHaveWindowPlate(2, true);
    select({wallA, bodyB});
    // The digit at the end of the box name is the index into haveWindowPlate, here 2. Both flags
    // were set to true above, so clearing the box must change both walls.
    show("mGeometrySetting2", "mHaveWindowPlate2", true);
    choose("mGeometrySetting2", "mHaveWindowPlate2", false);
    EXPECT_FALSE(wallA->mainSetting->haveWindowPlate[2]);
    EXPECT_FALSE(wallB->mainSetting->haveWindowPlate[2]);
}

TEST_F(WallSwitchFixture, TheAutomaticSleeveChoiceRunsOnlyWhenTicked)
{
    auto& library = getPropertyLibrary(kPropertyGroutSleeve);
    library.clear();
    library.getOrCreate("big");
    select({wallA});
    // Choosing the custom type fills in a name; "big" is the only record at this point.
    choose("mVerticalRebarSettign", "mAPType_3");
    for (auto* h : hoopsOfA())
        ASSERT_EQ(h->customApPropertyName, "big");
    library.getOrCreate("other");
    // The names are set directly in the records, past the panel, so that they differ from the name
    // chosen before and a new choice could be noticed.
    for (auto* h : hoopsOfA())
        h->customApPropertyName = "other";
    // Cleared: no choice is run, the names stay.
    show("mVerticalRebarSettign", "mAutoSelCustomATType", true);
    choose("mVerticalRebarSettign", "mAutoSelCustomATType", false);
    for (auto* h : hoopsOfA())
        EXPECT_EQ(h->customApPropertyName, "other");
    // Here only the stored flag is checked, not which sleeve the automatic choice picks.
    choose("mVerticalRebarSettign", "mAutoSelCustomATType", true);
    for (auto* h : hoopsOfA())
        EXPECT_EQ(h->autoSelCustomATType, 1);
}

// Plain lists store the position of the item, so picking item 5 stores 5. The sleeve list at the
// end goes by the item's text instead.
TEST_F(WallSwitchFixture, ListsWriteTheItemIndexOrName)
{
    select({wallA});
    pick("mMainSetting", "mConcrete_Intensity", 5);
    EXPECT_EQ(wallA->mainSetting->concrete_Intensity, 5);
    pick("mMainSetting", "mRebar_Intensity", 3);
    EXPECT_EQ(wallA->mainSetting->rebar_Intensity, 3);
    pick("mMainSetting", "mAnti_Earthquake_Level", 1);
    EXPECT_EQ(wallA->mainSetting->anti_Earthquake_Level, 1);
    pick("mPull", "mWKPullType", 0);
    EXPECT_EQ(bodies[0]->hoopSetting->wKPullType, 0);
    pick("mPull", "mWKPullArrangeType", 1);
    EXPECT_EQ(bodies[0]->hoopSetting->wKPullArrangeType, 1);
    pick("mBeamSetting2", "mShroudingPullArrangeType", 0);
    EXPECT_EQ(beam->setting->shroudingPullArrangeType, 0);
    pick("mLinkwallSetting2", "mVerticalRebar_link_Type", 1);
    EXPECT_EQ(link->linkSetting->verticalRebar_link_Type, 1);
    // The filling list reaches both ends of the wall, though only the wall itself is selected.
    pick("mVerticalRebarSettign_filling2", "mVerticalRebarType", 2);
    EXPECT_EQ(endLeft->setting->verticalRebarType, 2);
    EXPECT_EQ(endRight->setting->verticalRebarType, 2);
    const size_t steps = undoSteps();
    pick("mMainSetting", "mWallPrefabType", 1);
    EXPECT_EQ(wallA->mainSetting->wallPrefabType, 1);
    EXPECT_EQ(undoSteps(), steps + 1);
    undo.undo();
    EXPECT_EQ(wallA->mainSetting->wallPrefabType, 0);

    // A sleeve list item: only a name the library holds, and it makes the type the custom sleeve.
    getPropertyLibrary(kPropertyGroutSleeve).getOrCreate("GT-20");
    auto* sleeves = dynamic_cast<CEGUI::Combobox*>(w("mVerticalRebarSettign", "mCustomApPropertyName"));
    // Item 0 is a name the library holds and item 1 is not. The list is filled by hand to offer
    // both.
    fillComboItems(sleeves, {"GT-20", "unknown"});
    pick("mVerticalRebarSettign", "mCustomApPropertyName", 1);
    EXPECT_NE(bodies[0]->hoopSetting->aPType, 5);
    // Filled again so that index 0 is certain to be the known name, whatever the edit before did
    // to the list.
    fillComboItems(sleeves, {"GT-20", "unknown"});
    pick("mVerticalRebarSettign", "mCustomApPropertyName", 0);
    for (auto* h : hoopsOfA()) {
        EXPECT_EQ(h->aPType, 5);
        EXPECT_EQ(h->customApPropertyName, "GT-20");
    }
}

// ---- conversion ---------------------------------------------------------------------------------

class WallConversionFixture : public WallSwitchFixture {
protected:
    // The base must run first, since it provides the floor used here. Walls in these tests are
    // made from recognition results, so the floor needs a search to create them.
    void SetUp() override
    {
        WallSwitchFixture::SetUp();
        floor->search = std::make_shared<BPCSearch>();
        floor->storeyHeight = 3.0f;
    }
    // A plain wall 0.2 thick along x from x0 to x1 at z; bent: an L turning up at x1.
    std::shared_ptr<BaseObject> plainWall(float x0, float x1, float z, bool bent = false)
    {
        auto r = floor->search->createResult(2);
        // The corners run around the wall. With x0 = 0, x1 = 3 and z = 14, the bent outline goes
        // (0,14), (3,14), (3,15), (2.8,15), (2.8,14.2), (0,14.2): six points instead of the four
        // of a straight wall.
        if (bent)
            r->recognisedOutline = {{x0, 0, z},           {x1, 0, z},           {x1, 0, z + 1.0f},
                                    {x1 - 0.2f, 0, z + 1.0f}, {x1 - 0.2f, 0, z + 0.2f}, {x0, 0, z + 0.2f}};
        else
            r->recognisedOutline = {{x0, 0, z}, {x1, 0, z}, {x1, 0, z + 0.2f}, {x0, 0, z + 0.2f}};
        // Results are kept in the order of the calls, so results[i] belongs to the i-th plain wall
        // a test makes.
        results.push_back(r);
        return floor->makeWallFromResult(r, 0x4000);
    }
    // Lets a test look at the result behind a wall; its kind is 2 for a plain wall and 8 after
    // conversion to a prefabricated one.
    std::vector<std::shared_ptr<SearchResult>> results;
};

// Conversion replaces objects instead of changing them: the old wall is marked removed, a new one
// takes its place in the selection and the result changes its kind. Undo and redo must move all
// three together.
TEST_F(WallConversionFixture, ConvertingThreeWallsWithOneBentConvertsTwoAndUndoesInOneStep)
{
    auto a = plainWall(0, 4, 10), b = plainWall(0, 5, 12), bent = plainWall(0, 3, 14, true);
    ASSERT_TRUE(a && b && bent);
    select({a, b, bent});
    ASSERT_TRUE(selected("mMainSetting0", "mIsPrefab_0"));
    const size_t steps = undoSteps();
    choose("mMainSetting0", "mIsPrefab_1");

    // The 1 in the text is the bent wall; the two straight ones are converted.
    EXPECT_EQ(printed("忽略了 1 个无法转换的墙（墙带转折或轮廓线不完整）"), 1);
    EXPECT_EQ(undoSteps(), steps + 1);
    // The ignored wall leaves the selection, so 3 selected walls become 2.
    ASSERT_EQ(main->selection.objects.size(), 2u);
    for (const auto& o : main->selection.objects) {
        EXPECT_EQ(o->getTypeFlag(), Wall_prefab3D::kTypeFlag);
        EXPECT_FALSE(o->isRemoved());
    }
    EXPECT_TRUE(a->isRemoved());
    EXPECT_TRUE(b->isRemoved());
    EXPECT_FALSE(bent->isRemoved());
    EXPECT_EQ(results[0]->kind, 8);
    EXPECT_EQ(results[1]->kind, 8);
    EXPECT_EQ(results[2]->kind, 2);
    EXPECT_TRUE(selected("mMainSetting0", "mIsPrefab_1"));
    // A copy is needed, because undo and redo replace the selection while the new walls still have
    // to be checked.
    const std::vector<std::shared_ptr<BaseObject>> made = main->selection.objects;

    undo.undo();
    EXPECT_FALSE(a->isRemoved());
    EXPECT_FALSE(b->isRemoved());
    for (const auto& o : made)
        EXPECT_TRUE(o->isRemoved());
    // The results are plain walls again: the search builds no prefabricated wall from them.
    EXPECT_EQ(results[0]->kind, 2);
    EXPECT_EQ(results[1]->kind, 2);
    EXPECT_FALSE(results[0]->markerShown);
    // Undo also brings back the old selection, including the bent wall that was not converted.
    EXPECT_EQ(main->selection.objects.size(), 3u);

    // Redo must revive the very walls made the first time, so the pointers kept above are compared
    // and not just the number of walls.
    undo.redo();
    EXPECT_TRUE(a->isRemoved());
    for (const auto& o : made)
        EXPECT_FALSE(o->isRemoved());
    EXPECT_EQ(results[0]->kind, 8);
    EXPECT_EQ(main->selection.objects.size(), 2u);
}

TEST_F(WallConversionFixture, WallsAlreadyOfTheTargetKindAreIgnoredAndLeaveTheSelection)
{
    auto plain = plainWall(0, 4, 10);
    // This result is not put into the results list, so results[1] below is the one behind the
    // second plain wall.
    auto prefab = floor->makeWallFromResult(floor->search->createResult(2), 0x8000);
    auto other = plainWall(0, 4, 12);
    auto madePrefab = floor->makeWallFromResult(results[1], 0x8000);
    ASSERT_TRUE(madePrefab);
    ASSERT_EQ(madePrefab->getTypeFlag(), Wall_prefab3D::kTypeFlag);
    EXPECT_FALSE(prefab);  // an empty result makes nothing
    select({plain, madePrefab});
    // Clears the button silently in case the mixed selection shows it as chosen; otherwise the
    // click might be no change and send no event.
    show("mMainSetting0", "mIsPrefab_1", false);
    choose("mMainSetting0", "mIsPrefab_1");
    EXPECT_EQ(printed("忽略了 1 个无法转换的墙（墙带转折或轮廓线不完整）"), 1);
    ASSERT_EQ(main->selection.objects.size(), 1u);
    // The wall left over is the new one made from the plain wall. The one that was prefabricated
    // already has dropped out, 2 - 1 = 1.
    EXPECT_NE(main->selection.objects[0], madePrefab);
    EXPECT_EQ(main->selection.objects[0]->getTypeFlag(), Wall_prefab3D::kTypeFlag);

    // And back: the prefabricated walls of the selection become plain walls again.
    select({madePrefab, main->selection.objects[0]});
    choose("mMainSetting0", "mIsPrefab_0");
    // Both walls can be converted this time, so none is ignored and the selection keeps its size.
    ASSERT_EQ(main->selection.objects.size(), 2u);
    for (const auto& o : main->selection.objects)
        EXPECT_EQ(o->getTypeFlag(), Wall::kTypeFlag);
    EXPECT_EQ(results[0]->kind, 2);
    EXPECT_EQ(results[1]->kind, 2);
}

}  // namespace zel::wallpaneltest
