// The validated setters of the slab settings record: ranges by slab type, unchanged values,
// coupled fields, group resets, and refused values that leave the record byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "foundation/ArchiveWriter.h"
#include "slab/plateSetting.h"

using namespace zel;

namespace {

// Puts the fields that save writes into one string, so a single comparison covers the saved record
// instead of one check for each field.
std::string bytesOf(const plateSetting& s)
{
    ArchiveWriter w;
    s.save(w);
    return w.bytes();
}

// Writes slabType straight into the field. Going through setSlabType would also move the coupled
// fields, and the tests that use this need the constructor's values next to the chosen type.
plateSetting ofType(int32_t type)
{
    plateSetting s;
    s.slabType = type;
    return s;
}

// One row is one call: set gets a fresh record of slabType and the value, and taken is the answer
// expected. A false answer also demands that the record stays as it was.
struct RealCase {
    const char* name;
    int32_t slabType;
    std::function<bool(plateSetting&, float)> set;
    float value;
    bool taken;
};

}  // namespace

// Many rows come in pairs around a limit: on type 0 a panel of 0.05 is taken and 0.0495 refused. A
// value can also be refused for lying too near the present one, as 0.0603 is next to 0.06, while
// the rows marked "no unchanged test" take the present value again.
TEST(PlateSettingSetters, RealRangesByCase)
{
    using S = plateSetting;
    // Turns a member function pointer into a callable on a record and a float. The inner lambda
    // copies m, so the callable outlives the call to f that made it.
    const auto f = [](bool (S::*m)(float)) { return [m](S& s, float x) { return (s.*m)(x); }; };
    const RealCase cases[] = {
        {"panel 0.05 on type 0", 0, f(&S::setPanelThickness), 0.05f, true},
        {"panel 0.0495 on type 0", 0, f(&S::setPanelThickness), 0.0495f, false},
        {"panel 0.1 on type 1", 1, f(&S::setPanelThickness), 0.1f, true},
        {"panel 0.12 on type 1", 1, f(&S::setPanelThickness), 0.12f, false},
        {"panel current on type 2", 2, f(&S::setPanelThickness), 0.06f, true},
        {"panel unchanged on type 0", 0, f(&S::setPanelThickness), 0.0603f, false},
        {"topping 0.0896 on type 1", 1, f(&S::setToppingThickness), 0.0896f, true},
        {"topping 0.089 on type 1", 1, f(&S::setToppingThickness), 0.089f, false},
        {"topping 0.2404 on type 1", 1, f(&S::setToppingThickness), 0.2404f, true},
        {"topping 0.241 on type 1", 1, f(&S::setToppingThickness), 0.241f, false},
        {"max length 8.0005 open bound", 0, f(&S::setMaxPanelLength), 8.0005f, false},
        {"max length 7", 0, f(&S::setMaxPanelLength), 7.0f, true},
        {"bar margin 0.0145 on type 0", 0, f(&S::setBottomBarMarginX), 0.0145f, true},
        {"bar margin 0 on type 1", 1, f(&S::setBottomBarMarginX), 0.0f, true},
        {"bar margin 0 on type 0", 0, f(&S::setBottomBarMarginZ), 0.0f, false},
        {"bar margin current (no unchanged test)", 0, f(&S::setBottomBarMarginZ), 0.025f, true},
        {"diameter current (no unchanged test)", 0, f(&S::setBottomBarDiameterX), 0.008f, true},
        {"diameter 0", 0, f(&S::setBottomBarDiameterX), 0.0f, false},
        {"second diameter 0", 0, f(&S::setBottomBarDiameterX2), 0.0f, true},
        {"spacing 0.03 on type 0", 0, f(&S::setBottomBarSpacingX), 0.03f, false},
        {"spacing 0.03 on type 1", 1, f(&S::setBottomBarSpacingX), 0.03f, true},
        {"spacing 5 on type 2", 2, f(&S::setBottomBarSpacingZ), 5.0f, true},
        {"cover 0.04 on type 1", 1, f(&S::setCoverThickness), 0.04f, false},
        {"min width 0.03 on type 2", 2, f(&S::setMinPanelWidth), 0.03f, true},
        {"min width 0.03 on type 0", 0, f(&S::setMinPanelWidth), 0.03f, false},
        {"chamfer 0.005 on type 1", 1, f(&S::setChamferWidthBottom), 0.005f, true},
        {"chamfer 0.005 on type 0", 0, f(&S::setChamferLengthBottom), 0.005f, false},
        {"flight angle 0", 0, f(&S::setFlightBarAngle), 0.0f, false},
        {"flight angle -1.5", 0, f(&S::setFlightBarAngle), -1.5f, true},
        {"half beam within 0.0001", 0, f(&S::setHalfBeamOffset), 0.00009f, false},
        {"half beam 0.0002", 0, f(&S::setHalfBeamOffset), 0.0002f, true},
        {"reduce threshold within 1.2e-7", 0, f(&S::setTrussBottomReduceThreshold), 0.3f, false},
        {"stiffener radius 0", 0, f(&S::setStiffenerRadius), 0.0f, false},
        {"min valid distance 0.0095 open bound", 0, f(&S::setMinValidBarDistance), 0.0095f, false},
        {"sub panel length negative", 0, f(&S::setSubPanelLength), -3.0f, true},
        {"pipe wall above half the pipe", 0, f(&S::setPipeWallThickness), 0.0146f, false},
        {"tc extension positive", 2, f(&S::setTcBarExtensionZ), 0.001f, false},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.name);
        plateSetting s = ofType(c.slabType);
        // An accepted value makes the ordinary setters put groupIndex back to -1, so 5 shows
        // whether a refused call still reset it. It is set before the snapshot so that both byte
        // strings are taken with the same index.
        s.groupIndex = 5;
        const std::string before = bytesOf(s);
        EXPECT_EQ(c.set(s, c.value), c.taken);
        // Accepted rows are checked for their answer alone, because coupled fields may rightly
        // change along with the one that was set.
        if (!c.taken) {
            EXPECT_EQ(bytesOf(s), before);
            EXPECT_EQ(s.groupIndex, 5);
        }
    }
}

// NaN compares false with every number, so a test of the form "below the minimum or above the
// maximum" would let it through. Infinity gets past any range that is open on one side;
// setSubPanelLength, for one, takes -3.
TEST(PlateSettingSetters, NonFiniteValuesAreRefusedEverywhere)
{
    using S = plateSetting;
    const std::vector<bool (S::*)(float)> setters = {
        &S::setPanelThickness, &S::setToppingThickness, &S::setBottomBarMarginX, &S::setBottomBarSpacingX,
        &S::setCoverThickness, &S::setChamferWidthBottom, &S::setSubPanelLength, &S::setTcHeelHeight,
        &S::setTcBarDiameterZ, &S::setTrussMarginMin, &S::setTrussMarginMax, &S::setPipeTrussEmbedDepth,
        &S::setMaxPanelLength, &S::setStiffenerRadius, &S::setDefaultEndLength};
    // Three types, three values and fifteen setters give 135 calls. The type is varied because the
    // ranges depend on it, and a limit that is missing for one type alone would show here.
    for (int32_t type : {0, 1, 2}) {
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()}) {
            for (auto setter : setters) {
                // A new record for each call keeps a change made by one setter from hiding in the
                // next snapshot.
                plateSetting s = ofType(type);
                const std::string before = bytesOf(s);
                EXPECT_FALSE((s.*setter)(bad));
                EXPECT_EQ(bytesOf(s), before);
            }
            // This setter takes a second argument, so its pointer does not fit the list and it is
            // called apart.
            plateSetting s = ofType(type);
            EXPECT_FALSE(s.setColumnBarDiameter(bad, true));
        }
    }
}

TEST(PlateSettingSetters, CoupledFieldsAndOrderedMargins)
{
    plateSetting tc;
    ASSERT_TRUE(tc.setSlabType(2));
    EXPECT_FLOAT_EQ(tc.toppingThickness, 0.108f);
    // Heel and topping move together by the same amount. The topping goes from 0.108 to 0.118, a
    // rise of 0.01, so the heel stood at 0.015 before this call.
    EXPECT_TRUE(tc.setTcHeelHeight(0.025f));
    EXPECT_NEAR(tc.toppingThickness, 0.118f, 1e-6f);
    // The coupling works the other way too: the topping drops by 0.018, from 0.118 to 0.1, and the
    // heel follows from 0.025 to 0.007.
    EXPECT_TRUE(tc.setToppingThickness(0.1f));
    EXPECT_NEAR(tc.tcHeelHeight, 0.025f - 0.018f, 1e-6f);

    EXPECT_TRUE(tc.setSlabType(0));
    EXPECT_EQ(tc.jointMode, 0);  // the return to type 0 restores neither
    EXPECT_TRUE(tc.trussAutoLength);
    // Setting the type already in force is refused, so a caller can read the answer as "something
    // changed".
    EXPECT_FALSE(tc.setSlabType(0));

    plateSetting m;
    // The two margins stay in order. A minimum of 0.35 lies above the maximum of 0.3, so the
    // values change places and neither is refused or clamped.
    EXPECT_TRUE(m.setTrussMarginMin(0.35f));
    EXPECT_FLOAT_EQ(m.trussMarginMin, 0.3f);
    EXPECT_FLOAT_EQ(m.trussMarginMax, 0.35f);
    // The same from the other side: 0.2 as the maximum falls below the minimum of 0.3, so 0.2
    // becomes the minimum and 0.3 the maximum.
    EXPECT_TRUE(m.setTrussMarginMax(0.2f));
    EXPECT_FLOAT_EQ(m.trussMarginMin, 0.2f);
    EXPECT_FLOAT_EQ(m.trussMarginMax, 0.3f);

    plateSetting c;  // diameter 0.008, extension 0.28 = 35 d
    // With the flag true the extension keeps its multiple of the diameter: 0.28 / 0.008 = 35, and
    // 35 * 0.01 = 0.35.
    EXPECT_TRUE(c.setColumnBarDiameter(0.01f, true));
    EXPECT_NEAR(c.columnBarExtension, 0.35f, 1e-6f);
    EXPECT_FALSE(c.setColumnBarDiameter(0.01f, true));  // already 35 d
    // Written past the setter, to reach an extension that the setter itself did not produce.
    c.columnBarExtension = 0.3f;
    EXPECT_FALSE(c.setColumnBarDiameter(0.01f, true));  // 30 d exactly: nothing to do
    c.columnBarExtension = 0.3055f;
    EXPECT_TRUE(c.setColumnBarDiameter(0.01f, true));  // same diameter, extension off the grid
    EXPECT_NEAR(c.columnBarExtension, 0.31f, 1e-6f);   // n = round(30.55) = 31
    // The multiple is counted in the present diameter: 20 * 0.01 = 0.2.
    EXPECT_TRUE(c.setColumnBarExtensionMultiple(20));
    EXPECT_NEAR(c.columnBarExtension, 0.2f, 1e-6f);
}

TEST(PlateSettingSetters, ChoicesFlagsAndModuleBits)
{
    plateSetting s;
    s.tcModuleWidths = 1;
    // At least one module width must stay chosen. Bit 1 is the only one set, so clearing it is
    // refused; once the 900 bit is added the mask is 1 + 2 = 3.
    EXPECT_FALSE(s.setTcWidth600(false));
    EXPECT_EQ(s.tcModuleWidths, 1);
    EXPECT_FALSE(s.setTcWidth600(true));
    EXPECT_TRUE(s.setTcWidth900(true));
    EXPECT_EQ(s.tcModuleWidths, 3);
    // The lengths follow the same rule: dropping 3000 leaves bit 1, and the 2400 that is left can
    // no longer be cleared.
    EXPECT_TRUE(s.setTcLength3000(false));
    EXPECT_EQ(s.tcModuleLengths, 1);
    EXPECT_FALSE(s.setTcLength2400(false));

    EXPECT_FALSE(s.setStiffenerDirection(4));
    // The direction has no unchanged test, so the present value is accepted again, whereas the
    // line count below refuses a repeated 5.
    EXPECT_TRUE(s.setStiffenerDirection(s.stiffenerDirection));
    EXPECT_FALSE(s.setHandRingLineCount(6));
    EXPECT_TRUE(s.setHandRingLineCount(5));
    EXPECT_FALSE(s.setHandRingLineCount(5));
    EXPECT_FALSE(s.setPrestressBarCount(101));
    EXPECT_FALSE(s.setMidTrussLift(4));

    // Group resets: the ordinary setters reset it, the listed exceptions keep it.
    s.groupIndex = 2;
    EXPECT_TRUE(s.setTrussOption(1));
    EXPECT_TRUE(s.setTrussAtHoles(true));
    EXPECT_TRUE(s.setDefaultEndLength(0.1f));
    EXPECT_TRUE(s.setSubPanelLength(2.0f));
    EXPECT_EQ(s.groupIndex, 2);
    EXPECT_TRUE(s.setBarsAvoidHoles(false));
    EXPECT_EQ(s.groupIndex, -1);
    EXPECT_FALSE(s.setBarsAvoidHoles(false));
    s.groupIndex = 2;
    EXPECT_TRUE(s.setJointMode(0));
    EXPECT_EQ(s.groupIndex, -1);

    s.groupIndex = 2;
    EXPECT_TRUE(s.setTrussTypeIndex(3));
    // The name is written directly, so that the index stays 3 while a name overrides it. Choosing
    // index 3 again must then count as a change and clear the name.
    s.trussSpecName = "W";
    EXPECT_TRUE(s.setTrussTypeIndex(3));  // same index, but a name was in force
    EXPECT_TRUE(s.trussSpecName.empty());
    EXPECT_FALSE(s.setTrussTypeIndex(3));
    EXPECT_TRUE(s.setTrussSpecName("W2"));
    EXPECT_FALSE(s.setTrussSpecName("W2"));
    // Choosing by name leaves the index alone, so the two are not kept in step.
    EXPECT_EQ(s.trussTypeIndex, 3);
}

TEST(PlateSettingSetters, TrussHeightMovesTheToppingOfTcSlabs)
{
    plateSetting tc;
    tc.setSlabType(2);  // truss index 0: A70
    const float topping = tc.toppingThickness;
    // Going from A70 to A90 makes the truss 20 mm higher, and the topping of a type 2 slab grows
    // by the same 0.02.
    EXPECT_TRUE(tc.setTrussTypeIndex(2));  // A90
    EXPECT_NEAR(tc.toppingThickness, topping + 0.02f, 1e-6f);
    // A record left at its constructor's type takes the same index change without moving its
    // topping, so the coupling must depend on the type.
    plateSetting plain;
    const float before = plain.toppingThickness;
    EXPECT_TRUE(plain.setTrussTypeIndex(2));
    EXPECT_FLOAT_EQ(plain.toppingThickness, before);
}
