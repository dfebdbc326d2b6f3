// The last two steps of the wall settings panel's refresh: controls governed by a switch follow
// the switch's shown state, and the containers go into the fold windows that the selected wall
// kind uses, with the labels and input rules of that kind.
#include "dialogs/GUI_WallSetting.h"

#include <CEGUI/CEGUI.h>

#include <initializer_list>

#include "ui/CeguiText.h"
#include "ui/Widget_FoldWin.h"
#include "wallpart/WallSettingFields.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

// A switch as shown: its read reduced to on, off or neither (differing or nothing reached).
struct ShownSwitch {
    // The default, not uniform with value 0, makes both on() and off() false. The rules below rely
    // on this third state: a condition written on() fails for a differing selection, while one
    // written !off() holds for it.
    bool uniform = false;
    int32_t value = 0;
    bool on() const { return uniform && value != 0; }
    bool off() const { return uniform && value == 0; }
};

template <class Record, class Member>
ShownSwitch shownMember(const std::vector<WallSettingRefs>& refs, Member Record::*member)
{
    // Flags and integers are both reduced to int32_t, so one ShownSwitch serves either kind of
    // field.
    const auto r = readSetting<Record>(refs, [member](const Record& record) { return int32_t(record.*member); });
    // A read that reached no record counts as not uniform, so an empty selection is neither on nor
    // off and its 0 is not taken for a switch that is off.
    return {r.uniform && r.source != SettingSource::None, r.value};
}

template <class Record>
bool shownFlagOf(const WallSettingFieldTable<Record>& table, std::string_view control,
                 const std::vector<WallSettingRefs>& refs, ShownSwitch& out)
{
    for (const FlagFieldSpec<Record>& row : table.flags)
        if (row.control == control) {
            out = shownMember(refs, row.member);
            return true;
        }
    for (const IntFieldSpec<Record>& row : table.ints)
        if (row.control == control) {
            out = shownMember(refs, row.member);
            return true;
        }
    return false;
}

// The shown state of a check box or int field by its control name in the field tables.
ShownSwitch shownSwitch(const std::vector<WallSettingRefs>& refs, std::string_view control)
{
    // A control name that none of the five tables holds leaves s at its default. A misspelt name
    // therefore raises no error: rules asking for on() or off() simply stay false, and rules
    // asking for !off() stay true.
    ShownSwitch s;
    // The || chain is used for its short circuit and its result is dropped. The first table with a
    // row of that name fills s and the later ones are not searched, so the table order decides if
    // a name occurs twice.
    shownFlagOf(mainSettingFields(), control, refs, s) || shownFlagOf(hoopSettingFields(), control, refs, s) ||
        shownFlagOf(endpointSettingFields(), control, refs, s) || shownFlagOf(linkSettingFields(), control, refs, s) ||
        shownFlagOf(wallBeamSettingFields(), control, refs, s);
    return s;
}

void showWindows(const std::vector<CEGUI::Window*>& windows, bool show)
{
    for (CEGUI::Window* window : windows)
        if (window)
            window->setVisible(show);
}

}  // namespace

// Conditions come from the stored records through refs, not from the widgets, so disabling a
// switch's control does not change what later rules read from it. The enableAvailable rules do
// read the widgets' enabled state, so the displays must have set it first, and arrangeForWallKind
// must follow because it builds on the result.
void GUI_WallSetting::applyDependentRules(const std::vector<WallSettingRefs>& refs)
{
    auto sw = [&refs](std::string_view control) { return shownSwitch(refs, control); };
    // enabled when the condition holds, overriding the display
    auto enable = [this](const char* container, std::initializer_list<const char*> names, bool condition) {
        for (const char* name : names)
            if (CEGUI::Window* window = widget(container, name))
                window->setEnabled(condition);
    };
    // enabled when the condition holds and the display left the control enabled
    auto enableAvailable = [this](const char* container, std::initializer_list<const char*> names, bool condition) {
        // This can only narrow: a disabled window stays disabled even when the condition holds.
        // Several calls on one window therefore combine like "and", and the window comes back only
        // when a later display enables it again.
        for (const char* name : names)
            if (CEGUI::Window* window = widget(container, name))
                window->setEnabled(condition && !window->isDisabled());
    };

    enable("mGeometrySetting", {"mMergeEdgeEndpointThreshold"}, sw("mMergeEdgeEndpoint").on());

    // Either side is enough, but each switch must be on for the whole selection. If left is on for
    // one wall and off for another, left counts as not on, and only a uniform right can still open
    // these boxes.
    const bool side = sw("mCreateKeyHole_left").on() || sw("mCreateKeyHole_right").on();
    const bool fullHeight = sw("mCreateSideKeyHole_FullyHeight").on();
    const bool beamHeightOnly = sw("mCreateSideKeyHole_OnlyInBeamHeight").on();
    enableAvailable("mKeyHoleSetting",
                    {"mCreateSideKeyHole_OnlyInBeamHeight", "mCreateSideKeyHole_FullyHeight", "mKeyHoleMargin_bottom",
                     "mKeyHoleMargin_top", "mKeyHoleMargin_left", "mKeyHole_space", "mKeyHole_size_y", "mKeyHole_depth",
                     "mKeyHole_EdgeAngle"},
                    side);
    // The full-height margins were not in the list above, so they repeat the side condition. With
    // a side on and both height switches on, the bottom margin stays available and the top one is
    // disabled; with mCreateSideKeyHole_OnlyInBeamHeight off, both are available.
    enableAvailable("mKeyHoleSetting", {"mFullHeightKeyHoleMargin_bottom"}, side && fullHeight);
    enableAvailable("mKeyHoleSetting", {"mFullHeightKeyHoleMargin_top"}, side && fullHeight && !beamHeightOnly);
    enableAvailable("mKeyHoleSetting",
                    {"mTopKeyHoleMargin_left", "mTopKeyHoleMargin_right", "mTopKeyHoleMargin_front", "mTopKeyHole_space",
                     "mTopKeyHole_size_x", "mTopKeyHole_depth", "mTopKeyHole_EdgeAngle"},
                    sw("mCreateKeyHole_Top").on());
    enableAvailable("mKeyHoleSetting",
                    {"mLeftLinkBolt_Radius", "mLeftLinkBolt_Length", "mLeftLinkBolt_MarginTop",
                     "mLeftLinkBolt_MarginBottom", "mLeftLinkBolt_Space", "mLeftLinkBolt_InsideCon"},
                    sw("mCreateLinkBolt_left").on());
    enableAvailable("mKeyHoleSetting",
                    {"mRightLinkBolt_Radius", "mRightLinkBolt_Length", "mRightLinkBolt_MarginTop",
                     "mRightLinkBolt_MarginBottom", "mRightLinkBolt_Space", "mRightLinkBolt_InsideCon"},
                    sw("mCreateLinkBolt_right").on());
    const bool pierce = sw("mCreatePierce_left").on() || sw("mCreatePierce_right").on() ||
                        sw("mCreatePierce_top").on() || sw("mCreatePierce_bottom").on();
    enableAvailable("mLiftpointSetting",
                    {"mPierceRadius", "mPierceMarginWallTop", "mPierceMarginWallBottom", "mPierceMarginWallGap",
                     "mPierceMarginWallSpacing", "mPierceMarginWallSpacingY"},
                    pierce);

    enable("mWalking", {"mCMKMidLeftSpan"}, !sw("mCMKAutoSetMidLeftSpan").on());
    const bool bend = sw("mIntersecteRebarBend").on();
    enable("mWalking", {"mIntersecteAddEnhance"}, bend);
    // bend is tested again because a stored mIntersecteAddEnhance of 1 still reads as on while its
    // own control is disabled by the line above.
    enable("mWalking", {"mIntersectEnhanceLen"}, bend && sw("mIntersecteAddEnhance").on());

    if (sw("mCreateHoisting").on()) {
        enableAvailable("mLiftpointSetting",
                        {"mHoistingCount", "mHoistingPosPercent", "mHoistingMargin", "mRingTypeName",
                         "mWall_Hoisting_Type_0", "mWall_Hoisting_Type_1"},
                        true);
        // The two margin pairs exclude each other: 0 enables the plain pair, any other value the
        // percent pair. A selection that differs in mHoistingPosPercent disables both, as neither
        // on() nor off() holds.
        const ShownSwitch percent = sw("mHoistingPosPercent");
        enable("mLiftpointSetting", {"mHoistingMarginLeft", "mHoistingMarginRight"}, percent.off());
        enable("mLiftpointSetting", {"mHoistingMarginLeftPercent", "mHoistingMarginRightPercent"}, percent.on());
    } else {
        // Reached when hoisting is off, when it differs within the selection and when no record
        // was reached. All ten controls are disabled, whatever the display decided.
        enable("mLiftpointSetting",
               {"mHoistingCount", "mHoistingPosPercent", "mHoistingMargin", "mRingTypeName", "mWall_Hoisting_Type_0",
                "mWall_Hoisting_Type_1", "mHoistingMarginLeft", "mHoistingMarginRight", "mHoistingMarginLeftPercent",
                "mHoistingMarginRightPercent"},
               false);
    }
    // Has to stay after the hoisting block: it overrides the state given to mHoistingMargin there,
    // so mSetHoistingMargin alone decides.
    enable("mLiftpointSetting", {"mHoistingMargin"}, sw("mSetHoistingMargin").on());
    enableAvailable("mLiftpointSetting",
                    {"mBracePartCount_x", "mBracePartCount_y", "mBracePartMargin_left", "mBracePartMargin_right",
                     "mBracePartMargin_bottom", "mBracePartSpacing"},
                    sw("mCreateBracePart").on());
    enableAvailable("mLiftpointSetting", {"mConPartMargin_x", "mConPartMargin_y", "mConPartSpacing"},
                    sw("mCreateConPart").on());

    // The value picks the length box: 0 enables mRTopWallDirctionAnchorLen, 1 enables
    // mATopWallDirctionAnchorLen. Another value or a differing selection disables both.
    const ShownSwitch anchorType = sw("mTopWallDirctionAnchorType");
    enable("mTopWallSetting", {"mRTopWallDirctionAnchorLen"}, anchorType.uniform && anchorType.value == 0);
    enable("mTopWallSetting", {"mATopWallDirctionAnchorLen"}, anchorType.uniform && anchorType.value == 1);
    enable("mTopWallSetting", {"mTopFloorWall_RbMsk_0", "mTopFloorWall_RbMsk_1", "mTopFloorWall_RbMsk_2", "mSkipBend"},
           sw("mIsTopFloorWall").on());

    // Compared with 1 instead of using on(), since on() would accept other nonzero values such as
    // 2, for which these boxes stay disabled.
    const ShownSwitch band = sw("mCreateBrandRebar");
    enable("mVerticalRebarSettign", {"mRbBandRadius", "mRbBandMargin"}, band.uniform && band.value == 1);
    // The bend radius rows mean something only for closed hoops reaching out.
    const ShownSwitch hoopOut = shownMember(refs, &subwall_flatHoopSetting::hoopOutType);
    enable("mVerticalRebarSettign_Cavity", {"mFlatRadiusType_0", "mFlatRadiusType_1", "mFlatRadiusValueA", "mFlatRadiusValueR"},
           hoopOut.uniform && hoopTypeRadioIndex(hoopOut.value) == 2);
    // True when mAutoSelCustomATType is 0 throughout the selection, so the property name box is
    // enabled while that switch is off. A differing selection disables it in all three containers.
    const bool autoSleeve = sw("mAutoSelCustomATType").off();
    for (const char* container : {"mVerticalRebarSettign", "mVerticalRebarSettign_filling", "mVerticalRebarSettign_filling2"})
        enable(container, {"mCustomApPropertyName"}, autoSleeve);
    const bool manualExtend = sw("mAutoVerticalExtendLen").off();
    enableAvailable("mVerticalRebarSettign", {"mVerticalRebarExtendLen_Bold", "mVerticalRebarExtendLen"}, manualExtend);
    enableAvailable("mVerticalRebarSettign_filling2", {"mVerticalRebarExtendLen"}, manualExtend);
    enable("mHoopSetting", {"mSleeveTopOffset"}, sw("mSetSleeveTopOffset").on());

    // Openings filled by link parts leave no room for their connecting bars.
    const auto fills = readSetting<subwall_mainSetting>(refs, [](const subwall_mainSetting& m) { return m.fillsOpenings(); });
    // One wall that fills its openings in a mixed selection makes the read differ and closes the
    // gate for the whole selection.
    const bool gateOff = fills.uniform && !fills.value;
    enable("mLinkwallSetting", {"mCreateConRebar"}, gateOff);
    const bool con = sw("mCreateConRebar").on() && gateOff;
    // The radius has two ways to be enabled, so neither helper fits. mCreateConRebarRound enables
    // it outright, even with the gate closed; without it, con must hold and the display must have
    // left the box enabled.
    if (CEGUI::Window* radius = widget("mLinkwallSetting", "mConRebar_link_Radius"))
        radius->setEnabled(sw("mCreateConRebarRound").on() || (con && !radius->isDisabled()));
    enableAvailable("mLinkwallSetting", {"mConRebar_link_ExtenLen", "mConRebar_link_HoleDistance"}, con);

    // shownSwitch searches by control name alone, without a container. The "Settingframe/" prefix
    // is what tells the second container's switch from the one of the same name in mBeamSetting.
    for (const auto& [container, control] : {std::pair{"mBeamSetting", "mAutoBottomRebarExtendLength"},
                                             std::pair{"mExtraBeamSetting", "Settingframe/mAutoBottomRebarExtendLength"}}) {
        // For a selection holding both 1 and 0, off() is false: the ratio and minimum length stay
        // available and the two fixed lengths are disabled. Only a uniform 0 swaps the groups.
        const ShownSwitch automatic = sw(control);
        enableAvailable(container, {"mAutoExtend_Ratio", "mMinExtendLength_WhenAuto"}, !automatic.off());
        enableAvailable(container, {"mExtendLength_left", "mExtendLength_right"}, automatic.off());
    }
    const ShownSwitch autoHeight = sw("mAutoHoopingRebarHeight");
    enableAvailable("mBeamSetting2", {"mHoopingRebar_Height"}, autoHeight.off());
    enableAvailable("mBeamSetting2", {"mHoopingExtendOutConcrect"}, !autoHeight.off());
    enableAvailable("mBeamSetting2", {"mShroudingRebar_Radius"}, !sw("mCreateShroudingRebar").off());
    enableAvailable("mBeamSetting2", {"mDensityIncreasedArea_Length", "mHoopingRebar_DensityIncreasedArea_Spacing"},
                    !sw("mIncreaseDensityAtEndPoint").off());
    enable("mExtraBeamSetting", {"Settingframe"}, !sw("mCreateExtraBottomRebar").off());
    enableAvailable("mExtraBeamSetting", {"mCustomWindowHeight"}, !sw("Settingframe/mUseCustomWindowHeight").off());
}

// Three outcomes: a plain wall in the selection leaves one container in the first fold, an unknown
// or differing kind leaves two, and a uniform kind fills the folds for that kind. Folds are reused
// between refreshes, so whatever one kind changes must be set back for the others.
void GUI_WallSetting::arrangeForWallKind(const SelectedObjects& selection, const std::vector<WallSettingRefs>& refs)
{
    // The lambdas below index folds 0 to 9 unchecked, so a panel without its ten folds must leave
    // here.
    if (foldWindows_.size() < size_t(kFoldCount))
        return;
    auto showFold = [this](int index, bool show) { foldWindows_[size_t(index)]->outer->setVisible(show); };
    auto emptyFold = [this](int index) { foldWindows_[size_t(index)]->removeAllChildren(); };
    auto place = [this](int index, const char* container) {
        foldWindows_[size_t(index)]->addContent(content(container));
    };
    // Fold 0 is not hidden, only emptied and refilled. The hidden folds keep their old contents
    // until a uniform kind empties them.
    auto onlyMainFold = [&](std::initializer_list<const char*> containers) {
        for (int i = 1; i < kFoldCount; ++i)
            showFold(i, false);
        emptyFold(0);
        for (const char* container : containers)
            place(0, container);
    };
    auto setText = [this](const char* container, const char* name, const char* text) {
        if (CEGUI::Window* window = widget(container, name))
            window->setText(utf8(text));
    };

    if (selectionHasPlainWall(selection)) {
        onlyMainFold({"mMainSetting0"});
        return;
    }
    // Disabled before the kind is known, so that it stays disabled on the early return for
    // differing kinds. Kind 1 enables it again near the end.
    widget("mLiftpointSetting", "mCreatePositionLimter")->setEnabled(false);
    // Selected walls of kinds 0 and 1, for example, do not read as uniform, so just the two main
    // containers are shown.
    const auto kind = readSetting<subwall_mainSetting>(refs, [](const subwall_mainSetting& m) { return m.wallPrefabType; });
    if (!kind.uniform || kind.source == SettingSource::None) {
        onlyMainFold({"mMainSetting0", "mMainSetting"});
        return;
    }
    const int32_t k = kind.value;
    // Every fold is shown first; the folds a kind does not want are hidden further down, so those
    // calls must stay after this loop.
    for (int i = 1; i < kFoldCount; ++i)
        showFold(i, true);
    // Fold 3 is left out on purpose: its own content stays, and only mPull is added or removed
    // below.
    for (int i : {0, 1, 2, 4, 5, 6, 7, 8, 9})
        emptyFold(i);
    place(0, "mMainSetting0");
    place(0, "mMainSetting");
    place(1, "mGeometrySetting");
    showWindows(nonBearingOnlyWindows, k == 2);
    if (k == 0) {
        place(0, "mTopWallSetting");
        place(1, "mGeometrySetting2");
        place(4, "mVerticalRebarSettign");
        place(4, "mHoopSetting");
        place(6, "mLinkwallSetting");
        // Kinds 0 and 2 share mHoopSetting but label this box differently. Each branch sets its
        // own text, or the label of the kind shown before would remain.
        setText("mHoopSetting", "mLabelmHoopSecondSpace", "下部第一、二根间距：");
    }
    showWindows(nonShearWallWindows, k != 0);
    showWindows(shearWallOnlyWindows, k == 0);
    // The lifting fold keeps its content; the tie settings join it only for the kinds that use them.
    CEGUI::Window* pull = content("mPull");
    if (k == 1 || k == 3) {
        place(3, "mPull");
    } else if (CEGUI::Window* parent = pull ? pull->getParent() : nullptr) {
        // mPull may still sit in the fold from an earlier kind 1 or 3. It is taken out through its
        // direct parent, so the fold must be told to lay itself out again.
        parent->removeChild(pull);
        foldWindows_[3]->relayout();
    }
    if (k == 1) {
        place(4, "mVerticalRebarSettign_Cavity");
        place(6, "mLinkwallSetting");
    }
    showWindows(cavityOnlyWindows, k == 1);
    if (k == 3) {
        showFold(9, true);
        place(4, "mVerticalRebarSettign_Cavity");
        place(9, "mWalking");
        showWindows(nonTrussWindows, false);
    } else {
        showFold(9, false);
        place(2, "mKeyHoleSetting");
        place(5, "mBeamSetting");
        place(5, "mBeamSetting2");
        place(7, "mExtraBeamSetting");
        place(8, "mOutwallSetting");
        showWindows(nonTrussWindows, true);
    }
    if (k == 2) {
        place(0, "mTopWallSetting");
        place(4, "mVerticalRebarSettign_filling2");
        place(4, "mHoopSetting");
        place(6, "mLinkwallSetting2");
        // The container follows one of its boxes: if the display disabled
        // mVerticalRebarRadius_normal, the whole container is disabled with it.
        if (CEGUI::Window* filling = content("mVerticalRebarSettign_filling"))
            filling->setEnabled(!widget("mVerticalRebarSettign_filling", "mVerticalRebarRadius_normal")->isDisabled());
        if (CEGUI::Window* filling2 = content("mVerticalRebarSettign_filling2"))
            filling2->setEnabled(!widget("mVerticalRebarSettign_filling2", "mVerticalEdgeRebarRadius")->isDisabled());
        widget("mGeometrySetting", "mUniformWindowHeight")->setEnabled(false);
        setText("mHoopSetting", "mLabelmHoopSecondSpace", "箍筋距窗洞底部间距：");
    }
    // For kind 1 this fold was filled with mKeyHoleSetting above and is now hidden with that
    // content in it.
    showFold(2, k != 1);
    // Cavity walls have no lifting type to choose; for the other kinds the hoisting switch's
    // rule (applied before) keeps the types disabled while hoisting is off.
    for (const char* type : {"mWall_Hoisting_Type_0", "mWall_Hoisting_Type_1"})
        if (CEGUI::Window* button = widget("mLiftpointSetting", type))
            button->setEnabled(k != 1 && !button->isDisabled());
    // Cavity walls take the lifting box as a bar diameter, which has no sign.
    if (auto* margin = dynamic_cast<CEGUI::Editbox*>(widget("mLiftpointSetting", "mHoistingMargin")))
        margin->setValidationString(k == 1 ? "[0-9]*" : "[0-9-]*");
    setText("mLiftpointSetting", "mHoistingMargin_Label", k == 1 ? "吊环直径：" : "内外偏心：");
    setText("mGeometrySetting", "mLabelOutsidePanelThickness", k == 1 ? "单片板厚：" : "外页厚度：");
    widget("mBeamSetting2", "mHoopingExtendOutConcrect")->setVisible(k == 1);
    // These direct calls override both the display and the dependent rules, so the wall kind has
    // the last word on them.
    widget("mGeometrySetting", "mWindowPlateBulgWidth")->setEnabled(k == 0);
    widget("mLiftpointSetting", "mCreatePositionLimter")->setEnabled(k == 1);
    widget("mVerticalRebarSettign_Cavity", "mDensityAround")->setEnabled(k == 1);
    // One control carries two meanings, chosen by the kind, so the text is set on each full
    // arrangement and not just for kind 2.
    setText("mGeometrySetting", "mCreateBeamWhenNoWindow", k == 2 ? "没有门窗时也创建连梁" : "用填充墙填满门窗洞口");
    // Called for the other kinds too, with false, so that the truss arrangement is undone when the
    // selection moves on from a kind 3 wall.
    setTrussWallMode(k == 3);
}

}  // namespace zel
