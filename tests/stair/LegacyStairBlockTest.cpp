/*
 * Feeds hand-written settings blocks to the two block readers and checks the converted result. In
 * the conversion cases HandBytes supplies the bytes, a Loader reads them into a LegacyStairRecord,
 * and legacyToStairSetting and legacyToFlightSetting split that record into stair values and
 * flight values. The read must stop exactly at the end of the block, because one value too many or
 * too few would shift whatever follows it in a file. Damaged input has to throw LoaderError. The
 * last test stands apart and checks only the move constructor of stairSetting.
 */
#include "stair/LegacyStairBlock.h"

#include <gtest/gtest.h>

#include "HandBytes.h"
#include "LegacyBlockBytes.h"
#include "foundation/Loader.h"

using namespace zel;
using zel::test::HandBytes;
using zel::test::block404;


TEST(LegacyStairBlock, Block404ConvertsIntoStairAndFlightSettings)
{
    const std::string bytes = block404(404).bytes;
    Loader loader(bytes);
    LegacyStairRecord legacy;
    readLegacyStairBlock(legacy, loader, 404);
    int32_t more = 0;
    EXPECT_FALSE(loader.readInt(more));  // read exactly to the end

    const stairSetting st = legacyToStairSetting(legacy);
    EXPECT_EQ(st.flipStartFlight, 1);
    EXPECT_FLOAT_EQ(st.height, 2.9f);
    // The block gives 3 flights but a step table for one. They are separate values, and reading
    // does not make them agree.
    EXPECT_EQ(st.flightCount, 3);
    EXPECT_EQ(st.reservedInt, 7);
    ASSERT_EQ(st.steps.size(), 1u);
    EXPECT_EQ(st.steps[0], (StepCompList{{0.27f, 0.16f, 9}}));
    EXPECT_FLOAT_EQ(st.bottomPlatformLength, 0.45f);
    EXPECT_FLOAT_EQ(st.topPlatformLength, 0.5f);
    EXPECT_FLOAT_EQ(st.bottomPlatformLengthRevise, 0.05f);
    EXPECT_FLOAT_EQ(st.topPlatformLengthRevise, -0.03f);
    EXPECT_FLOAT_EQ(st.flightStartOffset, 0.7f);
    EXPECT_FLOAT_EQ(st.stairGapX, 0.04f);
    EXPECT_FLOAT_EQ(st.stairGapZ, 0.025f);
    EXPECT_EQ(st.rebarIntensity, 3);
    EXPECT_FLOAT_EQ(st.coverThickness, 0.025f);
    EXPECT_FLOAT_EQ(st.platformTopRaise, 1.5f);
    EXPECT_FLOAT_EQ(st.platformSeatGap, 0.011f);
    EXPECT_EQ(st.concreteIntensity, 5);
    EXPECT_EQ(st.cutFlightNum, 1);  // not in this block: default

    const subStairSetting fl = legacyToFlightSetting(legacy);
    // The block stores 0.45, 0.2, 0.5, 0.21: a length and a thickness for each landing. The
    // lengths go to the stair setting, the thicknesses to the flight setting.
    EXPECT_FLOAT_EQ(fl.mEditBoxPlatformDownThickness, 0.2f);
    EXPECT_FLOAT_EQ(fl.mEditBoxPlatformUperThickness, 0.21f);
    EXPECT_FLOAT_EQ(fl.mTopHooping_Space, 0.16f);
    EXPECT_FALSE(fl.topavoidlongi);
    EXPECT_FLOAT_EQ(fl.mTopLongitudinal_SpaceMax, 0.21f);
    EXPECT_FLOAT_EQ(fl.mBottomLongitudinal_SpaceMax, 0.22f);
    EXPECT_FLOAT_EQ(fl.mFlightLongitudinal_BottomRadius, 0.0052f);
    EXPECT_EQ(fl.mKeyHoleRebar_Count, 4);
    EXPECT_FLOAT_EQ(fl.mEdgeRebar_BottomRadius, 0.009f);
    EXPECT_EQ(fl.mLiftPoint_EachCount, 2);
    EXPECT_FLOAT_EQ(fl.mLiftPointRebar_EdgeSpace, 0.055f);
    EXPECT_FALSE(fl.mCreateLiftPoint_Side);
    EXPECT_EQ(fl.mSideLiftPointType, 1);
    // Everything the block does not carry keeps the flight defaults.
    EXPECT_FLOAT_EQ(fl.mEditBoxStairThickness, 0.12f);
    EXPECT_TRUE(fl.mRingTypeName.empty());
}

TEST(LegacyStairBlock, OlderVersionsKeepInitialValues)
{
    // Each version is the last one before a change in the block: 271, 277, 279, 305 and 355.
    for (int version : {270, 276, 278, 304, 354}) {
        const std::string bytes = block404(version).bytes;
        Loader loader(bytes);
        LegacyStairRecord legacy;
        readLegacyStairBlock(legacy, loader, version);
        int32_t more = 0;
        EXPECT_FALSE(loader.readInt(more)) << version;
        const stairSetting st = legacyToStairSetting(legacy);
        EXPECT_FLOAT_EQ(st.bottomPlatformLengthRevise, version >= 277 ? 0.05f : 0) << version;
        EXPECT_FLOAT_EQ(st.flightStartOffset, version >= 278 ? 0.7f : 0) << version;
        EXPECT_FLOAT_EQ(st.platformSeatGap, version >= 305 ? 0.011f : 0.01f) << version;
        EXPECT_EQ(st.concreteIntensity, 2) << version;
        const subStairSetting fl = legacyToFlightSetting(legacy);
        EXPECT_FLOAT_EQ(fl.mTopLongitudinal_SpaceMax, version >= 279 ? 0.21f : 0.2f) << version;
        // The switch is on by default and first stored, as false, at 272, so of these versions
        // only 270 leaves it true.
        EXPECT_EQ(fl.mCreateLiftPoint_Side, version < 272) << version;
    }
}

TEST(LegacyStairBlock, ZeroFlightsAndDamagedCounts)
{
    const std::string bytes = block404(404, 0).bytes;
    Loader loader(bytes);
    LegacyStairRecord legacy;
    // Two entries are put in beforehand, so the check below shows that a stored count of 0 clears
    // an old table.
    legacy.stair.steps.assign(2, {});
    readLegacyStairBlock(legacy, loader, 404);
    EXPECT_TRUE(legacy.stair.steps.empty());

    // A flight count far beyond the bytes left is refused before anything is sized by it.
    HandBytes bad;
    bad.b(true).f(2.9f).f(5.0f).f(2.5f).i(3).i(7).f(0.12f).f(0.02f).i(100000000);
    Loader badLoader(bad.bytes);
    LegacyStairRecord other;
    EXPECT_THROW(readLegacyStairBlock(other, badLoader, 404), LoaderError);

    const std::string whole = block404(404).bytes;
    // The block ends with the value 5 in a single byte, so cutting one byte removes that whole
    // value.
    Loader shortLoader(whole.substr(0, whole.size() - 1));
    EXPECT_THROW(readLegacyStairBlock(other, shortLoader, 404), LoaderError);
}

TEST(LegacyStairBlock, Block405ShaftOffsetFrom460)
{
    for (int version : {459, 460}) {
        HandBytes h;
        h.b(false).f(1.1f).f(0.07f).f(3.0f).f(5.5f).f(2.8f).i(2).i(1).f(0.11f).f(0.016f);
        // Two flights: the first has one group of 8 steps, the second has groups of 4 and 1. A
        // group is width, height, count.
        h.i(2).i(1).f(0.26f).f(0.17f).i(8).i(2).f(0.26f).f(0.17f).i(4).f(0.3f).f(0.17f).i(1);
        h.f(0.41f).f(0.19f).f(0.42f).f(0.23f).f(0.01f).f(0.02f).f(0.3f);
        h.i(1).f(0.03f).f(0.031f).f(0.012f).f(0.021f).i(4).i(2).f(0.025f);
        if (version >= 460) h.f(0.05f);
        Loader loader(h.bytes);
        LegacyStairRecord legacy;
        readLegacyStairBlock405(legacy, loader, version);
        int32_t more = 0;
        EXPECT_FALSE(loader.readInt(more)) << version;
        const stairSetting st = legacyToStairSetting(legacy);
        ASSERT_EQ(st.steps.size(), 2u);
        EXPECT_EQ(st.steps[1].size(), 2u);
        EXPECT_FLOAT_EQ(st.platformTopRaise, 1.1f);
        EXPECT_FLOAT_EQ(st.length, 5.5f);
        EXPECT_EQ(st.rebarIntensity, 1);
        EXPECT_FLOAT_EQ(st.stairGapX, 0.031f);
        EXPECT_FLOAT_EQ(st.platformSeatGap, 0.012f);
        EXPECT_EQ(st.concreteIntensity, 4);
        EXPECT_EQ(st.cutFlightNum, 2);
        EXPECT_FLOAT_EQ(st.cutFlightSpan, 0.025f);
        EXPECT_FLOAT_EQ(st.shaftOffset, version >= 460 ? 0.05f : 0) << version;
        const subStairSetting fl = legacyToFlightSetting(legacy);
        EXPECT_FLOAT_EQ(fl.mEditBoxPlatformDownThickness, 0.19f);
        EXPECT_FLOAT_EQ(fl.mEditBoxPlatformUperThickness, 0.23f);
    }
}

TEST(LegacyStairBlock, MoveTakesFlightsAndCopiesTheRest)
{
    stairSetting a;
    a.steps.assign(3, StepCompList{{0.26f, 0.17f, 5}});
    a.width = 2.2f;
    stairSetting b(std::move(a));
    EXPECT_EQ(b.steps.size(), 3u);
    // The source gives up its step table but keeps its plain values, so width is 2.2 in both
    // objects.
    EXPECT_TRUE(a.steps.empty());
    EXPECT_FLOAT_EQ(a.width, 2.2f);
    EXPECT_FLOAT_EQ(b.width, 2.2f);
}
