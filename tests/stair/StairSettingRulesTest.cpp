// The stair panel's value rules: every edit box's typed range (whole millimetres or diameters,
// converted in single precision), the dependent bounds (well, offset, cover, landing thickness),
// the counts and choices, and the refusal of an unchanged value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stair/StairSettingRules.h"
#include "stair/stairSetting.h"
#include "stair/subStairSetting.h"

using namespace zel;

namespace {

struct TypedRange {
    const char* group;
    const char* box;
    int lowest;   // the smallest whole number accepted
    int highest;  // the largest
};

}  // namespace

TEST(StairSettingRules, TypedWholeNumbersAgainstTheirRanges)
{
    const TypedRange cases[] = {
        {"", "mEditBoxStairGap_X", 1, 100},
        {"", "mEditBoxStairGap_Z", 1, 100},
        {"", "mCoverThinckness", 10, 50},
        {"", "mEditBoxWidth", 1, 6000},
        {"", "mFlightGap_Y", 1, 100},
        {"pouSetting", "mEditBoxKeyHoleRadius", 40, 150},
        {"pouSetting", "mEditBoxKeyHoleRadius2", 40, 150},
        {"pouSetting3", "mEditBoxKeyHoleRadius", 40, 150},
        {"", "mEditBoxStepChamferUpper_H", 0, 30},
        {"", "mEditBoxNonSlipdepth", 1, 30},
        {"", "mNonSlipEdgeSpace", 1, 150},
        {"", "mTopHooping_Radius", 1, 40},
        {"", "mTopHooping_Space", 100, 300},
        {"", "mTopLongitudinal_SpaceMax", 50, 500},
        {"", "mFlightHooping_Radius", 1, 40},
        {"", "mLiftPoint_EdgeSpace", 50, 300},
        {"", "mLiftPointRebar_EdgeSpace", 50, 100},
        {"", "mEditBoxStepHoleRadius", 40, 150},
        {"", "mEditBoxStepHoleDepth1", 1, 200},
        {"", "mEdgeRebar_BottomRadius", 1, 40},
        {"", "mKeyHoleRebar_LenghtX", 150, 500},
        {"", "mKeyHoleRebar_LenghtZ", 0, 200},
        {"", "mEditBoxStepHoleEdgeSpace", 0, 150},
    };
    for (const TypedRange& c : cases) {
        SCOPED_TRACE(c.box);
        // Each bound is reached from a record whose field holds another value.
        for (int typed : {c.lowest, c.highest}) {
            const StairFloatRule* rule = findStairFloatRule(c.group, c.box);
            ASSERT_NE(rule, nullptr);
            const float value = stairInputValue(stairRuleUnit(*rule), float(typed));
            stairSetting stair;
            subStairSetting flight;
            bool ok = false;
            if (stairRuleRecord(*rule) == StairRecordKind::Stair) {
                ok = setStairFloat(stair, *rule, value) ||
                     (setStairFloat(stair, *rule, stairInputValue(stairRuleUnit(*rule), float(c.lowest + c.highest) / 2)) &&
                      setStairFloat(stair, *rule, value));
            } else {
                ok = setFlightFloat(flight, *rule, value, &stair) ||
                     (setFlightFloat(flight, *rule, stairInputValue(stairRuleUnit(*rule), float(c.lowest + c.highest) / 2),
                                     &stair) &&
                      setFlightFloat(flight, *rule, value, &stair));
            }
            EXPECT_TRUE(ok) << typed;
        }
        for (int typed : {c.lowest - 1, c.highest + 1}) {
            stairSetting stair;
            subStairSetting flight;
            const StairFloatRule* rule = findStairFloatRule(c.group, c.box);
            const float value = stairInputValue(stairRuleUnit(*rule), float(typed));
            const bool ok = stairRuleRecord(*rule) == StairRecordKind::Stair ? setStairFloat(stair, *rule, value)
                                                                              : setFlightFloat(flight, *rule, value, &stair);
            EXPECT_FALSE(ok) << typed;
        }
    }
}

TEST(StairSettingRules, WorkedExamples)
{
    stairSetting stair;
    subStairSetting flight;
    auto flightBox = [&](const char* group, const char* box, int typed) {
        const StairFloatRule* rule = findStairFloatRule(group, box);
        EXPECT_NE(rule, nullptr) << box;
        return rule && setFlightFloat(flight, *rule, stairInputValue(stairRuleUnit(*rule), float(typed)), &stair);
    };
    auto stairBox = [&](const char* box, int typed) {
        const StairFloatRule* rule = findStairFloatRule("", box);
        EXPECT_NE(rule, nullptr) << box;
        return rule && setStairFloat(stair, *rule, stairInputValue(stairRuleUnit(*rule), float(typed)));
    };
    // Key-hole diameters: 39 gives the radius 0.0195, below the bound.
    EXPECT_FALSE(flightBox("pouSetting", "mEditBoxKeyHoleRadius", 39));
    EXPECT_TRUE(flightBox("pouSetting", "mEditBoxKeyHoleRadius", 40));
    EXPECT_TRUE(flightBox("pouSetting", "mEditBoxKeyHoleRadius", 150));
    EXPECT_FALSE(flightBox("pouSetting", "mEditBoxKeyHoleRadius", 151));
    EXPECT_FLOAT_EQ(flight.mEditBoxKeyHoleRadius, 0.075f);
    // The second group's box of the same name writes the second key holes.
    EXPECT_TRUE(flightBox("pouSetting3", "mEditBoxKeyHoleRadius", 60));
    EXPECT_FLOAT_EQ(flight.mEditBoxKeyHoleRadius_2, 0.03f);
    EXPECT_FLOAT_EQ(flight.mEditBoxKeyHoleRadius, 0.075f);
    // Bar diameters: 40 gives 0.02 <= 0.0201.
    EXPECT_TRUE(flightBox("", "mBottomLongitudinal_Radius", 40));
    EXPECT_FALSE(flightBox("", "mBottomLongitudinal_Radius", 41));
    // Zero is accepted where the lower bound is -0.0001, refused for the stair gap.
    EXPECT_TRUE(flightBox("", "mEditBoxStepChamferUpper_W", 0));
    EXPECT_TRUE(flightBox("", "mKeyHoleRebar_LenghtZ", 50));
    EXPECT_TRUE(flightBox("", "mKeyHoleRebar_LenghtZ", 0));
    EXPECT_FALSE(stairBox("mEditBoxStairGap_X", 0));
    // The cut span: 0.3 in single precision lies above the double 0.3.
    EXPECT_FALSE(stairBox("cutFlightSpan", 300));
    EXPECT_TRUE(stairBox("cutFlightSpan", 299));
    EXPECT_TRUE(stairBox("cutFlightSpan", 0));
    EXPECT_FALSE(stairBox("cutFlightSpan", 0));  // unchanged
    // The well's offset within a third of the width (3 m).
    EXPECT_TRUE(stairBox("mShaftOffset", 999));
    EXPECT_TRUE(stairBox("mShaftOffset", -999));
    EXPECT_FALSE(stairBox("mShaftOffset", 1000));
    EXPECT_FALSE(stairBox("mShaftOffset", -1000));
    // The well's width and gap bound each other with 0.1 mm of slack.
    stair.shaftWidth = 0.1f;
    stair.shaftGap = 0.05f;
    EXPECT_FALSE(stairBox("mEditBoxShaftWidth", 49));
    EXPECT_TRUE(stairBox("mEditBoxShaftWidth", 50));
    EXPECT_FALSE(stairBox("mEditBoxShaftGap", 51));
    EXPECT_TRUE(stairBox("mEditBoxShaftGap", 40));
    // The flight's edge spacings start at the stair's cover (0.02).
    EXPECT_TRUE(flightBox("", "mFlightLongitudinal_TopEdgeSpace", 20));
    EXPECT_FALSE(flightBox("", "mFlightLongitudinal_BottomShaftSpace", 19));
    EXPECT_FALSE(flightBox("", "mFlightLongitudinal_BottomShaftSpace", 101));
    // Without an owning stair those spacings are refused.
    const StairFloatRule* edge = findStairFloatRule("", "mFlightLongitudinal_TopShaftSpace");
    ASSERT_NE(edge, nullptr);
    EXPECT_FALSE(setFlightFloat(flight, *edge, 0.06f, nullptr));
    // The key-hole depth below both landings of 0.18.
    EXPECT_TRUE(flightBox("pouSetting", "mEditBoxKeyHoleDepth1", 179));
    EXPECT_FALSE(flightBox("pouSetting", "mEditBoxKeyHoleDepth1", 180));
    EXPECT_TRUE(flightBox("pouSetting3", "mEditBoxKeyHoleDepth1", 100));
    EXPECT_FLOAT_EQ(flight.mEditBoxKeyHoleDepth1_2, 0.1f);
    // The same value twice: the second time is no change.
    EXPECT_TRUE(flightBox("", "mTopHooping_Space", 120));
    EXPECT_FALSE(flightBox("", "mTopHooping_Space", 120));
    // A box no rule governs.
    EXPECT_EQ(findStairFloatRule("", "mNoSuchBox"), nullptr);
}

TEST(StairSettingRules, CountsChoicesSwitchesAndNames)
{
    subStairSetting f;
    struct Count {
        bool (*set)(subStairSetting&, int32_t);
        int lowest, highest;
    } counts[] = {{setStairNonSlipCount, 0, 5},
                  {setStairKeyHoleRebarCount, 0, 4},
                  {setStairLiftPointEachCount, 1, 3},
                  {setStairStepHoleSpan, 0, 3}};
    for (const Count& c : counts) {
        for (int n = c.lowest - 1; n <= c.highest + 1; ++n) {
            subStairSetting s;
            // From another stored value, so that every accepted count is a change.
            const bool first = c.set(s, c.lowest == n ? c.highest : c.lowest);
            (void)first;
            EXPECT_EQ(c.set(s, n), n >= c.lowest && n <= c.highest) << n;
        }
    }
    stairSetting st;
    // No chosen item (-1) gives the grades' default 2.
    EXPECT_TRUE(setStairConcreteGrade(st, 8));
    EXPECT_TRUE(setStairConcreteGrade(st, -1));
    EXPECT_EQ(st.concreteIntensity, 2);
    EXPECT_FALSE(setStairRebarGrade(st, -1));
    EXPECT_TRUE(setStairRebarGrade(st, 3));
    EXPECT_FALSE(setStairCutFlightNum(st, -1));
    EXPECT_TRUE(setStairCutFlightNum(st, 2));
    EXPECT_EQ(st.cutFlightNum, 3);
    EXPECT_FALSE(setStairCutFlightNum(st, 3));
    EXPECT_FALSE(setStairStepHoleM3Type(f, -1));
    EXPECT_TRUE(setStairStepHoleM3Type(f, 1));
    EXPECT_TRUE(setStairKeyHoleTypeB(f, 1));
    EXPECT_FALSE(setStairKeyHoleTypeB(f, 1));
    EXPECT_TRUE(setFlightSwitch(f, "mSetSlip", false));
    EXPECT_FALSE(setFlightSwitch(f, "mSetSlip", false));
    EXPECT_FALSE(setFlightSwitch(f, "mNoSuchBox", true));
    EXPECT_TRUE(setStairSwitch(st, "mFlipStartFlight", true));
    EXPECT_TRUE(setFlightRingName(f, "mSideRingTypeName", "DH_1"));
    EXPECT_FALSE(setFlightRingName(f, "mSideRingTypeName", "DH_1"));
    EXPECT_TRUE(setFlightRingName(f, "mSideRingTypeName", ""));
}
