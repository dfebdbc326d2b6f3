// The wall settings panel's arrangement by wall kind (which containers each fold window holds,
// which fold windows show, the labels and input rules of the kind) and the controls that follow
// the switches governing them.
#include "WallPanelFixture.h"

#include "model/Wall.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "ui/FieldValueDisplay.h"
#include "ui/Widget_FoldWin.h"

namespace zel::wallpaneltest {

namespace {

// These tests write wall kinds and switch fields straight into the setting records of the
// fixture's walls, select objects so that the panel refreshes, and then read the toolkit's window
// state back. The records do not tell the panel about such a write, so a select has to come
// between a change and the checks on it. The helpers reduce the arrangement to strings: which
// containers a fold window holds, and which fold windows show. Walls keep their values from one
// select to the next within a test, so later checks also prove that the panel takes back what an
// earlier kind or switch did.
class WallArrangementFixture : public WallPanelFixture {
protected:
    // The containers of fold window i, in placing order, joined by spaces.
    std::string foldHolds(size_t i) const
    {
        std::string names;
        CEGUI::Window* content = panel->foldWindows()[i]->content;
        // The child list keeps the order in which windows were attached, which is why the joined
        // names also check placing order; swapping two containers of one fold fails the
        // comparison. An empty fold window gives an empty string.
        for (size_t c = 0; c < content->getChildCount(); ++c)
            names += (names.empty() ? "" : " ") + std::string(content->getChildAtIdx(c)->getName().c_str());
        return names;
    }
    // In this toolkit isVisible reads the window's own flag and not that of its ancestors, so a
    // fold window counts as shown even while something above it is hidden.
    bool foldShown(size_t i) const { return panel->foldWindows()[i]->outer->isVisible(); }
    std::string shownFolds() const
    {
        std::string shown;
        // One character per fold window, its own digit when shown and a dot when hidden:
        // "01.345678." means that folds 2 and 9 are hidden. The digit form holds for indices up to
        // 9, which suits the panel's ten fold windows.
        for (size_t i = 0; i < panel->foldWindows().size(); ++i)
            shown += foldShown(i) ? char('0' + i) : '.';
        return shown;
    }
    // As with visibility, the toolkit reports the window's own disabled flag; a box inside a
    // disabled frame can still read as enabled here. The window must exist, because the lookup
    // result is used directly.
    bool enabled(const char* content, const char* name) const { return !w(content, name)->isDisabled(); }
};

}  // namespace

TEST_F(WallArrangementFixture, EachWallKindFillsTheFoldWindowsOfItsTable)
{
    struct Case {
        int32_t kind;
        const char* shown;
        std::vector<std::string> holds;  // fold windows 0 .. 9
    };
    // Holding and showing are separate results. For kind 1 fold 2 is hidden although the key hole
    // container still hangs in it, while for kind 3 all ten folds show although folds 2 and 5 to 8
    // hold nothing. The rows run in order on the same wall, so the arrangement of one kind must be
    // undone before the next one fits its row.
    const Case cases[] = {
        {0, "012345678.",
         {"mMainSetting0 mMainSetting mTopWallSetting", "mGeometrySetting mGeometrySetting2", "mKeyHoleSetting",
          "mLiftpointSetting", "mVerticalRebarSettign mHoopSetting", "mBeamSetting mBeamSetting2", "mLinkwallSetting",
          "mExtraBeamSetting", "mOutwallSetting", ""}},
        {1, "01.345678.",
         {"mMainSetting0 mMainSetting", "mGeometrySetting", "mKeyHoleSetting", "mLiftpointSetting mPull",
          "mVerticalRebarSettign_Cavity", "mBeamSetting mBeamSetting2", "mLinkwallSetting", "mExtraBeamSetting",
          "mOutwallSetting", ""}},
        {2, "012345678.",
         {"mMainSetting0 mMainSetting mTopWallSetting", "mGeometrySetting", "mKeyHoleSetting", "mLiftpointSetting",
          "mVerticalRebarSettign_filling2 mHoopSetting", "mBeamSetting mBeamSetting2", "mLinkwallSetting2",
          "mExtraBeamSetting", "mOutwallSetting", ""}},
        {3, "0123456789",
         {"mMainSetting0 mMainSetting", "mGeometrySetting", "", "mLiftpointSetting mPull",
          "mVerticalRebarSettign_Cavity", "", "", "", "", "mWalking"}},
        // Back to a shear wall: the tie settings leave the lifting fold again.
        {0, "012345678.",
         {"mMainSetting0 mMainSetting mTopWallSetting", "mGeometrySetting mGeometrySetting2", "mKeyHoleSetting",
          "mLiftpointSetting", "mVerticalRebarSettign mHoopSetting", "mBeamSetting mBeamSetting2", "mLinkwallSetting",
          "mExtraBeamSetting", "mOutwallSetting", ""}},
    };
    for (const Case& c : cases) {
        // The trace adds the kind to a failure message. Kind 0 occurs in the first and the last
        // row, so the trace alone does not tell these two apart.
        SCOPED_TRACE(c.kind);
        wallA->mainSetting->wallPrefabType = c.kind;
        select({wallA});
        EXPECT_EQ(shownFolds(), c.shown);
        for (size_t i = 0; i < 10; ++i)
            EXPECT_EQ(foldHolds(i), c.holds[i]) << "fold " << i;
        // The filling container is filled but never shown.
        EXPECT_EQ(panel->content("mVerticalRebarSettign_filling")->getParent(), nullptr);
    }
}

TEST_F(WallArrangementFixture, LabelsInputRulesAndKindWindowsFollowTheKind)
{
    select({wallA});
    EXPECT_EQ(text("mHoopSetting", "mLabelmHoopSecondSpace"), "下部第一、二根间距：");
    EXPECT_TRUE(w("mHoopSetting", "mSleeveTopOffset")->isVisible());
    EXPECT_FALSE(w("mGeometrySetting", "mBeamComponmentMinHeight2")->isVisible());
    EXPECT_FALSE(w("mGeometrySetting", "mMergeEdgeEndpoint")->isVisible());
    EXPECT_EQ(text("mLiftpointSetting", "mHoistingMargin_Label"), "内外偏心：");
    // The filter follows the meaning of the box. For kind 0 it holds an offset that may be
    // negative, so the minus sign is accepted; for kind 1 the same box holds a diameter and the
    // filter further down takes digits alone.
    EXPECT_EQ(std::string(static_cast<CEGUI::Editbox*>(w("mLiftpointSetting", "mHoistingMargin"))
                              ->getValidationString()
                              .c_str()),
              "[0-9-]*");
    EXPECT_EQ(text("mGeometrySetting", "mCreateBeamWhenNoWindow"), "用填充墙填满门窗洞口");
    EXPECT_TRUE(enabled("mGeometrySetting", "mWindowPlateBulgWidth"));
    EXPECT_FALSE(enabled("mLiftpointSetting", "mCreatePositionLimter"));

    wallA->mainSetting->wallPrefabType = 1;
    select({wallA});
    EXPECT_EQ(text("mLiftpointSetting", "mHoistingMargin_Label"), "吊环直径：");
    EXPECT_EQ(text("mGeometrySetting", "mLabelOutsidePanelThickness"), "单片板厚：");
    EXPECT_EQ(std::string(static_cast<CEGUI::Editbox*>(w("mLiftpointSetting", "mHoistingMargin"))
                              ->getValidationString()
                              .c_str()),
              "[0-9]*");
    EXPECT_TRUE(w("mGeometrySetting", "mMergeEdgeEndpoint")->isVisible());
    EXPECT_FALSE(w("mHoopSetting", "mSleeveTopOffset")->isVisible());
    EXPECT_TRUE(w("mBeamSetting2", "mHoopingExtendOutConcrect")->isVisible());
    EXPECT_FALSE(enabled("mLiftpointSetting", "mWall_Hoisting_Type_0"));
    EXPECT_TRUE(enabled("mLiftpointSetting", "mCreatePositionLimter"));
    EXPECT_FALSE(enabled("mGeometrySetting", "mWindowPlateBulgWidth"));

    // Coming from kind 1, this step also proves the way back: the hoop window that kind 1 showed
    // in mBeamSetting2 must be hidden again, and the label texts must be replaced rather than
    // kept.
    wallA->mainSetting->wallPrefabType = 2;
    select({wallA});
    EXPECT_EQ(text("mHoopSetting", "mLabelmHoopSecondSpace"), "箍筋距窗洞底部间距：");
    EXPECT_EQ(text("mGeometrySetting", "mCreateBeamWhenNoWindow"), "没有门窗时也创建连梁");
    EXPECT_TRUE(w("mHoopSetting", "mUnSkipAtVerticalBand")->isVisible());
    EXPECT_FALSE(enabled("mGeometrySetting", "mUniformWindowHeight"));
    EXPECT_FALSE(w("mBeamSetting2", "mHoopingExtendOutConcrect")->isVisible());

    // A truss wall: its own mode, the non-truss windows hidden.
    select({wallB});
    EXPECT_FALSE(w("mGeometrySetting", "Frame2")->isVisible());
    EXPECT_TRUE(enabled("mVerticalRebarSettign_Cavity", "mHoopSpaceTop12"));
    EXPECT_FALSE(panel->content("mWalking")->isDisabled());
}

TEST_F(WallArrangementFixture, MixedKindsPlainWallsAndNothingLeaveOnlyTheMainFold)
{
    select({wallA, wallB});
    EXPECT_EQ(shownFolds(), "0.........");
    // With kinds 0 and 3 together there is no common table to arrange by, but both walls are
    // prefabricated, so the main settings stay. With a plain wall in the selection, further down,
    // even that container leaves the fold.
    EXPECT_EQ(foldHolds(0), "mMainSetting0 mMainSetting");
    EXPECT_EQ(text("mMainSetting", "mWallPrefabType"), kMissingValueText);

    // Nothing selected: the panel itself is hidden by its host; its further folds are hidden.
    select({});
    EXPECT_EQ(shownFolds().substr(1), ".........");
    EXPECT_EQ(foldHolds(0), "mMainSetting0 mMainSetting");

    floor->search = std::make_shared<BPCSearch>();
    auto r = floor->search->createResult(2);
    // The outline is a rectangle of 4 by 0.2, enough to make a wall from a recognition result
    // instead of through makeWall. Selected with wall A it makes the two prefabrication radio
    // buttons disagree, so neither is chosen.
    r->recognisedOutline = {{0, 0, 5}, {4, 0, 5}, {4, 0, 5.2f}, {0, 0, 5.2f}};
    auto plain = floor->makeWallFromResult(r, Wall::kTypeFlag);
    ASSERT_TRUE(plain);
    select({plain, wallA});
    EXPECT_EQ(shownFolds(), "0.........");
    EXPECT_EQ(foldHolds(0), "mMainSetting0");
    EXPECT_FALSE(selected("mMainSetting0", "mIsPrefab_0"));
    EXPECT_FALSE(selected("mMainSetting0", "mIsPrefab_1"));
}

TEST_F(WallArrangementFixture, SideKeyHoleBoxesFollowTheirSwitches)
{
    auto& m = *wallA->mainSetting;
    // One side switched on is enough to enable the shared boxes such as the depth. The full-height
    // margins differ: the bottom one is enabled while OnlyInBeamHeight is 1, but the top one stays
    // disabled until that switch is 0.
    m.createKeyHole_left = 1;
    m.createKeyHole_right = 0;
    m.createSideKeyHole_FullyHeight = 1;
    m.createSideKeyHole_OnlyInBeamHeight = 1;
    select({wallA});
    EXPECT_TRUE(enabled("mKeyHoleSetting", "mKeyHole_depth"));
    EXPECT_TRUE(enabled("mKeyHoleSetting", "mFullHeightKeyHoleMargin_bottom"));
    EXPECT_FALSE(enabled("mKeyHoleSetting", "mFullHeightKeyHoleMargin_top"));
    m.createSideKeyHole_OnlyInBeamHeight = 0;
    select({wallA});
    EXPECT_TRUE(enabled("mKeyHoleSetting", "mFullHeightKeyHoleMargin_top"));

    // Two walls of one kind, one with left key holes: the switch differs, every side box is off.
    wallB->mainSetting->wallPrefabType = 0;
    // Wall B was given kind 0 first, since mixed kinds would test the arrangement and not the
    // switches. Wall A alone enabled the depth and the bottom margin a moment ago; adding a wall
    // that disagrees on the left switch is what turns them off.
    wallB->mainSetting->createKeyHole_left = 0;
    wallB->mainSetting->createKeyHole_right = 0;
    select({wallA, wallB});
    EXPECT_FALSE(selected("mKeyHoleSetting", "mCreateKeyHole_left"));
    for (const char* box : {"mCreateSideKeyHole_OnlyInBeamHeight", "mCreateSideKeyHole_FullyHeight",
                            "mKeyHoleMargin_bottom", "mKeyHoleMargin_top", "mKeyHoleMargin_left", "mKeyHole_space",
                            "mKeyHole_size_y", "mKeyHole_depth", "mKeyHole_EdgeAngle", "mFullHeightKeyHoleMargin_bottom"})
        EXPECT_FALSE(enabled("mKeyHoleSetting", box)) << box;
}

TEST_F(WallArrangementFixture, LiftingBoxesFollowHoistingAndPositionByRatio)
{
    wallB->mainSetting->wallPrefabType = 0;
    for (auto* m : {wallA->mainSetting.get(), wallB->mainSetting.get()}) {
        m->createHoisting = 1;
        m->setHoistingMargin = 1;
    }
    // Both walls agree on hoisting and on the margin switch but not on how positions are given, so
    // neither the length boxes nor the percent boxes can apply to both. Count and margin do not
    // depend on that choice and stay enabled.
    wallA->mainSetting->hoistingPosPercent = 1;
    wallB->mainSetting->hoistingPosPercent = 0;
    select({wallA, wallB});
    for (const char* box : {"mHoistingMarginLeft", "mHoistingMarginRight", "mHoistingMarginLeftPercent",
                            "mHoistingMarginRightPercent"})
        EXPECT_FALSE(enabled("mLiftpointSetting", box)) << box;
    EXPECT_TRUE(enabled("mLiftpointSetting", "mHoistingCount"));
    EXPECT_TRUE(enabled("mLiftpointSetting", "mHoistingMargin"));

    select({wallA});
    EXPECT_TRUE(enabled("mLiftpointSetting", "mHoistingMarginLeftPercent"));
    EXPECT_FALSE(enabled("mLiftpointSetting", "mHoistingMarginLeft"));

    wallA->mainSetting->createHoisting = 0;
    // The margin switch has to be cleared too: with hoisting off alone the margin box would stay
    // enabled. The percent box goes off although hoistingPosPercent is still 1, so hoisting
    // outranks the choice of position.
    wallA->mainSetting->setHoistingMargin = 0;
    select({wallA});
    for (const char* box : {"mHoistingCount", "mHoistingPosPercent", "mHoistingMargin", "mRingTypeName",
                            "mHoistingMarginLeftPercent"})
        EXPECT_FALSE(enabled("mLiftpointSetting", box)) << box;
}

TEST_F(WallArrangementFixture, BeamAndLinkBoxesFollowTheirSwitches)
{
    // The beam is reached through the selected wall A. An automatic length enables the ratio and
    // disables the typed length, and a switch of 0 does the reverse; the second round flips two of
    // the three switches to check both directions.
    beam->setting->autoBottomRebarExtendLength = 1;
    beam->setting->autoHoopingRebarHeight = 0;
    beam->setting->createExtraBottomRebar = 0;
    select({wallA});
    EXPECT_TRUE(enabled("mBeamSetting", "mAutoExtend_Ratio"));
    EXPECT_FALSE(enabled("mBeamSetting", "mExtendLength_left"));
    EXPECT_TRUE(enabled("mBeamSetting2", "mHoopingRebar_Height"));
    EXPECT_TRUE(w("mExtraBeamSetting", "Settingframe")->isDisabled());
    beam->setting->autoBottomRebarExtendLength = 0;
    beam->setting->createExtraBottomRebar = 1;
    select({wallA});
    EXPECT_FALSE(enabled("mBeamSetting", "mAutoExtend_Ratio"));
    EXPECT_TRUE(enabled("mBeamSetting", "mExtendLength_left"));
    EXPECT_FALSE(w("mExtraBeamSetting", "Settingframe")->isDisabled());

    // Connecting bars of link parts: only where openings are not filled by them.
    wallA->mainSetting->createBeamWhenNoWindow = 1;
    // The link record asks for connecting bars throughout, yet for kind 0 the filled openings
    // disable the controls. Changing the kind to 2, with createBeamWhenNoWindow still 1, enables
    // them again, because for that kind the same field means creating a beam where there is no
    // opening.
    link->linkSetting->createConRebar = 1;
    link->linkSetting->createConRebarRound = 0;
    select({wallA});
    EXPECT_FALSE(enabled("mLinkwallSetting", "mCreateConRebar"));
    EXPECT_FALSE(enabled("mLinkwallSetting", "mConRebar_link_ExtenLen"));
    wallA->mainSetting->wallPrefabType = 2;
    select({wallA});
    EXPECT_TRUE(enabled("mLinkwallSetting", "mCreateConRebar"));
    EXPECT_TRUE(enabled("mLinkwallSetting", "mConRebar_link_ExtenLen"));
    EXPECT_TRUE(enabled("mLinkwallSetting", "mConRebar_link_Radius"));
}

TEST_F(WallArrangementFixture, HoistingSwitchesGovernTheLiftingControls)
{
    struct Case {
        uint8_t hoisting, setMargin;
        bool types, count, margin;  // hoisting types, count, the margin box
    };
    // The margin box follows its own switch after the hoisting rule; everything else of the
    // lifting points needs hoisting on.
    const Case cases[] = {
        {1, 1, true, true, true},
        {1, 0, true, true, false},
        {0, 1, false, false, true},
        {0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        wallA->mainSetting->createHoisting = c.hoisting;
        wallA->mainSetting->setHoistingMargin = c.setMargin;
        select({wallA});
        // A failure prints the two switches, so "01" is hoisting off with the margin switch on,
        // the row where the margin box alone stays enabled. The conversion goes through int and
        // yields digits; streaming the uint8_t fields directly would print raw characters.
        const std::string at = std::to_string(c.hoisting) + std::to_string(c.setMargin);
        EXPECT_EQ(enabled("mLiftpointSetting", "mWall_Hoisting_Type_0"), c.types) << at;
        EXPECT_EQ(enabled("mLiftpointSetting", "mWall_Hoisting_Type_1"), c.types) << at;
        EXPECT_EQ(enabled("mLiftpointSetting", "mHoistingCount"), c.count) << at;
        EXPECT_EQ(enabled("mLiftpointSetting", "mHoistingMargin"), c.margin) << at;
    }
}

}  // namespace zel::wallpaneltest
