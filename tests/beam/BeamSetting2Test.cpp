/*
 * Checks the beam settings record on its own, with no beam and no archive: starting values, the
 * range checks of the setters, a preset that writes several fields, and the tolerant comparison of
 * haunch blocks. The setters answer true when they store a value, so false covers both a refused
 * value and one already held. The tests therefore read the fields back as well as checking the
 * answer.
 */
#include "beam/beamSetting2.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(BeamSetting2, Defaults)
{
    beamSetting2 s;
    EXPECT_EQ(s.mAutoOnsiteHeight_Edge, 1);
    EXPECT_EQ(s.mCreateAngleEdgeAtBreak, 0);
    EXPECT_EQ(s.mAutoRebarArea_DensityHoop, 1);
    EXPECT_EQ(s.mUseHwThreshold, 1);
    EXPECT_EQ(s.mProtection_Layer_Thickness, 0.02f);
    // The field is a float, so the double quotient has to be narrowed before an exact comparison
    // can hold.
    EXPECT_EQ(s.mKeyHole_EdgeAngle, float(3.14159265358979323846 / 8));
    EXPECT_EQ(s.mBreak_EdgeAngle, float(3.14159265358979323846 / 24));
    EXPECT_EQ(s.mRebarAngle_AdditionalErection, float(3.14159265358979323846 / 6));
    EXPECT_EQ(s.mReservedFactor, 0.5f);
    EXPECT_EQ(s.mLineMainRebarDiameter, 0.003f);
    EXPECT_EQ(s.mWidth, -666666.0f);
    EXPECT_EQ(s.mRebarSpaceDensty_Hoop, -666666.0f);
    EXPECT_EQ(s.mRingMagr_brake_min, 0.1f);
    // 2049 is 0x801 and 2304 is 0x900.
    EXPECT_EQ(s.mRebarExtendType_Bottom_left, 2049);
    EXPECT_EQ(s.mRebarExtendType_Twist_right, 2304);
    EXPECT_EQ(s.mLineMainRebarNum, 1);
    EXPECT_EQ(s.mRebarCount_Top, -666666);
    EXPECT_EQ(s.mIsTwistMatchTwist, -666666);
    EXPECT_EQ(s.mConcrete_Intensity, 2);
    EXPECT_EQ(s.mRebar_Type_Hooping, 6);
    EXPECT_EQ(s.mConsolidatePlateType, 2);
    EXPECT_TRUE(s.mRingTypeName.empty());
    EXPECT_EQ(s.unnamedInt1, -1);
    for (const BeamHaunchBlock& h : s.haunches) {
        EXPECT_EQ(h.AxillData_Create, 0);
        EXPECT_EQ(h.mAxillData_length, 0.6f);
        EXPECT_EQ(h.mAxillData_rbExtendType, 3);
        EXPECT_EQ(h.mAxillData_rbExtendlenth, 0.25f);
    }
}

TEST(BeamSetting2, BoundedSetters)
{
    struct Case {
        bool (beamSetting2::*setter)(float);
        float beamSetting2::*field;
        float value;
        bool accepted;
    };
    // Both ends of the height range pass, and 0.0001 beyond them is refused. The expand distance
    // still takes -0.0001, but refuses 0.05005: that is too close to the 0.05 already held and
    // counts as no change.
    const Case cases[] = {
        {&beamSetting2::setHeight, &beamSetting2::mHeight, 0.0999f, false},
        {&beamSetting2::setHeight, &beamSetting2::mHeight, 2.5001f, false},
        {&beamSetting2::setHeight, &beamSetting2::mHeight, 0.1f, true},
        {&beamSetting2::setHeight, &beamSetting2::mHeight, 2.5f, true},
        {&beamSetting2::setOffset_y, &beamSetting2::mOffset_y, -0.8001f, true},
        {&beamSetting2::setOffset_y, &beamSetting2::mOffset_y, 0.81f, false},
        {&beamSetting2::setExpandDistanceAtBrakePoint, &beamSetting2::mExpandDistanceAtBrakePoint, -0.0001f, true},
        {&beamSetting2::setExpandDistanceAtBrakePoint, &beamSetting2::mExpandDistanceAtBrakePoint, 0.21f, false},
        {&beamSetting2::setExpandDistanceAtBrakePoint, &beamSetting2::mExpandDistanceAtBrakePoint, 0.05005f, false},
        {&beamSetting2::setRebarTwistExtLength_AtBrake, &beamSetting2::mRebarTwistExtLength_AtBrake, -0.05f, true},
        {&beamSetting2::setRebarTwistExtLength_AtBrake, &beamSetting2::mRebarTwistExtLength_AtBrake, 0.31f, false},
    };
    for (const Case& c : cases) {
        // A fresh record per case, since a value accepted earlier would be refused the second time
        // as unchanged.
        beamSetting2 s;
        float before = s.*c.field;
        EXPECT_EQ((s.*c.setter)(c.value), c.accepted) << c.value;
        EXPECT_EQ(s.*c.field, c.accepted ? c.value : before) << c.value;
    }
    beamSetting2 s;
    EXPECT_TRUE(s.setHeight(0.6f));
    EXPECT_FALSE(s.setHeight(0.6f));  // the value it already holds
}

TEST(BeamSetting2, TwoStatePreset)
{
    beamSetting2 s;
    // The answer speaks for the expand distance alone: the right twist word goes from 2304 to 256
    // here and the call still gives false.
    EXPECT_FALSE(s.applyTwoStatePreset(false));  // 0.05 is already the expand distance
    EXPECT_EQ(s.mRebarExtendType_Twist_left, 256);
    EXPECT_EQ(s.mRebarExtendType_Twist_right, 256);
    EXPECT_EQ(s.mRebarTwistExtLength_AtBrake, 0.05f);
    EXPECT_TRUE(s.applyTwoStatePreset(true));
    EXPECT_EQ(s.mRebarExtendType_Twist_left, 2304);
    EXPECT_EQ(s.mRebarTwistExtLength_AtBrake, 0.15f);
    EXPECT_EQ(s.mExpandDistanceAtBrakePoint, 0.15f);
}

TEST(BeamSetting2, HaunchBlocksDiffer)
{
    BeamHaunchBlock a, b;
    EXPECT_FALSE(haunchBlocksDiffer(a, b));
    b.mAxillData_length += 0.00009f;
    EXPECT_FALSE(haunchBlocksDiffer(a, b));
    // The difference is now about 0.00029; the tolerance lies between that and 0.00009.
    b.mAxillData_length += 0.0002f;
    EXPECT_TRUE(haunchBlocksDiffer(a, b));
    BeamHaunchBlock c;
    // Integers are compared without tolerance, so a count of 1 against 0 is a difference.
    c.mAxillData_rbcount = 1;
    EXPECT_TRUE(haunchBlocksDiffer(a, c));
    BeamHaunchBlock d;
    d.AxillData_Create = 1;
    EXPECT_TRUE(haunchBlocksDiffer(a, d));
}

}  // namespace
}  // namespace zel
