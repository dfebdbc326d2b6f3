// The column settings panel's refresh: every widget from the selected columns and their detail
// drawings, the enabled states that follow from the shown values, and the pages arranged in the
// fold windows by work phase and column type. Writes widgets only.
#include "dialogs/GUI_ColumnSetting.h"

#include <CEGUI/CEGUI.h>

#include "app/GraphicsSystem.h"
#include "catalogue/Column2D_Data.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "ui/DialogScopes.h"
#include "ui/FieldValueDisplay.h"
#include "ui/SelectionValueQueries.h"
#include "ui/Widget_FoldWin.h"

namespace zel {

namespace {

using ColumnList = std::vector<std::shared_ptr<Column2>>;

// Accepts null because the lookups by name return null for a widget the layout lacks; such a
// widget is skipped and the rest of the refresh goes on.
void enableColumnWidget(CEGUI::Window* w, bool on)
{
    if (w)
        w->setEnabled(on);
}

// Turns a stored grade number into its label by position, so the order of the table is part of the
// data format: 2 gives "HRB400". A number outside 0 to 3 gives an empty text rather than reading
// past the table. The result points at a string literal and needs no freeing.
const char* columnGradeText(int32_t grade)
{
    static constexpr const char* kGrades[4] = {"HPB300", "HRB335", "HRB400", "HRB500"};
    return grade >= 0 && grade < 4 ? kGrades[grade] : "";
}

// Common and on / common and off of a flag of the records.
struct ColumnFlagState {
    // When the columns disagree, both members are false, so "!on" and "off" are different tests. A
    // control enabled by "off" needs every column to have the flag clear; one enabled by "!on"
    // also stays usable for a mixed selection.
    bool on = false;
    bool off = false;
};

// The getter receives the ColumnSetting2 of each column, reached through c->setting, which
// therefore must be set in every column passed in. Flags are reduced to 0 or 1 before the
// comparison.
template <typename Getter>
ColumnFlagState columnFlagState(const ColumnList& columns, Getter&& get)
{
    const auto v = commonValue(columns, [&](const std::shared_ptr<Column2>& c) { return int32_t(get(*c->setting) ? 1 : 0); });
    return {v.present && v.value != 0, v.present && v.value == 0};
}

}  // namespace

// Reads the selection once and passes the same column list to the three later steps, so values,
// enabled states and page layout describe the same columns. The detail drawings are written before
// the work phase is looked at, which keeps their page current even in the phase that shows nothing
// else.
void GUI_ColumnSetting::refresh()
{
    if (!isVisible())
        return;
    // Lives until the function ends, so each early return below also ends the updating state. It
    // has to come before the first widget write.
    restoreUpdatingFlag scope(updating);
    const auto columns = collectSelectedColumns();
    showDetailDrawings(collectSelectedDetailDrawings());
    const GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    // Without a graphics system the panel behaves as in phase 2, the one that shows the column
    // settings.
    const int phase = graphics ? graphics->workPhase : 2;
    if (phase == 1) {
        // Index 2 is the fold window that arrangePages gives the detail-drawing page. Phase 1
        // leaves it as it is and hides the others, and the column settings are not written at all.
        for (size_t i = 0; i < foldWindows_.size(); ++i)
            if (i != 2 && foldWindows_[i]->outer)
                foldWindows_[i]->outer->setVisible(false);
        return;
    }
    if (phase != 2)
        return;
    // Undoes the hiding done in phase 1. Index 2 is left out again; its visibility in this phase
    // is decided in arrangePages, once the column type is known.
    for (size_t i = 0; i < foldWindows_.size(); ++i)
        if (i != 2 && foldWindows_[i]->outer)
            foldWindows_[i]->outer->setVisible(true);
    // With no column selected the setting widgets keep their last texts, enabled states and page
    // arrangement; only the detail-drawing page has been rewritten by now.
    if (columns.empty())
        return;
    showSettings(columns);
    enableByValues(columns);
    arrangePages(columns);
}

// Fills the detail page from the drawings, not from the columns' settings. Each value is shown if
// all drawings agree on it, so two drawings of equal width and different height still show the
// width.
void GUI_ColumnSetting::showDetailDrawings(const std::vector<std::shared_ptr<Column2D_Data>>& details)
{
    using D = std::shared_ptr<Column2D_Data>;
    const char* c2d = "mC2dSetting";
    const auto name = commonValue(details, [](const D& d) { return d->name; });
    setOptionalComboText(widget(c2d, "mC2dName"), {name.present, name.value});
    const auto cycle = commonValue(details, [](const D& d) { return int32_t(d->isCycle ? 1 : 0); });
    // The circular frame needs every drawing to be circular. A mix of round and rectangular
    // drawings falls back to the rectangular frame, so the two frames are never both visible.
    const bool circular = cycle.present && cycle.value != 0;
    if (CEGUI::Window* rec = widget(c2d, "mRecParmFram"))
        rec->setVisible(!circular);
    if (CEGUI::Window* round = widget(c2d, "mCycleParmFram"))
        round->setVisible(circular);
    const auto shape = group(c2d, "mIsSectionShape_Cycle", 2);
    setOptionalRadioGroup(shape, cycle);
    // The shape buttons only report the drawing's shape. They are disabled on every refresh, after
    // their selection has been set.
    for (CEGUI::Window* option : shape)
        enableColumnWidget(option, false);

    // The scale is the factor from stored to shown number, with no decimals: 0.6 at 1000 shows
    // 600. For radii the callers pass 2000, which shows a diameter instead: 0.0125 becomes 25.
    auto real = [&](const char* box, float scale, auto get) {
        setOptionalFloatText(widget(c2d, box), commonValue(details, [&](const D& d) { return float(get(*d)); }), scale, 0);
    };
    auto whole = [&](const char* box, auto get) {
        setOptionalIntText(widget(c2d, box), commonValue(details, [&](const D& d) { return int32_t(get(*d)); }));
    };
    // Two kinds of blank must be kept apart here: drawings with different grades get the mark for
    // differing values, while a shared grade outside the table shows as an empty text.
    auto gradeText = [&](const char* box, auto get) {
        const auto v = commonValue(details, [&](const D& d) { return int32_t(get(*d)); });
        setOptionalStringText(widget(c2d, box), {v.present, columnGradeText(v.value)});
    };
    // Side counts include the corners; the page shows the bars between them.
    auto between = [](int32_t n) { return n > 1 ? n - 2 : n; };
    real("mSize_x", 1000, [](const Column2D_Data& d) { return d.size_x; });
    // The same size_x fills mSize_x and mSize_c, whichever frame is visible. The corner radius and
    // the vertical grade below are likewise written to two boxes each.
    real("mSize_c", 1000, [](const Column2D_Data& d) { return d.size_x; });
    real("mSize_y", 1000, [](const Column2D_Data& d) { return d.size_y; });
    whole("mRbCount_BSide", [&](const Column2D_Data& d) { return between(d.rbCount_BSide); });
    whole("mRbCount_HSide", [&](const Column2D_Data& d) { return between(d.rbCount_HSide); });
    whole("mRbCountEachPosition_BSide", [](const Column2D_Data& d) { return d.rbCountEachPosition_BSide; });
    whole("mRbCountEachPosition_HSide", [](const Column2D_Data& d) { return d.rbCountEachPosition_HSide; });
    whole("mRbCountEachPosition_Conner", [](const Column2D_Data& d) { return d.rbCountEachPosition_Conner; });
    whole("mRbCountEachPosition_Cycle", [](const Column2D_Data& d) { return d.rbCountEachPosition_Cycle; });
    real("mRbRadius_BSide", 2000, [](const Column2D_Data& d) { return d.rbRadius_BSide; });
    real("mRbRadius_HSide", 2000, [](const Column2D_Data& d) { return d.rbRadius_HSide; });
    real("mRbRadius_Conner", 2000, [](const Column2D_Data& d) { return d.rbRadius_Conner; });
    real("mRbRadius_Conner2", 2000, [](const Column2D_Data& d) { return d.rbRadius_Conner; });
    whole("mRbCount_Cycle", [](const Column2D_Data& d) { return d.rbCount_Cycle; });
    real("mHoopRaduis", 2000, [](const Column2D_Data& d) { return d.hoopRadius; });
    real("mHoopSpace1", 1000, [](const Column2D_Data& d) { return d.hoopSpace1; });
    real("mHoopSpace2", 1000, [](const Column2D_Data& d) { return d.hoopSpace2; });
    gradeText("mRebar_Intensity_vertical", [](const Column2D_Data& d) { return d.rebarIntensity_vertical; });
    gradeText("mRebar_Intensity_Cycle", [](const Column2D_Data& d) { return d.rebarIntensity_vertical; });
    gradeText("mRebar_Intensity_hoop", [](const Column2D_Data& d) { return d.rebarIntensity_hoop; });
}

// Each local helper pairs one widget with one field, given as a member pointer or a getter, and
// lets commonValue decide whether the columns agree. A new field needs one line here, and another
// in enableByValues if its usability depends on other values.
void GUI_ColumnSetting::showSettings(const ColumnList& columns)
{
    using C = std::shared_ptr<Column2>;
    // The defaults suit plain lengths, 0.03 showing as 30. Callers override the scale with 2000 to
    // show a radius as a diameter, and with 57.29578 and one decimal to show radians as degrees.
    auto length = [&](const char* pageName, const char* box, float ColumnSetting2::* field, float scale = 1000,
                      int decimals = 0) {
        setOptionalFloatText(widget(pageName, box),
                             commonValue(columns, [&](const C& c) { return (*c->setting).*field; }), scale, decimals);
    };
    auto count = [&](const char* pageName, const char* box, int32_t ColumnSetting2::* field) {
        setOptionalIntText(widget(pageName, box), commonValue(columns, [&](const C& c) { return (*c->setting).*field; }));
    };
    auto check = [&](const char* pageName, const char* box, bool ColumnSetting2::* field) {
        setOptionalCheck(widget(pageName, box),
                         commonValue(columns, [&](const C& c) { return bool((*c->setting).*field); }));
    };
    // The getter's result is the position of the button to select, and the columns are compared
    // after that mapping. Columns whose stored values differ but map to the same button therefore
    // count as agreeing.
    auto options = [&](const char* pageName, const char* stem, int n, auto get) {
        setOptionalRadioGroup(group(pageName, stem, n),
                              commonValue(columns, [&](const C& c) { return int32_t(get(*c->setting)); }));
    };
    // Every bit is compared on its own, so a difference on one side does not blank the others.
    // With masks 5 and 4, box 2 shows checked, boxes 1 and 3 unchecked, and only box 0 shows as
    // differing. Indexing up to 3 relies on group returning an entry, possibly null, for each of
    // the four names.
    auto maskBits = [&](const char* pageName, const char* stem, int32_t ColumnSetting2::* field) {
        const auto boxes = group(pageName, stem, 4);
        for (int i = 0; i < 4; ++i)
            setOptionalCheck(boxes[size_t(i)], commonValue(columns, [&](const C& c) {
                                 return ((*c->setting).*field & (1 << i)) != 0;
                             }));
    };
    auto text = [&](const char* pageName, const char* box, std::string ColumnSetting2::* field) {
        const auto v = commonValue(columns, [&](const C& c) { return (*c->setting).*field; });
        setOptionalStringText(widget(pageName, box), {v.present, v.value});
    };
    using S = ColumnSetting2;
    const char* main = "mMainSetting";
    const char* key = "mKeyHoleSetting";
    const char* ring = "mRingSetting";
    const char* hoop = "mHoopSetting";
    const char* sleeve = "mGroutSleeveSetting";
    const char* top = "mTopColumnSetting";
    length(main, "mProtection_layer_thickness", &S::mProtection_layer_thickness);
    // The stored number serves directly as the position in the list, so the order of the list's
    // items must match the stored numbering.
    setOptionalComboIndex(widget(main, "ComboboxConcreteIntensity"),
                          commonValue(columns, [](const C& c) { return c->setting->ComboboxConcreteIntensity; }));
    setOptionalComboIndex(widget(main, "mAnti_Earthquake_Level_main"),
                          commonValue(columns, [](const C& c) { return c->setting->mAnti_Earthquake_Level_main; }));
    check(main, "mAutoOnsiteHeight_Top", &S::mAutoOnsiteHeight_Top);
    // The automatic top height shows the height each column computes.
    const ColumnFlagState autoTop = columnFlagState(columns, [](const S& s) { return s.mAutoOnsiteHeight_Top; });
    // The computed height is used only when every column is automatic; in a mixed selection all
    // columns contribute their stored height. Automatic columns may still compute different
    // heights, and then the box shows the mark for differing values.
    setOptionalFloatText(widget(main, "mOnsiteHeight_Top"), commonValue(columns, [&](const C& c) {
                             return autoTop.on ? c->autoTopOnsiteHeight() : c->setting->mOnsiteHeight_Top;
                         }),
                         1000, 0);
    length(main, "mOnsiteHeight_Bottom", &S::mOnsiteHeight_Bottom);
    if (CEGUI::Window* mould = widget(main, "mMouldName")) {
        // The mould name marks a difference with two hyphens, not the dash.
        const auto v = commonValue(columns, [](const C& c) { return c->mouldName; });
        // The cast selects CEGUI's UTF-8 conversion. A plain char pointer would be taken byte by
        // byte, which breaks any name outside ASCII.
        mould->setText(reinterpret_cast<const CEGUI::utf8*>(v.present ? v.value.c_str() : "--"));
        // Both colours are set in either case, because a previous refresh may have left the box in
        // the colours for a missing value.
        mould->setProperty("NormalTextColour", v.present ? GUI_Base::kColourPlain : GUI_Base::kColourMissing);
        mould->setProperty("SelectedTextColour", v.present ? GUI_Base::kColourSelected : GUI_Base::kColourMissingSelected);
    }
    length(key, "mKeyHole_EdgeDistance_Top", &S::mKeyHole_EdgeDistance_Top);
    // 57.29578 is 180 divided by pi: a stored 0.5236 shows as 30.0. One decimal is kept because
    // whole degrees would be too coarse.
    length(key, "mKeyHole_EdgeAngle_Top", &S::mKeyHole_EdgeAngle_Top, 57.29578f, 1);
    length(key, "mKeyHole_Depth_Top", &S::mKeyHole_Depth_Top);
    check(key, "mCreateKeyHole_Top", &S::mCreateKeyHole_Top);
    length(key, "mKeyHole_EdgeDistance_Bottom", &S::mKeyHole_EdgeDistance_Bottom);
    length(key, "mKeyHole_EdgeAngle_Bottom", &S::mKeyHole_EdgeAngle_Bottom, 57.29578f, 1);
    length(key, "mKeyHole_Depth_Bottom", &S::mKeyHole_Depth_Bottom);
    length(key, "mAirOutletRadius", &S::mAirOutletRadius, 2000);
    length(top, "mNewLinkDis", &S::mNewLinkDis);
    length(key, "mAirOutletHeight", &S::mAirOutletHeight);
    // The mask is reduced to one option before the comparison. Masks 1 and 3 share their lowest
    // bit, so such columns show the same button.
    options(key, "mAirOutletDir", 4, [](const S& s) { return columnAirOutletOption(s.mAirOutletDir); });
    check(key, "mCreateKeyHole_Bottom", &S::mCreateKeyHole_Bottom);
    {
        const auto v = commonValue(columns, [](const C& c) { return c->setting->mRingTypeName; });
        setOptionalComboText(widget(ring, "mRingTypeName"), {v.present, v.value});
    }
    length(ring, "mRingsMargen", &S::mRingsMargen);
    count(ring, "mRingsCount", &S::mRingsCount);
    check(ring, "mCreate_Ring", &S::mCreate_Ring);
    length(hoop, "mHoopMargn_Top", &S::mHoopMargn_Top);
    length(hoop, "mHoopMargn_Bottom", &S::mHoopMargn_Bottom);
    length(hoop, "mHoopDensityLen_Top", &S::mHoopDensityLen_Top);
    length(hoop, "mHoopDensityLen_Bottom", &S::mHoopDensityLen_Bottom);
    length(sleeve, "mVerticalRbExtendLen", &S::mVerticalRbExtendLen);
    check(sleeve, "mAnchorEndPoint_Vertical", &S::mAnchorEndPoint_Vertical);
    check(sleeve, "mAutoVerticalExtendLen", &S::mAutoVerticalExtendLen);
    // Buttons follow the option numbers, not the stored kinds: kind 5 selects the third button.
    // The test for the custom sleeve in enableByValues uses the stored kind, so the two numberings
    // must not be mixed.
    options(sleeve, "mAPType", 3, [](const S& s) { return columnConnectionOption(s.bottomAnchorageType); });
    maskBits(sleeve, "mGrountHoleDirMsk", &S::mGrountHoleDirMsk);
    check(sleeve, "mAutoCheckGrountOut", &S::mAutoCheckGrountOut);
    count(sleeve, "mMaxGroutHoleSideCount", &S::mMaxGroutHoleSideCount);
    maskBits(top, "mTopRbExtendDirMsk", &S::mTopRbExtendDirMsk);
    length(top, "mVerticalRbHorizonLen", &S::mVerticalRbHorizonLen);
    // This group has the same stem as the one on the sleeve page, which is why the page name is
    // needed to tell them apart. It shows the top end of the bars and uses a different mapping.
    options(top, "mAPType", 3, [](const S& s) { return columnTopEndOption(s.topAnchorageType); });
    check(top, "mIsTopColumn", &S::mIsTopColumn);
    check(top, "mAutoCheckTopRbExtendDir", &S::mAutoCheckTopRbExtendDir);
    options(top, "mLinkTopAndBottomType", 3, [](const S& s) { return s.mLinkTopAndBottomType; });
    check(top, "mCreateErecWhenBendTop", &S::mCreateErecWhenBendTop);
    length(top, "mMaxBendDistanceWhenLinkTopAndBottomTp2", &S::mMaxBendDistanceWhenLinkTopAndBottomTp2);
    length(top, "mErecWhenBendTopRadius", &S::mErecWhenBendTopRadius, 2000);
    // The box and the field have slightly different names here, so a search for the widget name
    // alone does not find the field.
    length(top, "mErecWhenBendTop_distance", &S::mErecWhenBend_distance);
    check(top, "mUseNewLink", &S::mUseNewLink);
    const char* holding = "mMJ_HoldingSetting";
    maskBits(holding, "mMJ_HoldingMsk", &S::mMJ_HoldingMsk);
    length(holding, "mMJ_Holding_MargnTop", &S::mMJ_Holding_MargnTop);
    length(holding, "mMJ_Holding_Radius", &S::mMJ_Holding_Radius, 2000);
    length(holding, "mMJ_Holding_deepth", &S::mMJ_Holding_deepth);
    text(holding, "mMJ_HoldingName", &S::holdingPartName);
    check(holding, "mCreate_MJ_Holding", &S::mCreate_MJ_Holding);
    const char* mj2 = "mMJ_MJ2Setting";
    maskBits(mj2, "mMJ_MJ2Msk", &S::mMJ_MJ2Msk);
    length(mj2, "mMJ_MJ2_MargnTop", &S::mMJ_MJ2_MargnTop);
    length(mj2, "mMJ_MJ2_MargnBottom", &S::mMJ_MJ2_MargnBottom);
    length(mj2, "mMJ_MJ2_MargnLeft", &S::mMJ_MJ2_MargnLeft);
    length(mj2, "mMJ_MJ2_Radius", &S::mMJ_MJ2_Radius, 2000);
    length(mj2, "mMJ_MJ2_deepth", &S::mMJ_MJ2_deepth);
    text(mj2, "mMJ_MJ2Name", &S::secondPartName);
    check(mj2, "mCreate_MJ_MJ2", &S::mCreate_MJ_MJ2);
    const char* mj3 = "mMJ_MJ3Setting";
    maskBits(mj3, "mMJ_MJ3Msk", &S::mMJ_MJ3Msk);
    length(mj3, "mMJ_MJ3_MargnTop", &S::mMJ_MJ3_MargnTop);
    length(mj3, "mMJ_MJ3_MargnLeft", &S::mMJ_MJ3_MargnLeft);
    length(mj3, "mMJ_MJ3_Radius", &S::mMJ_MJ3_Radius, 2000);
    length(mj3, "mMJ_MJ3_deepth", &S::mMJ_MJ3_deepth);
    text(mj3, "mMJ_MJ3Name", &S::thirdPartName);
    check(mj3, "mCreate_MJ_MJ3", &S::mCreate_MJ_MJ3);
    const char* cavity = "mCavitySetting";
    length(cavity, "mOutSideThickness", &S::mOutSideThickness);
    options(cavity, "mCavityHoleType", 2, [](const S& s) { return s.mCavityHoleType; });
    options(cavity, "mVerticalRebarExtend", 2, [](const S& s) { return int32_t(s.mVerticalRebarExtend ? 1 : 0); });
    setOptionalComboIndex(widget(main, "mColumnType"), commonValue(columns, [](const C& c) { return c->setting->mColumnType; }));
    // Whether a column is prefabricated is read from layerColours on the column itself, not from
    // its settings record. Any set value selects the second button.
    setOptionalRadioGroup(group(main, "mIsPrefab", 2),
                          commonValue(columns, [](const C& c) { return int32_t(c->layerColours ? 1 : 0); }));
}

// Works from the columns' values rather than from the widgets' texts, so it does not depend on
// what showSettings wrote. Most boxes need a condition that holds for all columns; a mixed flag
// usually leaves its dependent boxes disabled.
void GUI_ColumnSetting::enableByValues(const ColumnList& columns)
{
    using S = ColumnSetting2;
    using C = std::shared_ptr<Column2>;
    auto flag = [&](bool S::* field) { return columnFlagState(columns, [field](const S& s) { return s.*field; }); };
    auto enable = [&](const char* pageName, const char* box, bool on) { enableColumnWidget(widget(pageName, box), on); };
    auto enableGroup = [&](const char* pageName, const char* stem, int n, bool on) {
        for (CEGUI::Window* w : group(pageName, stem, n))
            enableColumnWidget(w, on);
    };
    const auto link = commonValue(columns, [](const C& c) { return c->setting->mLinkTopAndBottomType; });
    // The value is looked at only when the columns share it; a mixed selection counts as neither 1
    // nor 2.
    const bool link12 = link.present && (link.value == 1 || link.value == 2);
    const ColumnFlagState topColumn = flag(&S::mIsTopColumn);
    const ColumnFlagState keyTop = flag(&S::mCreateKeyHole_Top);
    const ColumnFlagState keyBottom = flag(&S::mCreateKeyHole_Bottom);
    const ColumnFlagState rings = flag(&S::mCreate_Ring);
    const auto ringCount = commonValue(columns, [](const C& c) { return c->setting->mRingsCount; });

    // A height can be typed only when no selected column computes its own.
    enable("mMainSetting", "mOnsiteHeight_Top", flag(&S::mAutoOnsiteHeight_Top).off);
    for (const char* box : {"mKeyHole_EdgeDistance_Top", "mKeyHole_EdgeAngle_Top", "mKeyHole_Depth_Top"})
        enable("mKeyHoleSetting", box, keyTop.on);
    for (const char* box : {"mKeyHole_EdgeDistance_Bottom", "mKeyHole_EdgeAngle_Bottom", "mKeyHole_Depth_Bottom",
                            "mAirOutletRadius", "mAirOutletHeight"})
        enable("mKeyHoleSetting", box, keyBottom.on);
    enableGroup("mKeyHoleSetting", "mAirOutletDir", 4, keyBottom.on);
    enable("mRingSetting", "mRingTypeName", rings.on);
    enable("mRingSetting", "mRingsCount", rings.on);
    // With exactly one ring the margin is disabled, as it is when the ring counts differ. Two
    // columns with 2 rings each leave it enabled.
    enable("mRingSetting", "mRingsMargen", rings.on && ringCount.present && ringCount.value != 1);
    enable("mGroutSleeveSetting", "mVerticalRbExtendLen", flag(&S::mAutoVerticalExtendLen).off);
    enableGroup("mGroutSleeveSetting", "mGrountHoleDirMsk", 4, flag(&S::mAutoCheckGrountOut).off);
    enable("mTopColumnSetting", "mAutoCheckTopRbExtendDir", topColumn.on);
    enableGroup("mTopColumnSetting", "mAPType", 3, topColumn.on);
    enableGroup("mTopColumnSetting", "mTopRbExtendDirMsk", 4, topColumn.on);
    // Unlike the boxes around it, this one tests "not on": top columns that disagree about the
    // automatic direction still allow the length to be edited.
    enable("mTopColumnSetting", "mVerticalRbHorizonLen", topColumn.on && !flag(&S::mAutoCheckTopRbExtendDir).on);
    // The link type belongs to columns that are not top columns, the opposite of the groups above.
    // A selection mixing both kinds disables the two sets together.
    enableGroup("mTopColumnSetting", "mLinkTopAndBottomType", 3, topColumn.off);
    const bool bentLink = topColumn.off && link12;
    enable("mTopColumnSetting", "mCreateErecWhenBendTop", bentLink);
    enable("mTopColumnSetting", "mUseNewLink", bentLink);
    // The conditions build on each other: not a top column, link type 1 or 2, and the erection
    // bars switched on. Link type 0 therefore disables both boxes even if the flag is still set in
    // the records.
    const bool erection = bentLink && flag(&S::mCreateErecWhenBendTop).on;
    enable("mTopColumnSetting", "mErecWhenBendTopRadius", erection);
    enable("mTopColumnSetting", "mErecWhenBendTop_distance", erection);
    enable("mTopColumnSetting", "mMaxBendDistanceWhenLinkTopAndBottomTp2", topColumn.off && link.present && link.value == 2);
    enable("mTopColumnSetting", "mNewLinkDis", flag(&S::mUseNewLink).on && link12);
    struct PartGroup {
        const char* page;
        const char* mask;
        bool S::* create;
        std::vector<const char*> boxes;
    };
    const PartGroup parts[] = {
        {"mMJ_HoldingSetting", "mMJ_HoldingMsk", &S::mCreate_MJ_Holding,
         {"mMJ_Holding_MargnTop", "mMJ_Holding_Radius", "mMJ_Holding_deepth", "mMJ_HoldingName"}},
        {"mMJ_MJ2Setting", "mMJ_MJ2Msk", &S::mCreate_MJ_MJ2,
         {"mMJ_MJ2_MargnTop", "mMJ_MJ2_MargnBottom", "mMJ_MJ2_MargnLeft", "mMJ_MJ2_Radius", "mMJ_MJ2_deepth", "mMJ_MJ2Name"}},
        {"mMJ_MJ3Setting", "mMJ_MJ3Msk", &S::mCreate_MJ_MJ3,
         {"mMJ_MJ3_MargnTop", "mMJ_MJ3_MargnLeft", "mMJ_MJ3_Radius", "mMJ_MJ3_deepth", "mMJ_MJ3Name"}},
    };
    for (const PartGroup& part : parts) {
        // A mixed selection counts as enabled here, in contrast to the key holes and rings: the
        // boxes are disabled only when every column has the part switched off.
        const bool on = !flag(part.create).off;
        enableGroup(part.page, part.mask, 4, on);
        for (const char* box : part.boxes)
            enable(part.page, box, on);
    }
    CEGUI::Window* mainPage = page("mMainSetting");
    const bool mainDisabled = mainPage && mainPage->isDisabled();
    enableColumnWidget(page("mC2dSetting"), !mainDisabled);
    const auto precast = commonValue(columns, [](const C& c) { return int32_t(c->layerColours ? 1 : 0); });
    // These pages can be edited only when all columns are prefabricated. The main page is not in
    // the list below, so the choice that makes them so stays reachable. Disabling a page in CEGUI
    // also blocks its children, whatever state they were given above.
    const bool editable = !mainDisabled && precast.present && precast.value != 0;
    for (const char* name : {"mKeyHoleSetting", "mCavitySetting", "mRingSetting", "mHoopSetting", "mGroutSleeveSetting",
                             "mMJ_HoldingSetting", "mMJ_MJ2Setting", "mMJ_MJ3Setting"})
        enableColumnWidget(page(name), editable);

    // The custom sleeve's list and its automatic choice apply to the custom grout sleeve only.
    const auto kind = commonValue(columns, [](const C& c) { return c->setting->bottomAnchorageType; });
    // 5 is the stored kind, shown as option 2 of the connection group. One column of another kind
    // in the selection is enough to hide both widgets.
    const bool custom = kind.present && kind.value == 5;
    CEGUI::Window* sleeveList = widget("mGroutSleeveSetting", "mCustomApPropertyName");
    CEGUI::Window* autoSleeve = widget("mGroutSleeveSetting", "mAutoSelCustomATType");
    if (sleeveList)
        sleeveList->setVisible(custom);
    if (autoSleeve)
        autoSleeve->setVisible(custom);
    // The two widgets are written only while shown; hidden ones keep their old content until the
    // next refresh with a common custom sleeve.
    if (custom) {
        const auto name = commonValue(columns, [](const C& c) { return c->setting->groutSleeveName; });
        setOptionalComboText(sleeveList, {name.present, name.value});
        const ColumnFlagState automatic = flag(&S::mAutoSelCustomATType);
        setOptionalCheck(autoSleeve, commonValue(columns, [](const C& c) { return bool(c->setting->mAutoSelCustomATType); }));
        // A sleeve can be picked by hand only when no column chooses it automatically.
        enableColumnWidget(sleeveList, automatic.off);
    }
}

// Rebuilds the contents of the first four fold windows from the common column type. The pages
// themselves live on in the page map, so emptying a window must only detach them: the same windows
// are added again a few lines later.
void GUI_ColumnSetting::arrangePages(const ColumnList& columns)
{
    // Without all the fold windows, as when the panel was built without a GUI, the fixed indices
    // below would be out of range.
    if (foldWindows_.size() < size_t(kFoldCount))
        return;
    // The last fold window, index 4, is neither emptied nor filled here and keeps its content.
    for (int i = 0; i < 3; ++i)
        foldWindows_[size_t(i)]->removeAllChildren();
    // Fold 4 is emptied too, so that a cavity-system column shows its hoop page alone.
    foldWindows_[3]->removeAllChildren();
    auto put = [&](int fold, const char* name) {
        if (CEGUI::Window* p = page(name))
            foldWindows_[size_t(fold)]->addContent(p);
    };
    put(0, "mMainSetting");
    const auto type = commonValue(columns, [](const std::shared_ptr<Column2>& c) { return c->setting->mColumnType; });
    // Columns of different types share no set of pages, so only the main page remains. A common
    // type other than 0 and 1 gets the detail, hoop and embedded part pages without any
    // type-specific one.
    if (type.present) {
        // An earlier refresh with mixed types may have hidden both windows, and refresh does not
        // show index 2 again, so it has to happen here.
        for (int fold : {1, 2})
            if (foldWindows_[size_t(fold)]->outer)
                foldWindows_[size_t(fold)]->outer->setVisible(true);
        put(2, "mC2dSetting");
        put(3, "mHoopSetting");
        if (type.value == 1) {
            put(0, "mCavitySetting");
        } else if (type.value == 0) {
            // Pages are added in the order wanted within each window: key holes after the main
            // page, rings before the three part pages, the sleeve after the hoops.
            put(0, "mKeyHoleSetting");
            put(1, "mRingSetting");
            put(3, "mGroutSleeveSetting");
        }
        put(1, "mMJ_HoldingSetting");
        put(1, "mMJ_MJ2Setting");
        put(1, "mMJ_MJ3Setting");
    } else {
        for (int fold : {1, 2})
            if (foldWindows_[size_t(fold)]->outer)
                foldWindows_[size_t(fold)]->outer->setVisible(false);
    }
    // Comes last, after both branches, since either one can change which windows are visible and
    // what they hold.
    notifyOwnerLayout();
}

}  // namespace zel
