/*
 * Pins down fixed entries of the lifting pin table, the result messages and the built-in part
 * names, which other code reaches by index or code, so a moved or altered row shows up here.
 */
#include "lifting/LiftingTables.h"

#include <gtest/gtest.h>

#include "catalogue/BuildInKindNames.h"

namespace zel {
namespace {

TEST(LiftingPins, NamesRowsAndCapacity)
{
    // A row's position must equal its index, since names, rows and capacities are matched by the
    // same number.
    for (int i = 0; i < kLiftingPinCount; ++i)
        EXPECT_EQ(LiftingPinTable[size_t(i)].position, i);
    EXPECT_EQ(LiftingPinNames[8].asUTF8(), "KK32*700 (32.0T)");
    EXPECT_EQ(liftingPinCapacityKg(8), 32000.0f);
    EXPECT_EQ(LiftingPinNames[0].asUTF8(), "KK1.3*120 (1.3T)");
    EXPECT_EQ(LiftingPinTable[0].radiusTop, 0.0095f);
    EXPECT_EQ(LiftingPinTable[2].minEdgeSpace, 0.675f);
    EXPECT_EQ(LiftingPinTable[8].radiusBottom, 0.0675f);
    EXPECT_EQ(LiftingPinTable[8].concreteHoleRadius, 0.107f);
    EXPECT_EQ(LiftingPinTable[5].ratedLoad, 10.0f);
}

TEST(LiftCheckMessages, WholeCodeLookup)
{
    EXPECT_EQ(LiftCheckMessages.size(), 23u);
    // The keys are signed and sorted, so 0x80000000 is the most negative one and comes first.
    EXPECT_EQ(LiftCheckMessages.begin()->first, int32_t(0x80000000u));
    struct Case {
        int32_t code;
        bool failed;
        const char* text;
    };
    const Case cases[] = {
        {0x200000, true, "板上弦筋屈服弯矩不满足"},
        {0, false, "通过"},
        {1, false, "通过"},
        {0x200000 | 0x10, false, "通过"},  // never split into bits
        {0x4, true, "构件的吊点/吊环为0，暂时不支持"},
        {int32_t(0x80000000u), true, "选择构件为空，或者说调用者调用错误，  选择了已经删除或无法导出"},
    };
    for (const Case& c : cases) {
        // Preset to the opposite, so the test fails if the lookup leaves the flag unwritten.
        bool failed = !c.failed;
        EXPECT_EQ(liftCheckResultText(c.code, &failed).asUTF8(), c.text);
        EXPECT_EQ(failed, c.failed);
    }
    EXPECT_STREQ(kLiftCheckFailColour, "ffff0000");
}

TEST(BuildInKindNames, ByKindNumber)
{
    EXPECT_EQ(BeamBuildInKindNames.size(), 3u);
    // The same number means different parts for beams and walls, so the two lists cannot be
    // swapped.
    EXPECT_EQ(BeamBuildInKindNames[1].asUTF8(), "方孔");
    EXPECT_EQ(WallBuildInKindNames[1].asUTF8(), "埋件");
    EXPECT_EQ(WallBuildInKindNames[7].asUTF8(), "承重拉结件（空腔墙用）");
    EXPECT_EQ(BeamBuildInKindNames[2].asUTF8(), "拉模孔");
}

}  // namespace
}  // namespace zel
