// The widgets of the column settings panel in build order (made from ColumnSetting.layout).
#include "dialogs/GUI_ColumnSetting.h"

#include <deque>
#include <string>
#include <vector>

namespace zel {

namespace {

using Kind = ColumnWidgetKind;

// Builds the rows one after another. The push order is the build order, so moving a line here
// moves its widget in the table. Each row goes through add, directly or by way of addGroup, and
// the finished vector is handed to widgetTable(), which keeps it. The first 27 rows, those of page
// "mC2dSetting", carry group -1; the later ones carry groups 1 to 8.
std::vector<ColumnSettingWidget> makeColumnWidgetTable()
{
    std::vector<ColumnSettingWidget> t;
    // The arguments are not in the order of the row's fields: validation follows group here but
    // precedes it in the braces, so a call without a pattern can stop at the group.
    auto add = [&t](const char* page, const char* name, Kind kind, int group, const char* validation = nullptr,
                    int items = 0) { t.push_back({page, name, kind, validation, group, items}); };
    // Names of a counted group ("stem_0" ... ) live as long as the table (a deque keeps them in place).
    static std::deque<std::string> counted;
    // Adds one row per number: stem "mAPType" with count 3 gives "mAPType_0", "mAPType_1" and
    // "mAPType_2". A count of zero adds nothing.
    auto addGroup = [&](const char* page, const char* stem, int count, Kind kind, int group) {
        for (int i = 0; i < count; ++i) {
            // The suffix is a single character, so a count must not exceed 10; the largest one
            // used below is 4.
            counted.push_back(std::string(stem) + "_" + char('0' + i));
            // The pointer stays good because appending to a deque leaves the existing strings
            // where they are, while a growing vector would move them. The deque is also
            // constructed before the table in widgetTable() is complete, so it is destroyed after
            // that table.
            add(page, counted.back().c_str(), kind, group);
        }
    };
    const char* c2d = "mC2dSetting";
    add(c2d, "mOpenC2dManager", Kind::Button, -1);
    add(c2d, "mC2dName", Kind::List, -1);
    for (const char* frame : {"mRecParmFram", "mCycleParmFram", "mHoopParmFram"})
        add(c2d, frame, Kind::Frame, -1);
    addGroup(c2d, "mIsSectionShape_Cycle", 2, Kind::Shape, -1);
    for (const char* box : {"mSize_x", "mSize_y", "mRbCount_BSide", "mRbCount_HSide", "mRbCountEachPosition_BSide",
                            "mRbCountEachPosition_HSide", "mRbCountEachPosition_Conner", "mRbCountEachPosition_Cycle",
                            "mRbRadius_BSide", "mRbRadius_HSide", "mRbRadius_Conner", "mSize_c", "mRbCount_Cycle",
                            "mRbRadius_Conner2", "mHoopRaduis", "mHoopSpace1", "mHoopSpace2",
                            "mRebar_Intensity_vertical", "mRebar_Intensity_Cycle", "mRebar_Intensity_hoop"})
        add(c2d, box, Kind::Display, -1);

    const char* main = "mMainSetting";
    addGroup(main, "mIsPrefab", 2, Kind::Option, 1);
    add(main, "mProtection_layer_thickness", Kind::Number, 1);
    // The nullptr fills the validation slot so that the last argument reaches items; rows that
    // leave it out get 0.
    add(main, "ComboboxConcreteIntensity", Kind::List, 1, nullptr, 1);
    add(main, "mAnti_Earthquake_Level_main", Kind::List, 1, nullptr, 2);
    add(main, "mAutoOnsiteHeight_Top", Kind::Check, 1);
    add(main, "mOnsiteHeight_Top", Kind::Number, 1);
    add(main, "mOnsiteHeight_Bottom", Kind::Number, 1);
    add(main, "mMouldName", Kind::Text, 1, ".*");

    const char* key = "mKeyHoleSetting";
    add(key, "mCreateKeyHole_Top", Kind::Check, 1);
    add(key, "mKeyHole_EdgeDistance_Top", Kind::Number, 1);
    add(key, "mKeyHole_Depth_Top", Kind::Number, 1);
    // Digits and dots in any order: "45" and "12.5" match, and so does an empty text.
    add(key, "mKeyHole_EdgeAngle_Top", Kind::Number, 1, "[0-9.]*");
    add(key, "mCreateKeyHole_Bottom", Kind::Check, 1);
    add(key, "mKeyHole_EdgeDistance_Bottom", Kind::Number, 1);
    add(key, "mKeyHole_Depth_Bottom", Kind::Number, 1);
    add(key, "mKeyHole_EdgeAngle_Bottom", Kind::Number, 1, "[0-9.]*");
    add(key, "mAirOutletRadius", Kind::Number, 1);
    // A row of another page between two rows of this one. Neighbouring rows need not share a page,
    // so the page has to be read from each row.
    add("mTopColumnSetting", "mNewLinkDis", Kind::Number, 1);
    add(key, "mAirOutletHeight", Kind::Number, 1);
    addGroup(key, "mAirOutletDir", 4, Kind::Option, 1);

    const char* ring = "mRingSetting";
    add(ring, "mCreate_Ring", Kind::Check, 2);
    add(ring, "mRingTypeName", Kind::List, 2);
    add(ring, "mRingsCount", Kind::Number, 2);
    add(ring, "mRingsMargen", Kind::Number, 2);

    for (const char* box : {"mHoopMargn_Top", "mHoopMargn_Bottom", "mHoopDensityLen_Top", "mHoopDensityLen_Bottom"})
        add("mHoopSetting", box, Kind::Number, 3);

    const char* sleeve = "mGroutSleeveSetting";
    add(sleeve, "mAutoVerticalExtendLen", Kind::Check, 4);
    add("mTopColumnSetting", "mAutoCheckTopRbExtendDir", Kind::Check, 4);
    add(sleeve, "mVerticalRbExtendLen", Kind::Number, 4);
    // The same three names are added again for page "mTopColumnSetting" below. A name alone
    // therefore does not identify a row; page and name together do.
    addGroup(sleeve, "mAPType", 3, Kind::Option, 4);
    add(sleeve, "mOpenPorpertyManager", Kind::Button, 4);
    add(sleeve, "mCustomApPropertyName", Kind::List, 4);
    add(sleeve, "mAutoCheckGrountOut", Kind::Check, 4);
    addGroup(sleeve, "mGrountHoleDirMsk", 4, Kind::Check, 4);
    add(sleeve, "mMaxGroutHoleSideCount", Kind::Number, 4);
    add(sleeve, "mAnchorEndPoint_Vertical", Kind::Check, 4);
    add(sleeve, "mAutoSelCustomATType", Kind::Check, 4);

    const char* top = "mTopColumnSetting";
    add(top, "mIsTopColumn", Kind::Check, 4);
    addGroup(top, "mTopRbExtendDirMsk", 4, Kind::Check, 4);
    add(top, "mVerticalRbHorizonLen", Kind::Number, 4);
    addGroup(top, "mAPType", 3, Kind::Option, 4);
    addGroup(top, "mLinkTopAndBottomType", 3, Kind::Option, 4);
    add(top, "mCreateErecWhenBendTop", Kind::Check, 4);
    add(top, "mUseNewLink", Kind::Check, 4);
    add(top, "mMaxBendDistanceWhenLinkTopAndBottomTp2", Kind::Number, 4);
    add(top, "mErecWhenBendTopRadius", Kind::Number, 4);
    add(top, "mErecWhenBendTop_distance", Kind::Number, 4);

    // The doubled backslash of the literal is a single one in the pattern, where it escapes the
    // star. The name rows of groups 5, 6 and 7 share this pattern.
    const char* namePattern = "[0-9a-zA-z-_./\\*]*";
    const char* holding = "mMJ_HoldingSetting";
    add(holding, "mCreate_MJ_Holding", Kind::Check, 5);
    addGroup(holding, "mMJ_HoldingMsk", 4, Kind::Check, 5);
    for (const char* box : {"mMJ_Holding_MargnTop", "mMJ_Holding_Radius", "mMJ_Holding_deepth"})
        add(holding, box, Kind::Number, 5);
    add(holding, "mMJ_HoldingName", Kind::Text, 5, namePattern);

    const char* mj2 = "mMJ_MJ2Setting";
    add(mj2, "mCreate_MJ_MJ2", Kind::Check, 6);
    addGroup(mj2, "mMJ_MJ2Msk", 4, Kind::Check, 6);
    for (const char* box : {"mMJ_MJ2_MargnTop", "mMJ_MJ2_MargnBottom", "mMJ_MJ2_MargnLeft", "mMJ_MJ2_Radius", "mMJ_MJ2_deepth"})
        add(mj2, box, Kind::Number, 6);
    add(mj2, "mMJ_MJ2Name", Kind::Text, 6, namePattern);

    const char* mj3 = "mMJ_MJ3Setting";
    add(mj3, "mCreate_MJ_MJ3", Kind::Check, 7);
    addGroup(mj3, "mMJ_MJ3Msk", 4, Kind::Check, 7);
    for (const char* box : {"mMJ_MJ3_MargnTop", "mMJ_MJ3_MargnLeft", "mMJ_MJ3_Radius", "mMJ_MJ3_deepth"})
        add(mj3, box, Kind::Number, 7);
    add(mj3, "mMJ_MJ3Name", Kind::Text, 7, namePattern);

    // Goes back to the first settings page and to group 1 after group 7, so the group numbers do
    // not rise steadily through the table.
    add(main, "mColumnType", Kind::List, 1, nullptr, 3);

    const char* cavity = "mCavitySetting";
    addGroup(cavity, "mCavityHoleType", 2, Kind::Option, 8);
    addGroup(cavity, "mVerticalRebarExtend", 2, Kind::Option, 8);
    add(cavity, "mOutSideThickness", Kind::Number, 8);
    return t;
}

}  // namespace

std::span<const ColumnSettingWidget> GUI_ColumnSetting::widgetTable()
{
    // Built on the first call and kept until the program ends. The vector is const and never grows
    // again, so the returned spans and the row addresses stay valid across calls.
    static const std::vector<ColumnSettingWidget> table = makeColumnWidgetTable();
    return table;
}

}  // namespace zel
