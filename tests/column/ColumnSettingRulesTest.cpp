// The rules the column settings panel applies: typed numbers in the panel's units, ranges with
// their exact bounds, refusal of the stored value, and the column type's side effects.
#include <gtest/gtest.h>

#include <tuple>

#include <cmath>

#include "column/ColumnSetting2.h"
#include "column/ColumnSettingRules.h"

namespace zel {
namespace {

// One row of the range table: the box name, the number as typed in that box's own unit, and
// whether the setter should store it.
struct Typed {
    const char* input;
    double typed;
    bool accepted;
};

// Rows sit on a bound and just past it, so a bound that moves or turns from inclusive to exclusive
// fails here. For example 2500 is taken for mOnsiteHeight_Top and 2501 is not, while
// mErecWhenBendTop_distance refuses 10 and takes 11.
TEST(ColumnSettingRules, TypedValuesAgainstTheirRanges)
{
    const Typed cases[] = {
        {"mOnsiteHeight_Top", 2500, true},        {"mOnsiteHeight_Top", 2501, false},
        {"mOnsiteHeight_Top", 0, true},           {"mOnsiteHeight_Top", -1, false},
        {"mAirOutletRadius", 0, false},           {"mAirOutletRadius", 40, true},
        {"mAirOutletRadius", 41, false},          {"mKeyHole_EdgeAngle_Top", 45, true},
        {"mKeyHole_EdgeAngle_Top", 46, false},    {"mKeyHole_EdgeAngle_Top", 4, false},
        {"mKeyHole_EdgeAngle_Bottom", 5, true},   {"mKeyHole_Depth_Bottom", 20, true},
        {"mKeyHole_Depth_Bottom", 19, false},     {"mErecWhenBendTop_distance", 10, false},
        {"mErecWhenBendTop_distance", 11, true},  {"mAirOutletHeight", 200, true},
        {"mAirOutletHeight", 199.9, false},       {"mNewLinkDis", 0, false},
        {"mNewLinkDis", 1500, true},              {"mHoopDensityLen_Bottom", 5000, true},
        {"mHoopDensityLen_Bottom", 5001, false},  {"mOnsiteHeight_Bottom", 300, true},
        {"mOnsiteHeight_Bottom", 301, false},     {"mMaxBendDistanceWhenLinkTopAndBottomTp2", 10, true},
        {"mProtection_layer_thickness", 15, true}, {"mProtection_layer_thickness", 14, false},
        {"mProtection_layer_thickness", 100, true}, {"mProtection_layer_thickness", 101, false},
        {"mKeyHole_Depth_Top", 20, true},         {"mKeyHole_Depth_Top", 19, false},
        {"mKeyHole_Depth_Top", 100, true},        {"mKeyHole_Depth_Top", 101, false},
    };
    for (const Typed& c : cases) {
        ColumnSetting2 setting;
        const ColumnFloatRule* rule = findColumnFloatRule(c.input);
        // The rule is dereferenced right below, so an unknown name has to end the test here.
        ASSERT_NE(rule, nullptr) << c.input;
        // Start away from the value so that an accepted value is a change.
        setting.*rule->field = rule->high + 1.0f;
        // The rule carries the unit of its box, so the same typed 40 means 0.04 in a millimetre
        // box and 0.02 in a diameter box.
        const float value = columnInputValue(rule->unit, c.typed);
        EXPECT_EQ(setColumnFloat(setting, *rule, value), c.accepted) << c.input << " " << c.typed;
        if (c.accepted)
            EXPECT_FLOAT_EQ(setting.*rule->field, value);
    }
    ColumnSetting2 setting;
    // The loop compares the field with the converted value itself and would not notice a wrong
    // conversion. These literals pin it: 2500 mm gives 2.5, and a diameter of 40 gives a radius of
    // 0.02.
    EXPECT_TRUE(setColumnFloat(setting, "mOnsiteHeight_Top", columnInputValue(ColumnInputUnit::Millimetre, 2500)));
    EXPECT_FLOAT_EQ(setting.mOnsiteHeight_Top, 2.5f);
    EXPECT_TRUE(setColumnFloat(setting, "mAirOutletRadius", columnInputValue(ColumnInputUnit::Diameter, 40)));
    EXPECT_FLOAT_EQ(setting.mAirOutletRadius, 0.02f);
    EXPECT_FALSE(setColumnFloat(setting, "mNoSuchBox", 1.0f));
    // NaN compares false with both bounds, so a check that only looks for "too low" or "too high"
    // would let it through.
    EXPECT_FALSE(setColumnFloat(setting, "mOnsiteHeight_Top", std::nanf("")));
}

TEST(ColumnSettingRules, StoredValueWithinToleranceIsNoChange)
{
    ColumnSetting2 setting;
    const float stored = setting.mRingsMargen;
    // The tolerance lies between 0.00009 and 0.0002 and is tried on both sides of the stored
    // value. The cases are built from the default, so they need no edit when the default moves
    // within its range.
    const std::pair<float, bool> cases[] = {
        {stored, false}, {stored + 0.00009f, false}, {stored - 0.00009f, false}, {stored + 0.0002f, true}};
    for (const auto& [value, changed] : cases) {
        // Each case gets a fresh copy, otherwise an accepted value would become the stored one for
        // the next case.
        ColumnSetting2 copy = setting;
        EXPECT_EQ(setColumnFloat(copy, "mRingsMargen", value), changed) << value;
    }
}

TEST(ColumnSettingRules, CountsTypesSwitchesNamesAndMasks)
{
    ColumnSetting2 s;
    // The order matters: 0 and 5 fall outside 1 to 4, the first 1 is a change, the second 1 is
    // not, and 4 stays behind for the check after the loop.
    const std::pair<int32_t, bool> rings[] = {{0, false}, {5, false}, {1, true}, {1, false}, {4, true}};
    for (const auto& [count, stored] : rings)
        EXPECT_EQ(setColumnRingCount(s, count), stored) << count;
    EXPECT_EQ(s.mRingsCount, 4);
    // 2.4 typed is rounded before the setter sees it.
    EXPECT_TRUE(setColumnRingCount(s, int32_t(std::lround(2.4))));
    EXPECT_EQ(s.mRingsCount, 2);
    EXPECT_FALSE(setColumnMaxGroutHoleSideCount(s, 5));

    // 0.05 is a height that neither type writes (0 for type 0, 0.1 for type 1), so side effects
    // run by the refused call would show.
    s.mColumnType = 0;
    s.mOnsiteHeight_Bottom = 0.05f;
    EXPECT_FALSE(setColumnType(s, 0));
    EXPECT_FLOAT_EQ(s.mOnsiteHeight_Bottom, 0.05f);
    // A real change of type also overwrites the bottom height and, for type 1, turns the rebar
    // extension on.
    EXPECT_TRUE(setColumnType(s, 1));
    EXPECT_FLOAT_EQ(s.mOnsiteHeight_Bottom, 0.1f);
    EXPECT_TRUE(s.mVerticalRebarExtend);
    EXPECT_TRUE(setColumnType(s, 0));
    EXPECT_FLOAT_EQ(s.mOnsiteHeight_Bottom, 0.0f);
    // List-backed choices take a position of their list only: no chosen item (-1) stores nothing.
    const std::tuple<bool (*)(ColumnSetting2&, int32_t), int32_t, bool> choices[] = {
        {setColumnType, -1, false},         {setColumnType, 2, false},          {setColumnConcreteGrade, -1, false},
        {setColumnConcreteGrade, 9, false}, {setColumnConcreteGrade, 8, true},  {setColumnSeismicGrade, -1, false},
        {setColumnSeismicGrade, 4, false},  {setColumnSeismicGrade, 3, true},
    };
    for (const auto& [set, value, stored] : choices)
        EXPECT_EQ(set(s, value), stored) << value;
    // The type is still 0 after -1 and 2 were tried, and the grades hold the last positions of
    // their lists, 8 and 3.
    EXPECT_EQ(s.mColumnType, 0);
    EXPECT_EQ(s.ComboboxConcreteIntensity, 8);
    EXPECT_EQ(s.mAnti_Earthquake_Level_main, 3);

    EXPECT_TRUE(setColumnSwitch(s, "mIsTopColumn", true));
    EXPECT_FALSE(setColumnSwitch(s, "mIsTopColumn", true));
    // Two switch names act on one flag: turning on the one ending in _0 clears it, turning on the
    // one ending in _1 sets it.
    EXPECT_TRUE(setColumnSwitch(s, "mVerticalRebarExtend_0", true));
    EXPECT_FALSE(s.mVerticalRebarExtend);
    EXPECT_TRUE(setColumnSwitch(s, "mVerticalRebarExtend_1", true));
    EXPECT_TRUE(s.mVerticalRebarExtend);
    EXPECT_FALSE(setColumnSwitch(s, "mNoSuchBox", true));

    // The panel's name for this box differs from the field it fills, secondPartName.
    EXPECT_TRUE(setColumnName(s, "mMJ_MJ2Name", "MJ9"));
    EXPECT_FALSE(setColumnName(s, "mMJ_MJ2Name", "MJ9"));
    EXPECT_EQ(s.secondPartName, "MJ9");

    EXPECT_TRUE(setColumnTopAnchorType(s, 3));
    EXPECT_FALSE(setColumnTopAnchorType(s, 3));

    s.mMJ_MJ3Msk = 0;
    // The last part of the key is a bit position: bit 2 set in an empty mask gives 4. Setting it
    // again changes nothing, and position 4 is refused because the mask has positions 0 to 3.
    EXPECT_TRUE(setColumnMaskBit(s, "mMJ_MJ3Msk_", 2, true));
    EXPECT_EQ(s.mMJ_MJ3Msk, 4);
    EXPECT_FALSE(setColumnMaskBit(s, "mMJ_MJ3Msk_", 2, true));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(columnMaskBit(s, "mMJ_MJ3Msk_", k), k == 2) << k;
    EXPECT_FALSE(setColumnMaskBit(s, "mMJ_MJ3Msk_", 4, true));
}

}  // namespace
}  // namespace zel
